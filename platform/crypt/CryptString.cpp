// Base64 strings as CryptoAPI writes and reads them, on Crypto++'s codec. The line breaks are
// ours: Crypto++ breaks at 72 characters with LF, Windows at 64 with CR LF.
#include "platform/crypt/WinCrypt.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <string>

#include "platform/win32/Errors.h"

namespace {

// Converts bytes to Base64 text with line breaks, and such text back to bytes. Both directions
// build the whole result in a string first, so the exact size is known before the caller's buffer
// is written: a null buffer asks for that size, and a short one receives it with ERROR_MORE_DATA.
// Decoding first passes the text through a strict check, because the Crypto++ decoder skips
// characters it does not know instead of failing.
constexpr size_t kLine = 64;

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool IsBase64Symbol(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The symbols of a Base64 text without white space; false for any other character, a "=" that
// is not at the end of the last group, or a text that does not end on a whole group.
bool CleanBase64(const char16_t* text, size_t length, std::string& clean)
{
    size_t padding = 0;
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (IsSpace(c)) continue;
        if (c == u'=') {
            ++padding;
        } else {
            // Once a "=" has been seen, a further symbol is refused, so "QQ=A" fails while "QQ=="
            // passes.
            if (!IsBase64Symbol(c) || padding > 0) return false;
        }
        clean.push_back(static_cast<char>(c));
    }
    // Groups are counted after white space is dropped: "QUI=" has four characters and passes,
    // "QUI" has three and fails. A text of white space alone is refused as empty.
    return !clean.empty() && clean.size() % 4 == 0 && padding <= 2;
}

} // namespace

BOOL CryptBinaryToStringW(const BYTE* data, DWORD dataLen, DWORD flags, LPWSTR out, DWORD* outLen)
{
    if (!outLen || (!data && dataLen > 0)) return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~(CRYPT_STRING_NOCRLF | CRYPT_STRING_NOCR)) != CRYPT_STRING_BASE64) return Fail(ERROR_INVALID_PARAMETER);
    std::string plain;
    if (dataLen > 0) {
        // The true argument pumps all the data through during construction, so plain is complete
        // when the block ends. Each filter owns the one attached to it, so nothing is deleted
        // here.
        CryptoPP::StringSource source(data, dataLen, true,
                                      new CryptoPP::Base64Encoder(new CryptoPP::StringSink(plain), false));
    }
    const char* lineEnd = (flags & CRYPT_STRING_NOCRLF) ? "" : (flags & CRYPT_STRING_NOCR) ? "\n" : "\r\n";
    std::u16string text;
    text.reserve(plain.size() + (plain.size() / kLine + 1) * 2);
    // The last line gets a line end too. 100 bytes give 136 symbols, cut into 64, 64 and 8; with
    // CR LF that makes 142 characters, or 143 with the terminator.
    for (size_t at = 0; at < plain.size(); at += kLine) {
        const size_t n = plain.size() - at < kLine ? plain.size() - at : kLine;
        for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char16_t>(plain[at + i]));
        for (const char* e = lineEnd; *e; ++e) text.push_back(static_cast<char16_t>(*e));
    }
    if (text.size() + 1 > 0xFFFFFFFFu) return Fail(ERROR_INVALID_PARAMETER);
    if (!out) {
        *outLen = static_cast<DWORD>(text.size() + 1);
        return TRUE;
    }
    if (*outLen < text.size() + 1) {
        *outLen = static_cast<DWORD>(text.size() + 1);
        return Fail(ERROR_MORE_DATA);
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    *outLen = static_cast<DWORD>(text.size());
    return TRUE;
}

BOOL CryptStringToBinaryW(LPCWSTR text, DWORD textLen, DWORD flags, BYTE* out, DWORD* outLen, DWORD* skip,
                          DWORD* usedFlags)
{
    if (!text || !outLen) return Fail(ERROR_INVALID_PARAMETER);
    if (flags != CRYPT_STRING_BASE64 && flags != CRYPT_STRING_ANY) return Fail(ERROR_INVALID_PARAMETER);
    size_t length = textLen;
    if (length == 0) while (text[length]) ++length;
    std::string clean;
    if (!CleanBase64(text, length, clean)) return Fail(ERROR_INVALID_DATA);
    std::string bytes;
    CryptoPP::StringSource source(clean, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
    // Filled in before the size checks, so a size query or a short buffer receives them as well.
    if (skip) *skip = 0;
    if (usedFlags) *usedFlags = CRYPT_STRING_BASE64;
    if (!out) {
        *outLen = static_cast<DWORD>(bytes.size());
        return TRUE;
    }
    if (*outLen < bytes.size()) {
        *outLen = static_cast<DWORD>(bytes.size());
        return Fail(ERROR_MORE_DATA);
    }
    bytes.copy(reinterpret_cast<char*>(out), bytes.size());
    *outLen = static_cast<DWORD>(bytes.size());
    return TRUE;
}
