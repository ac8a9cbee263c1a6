// News items: one entry of the campaign's news (an ad, a speech, a structure, an interview, a
// fund-raiser, an activist, the state of the race) with its texts, its stamp and its saved record.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "game/campaign/PartyTriple.h"

class CState;
class classCandidate;
struct CampaignPayload;

class CNewsItem {
public:
    enum Type : uint32_t {
        kPlain = 0, kAd = 1, kCampaign = 2, kHQUpgrade = 3, kInterview = 4, kFundraiser = 5,
        kGameStatus = 6, kInstant = 7
    };

    CNewsItem() = default;
    virtual ~CNewsItem() = default;
    CNewsItem(const CNewsItem&) = delete;
    CNewsItem& operator=(const CNewsItem&) = delete;

    // The record after the type number; false when the stream failed.
    virtual bool Load(std::istream& in);
    virtual bool Save(std::ostream& out) const;
    virtual uint32_t GetType() const { return kPlain; }

    void SetTime(int32_t week, int32_t tick) { m_week = week, m_tick = tick; }
    // The world's current week and the game controller's tick.
    void StampNow();

    void SetIconImage(const std::string& text) { m_iconImage = text; }
    void SetImage(const std::string& text) { m_picture = text; }
    void SetCaption(const std::string& text) { m_caption = text; }
    void SetNameLine(const std::string& text) { m_nameLine = text; }
    void SetStory(const std::string& text) { m_story = text; }
    void SetSubject(const std::string& text) { m_headline = text; }
    void SetState(int32_t state) { m_state = state; }
    void SetPlayer(int32_t player) { m_player = player; }
    void SetExtra(int32_t extra) { m_extra = extra; }

    const std::string& GetIconImage() const { return m_iconImage; }
    const std::string& GetImage() const { return m_picture; }
    const std::string& GetCaption() const { return m_caption; }
    const std::string& GetNameLine() const { return m_nameLine; }
    const std::string& GetStory() const { return m_story; }
    const std::string& GetSubject() const { return m_headline; }
    int32_t GetWeek() const { return m_week; }
    int32_t GetTick() const { return m_tick; }
    int32_t GetState() const { return m_state; }
    int32_t GetPlayer() const { return m_player; }
    int32_t GetExtra() const { return m_extra; }

protected:
    std::string m_iconImage, m_picture, m_caption, m_nameLine, m_story, m_headline;
    int32_t m_week = 0;
    int32_t m_tick = 0;
    int32_t m_state = 0;
    int32_t m_player = 0;
    int32_t m_extra = -1;
};

class CAdNewsItem : public CNewsItem {
public:
    uint32_t GetType() const override { return kAd; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    void StampNow() { CNewsItem::StampNow(); }
    // Caption, picture, stance texts, state, players, issue and type from the world's ad; false
    // when no ad has the identifier.
    bool FillFromAd(int32_t adId);
    bool GenerateText();
    const std::string& GetAdText() const { return m_adText; }
    const std::string& GetFirstStanceText() const { return m_stance1; }
    const std::string& GetSecondStanceText() const { return m_stance2; }
    const std::string& GetIssueName() const { return m_issueName; }
    int32_t GetTargetPlayer() const { return m_targetPlayer; }
    int32_t GetAdType() const { return m_adType; }
    void SetIssueName(const std::string& issue) { m_issueName = issue; }
    void SetTargetPlayer(int32_t side) { m_targetPlayer = side; }
    void SetAdType(int32_t type) { m_adType = type; }

private:
    std::string m_adText, m_stance1, m_stance2, m_issueName;
    int32_t m_targetPlayer = 0;
    int32_t m_adType = 0;
};

class CCampaignNewsItem : public CNewsItem {
public:
    uint32_t GetType() const override { return kCampaign; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    void SetupFromSpeech(const CampaignPayload& record);
    bool GenerateText();
    int32_t GetTargetPlayer() const { return m_targetPlayer; }
    const std::string& GetIssueName() const { return m_issueName; }

private:
    std::string m_text;
    int32_t m_targetPlayer = 0;
    std::string m_issueName;
};

class CHQUpgradeNewsItem : public CNewsItem {
public:
    uint32_t GetType() const override { return kHQUpgrade; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    void SetStateName(const std::string& text) { m_stateText = text; }
    void SetLevel(int32_t level) { m_level = level; }
    void SetStructureType(int32_t type) { m_structureType = type; }
    int32_t GetLevel() const { return m_level; }
    int32_t GetStructureType() const { return m_structureType; }
    const std::string& GetStateText() const { return m_stateText; }
    bool GenerateText();

private:
    std::string m_stateText;
    int32_t m_level = 0;
    int32_t m_structureType = 0;
};

class CInterviewNewsItem : public CNewsItem {
public:
    CInterviewNewsItem() = default;
    CInterviewNewsItem(const std::string& showName, const PartyTriple& first, const PartyTriple& second, float score);
    uint32_t GetType() const override { return kInterview; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    bool GenerateText();
    const std::string& GetShowName() const { return m_showName; }
    const PartyTriple& GetFirstTriple() const { return m_first; }
    const PartyTriple& GetSecondTriple() const { return m_second; }
    float GetScore() const { return m_score; }

private:
    std::string m_showName;
    PartyTriple m_first, m_second;
    float m_score = 0.0f;
};

class CFundraiserNewsItem : public CNewsItem {
public:
    CFundraiserNewsItem() = default;
    // Keeps the references (not owned), stamps week and tick, takes the state's index and the
    // candidate's side.
    CFundraiserNewsItem(classCandidate* candidate, CState* state, int32_t fundsRaised);
    uint32_t GetType() const override { return kFundraiser; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    bool GenerateText();
    int32_t GetFundsRaised() const { return m_funds; }
    CState* GetStateRef() const { return m_stateRef; }
    classCandidate* GetCandidate() const { return m_candidate; }

private:
    int32_t m_funds = 0;
    CState* m_stateRef = nullptr;
    classCandidate* m_candidate = nullptr;
};

class CGameStatusNewsItem : public CNewsItem {
public:
    // Stamps week and tick.
    CGameStatusNewsItem();
    uint32_t GetType() const override { return kGameStatus; }
    // True when a checkpoint of the race applies to the item's week.
    bool GenerateText();
};

class CInstantNewsItem : public CNewsItem {
public:
    uint32_t GetType() const override { return kInstant; }
};

// A new item of the type; a number outside 1..7 gives a plain item.
CNewsItem* CreateNewsItem(uint32_t type);
// The type number, then the item's record.
bool SaveNewsItem(std::ostream& out, const CNewsItem& item);
// Null when the stream fails (nothing is leaked).
CNewsItem* LoadNewsItem(std::istream& in);
