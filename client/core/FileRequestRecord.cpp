// Download requests: destinations, the bytes held and the default progress reporter.
#include "client/core/FileRequestRecord.h"

#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Both slashes count because the same test serves URLs, where '/' divides, and Windows paths,
// where either may.
bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// A colon counts as a folder part, so a name with a drive such as "D:map.zip" is used as given and
// not joined behind Folder.
bool HasFolderPart(const std::u16string& name)
{
    for (char16_t c : name)
        if (IsSeparator(c) || c == u':')
            return true;
    return false;
}

std::u16string JoinFolder(const std::u16string& folder, const std::u16string& name)
{
    std::u16string path = folder;
    // back() needs a non-empty folder, which both callers check before joining. "C:\Maps" and
    // "C:\Maps\" both give "C:\Maps\a.zip".
    if (!IsSeparator(path.back()))
        path += u'\\';
    return path + name;
}

std::u16string TextOf(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

FileRequestRecord::~FileRequestRecord()
{
    FreeData();
}

void FileRequestRecord::FreeData()
{
    CHttpPoster::FreeDownloadedBlock(m_data);
    // Cleared so that a later call, such as the destructor's after Reset, does not free the same
    // block twice.
    m_data = nullptr;
    m_dataSize = 0;
}

void FileRequestRecord::Reset()
{
    URL.clear();
    Folder.clear();
    Destination.clear();
    FreeData();
    FirstFlag = 1;
    SecondFlag = 1;
    Number = 0;
    ProgressCallback = &DefaultProgress;
}

void FileRequestRecord::FromRequest(const _QPL_FileRequestExW* request)
{
    if (!request)
        return;
    // Bytes kept from an earlier download would make GetData return them instead of reading the
    // new file.
    FreeData();
    if (const std::u16string url = TextOf(request->URL); !url.empty())
        URL = url;
    if (const std::u16string folder = TextOf(request->Folder); !folder.empty())
        Folder = folder;
    // The name the server's address suggests goes into the folder, never beside the program.
    Destination.clear();
    // URL and Folder may still be those of an earlier request if this one left them out. With
    // Folder "C:\Maps" and a URL ending in "/arena.zip" this gives "C:\Maps\arena.zip".
    if (const std::u16string name = SafeNameFromURL(URL); !name.empty() && !Folder.empty())
        Destination = JoinFolder(Folder, name);
    // Comes after the name from the URL so that an explicit FileName replaces it, while an empty
    // one leaves it standing. Folder must already be set, as a bare name is joined to it.
    SetDestination(TextOf(request->FileName));
    SecondFlag = request->Reserved != 0 ? static_cast<int32_t>(request->Reserved) : 1;
    Number = static_cast<int32_t>(request->Reserved2);
    ProgressCallback = request->ProgressCallback;
}

void FileRequestRecord::SetDestination(const std::u16string& name)
{
    if (name.empty())
        return;
    if (HasFolderPart(name) || Folder.empty()) {
        Destination = name;
        return;
    }
    Destination = JoinFolder(Folder, name);
}

void FileRequestRecord::AdoptData(void* block, uint32_t length)
{
    // The earlier block is released first, so the caller must not pass the block already held.
    FreeData();
    m_data = block;
    m_dataSize = block ? length : 0;
}

void* FileRequestRecord::GetData(uint32_t* size)
{
    if (size)
        *size = 0;
    if (!m_data && WritesToFile()) {
        unsigned char* bytes = nullptr;
        int length = 0;
        if (SUCCEEDED(LoadFile(ToUtf8(Destination.c_str()).c_str(), &bytes, &length)) && bytes) {
            // The caller frees the result through the transport's pool, so the bytes of LoadFile's
            // new[] buffer are copied into a pool block.
            m_data = CHttpPoster::CopyToDownloadedBlock(bytes, static_cast<uint32_t>(length));
            m_dataSize = m_data ? static_cast<uint32_t>(length) : 0;
        }
        delete[] bytes;
    }
    void* data = m_data;
    if (size)
        *size = m_dataSize;
    // Ownership passes to the caller here; forgetting the block keeps the destructor from freeing
    // it. GetDataSize answers 0 from now on.
    m_data = nullptr;
    m_dataSize = 0;
    return data;
}

std::u16string FileRequestRecord::SafeNameFromURL(const std::u16string& url)
{
    size_t start = url.size();
    // Without a separator start reaches 0 and the whole text is the name; a URL ending in '/'
    // gives an empty one.
    while (start > 0 && !IsSeparator(url[start - 1]))
        --start;
    std::u16string name = url.substr(start);
    if (name == u"." || name == u"..")
        name.clear();
    // A drive prefix or a control character would take the name out of its folder or the
    // file system's good graces.
    for (char16_t& c : name)
        if (c == u':' || c < 32)
            c = u'_';
    return name;
}

std::u16string FileRequestRecord::ProgressLine(uint32_t received, uint32_t expected)
{
    char line[96];
    if (expected == 0)
        std::snprintf(line, sizeof line, "%u bytes received\n", received);
    else
        std::snprintf(line, sizeof line, "%u out of %u bytes (%u %% complete)\n", received, expected,
                      static_cast<uint32_t>(uint64_t(received) * 100u / expected));
    return ToUtf16(line);
}

int FileRequestRecord::DefaultProgress(uint32_t received, uint32_t expected, double, int)
{
    std::u16string line = ProgressLine(received, expected);
    line.pop_back();   // the debugger output ends the line itself
    ConsoleDebugMessage(u"%s", line.c_str());
    return 1;
}
