// Readers of file lists.
#include "game/content/CFileListXML.h"

#include "engine/foundation/CXMLFileCreator.h"
#include "game/content/ContentText.h"

using content::SameName;

// Moves the four texts of a file list entry in from XML and back out. SetElement answers 0 for a
// name it does not know and stores null text as empty.
int CFileListEntryXML::SetElement(const char* name, const char* text)
{
    std::string value = text ? text : "";
    if (SameName(name, "DisplayName")) m_displayName = value;
    else if (SameName(name, "Description")) m_description = value;
    else if (SameName(name, "Path")) m_path = value;
    else if (SameName(name, "Filename")) m_fileName = value;
    else return 0;
    return 1;
}

// Uses the same four names as SetElement; a new leaf has to be added in both places.
void CFileListEntryXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    writer->AddTextElement(element, "DisplayName", m_displayName.c_str());
    writer->AddTextElement(element, "Description", m_description.c_str());
    writer->AddTextElement(element, "Path", m_path.c_str());
    writer->AddTextElement(element, "Filename", m_fileName.c_str());
}
