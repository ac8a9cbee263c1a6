// Animation sets of the engine (plain and key-framed) and their Direct3D 9 access views.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXAnim.h"

// {DB87149D-2D81-4355-980E-D257B5D2697E}
inline constexpr GUID IID_IGFXAnimationSet9 = {0xdb87149d, 0x2d81, 0x4355, {0x98, 0x0e, 0xd2, 0x57, 0xb5, 0xd2, 0x69, 0x7e}};
// {9728BD63-67F2-4A1B-A9C6-3BA1A5BE6331}
inline constexpr GUID IID_IGFXKeyFramedAnimationSet = {0x9728bd63, 0x67f2, 0x4a1b, {0xa9, 0xc6, 0x3b, 0xa1, 0xa5, 0xbe, 0x63, 0x31}};

// Declares the abstract interfaces through which the engine samples and edits animation sets
// without handling the Direct3D objects itself. A caller typically turns a name into an index,
// maps its time with GetPeriodicPosition and passes both to GetSRT for scale, rotation and
// translation. The identifiers above let QueryInterface reach the other views, such as the one
// that hands out the native set. The key-framed interface derives from ICoreUnknown and not from
// IGFXAnimationSet, so its pointers do not convert to the plain type.
class IGFXAnimationSet : public ICoreUnknown {
public:
    ~IGFXAnimationSet() override = default;
    virtual HRESULT GetAnimationIndexByName(const char* name, uint32_t* index) = 0;
    virtual HRESULT GetAnimationNameByIndex(uint32_t index, const char** name) = 0;
    // To walk through successive callbacks, pass the position last found with
    // excludeInitialPosition true; otherwise the same callback can be found again.
    virtual HRESULT GetCallback(double position, bool excludeInitialPosition, bool searchBehind,
                                double* callbackPosition, void** callbackData) = 0;
    virtual const char* GetName() = 0;   // never null
    virtual uint32_t GetNumAnimations() = 0;
    virtual double GetPeriod() = 0;
    // Folds a running time into the set's own period. For a looping set with a period of 2.0,
    // position 5.0 corresponds to 1.0.
    virtual double GetPeriodicPosition(double position) = 0;
    // Expects a position already mapped by GetPeriodicPosition, not a raw track time.
    virtual HRESULT GetSRT(double periodicPosition, uint32_t animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                           D3DXVECTOR3* translation) = 0;
};

class IGFXAnimationSet9 : public ICoreUnknown {
public:
    // The caller releases this reference separately from the one it holds on the view.
    virtual ID3DXAnimationSet* GetNativeAnimationSet() = 0;   // one reference
};

// A key-framed set: the animation-set operations again, then its keys.
class IGFXKeyFramedAnimationSet : public ICoreUnknown {
public:
    ~IGFXKeyFramedAnimationSet() override = default;
    // This and the following operations up to GetSRT repeat those of IGFXAnimationSet, because
    // there is no inheritance between the two. A signature changed in one has to be changed by
    // hand in the other.
    virtual HRESULT GetAnimationIndexByName(const char* name, uint32_t* index) = 0;
    virtual HRESULT GetAnimationNameByIndex(uint32_t index, const char** name) = 0;
    virtual HRESULT GetCallback(double position, bool excludeInitialPosition, bool searchBehind,
                                double* callbackPosition, void** callbackData) = 0;
    virtual const char* GetName() = 0;
    virtual uint32_t GetNumAnimations() = 0;
    virtual double GetPeriod() = 0;
    virtual double GetPeriodicPosition(double position) = 0;
    virtual HRESULT GetSRT(double periodicPosition, uint32_t animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                           D3DXVECTOR3* translation) = 0;
    // Not offered: always E_FAIL.
    virtual HRESULT Compress(uint32_t flags, float lossiness, void* hierarchy, void** compressedData) = 0;
    virtual HRESULT GetCallbackKey(uint32_t index, D3DXKEY_CALLBACK* key) = 0;
    // Takes no capacity, so the array must have room for GetNumCallbackKeys entries.
    virtual HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) = 0;
    virtual uint32_t GetNumCallbackKeys() = 0;
    // Rotation, scale and translation keys are counted separately for each animation, so one count
    // must not be used to size another's array.
    virtual uint32_t GetNumRotationKeys(uint32_t animation) = 0;
    virtual uint32_t GetNumScaleKeys(uint32_t animation) = 0;
    virtual uint32_t GetNumTranslationKeys(uint32_t animation) = 0;
    virtual int32_t GetPlaybackType() = 0;
    virtual HRESULT GetRotationKey(uint32_t animation, uint32_t key, D3DXKEY_QUATERNION* out) = 0;
    // Like the other calls that fetch a whole key list, this one cannot check the size of the
    // array; allocate it from the matching count for the same animation.
    virtual HRESULT GetRotationKeys(uint32_t animation, D3DXKEY_QUATERNION* out) = 0;
    virtual HRESULT GetScaleKey(uint32_t animation, uint32_t key, D3DXKEY_VECTOR3* out) = 0;
    virtual HRESULT GetScaleKeys(uint32_t animation, D3DXKEY_VECTOR3* out) = 0;
    // Relates key times, which are in ticks, to seconds: at 4800 ticks per second, a key time of
    // 2400 lies at 0.5 seconds.
    virtual double GetSourceTicksPerSecond() = 0;
    virtual HRESULT GetTranslationKey(uint32_t animation, uint32_t key, D3DXKEY_VECTOR3* out) = 0;
    virtual HRESULT GetTranslationKeys(uint32_t animation, D3DXKEY_VECTOR3* out) = 0;
    // Each count gives the length of its own array. The index written at the end identifies the
    // new animation in the calls that take an animation number.
    virtual HRESULT RegisterAnimationSRTKeys(const char* name, uint32_t scaleKeyCount, uint32_t rotationKeyCount,
                                             uint32_t translationKeyCount, const D3DXKEY_VECTOR3* scaleKeys,
                                             const D3DXKEY_QUATERNION* rotationKeys,
                                             const D3DXKEY_VECTOR3* translationKeys, DWORD* index) = 0;
    virtual HRESULT SetCallbackKey(uint32_t index, D3DXKEY_CALLBACK* key) = 0;
    // Addresses a key by its index. The interface has no call that adds a single key to an
    // animation, so its keys are supplied together at registration.
    virtual HRESULT SetRotationKey(uint32_t animation, uint32_t key, D3DXKEY_QUATERNION* value) = 0;
    virtual HRESULT SetScaleKey(uint32_t animation, uint32_t key, D3DXKEY_VECTOR3* value) = 0;
    virtual HRESULT SetTranslationKey(uint32_t animation, uint32_t key, D3DXKEY_VECTOR3* value) = 0;
    virtual HRESULT UnregisterAnimation(uint32_t index) = 0;
    // After a key is removed, take counts and key indices anew before using them again.
    virtual HRESULT UnregisterRotationKey(uint32_t animation, uint32_t key) = 0;
    virtual HRESULT UnregisterScaleKey(uint32_t animation, uint32_t key) = 0;
    virtual HRESULT UnregisterTranslationKey(uint32_t animation, uint32_t key) = 0;
};

// The key-framed set's access view: only the common operations.
class IGFXKeyFramedAnimationSet9 : public ICoreUnknown {};
