// A forum: a venue (television show and the like) where a host interviews candidates.
#pragma once

#include <string>

#include "engine/foundation/CCoreRefCount.h"

class CInterview;

class CForum : public CCoreRefCount {
public:
    CForum() = default;
    ~CForum() override;

    const std::string& GetTag() const { return m_tag; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetLogo() const { return m_logo; }
    const std::string& GetStage() const { return m_stage; }
    const std::string& GetHost() const { return m_host; }
    const std::string& GetQuestionsFile() const { return m_questionsFile; }
    void SetTag(const char* text) { m_tag = text ? text : ""; }
    void SetTitle(const char* text) { m_title = text ? text : ""; }
    void SetLogo(const char* text) { m_logo = text ? text : ""; }
    void SetStage(const char* text) { m_stage = text ? text : ""; }
    void SetHost(const char* text) { m_host = text ? text : ""; }
    void SetQuestionsFile(const char* text) { m_questionsFile = text ? text : ""; }

    // Stores the interview (with a reference of its own; null clears it).
    void SetInterview(CInterview* interview);
    // The interview, with an added reference when asked; null when the forum has none.
    CInterview* GetInterview(bool addRef) const;

    // A random intro (outro) line of the interview, drawn with the game's random generator;
    // null without an interview or without lines.
    const char* PickIntro() const;
    const char* PickOutro() const;

private:
    std::string m_tag;
    std::string m_title;
    std::string m_logo;
    std::string m_stage;
    std::string m_host;
    std::string m_questionsFile;
    CInterview* m_interview = nullptr;   // one reference
};
