// The layout packs of the screens in the global file index.
#include "engine/ui/LayoutPacks.h"

#include <string>

#include "engine/foundation/FileIndex.h"

int RegisterLayoutPacks(const char* folder, bool replace)
{
    if (!folder || !folder[0]) return 0;
    FileIndex& index = GetGlobalFileIndex();
    static bool switched = false;
    if (!switched) {
        index.findByFileName = true;
        index.useTypeTags = false;
        switched = true;
    }
    const std::string mask = std::string(folder) + "\\*.kvpack";
    return index.ScanFolder(mask.c_str(), replace, FILEINDEX_TAG_ALL, true);
}
