// One pack file: a ZIP archive read through minizip, with a cache of whole members.
#pragma once

#include <map>
#include <unordered_map>
#include <memory>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/IKVPack.h"

struct CRITICAL_SECTION;

// Made closed by the pack manager, opened once, destroyed at the last release. With
// thread-safe set, every operation runs under the pack's own (re-entrant) lock.
class CKVPackFile : public IKVPack, public CCoreRefCount {
public:
    // Members whose stated size passes this are refused before anything is allocated.
    static constexpr DWORD kMaxMemberSize = 256u * 1024u * 1024u;
    static constexpr size_t kNameSize = 260;           // the current name, terminator included

    CKVPackFile(const char* path, bool threadSafe);
    ~CKVPackFile() override;

    // Opens the archive at the path; true when it is open (now or before).
    bool Open();
    bool IsOpen() const { return m_archive != nullptr; }
    const std::string& GetPath() const { return m_path; }

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    DWORD GetMemberSize(const char* name) override;
    const BYTE* GetMemberData(const char* name) override;
    HRESULT MoveToFirstMember() override;
    const char* GetCurrentName() override { return m_currentName; }
    HRESULT MoveToNextMember() override;
    const BYTE* ReadCurrentMember(DWORD* size) override;

private:
    struct Entry;
    class Guard;

    HRESULT Move(bool first);
    // Moves the archive to the first member (in archive order) whose name equals the given one
    // without regard to ASCII letter case; false when there is none.
    bool Locate(const char* name);
    // Reads the member the archive stands on into the cache under the key.
    const BYTE* ReadCurrentLocked(const char* key, DWORD* size);

    std::string m_path;
    void* m_archive = nullptr;                         // minizip's unzFile
    char m_currentName[kNameSize] = {};
    std::map<std::string, Entry> m_cache;              // key: the name as written, case kept
    struct MemberPosition { unsigned long directoryOffset, fileNumber; };
    // Every findable member by its name in capitals, made on the first lookup by name so that
    // a pack of n members is searched once, not n times.
    std::unordered_map<std::string, MemberPosition> m_index;
    bool m_indexed = false;
    bool m_threadSafe;
    std::unique_ptr<CRITICAL_SECTION> m_lock;          // only when thread-safe
};
