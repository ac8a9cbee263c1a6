// The user's avatar picture: where its file lives, and its download at most once a day into
// that file and the client's memory.
#include "client/core/QPL_CLIENT.h"

#include "client/core/FileRequestRecord.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Files.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Time.h"

namespace {

// A picture larger than this is no avatar: the download is refused and nothing is kept.
constexpr uint32_t kMaxAvatarBytes = 4u << 20;

int AvatarProgress(uint32_t received, uint32_t expected, double, int)
{
    return received <= kMaxAvatarBytes && expected <= kMaxAvatarBytes ? 1 : 0;
}

// True when the file was last written on today's local date, or when its time cannot be read.
bool WrittenToday(HANDLE file)
{
    FILETIME written{}, local{};
    SYSTEMTIME when{}, today{};
    if (!GetFileTime(file, nullptr, nullptr, &written) || !FileTimeToLocalFileTime(&written, &local) ||
        !FileTimeToSystemTime(&local, &when))
        return true;
    GetLocalTime(&today);
    return when.wYear == today.wYear && when.wMonth == today.wMonth && when.wDay == today.wDay;
}

// The whole file, when it opens and is not larger than the avatar limit.
bool ReadAvatarFile(const std::u16string& path, std::vector<unsigned char>& out)
{
    out.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxAvatarBytes;
    if (ok && size > 0) {
        out.resize(size);
        DWORD got = 0;
        ok = ReadFile(file, out.data(), size, &got, nullptr) && got == size;
    }
    CloseHandle(file);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

void QPL_CLIENT::PrepareAvatarPaths()
{
    m_avatarPath.clear();
    if (m_avatarFolder.empty()) {
        // The all-users folder maps to the user's own data folder: a folder others can write
        // would let them plant the picture the program loads.
        char16_t base[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, base)) && base[0])
            m_avatarFolder = std::u16string(base) + u"\\Velmora\\Tidewell\\Images\\Avatars";
    }
    if (!m_avatarFolder.empty())
        SHCreateDirectoryExA(nullptr, ToUtf8(m_avatarFolder.c_str()).c_str(), nullptr);
    const int32_t accountID = GetUserAccountID();
    const std::u16string fileName =
        accountID == 0 ? std::u16string(u"AvatarImage.jpg") : ToUtf16((std::to_string(static_cast<uint32_t>(accountID)) + ".png").c_str());
    if (!m_avatarFolder.empty())
        m_avatarPath = m_avatarFolder + u"\\" + fileName;

    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    CQPL_PlayerData& character = FindCharacterById(GetPlayerID());
    if (character.HasIdentity()) {
        character.FreeAttachedData();
        character.AvatarFileName = m_avatarPath;
    }
}

int QPL_CLIENT::DownloadAvatarImage()
{
    m_avatarBytes.clear();
    m_avatarBytes.shrink_to_fit();
    int result = 0;
    const std::u16string url = GetAvatarImageURL();
    if (!url.empty() && !m_avatarPath.empty()) {
        bool current = false;
        HANDLE file = CreateFileW(m_avatarPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            current = WrittenToday(file);
            CloseHandle(file);
            if (!current)
                DeleteFileW(m_avatarPath.c_str());
        }
        if (!current) {
            FileRequestRecord request;
            request.URL = url;
            request.Folder = m_avatarFolder;
            request.Destination = m_avatarPath;
            request.ProgressCallback = &AvatarProgress;
            result = DownloadFileFromURL(request);
        }
        if (result == 0 && !ReadAvatarFile(m_avatarPath, m_avatarBytes)) {
            DebugMessage("The avatar picture %s cannot be read or is too large.\n", ToUtf8(m_avatarPath.c_str()).c_str());
            result = -1;
        }
        if (result == 0 && m_avatarBytes.empty())
            result = -1;   // an empty download is no picture
        if (result != 0) {
            m_avatarBytes.clear();
            DeleteFileW(m_avatarPath.c_str());
        }
    }
    // Every path releases whoever waits for the picture.
    if (m_avatarEvent)
        SetEvent(m_avatarEvent);
    return result;
}
