// The user's avatar picture through the exports: its bytes (waiting for a download that runs),
// and the names of its file and folder.
#include "client/api/AvatarExports.h"

#include <mutex>
#include <string>
#include <vector>

#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Synch.h"

namespace {

// The copy handed out last: the client's own bytes go with its next download, so the program
// gets bytes the library keeps until the export is called again.
std::mutex g_imageLock;
std::vector<unsigned char> g_image;

// One text per export and thread: a call on another thread never rewrites the text this one
// was handed.
thread_local std::string t_fileNameA;
thread_local std::u16string t_fileNameW;
thread_local std::string t_folderA;
thread_local std::u16string t_folderW;

std::u16string FileName()
{
    QPL_CLIENT* client = GetQPLClient();
    return client ? client->GetAvatarImagePath() : std::u16string();
}

std::u16string Folder()
{
    QPL_CLIENT* client = GetQPLClient();
    return client ? client->GetAvatarFolder() : std::u16string();
}

} // namespace

void ReleaseAvatarImageCopy()
{
    std::lock_guard<std::mutex> hold(g_imageLock);
    g_image.clear();
    g_image.shrink_to_fit();
}

QPL_API int32_t QPLGetUserAvatarImage(const unsigned char** image, uint32_t* size)
{
    if (image)
        *image = nullptr;
    if (size)
        *size = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!image || !size || !client || !client->IsLoggedIn())
        return 0;
    // A download that hangs must not hang the program: the wait ends with the transport's
    // time-out, and the picture is simply not there yet.
    const DWORD waitMs = static_cast<DWORD>(CHttpPoster::GetTimeoutMs());
    if (client->AvatarEvent() && WaitForSingleObject(client->AvatarEvent(), waitMs) != WAIT_OBJECT_0) {
        TimeStampedDebugMessage("QPLGetUserAvatarImage: the avatar download did not finish within %lu ms",
                                static_cast<unsigned long>(waitMs));
        return 0;
    }
    std::lock_guard<std::mutex> hold(g_imageLock);
    g_image = client->GetAvatarImage();
    if (!g_image.empty()) {
        *image = g_image.data();
        *size = static_cast<uint32_t>(g_image.size());
    }
    return 0;
}

QPL_API const char* QPLGetUserAvatarImageFilenameA(void)
{
    t_fileNameA = ToUtf8(FileName().c_str());
    return t_fileNameA.c_str();
}
QPL_API const char16_t* QPLGetUserAvatarImageFilenameW(void)
{
    t_fileNameW = FileName();
    return t_fileNameW.c_str();
}
QPL_API const char* QPLGetUserAvatarImagePathA(void)
{
    t_folderA = ToUtf8(Folder().c_str());
    return t_folderA.c_str();
}
QPL_API const char16_t* QPLGetUserAvatarImagePathW(void)
{
    t_folderW = Folder();
    return t_folderW.c_str();
}
