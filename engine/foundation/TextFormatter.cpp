// TextFormatter: checked conversions and bounded, literal text-tag expansion.
#include "engine/foundation/TextFormatter.h"

#include <cstdio>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Render treats this like a tag value; it holds no '<', so it comes out unchanged.
const BXCHAR kTagNotFound[] = BXTEXT("CustomTagNotFound");

struct Conversion {
    bool percent = false;   // "%%"
    std::string flags;
    int width = -1;
    int precision = -1;
    bool longLong = false;
    char type = 0;
    size_t end = 0;         // index after the conversion
};

bool IsDigit(BXCHAR c) { return c >= BXCHAR('0') && c <= BXCHAR('9'); }

// Reads the conversion that starts at text[pos] == '%'. False for anything not accepted.
bool ParseConversion(const BXString& text, size_t pos, Conversion& c)
{
    // For "%-05.2lf" at position 0 this yields flags "-0", width 5, precision 2, type 'f' and end
    // 8. Reading past the end gives 0, which no case accepts, so a cut-off conversion is rejected.
    size_t i = pos + 1;
    auto at = [&](size_t k) { return k < text.size() ? text[k] : BXCHAR(0); };
    if (at(i) == BXCHAR('%')) {
        c.percent = true;
        c.end = i + 1;
        return true;
    }
    // '0' is taken as a flag here, so a width begins with 1 to 9.
    while (at(i) == BXCHAR('-') || at(i) == BXCHAR('+') || at(i) == BXCHAR(' ') || at(i) == BXCHAR('0')) {
        if (c.flags.size() >= 4) return false;
        c.flags += static_cast<char>(at(i++));
    }
    auto readNumber = [&](int& out) {
        int digits = 0;
        out = 0;
        while (IsDigit(at(i))) {
            // Two digits at most keep width and precision at 99 or below, which bounds the padding
            // and the number texts. No digits at all give 0, so "%.f" means precision 0.
            if (++digits > 2) return false;
            out = out * 10 + static_cast<int>(at(i++) - BXCHAR('0'));
        }
        return true;
    };
    if (IsDigit(at(i)) && !readNumber(c.width)) return false;
    if (at(i) == BXCHAR('.')) {
        ++i;
        if (!readNumber(c.precision)) return false;
    }
    // A single 'l' is accepted and forgotten, since integer arguments are held in 64 bits anyway;
    // "ll" is remembered because it changes how %u shows negative numbers.
    if (at(i) == BXCHAR('l')) {
        ++i;
        if (at(i) == BXCHAR('l')) {
            ++i;
            c.longLong = true;
        }
    }
    switch (at(i)) {
    case BXCHAR('d'): case BXCHAR('i'): case BXCHAR('u'): case BXCHAR('f'): case BXCHAR('s'): case BXCHAR('c'):
        c.type = static_cast<char>(at(i));
        break;
    default:
        return false;
    }
    c.end = i + 1;
    return true;
}

bool Accepts(const Conversion& c, FormatArg::Kind kind, const FormatArg* arg)
{
    switch (c.type) {
    case 'd': case 'i': case 'u':
        return kind == FormatArg::Kind::Integer || kind == FormatArg::Kind::Unsigned;
    case 'f':
        return kind == FormatArg::Kind::Real;
    case 's':
        return kind == FormatArg::Kind::Text;
    case 'c':
        // Check knows just the kinds and passes a null arg, so any text kind passes for %c there;
        // Format passes the argument and requires exactly one character.
        return kind == FormatArg::Kind::Integer || kind == FormatArg::Kind::Unsigned ||
               (kind == FormatArg::Kind::Text && (arg == nullptr || arg->GetText().size() == 1));
    }
    return false;
}

void AppendAscii(BXString& out, const char* text)
{
    // Going through unsigned char keeps a byte above 127 from being sign-extended when BXCHAR is
    // wider.
    for (; *text != 0; ++text) out += static_cast<BXCHAR>(static_cast<unsigned char>(*text));
}

void AppendPadded(BXString& out, const BXString& text, const Conversion& c)
{
    BXString piece = text;
    // Precision cuts first, then width pads: "%5.2s" with "abc" gives three spaces and "ab". Both
    // count BXCHAR units, and the padding is spaces even with the '0' flag.
    if (c.precision >= 0 && piece.size() > static_cast<size_t>(c.precision)) piece.resize(static_cast<size_t>(c.precision));
    const size_t width = c.width > 0 ? static_cast<size_t>(c.width) : 0;
    const bool left = c.flags.find('-') != std::string::npos;
    if (!left && piece.size() < width) out.append(width - piece.size(), BXCHAR(' '));
    out += piece;
    if (left && piece.size() < width) out.append(width - piece.size(), BXCHAR(' '));
}

void AppendConversion(BXString& out, const Conversion& c, const FormatArg& arg)
{
    if (c.type == 's') {
        AppendPadded(out, arg.GetText(), c);
        return;
    }
    if (c.type == 'c') {
        BXString one = arg.GetKind() == FormatArg::Kind::Text ? arg.GetText()
                                                              : BXString(1, static_cast<BXCHAR>(arg.GetUnsigned()));
        Conversion plain = c;
        // A precision is ignored for characters; otherwise "%.0c" would cut the character away.
        plain.precision = -1;
        AppendPadded(out, one, plain);
        return;
    }
    // The specification is rebuilt from the parsed parts with a length that fits the stored 64-bit
    // value, so the length written in the text never decides what snprintf reads.
    std::string spec = "%" + c.flags;
    if (c.width >= 0) spec += std::to_string(c.width);
    if (c.precision >= 0) spec += "." + std::to_string(c.precision);
    char buffer[128];
    if (c.type == 'f') {
        spec += 'f';
        std::snprintf(buffer, sizeof buffer, spec.c_str(), arg.GetReal());
    } else if (c.type == 'u') {
        unsigned long long value = arg.GetUnsigned();
        // A negative number through %u/%lu shows as the 32-bit word it is on the game's platform.
        if (!c.longLong && arg.GetKind() == FormatArg::Kind::Integer && arg.GetInteger() < 0)
            value = static_cast<uint32_t>(arg.GetInteger());
        spec += "llu";
        std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    } else {
        spec += "lld";
        std::snprintf(buffer, sizeof buffer, spec.c_str(), arg.GetInteger());
    }
    AppendAscii(out, buffer);
}

// One pass over a text: tags (when a lookup is given) and, when `args` is given, conversions.
// Returns false when a conversion is rejected or does not match its argument.
bool Render(const BXString& text, const std::initializer_list<FormatArg>* args, size_t& argIndex,
            const TextFormatter::TagLookup& tags, int depth, BXString& out, std::string& reason)
{
    bool ok = true;
    size_t i = 0;
    while (i < text.size() && out.size() < TextFormatter::kMaxResultLength) {
        const BXCHAR ch = text[i];
        if (ch == BXCHAR('<') && tags) {
            const size_t close = text.find(BXCHAR('>'), i + 1);
            // Without a closing bracket the rest is copied as it stands, so conversions in it are
            // not read and take no argument.
            if (close == BXString::npos) {
                out.append(text, i, BXString::npos);
                break;
            }
            BXString value;
            if (!tags(text.substr(i + 1, close - i - 1), value)) value = kTagNotFound;
            // The value is rendered without arguments, so its '%' characters stay literal and the
            // call cannot fail. The depth limit ends tags that name themselves: if x has the value
            // "<x>", five lookups are made and the last value is written out as "<x>".
            if (depth < TextFormatter::kMaxTagDepth) {
                size_t none = 0;
                Render(value, nullptr, none, tags, depth + 1, out, reason);
            } else {
                out += value;
            }
            i = close + 1;
            continue;
        }
        if (ch == BXCHAR('%') && args != nullptr) {
            Conversion c;
            if (!ParseConversion(text, i, c)) {
                // Just the first reason is kept for the log. The '%' is copied alone, and reading
                // goes on with the character after it.
                if (ok) reason = "conversion not accepted";
                ok = false;
                out += ch;
                ++i;
                continue;
            }
            if (c.percent) {
                out += BXCHAR('%');
            } else if (argIndex >= args->size()) {
                if (ok) reason = "more conversions than arguments";
                ok = false;
                out.append(text, i, c.end - i);
            } else {
                // The argument is used up even when its type is wrong, so the conversions after it
                // still meet their own arguments.
                const FormatArg& arg = *(args->begin() + argIndex++);
                if (!Accepts(c, arg.GetKind(), &arg)) {
                    if (ok) reason = "argument of the wrong type";
                    ok = false;
                    out.append(text, i, c.end - i);
                } else {
                    AppendConversion(out, c, arg);
                }
            }
            i = c.end;
            continue;
        }
        out += ch;
        ++i;
    }
    // The loop tests the length before each step, and one inserted text can overshoot the limit,
    // so the excess is cut here.
    if (out.size() > TextFormatter::kMaxResultLength) out.resize(TextFormatter::kMaxResultLength);
    return ok;
}

} // namespace

const BXCHAR* TextFormatter::TagNotFoundText()
{
    return kTagNotFound;
}

bool TextFormatter::Format(const BXString& format, std::initializer_list<FormatArg> args, BXString& out,
                           const TagLookup& tags)
{
    // out is cleared before format is read, so the two must not be the same string. Arguments may
    // come from out's text, because FormatArg holds its own copy.
    out.clear();
    size_t used = 0;
    std::string reason;
    bool ok = Render(format, &args, used, tags, 0, out, reason);
    // Render notices missing arguments itself, but surplus ones show up just here, once the whole
    // text has been read.
    if (ok && used != args.size()) {
        ok = false;
        reason = "fewer conversions than arguments";
    }
    if (!ok) {
        // Replaces the partly formatted result, so no converted argument remains in a rejected
        // text.
        out = ExpandTags(format, tags);
        DebugError("Text format rejected (%s): %s", reason.c_str(), ToUtf8(format.c_str()).c_str());
    }
    return ok;
}

BXString TextFormatter::ExpandTags(const BXString& text, const TagLookup& tags)
{
    BXString out;
    size_t none = 0;
    std::string reason;
    Render(text, nullptr, none, tags, 0, out, reason);
    return out;
}

bool TextFormatter::Check(const BXString& format, std::initializer_list<FormatArg::Kind> kinds)
{
    size_t k = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != BXCHAR('%')) continue;
        Conversion c;
        if (!ParseConversion(format, i, c)) return false;
        // The loop's own increment then lands on the character after the conversion.
        i = c.end - 1;
        if (c.percent) continue;
        // Conversions and kinds are paired in order: "%d%%" matches one Integer, because "%%"
        // takes none. A surplus kind fails the final count.
        if (k >= kinds.size() || !Accepts(c, *(kinds.begin() + k), nullptr)) return false;
        ++k;
    }
    return k == kinds.size();
}
