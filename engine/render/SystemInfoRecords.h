// The records the system-information collector fills from the diagnostic service: each field
// named after the property it is read from, texts in fixed buffers (terminator included).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// X(kind, name, bytes): U32 and I32 numbers, BOOL truth values (32-bit 0 or 1), U64 numbers
// given as text, TEXT fields of `bytes` bytes.
#define BX_SYSTEM_INFO_FIELDS(X)                                                                                  \
    X(U32, dwOSMajorVersion, 0) X(U32, dwOSMinorVersion, 0) X(U32, dwOSBuildNumber, 0) X(U32, dwOSPlatformID, 0) \
    X(U32, dwDirectXVersionMajor, 0) X(U32, dwDirectXVersionMinor, 0) X(TEXT, szDirectXVersionLetter, 2)          \
    X(BOOL, bDebug, 0) X(BOOL, bNECPC98, 0) X(U64, ullPhysicalMemory, 0) X(U64, ullUsedPageFile, 0)              \
    X(U64, ullAvailPageFile, 0) X(BOOL, bNetMeetingRunning, 0) X(BOOL, bIsD3D8DebugRuntimeAvailable, 0)          \
    X(BOOL, bIsD3DDebugRuntime, 0) X(BOOL, bIsDInput8DebugRuntimeAvailable, 0) X(BOOL, bIsDInput8DebugRuntime, 0) \
    X(BOOL, bIsDMusicDebugRuntimeAvailable, 0) X(BOOL, bIsDMusicDebugRuntime, 0) X(BOOL, bIsDDrawDebugRuntime, 0) \
    X(BOOL, bIsDPlayDebugRuntime, 0) X(BOOL, bIsDSoundDebugRuntime, 0) X(I32, nD3DDebugLevel, 0)                 \
    X(I32, nDDrawDebugLevel, 0) X(I32, nDIDebugLevel, 0) X(I32, nDMusicDebugLevel, 0) X(I32, nDPlayDebugLevel, 0) \
    X(I32, nDSoundDebugLevel, 0) X(I32, nDShowDebugLevel, 0) X(TEXT, szWindowsDir, 260) X(TEXT, szBuildLab, 100) \
    X(TEXT, szDxDiagVersion, 100) X(TEXT, szSetupParamEnglish, 100) X(TEXT, szProcessorEnglish, 200)              \
    X(TEXT, szSystemManufacturerEnglish, 200) X(TEXT, szSystemModelEnglish, 200) X(TEXT, szBIOSEnglish, 200)      \
    X(TEXT, szPhysicalMemoryEnglish, 100) X(TEXT, szCSDVersion, 200) X(TEXT, szDirectXVersionEnglish, 100)        \
    X(TEXT, szDirectXVersionLongEnglish, 100) X(TEXT, szMachineNameLocalized, 200) X(TEXT, szOSLocalized, 100)    \
    X(TEXT, szOSExLocalized, 100) X(TEXT, szOSExLongLocalized, 300) X(TEXT, szLanguagesLocalized, 200)            \
    X(TEXT, szPageFileLocalized, 100) X(TEXT, szTimeLocalized, 100) X(TEXT, szMachineNameEnglish, 200)            \
    X(TEXT, szOSEnglish, 100) X(TEXT, szOSExEnglish, 100) X(TEXT, szOSExLongEnglish, 300)                         \
    X(TEXT, szLanguagesEnglish, 200) X(TEXT, szPageFileEnglish, 100) X(TEXT, szTimeEnglish, 100)

// The display fields come in two lists because DisplayDeviceRecord puts its deinterlaceCaps
// between them, so code that handles a whole display has to walk both. Both expand into one
// struct, so a name may occur in only one of them. Inside a list only block comments work: the
// backslashes join the lines before comments are removed, and a line comment would swallow the
// rest of the list.
#define BX_DISPLAY_FIELDS_1(X)                                                                                    \
    X(TEXT, szDeviceName, 100) X(TEXT, szDescription, 200) X(TEXT, szKeyDeviceID, 200) X(TEXT, szKeyDeviceKey, 200) \
    X(TEXT, szManufacturer, 200) X(TEXT, szChipType, 100) X(TEXT, szDACType, 100) X(TEXT, szRevision, 100)       \
    X(TEXT, szDisplayMemoryLocalized, 100) X(TEXT, szDisplayMemoryEnglish, 100) X(TEXT, szDisplayModeLocalized, 100) \
    X(TEXT, szDisplayModeEnglish, 100) X(U32, dwWidth, 0) X(U32, dwHeight, 0) X(U32, dwBpp, 0)                    \
    X(U32, dwRefreshRate, 0) X(TEXT, szMonitorName, 100) X(TEXT, szMonitorMaxRes, 100) X(TEXT, szDriverName, 100) \
    X(TEXT, szDriverVersion, 100) X(TEXT, szDriverAttributes, 100) X(TEXT, szDriverLanguageEnglish, 100)          \
    X(TEXT, szDriverLanguageLocalized, 100) X(TEXT, szDriverDateEnglish, 100) X(TEXT, szDriverDateLocalized, 100) \
    X(I32, lDriverSize, 0) X(TEXT, szMiniVdd, 100) X(TEXT, szMiniVddDateLocalized, 100)                           \
    X(TEXT, szMiniVddDateEnglish, 100) X(I32, lMiniVddSize, 0) X(TEXT, szVdd, 100) X(BOOL, bCanRenderWindow, 0)   \
    X(BOOL, bDriverBeta, 0) X(BOOL, bDriverDebug, 0) X(BOOL, bDriverSigned, 0) X(BOOL, bDriverSignedValid, 0)    \
    X(U32, dwDDIVersion, 0) X(TEXT, szDDIVersionEnglish, 100) X(TEXT, szDDIVersionLocalized, 100)                 \
    X(U32, iAdapter, 0) X(TEXT, szVendorId, 50) X(TEXT, szDeviceId, 50) X(TEXT, szSubSysId, 50)                   \
    X(TEXT, szRevisionId, 50) X(U32, dwWHQLLevel, 0) X(TEXT, szDeviceIdentifier, 100) X(TEXT, szDriverSignDate, 50) \
    X(BOOL, bNoHardware, 0) X(BOOL, bDDAccelerationEnabled, 0) X(BOOL, b3DAccelerationExists, 0)                  \
    X(BOOL, b3DAccelerationEnabled, 0) X(BOOL, bAGPEnabled, 0) X(BOOL, bAGPExists, 0)                             \
    X(BOOL, bAGPExistenceValid, 0) X(TEXT, szDXVAModes, 100)

// The eleven texts of 3000 bytes and six of 100 make 33600 bytes for this part alone, held in the
// record itself even when the texts are empty. A local DisplayDeviceRecord takes all of that from
// the stack.
#define BX_DISPLAY_FIELDS_2(X)                                                                                    \
    X(TEXT, szDDStatusLocalized, 100) X(TEXT, szDDStatusEnglish, 100) X(TEXT, szD3DStatusLocalized, 100)          \
    X(TEXT, szD3DStatusEnglish, 100) X(TEXT, szAGPStatusLocalized, 100) X(TEXT, szAGPStatusEnglish, 100)          \
    X(TEXT, szNotesLocalized, 3000) X(TEXT, szNotesEnglish, 3000) X(TEXT, szRegHelpText, 3000)                   \
    X(TEXT, szTestResultDDLocalized, 3000) X(TEXT, szTestResultDDEnglish, 3000)                                   \
    X(TEXT, szTestResultD3D7Localized, 3000) X(TEXT, szTestResultD3D7English, 3000)                               \
    X(TEXT, szTestResultD3D8Localized, 3000) X(TEXT, szTestResultD3D8English, 3000)                               \
    X(TEXT, szTestResultD3D9Localized, 3000) X(TEXT, szTestResultD3D9English, 3000)

// The three counts pass 0 as their size only to keep the three-argument form of X; the number
// kinds ignore it.
#define BX_DEINTERLACE_FIELDS(X)                                                                                  \
    X(TEXT, szD3DInputFormat, 100) X(TEXT, szD3DOutputFormat, 100) X(TEXT, szGuid, 100) X(TEXT, szCaps, 100)      \
    X(U32, dwNumPreviousOutputFrames, 0) X(U32, dwNumForwardRefSamples, 0) X(U32, dwNumBackwardRefSamples, 0)

// szDriverPath has 261 bytes, room for 260 characters and the terminator, while path fields such
// as szPath in BX_FILE_FIELDS have 260. Code that fills the fields must therefore take the limit
// from each entry and not from one shared path length.
#define BX_SOUND_FIELDS(X)                                                                                        \
    X(U32, dwDevnode, 0) X(TEXT, szGuidDeviceID, 100) X(TEXT, szHardwareID, 200) X(TEXT, szRegKey, 200)           \
    X(TEXT, szManufacturerID, 100) X(TEXT, szProductID, 100) X(TEXT, szDescription, 200) X(TEXT, szDriverName, 200) \
    X(TEXT, szDriverPath, 261) X(TEXT, szDriverVersion, 100) X(TEXT, szDriverLanguageEnglish, 100)                \
    X(TEXT, szDriverLanguageLocalized, 100) X(TEXT, szDriverAttributes, 100) X(TEXT, szDriverDateEnglish, 60)     \
    X(TEXT, szDriverDateLocalized, 60) X(TEXT, szOtherDrivers, 200) X(TEXT, szProvider, 200) X(TEXT, szType, 100) \
    X(I32, lNumBytes, 0) X(BOOL, bDriverBeta, 0) X(BOOL, bDriverDebug, 0) X(BOOL, bDriverSigned, 0)              \
    X(BOOL, bDriverSignedValid, 0) X(I32, lAccelerationLevel, 0) X(BOOL, bDefaultSoundPlayback, 0)               \
    X(BOOL, bDefaultVoicePlayback, 0) X(BOOL, bVoiceManager, 0) X(BOOL, bEAX20Listener, 0) X(BOOL, bEAX20Source, 0) \
    X(BOOL, bI3DL2Listener, 0) X(BOOL, bI3DL2Source, 0) X(BOOL, bZoomFX, 0) X(U32, dwFlags, 0)                   \
    X(U32, dwMinSecondarySampleRate, 0) X(U32, dwMaxSecondarySampleRate, 0) X(U32, dwPrimaryBuffers, 0)          \
    X(U32, dwMaxHwMixingAllBuffers, 0) X(U32, dwMaxHwMixingStaticBuffers, 0) X(U32, dwMaxHwMixingStreamingBuffers, 0) \
    X(U32, dwFreeHwMixingAllBuffers, 0) X(U32, dwFreeHwMixingStaticBuffers, 0)                                    \
    X(U32, dwFreeHwMixingStreamingBuffers, 0) X(U32, dwMaxHw3DAllBuffers, 0) X(U32, dwMaxHw3DStaticBuffers, 0)    \
    X(U32, dwMaxHw3DStreamingBuffers, 0) X(U32, dwFreeHw3DAllBuffers, 0) X(U32, dwFreeHw3DStaticBuffers, 0)       \
    X(U32, dwFreeHw3DStreamingBuffers, 0) X(U32, dwTotalHwMemBytes, 0) X(U32, dwFreeHwMemBytes, 0)                \
    X(U32, dwMaxContigFreeHwMemBytes, 0) X(U32, dwUnlockTransferRateHwBuffers, 0)                                 \
    X(U32, dwPlayCpuOverheadSwBuffers, 0) X(TEXT, szNotesLocalized, 3000) X(TEXT, szNotesEnglish, 3000)           \
    X(TEXT, szRegHelpText, 3000) X(TEXT, szTestResultLocalized, 3000) X(TEXT, szTestResultEnglish, 3000)

// The fields shared with BX_SOUND_FIELDS have the same names and sizes, but the two records are
// unrelated types. This list has no signature flags, notes or test results, so code written for
// one record does not compile for the other unless it keeps to the shared names.
#define BX_SOUND_CAPTURE_FIELDS(X)                                                                                \
    X(TEXT, szDescription, 200) X(TEXT, szGuidDeviceID, 100) X(TEXT, szDriverName, 200) X(TEXT, szDriverPath, 261) \
    X(TEXT, szDriverVersion, 100) X(TEXT, szDriverLanguageEnglish, 100) X(TEXT, szDriverLanguageLocalized, 100)   \
    X(TEXT, szDriverAttributes, 100) X(TEXT, szDriverDateEnglish, 60) X(TEXT, szDriverDateLocalized, 60)          \
    X(I32, lNumBytes, 0) X(BOOL, bDriverBeta, 0) X(BOOL, bDriverDebug, 0) X(BOOL, bDefaultSoundRecording, 0)     \
    X(BOOL, bDefaultVoiceRecording, 0) X(U32, dwFlags, 0) X(U32, dwFormats, 0)

// The file time is kept as two 32-bit halves. To get one number, widen the high half to 64 bits
// before shifting it by 32, then add the low half: high 1 and low 2 give 4294967298.
#define BX_FILE_FIELDS(X)                                                                                         \
    X(TEXT, szName, 260) X(TEXT, szPath, 260) X(TEXT, szVersion, 50) X(TEXT, szLanguageEnglish, 100)              \
    X(TEXT, szLanguageLocalized, 100) X(U32, dwFileTimeLow, 0) X(U32, dwFileTimeHigh, 0)                          \
    X(TEXT, szDatestampEnglish, 30) X(TEXT, szDatestampLocalized, 30) X(TEXT, szAttributes, 50)                   \
    X(I32, lNumBytes, 0) X(BOOL, bExists, 0) X(BOOL, bBeta, 0) X(BOOL, bDebug, 0) X(BOOL, bObsolete, 0)          \
    X(BOOL, bProblem, 0)

// These texts describe the set of files as a whole; what belongs to a single file is in the
// FileRecord entries of DirectXFilesRecord.
#define BX_DIRECTX_FILES_FIELDS(X) X(TEXT, szDXFileNotesLocalized, 3000) X(TEXT, szDXFileNotesEnglish, 3000)

// The names bAccelerationEnabled and szNotesLocalized carry no hint of the device kind, and other
// lists reuse such names. That works because each list expands inside a struct of its own.
#define BX_MUSIC_FIELDS(X)                                                                                        \
    X(BOOL, bDMusicInstalled, 0) X(TEXT, szGMFilePath, 260) X(TEXT, szGMFileVersion, 100)                         \
    X(BOOL, bAccelerationEnabled, 0) X(BOOL, bAccelerationExists, 0) X(TEXT, szNotesLocalized, 3000)              \
    X(TEXT, szNotesEnglish, 3000) X(TEXT, szRegHelpText, 3000) X(TEXT, szTestResultLocalized, 3000)              \
    X(TEXT, szTestResultEnglish, 3000)

// szGuid has 300 bytes here but 100 in the other lists that have it, so a text copied from a port
// to one of those records needs a length check.
#define BX_MUSIC_PORT_FIELDS(X)                                                                                   \
    X(TEXT, szGuid, 300) X(BOOL, bSoftware, 0) X(BOOL, bKernelMode, 0) X(BOOL, bUsesDLS, 0) X(BOOL, bExternal, 0) \
    X(U32, dwMaxAudioChannels, 0) X(U32, dwMaxChannelGroups, 0) X(BOOL, bDefaultPort, 0) X(BOOL, bOutputPort, 0)  \
    X(TEXT, szDescription, 300)

// The five texts of 3000 bytes and six of 300 make 16800 bytes, which a NetworkRecord holds once.
// The entries in its lists are allocated separately and do not add to its own size.
#define BX_NETWORK_FIELDS(X)                                                                                      \
    X(TEXT, szNetworkNotesLocalized, 3000) X(TEXT, szNetworkNotesEnglish, 3000) X(TEXT, szRegHelpText, 3000)      \
    X(TEXT, szTestResultLocalized, 3000) X(TEXT, szTestResultEnglish, 3000)                                       \
    X(TEXT, szVoiceWizardFullDuplexTestLocalized, 300) X(TEXT, szVoiceWizardHalfDuplexTestLocalized, 300)         \
    X(TEXT, szVoiceWizardMicTestLocalized, 300) X(TEXT, szVoiceWizardFullDuplexTestEnglish, 300)                  \
    X(TEXT, szVoiceWizardHalfDuplexTestEnglish, 300) X(TEXT, szVoiceWizardMicTestEnglish, 300)

// Versions are texts in two languages, so they cannot be compared as numbers without parsing;
// dwDXVer is the only numeric version here.
#define BX_NETWORK_APP_FIELDS(X)                                                                                  \
    X(TEXT, szName, 200) X(TEXT, szGuid, 100) X(TEXT, szExeFile, 100) X(TEXT, szExePath, 260)                     \
    X(TEXT, szExeVersionLocalized, 50) X(TEXT, szExeVersionEnglish, 50) X(TEXT, szLauncherFile, 100)              \
    X(TEXT, szLauncherPath, 260) X(TEXT, szLauncherVersionLocalized, 50) X(TEXT, szLauncherVersionEnglish, 50)    \
    X(BOOL, bRegistryOK, 0) X(BOOL, bProblem, 0) X(BOOL, bFileMissing, 0) X(U32, dwDXVer, 0)

// Close to BX_NETWORK_APP_FIELDS but not interchangeable with it: the name comes in two languages,
// there is one file instead of a program and a launcher, and bInstalled is added.
#define BX_NETWORK_SP_FIELDS(X)                                                                                   \
    X(TEXT, szNameLocalized, 200) X(TEXT, szNameEnglish, 200) X(TEXT, szGuid, 100) X(TEXT, szFile, 100)           \
    X(TEXT, szPath, 260) X(TEXT, szVersionLocalized, 50) X(TEXT, szVersionEnglish, 50) X(BOOL, bRegistryOK, 0)    \
    X(BOOL, bProblem, 0) X(BOOL, bFileMissing, 0) X(BOOL, bInstalled, 0) X(U32, dwDXVer, 0)

// The provider is held as text, not as a pointer or index into NetworkRecord::serviceProviders, so
// finding the matching entry means comparing names of the same language.
#define BX_NETWORK_ADAPTER_FIELDS(X)                                                                              \
    X(TEXT, szAdapterName, 200) X(TEXT, szSPNameEnglish, 200) X(TEXT, szSPNameLocalized, 200) X(TEXT, szGuid, 100) \
    X(U32, dwFlags, 0)

// szDescription has 500 bytes here against 200 or 300 in several other lists, so a buffer sized
// for those can be too small for this one.
#define BX_NETWORK_CODEC_FIELDS(X)                                                                                \
    X(TEXT, szName, 200) X(TEXT, szGuid, 100) X(TEXT, szDescription, 500) X(U32, dwFlags, 0)                      \
    X(U32, dwMaxBitsPerSecond, 0)

// ClsidFilter and ClsidCat lack the sz prefix of the other texts. The spelling follows the
// property that is read, so they must not be renamed to match. The category is stored in every
// filter record; the records are not grouped by it.
#define BX_MEDIA_FILTER_FIELDS(X)                                                                                 \
    X(TEXT, szName, 1024) X(TEXT, szVersion, 32) X(TEXT, ClsidFilter, 300) X(TEXT, szFileName, 260)               \
    X(TEXT, szFileVersion, 32) X(TEXT, szCatName, 1024) X(TEXT, ClsidCat, 300) X(U32, dwInputs, 0)                \
    X(U32, dwOutputs, 0) X(U32, dwMerit, 0)

// A short list, but the record adds a drivers list of its own that a walk over these fields does
// not reach.
#define BX_SYSTEM_DEVICE_FIELDS(X) X(TEXT, szDescription, 500) X(TEXT, szDeviceID, 300)

// Free and maximum space are texts, not byte counts, and have to be parsed before they can be
// compared or added.
#define BX_LOGICAL_DISK_FIELDS(X)                                                                                 \
    X(TEXT, szDriveLetter, 64) X(TEXT, szFreeSpace, 128) X(TEXT, szMaxSpace, 128) X(TEXT, szFileSystem, 128)      \
    X(TEXT, szModel, 512) X(TEXT, szPNPDeviceID, 512) X(U32, dwHardDriveIndex, 0)

// bPollFlags is a truth value in spite of its plural name; it is not a set of bits to be tested
// one by one.
#define BX_INPUT_FIELDS(X)                                                                                        \
    X(BOOL, bPollFlags, 0) X(TEXT, szInputNotesLocalized, 3000) X(TEXT, szInputNotesEnglish, 3000)                \
    X(TEXT, szRegHelpText, 3000)

// Vendor and product are numbers here, while the display list keeps szVendorId and szDeviceId as
// texts, so comparing across the two needs a conversion.
#define BX_INPUT_DEVICE_FIELDS(X)                                                                                 \
    X(TEXT, szInstanceName, 260) X(BOOL, bAttached, 0) X(U32, dwVendorID, 0) X(U32, dwProductID, 0)               \
    X(U32, dwJoystickID, 0) X(U32, dwDevType, 0) X(TEXT, szFFDriverName, 260) X(TEXT, szFFDriverDateEnglish, 260) \
    X(TEXT, szFFDriverVersion, 260) X(I32, lFFDriverSize, 0)

// The fields describe one node only; the tree below it is in InputRelatedDeviceRecord::children.
#define BX_INPUT_RELATED_FIELDS(X)                                                                                \
    X(U32, dwVendorID, 0) X(U32, dwProductID, 0) X(TEXT, szDescription, 260) X(TEXT, szLocation, 260)             \
    X(TEXT, szMatchingDeviceId, 260) X(TEXT, szUpperFilters, 260) X(TEXT, szService, 260)                         \
    X(TEXT, szLowerFilters, 260) X(TEXT, szOEMData, 260) X(TEXT, szFlags1, 260) X(TEXT, szFlags2, 260)

// Turns a list entry into a member by pasting the kind onto the macro name: X(U32, dwWidth, 0)
// becomes BX_FIELD_DECL_U32(dwWidth, 0) and then uint32_t dwWidth = 0;. The paste takes the kind
// as written, so a macro that happens to be called BOOL or TEXT is not expanded first. A new kind
// needs its own BX_FIELD_DECL_ macro, or the record does not compile.
#define BX_FIELD_DECL(kind, name, bytes) BX_FIELD_DECL_##kind(name, bytes)
// The semicolon belongs here because the lists put nothing but spaces between entries. The initial
// 0 cannot be told from a 0 that was read.
#define BX_FIELD_DECL_U32(name, bytes) uint32_t name = 0;
// Signed, so a negative value survives; the file sizes use this kind too and therefore end at
// 2147483647.
#define BX_FIELD_DECL_I32(name, bytes) int32_t name = 0;
// The same type as I32; the separate kind lets another macro passed as X treat truth values
// differently. An unfilled field reads as false, so bRegistryOK says no until it is set.
#define BX_FIELD_DECL_BOOL(name, bytes) int32_t name = 0;
// Memory sizes pass the 32-bit range: 8 GB is 8589934592, whose low 32 bits are all 0.
#define BX_FIELD_DECL_U64(name, bytes) uint64_t name = 0;
// The whole array starts as zeros, so an unfilled text is an empty string. The longest text is one
// less than bytes: szDirectXVersionLetter with 2 holds one letter. The size must be at least 1,
// since an array of 0 bytes is not valid C++.
#define BX_FIELD_DECL_TEXT(name, bytes) char name[bytes] = {};

// Each entry is allocated on its own, so a growing list moves only pointers and a record keeps its
// address while it is being filled. The list owns its records and frees them with itself. A record
// that contains such a list can be moved but not copied.
template <class T>
using RecordList = std::vector<std::unique_ptr<T>>;

// Text sizes that are not multiples of four leave padding: the first five texts take 770 bytes, so
// dwFileTimeLow starts at offset 772. Address the fields by name, not by adding up the sizes in
// the list.
struct FileRecord { BX_FILE_FIELDS(BX_FIELD_DECL) };

// The CPU bit masks are not part of the field list, so code that walks the list has to handle them
// separately. Row 0 is group 0x80000009 and row 15 is 0x80000018. Within a row, bit n is in word n
// / 32 at position n % 32: bit 40 is bit 8 of word 1.
struct SystemInfoRecord {
    BX_SYSTEM_INFO_FIELDS(BX_FIELD_DECL)
    uint32_t extendedCpuFunctionBitmasks[16][4] = {};   // groups 0x80000009.. , bits 0-31 .. 96-127
};

struct DeinterlaceCapsRecord { BX_DEINTERLACE_FIELDS(BX_FIELD_DECL) };

// The member order is list one, the deinterlace entries, list two. Because of the owned entries, a
// display record is handed on by moving it or by reference.
struct DisplayDeviceRecord {
    BX_DISPLAY_FIELDS_1(BX_FIELD_DECL)
    RecordList<DeinterlaceCapsRecord> deinterlaceCaps;
    BX_DISPLAY_FIELDS_2(BX_FIELD_DECL)
};

struct SoundDeviceRecord { BX_SOUND_FIELDS(BX_FIELD_DECL) };
struct SoundCaptureDeviceRecord { BX_SOUND_CAPTURE_FIELDS(BX_FIELD_DECL) };

// The files are owned here and go away with the record; keep no pointer to a FileRecord beyond
// that.
struct DirectXFilesRecord {
    BX_DIRECTX_FILES_FIELDS(BX_FIELD_DECL)
    RecordList<FileRecord> files;
};

struct MusicPortRecord { BX_MUSIC_PORT_FIELDS(BX_FIELD_DECL) };
// An empty ports list is the initial state, so it does not show by itself whether the ports were
// read.
struct MusicRecord {
    BX_MUSIC_FIELDS(BX_FIELD_DECL)
    RecordList<MusicPortRecord> ports;
};

struct NetworkAppRecord { BX_NETWORK_APP_FIELDS(BX_FIELD_DECL) };
struct NetworkSPRecord { BX_NETWORK_SP_FIELDS(BX_FIELD_DECL) };
struct NetworkAdapterRecord { BX_NETWORK_ADAPTER_FIELDS(BX_FIELD_DECL) };
struct NetworkCodecRecord { BX_NETWORK_CODEC_FIELDS(BX_FIELD_DECL) };
// The four lists are independent: no entry points to one in another list, and removing one leaves
// the others as they are.
struct NetworkRecord {
    BX_NETWORK_FIELDS(BX_FIELD_DECL)
    RecordList<NetworkAppRecord> apps;
    RecordList<NetworkSPRecord> serviceProviders;
    RecordList<NetworkAdapterRecord> adapters;
    RecordList<NetworkCodecRecord> voiceCodecs;
};

struct MediaFilterRecord { BX_MEDIA_FILTER_FIELDS(BX_FIELD_DECL) };

struct SystemDeviceRecord {
    BX_SYSTEM_DEVICE_FIELDS(BX_FIELD_DECL)
    RecordList<FileRecord> drivers;
};

// Several disks can list the same driver file, but each then has its own FileRecord, because the
// entries have a single owner.
struct LogicalDiskRecord {
    BX_LOGICAL_DISK_FIELDS(BX_FIELD_DECL)
    RecordList<FileRecord> drivers;
};

struct InputDeviceRecord { BX_INPUT_DEVICE_FIELDS(BX_FIELD_DECL) };
// The record can hold a list of its own type because the vector stores pointers, which need no
// complete type at this point. Destroying a node destroys everything below it. A node has no
// pointer to its parent, so a walk that needs the path must carry it along.
struct InputRelatedDeviceRecord {
    BX_INPUT_RELATED_FIELDS(BX_FIELD_DECL)
    RecordList<InputRelatedDeviceRecord> children;
    RecordList<FileRecord> drivers;
};
struct InputRecord {
    BX_INPUT_FIELDS(BX_FIELD_DECL)
    RecordList<InputDeviceRecord> devices;
    // The three lists share one node type without a field for the kind of connection; only the
    // list a tree hangs in tells that, so it must be remembered when nodes are handed on.
    RecordList<InputRelatedDeviceRecord> gameports;
    RecordList<InputRelatedDeviceRecord> usbRoot;
    RecordList<InputRelatedDeviceRecord> ps2Devices;
};
