// The data checksum's digest on Crypto++'s SHA-256 compression function and Base64 encoder.
#include "engine/foundation/DataDigest.h"

#include <cstring>
#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/sha.h>

#include "engine/foundation/XmlText.h"

// Hashes a byte string block by block and turns the result into short Base64 text. DigestToText
// runs both steps, and its BXString form converts the narrow result. Transform is called directly
// because a complete SHA-256 object would add its own padding and give another digest.
bool DataDigest(const void* bytes, size_t length, std::array<uint8_t, 32>& digest)
{
    if (!bytes || length == 0) return false;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);

    CryptoPP::word32 state[8];
    CryptoPP::SHA256::InitState(state);

    // The zero prefix only touches the first block.
    const size_t prefix = (64 - length % 64) % 64;
    // For 100 bytes, 100 % 64 is 36, so the prefix is 28 and the total 128, two blocks. A length
    // of 128 gets no prefix.
    const size_t total = length + prefix;
    unsigned char block[64];
    CryptoPP::word32 words[16];
    for (size_t offset = 0; offset < total; offset += 64) {
        for (size_t i = 0; i < 64; ++i) {
            const size_t at = offset + i;
            // With a prefix of 28, positions 0 to 27 are zero and position 28 reads data[0].
            block[i] = at < prefix ? 0 : data[at - prefix];
        }
        for (int w = 0; w < 16; ++w)
            words[w] = CryptoPP::word32(block[4 * w]) << 24 | CryptoPP::word32(block[4 * w + 1]) << 16 |
                       CryptoPP::word32(block[4 * w + 2]) << 8 | CryptoPP::word32(block[4 * w + 3]);
        CryptoPP::SHA256::Transform(state, words);
    }
    for (int w = 0; w < 8; ++w) {
        digest[4 * w] = static_cast<uint8_t>(state[w] >> 24);
        digest[4 * w + 1] = static_cast<uint8_t>(state[w] >> 16);
        digest[4 * w + 2] = static_cast<uint8_t>(state[w] >> 8);
        digest[4 * w + 3] = static_cast<uint8_t>(state[w]);
    }
    return true;
}

std::string DigestBytesToText(const std::array<uint8_t, 32>& digest)
{
    std::string text;
    // 30 bytes are ten groups of three, hence 40 characters without fill. The source pumps
    // everything during construction and owns the attached encoder and sink.
    CryptoPP::StringSource source(digest.data(), 30, true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
}

void DigestToText(const void* bytes, size_t length, std::string& text)
{
    std::array<uint8_t, 32> digest;
    // Assigned in both cases, so earlier content of text does not survive an empty input.
    text = DataDigest(bytes, length, digest) ? DigestBytesToText(digest) : std::string();
}

#if BX_WIDE
void DigestToText(const void* bytes, size_t length, BXString& text)
{
    std::string narrow;
    DigestToText(bytes, length, narrow);
    text = BxTextFromXml(narrow);
}
#endif
