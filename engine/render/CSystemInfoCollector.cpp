// The system-information collector: table-driven readers of the diagnostic containers.
#include "engine/render/CSystemInfoCollector.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/win32/CodePage.h"

namespace {

// Walks a tree of DxDiag containers and copies named properties into plain records the collector
// owns. Field tables pair a property name with a kind and a place in the record; ReadFields runs a
// table through ReadField, and ReadList makes one record per child container. Init or
// InitFromContainer must supply m_root first, because the section readers start from it.
// CollectAll then runs the readers that are switched on, and what they fill stays in the members
// for the getters. Container references are released inside the function that obtained them, while
// the provider and root live until the destructor.
enum class FieldKind { U32, I32, BOOL, U64, TEXT };

// One row of a table. The offset is relative to the record type named by BX_RECORD, so a table may
// be applied to that type alone; ReadFields takes a void pointer and the compiler cannot catch a
// mismatch.
struct FieldSpec {
    const char16_t* name;
    FieldKind kind;
    size_t offset;
    size_t bytes;
};

// Turns one list entry into a FieldSpec. The member name doubles as the property name, since u""
// joined to #name gives a UTF-16 literal, so renaming a member also changes which property is
// requested. The size comes from the member itself through sizeof, not from the entry's bytes
// argument.
#define BX_FIELD_SPEC(kind, name, bytes) {u"" #name, FieldKind::kind, offsetof(BX_RECORD, name), sizeof(BX_RECORD::name)},

// BX_RECORD is looked up when the list expands, not when BX_FIELD_SPEC is defined. It therefore
// has to name the right record just before a table and be undefined again before the next one.
#define BX_RECORD SystemInfoRecord
const FieldSpec kSystemInfo[] = {BX_SYSTEM_INFO_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD DisplayDeviceRecord
// The display fields are split in two so that ReadDisplayDevices can read the deinterlace list
// between the halves.
const FieldSpec kDisplay1[] = {BX_DISPLAY_FIELDS_1(BX_FIELD_SPEC)};
const FieldSpec kDisplay2[] = {BX_DISPLAY_FIELDS_2(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD DeinterlaceCapsRecord
const FieldSpec kDeinterlace[] = {BX_DEINTERLACE_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD SoundDeviceRecord
const FieldSpec kSound[] = {BX_SOUND_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD SoundCaptureDeviceRecord
const FieldSpec kCapture[] = {BX_SOUND_CAPTURE_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD FileRecord
const FieldSpec kFile[] = {BX_FILE_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD DirectXFilesRecord
const FieldSpec kDirectXFiles[] = {BX_DIRECTX_FILES_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD MusicRecord
const FieldSpec kMusic[] = {BX_MUSIC_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD MusicPortRecord
const FieldSpec kMusicPort[] = {BX_MUSIC_PORT_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD NetworkRecord
const FieldSpec kNetwork[] = {BX_NETWORK_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD NetworkAppRecord
const FieldSpec kNetworkApp[] = {BX_NETWORK_APP_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD NetworkSPRecord
const FieldSpec kNetworkSP[] = {BX_NETWORK_SP_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD NetworkAdapterRecord
const FieldSpec kNetworkAdapter[] = {BX_NETWORK_ADAPTER_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD NetworkCodecRecord
const FieldSpec kNetworkCodec[] = {BX_NETWORK_CODEC_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD MediaFilterRecord
const FieldSpec kMediaFilter[] = {BX_MEDIA_FILTER_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD SystemDeviceRecord
const FieldSpec kSystemDevice[] = {BX_SYSTEM_DEVICE_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD LogicalDiskRecord
const FieldSpec kLogicalDisk[] = {BX_LOGICAL_DISK_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD InputRecord
const FieldSpec kInput[] = {BX_INPUT_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD InputDeviceRecord
const FieldSpec kInputDevice[] = {BX_INPUT_DEVICE_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD
#define BX_RECORD InputRelatedDeviceRecord
const FieldSpec kInputRelated[] = {BX_INPUT_RELATED_FIELDS(BX_FIELD_SPEC)};
#undef BX_RECORD

// A UTF-16 text into an 8-bit field: cut to the field on a character boundary, terminated.
void CopyText(const char16_t* text, char* field, size_t bytes)
{
    // Without room for a terminator nothing may be written. From here on the field holds a valid
    // string, empty if the text is null, empty or cannot be converted.
    if (bytes == 0) return;
    field[0] = '\0';
    if (!text) return;
    int length = 0;
    while (text[length]) ++length;
    if (length == 0) return;
    // The first call has no output buffer and returns the size needed. Passing the length
    // explicitly leaves the terminator out of that count.
    const int needed = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(text), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return;
    std::string converted(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(text), length, converted.data(), needed, nullptr, nullptr);
    // One byte is held back for the terminator.
    size_t keep = std::min(converted.size(), bytes - 1);
    // A cut may fall inside a UTF-8 sequence, whose continuation bytes look like 10xxxxxx. For
    // bytes 61 62 C3 A9 in a 4-byte field, keep starts at 3; byte 3 is A9, so keep drops to 2,
    // where C3 ends the loop, and "ab" is stored. Text that fits whole skips this.
    if (keep < converted.size())
        while (keep > 0 && (static_cast<unsigned char>(converted[keep]) & 0xC0) == 0x80) --keep;
    std::memcpy(field, converted.data(), keep);
    field[keep] = '\0';
}

// Reads one property into its field by the field's kind; E_INVALIDARG for a property of
// another type.
HRESULT ReadField(IDxDiagContainer* container, const char16_t* name, FieldKind kind, void* field, size_t bytes)
{
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = container->GetProp(name, &value);
    if (FAILED(hr)) return hr;
    hr = S_OK;
    // The variant type must match the kind exactly; nothing is coerced, and on a mismatch the
    // field is left as it was. Only TEXT uses the bytes argument, so the other kinds rely on the
    // member having the width written here.
    switch (kind) {
    case FieldKind::TEXT:
        if (value.vt != VT_BSTR) hr = E_INVALIDARG;
        else CopyText(value.bstrVal, static_cast<char*>(field), bytes);
        break;
    case FieldKind::U32:
        if (value.vt != VT_UI4) hr = E_INVALIDARG;
        else *static_cast<uint32_t*>(field) = value.ulVal;
        break;
    case FieldKind::I32:
        if (value.vt != VT_I4) hr = E_INVALIDARG;
        else *static_cast<int32_t*>(field) = value.lVal;
        break;
    // VARIANT_TRUE is -1, so the value is normalised to 1 in a 32-bit member.
    case FieldKind::BOOL:
        if (value.vt != VT_BOOL) hr = E_INVALIDARG;
        else *static_cast<int32_t*>(field) = value.boolVal ? 1 : 0;
        break;
    case FieldKind::U64:
        if (value.vt != VT_BSTR) {
            hr = E_INVALIDARG;
        } else {
            // 64-bit values arrive as decimal text. The largest has 20 digits, so 31 characters
            // plus the terminator are enough.
            char digits[32];
            CopyText(value.bstrVal, digits, sizeof(digits));
            *static_cast<uint64_t*>(field) = std::strtoull(digits, nullptr, 10);
        }
        break;
    }
    // Frees the string a VT_BSTR value carries, which is why the type mismatches above set hr
    // instead of returning.
    VariantClear(&value);
    return hr;
}

// Reads the table's fields in order; the first failure stops the record, which keeps the rest zero.
template <size_t N>
HRESULT ReadFields(IDxDiagContainer* container, void* record, const FieldSpec (&specs)[N])
{
    // Table order decides how much of a record survives a failure: fields before the failing one
    // are filled, later ones stay untouched.
    for (const FieldSpec& spec : specs) {
        const HRESULT hr = ReadField(container, spec.name, spec.kind, static_cast<char*>(record) + spec.offset, spec.bytes);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// A child container by name (dotted names walk down), one reference for the caller.
HRESULT Child(IDxDiagContainer* parent, const char16_t* name, IDxDiagContainer** out)
{
    *out = nullptr;
    // Lets the section readers pass m_root without testing it themselves.
    if (!parent) return E_POINTER;
    return parent->GetChildContainer(name, out);
}

// One record per child of the container: reader(child, record). Stops at the first failure.
template <class T, class Reader>
HRESULT ReadList(IDxDiagContainer* container, RecordList<T>& list, Reader reader)
{
    if (!container) return E_POINTER;
    DWORD count = 0;
    HRESULT hr = container->GetNumberOfChildContainers(&count);
    if (FAILED(hr)) return hr;
    // Children are reached in two steps, from index to name and from name to container. Records
    // are appended to whatever the list already holds.
    for (DWORD i = 0; i < count; ++i) {
        char16_t name[256];
        hr = container->EnumChildContainerNames(i, name, 256);
        if (FAILED(hr)) return hr;
        IDxDiagContainer* child = nullptr;
        hr = container->GetChildContainer(name, &child);
        if (FAILED(hr)) return hr;
        // The nothrow form turns a failed allocation into E_OUTOFMEMORY; the child must be
        // released by hand on that path. The parentheses after T value-initialise the record.
        std::unique_ptr<T> record(new (std::nothrow) T());
        if (!record) {
            child->Release();
            return E_OUTOFMEMORY;
        }
        // The reader borrows the child, which is released right after, so it must not keep the
        // pointer.
        hr = reader(child, *record);
        // The record is stored before hr is tested, so a device that failed halfway still appears
        // as the last entry with the fields read so far.
        list.push_back(std::move(record));
        child->Release();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// For lists whose children are described by one table alone: finds the container under the parent,
// reads it through ReadList and drops the reference on success and failure alike.
template <class T, size_t N>
HRESULT ReadPlainList(IDxDiagContainer* parent, const char16_t* name, RecordList<T>& list, const FieldSpec (&specs)[N])
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(parent, name, &container);
    if (FAILED(hr)) return hr;
    hr = ReadList(container, list, [&](IDxDiagContainer* child, T& record) { return ReadFields(child, &record, specs); });
    container->Release();
    return hr;
}

// Expects a "Drivers" child and passes on the failure if the lookup fails. Callers for which
// drivers are optional have to probe first, as ReadRelatedDevices does.
HRESULT ReadDrivers(IDxDiagContainer* parent, RecordList<FileRecord>& drivers)
{
    return ReadPlainList(parent, u"Drivers", drivers, kFile);
}

// Reads a device tree depth first: a node's own fields, then its child devices by recursion, then
// its driver files. It has its own loop instead of using ReadList because one child name must be
// skipped.
HRESULT ReadRelatedDevices(IDxDiagContainer* container, RecordList<InputRelatedDeviceRecord>& list)
{
    if (!container) return E_POINTER;
    DWORD count = 0;
    HRESULT hr = container->GetNumberOfChildContainers(&count);
    if (FAILED(hr)) return hr;
    for (DWORD i = 0; i < count; ++i) {
        char16_t name[256];
        hr = container->EnumChildContainerNames(i, name, 256);
        if (FAILED(hr)) return hr;
        // Taken as a device, this node would be read with the wrong table; its parent reads it
        // into record->drivers instead.
        if (std::u16string(name) == u"Drivers") continue;   // the node's own driver files
        IDxDiagContainer* child = nullptr;
        hr = container->GetChildContainer(name, &child);
        if (FAILED(hr)) return hr;
        std::unique_ptr<InputRelatedDeviceRecord> record(new (std::nothrow) InputRelatedDeviceRecord());
        if (!record) {
            child->Release();
            return E_OUTOFMEMORY;
        }
        hr = ReadFields(child, record.get(), kInputRelated);
        if (SUCCEEDED(hr)) hr = ReadRelatedDevices(child, record->children);
        IDxDiagContainer* drivers = nullptr;
        // A probe only: a node without drivers is normal here and must not turn hr into a failure.
        // The reference is dropped at once because ReadDrivers looks the container up again by
        // name.
        if (SUCCEEDED(hr) && SUCCEEDED(child->GetChildContainer(u"Drivers", &drivers))) {
            drivers->Release();
            hr = ReadDrivers(child, record->drivers);
        }
        // As in ReadList, a partly read node is kept before the failure is returned, so the branch
        // read so far stays attached to its parents.
        list.push_back(std::move(record));
        child->Release();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

} // namespace

CSystemInfoCollector::CSystemInfoCollector()
{
    for (int32_t& s : m_switches) s = 1;
}

CSystemInfoCollector::~CSystemInfoCollector()
{
    // Both interfaces must go before CoUninitialize, which may unload the library that implements
    // them.
    if (m_root) m_root->Release();
    if (m_provider) m_provider->Release();
    if (m_comInitialised) CoUninitialize();
}

HRESULT CSystemInfoCollector::Init(bool allowWhqlChecks)
{
    // S_FALSE, for a thread where COM is already initialised, counts as success and also needs its
    // matching CoUninitialize, so the flag is set for it too.
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) return hr;
    m_comInitialised = true;
    void* provider = nullptr;
    hr = CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider, &provider);
    if (FAILED(hr)) return hr;
    if (!provider) return E_POINTER;
    // Stored before Initialize is tried, so that the destructor releases the provider even if a
    // later step fails.
    m_provider = static_cast<IDxDiagProvider*>(provider);
    DXDIAG_INIT_PARAMS params{};
    params.dwSize = 16;
    params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
    params.bAllowWHQLChecks = allowWhqlChecks ? TRUE : FALSE;
    params.pReserved = nullptr;
    hr = m_provider->Initialize(&params);
    if (FAILED(hr)) return hr;
    return m_provider->GetRootContainer(&m_root);
}

HRESULT CSystemInfoCollector::InitFromContainer(IDxDiagContainer* root)
{
    if (!root) return E_POINTER;
    // Taking the new reference before dropping the old one keeps the container alive when the same
    // root is passed again.
    root->AddRef();
    if (m_root) m_root->Release();
    m_root = root;
    return S_OK;
}

void CSystemInfoCollector::SetCollectSwitches(int32_t systemInfo, int32_t systemDevices, int32_t directXFiles,
                                              int32_t displayDevices, int32_t soundDevices,
                                              int32_t soundCaptureDevices, int32_t music, int32_t input,
                                              int32_t network, int32_t mediaFilters, int32_t logicalDisks)
{
    // The array order is the index order CollectAll tests, so a new switch must be added in the
    // same position in both places and in the size of m_switches.
    const int32_t values[11] = {systemInfo, systemDevices, directXFiles, displayDevices, soundDevices,
                                soundCaptureDevices, music, input, network, mediaFilters, logicalDisks};
    std::memcpy(m_switches, values, sizeof(values));
}

HRESULT CSystemInfoCollector::CollectAll()
{
    if (!m_root) return E_INVALIDARG;
    // The readers' results are dropped on purpose of independence: one failing section does not
    // stop the next, and S_OK says nothing about completeness. A caller sees a missing section as
    // a null record or a short list.
    if (m_switches[0]) ReadSystemInfo();
    if (m_switches[1]) ReadSystemDevices();
    if (m_switches[2]) ReadDirectXFiles();
    if (m_switches[3]) ReadDisplayDevices();
    // One reader serves both sound lists, so either switch fills both of them.
    if (m_switches[4] || m_switches[5]) ReadSound();
    if (m_switches[6]) ReadMusic();
    if (m_switches[7]) ReadInput();
    if (m_switches[8]) ReadNetwork();
    if (m_switches[9]) ReadMediaFilters();
    if (m_switches[10]) ReadLogicalDisks();
    return S_OK;
}

HRESULT CSystemInfoCollector::ReadSystemInfo()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_SystemInfo", &container);
    if (FAILED(hr)) return hr;
    // The record becomes the member before it is read, so after a failure GetSystemInfo returns
    // the part that was filled.
    m_systemInfo.reset(new (std::nothrow) SystemInfoRecord());
    if (!m_systemInfo) {
        container->Release();
        return E_OUTOFMEMORY;
    }
    hr = ReadFields(container, m_systemInfo.get(), kSystemInfo);
    static const char16_t* const kParts[] = {u"0_31", u"32_63", u"64_95", u"96_127"};
    // Reads 16 groups of four 32-bit parts, 64 properties in all. The SUCCEEDED tests also skip
    // the loops when the table above failed.
    for (int group = 0; group < 16 && SUCCEEDED(hr); ++group) {
        for (int part = 0; part < 4 && SUCCEEDED(hr); ++part) {
            char name[80];
            // Groups count from function 0x80000009: group 0, part 0 asks for
            // "ExtendedCPUFunctionBitmasks_0x80000009_bits0_31", and group 15 gives 15 + 9 = 24,
            // hence 0x80000018.
            std::snprintf(name, sizeof(name), "ExtendedCPUFunctionBitmasks_0x800000%.2x_bits", group + 9);
            // The name is plain ASCII, so widening it character by character yields valid UTF-16.
            std::u16string wide(name, name + std::strlen(name));
            wide += kParts[part];
            hr = ReadField(container, wide.c_str(), FieldKind::U32, &m_systemInfo->extendedCpuFunctionBitmasks[group][part],
                           sizeof(uint32_t));
        }
    }
    container->Release();
    return hr;
}

HRESULT CSystemInfoCollector::ReadDisplayDevices()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_DisplayDevices", &container);
    if (FAILED(hr)) return hr;
    // The three steps depend on one another through result: if the deinterlace list fails, the
    // second half of the fields is not read, and ReadList stops after this device.
    hr = ReadList(container, m_displayDevices, [](IDxDiagContainer* child, DisplayDeviceRecord& record) {
        HRESULT result = ReadFields(child, &record, kDisplay1);
        if (SUCCEEDED(result)) result = ReadPlainList(child, u"DXVADeinterlaceCaps", record.deinterlaceCaps, kDeinterlace);
        if (SUCCEEDED(result)) result = ReadFields(child, &record, kDisplay2);
        return result;
    });
    container->Release();
    return hr;
}

HRESULT CSystemInfoCollector::ReadSound()
{
    // Both lists are attempted whatever the first returns; if both fail, the playback code is the
    // one reported.
    const HRESULT playback = ReadPlainList(m_root, u"DxDiag_DirectSound.DxDiag_SoundDevices", m_soundDevices, kSound);
    const HRESULT capture =
        ReadPlainList(m_root, u"DxDiag_DirectSound.DxDiag_SoundCaptureDevices", m_soundCaptureDevices, kCapture);
    return FAILED(playback) ? playback : capture;
}

HRESULT CSystemInfoCollector::ReadSystemDevices()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_SystemDevices", &container);
    if (FAILED(hr)) return hr;
    // Drivers are mandatory here: a device whose "Drivers" lookup fails ends the list, though its
    // own fields are kept.
    hr = ReadList(container, m_systemDevices, [](IDxDiagContainer* child, SystemDeviceRecord& record) {
        const HRESULT result = ReadFields(child, &record, kSystemDevice);
        return FAILED(result) ? result : ReadDrivers(child, record.drivers);
    });
    container->Release();
    return hr;
}

HRESULT CSystemInfoCollector::ReadLogicalDisks()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_LogicalDisks", &container);
    if (FAILED(hr)) return hr;
    // Same rule as for system devices: the disk's fields come first, and a failure in its drivers
    // ends the list at that disk.
    hr = ReadList(container, m_logicalDisks, [](IDxDiagContainer* child, LogicalDiskRecord& record) {
        const HRESULT result = ReadFields(child, &record, kLogicalDisk);
        return FAILED(result) ? result : ReadDrivers(child, record.drivers);
    });
    container->Release();
    return hr;
}

HRESULT CSystemInfoCollector::ReadDirectXFiles()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_DirectXFiles", &container);
    if (FAILED(hr)) return hr;
    m_directXFiles.reset(new (std::nothrow) DirectXFilesRecord());
    hr = !m_directXFiles ? E_OUTOFMEMORY : ReadFields(container, m_directXFiles.get(), kDirectXFiles);
    // The files are direct children of this same container, so it has to stay referenced until the
    // list is done. The test also keeps a failed allocation from being dereferenced.
    if (SUCCEEDED(hr))
        hr = ReadList(container, m_directXFiles->files,
                      [](IDxDiagContainer* child, FileRecord& record) { return ReadFields(child, &record, kFile); });
    container->Release();
    return hr;
}

HRESULT CSystemInfoCollector::ReadMusic()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_DirectMusic", &container);
    if (FAILED(hr)) return hr;
    m_music.reset(new (std::nothrow) MusicRecord());
    hr = !m_music ? E_OUTOFMEMORY : ReadFields(container, m_music.get(), kMusic);
    // Can be released early because the ports are found from m_root by a dotted path, not through
    // this container.
    container->Release();
    if (SUCCEEDED(hr)) hr = ReadPlainList(m_root, u"DxDiag_DirectMusic.DxDiag_DirectMusicPorts", m_music->ports, kMusicPort);
    return hr;
}

HRESULT CSystemInfoCollector::ReadNetwork()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_DirectPlay", &container);
    if (FAILED(hr)) return hr;
    m_network.reset(new (std::nothrow) NetworkRecord());
    hr = !m_network ? E_OUTOFMEMORY : ReadFields(container, m_network.get(), kNetwork);
    container->Release();
    // The four lists form a chain in which the first failure leaves the following lists empty,
    // while the network record and the lists already read remain.
    if (SUCCEEDED(hr)) hr = ReadPlainList(m_root, u"DxDiag_DirectPlay.DxDiag_DirectPlayApps", m_network->apps, kNetworkApp);
    if (SUCCEEDED(hr))
        hr = ReadPlainList(m_root, u"DxDiag_DirectPlay.DxDiag_DirectPlaySPs", m_network->serviceProviders, kNetworkSP);
    if (SUCCEEDED(hr))
        hr = ReadPlainList(m_root, u"DxDiag_DirectPlay.DxDiag_DirectPlayAdapters", m_network->adapters, kNetworkAdapter);
    if (SUCCEEDED(hr))
        hr = ReadPlainList(m_root, u"DxDiag_DirectPlay.DxDiag_DirectPlayVoiceCodecs", m_network->voiceCodecs,
                           kNetworkCodec);
    return hr;
}

HRESULT CSystemInfoCollector::ReadMediaFilters()
{
    // There is no enclosing record for this section; the filters go straight into the member list.
    return ReadPlainList(m_root, u"DxDiag_DirectShowFilters", m_mediaFilters, kMediaFilter);
}

HRESULT CSystemInfoCollector::ReadInput()
{
    IDxDiagContainer* container = nullptr;
    HRESULT hr = Child(m_root, u"DxDiag_DirectInput", &container);
    if (FAILED(hr)) return hr;
    m_input.reset(new (std::nothrow) InputRecord());
    hr = !m_input ? E_OUTOFMEMORY : ReadFields(container, m_input.get(), kInput);
    container->Release();
    // The plain device list comes before the three trees, and its failure keeps them from being
    // read.
    if (SUCCEEDED(hr))
        hr = ReadPlainList(m_root, u"DxDiag_DirectInput.DxDiag_DirectInputDevices", m_input->devices, kInputDevice);
    // Pairs a dotted path with the list it fills, so that the three device trees share one loop
    // around ReadRelatedDevices.
    struct Tree {
        const char16_t* name;
        RecordList<InputRelatedDeviceRecord>* list;
    };
    for (const Tree& tree : {Tree{u"DxDiag_DirectInput.DxDiag_DirectInputGameports", &m_input->gameports},
                             Tree{u"DxDiag_DirectInput.DxDiag_DirectInputUSBRoot", &m_input->usbRoot},
                             Tree{u"DxDiag_DirectInput.DxDiag_DirectInputPS2Devices", &m_input->ps2Devices}}) {
        // Catches a failure from the steps before the loop as well as from the previous tree; hr
        // then leaves the function unchanged.
        if (FAILED(hr)) break;
        IDxDiagContainer* root = nullptr;
        hr = Child(m_root, tree.name, &root);
        if (FAILED(hr)) break;
        hr = ReadRelatedDevices(root, *tree.list);
        root->Release();
    }
    return hr;
}
