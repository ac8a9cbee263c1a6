// The remembered login the client library keeps for the current user, read back by the game so
// that a later start can log in without asking. The cipher only keeps the stored form the
// library's: anyone who can read the user's settings can decipher it, so the values are as secret
// as the user's settings folder (the library writes them there for that user alone).
#pragma once

#include <string>

#include "platform/win32/WinTypes.h"

// Where the library keeps the pair, and the settings naming the cipher's key and IV (Base64 of 8
// bytes each; the defaults below when unset).
#define REMEMBERED_LOGIN_KEY "Software\\Velmora\\Settings"
#define REMEMBERED_LOGIN_USER_VALUE "UserName2"
#define REMEMBERED_LOGIN_PASSWORD_VALUE "Password2"
#define REMEMBERED_LOGIN_CIPHER_KEY_VALUE "LoginCipherKey"
#define REMEMBERED_LOGIN_CIPHER_IV_VALUE "LoginCipherIV"
#define REMEMBERED_LOGIN_DEFAULT_KEY "pK47rTbNcWe="
#define REMEMBERED_LOGIN_DEFAULT_IV "m3Q/8vRTjHs="

// Forms of the deciphered bytes: the bytes as they are, or checked to be UTF-8 text (the form
// the library stores).
constexpr int kRememberedTextBytes = 1;
constexpr int kRememberedTextUtf8 = 2;

// A stored value (Base64 of the DES-CBC enciphered text, final-block padding) to its text, up to
// its first zero byte. S_OK; E_FAIL when the text is empty, is not Base64, does not decipher or
// (form 2) is not UTF-8; E_ABORT when the cipher cannot be set up. out changes only on success.
HRESULT DecipherRememberedText(const char* base64, std::string& out, int form);

// Reads and deciphers both values. True when both were read, are non-empty and deciphered. On a
// failed password the user name may already hold the stored one. Nothing is logged of either.
bool LoadRememberedLoginPair(std::string& userName, std::string& password);
