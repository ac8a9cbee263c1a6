// The pack manager: every open pack file under the name it was opened by, shared by all users.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/IKVPack.h"

struct CRITICAL_SECTION;
class CKVPackFile;

class CKVPackManager : public IKVPackManager, public CCoreRefCount {
public:
    explicit CKVPackManager(bool threadSafe);
    ~CKVPackManager() override;                        // releases every pack it holds

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    bool OpenPack(const char* name) override;
    bool ClosePack(const char* name) override;
    IKVPack* GetPack(const char* name, bool openIfMissing) override;

private:
    class Guard;

    std::map<std::string, CKVPackFile*> m_packs;       // one reference held per pack
    bool m_threadSafe;
    std::unique_ptr<CRITICAL_SECTION> m_lock;          // only when thread-safe
};

// Makes a manager whose only reference ends in *out; true when *out was set.
bool CreatePackManager(IKVPackManager** out, bool threadSafe);
