// Writing "CustomTags.ini" for the layout authoring tool, versioned through its registry values.
#include "engine/ui/ControlTagList.h"

#include <cstring>
#include <string>

#include "engine/foundation/RegistryUtils.h"
#include "platform/win32/Files.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Registry.h"

// Publishes a fixed list of tag names to a file in another tool's folder, with registry values
// deciding whether a write is due. The machine key gives the folder; the user key holds a switch
// and the version last written. The version is stored ahead of the file and set back to 0 when the
// write fails, so a later call tries again.
const char kControlTagList[] =
    "StaticString\nString\nFont\nDynamicFont\nButton\nPictureFrame\nListBox\nCustomListBox\n"
    "ListBoxEntry\nScrollBar\nSlider\nTab\nSpinner\nStatusBar\nCheckBox\nModelViewWindow\n"
    "SceneViewWindow\nFormattedText\nMapWindow\nTransparent\nCameraControl\nListGrid\nPieBar";

namespace {
const char kToolKey[] = "SOFTWARE\\Velmora\\KelvaView";
const char kInstallKey[] = "SOFTWARE\\Velmora\\Pellucor\\KelvaView";
constexpr int kTagVersion = 7;
} // namespace

void WriteControlTagList()
{
    int customTag = 0;
    // A value that can be read is kept, even 0; the 1 is a default for a missing value.
    if (!ReadRegistryDword(&customTag, HKEY_CURRENT_USER, kToolKey, "CustomTag", 0))
        WriteRegistryDword(1, HKEY_CURRENT_USER, kToolKey, "CustomTag");

    char folder[260] = {};
    if (!ReadRegistryString(folder, sizeof folder, HKEY_LOCAL_MACHINE, kInstallKey, "Path")) return;
    const std::string path = std::string(folder) + "\\CustomTags.ini";

    // OPEN_ALWAYS keeps existing contents, so this open just tests that the file can be written
    // before the stored version is touched.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    CloseHandle(file);

    int version = 0;
    if (ReadRegistryDword(&version, HKEY_CURRENT_USER, kToolKey, "TagVersion", 0) && version == kTagVersion)
        return;

    WriteRegistryDword(kTagVersion, HKEY_CURRENT_USER, kToolKey, "TagVersion");
    file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD length = static_cast<DWORD>(std::strlen(kControlTagList));
    DWORD written = 0;
    // A short write counts as a failure too.
    const bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, kControlTagList, length, &written, nullptr) &&
                    written == length;
    if (!ok) WriteRegistryDword(0, HKEY_CURRENT_USER, kToolKey, "TagVersion");
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}
