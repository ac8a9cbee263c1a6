// Readers of file lists: "FileList" collects "FileListEntry" children, each naming one file.
#pragma once

#include <string>

#include "game/content/CBXXMLData.h"

// Models a file list as a tree of readers: the list refuses leaves and attributes of its own by
// answering 0, and its content is the entry children held through the base class. Each entry keeps
// four texts and supplies them for writing through WriteLeaves.
class CFileListXML : public CBXXMLData {
public:
    CFileListXML() : CBXXMLData("FileList") {}
    int SetElement(const char*, const char*) override { return 0; }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
};

class CFileListEntryXML : public CBXXMLData {
public:
    CFileListEntryXML() : CBXXMLData("FileListEntry") {}
    // "DisplayName", "Description", "Path", "Filename".
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }

    // These getters return references to the entry's own strings, so copy a text that must outlive
    // the reader.
    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetFileName() const { return m_fileName; }

protected:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;

private:
    std::string m_displayName;
    std::string m_description;
    std::string m_path;
    std::string m_fileName;
};
