// The cipher of the remembered login: a text to DES-CBC enciphered Base64 text and back, the
// form the login requests carry and the user's settings keep. It keeps those forms readable by
// both programs; it protects nothing, so an enciphered text is as secret as the plain one.
#pragma once

#include <string>

#include "platform/win32/WinTypes.h"

// Where the key and IV texts (Base64 of 8 bytes each) come from: these string values under
// HKEY_CURRENT_USER\Software\Velmora\Settings, shared with the game, with these defaults.
#define LOGIN_CIPHER_SETTINGS_KEY "Software\\Velmora\\Settings"
#define LOGIN_CIPHER_KEY_VALUE "LoginCipherKey"
#define LOGIN_CIPHER_IV_VALUE "LoginCipherIV"
#define LOGIN_CIPHER_DEFAULT_KEY u"pK47rTbNcWe="
#define LOGIN_CIPHER_DEFAULT_IV u"m3Q/8vRTjHs="

// The text's UTF-8 bytes, enciphered with the final-block padding, as Base64 in lines of 64
// characters ending CR LF. S_OK; E_INVALIDARG for a null or empty text (nothing is opened);
// E_ABORT when the cipher cannot be opened; E_FAIL when enciphering or encoding fails.
HRESULT EncryptString(const char16_t* text, std::u16string& result);
// The reverse; the deciphered bytes up to the first zero, read as UTF-8. S_OK; E_ABORT when the
// cipher cannot be opened; E_FAIL for a null text, text that is not Base64, or bytes that do not
// decipher. result is set only on success.
HRESULT DecryptString(const char16_t* base64, std::u16string& result);
