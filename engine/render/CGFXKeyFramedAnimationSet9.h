// A D3DX key-framed animation set: an animation set whose keys can be read and written.
#pragma once

#include "engine/render/CGFXAnimationSet9.h"

// Adds reading and editing of single keys to an animation set by forwarding to a native D3DX
// key-framed set. SetNativeKeyFramedSet must run first: until then the key calls here return
// E_FAIL, and counts and rates return zero. Names, periods, callbacks by position and SRT sampling
// go to CGFXAnimationSet9 instead, which works on the same native object. In the key calls, a is
// the animation's index and k the key's index within that animation.
class CGFXKeyFramedAnimationSet9 : public CGFXAnimationSet9,
                                   public IGFXKeyFramedAnimationSet,
                                   public IGFXKeyFramedAnimationSet9 {
public:
    CGFXKeyFramedAnimationSet9() = default;
    // Releases only the key-framed view's reference; the base class looks after its own.
    ~CGFXKeyFramedAnimationSet9() override { SafeRelease(m_keyed); }

    // Fill once: takes over the caller's reference (the animation-set view takes one of its own).
    void SetNativeKeyFramedSet(ID3DXKeyframedAnimationSet* set);

    // Answers the key-framed view's identifier too.
    bool QueryInterface(REFIID id, void** out) override;
    // All views share the single count in CCoreRefCount, so a reference taken through one
    // interface may be released through another.
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    // This and the following forwarders give the class one final version of functions that come in
    // through more than one base. The qualified name matters: an unqualified call would call
    // itself without end.
    HRESULT GetAnimationIndexByName(const char* name, uint32_t* index) override
    {
        return CGFXAnimationSet9::GetAnimationIndexByName(name, index);
    }
    HRESULT GetAnimationNameByIndex(uint32_t index, const char** name) override
    {
        return CGFXAnimationSet9::GetAnimationNameByIndex(index, name);
    }
    HRESULT GetCallback(double position, bool excludeInitialPosition, bool searchBehind, double* callbackPosition,
                        void** callbackData) override
    {
        return CGFXAnimationSet9::GetCallback(position, excludeInitialPosition, searchBehind, callbackPosition,
                                              callbackData);
    }
    const char* GetName() override { return CGFXAnimationSet9::GetName(); }
    uint32_t GetNumAnimations() override { return CGFXAnimationSet9::GetNumAnimations(); }
    double GetPeriod() override { return CGFXAnimationSet9::GetPeriod(); }
    double GetPeriodicPosition(double position) override { return CGFXAnimationSet9::GetPeriodicPosition(position); }
    // Expects a position already brought into the set's period, as GetPeriodicPosition returns it,
    // not a running clock.
    HRESULT GetSRT(double periodicPosition, uint32_t animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                   D3DXVECTOR3* translation) override
    {
        return CGFXAnimationSet9::GetSRT(periodicPosition, animation, scale, rotation, translation);
    }

    HRESULT Compress(uint32_t flags, float lossiness, void* hierarchy, void** compressedData) override;
    HRESULT GetCallbackKey(uint32_t index, D3DXKEY_CALLBACK* key) override
    {
        return m_keyed ? m_keyed->GetCallbackKey(index, key) : E_FAIL;
    }
    // No buffer size is passed, so keys must have room for GetNumCallbackKeys() entries.
    HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) override { return m_keyed ? m_keyed->GetCallbackKeys(keys) : E_FAIL; }
    // Zero can mean either no keys or no native set; the count alone doesn't tell them apart.
    uint32_t GetNumCallbackKeys() override { return m_keyed ? m_keyed->GetNumCallbackKeys() : 0; }
    uint32_t GetNumRotationKeys(uint32_t a) override { return m_keyed ? m_keyed->GetNumRotationKeys(a) : 0; }
    uint32_t GetNumScaleKeys(uint32_t a) override { return m_keyed ? m_keyed->GetNumScaleKeys(a) : 0; }
    uint32_t GetNumTranslationKeys(uint32_t a) override { return m_keyed ? m_keyed->GetNumTranslationKeys(a) : 0; }
    // Zero is also the value of D3DXPLAY_LOOP, so an unfilled object answers like a looping set.
    int32_t GetPlaybackType() override { return m_keyed ? static_cast<int32_t>(m_keyed->GetPlaybackType()) : 0; }
    HRESULT GetRotationKey(uint32_t a, uint32_t k, D3DXKEY_QUATERNION* out) override
    {
        return m_keyed ? m_keyed->GetRotationKey(a, k, out) : E_FAIL;
    }
    // Writes all rotation keys of animation a, so size the buffer with GetNumRotationKeys(a)
    // first. Each key is a float time plus four floats, 20 bytes, so 12 keys need 240 bytes.
    HRESULT GetRotationKeys(uint32_t a, D3DXKEY_QUATERNION* out) override
    {
        return m_keyed ? m_keyed->GetRotationKeys(a, out) : E_FAIL;
    }
    HRESULT GetScaleKey(uint32_t a, uint32_t k, D3DXKEY_VECTOR3* out) override
    {
        return m_keyed ? m_keyed->GetScaleKey(a, k, out) : E_FAIL;
    }
    // Vector keys are a float time plus three floats, 16 bytes each; the buffer must hold
    // GetNumScaleKeys(a) of them.
    HRESULT GetScaleKeys(uint32_t a, D3DXKEY_VECTOR3* out) override
    {
        return m_keyed ? m_keyed->GetScaleKeys(a, out) : E_FAIL;
    }
    // Key times are in ticks, and dividing by this rate gives seconds: at 4800 ticks per second, a
    // key at 2400 lies at 0.5 s. Check for 0.0 before dividing, as that is the answer without a
    // native set.
    double GetSourceTicksPerSecond() override { return m_keyed ? m_keyed->GetSourceTicksPerSecond() : 0.0; }
    HRESULT GetTranslationKey(uint32_t a, uint32_t k, D3DXKEY_VECTOR3* out) override
    {
        return m_keyed ? m_keyed->GetTranslationKey(a, k, out) : E_FAIL;
    }
    HRESULT GetTranslationKeys(uint32_t a, D3DXKEY_VECTOR3* out) override
    {
        return m_keyed ? m_keyed->GetTranslationKeys(a, out) : E_FAIL;
    }
    // Adds a whole animation in one call. Each count must match the length of its key array, and
    // index receives the new animation's number for use as a in the other calls. Without a native
    // set, index is not written.
    HRESULT RegisterAnimationSRTKeys(const char* name, uint32_t scaleKeyCount, uint32_t rotationKeyCount,
                                     uint32_t translationKeyCount, const D3DXKEY_VECTOR3* scaleKeys,
                                     const D3DXKEY_QUATERNION* rotationKeys, const D3DXKEY_VECTOR3* translationKeys,
                                     DWORD* index) override
    {
        return m_keyed ? m_keyed->RegisterAnimationSRTKeys(name, scaleKeyCount, rotationKeyCount, translationKeyCount,
                                                           scaleKeys, rotationKeys, translationKeys, index)
                       : E_FAIL;
    }
    HRESULT SetCallbackKey(uint32_t index, D3DXKEY_CALLBACK* key) override
    {
        return m_keyed ? m_keyed->SetCallbackKey(index, key) : E_FAIL;
    }
    // Overwrites an existing key, so k must be below GetNumRotationKeys(a); new keys come in
    // through RegisterAnimationSRTKeys.
    HRESULT SetRotationKey(uint32_t a, uint32_t k, D3DXKEY_QUATERNION* value) override
    {
        return m_keyed ? m_keyed->SetRotationKey(a, k, value) : E_FAIL;
    }
    HRESULT SetScaleKey(uint32_t a, uint32_t k, D3DXKEY_VECTOR3* value) override
    {
        return m_keyed ? m_keyed->SetScaleKey(a, k, value) : E_FAIL;
    }
    HRESULT SetTranslationKey(uint32_t a, uint32_t k, D3DXKEY_VECTOR3* value) override
    {
        return m_keyed ? m_keyed->SetTranslationKey(a, k, value) : E_FAIL;
    }
    // Removes the whole animation with its keys, while the three calls below remove a single key
    // from one track. Read the key counts again afterwards rather than reusing earlier ones.
    HRESULT UnregisterAnimation(uint32_t index) override { return m_keyed ? m_keyed->UnregisterAnimation(index) : E_FAIL; }
    HRESULT UnregisterRotationKey(uint32_t a, uint32_t k) override
    {
        return m_keyed ? m_keyed->UnregisterRotationKey(a, k) : E_FAIL;
    }
    HRESULT UnregisterScaleKey(uint32_t a, uint32_t k) override
    {
        return m_keyed ? m_keyed->UnregisterScaleKey(a, k) : E_FAIL;
    }
    HRESULT UnregisterTranslationKey(uint32_t a, uint32_t k) override
    {
        return m_keyed ? m_keyed->UnregisterTranslationKey(a, k) : E_FAIL;
    }

private:
    // The same native object the base class was given, kept under its derived type so that the key
    // calls need no cast. Holds one reference, released in the destructor.
    ID3DXKeyframedAnimationSet* m_keyed = nullptr;
};
