// The include resolver of effect compilations.
#include "engine/render/CFXIncludeParser.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "engine/foundation/DebugLog.h"
#include "platform/win32/PathResolver.h"

namespace {
// The text after the last separator of either kind.
std::string FileNameOf(const char* path)
{
    // For "fx/common\light.fxh" the name moves past each separator and ends at "light.fxh"; a path
    // ending in a separator gives an empty name, which FindFolder refuses.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    return name;
}

bool IsRegularFile(const std::string& path)
{
    std::string resolved;
    if (!bx::path::ResolveExisting(path.c_str(), resolved)) return false;
    struct stat info {};
    return stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

CFXIncludeParser* CreateFXIncludeParser()
{
    auto* parser = new (std::nothrow) CFXIncludeParser;
    if (!parser) EchoDebugMessage("WARNING: Failed to allocate memory for include parser - out of memory");
    return parser;
}

void CFXIncludeParser::AddFolder(const char* folder)
{
    // FindFolder joins folder and file name without adding a separator, so the folder must end
    // with one: "fx/" finds "fx/a.fxh". Folders are searched in the order they were added.
    if (folder) m_folders.emplace_back(folder);
}

// The result points into m_folders, so a later AddFolder may invalidate it; Open copies it at
// once.
const char* CFXIncludeParser::FindFolder(const char* fileName) const
{
    if (!fileName || !*fileName) return nullptr;
    for (const std::string& folder : m_folders)
        if (IsRegularFile(folder + fileName)) return folder.c_str();
    return nullptr;
}

HRESULT CFXIncludeParser::Open(D3DXINCLUDE_TYPE type, LPCSTR fileName, LPCVOID, LPCVOID* data, UINT* bytes)
{
    if (type == D3DXINC_FORCE_DWORD) return S_OK;
    if (!fileName || !data || !bytes) return E_FAIL;
    *data = nullptr;
    *bytes = 0;
    // Folders written in the include are dropped: "sub/a.fxh" and "a.fxh" lead to the same file.
    const std::string name = FileNameOf(fileName);
    // "." and ".." name folders, never files: FindFolder refuses them.
    const char* folder = FindFolder(name.c_str());
    if (!folder) {
        EchoDebugMessage("FXIncludeParser could not find file: %s", fileName);
        return E_FAIL;
    }
    const std::string path = std::string(folder) + name;
    FILE* file = bx_fopen(path.c_str(), "rb");
    if (!file) {
        EchoDebugMessage("FXIncludeParser failed to open file: %s", path.c_str());
        return E_FAIL;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // Size is still -1 when the seek to the end or ftell failed; the upper bound keeps the later
    // cast to UINT exact.
    if (size < 0 || size > 0x7FFFFFFF || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        EchoDebugMessage("FXIncludeParser failed to open file: %s", path.c_str());
        return E_FAIL;
    }
    // The extra zeroed byte ends the text and is not counted: a 10-byte file gets an 11-byte block
    // and reports 10. An empty file succeeds with a one-byte block.
    char* block = new (std::nothrow) char[static_cast<size_t>(size) + 1]();
    if (!block || std::fread(block, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        delete[] block;
        std::fclose(file);
        EchoDebugMessage("FXIncludeParser failed to open file: %s", path.c_str());
        return E_FAIL;
    }
    std::fclose(file);
    *data = block;
    *bytes = static_cast<UINT>(size);
    return S_OK;
}

HRESULT CFXIncludeParser::Close(LPCVOID data)
{
    // Must be the block Open handed out, since the delete[] here matches its new char[]; null is
    // harmless.
    delete[] static_cast<const char*>(data);
    return S_OK;
}
