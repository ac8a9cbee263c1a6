// A named set of a candidate's stances: per issue tag, a position and per-state additions.
#pragma once

#include <array>
#include <map>
#include <string>

#include "engine/foundation/CDataDefObject.h"

class CIssueStanceMap : public CDataDefObject {
public:
    static constexpr int kStates = 100;
    // [0] the position, [1 + s] the addition in state s.
    using Record = std::array<float, 1 + kStates>;
    using Entries = std::map<std::string, Record>;   // by tag, byte order

    explicit CIssueStanceMap(const char* name);
    CIssueStanceMap(const CIssueStanceMap& other);   // the name and a copy of the entries

    CDataDefObject* FindChild(const char*, const char*) override { return nullptr; }
    int AddChild(CDataDefObject*) override { return 0; }
    // A leaf element of the map: its name (as written) is the tag, its leading integer the
    // position; "InternalName" is ignored.
    bool SetElement(const char* name, const char* value) override;
    bool FinishLoading() override { return true; }
    HRESULT Save(const char*) override { return E_FAIL; }

    // The position under the upper-case tag, plus the addition of the state (0..99) when one is
    // given (-1 for none); 0 for a missing entry.
    float GetStance(const char* tag, int stateIndex) const;
    // Stores the record under the upper-case tag, replacing an older one.
    void SetStance(const char* tag, const Record& record);
    static Record MakeRecord(float position);

    const Entries& GetEntries() const { return m_entries; }
    Entries& GetEntries() { return m_entries; }

private:
    Entries m_entries;
};
