// A D3DX animation set behind the engine's animation set interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXAnimationSet.h"

// Forwards the engine's animation set calls to one native D3DX set, whose reference it owns.
// Without a native set, status calls give E_FAIL and the others give 0 or an empty name.
class CGFXAnimationSet9 : public CGFXObject9<IGFXAnimationSet, IGFXAnimationSet9, IID_IGFXAnimationSet9> {
public:
    CGFXAnimationSet9() = default;
    ~CGFXAnimationSet9() override { SafeRelease(m_set); }

    // Fill once: takes over the caller's reference.
    void SetNativeAnimationSet(ID3DXAnimationSet* set) { m_set = set; }

    HRESULT GetAnimationIndexByName(const char* name, uint32_t* index) override
    {
        return m_set ? m_set->GetAnimationIndexByName(name, index) : E_FAIL;
    }
    HRESULT GetAnimationNameByIndex(uint32_t index, const char** name) override
    {
        return m_set ? m_set->GetAnimationNameByIndex(index, name) : E_FAIL;
    }
    HRESULT GetCallback(double position, bool excludeInitialPosition, bool searchBehind, double* callbackPosition,
                        void** callbackData) override
    {
        if (!m_set) return E_FAIL;
        // The two switches combine into D3DX search flags. With both false the value is 0, which
        // searches forward and includes the start position.
        const DWORD flags = (excludeInitialPosition ? DWORD{D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION} : 0u) |
                            (searchBehind ? DWORD{D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION} : 0u);
        return m_set->GetCallback(position, flags, callbackPosition, callbackData);
    }
    // Does not return null, so callers can print or compare the name directly.
    const char* GetName() override
    {
        const char* name = m_set ? m_set->GetName() : nullptr;
        return name ? name : "";
    }
    uint32_t GetNumAnimations() override { return m_set ? m_set->GetNumAnimations() : 0; }
    double GetPeriod() override { return m_set ? m_set->GetPeriod() : 0.0; }
    // Maps a running track time into the set's own period. GetSRT expects a position converted
    // this way.
    double GetPeriodicPosition(double position) override { return m_set ? m_set->GetPeriodicPosition(position) : 0.0; }
    HRESULT GetSRT(double periodicPosition, uint32_t animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                   D3DXVECTOR3* translation) override
    {
        return m_set ? m_set->GetSRT(periodicPosition, animation, scale, rotation, translation) : E_FAIL;
    }

    // Adds a reference; RegisterAnimationSet and SetTrackAnimationSet in the controller release it
    // after use.
    ID3DXAnimationSet* GetNativeAnimationSet() override
    {
        if (m_set) m_set->AddRef();
        return m_set;
    }

private:
    ID3DXAnimationSet* m_set = nullptr;
};
