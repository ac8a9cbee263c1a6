// The reader of an issues file's "Issue" elements, and the issue loaders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/content/CBXXMLData.h"
#include "game/content/CEndorsementXML.h"

class CIssue;

class CIssueXML : public CBXXMLData, public IEndorsedIssue {
public:
    CIssueXML();
    ~CIssueXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char* elementName, const char* attributeName, const char* value) override;
    // Copies the collected defaults and per-state values into the issue, then finishes children.
    int Finish() override;
    int Write(CXMLFileCreator* writer) override;
    CCoreRefCount* GetModel() override;
    CIssue* GetIssue(bool addRef) const;

    std::string GetEndorsedIssueTag() const override;
    int32_t GetEndorsedIssueValue() const override { return m_value; }

private:
    struct Entry {
        std::string party;
        int32_t stateId = -1;
        int16_t value = 0;
    };
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;

    CIssue* m_issue;   // one reference
    std::vector<Entry> m_defaultImportance, m_importance, m_defaultPosition, m_position;
    int32_t m_value = 0;
};

// Loads one issues file and appends its issues (one reference each); true when any was added.
bool LoadIssuesFile(const char* path, std::vector<CIssue*>& list);
// "<installation>/Data/English/Issues/<file name>".
bool LoadIssuesFromIssuesFolder(const char* fileName, std::vector<CIssue*>& list);
// "<installation>/Data/English/Maps/<map folder>/<file name>", falling back to the default
// issues file (logged) when that adds nothing.
bool LoadMapIssues(const char* mapFolder, const char* fileName, std::vector<CIssue*>& list);
