// Effect scripts: the command list of one script annotation.
#include "engine/scene/CDXSASScript.h"

#include "engine/scene/CDXSASScriptCommand.h"
#include "engine/scene/DXSASUtility.h"

// Owns one counted reference to each command of a script. SetCommands replaces the list,
// GetCommand hands out a command with a further reference for the caller to release, and
// MarkAllForUpdate passes the mark on to each command.
CDXSASScript::CDXSASScript() = default;

CDXSASScript::~CDXSASScript() { ReleaseCommands(); }

void CDXSASScript::ReleaseCommands()
{
    for (CDXSASScriptCommand* command : m_commands)
        if (command) command->Release();
    m_commands.clear();
}

void CDXSASScript::SetCommands(std::vector<CDXSASScriptCommand*> commands)
{
    // The new list brings its own references, so a command that is in both lists survives this
    // release.
    ReleaseCommands();
    m_commands = std::move(commands);
}

CDXSASScriptCommand* CDXSASScript::GetCommand(uint32_t index)
{
    if (index >= m_commands.size()) {
        WriteDebugLogMessage("CDXSASScript ERROR: GetCommand failed because index %ld is out of bounds.",
                             static_cast<long>(index));
        return nullptr;
    }
    m_commands[index]->AddRef();
    return m_commands[index];
}

void CDXSASScript::MarkAllForUpdate()
{
    for (CDXSASScriptCommand* command : m_commands) command->MarkForUpdate();
}
