// Little-endian field readers and writers for game-message records: every read is checked
// against the bytes received, every text is a fixed-width array read up to its first zero.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class GameMessageWriter {
public:
    explicit GameMessageWriter(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t value) { out_.push_back(value); }
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(value >> shift));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        U32(bits);
    }
    // A text of at most maxChars characters in a zeroed field of width bytes; a text that
    // fills the field carries no terminating zero.
    void Text(const std::string& text, size_t width, size_t maxChars)
    {
        const size_t count = std::min({text.size(), width, maxChars});
        out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count));
        out_.insert(out_.end(), width - count, 0);
    }
    void Text(const std::string& text, size_t width) { Text(text, width, width); }
    void Bytes(const uint8_t* data, size_t size) { out_.insert(out_.end(), data, data + size); }
    void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }
    size_t Size() const { return out_.size(); }

private:
    std::vector<uint8_t>& out_;
};

// Reads from a bounded span. A read past the end yields zeros and marks the reader failed;
// callers check Ok() once at the end.
class GameMessageReader {
public:
    GameMessageReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t U8()
    {
        if (!Need(1)) return 0;
        return data_[pos_++];
    }
    uint32_t U32()
    {
        if (!Need(4)) return 0;
        uint32_t value = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
                         static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // A number that is not finite (NaN, an infinity) fails the record: no game value holds one.
    float F32()
    {
        uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        if (std::isfinite(value)) return value;
        ok_ = false;
        notFinite_ = true;
        return 0.0f;
    }
    std::string Text(size_t width)
    {
        if (!Need(width)) return std::string();
        const char* begin = reinterpret_cast<const char*>(data_ + pos_);
        const void* zero = std::memchr(begin, 0, width);
        const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - begin) : width;
        pos_ += width;
        return std::string(begin, length);
    }
    void Bytes(uint8_t* out, size_t size)
    {
        if (!Need(size)) return;
        std::memcpy(out, data_ + pos_, size);
        pos_ += size;
    }
    std::vector<uint8_t> Bytes(size_t size)
    {
        if (!Need(size)) return {};
        std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + size);
        pos_ += size;
        return out;
    }
    void Skip(size_t count)
    {
        if (Need(count)) pos_ += count;
    }
    size_t Remaining() const { return size_ - pos_; }
    size_t Position() const { return pos_; }
    bool Ok() const { return ok_; }
    bool NotFinite() const { return notFinite_; }

private:
    bool Need(size_t count)
    {
        if (!ok_ || count > size_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
    bool notFinite_ = false;
};
