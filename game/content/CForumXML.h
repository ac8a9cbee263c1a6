// Readers of forums (inside scenario files) and of a questions file's interview lines.
#pragma once

#include "game/content/CBXXMLData.h"

class CForum;
class CInterview;

// "Forum": ForumTag, ForumTitle, ForumLogo, ForumStage, ForumHost, ForumQuestions.
class CForumXML : public CBXXMLData {
public:
    CForumXML();
    ~CForumXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    CForum* GetForum(bool addRef) const;

protected:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;

private:
    CForum* m_forum;   // one reference
};

// "Interview": every "Intro" and "Outro" appends one line.
class CInterviewXML : public CBXXMLData {
public:
    CInterviewXML();
    ~CInterviewXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    CInterview* GetInterview(bool addRef) const;

protected:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;

private:
    CInterview* m_interview;   // one reference
};
