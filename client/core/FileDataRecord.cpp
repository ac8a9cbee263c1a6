// File records: descriptions, bytes, digests and the service's properties.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include "client/core/FileDataRecord.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>

#include <cstring>
#include <unordered_map>

#include "client/core/RecordXml.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/PathResolver.h"

namespace {

// Holds a file's bytes and properties, and fills them from memory, from disk or from name and text
// pairs. Bytes enter through SetData, which also sets Size; LoadFromFile goes through it, and
// ComputeMD5 calls LoadFromFile when no bytes are held. Both ApplyProperties forms hand each pair
// to ApplyProperty, which finds the property by name and decides whether an empty or zero value
// may replace the present one.
bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

struct U16Hash {
    size_t operator()(const std::u16string& s) const { return std::hash<std::u16string>()(s); }
};

} // namespace

void FileDataRecord::SetDesc(const char16_t* text)
{
    if (text && *text)
        SetDesc(std::u16string(text));
}

void FileDataRecord::SetDesc(const std::u16string& text)
{
    if (text.empty())
        return;
    Desc = text;
    if (Desc.size() > kMaxDescChars) {
        size_t keep = kMaxDescChars;
        // If the 255th character is a high surrogate, its other half is the 256th and would be cut
        // off, so 254 characters are kept.
        if (IsHighSurrogate(Desc[keep - 1]))
            --keep;
        Desc.resize(keep);
    }
}

void FileDataRecord::SetDownloadURL(const std::u16string& url)
{
    if (!url.empty())
        DownloadURL = url;
}

void FileDataRecord::SetData(const void* bytes, uint32_t length)
{
    // The old bytes go before the new ones are copied, so the argument must not point into m_data.
    m_data.clear();
    m_data.shrink_to_fit();
    if (!bytes || length == 0) {
        Size = 0;
        return;
    }
    const auto* begin = static_cast<const unsigned char*>(bytes);
    // Room for the closing zero byte as well, so that push_back does not reallocate. Ten bytes are
    // held as 11, and GetDataSize takes the one off again.
    m_data.reserve(static_cast<size_t>(length) + 1);
    m_data.assign(begin, begin + length);
    m_data.push_back(0);
    Size = length;
}

int32_t FileDataRecord::LoadFromFile(const std::u16string& path)
{
    const std::string native = ToUtf8(path.c_str());
    if (path.empty() || !bx_exists(native.c_str()))
        return 0;
    // From here on the record changes: a missing path has left it untouched, but a failed read
    // leaves the new name with no bytes and no digest.
    FileName = path;
    MD5.clear();
    SetData(nullptr, 0);
    unsigned char* bytes = nullptr;
    int length = 0;
    if (FAILED(LoadFile(native.c_str(), &bytes, &length)) || !bytes)
        return 0;
    SetData(bytes, static_cast<uint32_t>(length));
    // SetData has made its own copy, so the array from LoadFile can go. An empty file ends with no
    // bytes held and returns 0.
    delete[] bytes;
    return GetData() ? 1 : 0;
}

void FileDataRecord::ComputeMD5()
{
    if (!GetData())
        LoadFromFile(FileName);
    if (GetData())
        MD5 = Md5Hex(GetData(), GetDataSize());
}

std::u16string FileDataRecord::Md5Hex(const void* bytes, size_t length)
{
    static const unsigned char kNothing = 0;
    CryptoPP::Weak::MD5 md5;
    std::string hex;
    // With true the source pumps all its input inside the constructor, so hex is complete on the
    // next line. The source owns the attached filters and deletes them. kNothing gives it a valid
    // address when length is 0.
    CryptoPP::StringSource source(length ? static_cast<const CryptoPP::byte*>(bytes) : &kNothing, length, true,
                                  new CryptoPP::HashFilter(md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex))));
    return ToUtf16(hex.c_str());
}

FileDataRecord::PropertyId FileDataRecord::LookupProperty(const std::u16string& name)
{
    // Built on the first call and shared afterwards. Names must match exactly, including case.
    static const std::unordered_map<std::u16string, PropertyId, U16Hash> kNames = {
        {u"FileName", Prop_FileName}, {u"Desc", Prop_Desc}, {u"FileID", Prop_FileID},
        {u"FileTypeID", Prop_FileTypeID}, {u"Size", Prop_Size}, {u"MD5", Prop_MD5},
        {u"CreateDate", Prop_CreateDate}, {u"OverwriteExisting", Prop_OverwriteExisting},
        {u"AllowPublicAccess", Prop_AllowPublicAccess}, {u"DownloadURL", Prop_DownloadURL},
    };
    const auto it = kNames.find(name);
    return it == kNames.end() ? Prop_None : it->second;
}

void FileDataRecord::ApplyProperty(const std::u16string& name, const std::u16string& text)
{
    switch (LookupProperty(name)) {
    case Prop_FileName:
        if (!text.empty()) FileName = text;
        break;
    case Prop_Desc: SetDesc(text); break;
    case Prop_FileID:
        // A 0 keeps the id already known.
        if (const int32_t id = records::ParseLong(text); id != 0) FileID = static_cast<uint32_t>(id);
        break;
    case Prop_FileTypeID:
        if (const int32_t type = records::ParseLong(text); type != 0) FileTypeID = static_cast<uint32_t>(type);
        break;
    // Taken even when 0, and the held bytes do not change, so Size and GetDataSize can differ
    // afterwards.
    case Prop_Size: Size = static_cast<uint32_t>(records::ParseLong(text)); break;
    case Prop_MD5:
        if (!text.empty()) MD5 = text;
        break;
    case Prop_CreateDate:
        if (!text.empty()) CreateDate = text;
        break;
    case Prop_OverwriteExisting: OverwriteExisting = records::ParseTruth(text); break;
    case Prop_AllowPublicAccess: AllowPublicAccess = records::ParseTruth(text); break;
    case Prop_DownloadURL: SetDownloadURL(text); break;
    case Prop_None: break;
    }
}

void FileDataRecord::ApplyProperties(const Properties& properties)
{
    // A repeated name is applied again, so its last usable value wins, unlike in the bucket form,
    // where the first entry counts.
    for (const auto& [name, text] : properties)
        ApplyProperty(name, text);
}

void FileDataRecord::ApplyProperties(const CPropertyBucket& properties)
{
    records::ForEachFirstEntry(properties, [this](const std::u16string& name, const std::u16string& text) {
        ApplyProperty(name, text);
    });
}
