// One application version as the library orders and exchanges it: the announced versions of the
// application information, the installed version, and their exported forms.
#pragma once

#include <cstdint>
#include <string>

struct _QPL_AppVersionW;
struct _QPL_AppVersionExW;

class AppVersionRecord {
public:
    AppVersionRecord() = default;

    // The library's order: major; minor as decimal fractions ("2" above "15", "5" equal to
    // "50"); then the two letters (a difference in the suffix alone makes neither lower); then,
    // unless ignored, the revision by the minor's rule. True when a is lower than b.
    static bool IsLess(const AppVersionRecord& a, const AppVersionRecord& b, bool ignoreRevision);

    // Takes what the source has: non-empty texts (each with its number), letters and suffix
    // when their first character is set, and the two flags always.
    void CopySetFields(const AppVersionRecord& source);
    // From an exported structure (null: only the flags, both 0): numbers printed as their texts.
    void FromAppVersionExW(const _QPL_AppVersionExW* source);
    // Into exported structures: Text as a new library block, the characters copied as they are.
    void ToAppVersionW(_QPL_AppVersionW& out) const;
    void ToAppVersionExW(_QPL_AppVersionExW& out) const;

    // Each text setter sets the number too (its leading decimal digits, 0 for none, saturated).
    void SetMajorText(const std::u16string& text);
    void SetMinorText(const std::u16string& text);
    void SetRevisionText(const std::u16string& text);
    // The first 2 (letters) or 4 (suffix) characters of the text; the rest zero.
    void SetLetters(const std::u16string& text);
    void SetSuffix(const std::u16string& text);

    // The decimal number of a text's leading digits, saturated at the largest 32-bit value.
    static uint32_t NumberOfText(const std::u16string& text);

    std::u16string Text;
    std::u16string MajorText, MinorText, RevisionText;
    uint32_t Major = 0;
    uint32_t Minor = 0;
    char16_t Letters[2] = {};   // not necessarily terminated
    char16_t Suffix[4] = {};    // not necessarily terminated
    uint32_t Revision = 0;
    uint32_t ServerFlag = 0;       // 1: announced with ServerType 0 (the test server)
    uint32_t ProductionFlag = 0;   // 1: announced with ProductionType 0 (a beta)
};

// Splits a minor text: its leading digits stay in minor, the first letters after them go to
// letters and, from the first character that is neither digit nor letter, the rest (digits
// dropped) to suffix. 0 for an empty minor text, else 1.
int SplitVersionComponent(std::u16string& minor, std::u16string& letters, std::u16string& suffix);
// Reads a dotted version text ("1.2b.3", "1.2-beta.3") into the record. 0 for an empty text
// (record untouched) or one without a point after its major part (only Text set); else 1.
int ParseVersionText(AppVersionRecord& record, const std::u16string& text);
