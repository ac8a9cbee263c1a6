// The bridge's game messages 135 and 136.
#include "game/online/BridgeMessages.h"

#include "engine/foundation/DebugLog.h"

namespace BridgeMessages {
namespace {

// Builds one message front to back. Take moves the buffer out, so it has to be the last call on a
// Writer.
class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U32(uint32_t v)
    {
        // Shifting puts the highest byte first whatever the machine's own byte order: 0x01020304
        // goes out as 01 02 03 04.
        for (int shift = 24; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void U64(uint64_t v)
    {
        for (int shift = 56; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void Text(const std::string& text)
    {
        // A longer text is cut to kMaxText bytes, because Reader::Text refuses a larger count and
        // with it the whole message: 70,000 bytes go out as 65,536, in both counts.
        const auto n = static_cast<uint32_t>(text.size() > kMaxText ? kMaxText : text.size());
        U32(n);
        U32(n);
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + n);
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Walks bytes it does not own. m_at never passes m_length, so m_length - m_at cannot wrap round,
// and each read checks that difference before it touches the buffer.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : m_bytes(bytes), m_length(bytes ? length : 0) {}
    bool U8(uint8_t& v)
    {
        if (m_length - m_at < 1) return false;
        v = m_bytes[m_at++];
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (m_length - m_at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | m_bytes[m_at++];
        return true;
    }
    bool Skip(size_t n)
    {
        if (m_length - m_at < n) return false;
        m_at += n;
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t bytes = 0, chars = 0;
        // Both counts are consumed before the remaining length is compared, so the comparison
        // covers just the text's own bytes.
        if (!U32(bytes) || !U32(chars) || bytes != chars || bytes > kMaxText || m_length - m_at < bytes) return false;
        text.assign(reinterpret_cast<const char*>(m_bytes + m_at), bytes);
        m_at += bytes;
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_length;
    size_t m_at = 0;
};

// Takes the first ten bytes: the marker, eight bytes of time that are stepped over unread, then
// the identifier.
bool Header(Reader& in, uint8_t id)
{
    uint8_t marker = 0, got = 0;
    return in.U8(marker) && marker == kTimestampId && in.Skip(8) && in.U8(got) && got == id;
}

} // namespace

std::vector<uint8_t> WriteGameData(uint64_t time, const GameData& record)
{
    Writer out;
    out.U8(kTimestampId);
    out.U64(time);
    out.U8(kGameDataId);
    // The fields carry no tags, so ReadGameData must loop in this same order. With ten empty texts
    // a message is 10 + 80 + 36 + 3 = 129 bytes.
    for (const std::string& text : record.texts) out.Text(text);
    for (uint32_t n : record.numbers) out.U32(n);
    for (uint8_t f : record.flags) out.U8(f);
    return out.Take();
}

std::vector<uint8_t> WritePlayerData(uint64_t time, const PlayerData& record)
{
    Writer out;
    out.U8(kTimestampId);
    out.U64(time);
    out.U8(kPlayerDataId);
    for (const std::string& text : record.texts) out.Text(text);
    for (uint32_t n : record.numbers) out.U32(n);
    for (uint8_t f : record.flags) out.U8(f);
    out.U32(static_cast<uint32_t>(record.side));
    return out.Take();
}

bool ReadGameData(const uint8_t* bytes, size_t length, GameData& record)
{
    Reader in(bytes, length);
    GameData read;
    bool ok = Header(in, kGameDataId);
    // Once ok is false the && skips the remaining reads, and the half-filled result stays in the
    // local copy.
    for (std::string& text : read.texts) ok = ok && in.Text(text);
    for (uint32_t& n : read.numbers) ok = ok && in.U32(n);
    for (uint8_t& f : read.flags) ok = ok && in.U8(f);
    if (!ok) {
        TimeStampedLogLine("Game-data message of %zu bytes is malformed; dropped", length);
        return false;
    }
    record = std::move(read);
    return true;
}

bool ReadPlayerData(const uint8_t* bytes, size_t length, PlayerData& record)
{
    Reader in(bytes, length);
    PlayerData read;
    bool ok = Header(in, kPlayerDataId);
    for (std::string& text : read.texts) ok = ok && in.Text(text);
    for (uint32_t& n : read.numbers) ok = ok && in.U32(n);
    for (uint8_t& f : read.flags) ok = ok && in.U8(f);
    uint32_t side = 0;
    ok = ok && in.U32(side);
    if (!ok) {
        TimeStampedLogLine("Player-data message of %zu bytes is malformed; dropped", length);
        return false;
    }
    // Undoes the cast in WritePlayerData: side -1 travels as FF FF FF FF and comes back as -1.
    read.side = static_cast<int32_t>(side);
    record = std::move(read);
    return true;
}

} // namespace BridgeMessages
