// A text kept as UTF-8 and as a UTF-16 copy (the debug log's path).
#pragma once

#include <cstddef>
#include <string>

class DualString {
public:
    DualString() = default;
    explicit DualString(const char* text);
    ~DualString();

    // Null or empty text, or length 0, leaves both copies empty.
    void Set(const char* text, size_t length);
    void Assign(const std::string& s) { Set(s.c_str(), s.size()); }

    const char* GetNarrow() const { return m_narrow ? m_narrow : ""; }
    const char16_t* GetWide() const { return m_wide ? m_wide : u""; }
    size_t GetLength() const { return m_length; }
    bool IsEmpty() const { return m_narrow == nullptr || m_narrow[0] == 0; }

    DualString(const DualString&) = delete;
    DualString& operator=(const DualString&) = delete;

private:
    void Clear();

    char* m_narrow = nullptr;
    char16_t* m_wide = nullptr;
    size_t m_length = 0;
};
