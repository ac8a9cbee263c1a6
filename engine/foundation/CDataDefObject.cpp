// Data-definition objects: identity fields, their buffer form and the factory hook.
#include "engine/foundation/CDataDefObject.h"

#include <atomic>

#include "engine/foundation/MemBuffer.h"
#include "engine/foundation/XmlText.h"

namespace {

// Keeps the identity fields of data-defined objects and moves them to and from a buffer: texts as
// 8-bit strings whatever the width of BXCHAR, numbers as four bytes. Nothing in the buffer names a
// field, so the order in WriteToBuffer and ReadFromBuffer has to change together. The factory
// pointer is shared by the whole process and atomic, so one thread can install it while others
// fetch it.
std::atomic<DataDefObjectFactory> g_factory{nullptr};

void WriteText(MemBuffer* buffer, const BXString& text) { buffer->AddString(XmlTextFrom(text)); }

BXString ReadText(MemBuffer* buffer)
{
    std::string s;
    buffer->GetString(s);
    return BxTextFromXml(s);
}

void WriteInt32(MemBuffer* buffer, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    // Shifting the unsigned value fixes the byte order on every machine: 0x01020304 goes out as 04
    // 03 02 01.
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    buffer->AddBytes(bytes, 4);
}

int32_t ReadInt32(MemBuffer* buffer)
{
    // Zeroed so that a byte GetBytes leaves unset counts as 0.
    unsigned char bytes[4] = {};
    buffer->GetBytes(bytes, 4);
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24);
}

} // namespace

void SetDataDefObjectFactory(DataDefObjectFactory factory) { g_factory.store(factory); }
DataDefObjectFactory GetDataDefObjectFactory() { return g_factory.load(); }

CDataDefObject::CDataDefObject() = default;

// The base is built afresh, since references held on the source are not references to the copy;
// the lock mode is not taken over either.
CDataDefObject::CDataDefObject(const CDataDefObject& other) : CCoreRefCount() { CopyFields(other); }

CDataDefObject::~CDataDefObject() = default;

void CDataDefObject::CopyFields(const CDataDefObject& other)
{
    if (&other == this) return;
    m_name = other.m_name;
    m_userValue = other.m_userValue;
    m_elementName = other.m_elementName;
    m_typeId = other.m_typeId;
    m_sourceFile = other.m_sourceFile;
    m_fromMods = other.m_fromMods;
    m_fileHash = other.m_fileHash;
}

void CDataDefObject::SetName(const BXCHAR* name, bool force)
{
    // A null name stores the empty text, after which an unforced call can set the name again.
    if (force || m_name.empty()) m_name = name ? name : BXTEXT("");
}

void CDataDefObject::WriteToBuffer(MemBuffer* buffer)
{
    if (!buffer) return;
    WriteText(buffer, m_name);
    WriteText(buffer, m_elementName);
    WriteText(buffer, m_sourceFile);
    WriteText(buffer, m_fileHash);
    WriteInt32(buffer, m_fromMods);
    WriteInt32(buffer, m_userValue);
    WriteInt32(buffer, m_typeId);
}

void CDataDefObject::ReadFromBuffer(MemBuffer* buffer)
{
    if (!buffer) return;
    m_name = ReadText(buffer);
    m_elementName = ReadText(buffer);
    m_sourceFile = ReadText(buffer);
    m_fileHash = ReadText(buffer);
    m_fromMods = ReadInt32(buffer);
    m_userValue = ReadInt32(buffer);
    m_typeId = ReadInt32(buffer);
}

int CDataDefObject::OnNotify(DWORD code, void* data)
{
    (void)code;
    (void)data;
    return 0;
}

void CDataDefObject::OnReserved() {}
