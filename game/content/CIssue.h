// An issue or trait of the map: texts, default and per-state importance and position per party,
// and the weekly rank history per state.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"

class CIssue : public CCoreRefCount {
public:
    static constexpr int32_t kParties = 3;
    static constexpr int32_t kStates = 100;
    static constexpr int16_t kUnset = -1;

    CIssue();

    const char* GetTag() const { return m_tag.c_str(); }
    void SetTag(const char* tag);   // stored upper-cased
    const char* GetDisplay() const { return m_display.c_str(); }
    void SetDisplay(const char* text) { m_display = text ? text : ""; }
    const char* GetImage() const { return m_image.c_str(); }
    void SetImage(const char* text) { m_image = text ? text : ""; }
    // The description, or the display text when there is none.
    const char* GetDescription() const;
    void SetDescription(const char* text) { m_description = text ? text : ""; }
    // The icon, or the image stem when the icon is empty.
    const char* GetIcon() const;
    void SetIcon(const char* text) { m_icon = text ? text : ""; }
    void SetTrait(bool trait) { m_trait = trait; }

    // The campaign rules' view of the issue. GetName is the tag.
    virtual const char* GetName() const { return GetTag(); }
    virtual bool IsTrait() const { return m_trait; }
    // A trait whose tag has '_' as its second character.
    virtual bool IsScaleModifier() const { return IsModifierTrait(); }
    bool IsModifierTrait() const;
    // Party 0..2: |default|, 0 above 100; 0 for another party.
    virtual int32_t GetDefaultImportance(int32_t party) const;
    virtual int16_t GetDefaultPosition(int32_t party) const;
    // The state's value when set, else the default; party 3 and above: the total of three.
    virtual int16_t GetStateImportance(int32_t state, int32_t party) const { return GetImportance(state, party); }
    virtual int16_t GetStatePosition(int32_t state, int32_t party) const { return GetPosition(state, party); }
    // The national (default) importance of a party.
    virtual void SetImportance(int32_t party, int32_t value) { SetDefaultImportance(party, static_cast<int16_t>(value)); }
    // Fills the per-state values of the first count states (all of the map's from 100 on).
    virtual void FillStateValues(int32_t count, bool overwrite);

    int16_t GetImportance(int32_t state, int32_t party) const;
    int16_t GetTotalImportance(int32_t state) const;
    int16_t GetPosition(int32_t state, int32_t party) const;
    // The raw stored values (-1 when not set), for saving and the editor.
    int16_t GetRawDefaultImportance(int32_t party) const;
    int16_t GetRawImportance(int32_t state, int32_t party) const;
    int16_t GetRawPosition(int32_t state, int32_t party) const;

    void SetDefaultImportance(int32_t party, int16_t value);
    void SetDefaultPosition(int32_t party, int16_t value);
    void SetImportance(int32_t state, int32_t party, int16_t value);
    void SetPosition(int32_t state, int32_t party, int16_t value);

    // Fills unset (or, with force, every) per-state importance from the default, raised by a
    // shared-seed draw of 1..3 when above 2 and capped at 10; unset positions take the default.
    // A state index of at least the map's state count does every state.
    void RandomiseStateValues(int32_t state, bool force);

    void AddRankHistory(int32_t state, int16_t value);
    size_t GetRankHistorySize(int32_t state) const;
    // First of the last min(weeks, size) values minus their mean; 0 with fewer than two values.
    float GetRankTrend(int32_t state, int32_t weeks) const;

    // The values as the content read them: kept once the issue is read, put back at the start
    // of every new campaign (a randomised game changes them in place). Nothing is put back for
    // an issue that was never kept.
    void KeepAsRead();
    void RestoreAsRead();

    // The saved-game record; true when the stream has not failed.
    bool WriteToStream(std::ostream& out) const;
    bool ReadFromStream(std::istream& in);

private:
    void RandomiseOne(int32_t state, bool force);
    static void MarkDirty();

    std::string m_tag;
    std::string m_display;
    std::string m_image = "Generic";
    std::string m_description;
    std::string m_icon = "gfx/Issue_Images/Issue_Generic_Pos.png";
    bool m_trait = false;
    std::array<int16_t, kParties> m_defaultImportance{};
    std::array<int16_t, kParties> m_defaultPosition{};
    std::array<std::array<int16_t, kStates>, kParties> m_importance;
    std::array<std::array<int16_t, kStates>, kParties> m_position;
    std::array<std::vector<int16_t>, kStates> m_rankHistory;
    struct AsRead {
        std::array<int16_t, kParties> defaultImportance{};
        std::array<int16_t, kParties> defaultPosition{};
        std::array<std::array<int16_t, kStates>, kParties> importance{};
        std::array<std::array<int16_t, kStates>, kParties> position{};
    };
    std::shared_ptr<const AsRead> m_asRead;
};
