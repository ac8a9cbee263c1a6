// The data checksum's digest: SHA-256's compression function over a zero-prefixed text, and
// its 40-character Base64 form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/BxChar.h"

// The digest of a byte string: zero bytes are put in front until the length is a multiple of
// 64, then SHA-256's compression function runs over each 64-byte block (big-endian words),
// starting from SHA-256's standard initial value, with no length block and no end marker. The
// result is the eight final chaining words, each written big-endian. False (and no digest) for
// an empty string.
bool DataDigest(const void* bytes, size_t length, std::array<uint8_t, 32>& digest);

// The first 30 bytes of a digest in Base64 (40 characters, no '=' fill, no line break).
std::string DigestBytesToText(const std::array<uint8_t, 32>& digest);

// The digest text of a byte string: 40 characters, or empty for an empty string.
void DigestToText(const void* bytes, size_t length, std::string& text);
#if BX_WIDE
void DigestToText(const void* bytes, size_t length, BXString& text);
#endif
