// The machine's facts in the diagnostic service's containers: system information from uname,
// /proc, /sys and /etc/os-release; display devices from the graphics adapters of platform/d3d9
// (whose GL probe uses its own hidden context, so this works before the main window exists);
// sound devices from SDL audio.
#include <SDL.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/dxdiag/DxDiagProvider.h"

namespace bx::dxdiag {

namespace {

// Every property the containers' readers ask for, with its type (u 32-bit unsigned, i signed,
// b truth value, s text, q 64-bit number as text), so that a property this machine has no
// fact for is still answered (empty or 0) and a reader never stops early.
constexpr const char* kSystemInfoProps =
    "u:dwOSMajorVersion u:dwOSMinorVersion u:dwOSBuildNumber u:dwOSPlatformID u:dwDirectXVersionMajor "
    "u:dwDirectXVersionMinor s:szDirectXVersionLetter b:bDebug b:bNECPC98 q:ullPhysicalMemory q:ullUsedPageFile "
    "q:ullAvailPageFile b:bNetMeetingRunning b:bIsD3D8DebugRuntimeAvailable b:bIsD3DDebugRuntime "
    "b:bIsDInput8DebugRuntimeAvailable b:bIsDInput8DebugRuntime b:bIsDMusicDebugRuntimeAvailable "
    "b:bIsDMusicDebugRuntime b:bIsDDrawDebugRuntime b:bIsDPlayDebugRuntime b:bIsDSoundDebugRuntime "
    "i:nD3DDebugLevel i:nDDrawDebugLevel i:nDIDebugLevel i:nDMusicDebugLevel i:nDPlayDebugLevel "
    "i:nDSoundDebugLevel i:nDShowDebugLevel s:szWindowsDir s:szBuildLab s:szDxDiagVersion s:szSetupParamEnglish "
    "s:szProcessorEnglish s:szSystemManufacturerEnglish s:szSystemModelEnglish s:szBIOSEnglish "
    "s:szPhysicalMemoryEnglish s:szCSDVersion s:szDirectXVersionEnglish s:szDirectXVersionLongEnglish "
    "s:szMachineNameLocalized s:szOSLocalized s:szOSExLocalized s:szOSExLongLocalized s:szLanguagesLocalized "
    "s:szPageFileLocalized s:szTimeLocalized s:szMachineNameEnglish s:szOSEnglish s:szOSExEnglish "
    "s:szOSExLongEnglish s:szLanguagesEnglish s:szPageFileEnglish s:szTimeEnglish";

// Applied once per adapter by GatherDisplays. The pieces of the literal are joined by the
// language, so each piece but the last needs its closing blank; without it the last name of one
// row and the first of the next would fuse into a single wrong property. Names that GatherDisplays
// has no fact for, such as szDXVAModes or dwWHQLLevel, keep the default from here.
constexpr const char* kDisplayProps =
    "s:szDeviceName s:szDescription s:szKeyDeviceID s:szKeyDeviceKey s:szManufacturer s:szChipType s:szDACType "
    "s:szRevision s:szDisplayMemoryLocalized s:szDisplayMemoryEnglish s:szDisplayModeLocalized "
    "s:szDisplayModeEnglish u:dwWidth u:dwHeight u:dwBpp u:dwRefreshRate s:szMonitorName s:szMonitorMaxRes "
    "s:szDriverName s:szDriverVersion s:szDriverAttributes s:szDriverLanguageEnglish s:szDriverLanguageLocalized "
    "s:szDriverDateEnglish s:szDriverDateLocalized i:lDriverSize s:szMiniVdd s:szMiniVddDateLocalized "
    "s:szMiniVddDateEnglish i:lMiniVddSize s:szVdd b:bCanRenderWindow b:bDriverBeta b:bDriverDebug b:bDriverSigned "
    "b:bDriverSignedValid u:dwDDIVersion s:szDDIVersionEnglish s:szDDIVersionLocalized u:iAdapter s:szVendorId "
    "s:szDeviceId s:szSubSysId s:szRevisionId u:dwWHQLLevel s:szDeviceIdentifier s:szDriverSignDate "
    "b:bNoHardware b:bDDAccelerationEnabled b:b3DAccelerationExists b:b3DAccelerationEnabled b:bAGPEnabled "
    "b:bAGPExists b:bAGPExistenceValid s:szDXVAModes s:szDDStatusLocalized s:szDDStatusEnglish "
    "s:szD3DStatusLocalized s:szD3DStatusEnglish s:szAGPStatusLocalized s:szAGPStatusEnglish s:szNotesLocalized "
    "s:szNotesEnglish s:szRegHelpText s:szTestResultDDLocalized s:szTestResultDDEnglish "
    "s:szTestResultD3D7Localized s:szTestResultD3D7English s:szTestResultD3D8Localized s:szTestResultD3D8English "
    "s:szTestResultD3D9Localized s:szTestResultD3D9English";

// Playback devices only. The hardware buffer and memory counts are not set again later, so they
// stay 0, which agrees with the acceleration level of 0 that GatherSound reports for software
// mixing.
constexpr const char* kSoundProps =
    "u:dwDevnode s:szGuidDeviceID s:szHardwareID s:szRegKey s:szManufacturerID s:szProductID s:szDescription "
    "s:szDriverName s:szDriverPath s:szDriverVersion s:szDriverLanguageEnglish s:szDriverLanguageLocalized "
    "s:szDriverAttributes s:szDriverDateEnglish s:szDriverDateLocalized s:szOtherDrivers s:szProvider s:szType "
    "i:lNumBytes b:bDriverBeta b:bDriverDebug b:bDriverSigned b:bDriverSignedValid i:lAccelerationLevel "
    "b:bDefaultSoundPlayback b:bDefaultVoicePlayback b:bVoiceManager b:bEAX20Listener b:bEAX20Source "
    "b:bI3DL2Listener b:bI3DL2Source b:bZoomFX u:dwFlags u:dwMinSecondarySampleRate u:dwMaxSecondarySampleRate "
    "u:dwPrimaryBuffers u:dwMaxHwMixingAllBuffers u:dwMaxHwMixingStaticBuffers u:dwMaxHwMixingStreamingBuffers "
    "u:dwFreeHwMixingAllBuffers u:dwFreeHwMixingStaticBuffers u:dwFreeHwMixingStreamingBuffers "
    "u:dwMaxHw3DAllBuffers u:dwMaxHw3DStaticBuffers u:dwMaxHw3DStreamingBuffers u:dwFreeHw3DAllBuffers "
    "u:dwFreeHw3DStaticBuffers u:dwFreeHw3DStreamingBuffers u:dwTotalHwMemBytes u:dwFreeHwMemBytes "
    "u:dwMaxContigFreeHwMemBytes u:dwUnlockTransferRateHwBuffers u:dwPlayCpuOverheadSwBuffers s:szNotesLocalized "
    "s:szNotesEnglish s:szRegHelpText s:szTestResultLocalized s:szTestResultEnglish";

// The capture counterpart of kSoundProps: it has recording flags in place of the playback flags
// and no mixing counts. The branch on isCapture in GatherSound must stay in step with this split,
// so that a device gets only the properties of its own kind.
constexpr const char* kCaptureProps =
    "s:szDescription s:szGuidDeviceID s:szDriverName s:szDriverPath s:szDriverVersion s:szDriverLanguageEnglish "
    "s:szDriverLanguageLocalized s:szDriverAttributes s:szDriverDateEnglish s:szDriverDateLocalized i:lNumBytes "
    "b:bDriverBeta b:bDriverDebug b:bDefaultSoundRecording b:bDefaultVoiceRecording u:dwFlags u:dwFormats";

// Walks a blank-separated list of "type:name" items and stores a neutral value of the right type
// for each. Callers run it on a fresh container before they store real facts, so that whatever
// they leave out still has an answer.
void SetDefaults(DxDiagContainer& container, const char* list)
{
    std::istringstream in(list);
    std::string item;
    while (in >> item) {
        // Drops the type letter and the colon: "u:dwWidth" gives the name "dwWidth" and the type
        // 'u'. This holds only while the type is exactly one letter.
        const std::string name = item.substr(2);
        switch (item[0]) {
        case 'u': container.SetU32(name, 0); break;
        case 'i': container.SetI32(name, 0); break;
        case 'b': container.SetBool(name, false); break;
        // A 64-bit number travels as decimal text, so its default is "0" rather than empty text,
        // and a reader that parses it still finds a number.
        case 'q': container.SetText(name, "0"); break;
        default: container.SetText(name, ""); break;
        }
    }
}

// Returns the first line without its newline. A file that is missing or can't be opened gives "",
// because getline then leaves the string empty; callers treat that as "unknown".
std::string ReadLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The value of "key: value" or "key=value" lines of a file ("" when absent).
std::string FieldOf(const char* path, const std::string& key, char separator)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The key has to start the line, so leading blanks or a commented-out entry do not match.
        // The search for the separator then begins after the key, which steps over the padding in
        // lines such as "model name\t: X".
        if (line.compare(0, key.size(), key) != 0) continue;
        size_t at = line.find(separator, key.size());
        if (at == std::string::npos) continue;
        std::string value = line.substr(at + 1);
        // Strips the padding and the opening quote, and the loop below takes off the closing one:
        // PRETTY_NAME="Some Linux" yields Some Linux. When the value is nothing but blanks or
        // quotes, find_first_not_of returns npos and erase empties the string.
        value.erase(0, value.find_first_not_of(" \t\""));
        while (!value.empty() && (value.back() == '"' || value.back() == ' ')) value.pop_back();
        return value;
    }
    return {};
}

// The value looks like "16384256 kB"; strtoull stops at the blank, so the unit needs no removal.
// An absent key gives "" and therefore 0. The file is opened anew for each key, so two results may
// come from slightly different moments.
uint64_t MemInfoKB(const char* key) { return std::strtoull(FieldOf("/proc/meminfo", key, ':').c_str(), nullptr, 10); }

// Declared apart from its definition to carry the printf attribute, which lets the compiler check
// the arguments against the format: parameter 1 is the format and the values start at 2. A
// std::string must be passed through c_str().
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf never writes past the buffer and always ends the text, so a longer result is cut
    // to 511 characters. Text that may be longer has to be joined as std::string instead, as
    // exLong is in GatherSystemInfo.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// "month/day/year hour:minute:second" of a file's modification time; empty when unknown.
std::string FileDate(const std::string& path)
{
    struct stat info {};
    // An empty path is what LoadedGlDriver returns when it finds nothing, so that case ends here
    // with an empty date, as does a failing stat.
    if (path.empty() || stat(path.c_str(), &info) != 0) return {};
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    // tm_mon counts from 0 and tm_year from 1900, hence the additions: tm_mon 2 prints as 3 and
    // tm_year 124 as 2024. The fields are not padded, so five past nine reads "9:5:0". The time is
    // local, not UTC.
    return Format("%d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec);
}

// The GL driver library the process has loaded, found in its memory map.
std::string LoadedGlDriver()
{
    // In order of preference, from the specific driver modules to the general GL libraries. A
    // process often has several of them mapped at once, and the loader libraries at the end say
    // less about the driver in use.
    static const char* const kPatterns[] = {"_dri.so", "libgallium", "libEGL_mesa", "libGLX_mesa", "libGL.so",
                                            "libEGL.so"};
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::vector<std::string> paths;
    while (std::getline(maps, line)) {
        // A mapping backed by a file ends in its absolute path, so the first slash starts the
        // path. Anonymous memory and entries such as [heap] have no slash and are passed over. A
        // library mapped in several segments is listed several times, which does no harm as the
        // first hit is returned.
        const size_t slash = line.find('/');
        if (slash != std::string::npos) paths.push_back(line.substr(slash));
    }
    // Patterns form the outer loop so that their order decides, not the order of the addresses: if
    // libGL.so is mapped before a file ending in _dri.so, the _dri.so file is still the one
    // returned.
    for (const char* pattern : kPatterns)
        for (const std::string& path : paths)
            if (path.find(pattern) != std::string::npos) return path;
    return {};
}

// Bits a pixel occupies in storage, not its colour bits: X1R5G5B5 counts as 16 although one bit is
// unused. Any format outside the three 16-bit ones is reported as 32.
uint32_t BitsOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 16;
    default: return 32;
    }
}

// Stores defaults first and then the facts it can find. Each source may be missing without
// stopping the rest: a failed read falls back to 0, "Unknown" or a value from uname. Most texts
// have an English and a Localized property, and both get the same string.
void GatherSystemInfo(DxDiagContainer& info)
{
    SetDefaults(info, kSystemInfoProps);
    utsname names{};
    uname(&names);
    unsigned major = 0, minor = 0, build = 0;
    // Takes the three leading numbers of the kernel release: "6.8.0-45-generic" gives 6, 8 and 0.
    // If the text has fewer numbers, those not reached keep the 0 they were initialised with.
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
    info.SetU32("dwOSMajorVersion", major);
    info.SetU32("dwOSMinorVersion", minor);
    info.SetU32("dwOSBuildNumber", build);
    // The level of Direct3D 9 and D3DX the graphics layer implements.
    info.SetU32("dwDirectXVersionMajor", 9);
    info.SetU32("dwDirectXVersionMinor", 0);
    info.SetText("szDirectXVersionLetter", "c");
    info.SetText("szDirectXVersionEnglish", "DirectX 9.0c");
    info.SetText("szDirectXVersionLongEnglish", "DirectX 9.0c (Direct3D 9 over OpenGL)");
    info.SetText("szDxDiagVersion", "1.0");

    const uint64_t memoryKB = MemInfoKB("MemTotal");
    const uint64_t swapKB = MemInfoKB("SwapTotal");
    const uint64_t swapFreeKB = MemInfoKB("SwapFree");
    info.SetText("ullPhysicalMemory", std::to_string(memoryKB * 1024));
    // The two swap figures come from separate reads of /proc/meminfo, so free could exceed total
    // if swap changes in between. The min keeps the unsigned subtraction from wrapping to a huge
    // number; used swap is then 0. Otherwise a total of 2097148 and 2000000 free give 97148 KB,
    // which the text below shows as 94MB.
    info.SetText("ullUsedPageFile", std::to_string((swapKB - std::min(swapKB, swapFreeKB)) * 1024));
    info.SetText("ullAvailPageFile", std::to_string(swapFreeKB * 1024));
    info.SetText("szPhysicalMemoryEnglish", Format("%lluMB RAM", static_cast<unsigned long long>(memoryKB / 1024)));
    const std::string pageFile = Format("%lluMB used, %lluMB available",
                                        static_cast<unsigned long long>((swapKB - std::min(swapKB, swapFreeKB)) / 1024),
                                        static_cast<unsigned long long>(swapFreeKB / 1024));
    info.SetText("szPageFileEnglish", pageFile);
    info.SetText("szPageFileLocalized", pageFile);

    std::string processor = FieldOf("/proc/cpuinfo", "model name", ':');
    // Not every architecture's /proc/cpuinfo has a "model name" line; the machine name from uname,
    // such as "aarch64", then stands in. Where the line is repeated per processor, FieldOf returns
    // the first.
    if (processor.empty()) processor = names.machine;
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    info.SetText("szProcessorEnglish", Format("%s (%ld CPUs)", processor.c_str(), cpus));

    // Firmware facts, one small file each. The fallback applies per file, so a machine without
    // this directory reports "Unknown" for vendor and model and "Unknown Unknown Unknown" for the
    // BIOS text.
    auto dmi = [](const char* file) {
        const std::string value = ReadLine((std::string("/sys/class/dmi/id/") + file).c_str());
        return value.empty() ? std::string("Unknown") : value;
    };
    info.SetText("szSystemManufacturerEnglish", dmi("sys_vendor"));
    info.SetText("szSystemModelEnglish", dmi("product_name"));
    info.SetText("szBIOSEnglish", dmi("bios_vendor") + " " + dmi("bios_version") + " " + dmi("bios_date"));

    info.SetText("szMachineNameEnglish", names.nodename);
    info.SetText("szMachineNameLocalized", names.nodename);
    std::string pretty = FieldOf("/etc/os-release", "PRETTY_NAME", '=');
    if (pretty.empty()) pretty = names.sysname;
    const std::string ex = Format("%s %s (%s)", names.sysname, names.release, names.machine);
    // Joined as strings rather than with Format, so the distribution name and the kernel's version
    // text are not subject to its length limit.
    const std::string exLong = pretty + ", " + ex + " " + names.version;
    for (const char* suffix : {"English", "Localized"}) {
        info.SetText(std::string("szOS") + suffix, names.sysname);
        info.SetText(std::string("szOSEx") + suffix, ex);
        info.SetText(std::string("szOSExLong") + suffix, exLong);
    }
    info.SetText("szBuildLab", names.version);
    const char* language = std::getenv("LC_ALL");
    // LC_ALL overrides LANG, as in the usual locale lookup, and a variable that is set but empty
    // counts as unset. With neither, the answer is "C", the default locale.
    if (!language || !*language) language = std::getenv("LANG");
    const std::string languages = language && *language ? language : "C";
    info.SetText("szLanguagesEnglish", languages);
    info.SetText("szLanguagesLocalized", languages);
    const char* home = std::getenv("HOME");
    info.SetText("szWindowsDir", home ? home : "/");

    // The processor's extended feature words, leaf by leaf (0 where the processor has none).
    static const char* const kParts[] = {"0_31", "32_63", "64_95", "96_127"};
    // Sixteen leaves, 0x80000009 to 0x80000018, each giving four 32-bit words, so 64 properties in
    // all. These names are not in kSystemInfoProps; they are made here, and the loop sets all of
    // them on every architecture.
    for (unsigned group = 0; group < 16; ++group) {
        unsigned words[4] = {0, 0, 0, 0};
#if defined(__x86_64__) || defined(__i386__)
        // Returns without touching the words when the leaf is above the highest one the processor
        // supports, which is why they are zeroed anew for each group. The order of the pointers is
        // EAX, EBX, ECX, EDX, matching the order of kParts.
        __get_cpuid(0x80000009u + group, &words[0], &words[1], &words[2], &words[3]);
#endif
        for (unsigned part = 0; part < 4; ++part)
            info.SetU32(Format("ExtendedCPUFunctionBitmasks_0x800000%.2x_bits%s", group + 9, kParts[part]), words[part]);
    }

    char when[100];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The day and month names follow the process's LC_TIME locale, which is the plain C one unless
    // the program has set another.
    std::strftime(when, sizeof(when), "%A, %B %d, %Y, %H:%M:%S", &local);
    info.SetText("szTimeEnglish", when);
    info.SetText("szTimeLocalized", when);
}

// Adds one child per adapter that answers. The GL facts, the driver file and the memory size are
// found once before the loop and repeated for each adapter; only the identifier, mode and monitor
// are asked per adapter.
void GatherDisplays(DxDiagContainer& displays)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Without Direct3D the container stays empty, so a reader sees no display devices rather than
    // a failure.
    if (!d3d) return;
    const bx::d3d9::GlLimits& gl = bx::d3d9::ProbeGl();
    // Must follow ProbeGl: the driver library appears in the process's memory map only once GL has
    // loaded it. Looked up earlier, before any GL use, it could come back empty and leave the
    // driver's name, date and size blank.
    const std::string driver = LoadedGlDriver();
    const std::string driverDate = FileDate(driver);
    struct stat driverInfo {};
    const bool haveDriver = !driver.empty() && stat(driver.c_str(), &driverInfo) == 0;
    // When the probe has no positive figure for video memory, the machine's main memory is
    // reported instead. Both are in MB: a MemTotal of 16384000 KB becomes 16000.
    const uint64_t memoryMB = gl.videoMemoryMB > 0 ? static_cast<uint64_t>(gl.videoMemoryMB) : MemInfoKB("MemTotal") / 1024;

    const UINT adapters = d3d->GetAdapterCount();
    for (UINT adapter = 0; adapter < adapters; ++adapter) {
        D3DADAPTER_IDENTIFIER9 id{};
        D3DDISPLAYMODE mode{};
        // An adapter that can't give both its identity and its mode is left out before a child is
        // made for it, so no half-filled device appears. Names keep the adapter's index, so if
        // adapter 1 of three fails, the children are "0" and "2".
        if (d3d->GetAdapterIdentifier(adapter, 0, &id) != D3D_OK || d3d->GetAdapterDisplayMode(adapter, &mode) != D3D_OK)
            continue;
        DxDiagContainer& device = *displays.AddChild(std::to_string(adapter));
        SetDefaults(device, kDisplayProps);
        device.AddChild("DXVADeinterlaceCaps");
        device.SetText("szDeviceName", id.DeviceName);
        device.SetText("szDescription", id.Description);
        device.SetText("szManufacturer", gl.vendor);
        device.SetText("szChipType", gl.renderer);
        device.SetText("szDACType", "Integrated");
        // The identifiers are cast because the format expects unsigned int. They are padded to
        // four hex digits: a vendor of 0x12 and a device of 0x34 give PCI\VEN_0012&DEV_0034.
        device.SetText("szKeyDeviceID", Format("PCI\\VEN_%04X&DEV_%04X", static_cast<unsigned>(id.VendorId),
                                               static_cast<unsigned>(id.DeviceId)));
        device.SetText("szVendorId", Format("0x%04X", static_cast<unsigned>(id.VendorId)));
        device.SetText("szDeviceId", Format("0x%04X", static_cast<unsigned>(id.DeviceId)));
        device.SetText("szSubSysId", Format("0x%08X", static_cast<unsigned>(id.SubSysId)));
        device.SetText("szRevisionId", Format("0x%04X", static_cast<unsigned>(id.Revision)));
        const std::string memory = Format("%llu MB", static_cast<unsigned long long>(memoryMB));
        device.SetText("szDisplayMemoryEnglish", memory);
        device.SetText("szDisplayMemoryLocalized", memory);
        const uint32_t bits = BitsOf(mode.Format);
        const std::string modeText = Format("%u x %u (%u bit) (%uHz)", static_cast<unsigned>(mode.Width),
                                            static_cast<unsigned>(mode.Height), static_cast<unsigned>(bits),
                                            static_cast<unsigned>(mode.RefreshRate));
        device.SetText("szDisplayModeEnglish", modeText);
        device.SetText("szDisplayModeLocalized", modeText);
        device.SetU32("dwWidth", mode.Width);
        device.SetU32("dwHeight", mode.Height);
        device.SetU32("dwBpp", bits);
        device.SetU32("dwRefreshRate", mode.RefreshRate);
        const char* monitor = SDL_GetDisplayName(static_cast<int>(adapter));
        device.SetText("szMonitorName", monitor ? monitor : "Generic Monitor");
        // Starts from the current mode, so an adapter that lists no modes still reports a sensible
        // maximum.
        UINT maxWidth = mode.Width, maxHeight = mode.Height;
        const UINT modes = d3d->GetAdapterModeCount(adapter, mode.Format);
        for (UINT m = 0; m < modes; ++m) {
            D3DDISPLAYMODE each{};
            if (d3d->EnumAdapterModes(adapter, mode.Format, m, &each) == D3D_OK &&
                each.Width * each.Height > maxWidth * maxHeight) {
                maxWidth = each.Width;
                maxHeight = each.Height;
            }
        }
        device.SetText("szMonitorMaxRes", Format("%u,%u", static_cast<unsigned>(maxWidth), static_cast<unsigned>(maxHeight)));
        // Keeps only the file name. With an empty path find_last_of gives npos, and adding 1 wraps
        // it to 0, so substr returns the empty string instead of throwing.
        device.SetText("szDriverName", driver.substr(driver.find_last_of('/') + 1));
        device.SetText("szDriverVersion", gl.version);
        device.SetText("szDriverLanguageEnglish", "English");
        device.SetText("szDriverLanguageLocalized", "English");
        device.SetText("szDriverDateEnglish", driverDate);
        device.SetText("szDriverDateLocalized", driverDate);
        // The property is a signed 32-bit number, so a size above 2147483647 is held at that value
        // instead of turning negative. The size is read only if stat succeeded.
        device.SetI32("lDriverSize", haveDriver ? static_cast<int32_t>(std::min<off_t>(driverInfo.st_size, INT32_MAX)) : 0);
        device.SetU32("dwDDIVersion", 9);
        device.SetText("szDDIVersionEnglish", "9");
        device.SetText("szDDIVersionLocalized", "9");
        device.SetU32("iAdapter", adapter);
        device.SetBool("bCanRenderWindow", gl.valid);
        const bool accelerated = gl.valid;   // a 3.3 core context could be made
        device.SetBool("bDDAccelerationEnabled", accelerated);
        device.SetBool("b3DAccelerationExists", accelerated);
        device.SetBool("b3DAccelerationEnabled", accelerated);
        const char* status = accelerated ? "Not Available" : "Not Available";
        device.SetText("szAGPStatusEnglish", status);
        device.SetText("szAGPStatusLocalized", status);
        const char* enabled = accelerated ? "Enabled" : "Not Available";
        for (const char* name : {"szDDStatusEnglish", "szDDStatusLocalized", "szD3DStatusEnglish", "szD3DStatusLocalized"})
            device.SetText(name, enabled);
        const std::string notes = accelerated ? "No problems found." : "OpenGL 3.3 core is not available.";
        device.SetText("szNotesEnglish", notes);
        device.SetText("szNotesLocalized", notes);
    }
    // Gives back the reference from Direct3DCreate9. An early return added between the two would
    // leak it.
    d3d->Release();
}

// Lists SDL's playback and capture devices. Both lists are created before audio is touched, so
// they exist, empty, even when no audio driver can be started.
void GatherSound(DxDiagContainer& sound)
{
    DxDiagContainer& playback = *sound.AddChild("DxDiag_SoundDevices");
    DxDiagContainer& capture = *sound.AddChild("DxDiag_SoundCaptureDevices");
    // True only if this call brought audio up itself, which decides the shutdown at the end. When
    // the program already had audio running, the first test is false, SDL_InitSubSystem is not
    // called, and that audio is left alone.
    const bool started = !SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) return;
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_version version{};
    SDL_GetVersion(&version);
    const std::string versionText = Format("%d.%d.%d", version.major, version.minor, version.patch);
    // Shared by listed devices and the fallback one. It expects SetDefaults to have run on the
    // device with the list that matches isCapture, and it returns early for capture so that
    // playback properties are not added there.
    auto describe = [&](DxDiagContainer& device, const std::string& name, bool isDefault, bool isCapture) {
        device.SetText("szDescription", name);
        device.SetText("szDriverName", driver ? driver : "");
        device.SetText("szDriverVersion", versionText);
        device.SetText("szDriverLanguageEnglish", "English");
        device.SetText("szDriverLanguageLocalized", "English");
        if (isCapture) {
            device.SetBool("bDefaultSoundRecording", isDefault);
            device.SetBool("bDefaultVoiceRecording", isDefault);
            return;
        }
        device.SetBool("bDefaultSoundPlayback", isDefault);
        device.SetBool("bDefaultVoicePlayback", isDefault);
        device.SetText("szProvider", "SDL");
        device.SetText("szType", "WDM");
        device.SetText("szHardwareID", name);
        device.SetI32("lAccelerationLevel", 0);   // mixed in software
        device.SetU32("dwMinSecondarySampleRate", 8000);
        device.SetU32("dwMaxSecondarySampleRate", 192000);
    };
    for (const bool isCapture : {false, true}) {
        DxDiagContainer& list = isCapture ? capture : playback;
        // May be -1 when the driver can't list its devices; the loop then does not run, and the
        // fallback below treats it like 0.
        const int count = SDL_GetNumAudioDevices(isCapture ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, isCapture ? 1 : 0);
            DxDiagContainer& device = *list.AddChild(std::to_string(i));
            SetDefaults(device, isCapture ? kCaptureProps : kSoundProps);
            // The name may be null, and the pointer belongs to SDL, so it is turned into a
            // std::string at once. Index 0 is the device marked as default in each direction.
            describe(device, name ? name : "", i == 0, isCapture);
        }
        // A driver that lists no devices (dummy, disk) still plays through its default one.
        if (count <= 0 && !isCapture) {
            DxDiagContainer& device = *list.AddChild("0");
            SetDefaults(device, kSoundProps);
            describe(device, Format("Default Audio Device (%s)", driver ? driver : "none"), true, false);
        }
    }
    // Comes last because the device lists and driver name above are read while audio is running.
    if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

// Builds the top level of the report, giving each gatherer a container of its own to fill. The
// second parameter is unnamed because no signature check is made here, whatever the caller allows.
void GatherSystemFacts(DxDiagContainer& root, bool)
{
    GatherSystemInfo(*root.AddChild("DxDiag_SystemInfo"));
    GatherDisplays(*root.AddChild("DxDiag_DisplayDevices"));
    GatherSound(*root.AddChild("DxDiag_DirectSound"));
    // The other parts of the report: present, with nothing in them here.
    DxDiagContainer& files = *root.AddChild("DxDiag_DirectXFiles");
    files.SetText("szDXFileNotesEnglish", "");
    files.SetText("szDXFileNotesLocalized", "");
    DxDiagContainer& music = *root.AddChild("DxDiag_DirectMusic");
    music.AddChild("DxDiag_DirectMusicPorts");
    DxDiagContainer& input = *root.AddChild("DxDiag_DirectInput");
    // These groups exist without children, so a reader that walks to them by name gets an empty
    // list rather than a missing container.
    for (const char* child : {"DxDiag_DirectInputDevices", "DxDiag_DirectInputGameports", "DxDiag_DirectInputUSBRoot",
                              "DxDiag_DirectInputPS2Devices"})
        input.AddChild(child);
    DxDiagContainer& play = *root.AddChild("DxDiag_DirectPlay");
    for (const char* child : {"DxDiag_DirectPlayApps", "DxDiag_DirectPlaySPs", "DxDiag_DirectPlayAdapters",
                              "DxDiag_DirectPlayVoiceCodecs"})
        play.AddChild(child);
    root.AddChild("DxDiag_DirectShowFilters");
    root.AddChild("DxDiag_SystemDevices");
    root.AddChild("DxDiag_LogicalDisks");
}

} // namespace bx::dxdiag
