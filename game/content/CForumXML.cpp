// Readers of forums and of a questions file's interview lines.
#include "game/content/CForumXML.h"

#include "engine/foundation/CXMLFileCreator.h"
#include "game/content/CForum.h"
#include "game/content/CInterview.h"
#include "game/content/ContentText.h"

using content::SameName;

// Reads forums and interviews into model objects and writes them back. Each reader creates its
// model when constructed and holds one reference until destroyed, so the model pointer is never
// null in between. SetElement passes texts to the model, and WriteLeaves reads them from it again.
CForumXML::CForumXML() : CBXXMLData("Forum"), m_forum(new CForum)
{
    m_forum->AddRef();
}

CForumXML::~CForumXML() { m_forum->Release(); }

int CForumXML::SetElement(const char* name, const char* text)
{
    if (!name) return 0;
    if (SameName(name, "ForumTag")) m_forum->SetTag(text);
    else if (SameName(name, "ForumTitle")) m_forum->SetTitle(text);
    else if (SameName(name, "ForumLogo")) m_forum->SetLogo(text);
    else if (SameName(name, "ForumStage")) m_forum->SetStage(text);
    else if (SameName(name, "ForumHost")) m_forum->SetHost(text);
    else if (SameName(name, "ForumQuestions")) m_forum->SetQuestionsFile(text);
    else if (SameName(name, "ForumUISide")) return 1;   // accepted, not kept
    else return 0;
    return 1;
}

// The caller receives a reference of its own and must release it; the model can then outlive this
// reader.
CCoreRefCount* CForumXML::GetModel() { return GetForum(true); }

CForum* CForumXML::GetForum(bool addRef) const
{
    if (addRef) m_forum->AddRef();
    return m_forum;
}

void CForumXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    writer->AddTextElement(element, "ForumTag", m_forum->GetTag().c_str());
    writer->AddTextElement(element, "ForumTitle", m_forum->GetTitle().c_str());
    writer->AddTextElement(element, "ForumLogo", m_forum->GetLogo().c_str());
    writer->AddTextElement(element, "ForumStage", m_forum->GetStage().c_str());
    writer->AddTextElement(element, "ForumHost", m_forum->GetHost().c_str());
    writer->AddTextElement(element, "ForumQuestions", m_forum->GetQuestionsFile().c_str());
}

CInterviewXML::CInterviewXML() : CBXXMLData("Interview"), m_interview(new CInterview)
{
    m_interview->AddRef();
}

CInterviewXML::~CInterviewXML() { m_interview->Release(); }

int CInterviewXML::SetElement(const char* name, const char* text)
{
    // Unlike the forum's leaves, where a repeated element replaces the text, each of these adds
    // another line.
    if (SameName(name, "Intro")) m_interview->AddIntro(text);
    else if (SameName(name, "Outro")) m_interview->AddOutro(text);
    else return 0;
    return 1;
}

CCoreRefCount* CInterviewXML::GetModel() { return GetInterview(true); }

CInterview* CInterviewXML::GetInterview(bool addRef) const
{
    if (addRef) m_interview->AddRef();
    return m_interview;
}

void CInterviewXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    // Order is kept within each kind but not between them: Intro a, Outro x, Intro b is written as
    // a, b, x.
    for (size_t i = 0; i < m_interview->GetIntroCount(); ++i)
        writer->AddTextElement(element, "Intro", m_interview->GetIntro(i));
    for (size_t i = 0; i < m_interview->GetOutroCount(); ++i)
        writer->AddTextElement(element, "Outro", m_interview->GetOutro(i));
}
