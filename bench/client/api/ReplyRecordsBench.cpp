// A GetFriendsList-like reply of 500 friends (each with a current title, two title types and
// one launch command): parsed, read into records and converted into an ExW and an ExA array,
// beside a bare pugixml walk that reads the same texts.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "client/core/FriendRecord.h"
#include "client/core/ReplyElement.h"
#include "client/core/StructRelease.h"
#include "platform/pugxml/XmlParser.h"

namespace {

// Builds the whole reply in one string, with friends numbered from 1 to count; a count of 0 gives
// an empty Friends element. The three benchmarks below call it with 500 ahead of their timed
// loops, so they read identical text and its building is not measured.
std::string FriendsReply(int count)
{
    std::string xml = "<GetFriendsListResponse><ResponseCode>0</ResponseCode><Friends>";
    for (int i = 1; i <= count; ++i) {
        // The number goes into the id, name, picture address, experience and launch command, so
        // these differ from friend to friend. The name holds an escaped ampersand that a parser
        // has to decode: friend 7 reads as "Friend & 7". The GameHashID of 5000000000 does not fit
        // in 32 bits, so its reader needs a 64-bit type.
        const std::string n = std::to_string(i);
        xml += "<Friend><AccountID>" + n + "</AccountID><OnlineStatus>1</OnlineStatus><FriendState>2</FriendState>"
               "<AccountName>Friend &amp; " + n + "</AccountName><AvatarImageURL>https://img.example/" + n +
               ".png</AvatarImageURL><LastOnlineDate>2026-12-13T20:00:00</LastOnlineDate>"
               "<CurrentTitle><TitleName>Ballotrix</TitleName><TitleID>12</TitleID><GameHashID>5000000000</GameHashID>"
               "<Experience>" + n + "</Experience><QuickStartType>1</QuickStartType><TitleTypes>"
               "<TitleType><TitleTypeName>Ranked</TitleTypeName><TitleTypeID>1</TitleTypeID><TitleID>12</TitleID></TitleType>"
               "<TitleType><TitleTypeName>Casual</TitleTypeName><TitleTypeID>2</TitleTypeID><TitleID>12</TitleID></TitleType>"
               "</TitleTypes><LaunchCommands><LaunchCommand><Command>ballotrix -join " + n +
               "</Command><CommandType>1</CommandType></LaunchCommand></LaunchCommands></CurrentTitle></Friend>";
    }
    return xml + "</Friends></GetFriendsListResponse>";
}

// Ex and desc must name the same structure: the array is filled as Ex, but ReleaseArray is told
// its layout only through desc. Both callers keep the pairs together, _QPL_FriendExW with
// kFriendExW and _QPL_FriendExA with kFriendExA.
template <class Ex>
void ConvertAndRelease(const std::vector<FriendRecord>& friends, const StructDesc& desc)
{
    Ex* array = reply::NewExArray<Ex>(friends.size(), false);
    for (size_t i = 0; i < friends.size(); ++i) {
        friends[i].ToEx(&array[i]);
        array[i].CurrentTitle.Size = sizeof array[i].CurrentTitle;
    }
    benchmark::DoNotOptimize(array);
    // The release belongs to the measured cost, and it also keeps the texts of 500 friends from
    // piling up with each iteration.
    ReleaseArray(desc, array, friends.size(), ReleaseMode::Always, 1, "bench");
}

// Each iteration parses once, reads once and converts twice, to ExW and then to ExA. Subtracting
// the time of BM_FriendsReadOnly leaves the two conversions with their releases.
void BM_FriendsReadIntoRecordsAndConvert(benchmark::State& state)
{
    const std::string xml = FriendsReply(500);
    for (auto _ : state) {
        pug::xml_parser parser;
        parser.parse(xml);
        std::vector<FriendRecord> friends;
        for (pug::xml_node f : reply::ListItems(parser.document_element(), "Friends", "Friend")) {
            // The record is created in the vector first and then read in place, so no finished
            // record has to be copied in. The vector has no reserve, so its growth is timed too.
            friends.emplace_back();
            friends.back().Read(f);
        }
        ConvertAndRelease<_QPL_FriendExW>(friends, kFriendExW);
        ConvertAndRelease<_QPL_FriendExA>(friends, kFriendExA);
    }
    // Counts 500 friends per iteration, although each is converted twice, so the items per second
    // compare directly with the other two benchmarks.
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FriendsReadIntoRecordsAndConvert)->Unit(benchmark::kMillisecond);

void BM_FriendsReadOnly(benchmark::State& state)
{
    const std::string xml = FriendsReply(500);
    for (auto _ : state) {
        pug::xml_parser parser;
        parser.parse(xml);
        std::vector<FriendRecord> friends;
        for (pug::xml_node f : reply::ListItems(parser.document_element(), "Friends", "Friend")) {
            friends.emplace_back();
            friends.back().Read(f);
        }
        benchmark::DoNotOptimize(friends.data());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FriendsReadOnly)->Unit(benchmark::kMillisecond);

// The same texts read straight from a pugixml tree (UTF-8, no records, no conversions).
void BM_FriendsBarePugixmlWalk(benchmark::State& state)
{
    const std::string xml = FriendsReply(500);
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer parses a copy of its own, which leaves xml unchanged for the next iteration.
        doc.load_buffer(xml.data(), xml.size());
        // The summed lengths make every text count towards a result, so the reads cannot be
        // dropped. A missing element gives an empty text and adds 0.
        size_t bytes = 0;
        for (pugi::xml_node f : doc.document_element().child("Friends").children("Friend")) {
            // With the title, its two types and its one command this makes 6 + 5 + 2 * 3 + 2 = 19
            // texts per friend.
            for (const char* name : {"AccountID", "OnlineStatus", "FriendState", "AccountName", "AvatarImageURL",
                                     "LastOnlineDate"})
                bytes += std::char_traits<char>::length(f.child_value(name));
            const pugi::xml_node title = f.child("CurrentTitle");
            for (const char* name : {"TitleName", "TitleID", "GameHashID", "Experience", "QuickStartType"})
                bytes += std::char_traits<char>::length(title.child_value(name));
            for (pugi::xml_node t : title.child("TitleTypes").children("TitleType"))
                for (const char* name : {"TitleTypeName", "TitleTypeID", "TitleID"})
                    bytes += std::char_traits<char>::length(t.child_value(name));
            for (pugi::xml_node c : title.child("LaunchCommands").children("LaunchCommand"))
                for (const char* name : {"Command", "CommandType"})
                    bytes += std::char_traits<char>::length(c.child_value(name));
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FriendsBarePugixmlWalk)->Unit(benchmark::kMillisecond);

} // namespace
