// The pack manager.
#include "engine/ui/CKVPackManager.h"

#include "engine/render/CResourceManager.h"
#include "engine/ui/CKVPackFile.h"
#include "platform/win32/Synch.h"

// Keeps the open packs by name, spelled exactly, and holds one reference to each. GetPack adds a
// reference for its caller, so a pack closed here lives on until the last user releases it.
// GetPack calls OpenPack and itself while holding the lock, which a critical section allows to the
// same thread.
class CKVPackManager::Guard {
public:
    explicit Guard(CRITICAL_SECTION* lock) : m_lock(lock) { if (m_lock) EnterCriticalSection(m_lock); }
    ~Guard() { if (m_lock) LeaveCriticalSection(m_lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

CKVPackManager::CKVPackManager(bool threadSafe) : m_threadSafe(threadSafe)
{
    if (m_threadSafe) {
        m_lock = std::make_unique<CRITICAL_SECTION>();
        InitializeCriticalSection(m_lock.get());
        SetThreadSafe(1);
    }
}

CKVPackManager::~CKVPackManager()
{
    for (auto& [name, pack] : m_packs) pack->Release();
    m_packs.clear();
    if (m_lock) DeleteCriticalSection(m_lock.get());
}

bool CKVPackManager::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    // IID_IKVPack is answered with the manager interface, not with a pack; CreatePackManager asks
    // with this id and casts the answer back to match.
    if (id == IID_ICoreUnknown || id == IID_IKVPack) {
        AddRef();
        *out = static_cast<IKVPackManager*>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

bool CKVPackManager::OpenPack(const char* name)
{
    if (!name) return false;
    Guard guard(m_lock.get());
    // False also means that the pack was already open.
    if (m_packs.count(name)) return false;
    auto* pack = new CKVPackFile(name, m_threadSafe);
    // This reference becomes the map's own; after a failed open, releasing it destroys the pack.
    pack->AddRef();
    if (!pack->Open()) {
        pack->Release();
        return false;
    }
    m_packs.emplace(name, pack);
    return true;
}

bool CKVPackManager::ClosePack(const char* name)
{
    if (!name) return false;
    {
        Guard guard(m_lock.get());
        auto it = m_packs.find(name);
        if (it == m_packs.end()) return false;
        CKVPackFile* pack = it->second;
        m_packs.erase(it);
        pack->Release();
    }
    // The texture cache registered the program's packs' pictures by their member names. Told
    // outside this manager's lock: a pack load holds the cache's lock while it opens packs here.
    if (GetGlobalPackManager() == this)
        if (CResourceManager* resources = GetResourceManager()) resources->ForgetTexturePack(name);
    return true;
}

IKVPack* CKVPackManager::GetPack(const char* name, bool openIfMissing)
{
    if (!name) return nullptr;
    Guard guard(m_lock.get());
    auto it = m_packs.find(name);
    if (it != m_packs.end()) {
        it->second->AddRef();
        return it->second;
    }
    // The inner call passes false, so it goes no deeper, and it adds the caller's reference to the
    // map's.
    if (openIfMissing && OpenPack(name)) return GetPack(name, false);
    return nullptr;
}

bool CreatePackManager(IKVPackManager** out, bool threadSafe)
{
    if (!out) return false;
    *out = nullptr;
    auto* manager = new CKVPackManager(threadSafe);
    manager->AddRef();
    void* answer = nullptr;
    const bool ok = manager->QueryInterface(IID_IKVPack, &answer);
    // QueryInterface has already taken the caller's reference, so this drops only the one taken
    // above and leaves the count at one.
    manager->Release();
    if (!ok) return false;
    *out = static_cast<IKVPackManager*>(answer);
    return true;
}
