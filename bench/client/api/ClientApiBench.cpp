// The exported structures' shared conversion and release walk against hand-written code, and
// the cost of recording every handed-out block.
#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"
#include "client/core/StructRelease.h"
#include "client/core/TextConversion.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The texts and numbers of a player record as the client keeps them.
struct PlayerValues {
    // All five texts are plain ASCII, so each UTF-8 copy has as many bytes as the text has
    // characters: 14 for the name, plus the terminator.
    std::u16string name = u"Senator Wexley", ip = u"203.0.113.24", victory = u"Electoral majority",
                   data = u"<p a=\"1\"/>", version = u"1.00.003";
    uint32_t numbers[40] = {};
};

// The family's first step (record to the library's ExW form), shared by both variants.
void FillExW(const PlayerValues& v, _QPL_PlayerDataExW& w)
{
    // Clears the fields that are not set below, such as TitleID and GameID, which the hand-written
    // variant reads; the release walk likewise meets no indeterminate pointer.
    std::memset(&w, 0, sizeof w);
    w.Size = sizeof w;
    // From here w owns its own texts, apart from the strings in v. Each caller has to give them
    // back with ReleaseContents.
    w.PlayerName = NewTextW(v.name);
    w.IP = NewTextW(v.ip);
    w.VictoryConditionName = NewTextW(v.victory);
    w.PlayerData = NewTextW(v.data);
    w.GameVersion = NewTextW(v.version);
    w.PlayerID = 17;
    w.Score = 250;
    w.TotalPlaytime = 36000;
    w.MMGroupRank = 4;
}

// Takes the record to ExW on the stack, then lets the two field tables drive the conversion into a
// UTF-8 structure on the heap. The time covers both releases as well.
void BM_PlayerExA_TableDriven(benchmark::State& state)
{
    PlayerValues v;
    for (auto _ : state) {
        _QPL_PlayerDataExW w;
        FillExW(v, w);
        // Comes from the registry rather than from calloc because the exported free below takes it
        // back.
        auto* a = static_cast<_QPL_PlayerDataExA*>(BlockRegistry::Allocate(sizeof(_QPL_PlayerDataExA)));
        OutputFromExW(kPlayerDataExW, &w, kPlayerDataExA, a);
        // Must follow the conversion, which still reads these wide texts. Only the contents are
        // released; w itself is on the stack.
        ReleaseContents(kPlayerDataExW, &w, sizeof w, "bench");
        // Makes the compiler treat the result as used, so the conversion cannot be dropped as dead
        // work.
        benchmark::DoNotOptimize(a->PlayerName);
        QPLFreePlayerDataExA(a, 1);
    }
}
BENCHMARK(BM_PlayerExA_TableDriven);

// Converts into a local string and duplicates that with strdup, so the result is a malloc block
// that the caller has to pass to std::free.
char* Utf8Copy(const char16_t* text)
{
    std::string narrow;
    AssignWideCStringAsUtf8(narrow, text);
    return strdup(narrow.c_str());
}

// The baseline shares FillExW and ReleaseContents with the table-driven variant, so the gap
// between the two comes from the ExW to ExA step, the allocation of the result and its release.
void BM_PlayerExA_HandWritten(benchmark::State& state)
{
    PlayerValues v;
    for (auto _ : state) {
        _QPL_PlayerDataExW w;
        FillExW(v, w);
        // Zeroed, so a field that is not assigned below reads as 0 or null.
        auto* a = static_cast<_QPL_PlayerDataExA*>(std::calloc(1, sizeof(_QPL_PlayerDataExA)));
        a->Size = sizeof *a;
        a->PlayerName = Utf8Copy(w.PlayerName);
        a->IP = Utf8Copy(w.IP);
        a->VictoryConditionName = Utf8Copy(w.VictoryConditionName);
        a->PlayerData = Utf8Copy(w.PlayerData);
        a->GameVersion = Utf8Copy(w.GameVersion);
        a->TitleID = w.TitleID; a->PlayerID = w.PlayerID; a->GameID = w.GameID; a->TeamID = w.TeamID;
        a->ClanID = w.ClanID; a->VictoryCondition = w.VictoryCondition; a->Score = w.Score; a->Default = w.Default;
        a->IsConnected = w.IsConnected; a->Port = w.Port; a->TournamentPlayerID = w.TournamentPlayerID;
        a->TournamentID = w.TournamentID; a->EntityID = w.EntityID; a->EarnedFavorPoints = w.EarnedFavorPoints;
        a->SpentFavorPoints = w.SpentFavorPoints; a->CurrentFavorPoints = w.CurrentFavorPoints;
        a->CompletedGames = w.CompletedGames; a->GamesWon = w.GamesWon; a->GamesLost = w.GamesLost; a->Rank = w.Rank;
        // NumSpecialtyItems is written as 0 instead of copied, since no item list is copied here;
        // any other count would announce items the structure does not carry.
        a->MMGroup = w.MMGroup; a->NumSpecialtyItems = 0; a->TeamScore = w.TeamScore;
        a->FavorPointsEarnedInGame = w.FavorPointsEarnedInGame;
        a->EntityGoalPointsEarnedInGame = w.EntityGoalPointsEarnedInGame; a->MMStatus = w.MMStatus;
        a->AIPlayer = w.AIPlayer; a->CurrentWinningStreak = w.CurrentWinningStreak;
        a->CurrentLosingStreak = w.CurrentLosingStreak; a->CurrentDropoutStreak = w.CurrentDropoutStreak;
        a->LargestWinningStreak = w.LargestWinningStreak; a->LargestLosingStreak = w.LargestLosingStreak;
        a->LargestDropoutStreak = w.LargestDropoutStreak; a->TotalWins = w.TotalWins; a->TotalLosses = w.TotalLosses;
        a->TotalDropouts = w.TotalDropouts; a->TotalPlaytime = w.TotalPlaytime; a->Reserved = w.Reserved;
        a->AllyID = w.AllyID; a->VictoryStatusID = w.VictoryStatusID; a->ChampionID = w.ChampionID;
        a->MMGroupRank = w.MMGroupRank;
        ReleaseContents(kPlayerDataExW, &w, sizeof w, "bench");
        benchmark::DoNotOptimize(a->PlayerName);
        // Texts first, structure last: the pointers are stored inside the block that a points to.
        std::free(a->PlayerName); std::free(a->IP); std::free(a->VictoryConditionName);
        std::free(a->PlayerData); std::free(a->GameVersion);
        std::free(a);
    }
}
BENCHMARK(BM_PlayerExA_HandWritten);

// One recorded block: allocate and release through the registry, beside plain malloc/free.
void BM_RegistryBlock(benchmark::State& state)
{
    for (auto _ : state) {
        void* p = BlockRegistry::Allocate(32);
        benchmark::DoNotOptimize(p);
        BlockRegistry::Release(p, "bench");
    }
}
BENCHMARK(BM_RegistryBlock);

// The same 32 bytes without any recording. It uses calloc, so clearing the block is part of this
// baseline.
void BM_MallocBlock(benchmark::State& state)
{
    for (auto _ : state) {
        void* p = std::calloc(1, 32);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocBlock);

// Many live blocks: the registry's lookups as a program holds a large result.
void BM_RegistryBlockAmong10000Live(benchmark::State& state)
{
    // The timed block is the 10001st live one. Filling and emptying this array happens outside the
    // loop and is not timed.
    void* held[10000];
    // Taken by reference so that the pointers land in the array, where the release after the loop
    // finds them.
    for (auto& h : held)
        h = BlockRegistry::Allocate(16);
    for (auto _ : state) {
        void* p = BlockRegistry::Allocate(32);
        benchmark::DoNotOptimize(p);
        BlockRegistry::Release(p, "bench");
    }
    // Without this the 10000 blocks would stay recorded for the rest of the program and weigh on
    // whatever uses the registry next.
    for (auto& h : held)
        BlockRegistry::Release(h, "bench");
}
BENCHMARK(BM_RegistryBlockAmong10000Live);

} // namespace
