// The program's own path and shared libraries by name (dlopen).
#include "platform/win32/Module.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"

namespace {

// Answers module calls through the dynamic linker; an HMODULE is the dlopen handle itself. Names
// go through ToNative and Candidates, and the first candidate that opens wins: GetModuleHandleA
// accepts only libraries already loaded, while LoadLibraryA may load one. Each successful
// LoadLibraryA holds a reference for FreeLibrary to drop.
std::string ModulePath(HMODULE module)
{
    if (!module) {
        char path[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) return std::string();
        // readlink writes no terminating zero, so the length has to come from its result.
        return std::string(path, static_cast<size_t>(n));
    }
    link_map* map = nullptr;
    if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map) return std::string();
    // The linker lists the main program under an empty name, which is what the handle from
    // GetModuleHandleA(nullptr) leads to.
    if (!map->l_name || !map->l_name[0]) return ModulePath(nullptr);   // the program itself
    return map->l_name;
}

// The names to try for a library: as given, then for "X.dll" the Linux forms.
std::vector<std::string> Candidates(const std::string& name)
{
    std::vector<std::string> names{name};
    std::string base = name;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && bx::path::CompareNoCase(base.substr(dot).c_str(), ".dll") == 0) {
        base = base.substr(0, dot);
        size_t slash = base.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
        std::string stem = slash == std::string::npos ? base : base.substr(slash + 1);
        // The prefix belongs to the file name, not the folder: "plugins/Foo.dll" adds
        // "plugins/libFoo.so", then "plugins/Foo.so".
        names.push_back(folder + "lib" + stem + ".so");
        names.push_back(folder + stem + ".so");
    }
    return names;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    std::string path = ModulePath(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // With size 8, a 20-character path gives 7 characters and a zero, and returns 8. A full copy
    // returns at most size - 1, so a result equal to size means the path was cut.
    if (path.size() + 1 > size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    std::u16string path = Utf8ToUtf16(ModulePath(module).c_str());
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Size and result count UTF-16 units, not bytes, so the copies below multiply by the unit
    // size.
    if (path.size() + 1 > size) {
        std::memcpy(fileName, path.data(), (size - 1) * sizeof(char16_t));
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    void* handle = nullptr;
    if (!moduleName) {
        handle = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    } else {
        for (const auto& name : Candidates(bx::path::ToNative(moduleName))) {
            handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
            if (handle) break;
        }
    }
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(handle);   // NOLOAD took a reference; Windows' GetModuleHandle takes none
    // The value stays usable only while some other reference keeps the library loaded.
    return reinterpret_cast<HMODULE>(handle);
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || !fileName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string native = bx::path::ToNative(fileName);
    for (auto name : Candidates(native)) {
        // A name with a slash must resolve to an existing path first, or the next candidate is
        // tried. A bare name goes to dlopen unchanged, which searches the linker's own library
        // paths.
        if (name.find('/') != std::string::npos) {
            std::string resolved;
            if (!bx::path::ResolveExisting(name.c_str(), resolved)) continue;
            name = resolved;
        }
        // RTLD_NOW makes a library with unresolved functions fail here rather than at a later
        // call; RTLD_LOCAL keeps its symbols from satisfying libraries loaded afterwards.
        if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return reinterpret_cast<HMODULE>(handle);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module || dlclose(reinterpret_cast<void*>(module)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    // Null does not stand for the program here; its own exports need the handle from
    // GetModuleHandleA(nullptr).
    if (!module || !procName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(reinterpret_cast<void*>(module), procName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}
