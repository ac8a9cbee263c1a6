// The process-wide registry of skinned models, their shared working palette and the bone
// attachment sets (the renderer core's resource manager creates it).
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class IBoneNodeAttachmentSet;
class ISkinnedModel;
class ISkinnedModelWorkingPalette;
struct D3DXMATRIX;

// {E4B2917C-0D5A-4B63-8E1F-93A6C7D20B58}
inline constexpr GUID IID_IAnimationManager = {0xe4b2917c, 0x0d5a, 0x4b63, {0x8e, 0x1f, 0x93, 0xa6, 0xc7, 0xd2, 0x0b, 0x58}};

class IAnimationManager : public ICoreUnknown {
public:
    ~IAnimationManager() override = default;
    virtual HRESULT Initialize() = 0;        // shuts down, then makes a new shared working palette
    virtual bool IsInitialized() = 0;
    virtual void Shutdown() = 0;             // gives up its models and sets, reporting those still held
    virtual void ReleaseWorkingPalette() = 0;
    virtual HRESULT CreateSkinnedModel(const char* name, const char* fileName, ISkinnedModel** out) = 0;
    virtual uint32_t GetSkinnedModelCount() = 0;
    virtual ISkinnedModel* FindSkinnedModel(const char* name) = 0;                      // one reference
    virtual ISkinnedModel* FindOrCreateSkinnedModel(const char* fileName, bool create) = 0;   // one reference
    virtual ISkinnedModel* GetSkinnedModel(uint32_t index) = 0;                         // one reference
    virtual ISkinnedModelWorkingPalette* GetWorkingPalette() = 0;   // one reference, or null
    virtual uint32_t GetPaletteSize() = 0;
    virtual D3DXMATRIX* GetPaletteMatrix(uint32_t index) = 0;
    virtual D3DXMATRIX* GetPaletteMatrices() = 0;
    virtual HRESULT CreateBoneNodeAttachmentSet(const char* name, const char* tag, IBoneNodeAttachmentSet** out) = 0;
    virtual uint32_t GetAttachmentSetCount() = 0;
    virtual IBoneNodeAttachmentSet* FindAttachmentSetByName(const char* name) = 0;   // one reference
    virtual IBoneNodeAttachmentSet* FindAttachmentSetByTag(const char* tag) = 0;     // one reference
    virtual IBoneNodeAttachmentSet* GetAttachmentSet(uint32_t index) = 0;            // one reference
};

// A new, uninitialised manager with one reference for the caller in *out; E_OUTOFMEMORY (and
// null) when it cannot be made.
HRESULT CreateAnimationManager(IAnimationManager** out);
