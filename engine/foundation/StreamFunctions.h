// Little-endian 16/32-bit values and length-prefixed texts on standard streams.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// Each returns true when the stream has neither its fail nor its bad state set afterwards.
bool WriteStreamUInt32(std::ostream& out, const void* value);
bool ReadStreamUInt32(std::istream& in, void* value);
bool WriteStreamUInt16(std::ostream& out, const void* value);
bool ReadStreamUInt16(std::istream& in, void* value);

// A text is its length as 4 bytes, then the characters without a terminator.
bool WriteStreamString(std::ostream& out, const std::string& text);
// Never reads or allocates beyond what the stream holds: a length larger than the bytes left
// (or than kMaxStreamStringLength) fails, with the stream's fail state set.
bool ReadStreamString(std::istream& in, std::string& text);

// Longest text ReadStreamString accepts from a stream whose size cannot be measured.
constexpr uint32_t kMaxStreamStringLength = 64u * 1024u * 1024u;
