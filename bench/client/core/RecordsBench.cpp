// The game and player records: a game of 8 players through its XML and back, beside a bare
// parse of the same text; its document into UTF-8 two ways and its texts back into UTF-16; a copy
// of that game; the game into its UTF-8 exported structure and released; one typed property update.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "client/api/Norvask.h"
#include "client/core/CQPL_GameData.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/UtfConvert.h"
#include "platform/win32/CodePage.h"

namespace {

// Builds the same game on every call, so the write, parse, convert and copy benchmarks here all
// work on equal input. Its 8 players carry 5 connections each, which puts 40 connection records in
// the document.
CQPL_GameData EightPlayerGame()
{
    CQPL_GameData game;
    // The ampersand cannot stand raw in XML text, so writing this name exercises escaping and
    // reading it back exercises unescaping.
    game.GameName = u"Bench & Co";
    game.GameGUID = u"{00000000-1111-2222-3333-444444444444}";
    game.GameToken = u"token";
    game.GameID = 4711;
    game.SetEscapedTextProperty(u"<GameSpecificData><Map>us</Map><Turns>40</Turns></GameSpecificData>");
    game.Address = u"203.0.113.10";
    game.Port = 6300;
    for (int id = 1; id <= 8; ++id) {
        CQPL_PlayerData p(id);
        p.PlayerName = u"Player " + ToUtf16(std::to_string(id).c_str());
        p.IP = u"198.51.100." + ToUtf16(std::to_string(id).c_str());
        p.LocalIP = u"192.168.0." + ToUtf16(std::to_string(id).c_str());
        p.PlayerData = u"<Setup party=\"L\"/>";
        // Each player gets a different list: player 3 has 3, 13 and 23.
        p.SetSpecialtyItemIDList({id, id + 10, id + 20});
        for (int other = 1; other <= 5; ++other) {
            PlayerConnectionData c;
            // The connection ids run from 101 to 105, distinct within a player and clear of the
            // player ids 1 to 8.
            c.PlayerID = 100 + other;
            c.SetConnectionStatus(2);
            c.SetAddress(u"198.51.100.200", 6112);
            c.SetSystemGUID(u"1234567890");
            p.AddOrUpdateConnection(c);
        }
        game.AddPlayer(p);
    }
    return game;
}

void BM_GameWriteXML(benchmark::State& state)
{
    const CQPL_GameData game = EightPlayerGame();
    // Kept outside the loop so that the string's storage can be reused from one pass to the next.
    std::u16string xml;
    for (auto _ : state) {
        game.WriteXML(xml);
        benchmark::DoNotOptimize(xml.data());
    }
}
BENCHMARK(BM_GameWriteXML);

void BM_GameUpdateFromXML(benchmark::State& state)
{
    std::u16string xml;
    // The document is written once before the loop, so the timing covers reading alone.
    EightPlayerGame().WriteXML(xml);
    for (auto _ : state) {
        // A new record for each pass means every update starts from an empty game; its
        // construction and destruction are part of the measured time.
        CQPL_GameData game;
        benchmark::DoNotOptimize(game.UpdateFromXML(xml));
    }
    // Counts UTF-16 code units, which is neither the byte size nor the size of the UTF-8 form.
    state.counters["doc_chars"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_GameUpdateFromXML);

void BM_BarePugixmlParseOfTheSameText(benchmark::State& state)
{
    std::u16string xml;
    EightPlayerGame().WriteXML(xml);
    // Converted ahead of the loop to keep transcoding out of the parse time. load_buffer works on
    // its own copy, so the same text can be parsed again on each pass.
    const std::string text = ToUtf8(xml.c_str());
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
}
BENCHMARK(BM_BarePugixmlParseOfTheSameText);

// The game document into UTF-8, as the reader does first: through the code-page functions
// (count, then convert) beside the one-pass transcoder the reader uses.
void BM_GameDocumentToUtf8ThroughCodePage(benchmark::State& state)
{
    std::u16string xml;
    EightPlayerGame().WriteXML(xml);
    std::string out;
    for (auto _ : state) {
        // With no output buffer and a size of 0 the call just returns the number of bytes needed.
        // The input length is passed explicitly, so no terminator is counted.
        const int n = WideCharToMultiByte(CP_UTF8, 0, xml.data(), static_cast<int>(xml.size()), nullptr, 0, nullptr,
                                          nullptr);
        // The string must have its n bytes before the second call writes into it. After the first
        // pass the size is already right and this changes nothing.
        out.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_UTF8, 0, xml.data(), static_cast<int>(xml.size()), out.data(), n, nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GameDocumentToUtf8ThroughCodePage);

void BM_GameDocumentToUtf8(benchmark::State& state)
{
    std::u16string xml;
    EightPlayerGame().WriteXML(xml);
    std::string out;
    for (auto _ : state) {
        TranscodeUtf16ToUtf8(xml.data(), xml.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GameDocumentToUtf8);

// Every text of the game document back into UTF-16, one by one, as the record reader takes its
// element texts and attribute values.
void BM_GameTextsToUtf16(benchmark::State& state)
{
    std::u16string xml;
    EightPlayerGame().WriteXML(xml);
    pugi::xml_document doc;
    const std::string text = ToUtf8(xml.c_str());
    doc.load_buffer(text.data(), text.size());
    std::vector<std::string> texts;
    // Walks the tree with an explicit stack instead of recursion. The order in which texts are
    // gathered does not follow the document, since the last child pushed is taken first.
    std::vector<pugi::xml_node> pending = {doc};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        // Element nodes have an empty value in pugixml, so this keeps text nodes; attribute values
        // are added even when empty.
        if (node.value()[0]) texts.emplace_back(node.value());
        for (pugi::xml_attribute a : node.attributes()) texts.emplace_back(a.value());
        for (pugi::xml_node child : node.children()) pending.push_back(child);
    }
    std::u16string out;
    for (auto _ : state) {
        for (const std::string& t : texts) {
            TranscodeUtf8ToUtf16(t.data(), t.size(), out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // One iteration converts the whole list, so divide the reported time by this count to get the
    // cost of one text.
    state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_GameTextsToUtf16);

void BM_GameCopyFrom(benchmark::State& state)
{
    const CQPL_GameData game = EightPlayerGame();
    for (auto _ : state) {
        // The destination is new each time, so no pass copies over an earlier pass's players.
        CQPL_GameData copy;
        copy.CopyFrom(game);
        benchmark::DoNotOptimize(copy.GetPlayerCount());
    }
}
BENCHMARK(BM_GameCopyFrom);

void BM_ConvertGameRecordToExAWithRelease(benchmark::State& state)
{
    const CQPL_GameData game = EightPlayerGame();
    _QPL_GameDataExA out{};
    for (auto _ : state) {
        // The structure is reused after its release, so its size is set again before each
        // conversion.
        out.Size = sizeof out;
        game.ConvertGameRecordToExA(&out);
        benchmark::DoNotOptimize(out.GameName);
        // Released inside the loop: otherwise each conversion would overwrite the pointers of the
        // one before. The reported time therefore covers both halves.
        QPLFreeGameDataExA(&out, 0);
    }
}
BENCHMARK(BM_ConvertGameRecordToExAWithRelease);

void BM_PlayerUpdatePropertyTyped(benchmark::State& state)
{
    // One player serves all passes, so after the first pass the update writes the value 12 over
    // the same value.
    CQPL_PlayerData player(1);
    const std::u16string name = u"currentwinningstreak", value = u"12";
    for (auto _ : state) benchmark::DoNotOptimize(player.UpdatePropertyTyped(name, value));
}
BENCHMARK(BM_PlayerUpdatePropertyTyped);

} // namespace
