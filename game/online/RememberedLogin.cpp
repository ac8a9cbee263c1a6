// The remembered login's reader over the CryptoAPI layer and the user's settings.
#include "game/online/RememberedLogin.h"

#include <cstring>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/RegistryUtils.h"
#include "engine/foundation/StringUtils.h"
#include "platform/crypt/WinCrypt.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

namespace {

// A stored value is Base64 in lines of 64 characters: room for any credential a player types.
constexpr unsigned kValueRoom = 4096;

// Call it directly after the failed function, because another API call in between may replace the
// last error.
void LogLastError(const char* what)
{
    TimeStampedLogLine("Remembered login: %s failed (0x%08X)", what, static_cast<unsigned>(GetLastError()));
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, surrogates or values past
// U+10FFFF.
bool IsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            value = lead & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence sits at i + extra and must lie inside the text, so a
        // sequence cut off at the end is refused.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest value that needs that length.
        // C0 80 decodes to 0, below 0x80, and is refused as overlong; ED A0 80 gives 0xD800 and
        // falls to the surrogate test.
        static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (value < kLeast[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// 8 bytes from the setting's Base64 text (or the default).
bool SettingBytes(const char* name, const char* fallback, BYTE (&bytes)[8])
{
    char text[64] = {};
    // The default stands in only when the setting can't be read. A setting that is present but
    // malformed makes the function fail and does not fall back.
    if (!ReadRegistryString(text, sizeof text, HKEY_CURRENT_USER, REMEMBERED_LOGIN_KEY, name))
        std::strncpy(text, fallback, sizeof text - 1);
    const std::u16string wide = ToUtf16(text);
    // The buffer is larger than the 8 bytes wanted, so a value of 9 to 16 bytes still decodes and
    // is then rejected by the size test, not cut short.
    BYTE decoded[16] = {};
    DWORD size = sizeof decoded;
    if (!CryptStringToBinaryW(wide.c_str(), 0, CRYPT_STRING_BASE64, decoded, &size, nullptr, nullptr) ||
        size != sizeof bytes) {
        TimeStampedLogLine("Remembered login: the cipher setting %s is not 8 bytes of Base64", name);
        return false;
    }
    std::memcpy(bytes, decoded, sizeof bytes);
    return true;
}

// A provider context and the imported key in CBC mode with the setting's IV, released once.
class RememberedCipher {
public:
    RememberedCipher() = default;
    ~RememberedCipher()
    {
        // The key belongs to the provider context, so it is destroyed before the context is
        // released.
        if (m_key) CryptDestroyKey(m_key);
        if (m_prov) CryptReleaseContext(m_prov, 0);
    }
    RememberedCipher(const RememberedCipher&) = delete;
    RememberedCipher& operator=(const RememberedCipher&) = delete;

    // Acquires the provider, imports the key, then sets mode and IV. Call it once per object,
    // since it writes both handles without releasing earlier ones; after a failure the destructor
    // frees whatever was acquired.
    bool Open()
    {
        // CRYPT_VERIFYCONTEXT asks for a context without a stored key container, which is enough
        // because the key is imported from memory.
        if (!CryptAcquireContextW(&m_prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
            m_prov = 0;
            LogLastError("CryptAcquireContext");
            return false;
        }
        struct {
            BLOBHEADER header;
            DWORD keyLength;
            BYTE key[8];
        } blob{};
        // The import expects header, length and key bytes back to back: 8 + 4 + 8 = 20. Padding
        // between the members would shift the key.
        static_assert(sizeof blob == 20, "a DES plain-text key blob is 20 bytes");
        blob.header.bType = PLAINTEXTKEYBLOB;
        blob.header.bVersion = CUR_BLOB_VERSION;
        blob.header.aiKeyAlg = CALG_DES;
        blob.keyLength = sizeof blob.key;
        BYTE iv[8] = {};
        if (!SettingBytes(REMEMBERED_LOGIN_CIPHER_KEY_VALUE, REMEMBERED_LOGIN_DEFAULT_KEY, blob.key) ||
            !SettingBytes(REMEMBERED_LOGIN_CIPHER_IV_VALUE, REMEMBERED_LOGIN_DEFAULT_IV, iv))
            return false;
        const bool imported = CryptImportKey(m_prov, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0, 0, &m_key);
        std::memset(&blob, 0, sizeof blob);
        if (!imported) {
            // A zero handle tells the destructor that there is no key to destroy.
            m_key = 0;
            LogLastError("CryptImportKey");
            return false;
        }
        const DWORD mode = CRYPT_MODE_CBC;
        if (!CryptSetKeyParam(m_key, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0)) {
            LogLastError("CryptSetKeyParam(KP_MODE)");
            return false;
        }
        if (!CryptSetKeyParam(m_key, KP_IV, iv, 0)) {
            LogLastError("CryptSetKeyParam(KP_IV)");
            return false;
        }
        return true;
    }

    HCRYPTKEY Key() const { return m_key; }

private:
    HCRYPTPROV m_prov = 0;
    HCRYPTKEY m_key = 0;
};

} // namespace

// Base64 to bytes, bytes through the cipher, then an optional UTF-8 check. The cipher is opened
// before the text is looked at, so E_ABORT means the cipher could not be set up, even for an empty
// text, and E_FAIL means the text itself failed. The output is written only on success.
HRESULT DecipherRememberedText(const char* base64, std::string& out, int form)
{
    RememberedCipher cipher;
    if (!cipher.Open()) return E_ABORT;
    if (!base64 || !*base64) return E_FAIL;

    const std::u16string text = ToUtf16(base64);
    DWORD size = 0;
    // With no buffer the call only reports the size needed; the second call below does the
    // decoding.
    if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) {
        LogLastError("CryptStringToBinary");
        return E_FAIL;
    }
    // One byte more than the data, so that the terminator fits even if the plain text were as long
    // as the input.
    std::vector<BYTE> data(static_cast<size_t>(size) + 1, 0);
    if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, data.data(), &size, nullptr, nullptr)) {
        LogLastError("CryptStringToBinary");
        return E_FAIL;
    }
    DWORD length = size;
    // TRUE marks the final block, so the padding is checked and removed and length shrinks to the
    // plain text: 16 bytes holding 11 characters come back with length 11, and the terminator goes
    // to index 11.
    if (!CryptDecrypt(cipher.Key(), 0, TRUE, 0, data.data(), &length)) {
        LogLastError("CryptDecrypt");
        return E_FAIL;
    }
    data[length] = 0;
    // Built as a C string, so the result ends at the first zero byte.
    std::string plain(reinterpret_cast<const char*>(data.data()));
    std::fill(data.begin(), data.end(), BYTE{0});
    if (form == kRememberedTextUtf8) {
        if (!IsUtf8(plain)) {
            TimeStampedLogLine("Remembered login: a deciphered value is not UTF-8");
            return E_FAIL;
        }
    }
    out = std::move(plain);
    return S_OK;
}

bool LoadRememberedLoginPair(std::string& userName, std::string& password)
{
    std::vector<char> storedName(kValueRoom), storedPassword(kValueRoom);
    if (!ReadRegistryString(storedName.data(), kValueRoom, HKEY_CURRENT_USER, REMEMBERED_LOGIN_KEY,
                            REMEMBERED_LOGIN_USER_VALUE))
        return false;
    if (!ReadRegistryString(storedPassword.data(), kValueRoom, HKEY_CURRENT_USER, REMEMBERED_LOGIN_KEY,
                            REMEMBERED_LOGIN_PASSWORD_VALUE))
        return false;
    // Each value gets its own cipher object and so starts from the IV; CBC carries state from
    // block to block, and a shared key would have to be reset between the two. The name may
    // already be filled in when the password fails, so use the outputs only after true.
    if (FAILED(DecipherRememberedText(storedName.data(), userName, kRememberedTextUtf8))) return false;
    return SUCCEEDED(DecipherRememberedText(storedPassword.data(), password, kRememberedTextUtf8));
}
