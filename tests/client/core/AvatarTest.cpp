// The avatar picture against the HTTPS test service: its file's name and folder, today's file
// reused, another day's replaced, failed, empty and oversized downloads leaving nothing, and
// the avatar event signalled on every path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ClientTestSupport.h"
#include "HttpPosterSupport.h"
#include "client/core/CHttpPoster.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Synch.h"

using namespace clienttest;

namespace {

// Packs three bytes into a 24-bit number and cuts it into four 6-bit indexes. One or two bytes
// left over are padded with '=': "M" is 77, whose bits give the indexes 19 and 16, hence "TQ==".
// Empty input gives an empty string.
std::string Base64(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        // Without the cast a byte such as 0x89 would be sign-extended where char is signed, and
        // its upper bits would overwrite those of the byte before it.
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

// Each test has its own service, data folder and client. The download is started by a real login
// and runs on the client's own thread, so the tests wait for the avatar event before they look at
// the bytes, the file or the service's log.
class Avatar : public ::testing::Test {
protected:
    void SetUp() override
    {
        httptest::WithoutProxies();
        ASSERT_TRUE(service.running()) << service.why();
        // The avatar folder lives in the user's data folder: here, the test's own.
        setenv("XDG_DATA_HOME", (dir.path() / "data").string().c_str(), 1);
        // These settings are process-wide while the service belongs to one test, so host, port and
        // CA file are set again before each client is made.
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = service.port();
        settings.caFile = service.caFile().string();
        SetServiceSettings(settings);
        client = MakeClient(service, dir);
        SetQPLClient(client.get());
    }
    void TearDown() override
    {
        // The global pointer does not own the client; it is cleared first so that it never points
        // to a destroyed one.
        SetQPLClient(nullptr);
        client.reset();
    }
    // Seeds harriet with one character and, when given, an avatar picture; the account id.
    int Seed(const std::string* picture)
    {
        Json::Value players(Json::arrayValue);
        Json::Value p;
        p["PlayerName"] = "Harriet";
        p["DefaultPlayer"] = true;
        players.append(p);
        const int id = service.seedAccount("harriet", "s3cret", players)["account_id"].asInt();
        // Null means an account without a picture. An empty string still registers a file, one of
        // zero bytes.
        if (picture) {
            Json::Value file;
            file["name"] = "avatar.png";
            file["data_base64"] = Base64(*picture);
            file["avatar_of"] = "harriet";
            service.control("file", file);
        }
        client->SetLogin(u"harriet", u"s3cret");
        return id;
    }
    std::string AvatarFile(int accountID) const
    {
        // The file as the host's file system names it; the client's own path for it has
        // backslashes after the data folder.
        return (dir.path() / "data" / "Velmora" / "Tidewell" / "Images" / "Avatars" /
                (std::to_string(accountID) + ".png")).string();
    }
    // Logs in and waits (bounded) for the avatar event.
    void LogInAndWait()
    {
        // A failed assertion in here leaves only this helper, and the calling test carries on with
        // its own checks.
        ASSERT_EQ(client->Login(), 0);
        ASSERT_EQ(WaitForSingleObject(client->AvatarEvent(), 20000), WAIT_OBJECT_0);
        // The thread ends right after signalling; its slot is emptied by the client.
    }
    int FileRequests()
    {
        // Counts the requests whose path starts with /files/; rfind with position 0 compares the
        // start only.
        int n = 0;
        for (const Json::Value& entry : service.requestLog())
            if (entry["path"].asString().rfind("/files/", 0) == 0)
                ++n;
        return n;
    }
    std::string Held() const
    {
        const auto& bytes = client->GetAvatarImage();
        return std::string(bytes.begin(), bytes.end());
    }
    static void Write(const std::string& path, const std::string& bytes, int daysAgo)
    {
        // The temporary stream is closed at the end of this statement. The time stamps must be
        // changed after that, because a later flush would set the file back to the present.
        std::ofstream(path, std::ios::binary) << bytes;
        if (daysAgo) {
            struct timeval times[2];
            gettimeofday(&times[0], nullptr);
            // Moves the file back by whole days of 86400 seconds; with daysAgo 0 it keeps the time
            // of writing and counts as today's.
            times[0].tv_sec -= daysAgo * 86400L;
            times[1] = times[0];
            utimes(path.c_str(), times);
        }
    }
    static bool Exists(const std::string& path)
    {
        struct stat st{};
        return stat(path.c_str(), &st) == 0;
    }

    // Members are destroyed in reverse order, so the service and the folder outlive the client.
    bxtest::WebService service;
    bxtest::TempDir dir;
    std::unique_ptr<QPL_CLIENT> client;
};

TEST_F(Avatar, TheFileIsNamedAfterTheAccountInTheUsersFolder)
{
    // Nobody is logged in yet, so the path ends in a default name. After the login only that last
    // part changes, to the account's id.
    client->PrepareAvatarPaths();
    const std::string path = Narrow(client->GetAvatarImagePath());
    EXPECT_NE(path.find("Velmora\\Tidewell\\Images\\Avatars\\AvatarImage.jpg"), std::string::npos) << path;
    EXPECT_EQ(path.rfind((dir.path() / "data").string(), 0), 0u) << path;

    // The first byte lies above 0x7F, which shows that the picture is carried as bytes and not
    // converted as text.
    const std::string picture = "\x89PNG picture";
    const int id = Seed(&picture);
    LogInAndWait();
    // Both paths share the folder, so the earlier path's length without its file name tells where
    // the new file name starts.
    EXPECT_EQ(Narrow(client->GetAvatarImagePath()).substr(path.size() - std::string("AvatarImage.jpg").size()),
              std::to_string(id) + ".png");
    EXPECT_EQ(client->FindCharacterById(client->GetPlayerID()).AvatarFileName, client->GetAvatarImagePath());
    EXPECT_EQ(Held(), picture);
    EXPECT_TRUE(Exists(AvatarFile(id)));
    EXPECT_EQ(FileRequests(), 1);
}

TEST_F(Avatar, TodaysFileIsLoadedWithoutARequest)
{
    const std::string picture = "fresh";
    const int id = Seed(&picture);
    client->PrepareAvatarPaths();   // makes the folder
    // The content differs from the service's picture, so the bytes held later tell which of the
    // two was used.
    Write(AvatarFile(id), "kept from this morning", 0);
    LogInAndWait();
    EXPECT_EQ(Held(), "kept from this morning");
    EXPECT_EQ(FileRequests(), 0);
}

TEST_F(Avatar, AnotherDaysFileIsReplacedOrGoneWhenTheDownloadFails)
{
    const std::string picture = "new picture";
    const int id = Seed(&picture);
    client->PrepareAvatarPaths();
    Write(AvatarFile(id), "yesterday's", 1);
    LogInAndWait();
    EXPECT_EQ(Held(), picture);

    // The download just made has today's time. It is aged again, or the next login would load it
    // without a request and never meet the 404.
    Write(AvatarFile(id), "yesterday's", 1);
    Json::Value status;
    status["status"] = 404;
    service.fault("files", "status", status);
    // Login still returns 0: a picture that cannot be fetched does not fail it.
    ASSERT_EQ(client->Login(), 0);
    ASSERT_EQ(WaitForSingleObject(client->AvatarEvent(), 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(client->GetAvatarImage().empty());
    EXPECT_FALSE(Exists(AvatarFile(id)));
    service.takeProblems();
}

TEST_F(Avatar, EmptyAndOversizedPicturesLeaveNothing)
{
    // The second picture is 5 MiB, 5242880 bytes.
    for (const std::string& picture : {std::string(), std::string(5u << 20, 'x')}) {
        SCOPED_TRACE(picture.size());
        const int id = Seed(&picture);
        LogInAndWait();
        EXPECT_TRUE(client->GetAvatarImage().empty());
        EXPECT_FALSE(Exists(AvatarFile(id)));
    }
    service.takeProblems();   // the refused download is cut off mid-reply
}

TEST_F(Avatar, NoURLLeavesNoBytesAndTheEventSignalled)
{
    Seed(nullptr);
    ASSERT_EQ(client->Login(), 0);
    // A zero wait only tests the event, so it must already be signalled when Login returns.
    EXPECT_EQ(WaitForSingleObject(client->AvatarEvent(), 0), WAIT_OBJECT_0);
    // Reset so that the next check can only see the signal given by DownloadAvatarImage itself.
    ResetEvent(client->AvatarEvent());
    EXPECT_EQ(client->DownloadAvatarImage(), 0);
    EXPECT_EQ(WaitForSingleObject(client->AvatarEvent(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(client->GetAvatarImage().empty());
}

TEST_F(Avatar, AnAvatarElsewhereGetsNoCredentials)
{
    QPLLoginCredentials app;
    app.Set(u"appuser", u"apppass", 0);
    client->SetServiceCredentials(app);
    Json::Value origins;
    origins["second_origin_for"].append("files");
    service.control("origins", origins);
    const std::string picture = "elsewhere";
    Seed(&picture);
    Json::Value auth;
    auth["user"] = "appuser";
    auth["password"] = "apppass";
    auth["scopes"].append("files");
    service.control("auth", auth);
    LogInAndWait();
    // The service asks for the application's credentials on files. The client has them but keeps
    // them from the other origin, so it gets 401 and no picture.
    EXPECT_TRUE(client->GetAvatarImage().empty());
    for (const Json::Value& entry : service.requestLog())
        if (entry["path"].asString().rfind("/files/", 0) == 0) {
            EXPECT_NE(entry["origin"].asString().find("localhost"), std::string::npos);
            EXPECT_EQ(entry["status"].asInt(), 401);
            // Either no credentials were logged at all or their user name is empty; both mean that
            // nothing was given away.
            if (!entry["credentials"].isNull()) {
                EXPECT_EQ(entry["credentials"]["user"].asString(), "");
            }
        }
    service.control("auth", Json::Value(Json::objectValue));
}

} // namespace
