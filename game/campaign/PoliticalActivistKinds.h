// The 23 activist kinds: their effects when enabled and disabled, their further saved fields and
// the numbers their short texts show.
#pragma once

#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CRatingsAdjustor.h"

class CScandalMonger : public CPoliticalActivist {
public:
    CScandalMonger() : CPoliticalActivist(kScandalMonger) {}
    bool Enable(bool enable) override;
    std::string GetTitle() const override;      // with text tags
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    int32_t GetAppliedState() const { return m_appliedState; }
    float GetAmount() const { return m_amount; }

private:
    int32_t m_appliedState = -1;
    float m_amount = 0.0f;
};

// The three kinds that add a fixed "__AWARENESSBONUS" where they were last enabled.
class CAwarenessBonusActivist : public CPoliticalActivist {
public:
    bool Enable(bool enable) override;
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    int32_t GetAppliedState() const { return m_appliedState; }

protected:
    CAwarenessBonusActivist(int32_t kind, float bonus, bool forOpponent)
        : CPoliticalActivist(kind), m_bonus(bonus), m_forOpponent(forOpponent) {}

private:
    int32_t m_appliedState = -1;
    float m_bonus;
    bool m_forOpponent;
};

class CHollywoodFriend : public CAwarenessBonusActivist {
public:
    CHollywoodFriend() : CAwarenessBonusActivist(kHollywoodFriend, 3.0f, false) {}
};

class CConsultant : public CAwarenessBonusActivist {
public:
    CConsultant() : CAwarenessBonusActivist(kConsultant, 4.0f, false) {}
    bool GetShortTextNumber(int32_t& value) const override { value = 4; return true; }
};

class CIntimidator : public CAwarenessBonusActivist {
public:
    CIntimidator() : CAwarenessBonusActivist(kIntimidator, -4.0f, true) {}
    bool GetShortTextNumber(int32_t& value) const override { value = -4; return true; }
};

class CRichDonor : public CPoliticalActivist {
public:
    CRichDonor() : CPoliticalActivist(kRichDonor) {}
    bool Enable(bool enable) override;
};

class CStoryTeller : public CPoliticalActivist {
public:
    CStoryTeller() : CPoliticalActivist(kStoryTeller) {}
    bool Enable(bool enable) override;
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    virtual void SetAppliedState(int32_t state) { m_appliedState = state; }
    virtual void SetAmount(float v) { m_amount = v; }
    virtual void SetValue1(float v) { m_values[0] = v; }
    virtual void SetValue2(float v) { m_values[1] = v; }
    virtual void SetValue3(float v) { m_values[2] = v; }
    virtual int32_t GetAppliedState() const { return m_appliedState; }
    virtual float GetAmount() const { return m_amount; }
    virtual float GetValue1() const { return m_values[0]; }
    virtual float GetValue2() const { return m_values[1]; }
    virtual float GetValue3() const { return m_values[2]; }

private:
    int32_t m_appliedState = -1;
    float m_amount = 0.0f;
    float m_values[3] = {0.0f, 0.0f, 0.0f};   // saved and loaded, read by no rule
};

class CTimeWaster : public CPoliticalActivist {
public:
    CTimeWaster() : CPoliticalActivist(kTimeWaster) {}
    bool Enable(bool enable) override;
};

// The kinds that add a fixed amount to a scale modifier in their current state and, once they
// were dropped there (or always, for the web master), take it back when disabled.
class CScaleModifierActivist : public CPoliticalActivist {
public:
    bool Enable(bool enable) override;

protected:
    CScaleModifierActivist(int32_t kind, const char* modifier, float amount, bool forOpponent, bool onlyWhenDropped)
        : CPoliticalActivist(kind), m_modifier(modifier), m_amount(amount), m_forOpponent(forOpponent),
          m_onlyWhenDropped(onlyWhenDropped) {}

private:
    const char* m_modifier;
    float m_amount;
    bool m_forOpponent;
    bool m_onlyWhenDropped;
};

class CHeckler : public CScaleModifierActivist {
public:
    CHeckler() : CScaleModifierActivist(kHeckler, "__STAMINACOSTSCALE", 1.0f, true, true) {}
};

class CMoneyMan : public CScaleModifierActivist {
public:
    CMoneyMan() : CScaleModifierActivist(kMoneyMan, "__FUNDRAISINGPERCENT", 0.25f, false, true) {}
};

class CCheerleader : public CScaleModifierActivist {
public:
    CCheerleader() : CScaleModifierActivist(kCheerleader, "__AWARENESSSCALE", 1.0f, false, true) {}
};

class CMovieProducer : public CScaleModifierActivist {
public:
    CMovieProducer() : CScaleModifierActivist(kMovieProducer, "__ADCOSTSCALE", -0.5f, false, true) {}
};

class CWebMaster : public CScaleModifierActivist {
public:
    CWebMaster() : CScaleModifierActivist(kWebMaster, "__ADMAINTENANCESCALE", -0.75f, false, false) {}
    bool GetShortTextNumber(int32_t& value) const override { value = -75; return true; }
};

class CKook : public CRatingsAdjustor {
public:
    CKook() : CRatingsAdjustor(kKook) {}
    bool Enable(bool enable) override;
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    bool GetShortTextNumber(int32_t& value) const override;
    // (rand() % 51 - 25) x 0.01 from the shared generator: drawn when the confirmed record that
    // creates the kook is applied, on every machine alike (never for a sample shown on a screen).
    void DrawKookAmount();
    float GetKookAmount() const { return m_kookAmount; }
    void SetKookAmount(float v) { m_kookAmount = v; }

private:
    float m_kookAmount = 0.0f;
};

// The rating adjusters with a fixed amount for their owner or their owner's opponent.
class CFixedRatingActivist : public CRatingsAdjustor {
public:
    bool Enable(bool enable) override;
    bool GetShortTextNumber(int32_t& value) const override;

protected:
    CFixedRatingActivist(int32_t kind, float amount, bool forOpponent, int32_t shown, bool disableOnlyWhenDropped)
        : CRatingsAdjustor(kind), m_fixedAmount(amount), m_forOpponent(forOpponent), m_shown(shown),
          m_disableOnlyWhenDropped(disableOnlyWhenDropped) {}

private:
    float m_fixedAmount;
    bool m_forOpponent;
    int32_t m_shown;
    bool m_disableOnlyWhenDropped;
};

class CMediaDarling : public CFixedRatingActivist {
public:
    CMediaDarling() : CFixedRatingActivist(kMediaDarling, 0.1f, false, 10, true) {}
};

class CJadedConsultant : public CFixedRatingActivist {
public:
    CJadedConsultant() : CFixedRatingActivist(kJadedConsultant, -0.1f, false, 0, false) {}
    bool GetShortTextNumber(int32_t&) const override { return false; }
};

class CDefiner : public CFixedRatingActivist {
public:
    CDefiner() : CFixedRatingActivist(kDefiner, -0.05f, true, -5, false) {}
    std::string GetDescription() const override;   // a third argument, -5
};

class CSmearMerchant : public CFixedRatingActivist {
public:
    CSmearMerchant() : CFixedRatingActivist(kSmearMerchant, -0.15f, true, -15, false) {}
};

class CSpinDoctor : public CFixedRatingActivist {
public:
    CSpinDoctor() : CFixedRatingActivist(kSpinDoctor, 0.15f, false, 15, false) {}
};

class CLawSuit : public CPoliticalActivist {
public:
    CLawSuit() : CPoliticalActivist(kLawSuit) {}
    bool Enable(bool enable) override;
    // Draws the amount from the shared generator for an existing player, then stores the owner.
    bool SetOwner(uint32_t player) override;
    std::string GetShortText() const override;    // the amount as a short large number
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;
    int32_t GetLawsuitAmount() const { return m_lawsuitAmount; }
    void SetLawsuitAmount(int32_t v) { m_lawsuitAmount = v; }

private:
    int32_t m_lawsuitAmount = 0;
};

class CFixer : public CPoliticalActivist {
public:
    CFixer() : CPoliticalActivist(kFixer) {}
    bool Enable(bool enable) override;
};

// The instant kinds that add 10 to one of their owner's national traits and leave.
class CNationalTraitActivist : public CPoliticalActivist {
public:
    bool Enable(bool enable) override;
    bool GetShortTextNumber(int32_t& value) const override { value = 10; return true; }

protected:
    CNationalTraitActivist(int32_t kind, const char* trait) : CPoliticalActivist(kind), m_trait(trait) {}

private:
    const char* m_trait;
};

class CSpeechWriter : public CNationalTraitActivist {
public:
    CSpeechWriter() : CNationalTraitActivist(kSpeechWriter, "_CHARISMA") {}
};

class CFashionConsultant : public CNationalTraitActivist {
public:
    CFashionConsultant() : CNationalTraitActivist(kFashionConsultant, "_COMELINESS") {}
};

class CPRConsultant : public CNationalTraitActivist {
public:
    CPRConsultant() : CNationalTraitActivist(kPRConsultant, "_MEDIABIAS") {}
};
