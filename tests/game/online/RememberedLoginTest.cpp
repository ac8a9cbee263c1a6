// The remembered login: values in the library's stored form (made by openssl and by the
// CryptoAPI layer) read back as the same UTF-8 texts; missing, empty and broken values fail.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundation/RegistryUtils.h"
#include "engine/foundation/StringUtils.h"
#include "game/online/RememberedLogin.h"
#include "platform/crypt/WinCrypt.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

namespace {

void Store(const char* name, const char* value)
{
    WriteRegistryString(value, HKEY_CURRENT_USER, REMEMBERED_LOGIN_KEY, name);
}

// Opens the 32-bit registry view. A key that cannot be opened or a value that is not there is
// passed over, so TearDown can name values a test never stored.
void Forget(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, REMEMBERED_LOGIN_KEY, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key) ==
        ERROR_SUCCESS) {
        RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
}

// The library's stored form: UTF-8 bytes, DES-CBC under the given key and IV, Base64 lines.
std::string Encipher(const std::string& plain, const BYTE (&keyBytes)[8], const BYTE (&iv)[8])
{
    HCRYPTPROV prov = 0;
    // The checks here are EXPECT because ASSERT returns without a value, which a function
    // returning a string cannot do. A failed call is recorded and the rest still runs.
    EXPECT_TRUE(CryptAcquireContextW(&prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    // CryptImportKey reads this as one run of bytes: header, key length, then the key itself. The
    // order and sizes of the fields must stay as they are.
    struct {
        BLOBHEADER header;
        DWORD keyLength;
        BYTE key[8];
    } blob{{PLAINTEXTKEYBLOB, CUR_BLOB_VERSION, 0, CALG_DES}, 8, {}};
    std::memcpy(blob.key, keyBytes, 8);
    HCRYPTKEY key = 0;
    EXPECT_TRUE(CryptImportKey(prov, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0, 0, &key));
    // The IV must be set before CryptEncrypt, since it goes into the first block and, through
    // chaining, into the rest.
    EXPECT_TRUE(CryptSetKeyParam(key, KP_IV, iv, 0));
    std::vector<BYTE> data(plain.begin(), plain.end());
    // Encryption is done in place and padding adds 1 to 8 bytes, so the buffer needs room beyond
    // the text. length goes in as the plain size and comes back as the enciphered size: 6 bytes
    // become 8, 300 become 304.
    data.resize(plain.size() + 16);
    DWORD length = static_cast<DWORD>(plain.size());
    EXPECT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, static_cast<DWORD>(data.size())));
    DWORD chars = 0;
    // With no buffer, the call gives the size including the terminating null. The second call
    // gives the count without it, so the resize below drops the null.
    CryptBinaryToStringW(data.data(), length, CRYPT_STRING_BASE64, nullptr, &chars);
    std::u16string text(chars, u'\0');
    EXPECT_TRUE(CryptBinaryToStringW(data.data(), length, CRYPT_STRING_BASE64, text.data(), &chars));
    text.resize(chars);
    CryptDestroyKey(key);
    CryptReleaseContext(prov, 0);
    return ToUtf8(text.c_str());
}

// Key and IV must match the openssl command below. They apply while the settings hold no others.
const BYTE kDefaultKey[8] = {0xa4, 0xae, 0x3b, 0xad, 0x36, 0xcd, 0x71, 0x67};
const BYTE kDefaultIv[8] = {0x9b, 0x74, 0x3f, 0xf2, 0xf4, 0x53, 0x8c, 0x7b};

class RememberedLogin : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A cipher key left behind would make later tests fail, as their texts are enciphered
        // under the default one.
        for (const char* name : {REMEMBERED_LOGIN_USER_VALUE, REMEMBERED_LOGIN_PASSWORD_VALUE,
                                 REMEMBERED_LOGIN_CIPHER_KEY_VALUE, REMEMBERED_LOGIN_CIPHER_IV_VALUE})
            Forget(name);
    }
};

TEST_F(RememberedLogin, ValuesMadeElsewhereReadBackAsTheSameUtf8)
{
    // Made with: printf '<text>' | openssl enc -des-cbc -K a4ae3bad36cd7167 -iv 9b743ff2f4538c7b | base64
    Store(REMEMBERED_LOGIN_USER_VALUE, "9JvxJitj/8Y6xDQw4iCWYQ==");
    Store(REMEMBERED_LOGIN_PASSWORD_VALUE, "Y0Edsc/A9ck5r3VI6r5c4c==");
    std::string user, password;
    ASSERT_TRUE(LoadRememberedLoginPair(user, password));
    // These are 12 and 13 bytes of UTF-8, each padded to 16, hence 24 Base64 characters apiece.
    EXPECT_EQ(user, "Zo\xC3\xAB \xC5\x81ukasz");
    EXPECT_EQ(password, "p\xC3\xA4ssw\xC3\xB6rd\xE2\x9C\x93");
}

TEST_F(RememberedLogin, LongValuesInSeveralLinesAndTheKeySetting)
{
    // 300 bytes pad to 304, which make 408 Base64 characters, enough to be broken into lines.
    const std::string longName(300, 'n');
    Store(REMEMBERED_LOGIN_USER_VALUE, Encipher(longName, kDefaultKey, kDefaultIv).c_str());
    Store(REMEMBERED_LOGIN_PASSWORD_VALUE, Encipher("s3cret", kDefaultKey, kDefaultIv).c_str());
    std::string user, password;
    ASSERT_TRUE(LoadRememberedLoginPair(user, password));
    EXPECT_EQ(user, longName);
    EXPECT_EQ(password, "s3cret");

    // Another key in the settings: the old values no longer decipher, new ones do.
    const BYTE otherKey[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Must stay in step with otherKey. The IV setting is left alone, so the default IV still
    // applies.
    Store(REMEMBERED_LOGIN_CIPHER_KEY_VALUE, "AQIDBAUGBwg=");
    std::string out = "kept";
    EXPECT_EQ(DecipherRememberedText(Encipher("s3cret", kDefaultKey, kDefaultIv).c_str(), out, kRememberedTextUtf8),
              E_FAIL);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(DecipherRememberedText(Encipher("s3cret", otherKey, kDefaultIv).c_str(), out, kRememberedTextUtf8), S_OK);
    EXPECT_EQ(out, "s3cret");
    // This text deciphers under the default key in the first test, so E_ABORT also shows that an
    // unusable key setting does not fall back to the default.
    Store(REMEMBERED_LOGIN_CIPHER_KEY_VALUE, "not a key");
    EXPECT_EQ(DecipherRememberedText("9JvxJitj/8Y6xDQw4iCWYQ==", out, kRememberedTextUtf8), E_ABORT);
}

TEST_F(RememberedLogin, MissingEmptyOrBrokenValuesFail)
{
    std::string user, password;
    EXPECT_FALSE(LoadRememberedLoginPair(user, password));   // nothing stored

    Store(REMEMBERED_LOGIN_USER_VALUE, "9JvxJitj/8Y6xDQw4iCWYQ==");
    Store(REMEMBERED_LOGIN_PASSWORD_VALUE, "");
    EXPECT_FALSE(LoadRememberedLoginPair(user, password));

    Store(REMEMBERED_LOGIN_PASSWORD_VALUE, "%%% not base64 %%%");
    EXPECT_FALSE(LoadRememberedLoginPair(user, password));
    EXPECT_EQ(user, "Zo\xC3\xAB \xC5\x81ukasz");   // the name was taken before the password failed

    struct Case {
        const char* text;
        HRESULT result;
    };
    // No key setting is stored in this test, so the failures come from the texts themselves:
    // E_FAIL, not E_ABORT.
    const Case cases[] = {
        {"", E_FAIL},
        {nullptr, E_FAIL},
        {"%%%", E_FAIL},
        {"QUJD", E_FAIL},                       // 3 bytes: not whole blocks
        {"AAAAAAAAAAA=", E_FAIL},               // 8 bytes whose padding is wrong
    };
    for (const Case& c : cases) {
        std::string out = "kept";
        // A null char pointer must not be streamed, hence the substitute text in the message.
        EXPECT_EQ(DecipherRememberedText(c.text, out, kRememberedTextUtf8), c.result) << (c.text ? c.text : "(null)");
        EXPECT_EQ(out, "kept");
    }
    // Bytes that are not UTF-8 pass only as bytes.
    const std::string latin = Encipher("caf\xE9", kDefaultKey, kDefaultIv);
    std::string out;
    EXPECT_EQ(DecipherRememberedText(latin.c_str(), out, kRememberedTextUtf8), E_FAIL);
    EXPECT_EQ(DecipherRememberedText(latin.c_str(), out, kRememberedTextBytes), S_OK);
    EXPECT_EQ(out, "caf\xE9");
}

} // namespace
