// The CryptoAPI layer: the results and errors callers test, DES against a published vector,
// chaining and padding, and Base64 in Windows' line layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypt/WinCrypt.h"
#include "platform/win32/Errors.h"

namespace {

// Turns a string of hex digits into bytes, two digits per byte. The second digit is looked at only
// when the first is not the terminator, so the loop stops in bounds; a lone last digit is dropped.
// std::stoi throws on a pair that does not start with a hex digit.
std::vector<BYTE> Hex(const char* text)
{
    std::vector<BYTE> out;
    for (; text[0] && text[1]; text += 2) out.push_back(static_cast<BYTE>(std::stoi(std::string(text, 2), nullptr, 16)));
    return out;
}

// Lays out a plaintext key blob by hand: an 8-byte header, the key length in 4 bytes at offset 8,
// then the key from offset 12. An 8-byte DES key gives 20 bytes. The algorithm and type can be
// replaced so that tests can build blobs the import must refuse.
std::vector<BYTE> KeyBlob(const std::vector<BYTE>& key, ALG_ID alg = CALG_DES, BYTE type = PLAINTEXTKEYBLOB)
{
    std::vector<BYTE> blob(12 + key.size());
    BLOBHEADER header{type, CUR_BLOB_VERSION, 0, alg};
    std::memcpy(blob.data(), &header, sizeof header);
    const DWORD length = static_cast<DWORD>(key.size());
    std::memcpy(blob.data() + 8, &length, 4);
    std::memcpy(blob.data() + 12, key.data(), key.size());
    return blob;
}

// One provider context with one imported DES key, owned for the length of a test. The checks in
// the constructor record a failure without stopping the test, since ASSERT macros cannot be used
// there; a handle still 0 is skipped by the destructor.
struct Session {
    HCRYPTPROV prov = 0;
    HCRYPTKEY key = 0;
    explicit Session(const char* keyHex = "133457799BBCDFF1")
    {
        EXPECT_TRUE(CryptAcquireContextW(&prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
        const std::vector<BYTE> blob = KeyBlob(Hex(keyHex));
        EXPECT_TRUE(CryptImportKey(prov, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
    }
    ~Session()
    {
        // The key goes first because it was imported into the context released on the next line.
        if (key) CryptDestroyKey(key);
        if (prov) CryptReleaseContext(prov, 0);
    }
    // Passes the address of its own parameter, so the pointer is good only during the call. It
    // suits parameters that are one DWORD; the 8-byte IV has to be set directly.
    void Set(DWORD param, DWORD value) { EXPECT_TRUE(CryptSetKeyParam(key, param, reinterpret_cast<BYTE*>(&value), 0)); }
};

TEST(CryptContext, OnlyVerifyContextsOfTheKnownProviders)
{
    // Starts at a non-zero value so that the check for 0 below proves the failed call cleared it.
    HCRYPTPROV prov = 99;
    EXPECT_FALSE(CryptAcquireContextW(&prov, nullptr, MS_ENHANCED_PROV_W, 24, CRYPT_VERIFYCONTEXT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_PROV_TYPE_NOT_DEF));
    EXPECT_EQ(prov, 0u);
    EXPECT_FALSE(CryptAcquireContextW(&prov, nullptr, u"Some Other Provider", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    // A named key container without the verify-context flag is refused, and the error says that
    // the key set is the trouble.
    EXPECT_FALSE(CryptAcquireContextW(&prov, u"MyContainer", nullptr, PROV_RSA_FULL, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_KEYSET));
    // With no provider name the type alone is enough.
    ASSERT_TRUE(CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    EXPECT_TRUE(CryptReleaseContext(prov, 0));
    // A released handle is dead: the second release must fail, not succeed silently.
    EXPECT_FALSE(CryptReleaseContext(prov, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_UID));
}

TEST(CryptKey, ImportChecksTheBlob)
{
    HCRYPTPROV prov = 0;
    ASSERT_TRUE(CryptAcquireContextW(&prov, nullptr, MS_DEF_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    struct Case {
        std::vector<BYTE> blob;
        HRESULT error;
    };
    const std::vector<BYTE> key = Hex("133457799BBCDFF1");
    // Fifteen bytes hold the whole 12-byte front part but only 3 of the 8 key bytes that its
    // length field promises.
    std::vector<BYTE> shortBlob = KeyBlob(key);
    shortBlob.resize(15);
    // In order: a wrong blob type, another algorithm, a well-formed blob with a 5-byte key, a key
    // cut short, and a blob shorter than its own header. Each case has its own expected error.
    const Case cases[] = {
        {KeyBlob(key, CALG_DES, 6), NTE_BAD_TYPE},
        {KeyBlob(key, 0x6603), NTE_BAD_ALGID},
        {KeyBlob(Hex("1334577999")), NTE_BAD_DATA},
        {shortBlob, NTE_BAD_DATA},
        {std::vector<BYTE>(5, 0), NTE_BAD_DATA},
    };
    for (const Case& c : cases) {
        // A failed import must write 0 over this 7, so that a caller cannot go on with a stale
        // handle.
        HCRYPTKEY k = 7;
        EXPECT_FALSE(CryptImportKey(prov, c.blob.data(), static_cast<DWORD>(c.blob.size()), 0, 0, &k));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
        EXPECT_EQ(k, 0u);
    }
    const std::vector<BYTE> good = KeyBlob(key);
    HCRYPTKEY k = 0;
    // The same blob is refused under a handle that was never given out and accepted under the real
    // one, so only the provider differs. The 20 is 12 bytes of front part and 8 of key.
    EXPECT_FALSE(CryptImportKey(prov + 12345, good.data(), 20, 0, 0, &k));
    ASSERT_TRUE(CryptImportKey(prov, good.data(), 20, 0, 0, &k));
    DWORD bad = 9;
    // Two different refusals: a mode value that is not supported, then a parameter number that is
    // not.
    EXPECT_FALSE(CryptSetKeyParam(k, KP_MODE, reinterpret_cast<BYTE*>(&bad), 0));
    EXPECT_FALSE(CryptSetKeyParam(k, 77, reinterpret_cast<BYTE*>(&bad), 0));
    EXPECT_TRUE(CryptDestroyKey(k));
    EXPECT_FALSE(CryptDestroyKey(k));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_KEY));
    DWORD length = 8;
    BYTE data[16] = {};
    // Eight bytes and their padding would fit in the 16-byte buffer, so the destroyed key is the
    // only reason left for failing.
    EXPECT_FALSE(CryptEncrypt(k, 0, TRUE, 0, data, &length, sizeof data));
    EXPECT_TRUE(CryptReleaseContext(prov, 0));
}

TEST(CryptCipher, PublishedDesVectorInEcb)
{
    Session s;
    // ECB keeps the IV and chaining out of the result, and a non-final call adds no padding, so 8
    // bytes in give exactly the vector's 8 bytes out.
    s.Set(KP_MODE, CRYPT_MODE_ECB);
    std::vector<BYTE> data = Hex("0123456789ABCDEF");
    DWORD length = 8;
    ASSERT_TRUE(CryptEncrypt(s.key, 0, FALSE, 0, data.data(), &length, 8));
    EXPECT_EQ(data, Hex("85E813540F0AB405"));
    ASSERT_TRUE(CryptDecrypt(s.key, 0, FALSE, 0, data.data(), &length));
    EXPECT_EQ(data, Hex("0123456789ABCDEF"));
}

TEST(CryptCipher, FinalBlockPaddingAndChaining)
{
    Session s;
    const BYTE iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(CryptSetKeyParam(s.key, KP_IV, iv, 0));
    s.Set(KP_MODE, CRYPT_MODE_CBC);
    s.Set(KP_PADDING, PKCS5_PADDING);

    // Length queries and a buffer too small.
    for (DWORD plain : {0u, 1u, 7u, 8u, 9u, 16u}) {
        // With no buffer the call only reports the size. A final block always adds 1 to 8 bytes of
        // padding: 7 becomes 8, 8 becomes 16, 16 becomes 24, and even empty input takes 8.
        DWORD length = plain;
        ASSERT_TRUE(CryptEncrypt(s.key, 0, TRUE, 0, nullptr, &length, 0));
        EXPECT_EQ(length, (plain / 8 + 1) * 8) << plain;
    }
    BYTE small[8] = {};
    DWORD length = 8;
    // Eight bytes pad to 16, which the 8-byte buffer cannot hold. The failed call reports the
    // needed size in length.
    EXPECT_FALSE(CryptEncrypt(s.key, 0, TRUE, 0, small, &length, sizeof small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(length, 16u);
    length = 5;
    // A non-final call gets no padding, so it takes whole 8-byte blocks only; 5 bytes are refused.
    EXPECT_FALSE(CryptEncrypt(s.key, 0, FALSE, 0, small, &length, sizeof small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_DATA));

    // Two non-final calls and a final one give what one final call gives; the chaining starts
    // again after the final block.
    const std::string text = "sixteen bytes!!!and more";
    std::vector<BYTE> once(text.begin(), text.end());
    // Encryption works in place, so the 24 bytes of text need room for the 32 that padding makes
    // of them.
    once.resize(32);
    length = static_cast<DWORD>(text.size());
    ASSERT_TRUE(CryptEncrypt(s.key, 0, TRUE, 0, once.data(), &length, 32));
    EXPECT_EQ(length, 32u);
    std::vector<BYTE> pieces(text.begin(), text.end());
    pieces.resize(32);
    // The length is read and written by each call, so it is set again every time. The first two
    // calls fit in 8 bytes because they add nothing; the last turns 8 into 16 and ends exactly at
    // byte 32.
    DWORD part = 8;
    ASSERT_TRUE(CryptEncrypt(s.key, 0, FALSE, 0, pieces.data(), &part, 8));
    part = 8;
    ASSERT_TRUE(CryptEncrypt(s.key, 0, FALSE, 0, pieces.data() + 8, &part, 8));
    part = 8;
    ASSERT_TRUE(CryptEncrypt(s.key, 0, TRUE, 0, pieces.data() + 16, &part, 16));
    EXPECT_EQ(part, 16u);
    // Equality here also shows the chain had gone back to the IV after the single final call;
    // otherwise the first block would differ.
    EXPECT_EQ(pieces, once);

    length = 32;
    // The final decrypt strips the padding, so length falls from 32 to the 24 bytes of the text.
    ASSERT_TRUE(CryptDecrypt(s.key, 0, TRUE, 0, once.data(), &length));
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(std::string(once.begin(), once.begin() + length), text);

    // Wrong lengths and damaged padding.
    length = 12;
    // Ciphertext must be a whole number of blocks, so 12 is refused, and so is an empty final call
    // below.
    EXPECT_FALSE(CryptDecrypt(s.key, 0, TRUE, 0, once.data(), &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_LEN));
    length = 0;
    EXPECT_FALSE(CryptDecrypt(s.key, 0, TRUE, 0, once.data(), &length));
    // These blocks do not decrypt to valid padding, so the call must fail and leave the length as
    // it was.
    std::vector<BYTE> zeros(16, 0);
    length = 16;
    EXPECT_FALSE(CryptDecrypt(s.key, 0, TRUE, 0, zeros.data(), &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_DATA));
    EXPECT_EQ(length, 16u);
}

TEST(CryptString, Base64InWindowsLines)
{
    struct Case {
        std::string bytes;
        DWORD flags;
        std::u16string text;
    };
    // Three bytes make four characters, so 48 bytes fill one 64-character line exactly. With all
    // bits set, each 6-bit group is 63, which is written as a slash. A 49th byte is what starts a
    // second line.
    const std::string b48(48, '\xff');
    const std::u16string l64(64, u'/');
    const Case cases[] = {
        {"f", CRYPT_STRING_BASE64, u"Zg==\r\n"},
        {"fo", CRYPT_STRING_BASE64, u"Zm8=\r\n"},
        {"foobar", CRYPT_STRING_BASE64, u"Zm9vYmFy\r\n"},
        {b48, CRYPT_STRING_BASE64, l64 + u"\r\n"},
        {b48 + "\xff", CRYPT_STRING_BASE64, l64 + u"\r\n/w==\r\n"},
        {b48 + "\xff", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCR, l64 + u"\n/w==\n"},
        {b48 + "\xff", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, l64 + u"/w=="},
    };
    for (const Case& c : cases) {
        const BYTE* data = reinterpret_cast<const BYTE*>(c.bytes.data());
        const DWORD size = static_cast<DWORD>(c.bytes.size());
        DWORD chars = 0;
        // The size query counts the terminator and the writing call does not: one byte makes 6
        // characters with its line break, reported first as 7 and then as 6.
        ASSERT_TRUE(CryptBinaryToStringW(data, size, c.flags, nullptr, &chars));
        EXPECT_EQ(chars, c.text.size() + 1);
        std::u16string out(chars, u'?');
        ASSERT_TRUE(CryptBinaryToStringW(data, size, c.flags, out.data(), &chars));
        EXPECT_EQ(chars, c.text.size());
        // Comparing with an added null shows that the terminator was written over the last
        // question mark.
        EXPECT_EQ(out, c.text + u'\0');
        DWORD tooSmall = chars;   // no room for the terminator
        EXPECT_FALSE(CryptBinaryToStringW(data, size, c.flags, out.data(), &tooSmall));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));

        // And back, with the line breaks skipped.
        DWORD bytes = 0;
        // A length of 0 means the text runs to its terminator. The call below passes the count
        // instead, so both forms are covered.
        ASSERT_TRUE(CryptStringToBinaryW(c.text.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &bytes, nullptr, nullptr));
        EXPECT_EQ(bytes, size);
        std::vector<BYTE> back(bytes);
        DWORD skip = 9, used = 0;
        ASSERT_TRUE(CryptStringToBinaryW(c.text.c_str(), static_cast<DWORD>(c.text.size()), CRYPT_STRING_BASE64,
                                         back.data(), &bytes, &skip, &used));
        EXPECT_EQ(std::string(back.begin(), back.end()), c.bytes);
        EXPECT_EQ(skip, 0u);
        EXPECT_EQ(used, CRYPT_STRING_BASE64);
    }
}

TEST(CryptString, TextThatIsNotBase64)
{
    // In order: nothing, blanks only, an incomplete group, a foreign character, too much padding,
    // data after padding, padding inside a group, and a character outside ASCII.
    for (const char16_t* text : {u"", u"   \r\n", u"Zm9", u"Zm9v!", u"Z===", u"Zg==Zg==", u"Zm=v", u"Zm9v\u00e9YmFy"}) {
        DWORD bytes = 0;
        EXPECT_FALSE(CryptStringToBinaryW(text, 0, CRYPT_STRING_BASE64, nullptr, &bytes, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    BYTE two[2];
    DWORD room = sizeof two;
    // The text decodes to 6 bytes. The call fails on the 2-byte buffer and writes the needed size
    // to room, which is why room is set again below.
    EXPECT_FALSE(CryptStringToBinaryW(u"Zm9vYmFy", 0, CRYPT_STRING_BASE64, two, &room, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(room, 6u);
    // A counted text ends where its count says.
    room = sizeof two;
    EXPECT_TRUE(CryptStringToBinaryW(u"Zm8=garbage", 4, CRYPT_STRING_BASE64, two, &room, nullptr, nullptr));
    EXPECT_EQ(room, 2u);
}

TEST(CryptCipher, KeysOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Ints, not bools: a vector of bool packs its elements into shared words, so threads writing
    // different elements would race.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &ok] {
            for (int i = 0; i < 200; ++i) {
                // A new session each round makes the threads create and destroy handles at the
                // same time, besides using them. An early return leaves the thread's entry at 0,
                // which the check after the joins reports.
                Session s;
                std::string text = "thread " + std::to_string(t) + " round " + std::to_string(i);
                std::vector<BYTE> data(text.begin(), text.end());
                data.resize(64);
                DWORD length = static_cast<DWORD>(text.size());
                if (!CryptEncrypt(s.key, 0, TRUE, 0, data.data(), &length, 64)) return;
                if (!CryptDecrypt(s.key, 0, TRUE, 0, data.data(), &length)) return;
                if (std::string(data.begin(), data.begin() + length) != text) return;
            }
            ok[t] = 1;
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(ok, std::vector<int>(4, 1));
}

} // namespace
