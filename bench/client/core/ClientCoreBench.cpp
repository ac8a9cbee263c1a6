// FormatWString beside the engine's wide formatter, a 12-element request through the writer
// beside the same document built with pugixml directly, and the login cipher's round trip.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <pugixml.hpp>

#include "client/core/ClientFormat.h"
#include "client/core/LoginCipher.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/WideFormat.h"
#include "engine/foundation/XmlNodeText.h"

namespace {

// range(0) is the length of the filler. The result adds two bars, "42" and the ten digits of
// 5000000000, so lengths of 16, 2400 and 2600 give texts of 30, 2414 and 2614 characters. The last
// argument is an explicit int64_t because %I64d reads 64 bits.
void BM_FormatWString(benchmark::State& state)
{
    const std::u16string fill(static_cast<size_t>(state.range(0)), u'x');
    std::u16string out;
    for (auto _ : state) benchmark::DoNotOptimize(FormatWString(out, u"%s|%ld|%I64d", fill.c_str(), 42L, int64_t{5000000000}));
}
BENCHMARK(BM_FormatWString)->Arg(16)->Arg(2400)->Arg(2600);

// Takes the same format, arguments and lengths as BM_FormatWString, so rows with the same length
// compare directly. Change both together.
void BM_EngineWideFormat(benchmark::State& state)
{
    const std::u16string fill(static_cast<size_t>(state.range(0)), u'x');
    std::u16string out;
    for (auto _ : state) benchmark::DoNotOptimize(FormatWideV(out, u"%s|%ld|%I64d", fill.c_str(), 42L, int64_t{5000000000}));
}
BENCHMARK(BM_EngineWideFormat)->Arg(16)->Arg(2400)->Arg(2600);

// The document is created, filled and serialised in each iteration, so all three are timed. The
// typed Add calls also turn numbers into text as part of the work.
void BM_RequestThroughWriter(benchmark::State& state)
{
    for (auto _ : state) {
        CXMLFileCreator creator(u"QPLUpdateGameRequest", u"utf-8", false);
        pug::xml_node root = creator.GetRoot();
        pug::xml_node header = creator.AddElement(u"Header");
        creator.AddTextElement(header, u"ApplicationName", u"Ballotrix");
        creator.AddTextElement(header, u"Token", u"3f2a9c1d-77aa-4e1b-9c33-0d5e8f1a2b3c");
        creator.AddLongElement(header, u"TitleID", 12);
        pug::xml_node game = creator.AddElement(u"GameInfo", root);
        // Written as CDATA, where the ampersand can stand unescaped.
        creator.AddTextElement(game, u"GameName", u"Tom & Ann's game", pug::node_cdata);
        creator.AddLongElement(game, u"GameID", 4711);
        creator.AddInt64Element(game, u"GameHashID", 5000000000LL);
        creator.AddFloatElement(game, u"MinimumGameTime", 5.0f);
        creator.AddBoolElement(game, u"Ranked", 1);
        creator.AddLongElement(game, u"MaxPlayers", 2);
        creator.AddTextElement(game, u"MapName", u"USA");
        std::u16string text;
        WriteNodeToString(text, creator.GetDocumentNode());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RequestThroughWriter);

// Must build the same elements in the same order as BM_RequestThroughWriter, or the comparison
// loses its meaning. It works in UTF-8 from the start, while the writer takes and returns UTF-16.
void BM_RequestWithPugixml(benchmark::State& state)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        pugi::xml_node root = doc.append_child("QPLUpdateGameRequest");
        pugi::xml_node header = root.append_child("Header");
        header.append_child("ApplicationName").text() = "Ballotrix";
        header.append_child("Token").text() = "3f2a9c1d-77aa-4e1b-9c33-0d5e8f1a2b3c";
        header.append_child("TitleID").text() = 12;
        pugi::xml_node game = root.append_child("GameInfo");
        game.append_child("GameName").append_child(pugi::node_cdata).set_value("Tom & Ann's game");
        game.append_child("GameID").text() = 4711;
        game.append_child("GameHashID").text() = 5000000000LL;
        // This value and the one for Ranked are given as finished texts, so unlike the writer this
        // side does no float or bool conversion for them.
        game.append_child("MinimumGameTime").text() = "5.0000";
        game.append_child("Ranked").text() = "true";
        game.append_child("MaxPlayers").text() = 2;
        game.append_child("MapName").text() = "USA";
        std::ostringstream out;
        // The flag only stops pugixml from adding a declaration by itself; the node appended above
        // is still written.
        doc.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
        std::string text = out.str();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RequestWithPugixml);

// The second call reads what the first has just produced, so one figure covers both directions.
// The two result strings live outside the loop and can keep their storage between rounds.
void BM_LoginCipherRoundTrip(benchmark::State& state)
{
    const std::u16string login = u"CampaignManager_2012";   // 20 characters
    std::u16string enciphered, back;
    for (auto _ : state) {
        EncryptString(login.c_str(), enciphered);
        DecryptString(enciphered.c_str(), back);
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_LoginCipherRoundTrip);

} // namespace
