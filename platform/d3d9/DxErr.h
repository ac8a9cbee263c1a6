// DirectX error texts: the symbolic name and a one-line description of an HRESULT.
#pragma once

#include "platform/win32/WinTypes.h"

// The name of the code ("D3DERR_DEVICELOST"), or "Unknown" for a code not in the table.
const char* DXGetErrorStringA(HRESULT hr);
// A sentence describing the code, or "n/a" for a code not in the table.
const char* DXGetErrorDescriptionA(HRESULT hr);

#define DXGetErrorString DXGetErrorStringA
#define DXGetErrorDescription DXGetErrorDescriptionA
