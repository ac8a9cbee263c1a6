// The friends-list exports against the local HTTPS test service: 200 friends, each playing a
// title, through QPLGetFriendsListExW and its release beside QPL_CLIENT::GetFriendsList into
// records alone, and the plain QPLGetFriendsListA (through its temporary extended form) beside
// the extended one; the marshalling alone (records already held) in both forms gives its share.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "client/core/FriendRecord.h"
#include "client/api/Norvask.h"
#include "client/api/PlainTitles.h"
#include "client/core/StructDesc.h"
#include "client/core/BlockRegistry.h"
#include "client/core/StructRelease.h"
#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Both the number of friends seeded and the count that the fetching benchmarks demand on each
// call, so a short list stops them instead of passing for a fast one.
constexpr uint32_t kFriends = 200;

// Members are destroyed in reverse order: the client goes first, while its data folder and the
// service it talks to still exist.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
};

// Sets everything up on the first call and returns the same fixture afterwards. A failed start is
// not tried again: call_once counts an early return as done, the client stays null, and Ready then
// skips each benchmark that asks. Callers fetch the fixture before their timed loop, so the setup
// is not measured.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
        CHttpPoster::SetCaFile(f.service->caFile().string());
        // Starts from the defaults and replaces only host, port and CA file, so the remaining
        // settings keep their usual values.
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        SetServiceSettings(settings);

        Json::Value seed;
        Json::Value account;
        account["login"] = "harriet";
        account["password"] = "s3cret";
        Json::Value player;
        player["PlayerName"] = "Ada";
        player["DefaultPlayer"] = true;
        account["players"].append(player);
        seed["accounts"].append(account);
        // The service assigns the account id, and the friends below are filed under it. That is
        // why the seeding takes two calls: the first must answer before the second can be built.
        const int id = f.service->control("seed", seed)["accounts"][0]["account_id"].asInt();
        Json::Value friends;
        for (uint32_t i = 0; i < kFriends; ++i) {
            Json::Value fr;
            fr["AccountID"] = 10000 + int(i);
            fr["AccountName"] = "friend" + std::to_string(i);
            fr["AvatarImageURL"] = "https://127.0.0.1/files/" + std::to_string(i);
            // Cycles through 0, 1 and 2; over 200 friends that gives 67, 67 and 66 of them.
            fr["OnlineStatus"] = int(i % 3);
            fr["LastOnlineDate"] = "2026-12-01T10:00:00";
            fr["FriendState"] = 2;
            // A reference into fr, so what is added to title lands in the friend itself. The
            // friend must be complete before the append at the end of the loop, which stores a
            // copy.
            Json::Value& title = fr["CurrentTitle"];
            title["TitleID"] = 77;
            title["TitleName"] = "Ballotrix";
            // The explicit 64-bit type is needed because the values start at 6000000000, beyond 32
            // bits.
            title["GameHashID"] = Json::Int64(6000000000LL + i);
            for (int t = 0; t < 2; ++t) {
                Json::Value type;
                type["TitleTypeID"] = t + 1;
                type["TitleTypeName"] = t ? "Campaign" : "Duel";
                type["TitleID"] = 77;
                title["TitleTypes"].append(type);
            }
            Json::Value command;
            command["Command"] = "ballotrix --join";
            command["CommandType"] = 1;
            title["LaunchCommands"].append(command);
            friends["social"]["friends"][std::to_string(id)].append(fr);
        }
        f.service->control("seed", friends);

        f.client = std::make_unique<QPL_CLIENT>();
        ClientAppData& a = f.client->AppData();
        a.ApplicationName = u"BXBENCH001";
        a.ServiceURL = ToUtf16(f.service->serviceUrl().c_str());
        a.ClientName = u"Ballotrix";
        a.Version = u"1.2.3";
        a.InstalledVersion = u"1.2.0";
        a.TitleID = 77;
        a.DataFolder = ToUtf16(f.dir->str().c_str());
        f.client->SetConnectionGUID(u"7D1C2B58-9A1E-4F2B-8C53-2E1F0A9B7C11");
        f.client->SetLogin(u"harriet", u"s3cret");
        // Login returns 0 on success. On failure the client is dropped, since a null client is the
        // one sign of failure that Ready looks at.
        if (f.client->Login() != 0) {
            f.client.reset();
            return;
        }
        // The exports take no client argument and work on the one registered here. The fixture
        // keeps ownership and passes on a bare pointer.
        SetQPLClient(f.client.get());
    });
    return f;
}

// Must be asked before f.client is used. On false the benchmark is already marked as skipped and
// the caller just returns.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return false;
    }
    return true;
}

// The baseline for the exports: the same request with the same argument 2, but stopping at the
// client's records. Here 0 means success, whereas the exports return 1.
void BM_FriendsIntoRecords(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state)
        if (f.client->GetFriendsList(2) != 0 || f.client->FriendsList().size() != kFriends) {
            state.SkipWithError("GetFriendsList failed");
            break;
        }
}

// T follows from the signature of the getter. The release comes in as a callable because the two
// free functions differ: the ExW one takes a third argument and the plain one does not. Fetch,
// conversion and release are all inside the timed loop.
template <class T, class Free>
void ExportAndRelease(benchmark::State& state, int32_t (*get)(T**, uint32_t*, int32_t), Free release)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        T* array = nullptr;
        uint32_t count = 0;
        if (get(&array, &count, 2) != 1 || count != kFriends) {
            state.SkipWithError("the export failed");
            break;
        }
        release(array, count);
    }
}

void BM_ExportExW(benchmark::State& state)
{
    ExportAndRelease(state, QPLGetFriendsListExW,
                     [](_QPL_FriendExW* a, uint32_t n) { QPLFreeFriendsListExW(a, int32_t(n), 1); });
}

void BM_ExportPlainA(benchmark::State& state)
{
    ExportAndRelease(state, QPLGetFriendsListA, [](_QPL_FriendA* a, uint32_t n) { QPLFreeFriendsListA(a, int32_t(n)); });
}

// The marshalling alone, over the records the client already holds.
void BM_MarshalExW(benchmark::State& state)
{
    Fixture& f = Shared();
    // Fetches the list once ahead of the loop, so the network stays out of the measurement and the
    // loop works on records in memory.
    if (!Ready(state, f) || f.client->GetFriendsList(2) != 0)
        return;
    const std::vector<FriendRecord>& friends = f.client->FriendsList();
    for (auto _ : state) {
        auto* array = static_cast<_QPL_FriendExW*>(AllocateArray(friends.size(), sizeof(_QPL_FriendExW)));
        for (size_t i = 0; i < friends.size(); ++i) {
            // The friend and the title nested in it each carry a Size of their own, so both are
            // filled in.
            array[i].Size = sizeof array[i];
            array[i].CurrentTitle.Size = sizeof array[i].CurrentTitle;
            friends[i].ToEx(&array[i]);
        }
        QPLFreeFriendsListExW(array, int32_t(friends.size()), 1);
    }
}

// Converts the same held records as BM_MarshalExW but takes each through a temporary extended
// structure, so the gap between the two shows what that detour costs.
void BM_MarshalPlainA(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f) || f.client->GetFriendsList(2) != 0)
        return;
    const std::vector<FriendRecord>& friends = f.client->FriendsList();
    for (auto _ : state) {
        auto* array = static_cast<_QPL_FriendA*>(AllocateArray(friends.size(), sizeof(_QPL_FriendA)));
        for (size_t i = 0; i < friends.size(); ++i) {
            // Zeroed anew for each friend, so no pointer from the previous one is left in it.
            _QPL_FriendExW wide{};
            wide.Size = sizeof wide;
            wide.CurrentTitle.Size = sizeof wide.CurrentTitle;
            friends[i].ToEx(&wide);
            PlainFromExW(wide, array[i]);
            // Comes after PlainFromExW, which still reads from wide. The structure itself is on
            // the stack, so only the contents are released.
            ReleaseContents(kFriendExW, &wide, sizeof wide, "bench");
        }
        QPLFreeFriendsListA(array, int32_t(friends.size()));
    }
}

} // namespace

// The three benchmarks that go to the service run a fixed 100 times, which bounds the number of
// requests. The two marshalling ones leave the count to the library.
BENCHMARK(BM_FriendsIntoRecords)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportExW)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportPlainA)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarshalExW)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarshalPlainA)->Unit(benchmark::kMicrosecond);
