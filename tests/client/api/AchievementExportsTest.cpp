// Achievements through the exports against the HTTPS test service: what a post sends, the lists
// in every form (empty, repeated, by name), the XML text forms and their lengths.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/TournamentDataRecord.h"

using namespace exporttest;

namespace {

// Every value of the element in the body, in order.
std::vector<std::string> AllTexts(const std::string& body, const std::string& name)
{
    // Finds elements by their exact opening tag, so a longer name with the same beginning is not
    // matched, nor is a tag with attributes. Texts come back as they stand in the body, with
    // entities undecoded.
    std::vector<std::string> out;
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    for (size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
        const size_t start = at + open.size();
        // The closing tag is searched from the start of the text, so the length cannot be
        // negative. If it is missing, the value runs to the end of the body.
        out.push_back(body.substr(start, body.find(close, start) - start));
    }
    return out;
}

class AchievementExports : public ExportSession {
protected:
    // Sets only the id in an otherwise default record; the tests pass 0 to go back to having no
    // tournament.
    void JoinTournament(int32_t id)
    {
        TournamentDataRecord t;
        t.TournamentID = id;
        client->SetCurrentTournament(t);
    }
    std::string LastPost()
    {
        // Gives the newest post, or an empty string if there was none, so AllTexts then returns an
        // empty list.
        const std::vector<std::string> bodies = clienttest::Bodies(service, "PostPlayerAchievements");
        return bodies.empty() ? std::string() : bodies.back();
    }
    void Script(const std::string& operation, const std::string& inner)
    {
        // The inner text goes into the reply unescaped, which lets a test send element orders and
        // CDATA sections that a seeded reply would not contain.
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPL" + operation + "Response>" + inner +
                         "</QPL" + operation + "Response>";
        service.script(operation, script);
    }
    void SeedCatalogue(int count)
    {
        Json::Value seed;
        // Created as an array, so a count of 0 would seed an empty list, not a null.
        Json::Value defs(Json::arrayValue);
        for (int i = 1; i <= count; ++i) {
            Json::Value d;
            d["AchievementID"] = i;
            d["AchievementName"] = "Name " + std::to_string(i);
            // The value is seeded as text. The plain form is later checked for the number 25 and
            // the extended form for the text "25".
            d["Value"] = "25";
            defs.append(d);
        }
        seed["achievements"]["77"] = defs;
        service.control("seed", seed);
    }
    uint32_t user() const { return static_cast<uint32_t>(client->GetPlayerID()); }
};

TEST_F(AchievementExports, APostSendsTheEntriesWithAnIdAndTheJoinedTournament)
{
    // The game fills in only the ids.
    _QPL_AchievementA in[3] = {};
    // Entry 1 keeps the id 0 and is left out of the post. Entry 0 has no tournament of its own and
    // takes the joined one, 12, while entry 2 keeps its 3.
    in[0].AchievementID = 5;
    in[2].AchievementID = 7;
    in[2].TournamentID = 3;
    JoinTournament(12);
    ASSERT_EQ(QPLPostAchievementsA(in, 3), 1);
    std::string body = LastPost();
    EXPECT_EQ(AllTexts(body, "AchievementID"), (std::vector<std::string>{"5", "7"}));
    EXPECT_EQ(AllTexts(body, "TournamentID"), (std::vector<std::string>{"12", "3"}));

    JoinTournament(0);
    _QPL_AchievementExW wide{};   // Size 0: every field is read all the same
    wide.AchievementID = 9;
    // The structure's text field is not const, so the literal needs the cast; nothing may write
    // through this pointer.
    wide.AchievementName = const_cast<char16_t*>(u"Landslide");
    wide.Quantity = 4;
    ASSERT_EQ(QPLPostAchievementsExW(&wide, 1), 1);
    body = LastPost();
    EXPECT_EQ(AllTexts(body, "TournamentID"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(AllTexts(body, "AchievementName"), (std::vector<std::string>{"Landslide"}));
    EXPECT_EQ(AllTexts(body, "Quantity"), (std::vector<std::string>{"4"}));

    // What was posted comes back, each extended element with its size.
    _QPL_AchievementExW* list = nullptr;
    uint32_t count = 0;
    // Both posts add up: 5 and 7 from the first and 9 from the second, in that order. So index 1
    // is 7 and index 2 is "Landslide".
    ASSERT_EQ(QPLGetPlayerAchievementsByIDExW(&list, &count, user()), 1);
    ASSERT_EQ(count, 3u);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(list[i].Size, sizeof(_QPL_AchievementExW));
    EXPECT_EQ(list[1].AchievementID, 7u);
    EXPECT_EQ(Narrow(list[2].AchievementName), "Landslide");
    EXPECT_EQ(Narrow(list[2].AchievementDescription), "") << "an empty text is an empty string, not null";
    EXPECT_EQ(QPLFreeAchievementsListExW(list, count, 1), 1);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(AchievementExports, NothingToPostSendsNothing)
{
    _QPL_AchievementW zeros[2] = {};
    _QPL_AchievementExA one{};
    one.AchievementID = 4;
    // Entries with id 0 are dropped before sending. With none left the call returns 0 and no
    // request is made, just as for a count of 0.
    EXPECT_EQ(QPLPostAchievementsW(zeros, 2), 0);
    EXPECT_EQ(QPLPostAchievementsDialogW(zeros, 2, 1), 0);
    EXPECT_EQ(QPLPostAchievementsExA(&one, 0), 0);
    EXPECT_EQ(QPLPostAchievementsExA(nullptr, 3), 0) << "a null array with a count";
    EXPECT_TRUE(Sent().empty());
    // Without the overlay module the dialog form posts and shows nothing.
    EXPECT_EQ(QPLPostAchievementsDialogExA(&one, 1, 2), 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"PostPlayerAchievements"}));
    // A refused post answers 0.
    Script("PostPlayerAchievements", "<ResponseCode>5006</ResponseCode><ResponseMessage>no</ResponseMessage>");
    EXPECT_EQ(QPLPostAchievementsDialogExA(&one, 1, 2), 0);
}

TEST_F(AchievementExports, ListsInEveryFormEmptyAndRepeated)
{
    // The address of the test object serves as a non-null start value and is never read through,
    // so a null afterwards shows that the call cleared the pointer.
    _QPL_AchievementA* a = reinterpret_cast<_QPL_AchievementA*>(this);
    uint32_t count = 9;
    ASSERT_EQ(QPLGetAllAchievementsA(&a, &count), 1) << "the title has no achievements yet";
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QPLFreeAchievementsListA(a, count), 0) << "releasing the null array is harmless";

    // The catalogue is seeded only now, because the call above needs a title without achievements.
    SeedCatalogue(3);
    _QPL_AchievementA* second = nullptr;
    uint32_t secondCount = 0;
    ASSERT_EQ(QPLGetAllAchievementsA(&a, &count), 1);
    ASSERT_EQ(QPLGetAllAchievementsA(&second, &secondCount), 1);
    ASSERT_EQ(count, 3u);
    ASSERT_EQ(secondCount, 3u);
    // Each call must return an array of its own. With a shared buffer, releasing the second would
    // take the first away as well.
    EXPECT_NE(a, second);
    EXPECT_EQ(QPLFreeAchievementsListA(second, secondCount), 1);
    // The first array outlives the second call and its release.
    EXPECT_EQ(Str(a[2].AchievementName), "Name 3");
    EXPECT_EQ(a[2].ValueNumber, 25u);
    EXPECT_EQ(a[2].ReservedNumber, 1u);
    EXPECT_EQ(QPLFreeAchievementsListA(a, count), 1);

    _QPL_AchievementW* w = nullptr;
    ASSERT_EQ(QPLGetAllAchievementsW(&w, &count), 1);
    EXPECT_EQ(Narrow(w[0].AchievementName), "Name 1");
    EXPECT_EQ(QPLFreeAchievementsListW(w, count), 1);
    _QPL_AchievementExA* exA = nullptr;
    ASSERT_EQ(QPLGetAllAchievementsExA(&exA, &count), 1);
    EXPECT_EQ(exA[1].Size, sizeof(_QPL_AchievementExA));
    EXPECT_EQ(Str(exA[1].Value), "25");
    EXPECT_EQ(QPLFreeAchievementsListExA(exA, count, 1), 1);

    // A failing exchange leaves the outputs cleared.
    Script("GetAchievements", "<ResponseCode>5002</ResponseCode><ResponseMessage>No</ResponseMessage>");
    // On failure both outputs must end up null and 0, so they start with other values.
    _QPL_AchievementExW* exW = reinterpret_cast<_QPL_AchievementExW*>(this);
    count = 4;
    EXPECT_EQ(QPLGetAllAchievementsExW(&exW, &count), 0);
    EXPECT_EQ(exW, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QPLGetAllAchievementsExW(nullptr, &count), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(AchievementExports, ByNameFindsTheGamePlayerOrTheCharacter)
{
    _QPL_AchievementA post{};
    post.AchievementID = 21;
    ASSERT_EQ(QPLPostAchievementsA(&post, 1), 1);
    // The post above must not show up in the empty Sent() check below, which is about the failed
    // name lookups alone.
    service.requestLog(true);

    _QPL_AchievementA* list = reinterpret_cast<_QPL_AchievementA*>(this);
    uint32_t count = 3;
    // An unknown name is settled on the client: the call returns 0, clears the outputs and sends
    // no request.
    EXPECT_EQ(QPLGetPlayerAchievementsA(&list, &count, "Nobody"), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QPLGetPlayerAchievementsA(&list, &count, nullptr), 0);
    EXPECT_EQ(QPLGetPlayerAchievementsA(&list, &count, "harriet"), 0) << "names match exactly";
    EXPECT_TRUE(Sent().empty());

    ASSERT_EQ(QPLGetPlayerAchievementsA(&list, &count, "Harriet"), 1);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].AchievementID, 21u);
    EXPECT_EQ(QPLFreeAchievementsListA(list, count), 1);
    _QPL_AchievementExW* wide = nullptr;
    ASSERT_EQ(QPLGetPlayerAchievementsExW(&wide, &count, u"Harriet"), 1);
    EXPECT_EQ(wide[0].Size, sizeof(_QPL_AchievementExW));
    EXPECT_EQ(QPLFreeAchievementsListExW(wide, count, 1), 1);
    // The request carries the player's id, so the name has been turned into an id before sending.
    EXPECT_EQ(clienttest::ElementText(clienttest::Bodies(service, "GetPlayerAchievements").back(), "PlayerID"),
              std::to_string(user()));
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(AchievementExports, TheXmlFormsReturnTheAchievementsSlice)
{
    Json::Value seed;
    Json::Value d;
    d["AchievementID"] = 1;
    d["AchievementName"] = "Señor";   // two UTF-8 bytes for one UTF-16 unit
    seed["achievements"]["77"].append(d);
    service.control("seed", seed);

    char* a = nullptr;
    int32_t length = -1;
    ASSERT_EQ(QPLGetAllAchievementsAsXMLA(&a, &length), 1);
    const std::string text = Str(a);
    EXPECT_EQ(text.rfind("<Achievements>", 0), 0u);
    // The closing tag is 15 characters long. Finding it exactly that far from the end proves that
    // nothing follows it in the slice.
    EXPECT_EQ(text.size() - text.rfind("</Achievements>"), 15u);
    EXPECT_NE(text.find("Señor"), std::string::npos);
    // In the narrow form the length counts UTF-8 bytes, without the terminator.
    EXPECT_EQ(length, static_cast<int32_t>(text.size()));
    QPLFreeStringA(a);
    char16_t* w = nullptr;
    ASSERT_EQ(QPLGetAllAchievementsAsXMLW(&w, &length), 1);
    // The wide length counts UTF-16 units. The "ñ" takes two bytes in the narrow text but one unit
    // here, so the result is one less.
    EXPECT_EQ(length, static_cast<int32_t>(text.size()) - 1);
    QPLFreeStringW(w);
    ASSERT_EQ(QPLGetAllAchievementsAsXMLW(&w, nullptr), 1) << "the length is optional";
    QPLFreeStringW(w);

    // No slice (no element, or its end before its start): 1 with nothing.
    for (const char* inner : {"<ResponseCode>0</ResponseCode>",
                              "<ResponseCode>0</ResponseCode><X><![CDATA[</Achievements>]]></X><Y><![CDATA[<Achievements>]]></Y>"}) {
        Script("GetPlayerAchievements", inner);
        // Both outputs are set again in each round, so a cleared value cannot be left over from
        // the round before.
        a = reinterpret_cast<char*>(this);
        length = 5;
        EXPECT_EQ(QPLGetPlayerAchievementsAsXMLA(user(), &a, &length), 1) << inner;
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(length, 0);
    }
    Script("GetPlayerAchievements", "<ResponseCode>5006</ResponseCode><ResponseMessage>no</ResponseMessage>");
    // The pointer w still holds the string released above, so a null afterwards shows that the
    // refused call cleared it.
    EXPECT_EQ(QPLGetPlayerAchievementsAsXMLW(user(), &w, &length), 0);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(QPLGetPlayerAchievementsAsXMLW(user(), nullptr, &length), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(AchievementExports, CallsOnTwoThreadsEachGetTheirOwnList)
{
    SeedCatalogue(40);
    // Each thread writes to its own counter, and the expectations wait until both have finished,
    // so the threads share only the client and the service.
    auto reader = [](bool wide, int* good) {
        for (int i = 0; i < 5; ++i) {
            uint32_t count = 0;
            if (wide) {
                _QPL_AchievementExW* list = nullptr;
                // The count is tested before the element is read. If a call fails or returns a
                // short list, the condition stops there and list[39] is not touched.
                if (QPLGetAllAchievementsExW(&list, &count) == 1 && count == 40 &&
                    Narrow(list[39].AchievementName) == "Name 40")
                    ++*good;
                // Released whether or not the round was good, so a wrong name does not also show
                // up as a leak.
                QPLFreeAchievementsListExW(list, count, 1);
            } else {
                _QPL_AchievementA* list = nullptr;
                if (QPLGetAllAchievementsA(&list, &count) == 1 && count == 40 && Str(list[0].AchievementName) == "Name 1")
                    ++*good;
                QPLFreeAchievementsListA(list, count);
            }
        }
    };
    int goodW = 0, goodA = 0;
    std::thread first(reader, true, &goodW);
    std::thread second(reader, false, &goodA);
    // Both joins must come before the counters are read, and the counters must outlive the threads
    // that hold pointers to them.
    first.join();
    second.join();
    EXPECT_EQ(goodW, 5);
    EXPECT_EQ(goodA, 5);
    EXPECT_EQ(Leaked(), 0u);
}

} // namespace
