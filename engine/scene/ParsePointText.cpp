// Reads a coordinate pair written as two comma-separated numbers.
#include "engine/scene/ParsePointText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

constexpr size_t kBufferSize = 260;

locale_t ClassicLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A piece counts only when, after white space and a sign, it starts with digits or a point and a
// digit: a letter where a number belongs marks the whole point as bad rather than reading as 0.
bool ReadNumber(const char* piece, float* out)
{
    const char* p = piece;
    while (IsSpace(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1]))) return false;
    const double v = strtod_l(piece, nullptr, ClassicLocale());
    if (!std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) return false;
    *out = static_cast<float>(v);
    return true;
}

} // namespace

int32_t ParsePointText(TextPoint* point, const char* text)
{
    if (!point) return 0;
    *point = TextPoint{};
    if (!text) return 0;

    char buffer[kBufferSize];
    std::strncpy(buffer, text, kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';

    char* save = nullptr;
    const char* first = strtok_r(buffer, ",", &save);
    const char* second = first ? strtok_r(nullptr, ",", &save) : nullptr;
    if (!first || !second) return 0;

    TextPoint read;
    if (!ReadNumber(first, &read.x) || !ReadNumber(second, &read.y)) return 0;
    *point = read;
    return 1;
}
