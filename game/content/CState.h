// A state of the map: its demographics, mesh, outline, anchor points and colours, and, through
// classState, its campaign half (one object for both).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "game/campaign/classState.h"
#include "game/content/CMapInfo.h"

class CStateInfo;
class CStateMesh;
class CStateOutline;

struct AnchorPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class CState : public CCoreRefCount, public classState {
public:
    static constexpr float kAnchorHeight = -1.5f;
    static const MapColor kNeutralColor;

    CState();
    ~CState() override;

    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const char* name) { m_fileName = name ? name : ""; }

    // The setters take over the caller's reference and release the part held before.
    void SetStateInfo(CStateInfo* info);
    CStateInfo* GetStateInfo(bool addRef = false) const;
    void SetStateMesh(CStateMesh* mesh);
    CStateMesh* GetStateMesh(bool addRef = false) const;
    void SetStateOutline(CStateOutline* outline);
    CStateOutline* GetStateOutline(bool addRef = false) const;

    // What the campaign rules read (virtual so that tests can stand in for a state).
    virtual uint32_t GetElecVotes() const;
    virtual uint32_t GetVotingPop() const;
    // PartyData percentage of party 0..2 (Left, Right, Independent).
    virtual float GetPartyShare(int32_t party) const;
    // trunc(VotingPop x (share / 100 in single precision)).
    virtual uint32_t GetPartyVoters(int32_t party) const;
    // 1 when the Left share is at least the Right share, else 0; the news names party (flag).
    int32_t GetPartyLeanFlag() const { return GetPartyShare(0) >= GetPartyShare(1) ? 1 : 0; }
    virtual int32_t GetId() const { return GetUID(); }
    virtual const char* GetName() const;
    // The strategy default of the Left (0) or Right (1) party is set: the state leans that way
    // when the campaign starts without random allegiances.
    virtual bool GetAllegianceFlag(int32_t which) const;
    virtual bool IsAdjacentTo(int32_t stateIndex) const;

    int32_t GetUID() const;
    const char* GetShortName() const;
    const char* GetImagePath() const;
    uint32_t GetWealth() const;
    void SetWealth(uint32_t value);
    void SetVotingPop(uint32_t value);
    void SetElecVotes(uint32_t value);
    void SetPartyShare(int32_t party, int32_t value);
    int32_t GetViewShare(int32_t view) const;
    void SetViewShare(int32_t view, int32_t value);
    uint32_t ComputeElecVotes() const;
    // Random population (and wealth) from the global generator; see the map setup.
    uint32_t RandomizeDemographics(bool population, bool wealth);

    int32_t GetAdjacentCount() const;
    void GetAdjacentStates(std::vector<int32_t>& out) const;
    bool IsAdjacent(int32_t uid) const;

    const MapColor& GetNormalColor() const { return m_normalColor; }
    void SetNormalColor(const MapColor& c) { m_normalColor = c; }
    const MapColor& GetHighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(const MapColor& c) { m_highlightColor = c; }
    // The tint: the mesh graphic's fill colour, when the state has a mesh with a graphic.
    void SetMeshColor(const MapColor& c);
    const MapColor& GetMeshColor() const { return m_tintColor; }
    void SetDisplayValue(int32_t value) { m_displayValue = value; }
    int32_t GetDisplayValue() const { return m_displayValue; }
    // Chooses the base colour (highlight, neutral while a display value is shown, or normal).
    void ApplyHighlightColor(bool on);
    bool IsHighlighted() const { return m_highlighted != 0; }
    const MapColor& GetBaseColor() const { return m_baseColor; }

    void AddAnchorPoint(float x, float y);
    // Copies the first point out and moves it to the back; false for an empty list.
    bool NextAnchorPoint(AnchorPoint& out);
    void ClearAnchorPoints() { m_anchors.clear(); }
    // Icon placement only: drawn from the cosmetic generator, never the shared one.
    void ShuffleAnchorPoints();
    int32_t GetAnchorPointCount() const { return static_cast<int32_t>(m_anchors.size()); }
    const std::vector<AnchorPoint>& GetAnchorPoints() const { return m_anchors; }

private:
    std::string m_fileName;
    CStateInfo* m_info = nullptr;
    CStateMesh* m_mesh = nullptr;
    CStateOutline* m_outline = nullptr;
    std::vector<AnchorPoint> m_anchors;
    MapColor m_normalColor{0.063f, 0.251f, 0.063f, 1.0f};
    MapColor m_highlightColor{0.8f, 0.8f, 0.0f, 1.0f};
    MapColor m_tintColor{1.0f, 1.0f, 1.0f, 1.0f};
    MapColor m_baseColor{0.063f, 0.251f, 0.063f, 1.0f};
    int32_t m_highlighted = 0;
    int32_t m_displayValue = 0;
};
