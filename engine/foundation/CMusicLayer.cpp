// Music layers: their attributes and their memory-buffer form.
#include "engine/foundation/CMusicLayer.h"

#include "engine/foundation/MemBuffer.h"
#include "engine/foundation/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Holds a layer's volume and file name and converts them from element texts and to and from a
// memory buffer. SetElement finds the field with SameNoCase, which folds only the letters a to z,
// and stores through the setters. WriteToBuffer and ReadFromBuffer must keep the same order: base
// part, four volume bytes, file name. A layer takes no children, and Save reports E_FAIL.
bool SameNoCase(const BXCHAR* a, const char* b)
{
    if (!a)
        return false;
    for (; *a && *b; ++a, ++b) {
        const int x = (*a >= 'a' && *a <= 'z') ? *a - 'a' + 'A' : *a;
        const int y = (*b >= 'a' && *b <= 'z') ? *b - 'a' + 'A' : *b;
        if (x != y)
            return false;
    }
    return *a == 0 && *b == 0;
}

} // namespace

CMusicLayer::CMusicLayer(float volume, const BXCHAR* fileName)
{
    SetVolume(volume);
    SetFileName(fileName);
}

CMusicLayer::CMusicLayer(const CMusicLayer& other)
    : CDataDefObject(other), m_volume(other.m_volume), m_fileName(other.m_fileName)
{
}

CMusicLayer::~CMusicLayer() = default;

void CMusicLayer::SetVolume(float volume)
{
    m_volume = std::clamp(volume, 0.01f, 1.0f);
}

void CMusicLayer::WriteToBuffer(MemBuffer* buffer)
{
    if (!buffer)
        return;
    CDataDefObject::WriteToBuffer(buffer);
    uint32_t bits = 0;
    // The float's bits are written lowest byte first whatever the machine's byte order: 1.0 is
    // 0x3F800000 and gives 00 00 80 3F.
    std::memcpy(&bits, &m_volume, 4);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    buffer->AddBytes(bytes, 4);
    buffer->AddString(ToUtf8(m_fileName.c_str()));
}

void CMusicLayer::ReadFromBuffer(MemBuffer* buffer)
{
    if (!buffer)
        return;
    CDataDefObject::ReadFromBuffer(buffer);
    unsigned char bytes[4] = {0, 0, 0, 0};
    buffer->GetBytes(bytes, 4);
    // The top byte is widened to unsigned first, since shifting 0x80 or more by 24 would not fit a
    // signed int.
    const uint32_t bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    float volume = 0;
    std::memcpy(&volume, &bits, 4);
    m_volume = volume;
    std::string name;
    buffer->GetString(name);
    m_fileName = ToBxString(name);
}

CDataDefObject* CMusicLayer::FindChild(const BXCHAR*, const BXCHAR*)
{
    return nullptr;
}

int CMusicLayer::AddChild(CDataDefObject*)
{
    return 0;
}

bool CMusicLayer::SetElement(const BXCHAR* name, const BXCHAR* value)
{
    if (SameNoCase(name, "InternalName")) {
        SetName(value);
        return true;
    }
    if (SameNoCase(name, "FileName")) {
        SetFileName(value);
        return true;
    }
    if (SameNoCase(name, "Volume")) {
        // "75" gives 0.75 and "150" is clamped to 1. A null or non-numeric text counts as 0, which
        // SetVolume raises to 0.01.
        const long percent = value ? std::atol(ToUtf8(value).c_str()) : 0;
        SetVolume(static_cast<float>(percent) / 100.0f);
        return true;
    }
    return false;
}

bool CMusicLayer::FinishLoading()
{
    return true;
}

HRESULT CMusicLayer::Save(const BXCHAR*)
{
    return E_FAIL;
}
