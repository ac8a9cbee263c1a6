// Readers of a questions file's questions and responses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/content/CBXXMLData.h"

class CQuestion;
class CResponse;

// "Question": Q_Tag, Q_Display, Q_Summary, Q_MainQuestion, Q_Issue, Q_Forum, Q_Response.
class CQuestionXML : public CBXXMLData {
public:
    CQuestionXML();
    ~CQuestionXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    CQuestion* GetQuestion(bool addRef) const;

protected:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;

private:
    CQuestion* m_question;   // one reference
};

// "Response": R_Tag, R_Display, R_Summary, R_Forum, R_Counter, the attribute limits and the
// issue modifier groups ("R_IssueMod" is not a reader of its own: its contents arrive here).
class CResponseXML : public CBXXMLData {
public:
    CResponseXML();
    ~CResponseXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char* elementName, const char* attributeName, const char* value) override;
    int Finish() override;
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    CResponse* GetResponse(bool addRef) const;

protected:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;

private:
    struct Entry {
        int kind;              // 0 candidate, 1 state importance, 2 state position
        std::string party;     // as written; named by "PartyID"
        int16_t value;
    };
    struct Group {
        std::string issue;
        std::vector<Entry> entries;
    };

    CResponse* m_response;   // one reference
    int32_t m_pendingMin = 0;
    int32_t m_pendingMax = 0;
    std::vector<Group> m_groups;
};
