// The payloads that campaign popups carry (a popup request owns its payload).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/ui/CMessageData.h"

class CCoreRefCount;
class CNewsItem;
class classCandidateFromFile;

// Kind 39: the loading screen (both definitions keep a reference).
class CLoadingWndMsg : public CMessageData {
public:
    CLoadingWndMsg(classCandidateFromFile* candidate, classCandidateFromFile* opponent);
    ~CLoadingWndMsg() override;
    classCandidateFromFile* GetCandidate() const { return m_candidate; }
    classCandidateFromFile* GetOpponent() const { return m_opponent; }
    // Each releases the old candidate and holds the new one.
    void SetFirstCandidate(classCandidateFromFile* candidate);
    void SetSecondCandidate(classCandidateFromFile* candidate);
    // The candidate with a reference for the caller (null when none).
    classCandidateFromFile* GetFirstCandidate() const;
    classCandidateFromFile* GetSecondCandidate() const;

private:
    classCandidateFromFile* m_candidate;
    classCandidateFromFile* m_opponent;
};

// Kind 24: the interview window.
class CInterviewMsgData : public CMessageData {
public:
    CInterviewMsgData(int32_t side, int32_t forumSlot) : side(side), forumSlot(forumSlot) {}
    int32_t side;
    int32_t forumSlot;
};

// Kind 37: the election results; (value, 0) when built with a value, (0, 1) on election night.
class CElectionResultsMessageData : public CMessageData {
public:
    explicit CElectionResultsMessageData(int32_t value) : mode(value), second(0) {}
    static CElectionResultsMessageData* ForElectionNight()
    {
        auto* data = new CElectionResultsMessageData(0);
        data->second = 1;
        return data;
    }
    int32_t mode;
    int32_t second;
};

// Kind 35: the weekly newspaper of a week.
class CNewsMsg : public CMessageData {
public:
    explicit CNewsMsg(int32_t week) : week(week) {}
    int32_t week;
    std::string text;      // activist news set by the controller
};

// Kind 22: a newspaper front page. The page written follows from what is filled: a show's name (an
// interview), a story (an activist's exploit), an ad record (a negative ad), else the election.
class CNewspaperMsg : public CMessageData {
public:
    static constexpr size_t kAdRecordSize = 136;
    static constexpr size_t kAdIssueOffset = 20;   // the ad's issue name, at most kAdIssueLength bytes
    static constexpr size_t kAdIssueLength = 100;

    CNewspaperMsg() { adRecord.fill(0), SetAdMarker(-1); }
    int32_t playerIndex = 0;   // the page's player (the election page: the winner)
    std::string showName;
    std::string storyText;
    std::array<float, 3> firstPoints{};
    std::array<float, 3> points{};
    float rating = 0.0f;   // 0..1
    std::array<unsigned char, kAdRecordSize> adRecord{};   // a copy of the ad's record

    // The record's first word: -1 when there is no ad.
    int32_t GetAdMarker() const
    {
        int32_t v;
        std::memcpy(&v, adRecord.data(), sizeof v);
        return v;
    }
    void SetAdMarker(int32_t v) { std::memcpy(adRecord.data(), &v, sizeof v); }
    // The issue name field, never read past its end (the record may come from a peer unterminated).
    std::string GetAdIssue() const
    {
        const char* field = reinterpret_cast<const char*>(adRecord.data()) + kAdIssueOffset;
        return std::string(field, strnlen(field, kAdIssueLength));
    }
    void SetAdIssue(const std::string& name)
    {
        std::memset(adRecord.data() + kAdIssueOffset, 0, kAdIssueLength);
        std::memcpy(adRecord.data() + kAdIssueOffset, name.data(), std::min(name.size(), kAdIssueLength));
    }
};

// Kind 21: the television show. Either the interview of a forum slot, or a notice (value 1 for
// the running-mate notice, 0 for "Election Update!") that shows the item; the news window owns
// the item.
class CTVShowMsg : public CMessageData {
public:
    CTVShowMsg(CNewsItem* item, int32_t value) : item(item), value(value) {}
    explicit CTVShowMsg(int32_t forumSlot) : first(forumSlot), item(nullptr), value(0) {}
    int32_t first = -1;   // the forum slot, or -1 for a notice
    CNewsItem* item;
    int32_t value;
};

// Kind 11: the candidate set-up (mode 0, 1 or 5) with an optional reference-counted object.
class CCandidateSetupMessageData : public CMessageData {
public:
    CCandidateSetupMessageData(int32_t mode, CCoreRefCount* object);
    ~CCandidateSetupMessageData() override;
    // One added reference for the reader (null when none).
    CCoreRefCount* GetObject() const;
    int32_t mode;
    int32_t zero = 0;

private:
    CCoreRefCount* m_object;
};
