// Application versions: their order, copies, exported forms and the dotted-text reader.
#include "client/core/AppVersionRecord.h"

#include <algorithm>
#include <cmath>

#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The do-while makes 0 come out as "0" and not as an empty text. Digits are produced from the last
// to the first, hence the insertion at the front.
std::u16string Decimal(uint32_t value)
{
    std::u16string out;
    do {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value);
    return out;
}

// -1, 0 or 1: the two numbers as decimal fractions of their texts' lengths.
int CompareFractions(uint32_t a, size_t aLength, uint32_t b, size_t bLength)
{
    // Scaling is done in floating point because a 32-bit number multiplied by a power of ten would
    // soon overflow.
    long double x = a, y = b;
    if (aLength != bLength) {
        // Past a few thousand digits the scale stops growing: the texts are nonsense by then.
        const size_t difference = std::min<size_t>(aLength > bLength ? aLength - bLength : bLength - aLength, 4000);
        // The number with the shorter text is scaled up by the difference in length, as if zeros
        // were appended to it. For "2" against "15" the scale is 10, so 20 is compared with 15 and
        // "2" is higher; "05" against "5" compares 5 with 50.
        const long double scale = std::trunc(std::pow(10.0L, static_cast<long double>(difference)));
        if (aLength < bLength)
            x *= scale;
        else
            y *= scale;
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The letters and suffix as one text of at most six characters, up to its first zero.
std::u16string LettersAndSuffix(const AppVersionRecord& r)
{
    std::u16string out;
    for (char16_t c : r.Letters) {
        if (!c)
            return out;
        out += c;
    }
    for (char16_t c : r.Suffix) {
        if (!c)
            return out;
        out += c;
    }
    return out;
}

} // namespace

// The 64-bit value is checked after every digit, so it is at most the 32-bit maximum before each
// step and cannot overflow. "12b" gives 12, "b" gives 0 and "4294967296" gives 4294967295.
uint32_t AppVersionRecord::NumberOfText(const std::u16string& text)
{
    uint64_t value = 0;
    for (char16_t c : text) {
        if (!IsDigit(c))
            break;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

// The minor and revision comparisons depend on the lengths of MinorText and RevisionText as well
// as on the numbers, so each number and its text must be set together. Major is compared as a
// plain number.
bool AppVersionRecord::IsLess(const AppVersionRecord& a, const AppVersionRecord& b, bool ignoreRevision)
{
    if (a.Major != b.Major)
        return a.Major < b.Major;
    if (const int minor = CompareFractions(a.Minor, a.MinorText.size(), b.Minor, b.MinorText.size()))
        return minor < 0;
    // The joined text ends at the first zero, so the suffix takes part only when both letters are
    // set. If just the suffixes differ then, the result is false in both directions and the
    // revision is not consulted.
    if (LettersAndSuffix(a) != LettersAndSuffix(b)) {
        // The letters decide, first then second; the suffix alone decides nothing.
        if (a.Letters[0] != b.Letters[0])
            return a.Letters[0] < b.Letters[0];
        return a.Letters[1] < b.Letters[1];
    }
    if (ignoreRevision)
        return false;
    return CompareFractions(a.Revision, a.RevisionText.size(), b.Revision, b.RevisionText.size()) < 0;
}

void AppVersionRecord::SetMajorText(const std::u16string& text)
{
    MajorText = text;
    Major = NumberOfText(text);
}

void AppVersionRecord::SetMinorText(const std::u16string& text)
{
    MinorText = text;
    Minor = NumberOfText(text);
}

void AppVersionRecord::SetRevisionText(const std::u16string& text)
{
    RevisionText = text;
    Revision = NumberOfText(text);
}

// Writes both places every time, so a shorter text also clears what an earlier one left: "b" after
// "rc" gives b and zero. "beta" keeps only "be".
void AppVersionRecord::SetLetters(const std::u16string& text)
{
    for (size_t i = 0; i < 2; ++i)
        Letters[i] = i < text.size() ? text[i] : u'\0';
}

void AppVersionRecord::SetSuffix(const std::u16string& text)
{
    for (size_t i = 0; i < 4; ++i)
        Suffix[i] = i < text.size() ? text[i] : u'\0';
}

// Texts go through the setters so that number and text stay paired. Letters and Suffix are copied
// whole, zeros included, so a source with one letter also clears an old second letter.
void AppVersionRecord::CopySetFields(const AppVersionRecord& source)
{
    if (!source.Text.empty())
        Text = source.Text;
    if (!source.MajorText.empty())
        SetMajorText(source.MajorText);
    if (!source.MinorText.empty())
        SetMinorText(source.MinorText);
    if (!source.RevisionText.empty())
        SetRevisionText(source.RevisionText);
    if (source.Letters[0])
        std::copy(std::begin(source.Letters), std::end(source.Letters), Letters);
    if (source.Suffix[0])
        std::copy(std::begin(source.Suffix), std::end(source.Suffix), Suffix);
    ServerFlag = source.ServerFlag;
    ProductionFlag = source.ProductionFlag;
}

// Text, Letters and Suffix keep their earlier contents when the source has none, while the three
// numbers are always replaced.
void AppVersionRecord::FromAppVersionExW(const _QPL_AppVersionExW* source)
{
    if (!source) {
        ServerFlag = ProductionFlag = 0;
        return;
    }
    if (source->Text && source->Text[0])
        Text = source->Text;
    Major = source->Major;
    MajorText = Decimal(Major);
    Minor = source->Minor;
    // The text has to be renewed with the number, since IsLess scales by its length; an old text
    // of another length would shift the new number. The structure carries no leading zeros, so a 5
    // is ordered as "5", not as "05".
    MinorText = Decimal(Minor);
    Revision = source->Revision;
    RevisionText = Decimal(Revision);
    if (source->Letters[0])
        std::copy(std::begin(source->Letters), std::end(source->Letters), Letters);
    if (source->Suffix[0])
        std::copy(std::begin(source->Suffix), std::end(source->Suffix), Suffix);
    ServerFlag = source->ServerFlag;
    ProductionFlag = source->ProductionFlag;
}

// Overwrites every field of out without releasing a Text it already held. Letters and Suffix may
// fill their arrays with no terminating zero, so a reader must stop at the array size.
void AppVersionRecord::ToAppVersionW(_QPL_AppVersionW& out) const
{
    out.Text = NewTextW(Text);
    out.Major = Major;
    out.Minor = Minor;
    std::copy(std::begin(Letters), std::end(Letters), out.Letters);
    std::copy(std::begin(Suffix), std::end(Suffix), out.Suffix);
    out.Revision = Revision;
    out.ServerFlag = ServerFlag;
    out.ProductionFlag = ProductionFlag;
}

void AppVersionRecord::ToAppVersionExW(_QPL_AppVersionExW& out) const
{
    out.Text = NewTextW(Text);
    out.Major = Major;
    out.Minor = Minor;
    std::copy(std::begin(Letters), std::end(Letters), out.Letters);
    std::copy(std::begin(Suffix), std::end(Suffix), out.Suffix);
    out.Revision = Revision;
    out.ServerFlag = ServerFlag;
    out.ProductionFlag = ProductionFlag;
}

// Digits after the cut are dropped from both outputs: "2b1-rc2" leaves minor "2", letters "b" and
// suffix "-rc". Both outputs are cleared first, even when minor is empty.
int SplitVersionComponent(std::u16string& minor, std::u16string& letters, std::u16string& suffix)
{
    letters.clear();
    suffix.clear();
    if (minor.empty())
        return 0;
    size_t cut = std::u16string::npos;
    bool otherMet = false;
    for (size_t i = 0; i < minor.size(); ++i) {
        const char16_t c = minor[i];
        if (IsDigit(c))
            continue;
        if (cut == std::u16string::npos)
            cut = i;
        // Once a character that is neither digit nor letter is met, later letters belong to the
        // suffix too.
        if (IsLetter(c) && !otherMet) {
            letters += c;
        } else {
            suffix += c;
            if (!IsLetter(c))
                otherMet = true;
        }
    }
    // The cut waits until the loop is done because the loop still reads minor. A text such as
    // "beta" leaves minor empty.
    if (cut != std::u16string::npos)
        minor.resize(cut);
    return 1;
}

// "1.2-beta.3" gives major 1, minor "2", revision "3" and suffix "-beta", of which SetSuffix
// stores "-bet". A part with no text leaves the record's earlier field in place, so a fresh record
// gives a result that depends on the text alone.
int ParseVersionText(AppVersionRecord& record, const std::u16string& text)
{
    if (text.empty())
        return 0;
    record.Text = text;
    const size_t first = text.find(u'.');
    if (first == std::u16string::npos)
        return 0;
    const std::u16string major = text.substr(0, first);
    if (!major.empty()) {
        record.Major = AppVersionRecord::NumberOfText(major);
        // The major text is normalised through its number, so "01" is stored as "1". The minor and
        // revision texts keep their leading zeros, which count in the ordering.
        record.MajorText = Decimal(record.Major);
    }
    const size_t second = text.find(u'.', first + 1);
    std::u16string minor = text.substr(first + 1, second == std::u16string::npos ? std::u16string::npos
                                                                                 : second - first - 1);
    std::u16string revision = u"0";
    if (second != std::u16string::npos) {
        const size_t third = text.find(u'.', second + 1);
        revision = text.substr(second + 1, third == std::u16string::npos ? std::u16string::npos : third - second - 1);
    }
    std::u16string letters, suffix;
    SplitVersionComponent(minor, letters, suffix);
    if (!minor.empty())
        record.SetMinorText(minor);
    if (!revision.empty())
        record.SetRevisionText(revision);
    if (!letters.empty())
        record.SetLetters(letters);
    if (!suffix.empty()) {
        record.SetSuffix(suffix);
        // A suffix marks the version as a beta here; without one the flag is left as it was.
        record.ProductionFlag = 1;
    }
    return 1;
}
