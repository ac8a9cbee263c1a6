// The avatar picture through the exports against the HTTPS test service, with the real avatar
// download: the bytes after a login (also while the download runs), the library's copy that
// outlives the client's bytes, a bounded wait, and the file and folder texts per thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"
#include "platform/win32/Synch.h"

using namespace exporttest;

namespace {

std::string Base64(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

class AvatarExports : public ExportSession {
protected:
    void SetUp() override
    {
        // The avatar folder lives in the user's data folder: here, the test's own.
        setenv("XDG_DATA_HOME", (dir.path() / "data").string().c_str(), 1);
        ExportSession::SetUp();
    }
    void TearDown() override
    {
        CHttpPoster::SetTimeoutMs(0);
        // A download still running when the client goes would outlive the client's fields.
        if (client && client->AvatarEvent())
            WaitForSingleObject(client->AvatarEvent(), 20000);
        ExportSession::TearDown();
    }
    void GiveAvatar(const std::string& picture)
    {
        Json::Value file;
        file["name"] = "avatar.png";
        file["data_base64"] = Base64(picture);
        file["avatar_of"] = "harriet";
        service.control("file", file);
    }
    std::string Image()
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(this);
        uint32_t size = 7;
        EXPECT_EQ(QPLGetUserAvatarImage(&bytes, &size), 0);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : "(none)";
    }
};

TEST_F(AvatarExports, ThePictureAfterALoginEvenWhileItsDownloadRuns)
{
    EXPECT_EQ(Image(), "(none)") << "the account has no avatar";
    const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\x7f');
    GiveAvatar(picture);
    Json::Value slow;
    slow["seconds"] = 1;
    service.fault("files", "delay_headers", slow);
    ASSERT_EQ(client->Login(), 0);
    EXPECT_EQ(Image(), picture) << "the export waited for the running download";

    // The program's pointer is the library's copy: the client's bytes may go, it stays.
    const unsigned char* kept = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(QPLGetUserAvatarImage(&kept, &size), 0);
    ASSERT_NE(kept, nullptr);
    client->DownloadAvatarImage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept), size), picture);

    EXPECT_EQ(QPLGetUserAvatarImage(nullptr, &size), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(AvatarExports, AHungDownloadEndsTheWaitAtTheTransportsTimeOut)
{
    GiveAvatar("picture");
    ASSERT_EQ(client->Login(), 0);
    ASSERT_EQ(Image(), "picture");
    // As if a download hung: the event stays reset.
    ResetEvent(client->AvatarEvent());
    CHttpPoster::SetTimeoutMs(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Image(), "(none)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    SetEvent(client->AvatarEvent());
    EXPECT_EQ(Image(), "picture");
}

TEST_F(AvatarExports, FileAndFolderTextsPerThreadAndEmptyWithoutAClient)
{
    GiveAvatar("picture");
    ASSERT_EQ(client->Login(), 0);
    const std::string file = QPLGetUserAvatarImageFilenameA();
    const std::string folder = QPLGetUserAvatarImagePathA();
    EXPECT_NE(folder.find("Velmora\\Tidewell\\Images\\Avatars"), std::string::npos) << folder;
    EXPECT_EQ(file, folder + "\\" + std::to_string(accountID) + ".png");
    EXPECT_EQ(Narrow(QPLGetUserAvatarImageFilenameW()), file);
    EXPECT_EQ(Narrow(QPLGetUserAvatarImagePathW()), folder);

    // Another thread's call leaves this thread's text alone.
    const char* mine = QPLGetUserAvatarImageFilenameA();
    const char* theirs = nullptr;
    std::thread other([&] {
        SetQPLClient(nullptr);
        theirs = QPLGetUserAvatarImageFilenameA();
        EXPECT_STREQ(theirs, "");
        EXPECT_STREQ(QPLGetUserAvatarImagePathA(), "");
        EXPECT_EQ(QPLGetUserAvatarImageFilenameW()[0], u'\0');
        EXPECT_EQ(QPLGetUserAvatarImagePathW()[0], u'\0');
        EXPECT_EQ(Image(), "(none)") << "no client";
    });
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(std::string(mine), file);
}

} // namespace
