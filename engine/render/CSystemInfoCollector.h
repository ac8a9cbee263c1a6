// Collects the description of the machine (system, display and sound devices, and the other
// parts of the DirectX diagnostic report) from the diagnostic service into owned records.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/SystemInfoRecords.h"
#include "platform/dxdiag/DxDiag.h"

class CSystemInfoCollector {
public:
    // Every collect switch on, nothing read.
    CSystemInfoCollector();
    ~CSystemInfoCollector();
    CSystemInfoCollector(const CSystemInfoCollector&) = delete;
    CSystemInfoCollector& operator=(const CSystemInfoCollector&) = delete;

    // COM, the provider and its root container; the first failing code, E_POINTER when the
    // provider could not be made.
    HRESULT Init(bool allowWhqlChecks);
    // Reads from another source of the same containers (one reference kept) instead of the
    // provider; E_POINTER without one.
    HRESULT InitFromContainer(IDxDiagContainer* root);
    // The eleven switches in this order: system information, system devices, DirectX files,
    // display devices, sound devices, sound capture devices, music, input, network, media
    // filters, logical disks.
    void SetCollectSwitches(int32_t systemInfo, int32_t systemDevices, int32_t directXFiles, int32_t displayDevices,
                            int32_t soundDevices, int32_t soundCaptureDevices, int32_t music, int32_t input,
                            int32_t network, int32_t mediaFilters, int32_t logicalDisks);
    // Runs the readers whose switch is on; E_INVALIDARG before a successful Init, else 0.
    HRESULT CollectAll();

    const SystemInfoRecord* GetSystemInfo() const { return m_systemInfo.get(); }
    const RecordList<DisplayDeviceRecord>& GetDisplayDevices() const { return m_displayDevices; }
    const RecordList<SoundDeviceRecord>& GetSoundDevices() const { return m_soundDevices; }
    const RecordList<SoundCaptureDeviceRecord>& GetSoundCaptureDevices() const { return m_soundCaptureDevices; }
    const RecordList<SystemDeviceRecord>& GetSystemDevices() const { return m_systemDevices; }
    const DirectXFilesRecord* GetDirectXFiles() const { return m_directXFiles.get(); }
    const MusicRecord* GetMusic() const { return m_music.get(); }
    const InputRecord* GetInput() const { return m_input.get(); }
    const NetworkRecord* GetNetwork() const { return m_network.get(); }
    const RecordList<MediaFilterRecord>& GetMediaFilters() const { return m_mediaFilters; }
    const RecordList<LogicalDiskRecord>& GetLogicalDisks() const { return m_logicalDisks; }

private:
    HRESULT ReadSystemInfo();
    HRESULT ReadSystemDevices();
    HRESULT ReadDirectXFiles();
    HRESULT ReadDisplayDevices();
    HRESULT ReadSound();
    HRESULT ReadMusic();
    HRESULT ReadInput();
    HRESULT ReadNetwork();
    HRESULT ReadMediaFilters();
    HRESULT ReadLogicalDisks();

    int32_t m_switches[11];
    IDxDiagProvider* m_provider = nullptr;   // one reference
    IDxDiagContainer* m_root = nullptr;      // one reference
    bool m_comInitialised = false;
    std::unique_ptr<SystemInfoRecord> m_systemInfo;
    RecordList<SystemDeviceRecord> m_systemDevices;
    std::unique_ptr<DirectXFilesRecord> m_directXFiles;
    RecordList<DisplayDeviceRecord> m_displayDevices;
    RecordList<SoundDeviceRecord> m_soundDevices;
    RecordList<SoundCaptureDeviceRecord> m_soundCaptureDevices;
    std::unique_ptr<MusicRecord> m_music;
    std::unique_ptr<InputRecord> m_input;
    std::unique_ptr<NetworkRecord> m_network;
    RecordList<MediaFilterRecord> m_mediaFilters;
    RecordList<LogicalDiskRecord> m_logicalDisks;
};

// The installed DirectX version: packed as (major * 256 + minor) * 256 + letter ('a' = 1,
// none = 0) and as "%d.%d" or "%d.%d%c" cut to capacity; either output may be null. Asks the
// diagnostic service first, then the version information of the system folder's files.
HRESULT GetDirectXVersion(DWORD* packed, char* text, int capacity);
// The file-version way alone, over the files of folder (the system folder for the above).
HRESULT GetDirectXVersionFromFiles(const char* folder, DWORD* packed, char* text, int capacity);
// The packed value and text of a version ('C' counts as 'c'; a letter outside a..z as none).
void FormatDirectXVersion(int major, int minor, char letter, DWORD* packed, char* text, int capacity);
