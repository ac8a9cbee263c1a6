// Pack files on minizip: members located without regard to case, read whole once, kept.
#include "engine/ui/CKVPackFile.h"

#include <cstring>

#include <minizip/unzip.h>

#include "engine/foundation/DebugLog.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Synch.h"

// Reads members of a ZIP archive whole and keeps them, either by name or by walking from member to
// member. Both ways end in ReadCurrentLocked, which unpacks the member the archive stands on and
// files it in the cache; an entry stays there until the pack is destroyed, so the pointers handed
// out stay good for as long. The archive has a single position, shared by walk and lookup, which
// is why a lookup by name puts it back. Open has to succeed before either way yields data.
struct CKVPackFile::Entry {
    unz_file_info info{};
    std::unique_ptr<BYTE[]> data;                      // exactly info.uncompressed_size bytes
};

// Takes the pack's lock when it has one; re-entered by the same thread.
class CKVPackFile::Guard {
public:
    explicit Guard(CRITICAL_SECTION* lock) : m_lock(lock) { if (m_lock) EnterCriticalSection(m_lock); }
    ~Guard() { if (m_lock) LeaveCriticalSection(m_lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

namespace {

unzFile Archive(void* handle) { return static_cast<unzFile>(handle); }

// Names longer than this are never found by name (nor by minizip's own search).
constexpr size_t kLongestFoundName = 255;

std::string FoldAscii(const char* name)
{
    std::string folded(name);
    // Bytes outside a to z are left alone, so accented letters in different case do not match.
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

// Deflate cannot expand beyond about 1032:1; a stored member is exactly its compressed size.
bool PlausibleSize(const unz_file_info& info)
{
    if (info.compression_method == 0) return info.uncompressed_size == info.compressed_size;
    // The division rounds down: 1000 compressed bytes may claim up to 1,033,031 bytes, and
    // 1,033,032 is refused.
    if (info.compression_method == Z_DEFLATED)
        return info.uncompressed_size / 1032u <= info.compressed_size;
    // Other methods have no ratio to test here and are held only by kMaxMemberSize.
    return true;
}

} // namespace

CKVPackFile::CKVPackFile(const char* path, bool threadSafe)
    : m_path(path ? path : ""), m_threadSafe(threadSafe)
{
    if (m_threadSafe) {
        m_lock = std::make_unique<CRITICAL_SECTION>();
        InitializeCriticalSection(m_lock.get());
        SetThreadSafe(1);
    }
}

CKVPackFile::~CKVPackFile()
{
    if (m_archive) unzClose(Archive(m_archive));
    m_archive = nullptr;
    m_cache.clear();
    if (m_lock) DeleteCriticalSection(m_lock.get());
}

bool CKVPackFile::Open()
{
    Guard guard(m_lock.get());
    if (m_archive) return true;
    if (m_path.empty()) return false;
    // A failed open leaves the handle null, so a later call tries again.
    m_archive = unzOpen(bx::path::Resolve(m_path).c_str());
    return m_archive != nullptr;
}

bool CKVPackFile::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    if (id == IID_ICoreUnknown || id == IID_IKVPack) {
        AddRef();
        *out = static_cast<IKVPack*>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

HRESULT CKVPackFile::Move(bool first)
{
    Guard guard(m_lock.get());
    // An empty name means that no walk is under way; it stays empty if the move fails, and
    // GetMemberData relies on that.
    std::memset(m_currentName, 0, sizeof m_currentName);
    if (!m_archive) return E_FAIL;
    unzFile zip = Archive(m_archive);
    int rc = first ? unzGoToFirstFile(zip) : unzGoToNextFile(zip);
    // A name that does not fit the current name is skipped (and logged): the walk goes on
    // with the members after it.
    while (rc == UNZ_OK) {
        unz_file_info info{};
        char name[kNameSize + 1] = {};
        rc = unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        if (rc != UNZ_OK) break;
        // A zero byte inside the name would cut it short for callers that read it as text, so such
        // names are passed over like those of 260 bytes or more.
        if (info.size_filename < kNameSize && std::memchr(name, 0, info.size_filename) == nullptr) {
            std::memcpy(m_currentName, name, info.size_filename);
            return S_OK;
        }
        DebugError("Pack %s: skipped a member with an unusable name of %lu bytes",
                   m_path.c_str(), static_cast<unsigned long>(info.size_filename));
        rc = unzGoToNextFile(zip);
    }
    std::memset(m_currentName, 0, sizeof m_currentName);
    return E_FAIL;
}

HRESULT CKVPackFile::MoveToFirstMember() { return Move(true); }
HRESULT CKVPackFile::MoveToNextMember() { return Move(false); }

const BYTE* CKVPackFile::ReadCurrentMember(DWORD* size)
{
    Guard guard(m_lock.get());
    return ReadCurrentLocked(m_currentName, size);
}

// The caller holds the lock and has placed the archive on the member that key names; the two are
// not compared here. The cache is searched by exact spelling, so one member asked for as
// "Logo.png" and "LOGO.PNG" is read and kept twice.
const BYTE* CKVPackFile::ReadCurrentLocked(const char* key, DWORD* size)
{
    DWORD ignored = 0;
    if (!size) size = &ignored;
    *size = 0;
    auto hit = m_cache.find(key);
    if (hit != m_cache.end()) {
        *size = static_cast<DWORD>(hit->second.info.uncompressed_size);
        return hit->second.data.get();
    }
    if (!m_archive || key[0] == 0) return nullptr;
    unzFile zip = Archive(m_archive);

    Entry entry;
    if (unzGetCurrentFileInfo(zip, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;
    const uLong stated = entry.info.uncompressed_size;
    // An empty member gives null, just as a missing one does.
    if (stated == 0) return nullptr;
    if (stated > kMaxMemberSize || !PlausibleSize(entry.info)) {
        DebugError("Pack %s: refused member %s of stated size %lu", m_path.c_str(), key,
                   static_cast<unsigned long>(stated));
        return nullptr;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) return nullptr;
    entry.data.reset(new BYTE[stated]);
    // The size limit checked above also keeps the count within the int this call returns.
    const int read = unzReadCurrentFile(zip, entry.data.get(), static_cast<unsigned>(stated));
    // The CRC is checked when the member is closed after a full read.
    const int closed = unzCloseCurrentFile(zip);
    if (read < 0 || static_cast<uLong>(read) != stated || closed != UNZ_OK) {
        DebugError("Pack %s: member %s is damaged", m_path.c_str(), key);
        return nullptr;
    }
    // Only members that passed the checks get here, so a damaged one is read afresh at each
    // request.
    auto placed = m_cache.emplace(key, std::move(entry)).first;
    *size = static_cast<DWORD>(stated);
    return placed->second.data.get();
}

const BYTE* CKVPackFile::GetMemberData(const char* name)
{
    if (!name) return nullptr;
    Guard guard(m_lock.get());
    auto hit = m_cache.find(name);
    if (hit != m_cache.end()) return hit->second.data.get();
    if (!m_archive) return nullptr;
    if (std::strlen(name) >= kLongestFoundName + 1) return nullptr;
    unzFile zip = Archive(m_archive);

    // A walk may be under way (the render thread's texture walk beside the main thread's
    // layout loads): the archive goes back to the walk's member afterwards, and the current
    // name, which a walker may be reading, is never touched.
    unz_file_pos walk{};
    const bool walking = m_currentName[0] != 0 && unzGetFilePos(zip, &walk) == UNZ_OK;
    const BYTE* data = nullptr;
    if (Locate(name)) {
        DWORD size = 0;
        data = ReadCurrentLocked(name, &size);
    }
    // If the way back fails the name is emptied, which marks the walk as over.
    if (walking && unzGoToFilePos(zip, &walk) != UNZ_OK)
        std::memset(m_currentName, 0, sizeof m_currentName);
    return data;
}

bool CKVPackFile::Locate(const char* name)
{
    unzFile zip = Archive(m_archive);
    if (!m_indexed) {
        // Set before the scan, so an archive that fails part way is not scanned again; the names
        // gathered until then remain.
        m_indexed = true;
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            unz_file_info info{};
            char member[kLongestFoundName + 2] = {};
            if (unzGetCurrentFileInfo(zip, &info, member, sizeof member - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
            if (info.size_filename > kLongestFoundName || std::memchr(member, 0, info.size_filename)) continue;
            unz_file_pos position{};
            if (unzGetFilePos(zip, &position) != UNZ_OK) break;
            // An existing key is not replaced, so among names that differ only in case the first
            // in the archive wins.
            m_index.emplace(FoldAscii(member), MemberPosition{position.pos_in_zip_directory, position.num_of_file});
        }
    }
    auto it = m_index.find(FoldAscii(name));
    if (it == m_index.end()) return false;
    unz_file_pos position{it->second.directoryOffset, it->second.fileNumber};
    return unzGoToFilePos(zip, &position) == UNZ_OK;
}

DWORD CKVPackFile::GetMemberSize(const char* name)
{
    if (!name) return 0;
    Guard guard(m_lock.get());
    auto hit = m_cache.find(name);
    if (hit != m_cache.end()) return static_cast<DWORD>(hit->second.info.uncompressed_size);
    // Asking for the size unpacks the whole member; a later GetMemberData with the same spelling
    // is then a cache lookup. The lock taken above is entered again inside.
    if (!GetMemberData(name)) return 0;
    hit = m_cache.find(name);
    return hit != m_cache.end() ? static_cast<DWORD>(hit->second.info.uncompressed_size) : 0;
}
