// Marshalling a game of 8 players across the boundary: the record into the ExW form and on into
// the plain UTF-8 form and back into a record, beside the record into ExW alone; the 8 players
// into their UTF-8 extended form and released, beside a copy of the player records.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "client/api/GameStructures.h"
#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_GameData.h"
#include "engine/foundation/StringUtils.h"

namespace {

CQPL_GameData EightPlayerGame()
{
    CQPL_GameData game;
    game.GameName = u"Bench & Co";
    game.HostPlayerName = u"Player 1";
    game.HostIP = u"198.51.100.1";
    game.GameGUID = u"{00000000-1111-2222-3333-444444444444}";
    game.GameToken = u"token";
    game.Version = u"2.4.1";
    game.GameID = 4711;
    game.SetEscapedTextProperty(u"<GameSpecificData><Map>us</Map><Turns>40</Turns></GameSpecificData>");
    game.Address = u"203.0.113.10";
    game.Port = 6300;
    for (int id = 1; id <= 8; ++id) {
        CQPL_PlayerData p(id);
        p.PlayerName = u"Player " + ToUtf16(std::to_string(id).c_str());
        p.IP = u"198.51.100." + ToUtf16(std::to_string(id).c_str());
        p.PlayerData = u"<Setup party=\"L\"/>";
        p.GameVersion = u"2.4.1";
        p.SetSpecialtyItemIDList({id, id + 10, id + 20});
        game.AddPlayer(p);
    }
    return game;
}

void BM_GameRecordToExW(benchmark::State& state)
{
    const CQPL_GameData game = EightPlayerGame();
    for (auto _ : state) {
        _QPL_GameDataExW w{};
        // The caller states the size before the conversion; the braces above have cleared the
        // remaining fields.
        w.Size = sizeof w;
        game.ConvertGameRecordToExW(&w);
        benchmark::DoNotOptimize(w.GameName);
        // Releases only what the conversion attached; w lives on the stack, hence the 0.
        ReleaseGameDataExContents(&w, 0);
    }
}
BENCHMARK(BM_GameRecordToExW);

void BM_GameRecordToExWToAAndBack(benchmark::State& state)
{
    const CQPL_GameData game = EightPlayerGame();
    // Declared outside the loop, so after the first pass each conversion writes over a record that
    // is already filled.
    CQPL_GameData back;
    for (auto _ : state) {
        _QPL_GameDataExW w{};
        w.Size = sizeof w;
        game.ConvertGameRecordToExW(&w);
        _QPL_GameDataA a;
        // Must come before the next two calls: a starts without a value and both of them read it.
        ConvertGameDataExWToA(&w, &a);
        ConvertGameDataAToRecord(&a, back);
        // Only after the record has been read back from a. Both forms hold their own texts, so
        // each needs its own release.
        ReleaseGameDataContents(&a, 0);
        ReleaseGameDataExContents(&w, 0);
        benchmark::DoNotOptimize(back.GameID);
    }
}
BENCHMARK(BM_GameRecordToExWToAAndBack);

void BM_EightPlayersToExA(benchmark::State& state)
{
    const CQPL_GameData game = EightPlayerGame();
    for (auto _ : state) {
        for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
            // One structure per player, cleared each time so that nothing from the previous player
            // remains in it.
            _QPL_PlayerDataExA p{};
            p.Size = sizeof p;
            game.GetPlayerDataByIndex(i).ConvertPlayerRecordsToExA(&p);
            benchmark::DoNotOptimize(p.PlayerName);
            ReleasePlayerDataExContents(&p, 0);
        }
    }
    // Counts players, not games: 1000 iterations are 8000 items, which makes the rate comparable
    // with the plain copies below.
    state.SetItemsProcessed(state.iterations() * game.GetPlayerCount());
}
BENCHMARK(BM_EightPlayersToExA);

void BM_EightPlayerRecordCopies(benchmark::State& state)
{
    const CQPL_GameData game = EightPlayerGame();
    for (auto _ : state) {
        for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
            // The copy constructor duplicates the texts and the item list, and the copy is
            // destroyed at the end of each pass; this is the price the conversion is held against.
            CQPL_PlayerData copy(game.GetPlayerDataByIndex(i));
            benchmark::DoNotOptimize(copy.PlayerID);
        }
    }
    state.SetItemsProcessed(state.iterations() * game.GetPlayerCount());
}
BENCHMARK(BM_EightPlayerRecordCopies);

} // namespace

