// Account profiles and additional content through the exports, against the HTTPS test service,
// every result given back through the release exports.
#include <gtest/gtest.h>

#include <cstring>

#include "ExportSession.h"
#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"

using namespace exporttest;

namespace {

// Builds one title in the form the service is seeded with. Its numbers follow from the arguments,
// so expected values can be worked out: id 77 gives Experience 770, and the first launch command
// of "Ballotrix" is "Ballotrix --join 0" with CommandType 2.
Json::Value Title(int id, const std::string& name, int64_t hash, int types, int commands)
{
    Json::Value t;
    t["TitleID"] = id;
    t["TitleName"] = name;
    t["Experience"] = id * 10;
    t["QuickStartType"] = 1;
    // A hash of 0 leaves the member out of the seed instead of writing a zero.
    if (hash)
        t["GameHashID"] = Json::Int64(hash);
    // The append below creates the array on first use, so a title with 0 types has no TitleTypes
    // member at all. LaunchCommands works the same way.
    for (int i = 0; i < types; ++i) {
        Json::Value type;
        type["TitleTypeID"] = i + 1;
        type["TitleTypeName"] = "type" + std::to_string(i);
        type["TitleID"] = id;
        t["TitleTypes"].append(type);
    }
    for (int i = 0; i < commands; ++i) {
        Json::Value command;
        command["Command"] = name + " --join " + std::to_string(i);
        command["CommandType"] = i + 2;
        t["LaunchCommands"].append(command);
    }
    return t;
}

class AccountExports : public ExportSession {
protected:
    // harriet plays Ballotrix (two types, one command) and owns it and a second title.
    void SeedTitles()
    {
        Json::Value social;
        // The reference points into social, so the writes below fill the seed itself and must all
        // come before SeedSocial. Profiles are keyed by the account id written as text.
        Json::Value& profile = social["profiles"][std::to_string(accountID)];
        profile["Location"] = "Zürich";
        // 6000000000 does not fit in 32 bits. Cut down to them it would become 1705032704, so the
        // hash checks also catch a narrowed field.
        profile["CurrentTitle"] = Title(77, "Ballotrix", 6000000000LL, 2, 1);
        profile["MyTitles"].append(Title(77, "Ballotrix", 6000000000LL, 2, 1));
        // The second title covers the other edges: a negative hash, no types and no commands.
        profile["MyTitles"].append(Title(78, "Other", -5, 0, 0));
        SeedSocial(social);
    }
};

// Expects a plain title with nothing in it. TitleName is left to the caller, which is why a title
// with a null name can be passed too.
template <class Title>
void ExpectEmptyPlainTitle(const Title& t)
{
    EXPECT_EQ(t.TitleID, 0);
    EXPECT_EQ(t.Experience, 0);
    EXPECT_EQ(t.QuickStartType, 0);
    EXPECT_EQ(t.TitleTypeCount, 0u);
    EXPECT_EQ(t.LaunchCommandCount, 0u);
    // In the plain form a count of 0 still comes with a non-null array pointer, so the count alone
    // tells that there is nothing to read.
    EXPECT_NE(t.TitleTypes, nullptr);
    EXPECT_NE(t.LaunchCommands, nullptr);
    EXPECT_EQ(t.GameHashID, 0);
}

TEST_F(AccountExports, ProfileWithoutCurrentTitleGivesEmptyTitleAndValidArrays)
{
    // SeedTitles is not called here, so the profile has no titles and no location.
    _QPL_AccountDataA* a = nullptr;
    ASSERT_EQ(QPLGetAccountProfileA(0, &a), 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Str(a->AccountName), "harriet");
    EXPECT_EQ(a->AccountID, accountID);
    for (const char* text : {a->Email, a->ReservedText1, a->AvatarImageURL, a->Location, a->CurrentTitle.TitleName})
        EXPECT_EQ(Str(text), "");
    ExpectEmptyPlainTitle(a->CurrentTitle);
    EXPECT_EQ(a->MyTitleCount, 0u);
    EXPECT_NE(a->MyTitles, nullptr);
    EXPECT_EQ(QPLFreeAccountDataA(a), 1);

    _QPL_AccountDataExW* w = nullptr;
    ASSERT_EQ(QPLGetAccountProfileExW(0, &w), 1);
    EXPECT_EQ(w->Size, sizeof *w);
    EXPECT_EQ(w->CurrentTitle.Size, sizeof w->CurrentTitle);
    // The extended title gives no arrays for no elements; the account's titles are an array.
    EXPECT_EQ(w->CurrentTitle.TitleTypes, nullptr);
    EXPECT_NE(w->MyTitles, nullptr);
    EXPECT_EQ(Narrow(w->ReservedText3), "");
    // The second argument 1 releases the structure itself along with its contents; with 0 the
    // structure stays with the caller.
    EXPECT_EQ(QPLFreeAccountDataExW(w, 1), 1);
}

TEST_F(AccountExports, TitlesInEveryFormAndGameHashOnlyInTheExtendedOnes)
{
    SeedTitles();
    _QPL_AccountDataExW* w = nullptr;
    ASSERT_EQ(QPLGetAccountProfileExW(0, &w), 1);
    ASSERT_EQ(w->MyTitleCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(w->MyTitles[i].Size, sizeof(_QPL_TitleDataExW));
    EXPECT_EQ(Narrow(w->ReservedText2), "");
    EXPECT_EQ(Narrow(w->ReservedText3), "");
    EXPECT_EQ(Narrow(w->Location), "Zürich");
    EXPECT_EQ(w->CurrentTitle.GameHashID, 6000000000LL);
    EXPECT_EQ(w->MyTitles[1].GameHashID, -5);
    ASSERT_EQ(w->CurrentTitle.TitleTypeCount, 2u);
    EXPECT_EQ(w->CurrentTitle.TitleTypes[1].Size, sizeof(_QPL_TitleTypeDataExW));
    EXPECT_EQ(Narrow(w->CurrentTitle.TitleTypes[1].TitleTypeName), "type1");
    // "Other" was seeded without commands, and the extended form reports that as a null array.
    EXPECT_EQ(w->MyTitles[1].LaunchCommands, nullptr);
    EXPECT_EQ(QPLFreeAccountDataExW(w, 1), 1);

    _QPL_AccountDataExA* xa = nullptr;
    ASSERT_EQ(QPLGetAccountProfileExA(0, &xa), 1);
    EXPECT_EQ(xa->CurrentTitle.GameHashID, 6000000000LL);
    EXPECT_EQ(Str(xa->CurrentTitle.LaunchCommands[0].Command), "Ballotrix --join 0");
    EXPECT_EQ(xa->CurrentTitle.LaunchCommands[0].CommandType, 2);
    // Kept, cleared, with its Size written back.
    EXPECT_EQ(QPLFreeAccountDataExA(xa, 0), 1);
    EXPECT_EQ(xa->Size, sizeof *xa);
    EXPECT_EQ(xa->AccountName, nullptr);
    // After the call with 0 the structure is still allocated, so this second call is needed to
    // release it.
    EXPECT_EQ(QPLFreeAccountDataExA(xa, 1), 1);

    _QPL_AccountDataA* a = nullptr;
    ASSERT_EQ(QPLGetAccountProfileA(0, &a), 1);
    // The plain structure has a GameHashID field, but it stays 0 although the seed holds
    // 6000000000 for this title.
    EXPECT_EQ(a->CurrentTitle.GameHashID, 0);
    EXPECT_EQ(Str(a->CurrentTitle.TitleName), "Ballotrix");
    EXPECT_EQ(a->CurrentTitle.Experience, 770);
    ASSERT_EQ(a->CurrentTitle.TitleTypeCount, 2u);
    EXPECT_EQ(Str(a->CurrentTitle.TitleTypes[0].TitleTypeName), "type0");
    EXPECT_EQ(a->CurrentTitle.TitleTypes[0].TitleID, 77);
    ASSERT_EQ(a->MyTitleCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(a->MyTitles[i].GameHashID, 0);
    // Only the two array pointers and the hash come from the reply here. "Other" has TitleID 78,
    // Experience 780 and QuickStartType 1, which would fail the helper's zero checks, so constants
    // stand in their place.
    ExpectEmptyPlainTitle(_QPL_TitleDataA{nullptr, 0, 0, 0, 0, a->MyTitles[1].TitleTypes, 0,
                                          a->MyTitles[1].LaunchCommands, a->MyTitles[1].GameHashID});
    EXPECT_EQ(Str(a->Location), "Zürich");
    EXPECT_EQ(QPLFreeAccountDataA(a), 1);

    _QPL_AccountDataW* pw = nullptr;
    ASSERT_EQ(QPLGetAccountProfileW(0, &pw), 1);
    EXPECT_EQ(Narrow(pw->MyTitles[0].LaunchCommands[0].Command), "Ballotrix --join 0");
    EXPECT_EQ(pw->MyTitles[0].GameHashID, 0);
    EXPECT_EQ(QPLFreeAccountDataW(pw), 1);
    // By now each of the four forms has been fetched and released, so this one check covers all
    // their release exports.
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(AccountExports, UserProfileSetsTheAccountIdAndOthersAreAskedById)
{
    const int bob = SeedAccount("bob");
    // Sent() hands over the operations recorded so far and starts afresh. Dropping them here
    // leaves just the two profile requests for the comparison below.
    Sent();
    _QPL_AccountDataW* w = nullptr;
    ASSERT_EQ(QPLGetAccountProfileW(0, &w), 1);
    EXPECT_EQ(Narrow(w->AccountName), "harriet");
    EXPECT_EQ(client->GetUserAccountID(), accountID);
    EXPECT_EQ(QPLFreeAccountDataW(w), 1);

    // An id other than 0 asks for that account. The pointer from the first call has been released
    // already and is simply overwritten.
    ASSERT_EQ(QPLGetAccountProfileW(uint32_t(bob), &w), 1);
    EXPECT_EQ(Narrow(w->AccountName), "bob");
    EXPECT_EQ(w->AccountID, bob);
    EXPECT_EQ(client->GetUserAccountID(), accountID);
    EXPECT_EQ(QPLFreeAccountDataW(w), 1);
    const std::vector<std::string> both = {"GetAccountProfile", "GetAccountProfile"};
    EXPECT_EQ(Sent(), both);

    // The user's own profile renews the user account id; another account's never does.
    Json::Value renamed;
    // The scripted reply names the account 4242, an id that differs from both seeded accounts, so
    // any change of the stored user id can be traced to this reply.
    renamed["code"] = 0;
    renamed["fields"]["Account"]["AccountID"] = 4242;
    renamed["fields"]["Account"]["AccountName"] = "harriet";
    service.script("GetAccountProfile", renamed);
    _QPL_AccountDataExA* xa = nullptr;
    // Asked with bob's id, the reply still says 4242 and "harriet". The stored id must stay as it
    // was, so what decides is the id asked for, not what the reply contains.
    ASSERT_EQ(QPLGetAccountProfileExA(uint32_t(bob), &xa), 1);
    EXPECT_EQ(client->GetUserAccountID(), accountID);
    EXPECT_EQ(QPLFreeAccountDataExA(xa, 1), 1);
    // The same reply is scripted again for the second request, this time with id 0, and now the
    // stored id does change to 4242.
    service.script("GetAccountProfile", renamed);
    ASSERT_EQ(QPLGetAccountProfileExA(0, &xa), 1);
    EXPECT_EQ(xa->AccountID, 4242);
    EXPECT_EQ(client->GetUserAccountID(), 4242);
    EXPECT_EQ(QPLFreeAccountDataExA(xa, 1), 1);
}

TEST_F(AccountExports, FailuresAndRefusalsLeaveTheOutputAlone)
{
    // This address is only compared, never read through. It makes an untouched output pointer
    // distinguishable from one that was set to null.
    auto* const sentinel = reinterpret_cast<_QPL_AccountDataExA*>(uintptr_t(0x1000));
    _QPL_AccountDataExA* out = sentinel;
    Json::Value status;
    status["status"] = 503;
    // Two kinds of failure are tried: first an HTTP error status, then a well-formed reply with a
    // response code other than 0. Both return 0 and leave the pointer unchanged.
    service.fault("GetAccountProfile", "status", status);
    EXPECT_EQ(QPLGetAccountProfileExA(0, &out), 0);
    EXPECT_EQ(out, sentinel);
    Json::Value refused;
    refused["code"] = 5002;
    service.script("GetAccountProfile", refused);
    _QPL_AccountDataA* plain = reinterpret_cast<_QPL_AccountDataA*>(sentinel);
    EXPECT_EQ(QPLGetAccountProfileA(0, &plain), 0);
    EXPECT_EQ(plain, reinterpret_cast<_QPL_AccountDataA*>(sentinel));
    // Both failed calls did reach the service. Their entries are dropped so that the next check
    // speaks only for the calls with a null output.
    Sent();

    // A null output pointer is refused before any request goes out.
    EXPECT_EQ(QPLGetAccountProfileW(0, nullptr), 0);
    EXPECT_EQ(QPLGetAccountProfileExW(0, nullptr), 0);
    EXPECT_TRUE(Sent().empty());

    // A reply without its Account element is an empty profile.
    Json::Value empty;
    empty["code"] = 0;
    service.script("GetAccountProfile", empty);
    _QPL_AccountDataW* w = nullptr;
    // Success here means a structure with empty texts and zero numbers, which the caller must
    // release like a filled one.
    ASSERT_EQ(QPLGetAccountProfileW(0, &w), 1);
    EXPECT_EQ(Narrow(w->AccountName), "");
    EXPECT_EQ(w->AccountID, 0);
    EXPECT_NE(w->MyTitles, nullptr);
    EXPECT_EQ(QPLFreeAccountDataW(w), 1);
    Sent();

    // Without a client the call returns 0 and sends nothing, and out still holds the sentinel from
    // the start of the test.
    SetQPLClient(nullptr);
    EXPECT_EQ(QPLGetAccountProfileExA(0, &out), 0);
    EXPECT_EQ(out, sentinel);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AccountExports, ReplyTextsWithMarkupAndManyTitlesArriveWhole)
{
    Json::Value reply;
    reply["status"] = 200;
    // The characters "]]>" would end a CDATA section, so the name is split over two: "a <b>]]" and
    // "> & c". The reader has to join them to "a <b>]]> & c". Location uses entities instead, to
    // cover the other way of escaping.
    std::string body = "<?xml version=\"1.0\"?><QPLGetAccountProfileResponse><ResponseCode>0</ResponseCode>"
                       "<Account><AccountID>9</AccountID><AccountName><![CDATA[a <b>]]]]><![CDATA[> & c]]></AccountName>"
                       "<Location>x &lt;y&gt; &amp; z</Location><MyTitles>";
    for (int i = 0; i < 2000; ++i)
        body += "<MyTitle><TitleID>" + std::to_string(i) + "</TitleID><TitleName>t</TitleName></MyTitle>";
    // The empty element after the 2000 numbered ones counts as a title too, which makes 2001. It
    // sits at index 2000 with an empty name.
    body += "<MyTitle/></MyTitles></Account></QPLGetAccountProfileResponse>";
    reply["body"] = body;
    service.script("GetAccountProfile", reply);
    _QPL_AccountDataExA* xa = nullptr;
    ASSERT_EQ(QPLGetAccountProfileExA(5, &xa), 1);
    EXPECT_EQ(Str(xa->AccountName), "a <b>]]> & c");
    EXPECT_EQ(Str(xa->Location), "x <y> & z");
    ASSERT_EQ(xa->MyTitleCount, 2001u);
    EXPECT_EQ(xa->MyTitles[1999].TitleID, 1999);
    EXPECT_EQ(Str(xa->MyTitles[2000].TitleName), "");
    EXPECT_EQ(QPLFreeAccountDataExA(xa, 1), 1);
    EXPECT_EQ(Leaked(), 0u);
}

// ---------------------------------------------------------------- additional content

Json::Value Content(int id, const std::string& name, bool authorized)
{
    // ContentID is the id times 100, so item 2 has 200. TitleID is left out on purpose of the
    // common fields, and a test adds it where the item should name its own title.
    Json::Value c;
    c["ID"] = id;
    c["ContentID"] = id * 100;
    c["ContentTypeID"] = 3;
    c["Name"] = name;
    // The angle brackets and the ampersand have to survive escaping in the reply and decoding in
    // the client.
    c["Description"] = name + " <described> & more";
    c["Authorized"] = authorized;
    c["AvailabilityType"] = 2;
    return c;
}

TEST_F(AccountExports, ContentListWithoutItemsIsSuccessWithNothing)
{
    // Both outputs start with values that are neither null nor 0, so the checks below prove that
    // the call cleared them.
    _QPL_AdditionalContentW* array = reinterpret_cast<_QPL_AdditionalContentW*>(uintptr_t(0x1000));
    uint32_t count = 7;
    ASSERT_EQ(QPLGetAdditionalContentW(&array, &count), 1);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0u);
    const std::vector<std::string> one = {"GetAdditionalContent"};
    EXPECT_EQ(Sent(), one);
}

TEST_F(AccountExports, ThreeItemsInEveryForm)
{
    Json::Value social;
    social["additional_content"].append(Content(1, "Maps", true));
    social["additional_content"].append(Content(2, "Voices", false));
    Json::Value third = Content(3, "Music", true);
    third["TitleID"] = 90;
    social["additional_content"].append(third);
    SeedSocial(social);

    _QPL_AdditionalContentExA* xa = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(QPLGetAdditionalContentExA(&xa, &count), 1);
    ASSERT_EQ(count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(xa[i].Size, sizeof xa[i]);
        EXPECT_EQ(xa[i].ID, int32_t(i + 1));
        EXPECT_EQ(Str(xa[i].ReservedText1), "");
        EXPECT_EQ(Str(xa[i].ReservedText2), "");
    }
    EXPECT_EQ(Str(xa[0].Description), "Maps <described> & more");
    // The boolean arrives as a number: false is 0 and true is 1.
    EXPECT_EQ(xa[1].Authorized, 0u);
    EXPECT_EQ(xa[2].Authorized, 1u);
    EXPECT_EQ(xa[0].TitleID, 77);   // the client's own title when the reply names none
    EXPECT_EQ(xa[2].TitleID, 90);
    // One releaser serves both widths.
    EXPECT_EQ(QPLFreeAdditionalContentListExW(reinterpret_cast<_QPL_AdditionalContentExW*>(xa), 3, 1), 1);

    _QPL_AdditionalContentA* a = nullptr;
    ASSERT_EQ(QPLGetAdditionalContentA(&a, &count), 1);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(Str(a[1].Name), "Voices");
    EXPECT_EQ(a[1].ContentID, 200);
    EXPECT_EQ(a[1].ContentTypeID, 3);
    EXPECT_EQ(a[1].AvailabilityType, 2);
    EXPECT_EQ(Str(a[2].ReservedText1), "");
    EXPECT_EQ(a[2].Reserved, 0u);
    // The plain list release takes the count alone; the extended ones also take the flag that says
    // whether to release the array.
    EXPECT_EQ(QPLFreeAdditionalContentListA(a, count), 1);

    _QPL_AdditionalContentW* w = nullptr;
    ASSERT_EQ(QPLGetAdditionalContentW(&w, &count), 1);
    EXPECT_EQ(Narrow(w[2].Name), "Music");
    // One element of the array, released on its own and kept cleared.
    EXPECT_EQ(QPLFreeAdditionalContentW(&w[0], 0), 1);
    EXPECT_EQ(w[0].Name, nullptr);
    // The list release now meets a first element whose texts are already gone, and it must still
    // succeed.
    EXPECT_EQ(QPLFreeAdditionalContentListW(w, count), 1);

    _QPL_AdditionalContentExW* xw = nullptr;
    ASSERT_EQ(QPLGetAdditionalContentExW(&xw, &count), 1);
    EXPECT_EQ(Narrow(xw[0].Name), "Maps");
    EXPECT_EQ(QPLFreeAdditionalContentListExW(xw, count, 1), 1);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(AccountExports, ContentFailuresStoreNothing)
{
    Json::Value status;
    status["status"] = 500;
    service.fault("GetAdditionalContent", "status", status);
    // Unlike the profile exports, which leave the output alone on failure, these clear both the
    // pointer and the count.
    _QPL_AdditionalContentExW* xw = reinterpret_cast<_QPL_AdditionalContentExW*>(uintptr_t(0x1000));
    uint32_t count = 9;
    EXPECT_EQ(QPLGetAdditionalContentExW(&xw, &count), 0);
    EXPECT_EQ(xw, nullptr);
    EXPECT_EQ(count, 0u);
    Sent();

    // Both outputs are required. If either is null the call returns 0 without sending a request.
    EXPECT_EQ(QPLGetAdditionalContentExW(nullptr, &count), 0);
    EXPECT_EQ(QPLGetAdditionalContentA(nullptr, nullptr), 0);
    _QPL_AdditionalContentW* w = nullptr;
    EXPECT_EQ(QPLGetAdditionalContentW(&w, nullptr), 0);
    EXPECT_TRUE(Sent().empty());

    // A reply whose list element is missing: no items.
    Json::Value empty;
    empty["code"] = 0;
    service.script("GetAdditionalContent", empty);
    count = 4;
    EXPECT_EQ(QPLGetAdditionalContentW(&w, &count), 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(count, 0u);

    SetQPLClient(nullptr);
    // The count is set again so that the 0 below comes from this call: it is cleared even when
    // there is no client.
    count = 4;
    EXPECT_EQ(QPLGetAdditionalContentW(&w, &count), 0);
    EXPECT_EQ(count, 0u);
}

} // namespace
