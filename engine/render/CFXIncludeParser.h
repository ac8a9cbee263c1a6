// The effect compiler's include resolver: an include is looked for, by its file name alone, in an
// ordered list of folders.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d9/EffectTypes.h"

// Include requests come from content and mods: only the requested file name is kept, so an
// include never reaches outside the listed folders. A parser serves one compilation.
class CFXIncludeParser : public ID3DXInclude {
public:
    CFXIncludeParser() = default;
    virtual ~CFXIncludeParser() = default;

    // The file's bytes in a new block (free it with Close); E_FAIL with a message when no folder
    // holds the file or it cannot be read. The type 0x7FFFFFFF does nothing.
    HRESULT Open(D3DXINCLUDE_TYPE type, LPCSTR fileName, LPCVOID parentData, LPCVOID* data, UINT* bytes) override;
    HRESULT Close(LPCVOID data) override;

    // Folders end with a separator ("gfx/fx/"); null is ignored.
    void AddFolder(const char* folder);
    // The first folder in which the name is an existing file; null when none.
    const char* FindFolder(const char* fileName) const;
    size_t GetFolderCount() const { return m_folders.size(); }

    CFXIncludeParser(const CFXIncludeParser&) = delete;
    CFXIncludeParser& operator=(const CFXIncludeParser&) = delete;

private:
    std::vector<std::string> m_folders;
};

// A parser without folders; null (with a warning) when it cannot be allocated.
CFXIncludeParser* CreateFXIncludeParser();
