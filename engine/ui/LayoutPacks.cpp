// The layout packs of the screens in the global file index.
#include "engine/ui/LayoutPacks.h"

#include <string>

#include "engine/foundation/FileIndex.h"
#include "engine/render/CResourceManager.h"

// Fills the global file index with layout packs and turns layout names into indexed paths, which
// the texture pack query hands to the resource manager. Registration has to come before the
// lookups, since it sets the index's key mode and adds the packs.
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

HRESULT ResolveLayoutName(std::string& out, const char* name)
{
    out.clear();
    if (!name || !name[0]) return E_FAIL;
    if (const BXCHAR* indexed = GetGlobalFileIndex().Find(name, FILEINDEX_TAG_ALL)) {
        out = indexed;
        return S_OK;
    }
    out = name;
    return E_FAIL;
}

int32_t IsTexturePackLoaded(const char* name)
{
    std::string path;
    // The result can be ignored: when the index has no entry, path holds the name as given.
    ResolveLayoutName(path, name);
    CResourceManager* resources = GetResourceManager();
    return resources && resources->IsTexturePackLoaded(path.c_str()) ? 1 : 0;
}
