// A political activist on the campaign map: its data, the virtual operations every kind
// overrides, its saved record and the factory that creates the 23 kinds.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class classPlayer;

// Threads: created, changed and destroyed on the main thread (the dispatcher, its processes, the
// world); the computer opponent's thread only reads its own side's activists.
class CPoliticalActivist {
public:
    static constexpr int32_t kKinds = 23;
    enum Kind : int32_t {
        kScandalMonger = 0, kHollywoodFriend, kRichDonor, kStoryTeller, kTimeWaster, kHeckler, kKook,
        kMoneyMan, kMediaDarling, kJadedConsultant, kLawSuit, kCheerleader, kDefiner, kMovieProducer,
        kFixer, kConsultant, kSmearMerchant, kSpinDoctor, kWebMaster, kIntimidator, kSpeechWriter,
        kFashionConsultant, kPRConsultant,
    };
    // Kinds 14..22 are hired with political capital; 0..13 appear in the streets without owner.
    static bool IsHireableKind(int32_t kind) { return kind >= kFixer && kind <= kPRConsultant; }
    static bool IsStreetKind(int32_t kind) { return kind >= 0 && kind < kFixer; }
    // The prefix of the kind's "ActivistDesc" keys; null outside 0..22.
    static const char* GetBaseKey(int32_t kind);

    CPoliticalActivist() = default;
    virtual ~CPoliticalActivist() = default;
    CPoliticalActivist(const CPoliticalActivist&) = delete;
    CPoliticalActivist& operator=(const CPoliticalActivist&) = delete;

    // Switches the activist's effect on or off; the base does nothing. Without an owner nothing
    // changes (true).
    virtual bool Enable(bool enable);
    virtual int32_t GetState() const { return m_state; }
    // Refused (false, old state kept) unless below the world's state count.
    virtual bool SetState(uint32_t state);
    virtual int32_t GetOwner() const { return m_owner; }
    // Refused (false) for anything but 0 and 1.
    virtual bool SetOwner(uint32_t player);
    virtual int32_t GetId() const { return m_id; }
    virtual bool SetId(int32_t id);
    virtual int32_t GetKind() const { return m_kind; }
    virtual bool SetKind(int32_t kind);
    virtual bool CanMove() const;
    virtual bool IsInstant() const;
    virtual bool IsDropped() const { return m_dropped; }
    virtual void SetDropped(bool on) { m_dropped = on; }
    virtual bool NeedsDrop() const;
    virtual bool IsTravelling() const { return m_travelling; }
    virtual void SetTravelling(bool on) { m_travelling = on; }
    virtual std::string GetTitle() const;
    virtual std::string GetShortText() const;
    virtual std::string GetDescription() const;
    virtual std::string GetEventImage() const;
    // The image of the activist's map icon; empty while it has none.
    virtual std::string GetIconImage() const;
    // The key plus "_G" when the owner's candidate and the active player's candidate share a
    // party, "_B" otherwise; unchanged when either candidate is missing.
    virtual std::string AddSideSuffix(const std::string& key) const;
    // The saved record (little-endian); true while the stream is good.
    virtual bool Load(std::istream& in);
    virtual bool Save(std::ostream& out) const;

    // The kind's texts are formatted with this number (none when false).
    virtual bool GetShortTextNumber(int32_t& value) const;

protected:
    explicit CPoliticalActivist(int32_t kind) : m_kind(kind) {}
    classPlayer* OwnerPlayer() const;
    classPlayer* OpponentPlayer() const;
    // Asks the controller to delete this activist (report flag 0): on the owner's machine in a
    // network game, always in single player.
    void RequestOwnRemoval() const;
    // "ActivistDesc" text of base key + suffix (empty when missing).
    std::string DescText(const char* suffix, bool sideSuffix) const;

    int32_t m_state = -1;
    int32_t m_owner = -1;
    int32_t m_id = -1;
    int32_t m_kind = -1;
    bool m_dropped = false;
    bool m_travelling = false;
};

// A new activist of the kind with its initial values; null outside 0..22 (23 is the operative).
CPoliticalActivist* CreatePoliticalActivist(uint32_t kind);
// Kind (uint32) and then the activist's own record.
bool SavePoliticalActivist(std::ostream& out, const CPoliticalActivist& activist);
// Null when the kind is unknown (nothing further is read) or the stream failed.
CPoliticalActivist* LoadPoliticalActivist(std::istream& in);
