// The remembered-login cipher over the CryptoAPI layer.
#include "client/core/LoginCipher.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/foundation/RegistryUtils.h"
#include "engine/foundation/StringUtils.h"
#include "platform/crypt/WinCrypt.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

namespace {

// The setting's text, or the default when it is not set.
std::u16string CipherSetting(const char* name, const char16_t* fallback)
{
    char buffer[64] = {};
    if (!ReadRegistryString(buffer, sizeof buffer, HKEY_CURRENT_USER, LOGIN_CIPHER_SETTINGS_KEY, name)) return fallback;
    return ToUtf16(buffer);
}

// 8 bytes from a Base64 text; on failure "CryptString fail" and the bytes stay zero.
void DecodeEightBytes(const std::u16string& text, BYTE (&bytes)[8])
{
    // Passes the capacity in and gets the decoded count back, so a text of more than 8 bytes fails
    // instead of overrunning. A shorter one succeeds and leaves the remaining bytes as the caller
    // set them, which is why both callers zero their arrays first.
    DWORD size = sizeof bytes;
    if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, bytes, &size, nullptr, nullptr)) {
        OutputDebugStringW(u"CryptString fail");
        std::memset(bytes, 0, sizeof bytes);
    }
}

// A provider context and an imported key, each released once when the object goes.
class CipherContext {
public:
    CipherContext() = default;
    ~CipherContext()
    {
        // The key goes before the provider context it was created in.
        if (m_key) CryptDestroyKey(m_key);
        if (m_prov) CryptReleaseContext(m_prov, 0);
    }
    // A copy would release the same handles a second time.
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;

    // Acquires the context, imports the key, then sets mode and IV on it. A failure at any step
    // just returns false, and the destructor releases whatever was obtained by then. Call it once
    // per object, since a second call would overwrite live handles.
    bool Open()
    {
        // A verify context needs no stored key container, which suits a key that is imported each
        // time.
        if (!CryptAcquireContextW(&m_prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
            m_prov = 0;
            return false;
        }
        // The layout CryptImportKey expects: 8 bytes of header, 4 of key length, 8 of key, 20 in
        // all with no padding between them.
        struct {
            BLOBHEADER header;
            DWORD keyLength;
            BYTE key[8];
        } blob{};
        static_assert(sizeof blob == 20, "a DES plain-text key blob is 20 bytes");
        blob.header.bType = PLAINTEXTKEYBLOB;
        blob.header.bVersion = CUR_BLOB_VERSION;
        blob.header.aiKeyAlg = CALG_DES;
        blob.keyLength = sizeof blob.key;
        DecodeEightBytes(CipherSetting(LOGIN_CIPHER_KEY_VALUE, LOGIN_CIPHER_DEFAULT_KEY), blob.key);
        if (!CryptImportKey(m_prov, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0, 0, &m_key)) {
            m_key = 0;
            OutputDebugStringW(u"Failed to import key");
            return false;
        }
        const DWORD mode = CRYPT_MODE_CBC;
        if (!CryptSetKeyParam(m_key, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0)) return false;
        BYTE iv[8] = {};
        DecodeEightBytes(CipherSetting(LOGIN_CIPHER_IV_VALUE, LOGIN_CIPHER_DEFAULT_IV), iv);
        // No length is passed: the provider reads one cipher block, 8 bytes for DES.
        if (!CryptSetKeyParam(m_key, KP_IV, iv, 0)) {
            OutputDebugStringW(u"Setting IV failed");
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

// Converts to UTF-8, enciphers in place, then encodes. Both API steps are run twice, first to
// learn the size and then to produce the data; result is assigned last, so a failure leaves it
// untouched.
HRESULT EncryptString(const char16_t* text, std::u16string& result)
{
    if (!text || !*text) return E_INVALIDARG;
    CipherContext cipher;
    if (!cipher.Open()) return E_ABORT;

    std::string plain;
    WideToUtf8String(text, 0, plain);
    // Keeps the size within a DWORD with room left for the padding.
    if (plain.size() >= 0xFFFFFFF0u) return E_FAIL;
    DWORD length = static_cast<DWORD>(plain.size());
    // With no buffer this only reports the padded size: 5 bytes need 8, and 8 bytes need 16,
    // because padding adds at least one byte.
    if (!CryptEncrypt(cipher.Key(), 0, TRUE, 0, nullptr, &length, 0)) {
        OutputDebugStringW(u"CryptEncrypt failed");
        return E_FAIL;
    }
    std::vector<BYTE> data(static_cast<size_t>(length) + 1, 0);
    std::memcpy(data.data(), plain.data(), plain.size());
    // Goes in as the plain byte count and comes back as the enciphered one; length is the buffer's
    // capacity.
    DWORD used = static_cast<DWORD>(plain.size());
    if (!CryptEncrypt(cipher.Key(), 0, TRUE, 0, data.data(), &used, length)) {
        OutputDebugStringW(u"CryptEncrypt failed");
        return E_FAIL;
    }
    // The text's room follows from its length, so a long text encodes as well as a short one.
    DWORD chars = 0;
    if (!CryptBinaryToStringW(data.data(), used, CRYPT_STRING_BASE64, nullptr, &chars)) {
        OutputDebugStringW(u"CryptString fail");
        return E_FAIL;
    }
    std::u16string encoded(chars, u'\0');
    if (!CryptBinaryToStringW(data.data(), used, CRYPT_STRING_BASE64, encoded.data(), &chars)) {
        OutputDebugStringW(u"CryptString fail");
        return E_FAIL;
    }
    // The sizing call counted the terminating zero and the encoding call does not: 8 enciphered
    // bytes give 12 characters plus CR LF, so 15 shrinks to 14.
    encoded.resize(chars);
    result = encoded;
    return S_OK;
}

HRESULT DecryptString(const char16_t* base64, std::u16string& result)
{
    CipherContext cipher;
    if (!cipher.Open()) return E_ABORT;
    // Tested after Open, so a cipher that cannot be opened gives E_ABORT even for a null text.
    if (!base64) return E_FAIL;

    DWORD size = 0;
    if (!CryptStringToBinaryW(base64, 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) {
        OutputDebugStringW(u"CryptString fail");
        return E_FAIL;
    }
    // The extra byte holds the terminator written after deciphering.
    std::vector<BYTE> data(static_cast<size_t>(size) + 1, 0);
    if (!CryptStringToBinaryW(base64, 0, CRYPT_STRING_BASE64, data.data(), &size, nullptr, nullptr)) {
        OutputDebugStringW(u"CryptString fail");
        return E_FAIL;
    }
    DWORD length = size;
    // Deciphers in place and strips the padding, so length drops from the enciphered size to that
    // of the text, for example from 8 to 5.
    if (!CryptDecrypt(cipher.Key(), 0, TRUE, 0, data.data(), &length)) {
        char code[32];
        std::snprintf(code, sizeof code, "%lx", static_cast<unsigned long>(GetLastError()));
        OutputDebugStringA(code);
        OutputDebugStringW(u"Failed to decrypt");
        return E_FAIL;
    }
    // length is at most size, so this index stays inside the size + 1 bytes.
    data[length] = 0;
    std::u16string text;
    if (!Utf8ToWideString(reinterpret_cast<const char*>(data.data()), text)) return E_FAIL;
    result = text;
    return S_OK;
}
