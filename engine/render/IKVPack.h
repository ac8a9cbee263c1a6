// Interfaces of layout and texture packs (ZIP archives ".kvpack") and of the manager that shares them.
#pragma once

#include "engine/render/ICoreUnknown.h"

// {11B7D177-66DD-497E-B4B1-13B6B49D1D1A}: answered by packs and by the pack manager alike.
inline constexpr GUID IID_IKVPack = {0x11b7d177, 0x66dd, 0x497e, {0xb4, 0xb1, 0x13, 0xb6, 0xb4, 0x9d, 0x1d, 0x1a}};

// One open archive. Member data is read whole on first use and kept until the pack is
// destroyed: callers borrow the blocks (not zero-terminated) and never free them.
class IKVPack : public ICoreUnknown {
public:
    // Uncompressed size of the member (read into the cache first); 0 when it cannot be read.
    virtual DWORD GetMemberSize(const char* name) = 0;
    // The member's bytes, found without regard to letter case but cached per written form of
    // the name; null when missing, empty, too large or damaged.
    virtual const BYTE* GetMemberData(const char* name) = 0;
    // Walk in archive order: S_OK while the pack stands on a member, E_FAIL at the end.
    virtual HRESULT MoveToFirstMember() = 0;
    virtual const char* GetCurrentName() = 0;       // empty after a failed move
    virtual HRESULT MoveToNextMember() = 0;
    // Data of the member the walk stands on, or null with *size 0.
    virtual const BYTE* ReadCurrentMember(DWORD* size) = 0;
};

// Keeps every open pack under the name it was opened by, so all users share one pack.
class IKVPackManager : public ICoreUnknown {
public:
    // True only when the name was not open yet and its archive opened now.
    virtual bool OpenPack(const char* name) = 0;
    // True when the name was open: the manager's reference goes; holders keep reading.
    virtual bool ClosePack(const char* name) = 0;
    // The pack with a reference for the caller (who releases it), or null.
    virtual IKVPack* GetPack(const char* name, bool openIfMissing) = 0;
};

// The program's one manager (set by the shell at start-up; null until then). Setting keeps the
// caller's reference and releases the one held before. The slot lives beside the renderer,
// which reads textures and models out of packs, so that it needs nothing of the toolkit.
IKVPackManager* GetGlobalPackManager();
void SetGlobalPackManager(IKVPackManager* manager);
