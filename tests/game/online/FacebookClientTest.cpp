// The social-network client on synthetic ticks against the test service's OAuth-style endpoint:
// the authorisation (dialog, code page, three token steps), refusal, time-out, the stored
// markers and tokens, the upload's outcomes, hostile replies, and what reaches the log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "game/online/FacebookClient.h"
#include "game/online/FetchUrlText.h"
#include "game/online/SocialReplies.h"
#include "game/shell/SteamPlatform.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Judges the client by its state, the counts the test service keeps for each step, the settings it
// stores and the notices the shell receives. The fixture points the client at that service and
// stands in for Steam with a lambda that records the dialog's URL and, if the player is to answer,
// visits it. StartAuthorization opens the dialog, a tick past one second fetches and stores the
// code, the next trades it for tokens, and a further tick tells the shell. Uploads report by the
// time WaitForUpload returns, without ticks.
constexpr const char* kAppId = "123456789012345";
constexpr const char* kSecret = "5e717385ec13faae215c4a73ecc1e230";

// Counts the notices instead of acting on them, so a test can tell one notice from none or two.
// The counters are atomic, so they can be raised on one thread and read on another.
struct ShellRecorder : FacebookShellLink {
    std::atomic<int> authorized{0}, ended{0}, timeout{0}, posted{0}, failed{0};
    void OnFacebookAuthorized() override { ++authorized; }
    void OnFacebookAuthorizationEnded() override { ++ended; }
    void OnFacebookAuthorizationTimeout() override { ++timeout; }
    void OnFacebookPostSucceeded() override { ++posted; }
    void OnFacebookPostFailed() override { ++failed; }
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FacebookClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here skips the test's body, but TearDown still runs, with client still null.
        ASSERT_TRUE(service.running()) << service.why();
        HttpPoster::SetCaFile(service.caFile().string());
        Json::Value identity;
        identity["app_id"] = kAppId;
        identity["app_secret"] = kSecret;
        service.control("social", identity);
        SetDebugLogPath((dir / "debug.err").string().c_str());
        prefs = std::make_unique<PrefsFile>((dir / "Prefs.ini").string().c_str(), false);
        client = MakeClient(kSecret);
    }
    void TearDown() override
    {
        // An upload may still be running when a test ends early; let it finish while the client,
        // the shell and the certificate setting are still there.
        if (client)
            client->WaitForUpload();
        client.reset();
        SetDebugLogPath(static_cast<const char*>(nullptr));
        HttpPoster::SetCaFile("");
    }

    // Makes a client that shares the fixture's shell and prefs by plain pointer, so a second one
    // finds what the first stored and neither may outlive the fixture. The texts -1 and -2 are the
    // markers the tests later read back for a refusal and for an answer still pending.
    std::unique_ptr<FacebookClient> MakeClient(const char* secret)
    {
        auto made = std::make_unique<FacebookClient>();
        made->Configure((service.origin() + "/bx2012/savedata.aspx").c_str(),
                        (service.origin() + "/bx2012/getdata.aspx").c_str(), "-1", "-2", kAppId, secret);
        made->SetNetworkOrigins(service.origin(), service.origin());
        made->SetShell(&shell);
        made->SetSettings(prefs.get());
        // The second lambda runs inside StartAuthorization, so with playerVisits set the dialog
        // has been visited before that call returns.
        made->SetPlatform([] { return uint64_t{76561198000000042ull}; },
                          [this](const char* url) { dialogs.push_back(url); if (playerVisits) Visit(url); });
        return made;
    }

    // The player in the overlay: the dialog, then wherever it redirects.
    void Visit(const std::string& url)
    {
        bxtest::HttpsRequest request;
        request.url = url;
        request.method = "GET";
        request.caFile = service.caFile().string();
        bxtest::HttpsReply reply = bxtest::httpsExchange(request);
        const size_t at = reply.headers.find("Location: ");
        if (reply.status == 302 && at != std::string::npos) {
            // The value starts 10 characters after the match, the length of the header name with
            // its colon and space, and stops before the carriage return: a match at 20 with the
            // return at 50 gives 20 characters from 30.
            request.url = reply.headers.substr(at + 10, reply.headers.find('\r', at) - at - 10);
            bxtest::httpsExchange(request);
        }
    }

    int Count(const char* step) { return service.control("social_state")["counts"].get(step, 0).asInt(); }
    std::string Setting(const char* key) { return prefs->ReadString("FacebookSettings", key, ""); }

    // Ticks of a second and a bit until the state changes or the count runs out.
    void TickUntilNot(int32_t state, int ticks)
    {
        // 1.1 seconds is more than the one-second poll interval, so each tick can take one step of
        // the wait.
        for (int i = 0; i < ticks && client->GetState() == state; ++i)
            client->Tick(1.1f);
    }

    // Brings the fixture's client to the authorised state for a test that starts there. A failed
    // assertion ends only this helper, so the calling test carries on.
    void Authorise()
    {
        client->StartAuthorization();
        ASSERT_EQ(client->GetState(), FacebookClient::kWaiting);
        TickUntilNot(FacebookClient::kWaiting, 5);
        ASSERT_EQ(client->GetState(), FacebookClient::kAuthorized);
    }

    bxtest::WebService service;
    bxtest::TempDir dir;
    std::unique_ptr<PrefsFile> prefs;
    ShellRecorder shell;
    std::vector<std::string> dialogs;
    bool playerVisits = true;
    std::unique_ptr<FacebookClient> client;
};

TEST_F(FacebookClientTest, AuthorisesThroughTheDialogAndTheCodePageOnceASecond)
{
    client->StartAuthorization();
    ASSERT_EQ(client->GetState(), FacebookClient::kWaiting);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("/dialog/oauth?client_id=123456789012345&display=popup&scope=publish_stream&redirect_uri="),
              std::string::npos);
    // The state value: the user id and 128 random bits, new for each authorisation.
    EXPECT_NE(dialogs[0].find("&state=76561198000000042_"), std::string::npos);
    // The prefix is 25 characters: 7 for the parameter name with its signs, 17 for the user id and
    // 1 for the underscore. What remains is 32 characters, 128 bits at 4 bits each, so the state
    // must be the last parameter.
    EXPECT_EQ(dialogs[0].size() - dialogs[0].find("&state=76561198000000042_") - 25, 32u);

    client->Tick(0.6f);
    EXPECT_EQ(Count("poll"), 0) << "no poll before a second passed";
    client->Tick(0.6f);
    EXPECT_EQ(Count("poll"), 1);
    EXPECT_EQ(client->GetState(), FacebookClient::kWaiting) << "the code is taken on the next second";
    EXPECT_FALSE(Setting("FacebookUserCode").empty());
    client->Tick(1.1f);
    ASSERT_EQ(client->GetState(), FacebookClient::kAuthorized);
    EXPECT_EQ(Count("app_token"), 1);
    EXPECT_EQ(Count("user_token"), 1);
    EXPECT_EQ(Count("me"), 1);
    EXPECT_EQ(client->GetUserId(), "100004217733190");
    // The tick that reaches the state does not notify the shell; the next one does, and the one
    // after it shows there is no repeat.
    EXPECT_EQ(shell.authorized, 0);
    client->Tick(0.016f);
    client->Tick(0.016f);
    EXPECT_EQ(shell.authorized, 1) << "the authorised notice comes once";

    // Nothing secret in the log: not the secret, the code, the token or any query.
    const std::string token = Setting("FacebookUserAccessToken");
    ASSERT_FALSE(token.empty());
    const std::string log = ReadFile(dir / "debug.err");
    // Without this an empty or missing log would pass the search for secrets.
    EXPECT_NE(log.find("FacebookClient"), std::string::npos);
    for (const std::string& secret : {std::string(kSecret), token, Setting("FacebookUserCode"), std::string("state="),
                                      std::string("access_token="), std::string("client_secret")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    // A second client with the stored token reaches 3 without a dialog.
    auto again = MakeClient(kSecret);
    again->RefreshAuthorization();
    EXPECT_EQ(again->GetState(), FacebookClient::kAuthorized);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(Count("me"), 2);
}

TEST_F(FacebookClientTest, RefusalTimeOutAndMarkers)
{
    Json::Value refuse;
    refuse["refuse"] = 1;
    service.control("social", refuse);
    client->StartAuthorization();
    TickUntilNot(FacebookClient::kWaiting, 3);
    ASSERT_EQ(client->GetState(), FacebookClient::kRefused);
    EXPECT_EQ(Setting("FacebookUserCode"), "-1");
    client->Tick(0.016f);
    EXPECT_EQ(shell.ended, 1);
    EXPECT_EQ(client->GetState(), FacebookClient::kReady);
    EXPECT_EQ(Setting("FacebookUserCode"), "-1") << "the marker stays until the next refresh";
    client->RefreshAuthorization();
    EXPECT_EQ(Setting("FacebookUserCode"), "");
    EXPECT_EQ(client->GetState(), FacebookClient::kReady);

    // The player never answers: after an hour of waiting in all, the time-out notice.
    playerVisits = false;
    client->StartAuthorization();
    // Three ticks make 3000 seconds, short of the 3600 allowed; the 700 below brings the sum to
    // 3700 and past it.
    for (int i = 0; i < 3; ++i)
        client->Tick(1000.0f);
    EXPECT_EQ(client->GetState(), FacebookClient::kWaiting);
    EXPECT_EQ(Setting("FacebookUserCode"), "-2") << "the page's pending marker is stored";
    client->Tick(700.0f);
    EXPECT_EQ(client->GetState(), FacebookClient::kTimedOut);
    client->Tick(0.016f);
    EXPECT_EQ(shell.timeout, 1);
    EXPECT_EQ(client->GetState(), FacebookClient::kReady);

    // The pending marker makes the poll fetch again; any other stored code skips the fetch.
    const int polls = Count("poll");
    client->PollForCode();
    EXPECT_EQ(Count("poll"), polls) << "no state value outside an authorisation: nothing to ask";
    client->StartAuthorization();
    EXPECT_FALSE(client->PollForCode());
    EXPECT_EQ(Count("poll"), polls + 1);
    prefs->WriteString("FacebookSettings", "FacebookUserCode", "SomeCode");
    EXPECT_TRUE(client->PollForCode());
    EXPECT_EQ(Count("poll"), polls + 1);
}

TEST_F(FacebookClientTest, AFailedUserTokenForgetsTheCodeAndAFailedCheckTheToken)
{
    prefs->WriteString("FacebookSettings", "FacebookUserCode", "NotAValidCode");
    // A stored code makes the poll skip its fetch, so a rejected one left in place would be used
    // again.
    EXPECT_FALSE(client->RequestUserToken());
    EXPECT_EQ(Setting("FacebookUserCode"), "");

    prefs->WriteString("FacebookSettings", "FacebookUserAccessToken", "NotAValidToken");
    auto other = MakeClient(kSecret);
    other->RefreshAuthorization();
    EXPECT_EQ(other->GetState(), FacebookClient::kReady);
    EXPECT_EQ(Setting("FacebookUserAccessToken"), "");
}

TEST_F(FacebookClientTest, WithoutASecretNothingIsRequested)
{
    auto unset = MakeClient("");
    unset->StartAuthorization();
    unset->Tick(1.5f);
    EXPECT_EQ(unset->GetState(), FacebookClient::kReady);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(service.control("social_state")["counts"].empty());
}

TEST(SocialReplies, ATokenIsTheValueOfItsOwnKeyOnly)
{
    // A token counts only after the exact key access_token, runs to the next ampersand or the end,
    // and may neither be empty nor contain a space. The binary case passes its length, 6,
    // explicitly.
    const struct {
        std::string reply;
        const char* token;   // null: refused
    } cases[] = {
        {"access_token=abc123&expires=5183999", "abc123"},
        {"access_token=abc123", "abc123"},
        {"access_token=", nullptr},
        {"access_token=a b", nullptr},
        {"token=abc123", nullptr},
        {"=abc123", nullptr},
        {std::string("\x97\x01=Z&\xff", 6), nullptr},
        {"{\"error\":{\"message\":\"x=y&\"}}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        std::string token = "unchanged";
        EXPECT_EQ(social::ReadTokenText(c.reply, &token), c.token != nullptr);
        EXPECT_EQ(token, c.token ? c.token : "unchanged");
    }
}

TEST_F(FacebookClientTest, HostileRepliesLeaveTheStepsFalse)
{
    struct Case {
        const char* step;
        const char* mode;
    } cases[] = {
        {"app_token", "garbage"}, {"app_token", "no_equals"}, {"app_token", "binary"}, {"app_token", "error"},
        {"user_token", "no_equals"}, {"user_token", "binary"}, {"me", "id_number"}, {"me", "id_object"},
        {"me", "no_id"}, {"me", "garbage"}, {"poll", "binary"}, {"poll", "garbage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.mode);
        // Clear what the case before stored: a code left behind would skip the poll, and a token
        // could authorise without the step under test.
        prefs->WriteString("FacebookSettings", "FacebookUserCode", "");
        prefs->WriteString("FacebookSettings", "FacebookUserAccessToken", "");
        client = MakeClient(kSecret);
        Json::Value fail;
        fail["fail"][c.step] = c.mode;
        service.control("social", fail);
        client->StartAuthorization();
        TickUntilNot(FacebookClient::kWaiting, 3);
        EXPECT_NE(client->GetState(), FacebookClient::kAuthorized);
        const std::string code = Setting("FacebookUserCode");
        EXPECT_EQ(code.find_first_of("\r\n<>[] "), std::string::npos) << "nothing of a hostile page is stored";
        // Null takes the failure back, so the next case meets just its own.
        fail["fail"][c.step] = Json::nullValue;
        service.control("social", fail);
    }
    // An endless reply is cut off; the step is false.
    client = MakeClient(kSecret);
    service.fault("social:app_token", "endless");
    EXPECT_FALSE(client->RequestApplicationToken());
}

TEST_F(FacebookClientTest, UploadPostsThePictureAndTheMessage)
{
    Authorise();
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // The step of 7 is odd, so the low bytes go through all 256 values, zero and line ends
    // included, which would show a byte changed on the way.
    for (int i = 0; i < 5000; ++i)
        png += static_cast<char>(i * 7);
    const auto picture = dir.write("Snapshots/Harriet_Facebook.png", png);
    const std::string message = "Vote for me & my running mate: 100% ü";
    ASSERT_TRUE(client->StartUpload(picture.string(), message));
    client->WaitForUpload();
    EXPECT_EQ(shell.posted, 1);
    Json::Value photos = service.control("social_state")["photos"];
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]["message"].asString(), message);
    std::string expected = png, received;
    {
        // Base64 decode the service's copy.
        const std::string text = photos[0]["image_base64"].asString();
        // A byte is ready once bits is 0 or above. Over four characters it reaches -2, 4, 2 and 0,
        // with 8 taken off after each byte, so four characters give three bytes.
        int value = 0, bits = -8;
        for (unsigned char ch : text) {
            const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            const char* at = std::strchr(table, ch);
            // The padding sign is not in the table and ends the loop: the 5008 bytes are 1669
            // groups of three and one over, so the text ends in two of them. strchr also matches
            // the table's closing zero, so a zero byte needs its own test.
            if (!at || ch == 0)
                break;
            value = (value << 6) + static_cast<int>(at - table);
            bits += 6;
            if (bits >= 0) {
                received += static_cast<char>((value >> bits) & 0xFF);
                bits -= 8;
            }
        }
    }
    EXPECT_EQ(received, expected);

    // A reply without a usable id fails the upload but keeps the authorisation; an error reply
    // also drops the state to ready. The error case has to come last, since the refresh below
    // starts from the state it leaves.
    struct Case {
        const char* mode;
        int posted, failed;
        int32_t state;
    } cases[] = {
        {"no_id", 0, 1, FacebookClient::kAuthorized},
        {"id_object", 0, 1, FacebookClient::kAuthorized},
        {"garbage", 0, 1, FacebookClient::kAuthorized},
        {"error", 0, 1, FacebookClient::kReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        shell.posted = shell.failed = 0;
        Json::Value fail;
        fail["fail"]["photos"] = c.mode;
        fail["photos_count"] = 1;
        service.control("social", fail);
        ASSERT_TRUE(client->StartUpload(picture.string(), "again"));
        client->WaitForUpload();
        EXPECT_EQ(shell.posted, c.posted);
        EXPECT_EQ(shell.failed, c.failed);
        EXPECT_EQ(client->GetState(), c.state);
    }
    // A refused upload makes the next refresh check the user again.
    const int checks = Count("me");
    client->RefreshAuthorization();
    // The token is still stored, so one more check of the user is enough to be authorised again.
    EXPECT_EQ(Count("me"), checks + 1);
    EXPECT_EQ(client->GetState(), FacebookClient::kAuthorized);

    // A picture that cannot be read fails without a crash; nothing is posted.
    shell.posted = shell.failed = 0;
    // The start does not report the missing file; the failure comes as a notice once the upload
    // ends.
    ASSERT_TRUE(client->StartUpload((dir / "missing.png").string(), "x"));
    client->WaitForUpload();
    EXPECT_EQ(shell.failed, 1);
    EXPECT_EQ(service.control("social_state")["photos"].size(), 1u);
}

// The dialog goes through the Steam platform's overlay web page; the desktop's handler on the
// PATH plays the player, trusting the test authority.
TEST_F(FacebookClientTest, TheOverlayWebPageOpensTheDialogForThePlayer)
{
    const auto handler = dir.write("bin/xdg-open", "#!/bin/sh\nexec /usr/bin/curl -sS -L --max-time 20 --cacert \"$BX_TEST_CA\" "
                                                   "-o /dev/null \"$1\"\n");
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    const std::string path = handler.parent_path().string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    setenv("DISPLAY", ":bx-test", 1);
    setenv("BX_TEST_CA", service.caFile().string().c_str(), 1);
    SteamPlatform* steam = SteamPlatform::Instance();
    ASSERT_TRUE(steam->IsOk());

    // Set up by hand instead of through MakeClient, whose SetPlatform call would replace the Steam
    // overlay with the lambda.
    FacebookClient overlay;
    overlay.Configure((service.origin() + "/bx2012/savedata.aspx").c_str(),
                      (service.origin() + "/bx2012/getdata.aspx").c_str(), "-1", "-2", kAppId, kSecret);
    overlay.SetNetworkOrigins(service.origin(), service.origin());
    overlay.SetShell(&shell);
    overlay.SetSettings(prefs.get());
    overlay.StartAuthorization();
    ASSERT_EQ(overlay.GetState(), FacebookClient::kWaiting);
    // The handler runs apart: tick until the code arrived and the tokens followed (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (overlay.GetState() == FacebookClient::kWaiting && std::chrono::steady_clock::now() < deadline) {
        overlay.Tick(1.1f);
        // Sleep in real time, because the handler needs time of its own to reach the service. At
        // 50 ms a round, 60 seconds allow at most about 1200 ticks, or 1320 seconds of client
        // time, so the one-hour time-out is not reached first.
        if (overlay.GetState() == FacebookClient::kWaiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(overlay.GetState(), FacebookClient::kAuthorized);
    EXPECT_EQ(Count("dialog"), 1);
    std::string state;
    for (const Json::Value& entry : service.requestLog())
        if (entry["operation"].asString() == "social:dialog")
            state = entry["path"].asString();
    EXPECT_NE(state.find("state=" + std::to_string(steam->GetUserId()) + "_"), std::string::npos) << state;
    // Wait for the script to end before the folder it lives in and the service go away.
    EXPECT_TRUE(bx::steam::WaitForUrlHandlers(20000));
    unsetenv("DISPLAY");
    SteamPlatform::Shutdown();
}

} // namespace
