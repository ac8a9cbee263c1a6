// The user's achievement and statistic file: reading, checking and replacing it atomically.
#include "platform/steam/SteamStatsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bx::steam {

namespace {

// Turns one user's achievements and statistics into a byte record and back, and moves that record
// to and from disk. Saving serializes both maps, ends the record with a CRC over the bytes before
// it, and puts it in place by renaming a finished temporary file. Loading reads the file into
// memory and parses it in a fixed order: checksum, magic, version, two counted lists, exact end.
// Parsing fills fresh maps and swaps them in last, so both change together or not at all. Writer
// and parser must stay in step field for field.
constexpr char kMagic[8] = {'B', 'X', 'S', 'T', 'A', 'T', 'S', '1'};
constexpr uint32_t kVersion = 1;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutKey(std::vector<uint8_t>& out, const std::string& key)
{
    Put16(out, static_cast<uint16_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
}

// A bounds-checked cursor over borrowed bytes, which must outlive it. m_p does not pass m_n, so
// the unsigned difference m_n - m_p cannot wrap, and each read tests that remainder before
// touching memory.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}
    bool U32(uint32_t& v)
    {
        if (m_n - m_p < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_d[m_p + i]) << (8 * i);
        m_p += 4;
        return true;
    }
    bool U8(uint8_t& v)
    {
        if (m_n - m_p < 1) return false;
        v = m_d[m_p++];
        return true;
    }
    // The length is 16-bit little-endian: 05 00 announces a five-byte key. Empty keys, keys over
    // 128 bytes and keys holding a zero byte are refused.
    bool Key(std::string& key)
    {
        if (m_n - m_p < 2) return false;
        const size_t len = m_d[m_p] | (static_cast<size_t>(m_d[m_p + 1]) << 8);
        m_p += 2;
        if (len == 0 || len > SteamStatsStore::kMaxKeyLength || m_n - m_p < len) return false;
        key.assign(reinterpret_cast<const char*>(m_d + m_p), len);
        m_p += len;
        return key.find('\0') == std::string::npos;
    }
    bool Bytes(const char* expect, size_t len)
    {
        if (m_n - m_p < len || memcmp(m_d + m_p, expect, len) != 0) return false;
        m_p += len;
        return true;
    }
    size_t Position() const { return m_p; }

private:
    const uint8_t* m_d;
    size_t m_n;
    size_t m_p = 0;
};

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    // write may take only part of the bytes, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "a/b.bin" gives "a", "/b.bin" gives "/", and a bare "b.bin" gives ".", so the result can be
// opened as a folder in each case.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, which applies
        // the polynomial without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The maps iterate in key order, so equal contents give equal bytes. An empty store takes 8 + 4 +
// 4 + 4 + 4 = 24 bytes.
std::vector<uint8_t> SteamStatsStore::Serialize() const
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    Put32(out, kVersion);
    Put32(out, static_cast<uint32_t>(achievements.size()));
    for (const auto& [key, a] : achievements) {
        PutKey(out, key);
        out.push_back(a.achieved ? 1 : 0);
        Put32(out, a.unlockTime);
    }
    Put32(out, static_cast<uint32_t>(stats.size()));
    for (const auto& [key, value] : stats) {
        PutKey(out, key);
        Put32(out, static_cast<uint32_t>(value));
    }
    Put32(out, Crc32(out.data(), out.size()));
    return out;
}

bool SteamStatsStore::Parse(const uint8_t* data, size_t size)
{
    // 24 bytes is the empty record; refusing less also keeps size - 4 from wrapping below.
    if (size < sizeof kMagic + 16 || size > kMaxFileSize) return false;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(data[size - 4 + i]) << (8 * i);
    if (Crc32(data, size - 4) != stored) return false;

    Reader r(data, size - 4);
    uint32_t version = 0, count = 0;
    if (!r.Bytes(kMagic, sizeof kMagic) || !r.U32(version) || version != kVersion) return false;
    std::map<std::string, Achievement> newAchievements;
    std::map<std::string, int32_t> newStats;
    if (!r.U32(count) || count > kMaxEntries) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        uint8_t flag = 0;
        uint32_t time = 0;
        if (!r.Key(key) || !r.U8(flag) || flag > 1 || !r.U32(time)) return false;
        // A key that occurs twice is not an error: the later entry replaces the earlier one.
        newAchievements[key] = Achievement{flag == 1, time};
    }
    if (!r.U32(count) || count > kMaxEntries) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        uint32_t value = 0;
        if (!r.Key(key) || !r.U32(value)) return false;
        newStats[key] = static_cast<int32_t>(value);
    }
    // Bytes left over between the last statistic and the checksum make the record invalid even
    // though the checksum matched.
    if (r.Position() != size - 4) return false;
    achievements.swap(newAchievements);
    stats.swap(newStats);
    return true;
}

SteamStatsStore::LoadResult SteamStatsStore::Load(const std::string& path, std::string* error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is an ordinary state, so no error text is set.
        if (errno == ENOENT) {
            achievements.clear();
            stats.clear();
            return LoadResult::Missing;
        }
        SetError(error, "cannot open " + path + ": " + strerror(errno));
        return LoadResult::Failed;
    }
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    bool readError = false;
    uint8_t buffer[8192];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            readError = true;
            break;
        }
        if (n == 0) break;
        // Tested before appending, so the buffer cannot grow past the 1 MiB limit whatever the
        // file's size.
        if (bytes.size() + static_cast<size_t>(n) > kMaxFileSize) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // close may change errno, so the read's own code is kept for the message.
    const int readErrno = errno;
    close(fd);
    if (readError) {
        SetError(error, "cannot read " + path + ": " + strerror(readErrno));
        return LoadResult::Failed;
    }
    // An empty file arrives here with size 0 and is refused by Parse's size test before its data
    // pointer is used.
    if (!tooLarge && Parse(bytes.data(), bytes.size())) return LoadResult::Loaded;

    const std::string aside = path + ".damaged";
    // The maps are emptied only after the rename succeeds; if it fails, they keep what they held
    // and the result is Failed.
    if (rename(path.c_str(), aside.c_str()) != 0) {
        SetError(error, path + " is damaged and cannot be moved aside: " + strerror(errno));
        return LoadResult::Failed;
    }
    SetError(error, path + " is damaged; kept as " + aside);
    achievements.clear();
    stats.clear();
    return LoadResult::Damaged;
}

bool SteamStatsStore::Save(const std::string& path, std::string* error) const
{
    const std::vector<uint8_t> bytes = Serialize();
    // The temporary file sits in the same folder because a rename replaces atomically only within
    // one file system. mkostemp overwrites the six X's in temp, so the later calls use the real
    // name.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file beside " + path + ": " + strerror(errno));
        return false;
    }
    // The data is flushed before the rename; otherwise a crash could leave the new name on
    // contents that had not reached the disk.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    int saved = errno;
    // A failing close counts only if everything before it worked, so the message reports the first
    // error.
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        SetError(error, "cannot write " + path + ": " + strerror(saved));
        return false;
    }
    // The rename itself is made durable through the folder.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a failure here does not change the result.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace bx::steam
