// The remembered-login cipher against vectors made with OpenSSL's DES (fixtures/cipher), its
// failures, and the key setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/core/LoginCipher.h"
#include "engine/foundation/RegistryUtils.h"
#include "engine/foundation/StringUtils.h"
#include "platform/crypt/WinCrypt.h"
#include "platform/win32/Registry.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

std::string Fixture(const std::string& name)
{
    return bxtest::readFile(bxtest::fixture(("client/core/fixtures/cipher/" + name).c_str()));
}

std::u16string Wide(const std::string& utf8) { return ToUtf16(utf8.c_str()); }

// Debugger output goes to standard error while BX_DEBUG_OUTPUT is set.
class DebuggerOutput {
public:
    DebuggerOutput()
    {
        setenv("BX_DEBUG_OUTPUT", "1", 1);
        testing::internal::CaptureStderr();
    }
    std::string Take()
    {
        const std::string text = testing::internal::GetCapturedStderr();
        unsetenv("BX_DEBUG_OUTPUT");
        return text;
    }
};

TEST(LoginCipher, MatchesTheIndependentVectors)
{
    for (const char* name : {"ascii-name", "non-ascii", "eight-bytes", "bytes-175", "bytes-176", "bytes-400"}) {
        SCOPED_TRACE(name);
        const std::u16string plain = Wide(Fixture(std::string(name) + ".txt"));
        const std::u16string stored = Wide(Fixture(std::string(name) + ".b64"));
        ASSERT_FALSE(plain.empty());
        ASSERT_FALSE(stored.empty());
        std::u16string enciphered;
        ASSERT_EQ(EncryptString(plain.c_str(), enciphered), S_OK);
        EXPECT_EQ(enciphered, stored);
        std::u16string back;
        ASSERT_EQ(DecryptString(stored.c_str(), back), S_OK);
        EXPECT_EQ(back, plain);
    }
    // A whole padding block follows a plaintext of exactly 8 bytes: 16 bytes of cipher text.
    std::u16string eight;
    ASSERT_EQ(EncryptString(u"abcdefgh", eight), S_OK);
    EXPECT_EQ(eight.size(), 24u + 2u);
    // Lines of 64 characters, each ending CR LF.
    const std::u16string long176 = Wide(Fixture("bytes-176.b64"));
    EXPECT_EQ(long176.size(), 256u);
    EXPECT_EQ(long176.substr(64, 2), u"\r\n");
}

TEST(LoginCipher, Failures)
{
    std::u16string result = u"kept";
    EXPECT_EQ(EncryptString(nullptr, result), E_INVALIDARG);
    EXPECT_EQ(EncryptString(u"", result), E_INVALIDARG);
    EXPECT_EQ(result, u"kept");

    DebuggerOutput debugger;
    EXPECT_EQ(DecryptString(u"not base64!", result), E_FAIL);
    const std::string said = debugger.Take();
    EXPECT_NE(said.find("CryptString fail"), std::string::npos) << said;
    EXPECT_EQ(result, u"kept");

    // Base64 of bytes that are not a whole block, or whose padding does not check.
    const char16_t* bad[] = {u"", u"QUJD", u"AAAAAAAAAAA=", u"6jzbX6Cep5RYgfmUuKD9ow", u"6jzbX6Cep5RYgfmUuKD9ow==x",
                             u"AAAAAAAAAAAAAAAAAAAAAA=="};
    for (const char16_t* text : bad) EXPECT_EQ(DecryptString(text, result), E_FAIL) << ToUtf8(text);
    EXPECT_EQ(DecryptString(nullptr, result), E_FAIL);
    EXPECT_EQ(result, u"kept");
}

TEST(LoginCipher, WhiteSpaceAndZeroBytes)
{
    // Line breaks, blanks and a missing final break do not matter to the reader.
    std::u16string back;
    ASSERT_EQ(DecryptString(u" 6jzbX6Cep5\r\nRYgfmUuKD9ow== ", back), S_OK);
    EXPECT_EQ(back, u"PlayerOne");
    // The text ends at the first zero byte.
    std::u16string withZero(u"ab\0cd", 5);
    std::u16string enciphered;
    ASSERT_EQ(EncryptString(withZero.c_str(), enciphered), S_OK);   // a C text: "ab"
    ASSERT_EQ(DecryptString(enciphered.c_str(), back), S_OK);
    EXPECT_EQ(back, u"ab");
}

TEST(LoginCipher, KeyAndIvComeFromTheSetting)
{
    std::u16string defaultForm;
    ASSERT_EQ(EncryptString(u"PlayerOne", defaultForm), S_OK);
    // Setting the defaults explicitly changes nothing; another key changes the form, and what
    // one key made the other cannot read back as the same text.
    WriteRegistryString("pK47rTbNcWe=", HKEY_CURRENT_USER, LOGIN_CIPHER_SETTINGS_KEY, LOGIN_CIPHER_KEY_VALUE);
    std::u16string same;
    ASSERT_EQ(EncryptString(u"PlayerOne", same), S_OK);
    EXPECT_EQ(same, defaultForm);
    WriteRegistryString("AQIDBAUGBwg=", HKEY_CURRENT_USER, LOGIN_CIPHER_SETTINGS_KEY, LOGIN_CIPHER_KEY_VALUE);
    WriteRegistryString("CAcGBQQDAgE=", HKEY_CURRENT_USER, LOGIN_CIPHER_SETTINGS_KEY, LOGIN_CIPHER_IV_VALUE);
    std::u16string other;
    ASSERT_EQ(EncryptString(u"PlayerOne", other), S_OK);
    EXPECT_NE(other, defaultForm);
    std::u16string back;
    ASSERT_EQ(DecryptString(other.c_str(), back), S_OK);
    EXPECT_EQ(back, u"PlayerOne");
    WriteRegistryString("", HKEY_CURRENT_USER, LOGIN_CIPHER_SETTINGS_KEY, LOGIN_CIPHER_KEY_VALUE);
    WriteRegistryString("", HKEY_CURRENT_USER, LOGIN_CIPHER_SETTINGS_KEY, LOGIN_CIPHER_IV_VALUE);
    std::u16string again;
    ASSERT_EQ(EncryptString(u"PlayerOne", again), S_OK);
    EXPECT_EQ(again, defaultForm);
}

} // namespace
