// The layout packs of the screens: ".kvpack" files found by their bare names through the global
// file index, whatever folder below the registered one holds them.
#pragma once

// Indexes every "*.kvpack" of the folder and its subfolders. The first call switches the global
// index to keys of bare file names filed under the any-type tag; with replace a later pack of
// a name takes the place of an earlier one. The number of packs found.
int RegisterLayoutPacks(const char* folder, bool replace);
