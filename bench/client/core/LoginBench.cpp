// Login and the friends list against the local HTTPS test service: a whole Login (request,
// reply with three characters, the account profile) beside CHttpPoster posting the same two
// documents; GetFriendsList with 200 friends read into records beside the raw post and a bare
// pugixml parse of its reply.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <memory>
#include <mutex>

#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// The documents are UTF-16 because that is what PostText takes. friendsReply has a second role: it
// is filled by the last step of the setup, so an empty one tells Ready() that something before it
// failed.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
    std::u16string loginRequest, profileRequest, friendsRequest, friendsReply;
    std::u16string friendsURL;
};

// Builds everything on the first call and returns the same fixture from then on. The steps depend
// on each other: the account id is needed to seed the friends, the login needs the account, and
// two of the request texts need the login's token.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        // Removed before any request, as libcurl would take a proxy for the local service from
        // these variables.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
        CHttpPoster::SetCaFile(f.service->caFile().string());
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        SetServiceSettings(settings);

        Json::Value seed;
        Json::Value account;
        account["login"] = "harriet";
        account["password"] = "s3cret";
        // Three characters, the number BM_LoginWhole expects after each login.
        for (const char* name : {"Ada", "Bea", "Cy"}) {
            Json::Value p;
            p["PlayerName"] = name;
            // Wrapping name in std::string compares the text; comparing two const char* would
            // compare addresses. The default is deliberately a middle entry in the list, "Bea".
            p["DefaultPlayer"] = std::string(name) == "Bea";
            p["PlayerData"] = "level=4;party=blue";
            account["players"].append(p);
        }
        seed["accounts"].append(account);
        // The friends are filed under this id, which is why they go out in a second seed call
        // after the account exists.
        const int id = f.service->control("seed", seed)["accounts"][0]["account_id"].asInt();
        Json::Value friends;
        // Ids run from 10000 to 10199 and OnlineStatus cycles through 0, 1 and 2. FriendState is 2
        // for all of them, the state that both the client call and the raw request ask for, so the
        // full 200 come back.
        for (int i = 0; i < 200; ++i) {
            Json::Value fr;
            fr["AccountID"] = 10000 + i;
            fr["AccountName"] = "friend" + std::to_string(i);
            fr["AvatarImageURL"] = "https://127.0.0.1/files/" + std::to_string(i);
            fr["OnlineStatus"] = i % 3;
            fr["LastOnlineDate"] = "2026-12-01T10:00:00";
            fr["FriendState"] = 2;
            // JSON object keys are strings, hence the conversion of the id.
            friends["social"]["friends"][std::to_string(id)].append(fr);
        }
        f.service->control("seed", friends);

        f.client = std::make_unique<QPL_CLIENT>();
        ClientAppData& a = f.client->AppData();
        a.ApplicationID = u"BXBENCH001";
        a.ServiceURL = ToUtf16(f.service->serviceUrl().c_str());
        a.ClientName = u"Ballotrix";
        a.Version = u"1.2.3";
        a.InstalledVersion = u"1.2.0";
        a.TitleID = 77;
        a.DataFolder = ToUtf16(f.dir->str().c_str());
        f.client->SetConnectionGUID(u"7D1C2B58-9A1E-4F2B-8C53-2E1F0A9B7C11");
        f.client->SetLogin(u"harriet", u"s3cret");
        // The client stays in place after a failed login, but friendsReply is still empty, and
        // that is what Ready() detects.
        if (f.client->Login() != 0)
            return;

        RequestDocument login(u"Login");
        login.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
        // An empty token is passed although the client already holds one, because this document
        // stands for the first request of a session.
        f.client->AddSessionFields(login, {SF::Demo, SF::ID, SF::TitleID, SF::Token, SF::LoginID, SF::Password, SF::Client},
                                   u"");
        login.Long(u"SecurityMode", 0);
        login.Text(u"Version", a.Version);
        login.Text(u"InstalledVersion", a.InstalledVersion);
        login.Bool(u"AutoCreateDefaultPlayer", false);
        login.Long(u"DirectConnectListenerPort", 0);
        login.Serialize(f.loginRequest);
        // Builds the two requests for the friends service, which share their leading fields; the
        // flag adds the FriendState filter that the list request needs.
        const auto social = [&](const char16_t* operation, std::u16string& out, bool friendState) {
            RequestDocument doc(operation);
            doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
            // The token is written into the text here, so the stored documents keep the one from
            // this login even after BM_LoginWhole has logged in again.
            f.client->AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, f.client->GetToken());
            if (friendState)
                doc.Long(u"FriendState", 2);
            doc.Serialize(out);
        };
        social(u"GetAccountProfile", f.profileRequest, false);
        social(u"GetFriendsList", f.friendsRequest, true);
        f.friendsURL = FriendsServiceURL(false, false);
        CHttpPoster poster(a.ApplicationID, f.friendsURL, u"", u"");
        // Posted once, outside any timing, to obtain the reply that BM_FriendsList200BareParse
        // works on.
        poster.PostText(f.friendsRequest, f.friendsReply);
    });
    return f;
}

// On false the run is already marked as failed and the caller has to return at once.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.client || f.friendsReply.empty()) {
        state.SkipWithError("the test service did not start or the login failed");
        return false;
    }
    return true;
}

void BM_LoginWhole(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Logs the same shared client in again on each pass. Checking the character count as well
    // catches a login that returns 0 without having read the players.
    for (auto _ : state)
        if (f.client->Login() != 0 || f.client->GetCharacterCount() != 3) {
            state.SkipWithError("Login failed");
            break;
        }
}

void BM_LoginDocumentsPostedBare(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    std::u16string reply;
    for (auto _ : state) {
        // Two posters, because the login goes to the main service URL and the profile to the
        // friends one. Both are built in each pass, so their construction is timed. The second
        // post is skipped when the first fails.
        CHttpPoster main(u"BXBENCH001", f.client->AppData().ServiceURL, u"", u"");
        CHttpPoster friends(u"BXBENCH001", f.friendsURL, u"", u"");
        if (main.PostText(f.loginRequest, reply) != 0 || friends.PostText(f.profileRequest, reply) != 0) {
            state.SkipWithError("post failed");
            break;
        }
    }
}

// Compare with BM_FriendsList200PostRaw: what this takes beyond the raw post is the cost of
// building the request and turning the reply into records.
void BM_FriendsList200IntoRecords(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state)
        if (f.client->GetFriendsList(2) != 0 || f.client->FriendsList().size() != 200) {
            state.SkipWithError("GetFriendsList failed");
            break;
        }
}

void BM_FriendsList200PostRaw(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Reused by the passes. Its content is not examined, just the return code of the post.
    std::u16string reply;
    for (auto _ : state) {
        CHttpPoster poster(u"BXBENCH001", f.friendsURL, u"", u"");
        if (poster.PostText(f.friendsRequest, reply) != 0) {
            state.SkipWithError("post failed");
            break;
        }
    }
}

void BM_FriendsList200BareParse(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Converted before the loop so that pugixml gets UTF-8 bytes and the conversion stays out of
    // the parse time.
    const std::string text = ToUtf8(f.friendsReply.c_str());
    state.counters["reply_bytes"] = static_cast<double>(text.size());
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer works on a private copy and leaves text unchanged, so each pass parses the
        // same bytes. DoNotOptimize keeps the result in use so the parse cannot be dropped.
        // Freeing the document at the end of the pass is timed too.
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
}

} // namespace

// The four benchmarks that talk to the service run exactly 100 passes each, so they put the same
// number of rounds on it.
BENCHMARK(BM_LoginWhole)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoginDocumentsPostedBare)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FriendsList200IntoRecords)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FriendsList200PostRaw)->Iterations(100)->Unit(benchmark::kMicrosecond);
// No fixed count: this one works in memory without the service, so the library may repeat it as
// often as it needs for a steady figure.
BENCHMARK(BM_FriendsList200BareParse)->Unit(benchmark::kMicrosecond);
