// The start-up system check: DirectX version, a description of the machine for the debug log,
// and warnings about the display.
#include "game/shell/CBXShell.h"

#include <cstdio>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/RegistryUtils.h"
#include "engine/render/CSystemInfoCollector.h"
#include "platform/win32/Windows.h"

namespace {

// Checks the machine at start-up and returns 1 to go on or 0 to stop. The DirectX test alone can
// stop the game; when the system information cannot be collected, the rest of the check is skipped
// and the start goes on. Otherwise the machine, its display devices and its sound devices are
// written to the debug log in that order. Resolution, colour depth, video memory and driver date
// are judged for each display device as it is logged, while acceleration is gathered over all of
// them and judged at the end.
constexpr const char* kDirectXPage = "https://www.microsoft.com/en-us/download/details.aspx?id=35";

const char* YesNo(int32_t flag) { return flag ? "Yes" : "No"; }

// MessageBoxA returns only when the player has closed the box, so each warning holds up the start
// until then.
void ErrorBox(const std::string& text, const char* caption)
{
    MessageBoxA(nullptr, text.c_str(), caption, MB_ICONERROR);
}

// snprintf writes at most 2047 characters and the terminator, so long device names shorten the
// message instead of running past the buffer. The arguments go on to a C variadic function: pass C
// strings and plain numbers, not std::string.
template <class... Args>
std::string Format(const char* format, Args... args)
{
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

} // namespace

int CheckSystem(CBasicGameShell& shell)
{
    DWORD version = 0;
    char versionText[20] = {};
    // The version is compared only after the call has succeeded. The text starts zeroed, so the
    // log line below prints an empty string if the call failed without filling it.
    if (FAILED(GetDirectXVersion(&version, versionText, sizeof versionText)) || version < shell.m_requiredDirectXVersion) {
        DebugMessage("DirectX version: %s", versionText);
        ErrorBox(Format("%s requires %s to run. Please go to %s and download the latest version", shell.GetTitle(),
                        "DirectX 9.0c", kDirectXPage),
                 shell.GetGameFolderName());
        DebugMessage("exiting.");
        return 0;
    }

    CSystemInfoCollector info;
    // What is collected here feeds only the log, the warnings and the shell's system text, so a
    // failure returns 1 and does not keep the player out.
    if (FAILED(info.Init(false))) {
        DebugMessage("Error initializing dxdiag info.");
        return 1;
    }
    info.SetCollectSwitches(1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);
    if (FAILED(info.CollectAll())) {
        DebugMessage("Error gathering dxdiag info.");
        return 1;
    }

    DebugMessage("*********DXDiag info follows.*********");
    const SystemInfoRecord* system = info.GetSystemInfo();
    // A zeroed record takes the place of a missing one, so neither the lines below nor the
    // old-driver message has to test system for null.
    static const SystemInfoRecord kEmpty{};
    if (!system) system = &kEmpty;
    RawDebugMessage("System Info");
    RawDebugMessage("Time: %s", system->szTimeEnglish);
    RawDebugMessage("DirectX Version: %s", system->szDirectXVersionLongEnglish);
    RawDebugMessage("Machine Name: %s", system->szMachineNameEnglish);
    RawDebugMessage("Operating System: %s", system->szOSExLongEnglish);
    RawDebugMessage("Languages: %s", system->szLanguagesEnglish);
    RawDebugMessage("System Manufacturer: %s", system->szSystemManufacturerEnglish);
    RawDebugMessage("System Model: %s", system->szSystemModelEnglish);
    RawDebugMessage("BIOS: %s", system->szBIOSEnglish);
    RawDebugMessage("Processor: %s", system->szProcessorEnglish);
    RawDebugMessage("Physical Memory: %s", system->szPhysicalMemoryEnglish);
    RawDebugMessage("Page File: %s", system->szPageFileEnglish);
    RawDebugMessage("Windows Dir: %s", system->szWindowsDir);
    RawDebugMessage("\n");
    shell.SetOperatingSystemText(system->szOSExLongEnglish);

    RawDebugMessage("Display Info");
    // Stays true once one device reports acceleration, so a second device without it causes no
    // warning.
    bool anyAcceleration = false;
    unsigned long number = 0;
    for (const auto& device : info.GetDisplayDevices()) {
        RawDebugMessage("Display device %lu:", ++number);
        RawDebugMessage("Device Name: %s", device->szDeviceName);
        RawDebugMessage("Card Name: %s", device->szDescription);
        RawDebugMessage("Manufacturer: %s", device->szManufacturer);
        RawDebugMessage("Chip Type: %s", device->szChipType);
        RawDebugMessage("DAC Type: %s", device->szDACType);
        RawDebugMessage("Key Device: %s", device->szKeyDeviceKey);
        RawDebugMessage("Display Memory: %s", device->szDisplayMemoryEnglish);
        RawDebugMessage("Current Display Mode: %s", device->szDisplayModeEnglish);
        RawDebugMessage("Monitor Name: %s", device->szMonitorName);
        RawDebugMessage("Monitor Max Resolution: %s", device->szMonitorMaxRes);
        RawDebugMessage("Driver Name: %s", device->szDriverName);
        RawDebugMessage("Driver Version: %s", device->szDriverVersion);
        RawDebugMessage("Driver Date: %s", device->szDriverDateEnglish);

        int width = 0, height = 0, depth = 0, refresh = 0;
        // Three values are enough: "1024 x 768 (32 bit) (60Hz)" gives four, and the same text
        // without the refresh rate still gives width, height and depth. A mode written in another
        // form gives fewer and skips both warnings.
        if (std::sscanf(device->szDisplayModeEnglish, "%d x %d (%d bit) (%dHz)", &width, &height, &depth, &refresh) >= 3) {
            // One side below its minimum is enough: against 1024 x 768, a desktop of 1280 x 720
            // draws the warning for its height.
            if (width < shell.m_minWidth || height < shell.m_minHeight) {
                ErrorBox(Format("Your desktop resolution is currently set to %d x %d.  The minimum supported resolution for %s "
                                "is %d x %d. Right click on your desktop and choose properties, and then click on the "
                                "settings tab to adjust your desktop resolution.",
                                width, height, shell.GetTitle(), shell.m_minWidth, shell.m_minHeight),
                         shell.GetGameFolderName());
            }
            // Any other depth draws the box, 16 and 24 bit alike, but the check goes on.
            if (depth != 32) {
                ErrorBox(Format("Your desktop color depth is currently set to %d bit.  %s runs best in 32 bit color. To "
                                "change your desktop color, right click on your desktop and choose properties, and then "
                                "click on the settings tab.",
                                depth, shell.GetTitle()),
                         shell.GetGameFolderName());
            }
        }
        RawDebugMessage("DirectX Acceleration Enabled: %s", YesNo(device->b3DAccelerationEnabled));
        RawDebugMessage(" ");
        anyAcceleration = anyAcceleration || device->b3DAccelerationEnabled;

        unsigned long megabytes = 0;
        // Reads the number at the start of the text: "16 MB" gives 16 and warns, "32 MB" does not.
        // Text that does not begin with a number matches nothing, so unknown memory draws no
        // warning.
        if (std::sscanf(device->szDisplayMemoryEnglish, "%lu", &megabytes) == 1 && megabytes < 32) {
            ErrorBox(Format("This video card is reporting less than 32 MB of Video RAM. It may not be able to run %s",
                            shell.GetTitle()),
                     shell.GetGameFolderName());
        }
        int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
        int known = 0;
        // The date is read as month, day, year: "3/14/2004 09:26:00" fills all six values, and the
        // date alone fills the three needed. 2004 counts as old, 2005 does not. The registry comes
        // last in the condition, so it is read only for a date that is both readable and old.
        if (std::sscanf(device->szDriverDateEnglish, "%d/%d/%d %d:%d:%d", &month, &day, &year, &hour, &minute, &second) >= 3 &&
            year < 2005 && !ReadRegistryDword(&known, HKEY_LOCAL_MACHINE, shell.GetSettingsKey(), "VideoDriverTooOld", 0)) {
            const std::string text = Format(
                "Your video drivers may be too old to run %s properly. Installed video drivers must support Microsoft "
                "DirectX 9.0c, which means you should try to have a driver from at least 2005 installed.\n\nPlease visit "
                "the website for your computer manufacturer or video card for more recent drivers.\n\nYour computer "
                "manufacturer was reported to be %s.\nYour video card manufacturer was reported to be %s.\nReported driver "
                "date: %s",
                shell.GetTitle(), system->szSystemManufacturerEnglish, device->szManufacturer, device->szDriverDateEnglish);
            MessageBoxA(nullptr, text.c_str(), shell.GetTitle(), MB_ICONERROR);
            // Goes through "%s" because the text contains names reported by the machine; a percent
            // sign in one of them would otherwise be taken as a format.
            RawDebugMessage("%s", text.c_str());
            // Written once the box has been closed. The value names no device, so two old cards
            // share the one mark.
            WriteRegistryDword(1, HKEY_LOCAL_MACHINE, shell.GetSettingsKey(), "VideoDriverTooOld");
        }
    }

    RawDebugMessage("\n");
    RawDebugMessage("Sound info");
    // Sound devices are numbered from 1 again; the increment comes before the printing.
    number = 0;
    for (const auto& device : info.GetSoundDevices()) {
        RawDebugMessage("Sound device %lu:", ++number);
        RawDebugMessage("Description: %s", device->szDescription);
        RawDebugMessage("Default Sound Playback: %s", YesNo(device->bDefaultSoundPlayback));
        RawDebugMessage("Default Voice Playback: %s", YesNo(device->bDefaultVoicePlayback));
        RawDebugMessage("Hardware ID: %s", device->szHardwareID);
        RawDebugMessage("Manufacturer ID: %s", device->szManufacturerID);
        RawDebugMessage("Product ID: %s", device->szProductID);
        RawDebugMessage("Driver Name: %s", device->szDriverName);
        RawDebugMessage("Provider: %s", device->szProvider);
        RawDebugMessage("Driver Version: %s", device->szDriverVersion);
        RawDebugMessage("Driver Date: %s", device->szDriverDateEnglish);
        RawDebugMessage("Type: %s", device->szType);
        RawDebugMessage("Other Drivers: %s", device->szOtherDrivers);
        RawDebugMessage("Acceleration Level: %d", device->lAccelerationLevel);
        RawDebugMessage("Cap Flags: %X", device->dwFlags);
        RawDebugMessage("Min/Max Sample Rate: %u, %u", device->dwMinSecondarySampleRate, device->dwMaxSecondarySampleRate);
        RawDebugMessage(" ");
    }
    RawDebugMessage("\n");
    DebugMessage("*********END dxdiag info.*********");

    // Also true when no display device was listed, since nothing has then set the flag. The box
    // only informs: the result is still 1.
    if (!anyAcceleration) {
        DebugMessage("WARNING: DirectX Acceleration is not enabled.");
        MessageBoxA(nullptr,
                    (std::string("WARNING: DirectX Acceleration is not enabled. You may experience difficulties running ") +
                     shell.GetTitle() + ".")
                        .c_str(),
                    shell.GetTitle(), MB_ICONERROR);
    }
    return 1;
}
