// Achievements against the HTTPS test service: posting a player's (the document, the plain data
// as CDATA), reading them back and the title's catalogue as records and as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "client/core/AchievementRecord.h"

using namespace clienttest;

namespace {

// Every test begins with a connection GUID in place, so request bodies carry an ID element. Tests
// either let the service answer from its seeded data or replace one operation's reply through
// Script.
class Achievements : public SessionFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the next line already uses the client.
        SessionFixture::SetUp();
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    }
    // Wraps the given children in the root element named after the operation, so a test spells out
    // only the part it is about. The inner text is inserted unescaped: Script("GetAchievements",
    // "<ResponseCode>0</ResponseCode>") answers with a QPLGetAchievementsResponse that has this
    // single child.
    void Script(const std::string& operation, const std::string& inner)
    {
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPL" + operation + "Response>" + inner +
                         "</QPL" + operation + "Response>";
        service.script(operation, script);
    }
};

TEST_F(Achievements, PostedRecordsComeBackAsTheyWereSent)
{
    LogIn();
    std::vector<AchievementRecord> list;
    EXPECT_EQ(client->PostPlayerAchievements(list), 3);
    // The empty list is refused with 3 before any request goes out.
    EXPECT_TRUE(Bodies(service).empty());

    AchievementRecord a(31);
    a.AchievementName = u"Landslide";
    a.SetValue(u"25");
    // The text holds an entity, markup and the "]]>" that would end a CDATA section, so it
    // survives only if the writer neither escapes it nor lets that sequence close the section
    // early.
    a.AchievementData = u"kept &amp; <b>plain</b> ]]> too";
    a.Quantity = 2;
    a.AchievementEarned = 1;
    AchievementRecord b(32);   // no value text, no data: only the numbers and truth values
    list = {a, b};
    ASSERT_EQ(client->PostPlayerAchievements(list), 0);
    const std::string body = Bodies(service, "PostPlayerAchievements").back();
    EXPECT_EQ(ElementText(body, "GameID"), "-1");
    // The match stops after "]]" because one CDATA section cannot hold the whole "]]>".
    EXPECT_NE(body.find("<AchievementData><![CDATA[kept &amp; <b>plain</b> ]]"), std::string::npos);
    EXPECT_EQ(ElementNames(body), (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version",
                                                            "InstalledVersion", "Token", "GameID", "PlayerID",
                                                            "TitleID", "Achievements"}));

    std::vector<AchievementRecord> back(1);   // what the list held stays
    ASSERT_EQ(client->GetPlayerAchievements(back, static_cast<uint32_t>(client->GetPlayerID())), 0);
    // One record was there before and two were read, so the new ones sit at indexes 1 and 2.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].AchievementID, 31);
    EXPECT_EQ(back[1].AchievementData, u"kept &amp; <b>plain</b> ]]> too");
    EXPECT_EQ(back[1].ValueNumber, 25);
    EXPECT_EQ(back[1].AchievementEarned, 1);
    EXPECT_EQ(back[2].AchievementID, 32);
    // A record posted without value text comes back without one, not with a number turned into
    // text.
    EXPECT_TRUE(back[2].Value.empty());
    EXPECT_EQ(ElementText(Bodies(service, "GetPlayerAchievements").back(), "PlayerID"),
              std::to_string(client->GetPlayerID()));
}

TEST_F(Achievements, TheCatalogueAsRecordsAndAsText)
{
    LogIn();
    Json::Value seed;
    Json::Value defs(Json::arrayValue);
    // Ids 0 to 500 make 501 definitions; dropping id 0 leaves 500, and list[0] is id 1. Odd ids
    // get a text that is no number, even ids a plain 25.
    for (int i = 0; i <= 500; ++i) {
        Json::Value d;
        d["AchievementID"] = i;   // id 0 is dropped
        d["AchievementName"] = "Name " + std::to_string(i);
        d["Value"] = i % 2 ? "x25" : "25";
        defs.append(d);
    }
    seed["achievements"]["77"] = defs;
    service.control("seed", seed);
    // Set before reading, since the records take the current tournament's id: the seeded
    // definitions name none.
    client->SetCurrentTournamentID(41);
    std::vector<AchievementRecord> list;
    ASSERT_EQ(client->GetAllAchievements(list), 0);
    ASSERT_EQ(list.size(), 500u);
    EXPECT_EQ(list[0].AchievementID, 1);
    EXPECT_EQ(list[0].Value, u"x25");
    // The text "x25" is kept as it is, while its number becomes 1.
    EXPECT_EQ(list[0].ValueNumber, 1);
    EXPECT_EQ(list[1].ValueNumber, 25);
    EXPECT_EQ(list[1].TournamentID, 41);

    std::u16string text = u"before";
    ASSERT_EQ(client->GetAllAchievementsAsXML(text), 0);
    EXPECT_EQ(text.rfind(u"<Achievements>", 0), 0u);
    // The closing tag is 15 characters long, so this holds when the text ends with it and nothing
    // follows.
    EXPECT_EQ(text.size() - text.rfind(u"</Achievements>"), 15u);

    // A successful reply without an Achievements element leaves the caller's text alone, and so
    // does the empty element scripted further down.
    Script("GetAchievements", "<ResponseCode>0</ResponseCode>");
    text = u"before";
    ASSERT_EQ(client->GetAllAchievementsAsXML(text), 0);
    EXPECT_EQ(text, u"before");
    Script("GetPlayerAchievements", "<ResponseCode>0</ResponseCode><Achievements/>");
    ASSERT_EQ(client->GetPlayerAchievementsAsXML(text, 5), 0);
    EXPECT_EQ(text, u"before");
}

TEST_F(Achievements, FailuresLeaveTheListAndTextAlone)
{
    LogIn();
    // Both replies contain a complete record. The first has no ResponseCode and gives 15, the
    // second has the code 5002 and gives 10, so a list that stays empty shows that the code is
    // judged before any record is taken.
    const std::vector<std::pair<std::string, int>> cases = {
        {"<Achievements><Achievement><AchievementID>3</AchievementID></Achievement></Achievements>", 15},
        {"<ResponseCode>5002</ResponseCode><ResponseMessage>No such game</ResponseMessage>"
         "<Achievements><Achievement><AchievementID>3</AchievementID></Achievement></Achievements>", 10},
    };
    for (const auto& [inner, expected] : cases) {
        Script("GetAchievements", inner);
        std::vector<AchievementRecord> list;
        EXPECT_EQ(client->GetAllAchievements(list), expected) << inner;
        EXPECT_TRUE(list.empty());
        Script("GetPlayerAchievements", inner);
        std::u16string text = u"kept";
        EXPECT_EQ(client->GetPlayerAchievementsAsXML(text, 1), expected);
        EXPECT_EQ(text, u"kept");
    }
    Script("PostPlayerAchievements", "<Page>proxy</Page>");
    EXPECT_EQ(client->PostPlayerAchievements({AchievementRecord(4)}), 15);
}

} // namespace
