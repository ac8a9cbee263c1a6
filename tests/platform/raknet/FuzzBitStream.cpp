// A scripted sequence of reads over random bytes: byte 0 gives the script's length, the script's
// bytes choose the reads, the rest is the stream. Every read stays inside the bytes, a failed
// read moves nothing, and the values read, written again and read back by the same script, come
// out the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

using namespace RakNet;

namespace {

struct Value {
    int op;
    uint64_t number = 0;
    std::string text;
    SystemAddress address;
    RakNetGUID guid;
};

// Runs the script over 'in'; appends each successful read to 'values' and writes it to 'out'.
void Run(const uint8_t* script, size_t scriptLength, BitStream& in, std::vector<Value>& values, BitStream* out)
{
    for (size_t i = 0; i < scriptLength; ++i) {
        const size_t before = in.GetReadOffset();
        Value v;
        v.op = script[i] % 12;
        bool ok = false;
        switch (v.op) {
        case 0: { bool b = false; ok = in.ReadBit(b); v.number = b; if (ok && out) out->WriteBit(b); break; }
        case 1: { uint8_t x = 0; ok = in.Read(x); v.number = x; if (ok && out) out->Write(x); break; }
        case 2: { uint16_t x = 0; ok = in.Read(x); v.number = x; if (ok && out) out->Write(x); break; }
        case 3: { uint32_t x = 0; ok = in.Read(x); v.number = x; if (ok && out) out->Write(x); break; }
        case 4: { uint64_t x = 0; ok = in.Read(x); v.number = x; if (ok && out) out->Write(x); break; }
        case 5: ok = in.ReadString(v.text); if (ok && out) out->WriteString(v.text); break;
        case 6: ok = in.Read(v.address); if (ok && out) out->Write(v.address); break;
        case 7: ok = in.Read(v.guid); if (ok && out) out->Write(v.guid); break;
        case 8: {
            char raw[7];
            ok = in.Read(raw, sizeof raw);
            if (ok) v.text.assign(raw, sizeof raw);
            if (ok && out) out->Write(raw, sizeof raw);
            break;
        }
        case 9: {
            static const unsigned char zeros[2] = {0, 0};
            const size_t n = script[i] / 12 % 9;
            ok = in.IgnoreBits(n);
            v.number = n;
            if (ok && out) out->WriteBits(zeros, n);
            break;
        }
        case 10: {
            unsigned char bits[2] = {};
            const size_t n = 1 + script[i] / 12 % 15;
            ok = in.ReadBits(bits, n);
            v.number = (uint64_t(bits[0]) << 8 | bits[1]) * 16 + n;
            if (ok && out) out->WriteBits(bits, n);
            break;
        }
        default: {
            const size_t n = script[i] / 12 % 5;
            ok = in.IgnoreBytes(n);
            v.number = n;
            if (ok && out) out->Write("\0\0\0\0\0", n);
            break;
        }
        }
        if (in.GetReadOffset() > in.GetNumberOfBitsUsed()) abort();
        if (!ok) {
            if (in.GetReadOffset() != before) abort();
            v.op += 100;
        }
        values.push_back(v);
        if (!ok) return;    // the rest of the script would only repeat failures
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t scriptLength = data[0] < size - 1 ? data[0] : size - 1;
    const uint8_t* script = data + 1;
    BitStream in(data + 1 + scriptLength, size - 1 - scriptLength, false);
    std::vector<Value> first;
    BitStream rewritten;
    Run(script, scriptLength, in, first, &rewritten);

    std::vector<Value> second;
    Run(script, scriptLength, rewritten, second, nullptr);
    // The rewritten stream holds exactly what succeeded, so it replays those reads.
    size_t succeeded = 0;
    while (succeeded < first.size() && first[succeeded].op < 100) ++succeeded;
    if (second.size() < succeeded) abort();
    for (size_t i = 0; i < succeeded; ++i) {
        const Value& a = first[i];
        const Value& b = second[i];
        if (a.op != b.op || a.number != b.number || a.text != b.text || a.address != b.address || a.guid != b.guid)
            abort();
    }
    return 0;
}
