// One loaded map: its description, states, state file names, issues and traits, bounds and the
// election-night view centre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "game/content/CMapInfo.h"

class CIssue;
class CState;
class CStateMesh;
class CStateOutline;
struct AnchorPoint;

struct MapBounds {
    float min[3] = {-100.0f, -100.0f, 0.0f};
    float max[3] = {100.0f, 100.0f, 0.0f};
};

class CStateMap : public CCoreRefCount {
public:
    static constexpr int32_t kMaxStates = 100;

    CStateMap() = default;
    ~CStateMap() override;

    // Takes over the caller's reference.
    void SetMapInfo(CMapInfo* info);
    CMapInfo* GetMapInfo(bool addRef = false) const;
    const char* GetMapShortName() const;
    const char* GetTerrainFile() const;

    void SetBounds(const MapBounds& bounds) { m_bounds = bounds; }
    void GetBounds(MapBounds* out) const
    {
        if (out) *out = m_bounds;
    }
    void SetViewCentre(float x, float y) { m_viewX = x, m_viewY = y; }
    float GetViewCentreX() const { return m_viewX; }
    float GetViewCentreY() const { return m_viewY; }

    // What the campaign reads (virtual so that tests can stand in for a map). The map name is
    // the ShortName.
    virtual const char* GetMapName() const { return GetMapShortName(); }
    virtual int32_t GetStateCount() const { return static_cast<int32_t>(m_states.size()); }
    virtual CState* GetState(int32_t index, bool addRef = false) const;
    virtual int32_t GetIssueCount() const { return static_cast<int32_t>(m_issues.size()); }
    virtual int32_t GetTraitCount() const { return static_cast<int32_t>(m_traits.size()); }
    virtual CIssue* GetIssueAt(int32_t index) const { return GetIssueAt(index, false); }
    virtual CIssue* GetTraitAt(int32_t index) const { return GetTraitAt(index, false); }
    virtual int32_t FindIssueIndex(const char* tag) const;
    virtual int32_t FindTraitIndex(const char* tag) const;
    CIssue* GetIssueAt(int32_t index, bool addRef) const;
    CIssue* GetTraitAt(int32_t index, bool addRef) const;

    int32_t FindStateByUID(int32_t uid) const;
    const char* GetStateName(int32_t index) const;
    int32_t GetStateUID(int32_t index) const;

    void AddStateFile(const char* file) { m_stateFiles.emplace_back(file ? file : ""); }
    int32_t GetStateFileCount() const { return static_cast<int32_t>(m_stateFiles.size()); }
    const char* GetStateFile(int32_t index) const;
    // Appends the state (also a null one, so indexes follow the state files); the map takes
    // over the reference. Refused (and released, logged) once the map holds 100 entries.
    bool AddState(CState* state);

    CStateMesh* GetStateMesh(int32_t index, bool addRef = false) const;
    void SetStateMesh(int32_t index, CStateMesh* mesh);
    CStateOutline* GetStateOutline(int32_t index, bool addRef = false) const;
    void SetStateColor(int32_t index, float r, float g, float b, float a);
    // Every state's extension pieces shown when the flag is 0, hidden otherwise.
    void SetAllMeshFlags(int32_t flag);
    void SetStateDisplayValue(int32_t index, int32_t value);
    void SetStateHighlight(int32_t index, bool on);

    void AddAnchorPoint(int32_t index, float x, float y);
    bool NextAnchorPoint(int32_t index, AnchorPoint& out);
    void ClearAnchorPoints(int32_t index);
    void ShuffleAnchorPoints(int32_t index);
    int32_t GetAnchorPointCount(int32_t index) const;

    // The map takes over the issue's reference.
    void AddIssue(CIssue* issue);
    void AddTrait(CIssue* issue);   // marks it as a trait
    void ReleaseIssues();
    void ReleaseTraits();

private:
    CState* At(int32_t index) const;

    CMapInfo* m_info = nullptr;
    std::vector<CState*> m_states;
    std::vector<std::string> m_stateFiles;
    std::vector<CIssue*> m_issues;
    std::vector<CIssue*> m_traits;
    MapBounds m_bounds;
    float m_viewX = 0.0f;
    float m_viewY = -28.0f;
};
