// TextFormatter: the one checked formatter for string-table texts used as formats, with text tags.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/foundation/BxChar.h"

// One argument of a format, kept with its type so the formatter can check it against the
// conversion that consumes it.
class FormatArg {
public:
    enum class Kind { Integer, Unsigned, Real, Text };

    FormatArg(int value) : m_kind(Kind::Integer), m_integer(value) {}
    FormatArg(long value) : m_kind(Kind::Integer), m_integer(value) {}
    FormatArg(long long value) : m_kind(Kind::Integer), m_integer(value) {}
    FormatArg(unsigned value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    FormatArg(unsigned long value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    FormatArg(unsigned long long value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    FormatArg(double value) : m_kind(Kind::Real), m_real(value) {}
    FormatArg(const BXCHAR* text) : m_kind(Kind::Text), m_text(text ? text : BXTEXT("")) {}
    FormatArg(const BXString& text) : m_kind(Kind::Text), m_text(text) {}

    Kind GetKind() const { return m_kind; }
    long long GetInteger() const { return m_kind == Kind::Unsigned ? static_cast<long long>(m_unsigned) : m_integer; }
    unsigned long long GetUnsigned() const { return m_kind == Kind::Unsigned ? m_unsigned : static_cast<unsigned long long>(m_integer); }
    double GetReal() const { return m_real; }
    const BXString& GetText() const { return m_text; }

private:
    Kind m_kind;
    long long m_integer = 0;
    unsigned long long m_unsigned = 0;
    double m_real = 0.0;
    BXString m_text;
};

// Texts from the string tables are data, not code: a table text used as a format may only hold
// the conversions the shipped tables use, and nothing that reaches the text from elsewhere is
// ever read as a conversion or a tag.
//
// Accepted conversions: "%%", and %[flags][width][.precision][l|ll]type with flags from "-+ 0",
// width and precision of at most two digits, and type d, i, u (integer arguments), f (a real
// argument), s (a text argument) or c (an integer character code or a one-character text).
// Anything else after a '%' rejects the whole format. The conversions must match the arguments
// one for one, in number and in type.
//
// Text tags: "<name>" in the table text is replaced by the tag's value (the lookup's answer, or
// "CustomTagNotFound"); a "<" without a ">" after it stays as it is. A tag value may itself
// hold tags, expanded in turn up to kMaxTagDepth levels; deeper ones stay as written. Values and
// arguments are inserted literally: a '%' in them is never a conversion, a "<...>" in an
// argument is never a tag. The result is at most kMaxResultLength characters.
class TextFormatter {
public:
    // Answers a tag name (without its brackets); false when the name is no tag.
    using TagLookup = std::function<bool(const BXString& name, BXString& value)>;

    static constexpr int kMaxTagDepth = 4;
    static constexpr size_t kMaxResultLength = 16384;

    // Formats `format` with `args`, expanding tags through `tags` (none when empty). True when
    // the format was accepted; otherwise `out` holds the text with its tags expanded and its
    // conversions left as written, and the rejection is logged.
    static bool Format(const BXString& format, std::initializer_list<FormatArg> args, BXString& out,
                       const TagLookup& tags = TagLookup());
    // Expands the tags of a text without reading conversions (its '%' characters stay).
    static BXString ExpandTags(const BXString& text, const TagLookup& tags);
    // True when the format is accepted and matches the argument kinds given.
    static bool Check(const BXString& format, std::initializer_list<FormatArg::Kind> kinds);

    static const BXCHAR* TagNotFoundText();
};
