// One login to the platform's web service.
#include "client/core/QPLLoginCredentials.h"

#include "client/core/TextUtils.h"

namespace {

// Equal texts, in a time that depends only on their lengths.
bool ConstantTimeEqual(const std::u16string& a, const std::u16string& b)
{
    // The loop covers the longer text, the shorter one read as if padded with zeros, so an early
    // mismatch does not end it sooner.
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    // The lengths seed the difference because padding alone would make a text equal to itself plus
    // a trailing zero character: sizes 2 and 3 give 2 ^ 3 = 1, never cleared by the ORs below.
    uint32_t difference = static_cast<uint32_t>(a.size() ^ b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = i < a.size() ? a[i] : 0;
        const char16_t y = i < b.size() ? b[i] : 0;
        difference |= static_cast<uint32_t>(x ^ y);
    }
    return difference == 0;
}

} // namespace

void QPLLoginCredentials::Set(const std::u16string& loginID, const std::u16string& password, int32_t isEnciphered)
{
    LoginID = loginID;
    Password = password;
    IsEnciphered = isEnciphered;
}

void QPLLoginCredentials::SetFromText(const char16_t* loginID, const char16_t* password, int32_t isEnciphered)
{
    LoginID = loginID ? loginID : u"";
    Password = password ? password : u"";
    IsEnciphered = isEnciphered;
}

bool QPLLoginCredentials::IsSameLogin(const QPLLoginCredentials& first, const QPLLoginCredentials& second)
{
    // Computed before the ids are looked at; inside the && below it would be skipped whenever the
    // ids differ.
    const bool samePassword = ConstantTimeEqual(first.Password, second.Password);
    return CompareNoCase(first.LoginID, second.LoginID) == 0 && samePassword;
}
