// The CryptoAPI subset: provider contexts (verify-only), plain-text key blobs for DES, key
// parameters (mode, IV, padding), enciphering and deciphering in blocks with PKCS #5 padding
// of the final block, and Base64 strings as Windows writes them (lines of 64 characters, CRLF).
// Failures answer FALSE and set the thread's last error (GetLastError).
#pragma once

#include "platform/win32/WinTypes.h"

using ALG_ID = uint32_t;
using HCRYPTPROV = ULONG_PTR;
using HCRYPTKEY = ULONG_PTR;
using HCRYPTHASH = ULONG_PTR;

// Providers and contexts.
#define MS_DEF_PROV_W u"Microsoft Base Cryptographic Provider v1.0"
#define MS_ENHANCED_PROV_W u"Microsoft Enhanced Cryptographic Provider v1.0"
#define MS_STRONG_PROV_W u"Microsoft Strong Cryptographic Provider"
#define PROV_RSA_FULL 1
#define CRYPT_VERIFYCONTEXT 0xF0000000u
#define CRYPT_NEWKEYSET 0x00000008u
#define CRYPT_DELETEKEYSET 0x00000010u
#define CRYPT_MACHINE_KEYSET 0x00000020u
#define CRYPT_SILENT 0x00000040u

// Key blobs and algorithms.
#define PLAINTEXTKEYBLOB 0x8
#define CUR_BLOB_VERSION 2
#define CALG_DES 0x00006601u
#define CRYPT_EXPORTABLE 0x00000001u

struct BLOBHEADER {
    BYTE bType;
    BYTE bVersion;
    WORD reserved;
    ALG_ID aiKeyAlg;
};

// Key parameters.
#define KP_IV 1
#define KP_PADDING 3
#define KP_MODE 4
#define CRYPT_MODE_CBC 1
#define CRYPT_MODE_ECB 2
#define PKCS5_PADDING 1

// Strings.
#define CRYPT_STRING_BASE64HEADER 0x00000000u
#define CRYPT_STRING_BASE64 0x00000001u
#define CRYPT_STRING_ANY 0x00000007u
#define CRYPT_STRING_NOCRLF 0x40000000u
#define CRYPT_STRING_NOCR 0x80000000u

// Errors (also in GetLastError).
#define NTE_BAD_UID ((HRESULT)0x80090001u)
#define NTE_BAD_HASH ((HRESULT)0x80090002u)
#define NTE_BAD_KEY ((HRESULT)0x80090003u)
#define NTE_BAD_LEN ((HRESULT)0x80090004u)
#define NTE_BAD_DATA ((HRESULT)0x80090005u)
#define NTE_BAD_ALGID ((HRESULT)0x80090008u)
#define NTE_BAD_FLAGS ((HRESULT)0x80090009u)
#define NTE_BAD_TYPE ((HRESULT)0x8009000Au)
#define NTE_BAD_KEYSET ((HRESULT)0x80090016u)
#define NTE_PROV_TYPE_NOT_DEF ((HRESULT)0x80090017u)
#define NTE_KEYSET_NOT_DEF ((HRESULT)0x80090019u)

// Only verify contexts exist (there is no key container store): container must be null and
// flags must hold CRYPT_VERIFYCONTEXT. provider null or one of the three names above; type
// PROV_RSA_FULL.
BOOL CryptAcquireContextW(HCRYPTPROV* prov, LPCWSTR container, LPCWSTR provider, DWORD provType, DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);

// A PLAINTEXTKEYBLOB (BLOBHEADER, 32-bit key length, key bytes) of CALG_DES with 8 key bytes.
// The new key enciphers in CBC mode with a zero IV and PKCS #5 padding until told otherwise.
BOOL CryptImportKey(HCRYPTPROV prov, const BYTE* data, DWORD dataLen, HCRYPTKEY pubKey, DWORD flags, HCRYPTKEY* key);
// KP_MODE (a DWORD: CBC or ECB), KP_IV (8 bytes), KP_PADDING (a DWORD: PKCS5_PADDING).
BOOL CryptSetKeyParam(HCRYPTKEY key, DWORD param, const BYTE* data, DWORD flags);
BOOL CryptDestroyKey(HCRYPTKEY key);

// Enciphers *dataLen bytes in place. Without final the length must be whole blocks and the
// chaining carries over to the next call; with final the data is padded and the chaining
// starts again from the IV. data null: *dataLen receives the enciphered length (TRUE). A
// buffer smaller than the enciphered length: ERROR_MORE_DATA with *dataLen the length needed.
BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen, DWORD bufLen);
// Deciphers in place; whole blocks only (NTE_BAD_LEN otherwise). With final the padding is
// checked and removed (NTE_BAD_DATA when it is not valid) and *dataLen is the plain length.
BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen);

// Base64 (CRYPT_STRING_BASE64) with each line of at most 64 characters ending in CR LF (LF with
// CRYPT_STRING_NOCR, no breaks with CRYPT_STRING_NOCRLF). out null: *outLen receives the
// characters needed, terminator included. Otherwise *outLen gives the room in characters and
// receives the characters written without the terminator; too little room is ERROR_MORE_DATA.
BOOL CryptBinaryToStringW(const BYTE* data, DWORD dataLen, DWORD flags, LPWSTR out, DWORD* outLen);
// Base64 text (length 0: up to the terminator) to bytes; white space (blank, tab, CR, LF) is
// skipped, anything else outside the alphabet, misplaced "=" or a text that does not end on a
// whole group is ERROR_INVALID_DATA. out null: *outLen receives the bytes needed. skip and
// usedFlags (optional) receive 0 and CRYPT_STRING_BASE64.
BOOL CryptStringToBinaryW(LPCWSTR text, DWORD textLen, DWORD flags, BYTE* out, DWORD* outLen, DWORD* skip,
                          DWORD* usedFlags);
