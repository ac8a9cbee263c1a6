// The layout packs of the screens: ".kvpack" files found by their bare names through the global
// file index, whatever folder below the registered one holds them.
#pragma once

#include <string>

#include "platform/win32/WinTypes.h"

// Indexes every "*.kvpack" of the folder and its subfolders. The first call switches the global
// index to keys of bare file names filed under the any-type tag; with replace a later pack of
// a name takes the place of an earlier one. The number of packs found.
int RegisterLayoutPacks(const char* folder, bool replace);
// The indexed path of a layout name into out, or the name itself when the index has none:
// S_OK when found; E_FAIL when not, and for a null or empty name (out then empty).
HRESULT ResolveLayoutName(std::string& out, const char* name);
// Whether the texture pack of the layout (resolved as above) has been loaded by the resource
// manager; 0 without one.
int32_t IsTexturePackLoaded(const char* name);
