// The records' process-wide tables are built once, safely, when four threads meet them first.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "client/core/CQPL_GameData.h"
#include "engine/foundation/CPropertyBucket.h"

namespace {

// Each round touches the lookup tables and the shared empty results, with no lock in the test, so
// the first uses can collide.
TEST(RecordTables, FourThreadsBuildAndReadThemAtOnce)
{
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element; they are read after the
    // joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                if (CQPL_PlayerData::LookupPropertyId(u"teamid") != PlayerProp_TeamID) ++failures[t];
                if (CQPL_GameData::GetPropertyIndex(u"mapid") != 13) ++failures[t];
                CQPL_PlayerData p(t + 1);
                CPropertyBucket bucket;
                bucket.AddString(u"IP", u"203.0.113.1");
                bucket.AddString(u"Score", u"4");
                p.LoadFromBucket(bucket, 0, 0, 0, 1);   // the peer-field table
                // The score is taken from the bucket while the IP is not.
                if (!p.IP.empty() || p.Score != 4) ++failures[t];
                p.SetXmlSnapshot(u"<Player><PlayerName>x</PlayerName></Player>");
                if (p.FindConnection(99).PlayerID != 0) ++failures[t];   // the per-thread empty entry
                // Writes into the empty entry on purpose: the next round must find 0 there again,
                // so each failed lookup has to hand out a clean one.
                p.FindConnection(99).PlayerID = 99;
                CQPL_GameData game;
                if (game.GetPlayerDataByName(u"x").PlayerID != 0) ++failures[t];   // the per-thread empty player
                game.GetPlayerDataByName(u"x").PlayerID = 99;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
