// The library's record of a file kept on the online service: its identity and properties as
// the service reports them and, for an upload, its bytes in memory with their MD5 digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CPropertyBucket;

class FileDataRecord {
public:
    static constexpr size_t kMaxDescChars = 255;

    // Property numbers of ApplyProperties; 0 for an empty or unknown name.
    enum PropertyId : int32_t {
        Prop_None = 0, Prop_FileName = 1, Prop_Desc = 2, Prop_FileID = 3, Prop_FileTypeID = 4, Prop_Size = 5,
        Prop_MD5 = 6, Prop_CreateDate = 7, Prop_OverwriteExisting = 8, Prop_AllowPublicAccess = 9,
        Prop_DownloadURL = 10,
    };
    using Properties = std::vector<std::pair<std::u16string, std::u16string>>;

    std::u16string FileName;    // for an upload read from disk, its full path
    std::u16string Desc;        // at most kMaxDescChars characters (set it through SetDesc)
    uint32_t FileID = 0;
    uint32_t FileTypeID = 0;    // 2 a saved-game file, 4 a crash report, 5 an image
    uint32_t Size = 0;          // the file's length as the service or SetData/LoadFromFile gave it
    std::u16string MD5;         // 32 uppercase hexadecimal digits
    std::u16string CreateDate;  // the service's text
    int32_t OverwriteExisting = 1;
    int32_t AllowPublicAccess = 0;
    std::u16string DownloadURL;

    // Null or "" changes nothing; otherwise Desc takes the text cut to its first 255
    // characters (one fewer when that would split a surrogate pair).
    void SetDesc(const char16_t* text);
    void SetDesc(const std::u16string& text);
    // "" changes nothing.
    void SetDownloadURL(const std::u16string& url);
    // Replaces the bytes by a copy (null or 0 bytes: none) and sets Size to their length.
    void SetData(const void* bytes, uint32_t length);
    // The bytes held (followed by one zero byte), or null; GetDataSize is their length, which
    // readers of the bytes use (Size may have come from the service).
    const unsigned char* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    uint32_t GetDataSize() const { return m_data.empty() ? 0 : static_cast<uint32_t>(m_data.size() - 1); }

    // 0 when the path does not exist. Otherwise FileName becomes the path, MD5 is emptied and
    // the whole file is read as the bytes (none, Size 0, when it is empty or unreadable);
    // non-zero when it was read.
    int32_t LoadFromFile(const std::u16string& path);
    // Reads FileName first when no bytes are held; then MD5 becomes the digest of the bytes,
    // or stays as it was when there are none.
    void ComputeMD5();
    // Each (name, text) in order by its number; see PropertyId. FileID and FileTypeID only
    // when not 0, Size always, texts only when not empty, flags by their first character.
    void ApplyProperties(const Properties& properties);
    // The bucket's entries in key order, the first of a repeated name only.
    void ApplyProperties(const CPropertyBucket& properties);

    static PropertyId LookupProperty(const std::u16string& name);
    // MD5 of the bytes as 32 uppercase hexadecimal digits ("" has one too).
    static std::u16string Md5Hex(const void* bytes, size_t length);

private:
    void ApplyProperty(const std::u16string& name, const std::u16string& text);

    std::vector<unsigned char> m_data;   // the bytes and one zero byte; empty when none
};
