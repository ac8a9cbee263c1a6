// Render-target sets of the effect-script engine and the texture format names.
#include "engine/scene/CDXSASRenderTargetSet.h"

#include <new>

#include "engine/render/CDrawManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/scene/CDXSASTexture.h"
#include "engine/scene/DXSASUtility.h"

namespace {
// Keeps counted references to the textures in the device's colour slots and to one depth surface,
// and separately turns format names into Direct3D 9 format numbers. The constructor fixes the slot
// count from the draw manager's device caps, so the manager must exist before a set is made.
// Setters add a reference, getters add one for the caller, and CopyFrom builds on the getters by
// storing the references they return. The destructor drops what is left through ReleaseTargets.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    // The first character lands in the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. The casts
    // through uint8_t keep a negative char from spreading its sign into the higher bytes.
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

struct FormatName {
    const char* name;
    uint32_t format;
};
// In the order they are compared.
constexpr FormatName kFormats[] = {
    {"R8G8B8", 20}, {"A8R8G8B8", 21}, {"X8R8G8B8", 22}, {"R5G6B5", 23}, {"X1R5G5B5", 24}, {"A1R5G5B5", 25},
    {"A4R4G4B4", 26}, {"R3G3B2", 27}, {"A8", 28}, {"A8R3G3B2", 29}, {"X4R4G4B4", 30}, {"A2B10G10R10", 31},
    {"A8B8G8R8", 32}, {"X8B8G8R8", 33}, {"G16R16", 34}, {"A2R10G10B10", 35}, {"A16B16G16R16", 36}, {"A8P8", 40},
    {"P8", 41}, {"L8", 50}, {"A8L8", 51}, {"A4L4", 52}, {"V8U8", 60}, {"L6V5U5", 61}, {"X8L8V8U8", 62},
    {"Q8W8V8U8", 63}, {"V16U16", 64}, {"A2W10V10U10", 67}, {"UYVY", FourCC('U', 'Y', 'V', 'Y')},
    {"YUY2", FourCC('Y', 'U', 'Y', '2')}, {"DXT1", FourCC('D', 'X', 'T', '1')}, {"DXT2", FourCC('D', 'X', 'T', '2')},
    {"DXT3", FourCC('D', 'X', 'T', '3')}, {"DXT4", FourCC('D', 'X', 'T', '4')}, {"DXT5", FourCC('D', 'X', 'T', '5')},
    {"D16LOCKABLE", 70}, {"D32", 71}, {"D15S1", 73}, {"D24S8", 75}, {"D24X8", 77}, {"D24X4S4", 79}, {"D16", 80},
    {"L16", 81}, {"VERTEXDATA", 100}, {"INDEX16", 101}, {"INDEX32", 102}, {"Q16W16V16U16", 110},
    {"MULTI2ARGB8", FourCC('M', 'E', 'T', '1')}, {"R16F", 111}, {"G16R16F", 112}, {"A16B16G16R16F", 113},
    {"R32F", 114}, {"G32R32F", 115}, {"A32B32G32R32F", 116}, {"CxV8U8", 117},
};
// An entry added to or removed from the table fails the build until this number is changed too.
static_assert(sizeof kFormats / sizeof kFormats[0] == 55);
} // namespace

uint32_t GetDXSASTextureFormatFromString(const char* name)
{
    if (!name) return 0;
    for (const FormatName& f : kFormats)
        if (DXSASEqualNoCase(name, f.name)) return f.format;
    return 0;
}

CDXSASRenderTargetSet::CDXSASRenderTargetSet()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) {
        WriteDebugLogMessage("CDXSASRenderTargetSet ERROR: Set created while draw manager was NULL, this set will be empty");
        return;
    }
    m_slotCount = manager->GetDeviceCaps().NumSimultaneousRTs;
    if (m_slotCount == 0) {
        WriteDebugLogMessage("CDXSASRenderTargetSet ERROR: Device does not support multiple render targets.");
        return;
    }
    try {
        m_targets.assign(m_slotCount, nullptr);
        // Set only after the allocation. If that throws, m_slotCount keeps the device's number, so
        // m_hasArray and not the count tells whether slots exist.
        m_hasArray = true;
    } catch (const std::bad_alloc&) {
        WriteDebugLogMessage("CDXSASRenderTargetSet ERROR: Could not allocate memory for texture target list - out of memory");
    }
}

CDXSASRenderTargetSet::~CDXSASRenderTargetSet() { ReleaseTargets(); }

int32_t CDXSASRenderTargetSet::SetTextureTarget(uint32_t slot, CDXSASTexture* texture)
{
    if (!m_hasArray) {
        WriteDebugLogMessage("CDXSASRenderTargetSet ERROR: SetTextureTarget failed because texture target array is NULL");
        return 0;
    }
    if (slot >= m_slotCount) {
        WriteDebugLogMessage("CDXSASRenderTargetSet ERROR: Invalid target index passed to SetTextureTarget");
        return 0;
    }
    // Added before the old reference is released, so setting the texture a slot already holds
    // cannot drop its last reference in between. A null texture empties the slot.
    if (texture) texture->AddRef();
    if (m_targets[slot]) m_targets[slot]->Release();
    m_targets[slot] = texture;
    return 1;
}

CDXSASTexture* CDXSASRenderTargetSet::GetTextureTarget(uint32_t slot)
{
    if (!m_hasArray) {
        WriteDebugLogMessage("CDXSASRenderTargetSet ERROR: GetTextureTarget failed because texture target array is NULL");
        return nullptr;
    }
    if (slot >= m_slotCount || !m_targets[slot]) return nullptr;
    m_targets[slot]->AddRef();
    return m_targets[slot];
}

void CDXSASRenderTargetSet::SetDepthTarget(CSurfaceWrapper* depth)
{
    if (depth) depth->AddRef();
    if (m_depth) m_depth->Release();
    m_depth = depth;
}

CSurfaceWrapper* CDXSASRenderTargetSet::GetDepthTarget()
{
    if (m_depth) m_depth->AddRef();
    return m_depth;
}

void CDXSASRenderTargetSet::CopyFrom(CDXSASRenderTargetSet* other)
{
    // Runs over this set's own slots. A source with fewer slots returns null for the indexes it
    // lacks, so those are emptied here; further slots of a larger source are ignored.
    for (uint32_t i = 0; i < m_targets.size(); ++i) {
        CDXSASTexture* t = other ? other->GetTextureTarget(i) : nullptr;
        // The new reference is already held at this point, so copying a set onto itself does not
        // free a texture.
        if (m_targets[i]) m_targets[i]->Release();
        m_targets[i] = t;   // the reference GetTextureTarget added
    }
    CSurfaceWrapper* depth = other ? other->GetDepthTarget() : nullptr;
    if (m_depth) m_depth->Release();
    m_depth = depth;
}

void CDXSASRenderTargetSet::ReleaseTargets()
{
    if (m_depth) m_depth->Release();
    m_depth = nullptr;
    // The slots stay and are only nulled, so the set can be filled again and a second call
    // releases nothing.
    for (CDXSASTexture*& t : m_targets) {
        if (t) t->Release();
        t = nullptr;
    }
}
