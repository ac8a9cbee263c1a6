// Provider contexts, imported DES keys and block enciphering on Crypto++.
#include "platform/crypt/WinCrypt.h"

#include <cryptopp/des.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32/Errors.h"

namespace {

// Issues numeric handles for provider contexts and DES keys, then enciphers or deciphers caller
// buffers in place with the key that a handle names. A context is needed only at import; after
// that the key handle alone selects the key, its mode and its chaining state. Each exported
// function takes the one lock before it looks up a handle and reports failure through the last
// error. Chaining state lives in the key, so the blocks of one message must be passed in order,
// and two messages must not be interleaved on one handle.
constexpr size_t kBlock = 8;

// Both directions are keyed at import but share one feedback value, so a message must be finished
// in one direction before the same key is used in the other.
struct Key {
    CryptoPP::DES::Encryption encryptor;
    CryptoPP::DES::Decryption decryptor;
    DWORD mode = CRYPT_MODE_CBC;
    // Kept apart from feedback, which changes with each CBC block, so that the next message can
    // start from it again. Zero until KP_IV is set.
    BYTE iv[kBlock] = {};
    BYTE feedback[kBlock] = {};    // the chaining value the next block starts from
};

// Handles are numbers that are never reused, so a stale or made-up handle is found missing
// instead of touching freed memory. One lock guards the tables and every key operation.
struct Tables {
    std::mutex lock;
    // Contexts and keys draw from this one counter, so a number names one or the other and not
    // both. Starting above zero leaves 0 free to mean no handle.
    ULONG_PTR next = 0x1000;
    std::unordered_map<ULONG_PTR, bool> contexts;
    std::unordered_map<ULONG_PTR, std::unique_ptr<Key>> keys;
};

Tables& TheTables()
{
    static Tables* tables = new Tables();   // keys may be released from global destructors
    return *tables;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Stops at the first difference or at the end of a; the texts are equal only if both stand on the
// terminator there. "ab" against "abc" stops at the terminator versus c and gives false. Case
// matters.
bool SameText(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

void RestartChaining(Key& key) { std::memcpy(key.feedback, key.iv, kBlock); }

// length must be a multiple of kBlock, since a remainder would make the last step run past the
// end. In CBC each plain block is XORed with the cipher block before it; ECB leaves feedback
// untouched.
void EncipherBlocks(Key& key, BYTE* data, size_t length)
{
    for (size_t at = 0; at < length; at += kBlock) {
        BYTE* block = data + at;
        if (key.mode == CRYPT_MODE_CBC)
            for (size_t i = 0; i < kBlock; ++i) block[i] ^= key.feedback[i];
        key.encryptor.ProcessBlock(block);
        if (key.mode == CRYPT_MODE_CBC) std::memcpy(key.feedback, block, kBlock);
    }
}

void DecipherBlocks(Key& key, BYTE* data, size_t length)
{
    BYTE cipher[kBlock];
    for (size_t at = 0; at < length; at += kBlock) {
        BYTE* block = data + at;
        // ProcessBlock overwrites the block in place, yet its cipher bytes are the chaining value
        // for the next block, so they are saved first.
        std::memcpy(cipher, block, kBlock);
        key.decryptor.ProcessBlock(block);
        if (key.mode == CRYPT_MODE_CBC) {
            // Uses the feedback of the previous block, so feedback may be replaced only after this
            // loop.
            for (size_t i = 0; i < kBlock; ++i) block[i] ^= key.feedback[i];
            std::memcpy(key.feedback, cipher, kBlock);
        }
    }
}

} // namespace

BOOL CryptAcquireContextW(HCRYPTPROV* prov, LPCWSTR container, LPCWSTR provider, DWORD provType, DWORD flags)
{
    if (!prov) return Fail(ERROR_INVALID_PARAMETER);
    *prov = 0;
    if (provType != PROV_RSA_FULL) return Fail(static_cast<DWORD>(NTE_PROV_TYPE_NOT_DEF));
    if (provider && !SameText(provider, MS_DEF_PROV_W) && !SameText(provider, MS_ENHANCED_PROV_W) &&
        !SameText(provider, MS_STRONG_PROV_W))
        return Fail(static_cast<DWORD>(NTE_KEYSET_NOT_DEF));
    // The inverted mask keeps the bits outside the three accepted flags. CRYPT_NEWKEYSET (0x8),
    // for example, survives it and is refused.
    if ((flags & ~(CRYPT_VERIFYCONTEXT | CRYPT_SILENT | CRYPT_MACHINE_KEYSET)) != 0) return Fail(static_cast<DWORD>(NTE_BAD_FLAGS));
    // There is no key container store: only verify contexts exist.
    if (!(flags & CRYPT_VERIFYCONTEXT) || (container && *container)) return Fail(static_cast<DWORD>(NTE_BAD_KEYSET));
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    const ULONG_PTR handle = t.next++;
    t.contexts[handle] = true;
    *prov = handle;
    return TRUE;
}

// Removes only the context entry: keys imported through it stay in their own table until
// CryptDestroyKey. A second release of the same handle finds nothing to erase and fails with
// NTE_BAD_UID.
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags)
{
    if (flags != 0) return Fail(static_cast<DWORD>(NTE_BAD_FLAGS));
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.contexts.erase(prov) == 0) return Fail(static_cast<DWORD>(NTE_BAD_UID));
    return TRUE;
}

BOOL CryptImportKey(HCRYPTPROV prov, const BYTE* data, DWORD dataLen, HCRYPTKEY pubKey, DWORD flags, HCRYPTKEY* key)
{
    if (!key || !data) return Fail(ERROR_INVALID_PARAMETER);
    *key = 0;
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!t.contexts.count(prov)) return Fail(static_cast<DWORD>(NTE_BAD_UID));
    if ((flags & ~CRYPT_EXPORTABLE) != 0) return Fail(static_cast<DWORD>(NTE_BAD_FLAGS));
    if (pubKey != 0) return Fail(static_cast<DWORD>(NTE_BAD_KEY));
    BLOBHEADER header{};
    DWORD keyLength = 0;
    // The fixed part is 12 bytes: 8 for the header (1 + 1 + 2 + 4) and 4 for the key length. Both
    // are copied out with memcpy because a byte pointer need not be aligned for 32-bit reads.
    if (dataLen < sizeof header + sizeof keyLength) return Fail(static_cast<DWORD>(NTE_BAD_DATA));
    std::memcpy(&header, data, sizeof header);
    std::memcpy(&keyLength, data + sizeof header, sizeof keyLength);
    if (header.bType != PLAINTEXTKEYBLOB) return Fail(static_cast<DWORD>(NTE_BAD_TYPE));
    if (header.aiKeyAlg != CALG_DES) return Fail(static_cast<DWORD>(NTE_BAD_ALGID));
    // The check above keeps this subtraction from wrapping. With 8 key bytes the blob needs at
    // least 20 bytes; extra bytes at the end are ignored.
    if (keyLength != CryptoPP::DES::DEFAULT_KEYLENGTH || dataLen - sizeof header - sizeof keyLength < keyLength)
        return Fail(static_cast<DWORD>(NTE_BAD_DATA));
    auto made = std::make_unique<Key>();
    const BYTE* bytes = data + sizeof header + sizeof keyLength;
    made->encryptor.SetKey(bytes, keyLength);
    made->decryptor.SetKey(bytes, keyLength);
    RestartChaining(*made);
    const ULONG_PTR handle = t.next++;
    t.keys[handle] = std::move(made);
    *key = handle;
    return TRUE;
}

// There is no length argument, so data must point to 8 readable bytes for KP_IV and 4 for KP_MODE
// or KP_PADDING. Setting the IV or mode restarts the chaining, so it belongs between messages.
BOOL CryptSetKeyParam(HCRYPTKEY key, DWORD param, const BYTE* data, DWORD flags)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto found = t.keys.find(key);
    if (found == t.keys.end()) return Fail(static_cast<DWORD>(NTE_BAD_KEY));
    if (flags != 0) return Fail(static_cast<DWORD>(NTE_BAD_FLAGS));
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    Key& k = *found->second;
    DWORD value = 0;
    switch (param) {
    case KP_IV:
        std::memcpy(k.iv, data, kBlock);
        RestartChaining(k);
        return TRUE;
    case KP_MODE:
        std::memcpy(&value, data, sizeof value);
        if (value != CRYPT_MODE_CBC && value != CRYPT_MODE_ECB) return Fail(static_cast<DWORD>(NTE_BAD_DATA));
        k.mode = value;
        RestartChaining(k);
        return TRUE;
    // Nothing is stored, because final calls apply just this one padding; the value is only
    // checked.
    case KP_PADDING:
        std::memcpy(&value, data, sizeof value);
        if (value != PKCS5_PADDING) return Fail(static_cast<DWORD>(NTE_BAD_DATA));
        return TRUE;
    default:
        return Fail(static_cast<DWORD>(NTE_BAD_TYPE));
    }
}

BOOL CryptDestroyKey(HCRYPTKEY key)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.keys.erase(key) == 0) return Fail(static_cast<DWORD>(NTE_BAD_KEY));
    return TRUE;
}

BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen, DWORD bufLen)
{
    if (!dataLen) return Fail(ERROR_INVALID_PARAMETER);
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto found = t.keys.find(key);
    if (found == t.keys.end()) return Fail(static_cast<DWORD>(NTE_BAD_KEY));
    if (hash != 0) return Fail(static_cast<DWORD>(NTE_BAD_HASH));
    if (flags != 0) return Fail(static_cast<DWORD>(NTE_BAD_FLAGS));
    const DWORD plain = *dataLen;
    if (!final && plain % kBlock != 0) return Fail(static_cast<DWORD>(NTE_BAD_DATA));
    // Padding adds 1 to 8 bytes, so whole blocks grow too: 5 bytes become 8, 8 become 16 and 0
    // become 8. The 64-bit sum matters near the top of the range, where 0xFFFFFFFF would give
    // 0x100000000 and wrap to 0 in a DWORD.
    const uint64_t needed = final ? (uint64_t{plain} / kBlock + 1) * kBlock : plain;
    if (needed > 0xFFFFFFFFu) return Fail(static_cast<DWORD>(NTE_BAD_LEN));
    if (!data) {
        *dataLen = static_cast<DWORD>(needed);
        return TRUE;
    }
    // Tested before the data or the chaining is touched, so the call can be repeated with a larger
    // buffer.
    if (bufLen < needed) {
        *dataLen = static_cast<DWORD>(needed);
        return Fail(ERROR_MORE_DATA);
    }
    Key& k = *found->second;
    if (final) {
        // Each added byte holds the number of bytes added, which is how CryptDecrypt finds the
        // plain length: 5 bytes of data get three bytes of value 3.
        const BYTE pad = static_cast<BYTE>(needed - plain);
        std::memset(data + plain, pad, pad);
    }
    EncipherBlocks(k, data, static_cast<size_t>(needed));
    if (final) RestartChaining(k);
    *dataLen = static_cast<DWORD>(needed);
    return TRUE;
}

BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* dataLen)
{
    if (!dataLen) return Fail(ERROR_INVALID_PARAMETER);
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto found = t.keys.find(key);
    if (found == t.keys.end()) return Fail(static_cast<DWORD>(NTE_BAD_KEY));
    if (hash != 0) return Fail(static_cast<DWORD>(NTE_BAD_HASH));
    if (flags != 0) return Fail(static_cast<DWORD>(NTE_BAD_FLAGS));
    const DWORD length = *dataLen;
    if (length % kBlock != 0) return Fail(static_cast<DWORD>(NTE_BAD_LEN));
    // Even an empty message enciphers to one block of padding, so a final call with no bytes
    // cannot be valid. Without final there is simply nothing to do.
    if (length == 0) {
        if (final) return Fail(static_cast<DWORD>(NTE_BAD_DATA));
        return TRUE;
    }
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    Key& k = *found->second;
    DecipherBlocks(k, data, length);
    if (!final) return TRUE;
    // Done before the padding is judged, so the key is ready for a new message even when the check
    // fails. The buffer already holds the deciphered bytes by then.
    RestartChaining(k);
    const BYTE pad = data[length - 1];
    bool valid = pad >= 1 && pad <= kBlock;
    // Walks back from the last byte until one differs. pad is at most 8 and length at least 8, so
    // the index stays inside the buffer. A block ending in 3, 3, 3 turns length 8 into 5.
    for (DWORD i = 0; valid && i < pad; ++i) valid = data[length - 1 - i] == pad;
    if (!valid) return Fail(static_cast<DWORD>(NTE_BAD_DATA));
    *dataLen = length - pad;
    return TRUE;
}
