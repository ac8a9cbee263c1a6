// One effect script: its commands in script order and the class, order, output and save-state
// flags its annotations give.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"

class CDXSASScriptCommand;

enum DXSASScriptClass : int32_t { kDXSASClassObject = 1, kDXSASClassScene = 2, kDXSASClassSceneOrObject = 3 };

class CDXSASScript : public CCoreRefCount {
public:
    CDXSASScript();
    ~CDXSASScript() override;
    CDXSASScript(const CDXSASScript&) = delete;
    CDXSASScript& operator=(const CDXSASScript&) = delete;

    // Takes over the references of the list.
    void SetCommands(std::vector<CDXSASScriptCommand*> commands);
    uint32_t GetCommandCount() const { return static_cast<uint32_t>(m_commands.size()); }
    CDXSASScriptCommand* GetCommand(uint32_t index);   // a reference added; null with its text
    CDXSASScriptCommand* PeekCommand(uint32_t index) const   // no reference added
    {
        return index < m_commands.size() ? m_commands[index] : nullptr;
    }
    void MarkAllForUpdate();
    bool IsEmpty() const { return m_commands.empty(); }

    int32_t GetScriptClass() const { return m_class; }
    void SetScriptClass(int32_t value) { m_class = value; }
    int32_t GetScriptOrder() const { return m_order; }
    void SetScriptOrder(int32_t value) { m_order = value; }
    int32_t GetScriptOutput() const { return m_output; }
    void SetScriptOutput(int32_t value) { m_output = value; }
    uint32_t GetSaveStateFlags() const { return m_saveState; }
    void SetSaveStateFlags(uint32_t flags) { m_saveState = flags; }

private:
    void ReleaseCommands();

    std::vector<CDXSASScriptCommand*> m_commands;   // one reference each
    int32_t m_class = 0;
    int32_t m_order = 0;
    int32_t m_output = 0;
    uint32_t m_saveState = 0;
};
