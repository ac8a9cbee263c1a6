// The GDI subset that D3DX fonts and text meshes use: device contexts for the screen, logical
// fonts, the screen's pixels per inch, and private font files registered at run time (their
// families become available to fonts by name, through fontconfig).
#pragma once

#include "platform/win32/WinTypes.h"

using HGDIOBJ = void*;

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_SWISS 0x20

// GetDeviceCaps indices.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define LOGPIXELSX 88
#define LOGPIXELSY 90

#define FR_PRIVATE 0x10
#define FR_NOT_ENUM 0x20

struct LOGFONTA {
    LONG lfHeight;          // < 0: character height in pixels; > 0: cell height; 0: default
    LONG lfWidth;           // average character width; 0: natural
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;          // FW_*
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// The screen's device context (hwnd may be null); ReleaseDC gives it back (1 on success).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// A memory device context compatible with hdc (or the screen); DeleteDC frees it.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// Selects a font into a device context and returns the one selected before (null the first time).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Frees a font; FALSE (and nothing freed) while it is selected into a device context.
BOOL DeleteObject(HGDIOBJ object);
// LOGPIXELSX/Y answer 96; HORZRES/VERTRES the desktop size in pixels; BITSPIXEL 32.
int GetDeviceCaps(HDC hdc, int index);
// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0 or on overflow.
int MulDiv(int a, int b, int c);

// Registers a font file (path with \ or /, any letter case): its families become available to
// fonts by name. Returns the number of faces added, 0 on failure. Registering a file again
// counts once more; each registration is undone by one RemoveFontResourceA.
int AddFontResourceA(LPCSTR fileName);
int AddFontResourceExA(LPCSTR fileName, DWORD flags, PVOID reserved);
BOOL RemoveFontResourceA(LPCSTR fileName);
BOOL RemoveFontResourceExA(LPCSTR fileName, DWORD flags, PVOID reserved);

namespace d3dx {
// The logical font selected into a device context (for text meshes); false when none is.
bool selectedFont(HDC hdc, LOGFONTA& out);
} // namespace d3dx
