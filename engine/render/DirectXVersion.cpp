// The installed DirectX version: from the diagnostic service, else from the version
// information of the system folder's DirectX files.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/render/CSystemInfoCollector.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FileVersion.h"

namespace {

// Finds the installed DirectX version as a major number, a minor number and an optional letter.
// GetDirectXVersion first asks the DxDiag COM provider; if any step of that fails, it goes on to
// GetDirectXVersionFromFiles, which infers the version from the file versions of known system
// DLLs. Both routes fill a Version and end in FormatDirectXVersion, which writes the packed number
// and the text. A version that cannot be determined comes out as 0.0, still with S_OK.
struct Version {
    int major = 0;
    int minor = 0;
    char letter = ' ';
};

// Accepts the property only as an unsigned 32-bit value and leaves out untouched otherwise. The
// variant is cleared on both paths, because a property of another type may own memory.
bool ReadU32(IDxDiagContainer* container, const char16_t* name, uint32_t& out)
{
    VARIANT value;
    VariantInit(&value);
    const bool ok = SUCCEEDED(container->GetProp(name, &value)) && value.vt == VT_UI4;
    if (ok) out = value.ulVal;
    VariantClear(&value);
    return ok;
}

// Writes version only after all three properties have been read, so a failure part way never
// leaves a mixed result.
bool FromDiagnosticService(Version& version)
{
    // A thread that already has COM initialised gets S_FALSE, which counts as success and still
    // has to be balanced by CoUninitialize. A failure, such as a different threading model, skips
    // the whole service route.
    const HRESULT init = CoInitialize(nullptr);
    bool found = false;
    void* object = nullptr;
    if (SUCCEEDED(init) &&
        SUCCEEDED(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider, &object)) &&
        object) {
        auto* provider = static_cast<IDxDiagProvider*>(object);
        DXDIAG_INIT_PARAMS params{16, DXDIAG_DX9_SDK_VERSION, FALSE, nullptr};
        IDxDiagContainer* root = nullptr;
        IDxDiagContainer* info = nullptr;
        if (SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(&root)) &&
            SUCCEEDED(root->GetChildContainer(u"DxDiag_SystemInfo", &info))) {
            uint32_t major = 0, minor = 0;
            VARIANT letter;
            VariantInit(&letter);
            if (ReadU32(info, u"dwDirectXVersionMajor", major) && ReadU32(info, u"dwDirectXVersionMinor", minor) &&
                SUCCEEDED(info->GetProp(u"szDirectXVersionLetter", &letter)) && letter.vt == VT_BSTR) {
                char text[8] = {};
                // Only the first character is converted. An empty string leaves the zeroed buffer
                // alone, which becomes the blank that stands for no letter.
                if (letter.bstrVal && letter.bstrVal[0])
                    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(letter.bstrVal), 1, text, sizeof(text) - 1,
                                        nullptr, nullptr);
                version.major = static_cast<int>(major);
                version.minor = static_cast<int>(minor);
                version.letter = text[0] ? text[0] : ' ';
                found = true;
            }
            VariantClear(&letter);
        }
        // The chain above can stop at any call, so a container may still be null here.
        if (info) info->Release();
        if (root) root->Release();
        provider->Release();
    }
    // Comes after the releases, since COM objects must not outlive the library, and only balances
    // a CoInitialize that succeeded.
    if (SUCCEEDED(init)) CoUninitialize();
    return found;
}

// The 64-bit file version of a file of the folder; false when it cannot be read.
bool FileVersion(const std::string& folder, const char* name, uint64_t& out)
{
    const std::string path = folder + "/" + name;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    // Zero means that the file is absent or carries no version resource.
    if (size == 0) return false;
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return false;
    void* value = nullptr;
    UINT length = 0;
    // The backslash asks for the root block, the fixed file information. The returned pointer
    // points into block, so the data is copied out while block is alive.
    if (!VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return false;
    VS_FIXEDFILEINFO info{};
    std::memcpy(&info, value, sizeof(info));
    out = (static_cast<uint64_t>(info.dwFileVersionMS) << 32) | info.dwFileVersionLS;
    return true;
}

// Packs four parts of 16 bits each, so that versions compare as plain integers: V(4, 9, 0, 134) is
// 0x0004000900000086. It has the same layout as the result of FileVersion.
constexpr uint64_t V(uint64_t a, uint64_t b, uint64_t c, uint64_t d) { return (a << 48) | (b << 32) | (c << 16) | d; }

// The tests run from the oldest release to the newest and each match overwrites the one before, so
// the last match wins and the order must be kept. If nothing matches, version keeps the values it
// came with.
void FromFileVersions(const std::string& folder, Version& version)
{
    // Without this, the paths would start at the root, as in "/ddraw.dll".
    if (folder.empty()) return;
    auto set = [&](int major, int minor, char letter) { version = {major, minor, letter}; };
    uint64_t v = 0;
    if (FileVersion(folder, "ddraw.dll", v)) {
        if (v >= V(4, 2, 0, 95)) set(1, 0, ' ');
        if (v >= V(4, 3, 0, 1096)) set(2, 0, ' ');
        if (v >= V(4, 4, 0, 68)) set(3, 0, ' ');
    }
    if (FileVersion(folder, "d3drg8x.dll", v) && v >= V(4, 4, 0, 70)) set(3, 0, 'a');
    // Read again because the d3drg8x.dll test may have overwritten v.
    if (FileVersion(folder, "ddraw.dll", v)) {
        if (v >= V(4, 5, 0, 155)) set(5, 0, ' ');
        if (v >= V(4, 6, 0, 318)) set(6, 0, ' ');
        if (v >= V(4, 6, 0, 436)) set(6, 1, ' ');
    }
    if (FileVersion(folder, "dplayx.dll", v) && v >= V(4, 6, 3, 518)) set(6, 1, 'a');
    if (FileVersion(folder, "ddraw.dll", v) && v >= V(4, 7, 0, 700)) set(7, 0, ' ');
    if (FileVersion(folder, "dinput.dll", v) && v >= V(4, 7, 0, 716)) set(7, 0, 'a');
    // Files of major version 4 and 5 are numbered separately, so each has its own threshold. For
    // the 8.0 test, 5.1.2258.300 is above the first limit as a plain number but is rejected for
    // being below 5.1.2258.400. Any other major version fails both.
    auto byMajor = [](uint64_t value, uint64_t four, uint64_t five) {
        const uint64_t major = value >> 48;
        return (major == 4 && value >= four) || (major == 5 && value >= five);
    };
    if (FileVersion(folder, "ddraw.dll", v) && byMajor(v, V(4, 8, 0, 400), V(5, 1, 2258, 400))) set(8, 0, ' ');
    if (FileVersion(folder, "d3d8.dll", v)) {
        if (byMajor(v, V(4, 8, 1, 881), V(5, 1, 2600, 881))) set(8, 1, ' ');
        if (byMajor(v, V(4, 8, 1, 901), V(5, 1, 2600, 901))) set(8, 1, 'a');
    }
    if (FileVersion(folder, "mpg2splt.ax", v) && v >= V(6, 3, 1, 885)) set(8, 1, 'b');
    if (FileVersion(folder, "dpnet.dll", v) && byMajor(v, V(4, 9, 0, 134), V(5, 2, 3677, 134))) set(8, 2, ' ');
    // A readable version is enough here; its value is not compared, and no letter is derived.
    if (FileVersion(folder, "d3d9.dll", v)) set(9, 0, ' ');
}

} // namespace

// The packed form holds major, minor and letter number in successive bytes: 8.1b gives (8 * 256 +
// 1) * 256 + 2, which is 0x00080102. Either output may be null and is then skipped.
void FormatDirectXVersion(int major, int minor, char rawLetter, DWORD* packed, char* text, int capacity)
{
    Version version{major, minor, rawLetter};
    // The cast to unsigned char matters because tolower is undefined for negative char values
    // other than EOF.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(version.letter)));
    // Numbers the letters from 1, so that 0 can mean none; 'c' gives 3, a blank gives 0.
    const int letterNumber = letter >= 'a' && letter <= 'z' ? letter - 'a' + 1 : 0;
    if (packed)
        *packed = (static_cast<DWORD>(version.major) * 256 + static_cast<DWORD>(version.minor)) * 256 +
                  static_cast<DWORD>(letterNumber);
    if (text && capacity > 0) {
        if (letterNumber)
            std::snprintf(text, static_cast<size_t>(capacity), "%d.%d%c", version.major, version.minor, letter);
        else
            std::snprintf(text, static_cast<size_t>(capacity), "%d.%d", version.major, version.minor);
    }
}

HRESULT GetDirectXVersion(DWORD* packed, char* text, int capacity)
{
    if (packed) *packed = 0;
    if (text && capacity > 0) text[0] = '\0';
    Version version;
    if (FromDiagnosticService(version)) {
        FormatDirectXVersion(version.major, version.minor, version.letter, packed, text, capacity);
        return S_OK;
    }
    char folder[260] = {};
    // When the buffer is too small the call returns the size it needs, so a length of 260 or more
    // means that folder holds no path. The empty string then leads to 0.0.
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    return GetDirectXVersionFromFiles(length > 0 && length < sizeof(folder) ? folder : "", packed, text, capacity);
}

HRESULT GetDirectXVersionFromFiles(const char* folder, DWORD* packed, char* text, int capacity)
{
    Version version;
    // A null folder is treated like an empty one.
    FromFileVersions(folder ? folder : "", version);
    FormatDirectXVersion(version.major, version.minor, version.letter, packed, text, capacity);
    return S_OK;
}
