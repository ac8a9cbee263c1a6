// The reply records of accounts, titles, friends, chat and additional content: reading small
// reply elements, the rules for absent and repeated values, and the converters into the
// extended structures (every block they hand out is a library block the release walk frees).
#include "client/core/AccountDataRecord.h"
#include "client/core/AdditionalContentRecord.h"
#include "client/core/BlockRegistry.h"
#include "client/core/ChatRoomRecord.h"
#include "client/core/FriendRecord.h"
#include "client/core/MessageDataRecord.h"
#include "client/core/ReplyElement.h"
#include "client/core/StructRelease.h"
#include "client/core/TitleDataRecord.h"
#include "client/core/UploadStateRecord.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlParser.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// One parsed reply; Root() is its document element.
struct Reply {
    // The parser owns the document that Root() points into, so a Reply must outlive the nodes
    // taken from it.
    explicit Reply(const std::string& text) { ok = static_cast<bool>(parser.parse(text)); }
    pug::xml_node Root() const { return parser.document_element(); }
    pug::xml_parser parser;
    bool ok = false;
};

// Turns null into a visible text, so that a null pointer and an empty text do not compare equal
// and a failed check prints something readable. Building a string straight from null would be
// undefined.
std::u16string W(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"(null)");
}

// The same for 8-bit texts.
std::string A(const char* text)
{
    return text ? std::string(text) : std::string("(null)");
}

// Releases what a converter handed out and checks that nothing else stayed live.
class ConverterTest : public ::testing::Test {
protected:
    // Remembers how many blocks are live before the test, so that TearDown can compare against
    // that number rather than against zero.
    void SetUp() override { m_live = BlockRegistry::LiveCount(); }
    void TearDown() override { EXPECT_EQ(BlockRegistry::LiveCount(), m_live) << "blocks left behind"; }
    // Mode Never fits structures on the test's stack: what they point to is released and the
    // structure itself is not freed. Nothing here ties T to desc, so each call must pass the
    // descriptor of the structure's own type and width.
    template <class T>
    void Release(const StructDesc& desc, T& s)
    {
        ReleaseStructure(desc, &s, ReleaseMode::Never, 0, "test");
    }
    size_t m_live = 0;
};

// The hash of 5000000000 is above the 32-bit limit, so a cut to 32 bits would show. The second
// type carries its ID as an attribute and has no TitleID, and there is no games frequency, so that
// the defaults can be checked.
const char* kTitle = R"(<Title>
  <TitleName>Ballotrix &amp; Co</TitleName><TitleID>12</TitleID><GameHashID>5000000000</GameHashID>
  <Experience>7</Experience><QuickStartType>2</QuickStartType>
  <TitleTypes>
    <TitleType><TitleTypeName>Ranked</TitleTypeName><TitleTypeID>3</TitleTypeID><TitleID>12</TitleID></TitleType>
    <TitleType TitleTypeID="4"><TitleTypeName>Casual</TitleTypeName></TitleType>
  </TitleTypes>
  <LaunchCommands><LaunchCommand><Command>ballotrix -online</Command><CommandType>1</CommandType></LaunchCommand></LaunchCommands>
</Title>)";

TEST(TitleRecord, ReadsFieldsListsAnd64BitHash)
{
    Reply reply(kTitle);
    ASSERT_TRUE(reply.ok);
    TitleDataRecord title;
    title.Read(reply.Root());
    EXPECT_EQ(title.TitleName, u"Ballotrix & Co");
    EXPECT_EQ(title.TitleID, 12);
    EXPECT_EQ(title.GameHashID, 5000000000LL);
    EXPECT_EQ(title.Experience, 7);
    EXPECT_EQ(title.QuickStartType, 2);
    // The reply has no such element, so this is the record's default.
    EXPECT_EQ(title.GetAvailableGamesFrequency, 30);
    ASSERT_EQ(title.TitleTypes.size(), 2u);
    EXPECT_EQ(title.TitleTypes[0].TitleTypeName, u"Ranked");
    EXPECT_EQ(title.TitleTypes[0].TitleTypeID, 3);
    EXPECT_EQ(title.TitleTypes[0].TitleID, 12);
    EXPECT_EQ(title.TitleTypes[1].TitleTypeName, u"Casual");
    EXPECT_EQ(title.TitleTypes[1].TitleTypeID, 4);   // from the attribute
    // A type without a TitleID gets 0; it does not inherit the 12 of the title around it.
    EXPECT_EQ(title.TitleTypes[1].TitleID, 0);
    ASSERT_EQ(title.LaunchCommands.size(), 1u);
    EXPECT_EQ(title.LaunchCommands[0].Command, u"ballotrix -online");
    EXPECT_EQ(title.LaunchCommands[0].CommandType, 1);
}

// The default of 30 gives way only to a number other than 0. Junk text reads as 0 and so keeps 30,
// a negative number is taken as it is, and 99999999999 is cut to the largest 32-bit value.
TEST(TitleRecord, GamesFrequencyOnlyWhenPresentAndNotZero)
{
    const struct {
        const char* element;
        int32_t expected;
    } cases[] = {
        {"<Title><TitleID>1</TitleID></Title>", 30},
        {"<Title><GetAvailableGamesFrequency>0</GetAvailableGamesFrequency></Title>", 30},
        {"<Title><GetAvailableGamesFrequency>junk</GetAvailableGamesFrequency></Title>", 30},
        {"<Title><GetAvailableGamesFrequency>45</GetAvailableGamesFrequency></Title>", 45},
        {"<Title><GetAvailableGamesFrequency>-5</GetAvailableGamesFrequency></Title>", -5},
        {"<Title><GetAvailableGamesFrequency>99999999999</GetAvailableGamesFrequency></Title>", INT32_MAX},
    };
    for (const auto& c : cases) {
        Reply reply(c.element);
        TitleDataRecord title;
        title.Read(reply.Root());
        EXPECT_EQ(title.GetAvailableGamesFrequency, c.expected) << c.element;
    }
}

// Number reading skips leading blanks and stops at the first character that is no digit: " 42abc"
// gives 42 and "x1" gives 0. Values past the range stick to its end instead of wrapping round. Of
// two TitleName elements the first one counts.
TEST(TitleRecord, NumbersWithJunkPastLimitsAndRepeatedElements)
{
    Reply reply("<Title><TitleID> 42abc</TitleID><Experience>-99999999999</Experience>"
                "<GameHashID>-9223372036854775808</GameHashID><TitleName>first</TitleName>"
                "<TitleName>second</TitleName><QuickStartType>x1</QuickStartType></Title>");
    TitleDataRecord title;
    title.Read(reply.Root());
    EXPECT_EQ(title.TitleID, 42);
    EXPECT_EQ(title.Experience, INT32_MIN);
    EXPECT_EQ(title.GameHashID, INT64_MIN);
    EXPECT_EQ(title.TitleName, u"first");
    EXPECT_EQ(title.QuickStartType, 0);
}

TEST(TitleRecord, ListsOnlyFromTheirOwnHoldersAndDirectChildren)
{
    // TitleType elements outside "TitleTypes", or nested one level too deep, are not types.
    Reply reply("<Title><TitleType><TitleTypeName>stray</TitleTypeName></TitleType>"
                "<TitleTypes><Group><TitleType><TitleTypeName>deep</TitleTypeName></TitleType></Group></TitleTypes>"
                "<TitleTypes><TitleType><TitleTypeName>second holder</TitleTypeName></TitleType></TitleTypes></Title>");
    TitleDataRecord title;
    title.Read(reply.Root());
    // The first TitleTypes holder is the one that is read, and it has just a Group child. The
    // well-formed entry in the second holder is not used as a fallback, so the list stays empty.
    EXPECT_TRUE(title.TitleTypes.empty());
}

TEST_F(ConverterTest, TitleConvertsWithNullArraysForNoTypes)
{
    // 4294967296 is 2 to the power of 32. Its low 32 bits are all zero, so a conversion that
    // passes through 32 bits would yield 0.
    Reply reply("<Title><TitleTypes/><GameHashID>4294967296</GameHashID></Title>");
    TitleDataRecord title;
    title.Read(reply.Root());
    EXPECT_TRUE(title.TitleTypes.empty());

    _QPL_TitleDataExW w{};
    // Size must be set before the conversion, because the converter reads it to decide which
    // fields the structure has.
    w.Size = sizeof w;
    title.ToEx(&w);
    EXPECT_EQ(w.Size, sizeof w);
    // A missing text becomes an allocated empty string, whereas an empty list becomes a null array
    // with count 0. Callers can read texts without a null check but must look at the count before
    // using these arrays.
    ASSERT_NE(w.TitleName, nullptr);
    EXPECT_EQ(W(w.TitleName), u"");
    EXPECT_EQ(w.TitleTypeCount, 0u);
    EXPECT_EQ(w.TitleTypes, nullptr);
    EXPECT_EQ(w.LaunchCommandCount, 0u);
    EXPECT_EQ(w.LaunchCommands, nullptr);
    EXPECT_EQ(w.GameHashID, 4294967296LL);
    Release(kTitleDataExW, w);

    // The 8-bit form is converted from the same record and must follow the same rules for empty
    // texts and lists.
    _QPL_TitleDataExA a{};
    a.Size = sizeof a;
    title.ToEx(&a);
    ASSERT_NE(a.TitleName, nullptr);
    EXPECT_EQ(A(a.TitleName), "");
    EXPECT_EQ(a.TitleTypes, nullptr);
    EXPECT_EQ(a.GameHashID, 4294967296LL);
    Release(kTitleDataExA, a);

    title.ToEx(static_cast<_QPL_TitleDataExW*>(nullptr));   // nothing happens
}

TEST_F(ConverterTest, TitleConvertsTypesAndCommandsInBothWidths)
{
    Reply reply(kTitle);
    TitleDataRecord title;
    title.Read(reply.Root());

    _QPL_TitleDataExA a{};
    a.Size = sizeof a;
    title.ToEx(&a);
    EXPECT_EQ(A(a.TitleName), "Ballotrix & Co");
    EXPECT_EQ(a.TitleID, 12);
    EXPECT_EQ(a.Experience, 7);
    EXPECT_EQ(a.QuickStartType, 2);
    EXPECT_EQ(a.GameHashID, 5000000000LL);
    // The count is asserted, not just expected, because the lines below index the array.
    ASSERT_EQ(a.TitleTypeCount, 2u);
    ASSERT_NE(a.TitleTypes, nullptr);
    // The converter fills in Size for nested array elements; the caller sets it just for the outer
    // structure.
    EXPECT_EQ(a.TitleTypes[0].Size, sizeof(_QPL_TitleTypeDataExA));
    EXPECT_EQ(A(a.TitleTypes[1].TitleTypeName), "Casual");
    EXPECT_EQ(a.TitleTypes[1].TitleTypeID, 4);
    ASSERT_EQ(a.LaunchCommandCount, 1u);
    EXPECT_EQ(a.LaunchCommands[0].Size, sizeof(_QPL_LaunchCommandExA));
    EXPECT_EQ(A(a.LaunchCommands[0].Command), "ballotrix -online");
    Release(kTitleDataExA, a);

    // The record is still complete after the first conversion, so one record can fill both widths.
    _QPL_TitleDataExW w{};
    w.Size = sizeof w;
    title.ToEx(&w);
    ASSERT_EQ(w.TitleTypeCount, 2u);
    EXPECT_EQ(W(w.TitleTypes[0].TitleTypeName), u"Ranked");
    EXPECT_EQ(w.LaunchCommands[0].CommandType, 1);
    Release(kTitleDataExW, w);
}

// Ballotrix appears twice, as the current title and in MyTitles. The frequency of 10 stands in the
// MyTitles entry and the type list in the current title, so a mix-up of the two would be noticed.
const char* kAccount = R"(<Account>
  <AccountID>501</AccountID><AccountName>Mara</AccountName><AvatarImageURL>https://img/m.png</AvatarImageURL>
  <Location>Des Moines</Location>
  <CurrentTitle><TitleName>Ballotrix</TitleName><TitleID>12</TitleID>
    <TitleTypes><TitleType><TitleTypeName>Ranked</TitleTypeName></TitleType></TitleTypes></CurrentTitle>
  <MyTitles>
    <MyTitle><TitleName>Ballotrix</TitleName><TitleID>12</TitleID><GetAvailableGamesFrequency>10</GetAvailableGamesFrequency></MyTitle>
    <MyTitle><TitleName>Other</TitleName><TitleID>13</TitleID></MyTitle>
  </MyTitles>
</Account>)";

TEST(AccountRecord, ReadsProfileCurrentTitleAndMyTitles)
{
    Reply reply(kAccount);
    AccountDataRecord account;
    account.Read(reply.Root());
    EXPECT_EQ(account.AccountID, 501);
    EXPECT_EQ(account.AccountName, u"Mara");
    EXPECT_EQ(account.AvatarImageURL, u"https://img/m.png");
    EXPECT_EQ(account.Location, u"Des Moines");
    // The reply has no Email element; the record then holds an empty text.
    EXPECT_EQ(account.Email, u"");
    EXPECT_EQ(account.CurrentTitle.TitleName, u"Ballotrix");
    ASSERT_EQ(account.CurrentTitle.TitleTypes.size(), 1u);
    ASSERT_EQ(account.MyTitles.size(), 2u);
    EXPECT_EQ(account.MyTitles[0].GetAvailableGamesFrequency, 10);
    EXPECT_EQ(account.MyTitles[1].TitleName, u"Other");
    EXPECT_EQ(account.MyTitles[1].TitleID, 13);

    // Copies are deep: changing the copy leaves the original alone.
    AccountDataRecord copy = account;
    // The edits touch a title inside the vector and the type list inside the embedded title, so
    // both levels of nesting are checked for shared storage.
    copy.MyTitles[0].TitleName = u"changed";
    copy.CurrentTitle.TitleTypes.clear();
    EXPECT_EQ(account.MyTitles[0].TitleName, u"Ballotrix");
    EXPECT_EQ(account.CurrentTitle.TitleTypes.size(), 1u);

    // A null argument empties the field rather than leaving the old name in place.
    account.SetAccountName(nullptr);
    account.SetLocation(u"Ames");
    EXPECT_EQ(account.AccountName, u"");
    EXPECT_EQ(account.Location, u"Ames");
}

TEST_F(ConverterTest, ConvertersStopWhereSizeEnds)
{
    Reply reply(kAccount);
    AccountDataRecord account;
    account.Read(reply.Root());
    // An account structure that ends before its embedded title gets neither the title nor the
    // titles array (nothing is allocated for fields it does not have).
    _QPL_AccountDataExW w{};
    // Size equals the offset of CurrentTitle, so the structure ends right before it. The account
    // ID and name lie in front and are filled; CurrentTitle, MyTitles, its count and ReservedText3
    // must stay as they were initialised.
    w.Size = offsetof(_QPL_AccountDataExW, CurrentTitle);
    account.ToEx(&w);
    EXPECT_EQ(W(w.AccountName), u"Mara");
    EXPECT_EQ(w.AccountID, 501);
    EXPECT_EQ(w.CurrentTitle.TitleName, nullptr);
    EXPECT_EQ(w.MyTitles, nullptr);
    EXPECT_EQ(w.MyTitleCount, 0u);
    // In a full-sized structure this field gets an allocated empty text, so null here shows that
    // it was skipped, not merely empty.
    EXPECT_EQ(w.ReservedText3, nullptr);
    // The release is given the same shortened Size, so it covers the same fields the converter
    // filled.
    Release(kAccountDataExW, w);

    // A title of the first version's size stops before GameHashID; Size 0 counts as whole.
    _QPL_TitleDataExA a{};
    a.Size = offsetof(_QPL_TitleDataExA, GameHashID);
    // The reply has no hash for this title. A value other than 0 is needed to tell a field that
    // was skipped from one that was copied as 0; the 77 then shows up in the full-sized structure
    // below.
    account.MyTitles[0].GameHashID = 77;
    account.MyTitles[0].ToEx(&a);
    EXPECT_EQ(A(a.TitleName), "Ballotrix");
    EXPECT_EQ(a.GameHashID, 0);
    Release(kTitleDataExA, a);
    _QPL_TitleDataExA whole{};
    account.MyTitles[0].ToEx(&whole);
    EXPECT_EQ(whole.GameHashID, 77);
    Release(kTitleDataExA, whole);
}

TEST_F(ConverterTest, AccountConvertsWithTitlesArrayEvenWhenEmpty)
{
    Reply reply("<Account><AccountID>9</AccountID><MyTitles/></Account>");
    AccountDataRecord account;
    account.Read(reply.Root());
    _QPL_AccountDataExW w{};
    w.Size = sizeof w;
    account.ToEx(&w);
    EXPECT_EQ(w.AccountID, 9);
    EXPECT_EQ(w.MyTitleCount, 0u);
    // An account without titles still gets an allocated array, unlike the type and command lists
    // of a title, which are null when empty. The block has to be released even though the count is
    // 0.
    EXPECT_NE(w.MyTitles, nullptr);
    EXPECT_EQ(w.CurrentTitle.Size, 0u);   // left to the export
    // Each of these eight texts is an allocated empty string, including the name of the embedded
    // title that the reply did not contain.
    for (char16_t* text : {w.AccountName, w.Email, w.ReservedText1, w.AvatarImageURL, w.Location, w.ReservedText2,
                           w.ReservedText3, w.CurrentTitle.TitleName}) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text[0], u'\0');
    }
    Release(kAccountDataExW, w);

    Reply full(kAccount);
    AccountDataRecord read;
    read.Read(full.Root());
    _QPL_AccountDataExA a{};
    a.Size = sizeof a;
    read.ToEx(&a);
    EXPECT_EQ(A(a.AccountName), "Mara");
    EXPECT_EQ(A(a.CurrentTitle.TitleName), "Ballotrix");
    EXPECT_EQ(a.CurrentTitle.TitleTypeCount, 1u);
    ASSERT_EQ(a.MyTitleCount, 2u);
    // Elements of the titles array get their Size from the converter, whereas the embedded
    // CurrentTitle is left at 0, as checked above for the 16-bit form.
    EXPECT_EQ(a.MyTitles[1].Size, sizeof(_QPL_TitleDataExA));
    EXPECT_EQ(A(a.MyTitles[1].TitleName), "Other");
    EXPECT_EQ(A(a.Email), "");
    Release(kAccountDataExA, a);
}

// The first friend carries a title with a launch command, the second has none at all. The second
// must still convert to a complete structure with empty texts, zero numbers and null lists.
TEST_F(ConverterTest, FriendWithAndWithoutCurrentTitle)
{
    Reply reply(R"(<Friends>
      <Friend><AccountID>7</AccountID><OnlineStatus>1</OnlineStatus><FriendState>2</FriendState>
        <AccountName>Jo</AccountName><AvatarImageURL>a.png</AvatarImageURL><LastOnlineDate>2026-12-01T10:00:00</LastOnlineDate>
        <CurrentTitle><TitleName>Ballotrix</TitleName><TitleID>12</TitleID>
          <LaunchCommands><LaunchCommand><Command>run</Command></LaunchCommand></LaunchCommands></CurrentTitle></Friend>
      <Friend><AccountID>8</AccountID><AccountName>Lee</AccountName></Friend>
    </Friends>)");
    std::vector<FriendRecord> friends;
    // The loop takes each child node without looking at its kind. The count of 2 below therefore
    // also depends on the parser making no nodes for the whitespace between the friends.
    for (pug::xml_node f = reply.Root().first_child(); f; f = f.next_sibling()) {
        friends.emplace_back();
        friends.back().Read(f);
    }
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].AccountID, 7);
    EXPECT_EQ(friends[0].OnlineStatus, 1);
    EXPECT_EQ(friends[0].FriendState, 2);
    EXPECT_EQ(friends[0].LastOnlineDate, u"2026-12-01T10:00:00");
    EXPECT_EQ(friends[0].CurrentTitle.TitleID, 12);
    ASSERT_EQ(friends[0].CurrentTitle.LaunchCommands.size(), 1u);

    _QPL_FriendExW w{};
    w.Size = sizeof w;
    friends[1].ToEx(&w);
    EXPECT_EQ(w.AccountID, 8);
    EXPECT_EQ(W(w.AccountName), u"Lee");
    EXPECT_EQ(W(w.LastOnlineDate), u"");
    // With no CurrentTitle in the reply the embedded title is converted all the same, so its name
    // is an empty text and not null.
    ASSERT_NE(w.CurrentTitle.TitleName, nullptr);
    EXPECT_EQ(W(w.CurrentTitle.TitleName), u"");
    EXPECT_EQ(w.CurrentTitle.TitleID, 0);
    EXPECT_EQ(w.CurrentTitle.GameHashID, 0);
    EXPECT_EQ(w.CurrentTitle.TitleTypes, nullptr);
    EXPECT_EQ(w.CurrentTitle.LaunchCommands, nullptr);
    Release(kFriendExW, w);

    _QPL_FriendExA a{};
    a.Size = sizeof a;
    friends[0].ToEx(&a);
    EXPECT_EQ(A(a.CurrentTitle.TitleName), "Ballotrix");
    ASSERT_EQ(a.CurrentTitle.LaunchCommandCount, 1u);
    EXPECT_EQ(A(a.CurrentTitle.LaunchCommands[0].Command), "run");
    Release(kFriendExA, a);
}

// A chat room is overwritten completely by each read: a field that the element lacks becomes empty
// or 0. Additional content follows the opposite rule and keeps its earlier values.
TEST_F(ConverterTest, ChatRoomFieldsStoredUnconditionally)
{
    IXMLPropertyBucket bucket;
    Reply full("<ChatRoom><ChatRoomID>room-7</ChatRoomID><LastPostDate>d</LastPostDate><OwnerID>3</OwnerID>"
               "<Title>Iowa</Title><LastAccountName>Jo</LastAccountName><LastAccountID>4</LastAccountID>"
               "<NewMessagesAvailable>true</NewMessagesAvailable></ChatRoom>");
    // The bucket is filled from the element first, and the record then reads the bucket. The same
    // bucket is filled again further down, so filling must drop the earlier element's values;
    // otherwise room-7 would survive into the second read.
    reply::FillBucket(full.Root(), bucket);
    ChatRoomRecord room;
    room.Read(bucket);
    EXPECT_EQ(room.ChatRoomID, u"room-7");
    EXPECT_EQ(room.Title, u"Iowa");
    EXPECT_EQ(room.OwnerID, 3);
    EXPECT_EQ(room.LastAccountID, 4);
    // Flags arrive as words: "true" is stored as 1, and the "no" in the second element as 0.
    EXPECT_EQ(room.NewMessagesAvailable, 1);

    _QPL_ChatRoomExA a{};
    a.Size = sizeof a;
    room.ToEx(&a);
    EXPECT_EQ(A(a.ChatRoomID), "room-7");
    EXPECT_EQ(A(a.LastAccountName), "Jo");
    EXPECT_EQ(a.NewMessagesAvailable, 1u);
    Release(kChatRoomExA, a);

    // A second, sparse element empties the texts and zeroes the numbers read before.
    Reply sparse("<ChatRoom><Title>Ohio</Title><NewMessagesAvailable>no</NewMessagesAvailable></ChatRoom>");
    reply::FillBucket(sparse.Root(), bucket);
    room.Read(bucket);
    EXPECT_EQ(room.ChatRoomID, u"");
    EXPECT_EQ(room.Title, u"Ohio");
    // The owner was 3 after the first read and is absent from the second element, so it falls back
    // to 0.
    EXPECT_EQ(room.OwnerID, 0);
    EXPECT_EQ(room.NewMessagesAvailable, 0);
}

// The second message has no Author element. It must not take over the first message's author, and
// its structure still needs a name that can be read.
TEST_F(ConverterTest, MessagesWithAndWithoutAuthor)
{
    Reply reply(R"(<MessageData><LastReadDate>2026-12-13</LastReadDate><Messages>
      <Message><PostDate>p1</PostDate><MessageText>Hello &lt;all&gt;</MessageText>
        <Author><AccountID>5</AccountID><AccountName>Jo</AccountName></Author></Message>
      <Message><PostDate>p2</PostDate><MessageText>anonymous</MessageText></Message>
    </Messages></MessageData>)");
    MessageDataRecord data;
    data.Read(reply.Root());
    EXPECT_EQ(data.LastReadDate, u"2026-12-13");
    ASSERT_EQ(data.Messages.size(), 2u);
    // The entities in the reply are resolved by the parser, so the record holds the plain
    // characters.
    EXPECT_EQ(data.Messages[0].MessageText, u"Hello <all>");
    EXPECT_EQ(data.Messages[0].Author.AccountID, 5);

    _QPL_MessageDataExW w{};
    w.Size = sizeof w;
    data.ToEx(&w);
    EXPECT_EQ(W(w.LastReadDate), u"2026-12-13");
    ASSERT_EQ(w.MessageCount, 2u);
    EXPECT_EQ(w.Messages[0].Size, sizeof(_QPL_MessageExW));
    // Here the converter sets the Size of an embedded structure, in contrast to an account's
    // CurrentTitle, where it stays 0.
    EXPECT_EQ(w.Messages[0].Author.Size, sizeof(_QPL_MessageAuthorExW));
    EXPECT_EQ(W(w.Messages[0].Author.AccountName), u"Jo");
    EXPECT_EQ(w.Messages[1].Author.AccountID, 0);
    // A missing author gives ID 0 and an allocated empty name, so callers need no null check.
    ASSERT_NE(w.Messages[1].Author.AccountName, nullptr);
    EXPECT_EQ(W(w.Messages[1].Author.AccountName), u"");
    Release(kMessageDataExW, w);

    MessageDataRecord none;
    Reply empty("<MessageData/>");
    none.Read(empty.Root());
    _QPL_MessageDataExW e{};
    e.Size = sizeof e;
    none.ToEx(&e);
    EXPECT_EQ(e.MessageCount, 0u);
    // As with an account's titles, an empty message list is a non-null array with count 0, and it
    // must be released too.
    EXPECT_NE(e.Messages, nullptr);
    Release(kMessageDataExW, e);
}

// Each case starts from the same filled record. Zero, junk and empty text leave the old value, but
// two fields differ. A missing TitleID takes the default 77 while an explicit 0 keeps the old 2.
// Authorized follows whatever text is present, so "x" turns 1 into 0, and it keeps its value only
// when the element is absent.
TEST(AdditionalContent, KeepsEarlierValuesAndTakesTheDefaultTitle)
{
    const struct {
        const char* element;
        int32_t id, titleID, contentID, typeID, availability, authorized;
        const char16_t *name, *description;
    } cases[] = {
        // Start: ID 1, TitleID 2, ContentID 3, ContentTypeID 4, AvailabilityType 5, Authorized 1, "n", "d".
        {"<Content/>", 1, 77, 3, 4, 5, 1, u"n", u"d"},
        {"<Content><ID>0</ID><ContentID>0</ContentID><Name></Name><Description/></Content>", 1, 77, 3, 4, 5, 1, u"n", u"d"},
        {"<Content><ID>9</ID><TitleID>12</TitleID><ContentID>8</ContentID><ContentTypeID>6</ContentTypeID>"
         "<AvailabilityType>2</AvailabilityType><Authorized>false</Authorized><Name>Map pack</Name>"
         "<Description>Ten states</Description></Content>", 9, 12, 8, 6, 2, 0, u"Map pack", u"Ten states"},
        {"<Content><TitleID>0</TitleID><Authorized>1</Authorized></Content>", 1, 2, 3, 4, 5, 1, u"n", u"d"},
        {"<Content><Authorized>x</Authorized><ContentID>junk</ContentID></Content>", 1, 77, 3, 4, 5, 0, u"n", u"d"},
    };
    for (const auto& c : cases) {
        AdditionalContentRecord content;
        // None of the starting values is 0 or empty, so a field that is wrongly cleared cannot
        // pass for one that was kept.
        content.ID = 1, content.TitleID = 2, content.ContentID = 3, content.ContentTypeID = 4;
        content.AvailabilityType = 5, content.Authorized = 1, content.Name = u"n", content.Description = u"d";
        Reply reply(c.element);
        content.Read(reply.Root(), 77);
        EXPECT_EQ(content.ID, c.id) << c.element;
        EXPECT_EQ(content.TitleID, c.titleID) << c.element;
        EXPECT_EQ(content.ContentID, c.contentID) << c.element;
        EXPECT_EQ(content.ContentTypeID, c.typeID) << c.element;
        EXPECT_EQ(content.AvailabilityType, c.availability) << c.element;
        EXPECT_EQ(content.Authorized, c.authorized) << c.element;
        EXPECT_EQ(content.Name, c.name) << c.element;
        EXPECT_EQ(content.Description, c.description) << c.element;
    }
    AdditionalContentRecord untouched;
    untouched.Read(pug::xml_node(), 77);   // no element: nothing read
    // Without an element even the default title is not applied: the result is 0 and not 77.
    EXPECT_EQ(untouched.TitleID, 0);
}

TEST_F(ConverterTest, AdditionalContentConvertsInTheExportedOrder)
{
    AdditionalContentRecord content;
    // The six numbers are all different, so two fields swapped in the converter would make a check
    // fail.
    content.ID = 9, content.TitleID = 12, content.ContentID = 8, content.ContentTypeID = 6;
    content.AvailabilityType = 2, content.Authorized = 1, content.Name = u"Map pack";
    _QPL_AdditionalContentExA a{};
    a.Size = sizeof a;
    content.ToEx(&a);
    EXPECT_EQ(A(a.Name), "Map pack");
    // Description was not set in the record, and the converter still hands out an empty text for
    // it. The two reserved texts get the same treatment.
    EXPECT_EQ(A(a.Description), "");
    EXPECT_EQ(A(a.ReservedText1), "");
    EXPECT_EQ(A(a.ReservedText2), "");
    EXPECT_EQ(a.ContentID, 8);
    EXPECT_EQ(a.ContentTypeID, 6);
    EXPECT_EQ(a.Authorized, 1u);
    EXPECT_EQ(a.AvailabilityType, 2);
    EXPECT_EQ(a.ID, 9);
    EXPECT_EQ(a.TitleID, 12);
    Release(kAdditionalContentExA, a);
    _QPL_AdditionalContentExW w{};
    w.Size = sizeof w;
    content.ToEx(&w);
    EXPECT_EQ(W(w.Name), u"Map pack");
    EXPECT_EQ(W(w.Description), u"");
    Release(kAdditionalContentExW, w);
}

// One state object takes three replies in turn, as an upload would, to show what each reply may
// change and what has to carry over from the one before.
TEST(UploadState, InitUploadReplyRules)
{
    IXMLPropertyBucket bucket;
    UploadStateRecord state;
    state.UploadToken = u"old-token";
    state.UploadURL = u"https://old/";
    Reply empty("<R><UploadToken></UploadToken><BufferSize>0</BufferSize><Code>0</Code></R>");
    reply::FillBucket(empty.Root(), bucket);
    state.ReadInitUploadReply(bucket);
    // An empty token and a missing URL both leave the earlier values, so the upload can go on with
    // what it had.
    EXPECT_EQ(state.UploadToken, u"old-token");
    EXPECT_EQ(state.UploadURL, u"https://old/");
    // The 0 in the reply is not accepted as a buffer size, so the default of 102400 stays.
    EXPECT_EQ(state.BufferSize, 102400u);
    EXPECT_EQ(state.BytesReceived, 0u);

    Reply full("<R><UploadToken>t2</UploadToken><UploadURL>https://up/</UploadURL><BufferSize>65536</BufferSize>"
               "<BytesReceived>204800</BytesReceived></R>");
    reply::FillBucket(full.Root(), bucket);
    state.ReadInitUploadReply(bucket);
    EXPECT_EQ(state.UploadToken, u"t2");
    EXPECT_EQ(state.UploadURL, u"https://up/");
    EXPECT_EQ(state.BufferSize, 65536u);
    EXPECT_EQ(state.BytesReceived, 204800u);

    Reply restart("<R><BytesReceived>0</BytesReceived></R>");
    reply::FillBucket(restart.Root(), bucket);
    state.ReadInitUploadReply(bucket);
    // For BytesReceived, unlike BufferSize, 0 is a real value: it takes the count from 204800 back
    // to the start. The buffer size is absent here and keeps the 65536 of the previous reply.
    EXPECT_EQ(state.BytesReceived, 0u);
    EXPECT_EQ(state.BufferSize, 65536u);
    state.Reset();
    // Reset brings back the default buffer size and not 0, and empties the token that the replies
    // could not empty.
    EXPECT_EQ(state.BufferSize, 102400u);
    EXPECT_EQ(state.UploadToken, u"");
}

// A friends list written by Python's ElementTree (escaping, attributes, a UTF-8 declaration
// and non-ASCII names): the reader takes what another writer produced.
TEST(ForeignReply, FriendsListWrittenByElementTree)
{
    // Built from empty text just to have a parser; the file is parsed into it below. The ok flag
    // belongs to the empty text, so the result of parse_file is checked instead.
    Reply reply("");
    const std::string path = bxtest::fixture("client/api/fixtures/friends-etree.xml").string();
    ASSERT_TRUE(static_cast<bool>(reply.parser.parse_file(path.c_str()))) << path;
    std::vector<FriendRecord> friends;
    // Items are picked by the names of the list and the entry, so other nodes in the file do not
    // end up as friends.
    for (pug::xml_node f : reply::ListItems(reply.Root(), "Friends", "Friend")) {
        friends.emplace_back();
        friends.back().Read(f);
    }
    ASSERT_EQ(friends.size(), 3u);
    // Checks the decoded form: the entities are resolved and the accented letter arrives as a
    // single 16-bit character.
    EXPECT_EQ(friends[0].AccountName, u"Zo\u00EB & \"Sam\" <admins>");
    EXPECT_EQ(friends[0].CurrentTitle.TitleTypes.size(), 2u);
    EXPECT_EQ(friends[1].AccountID, 1002);
    // This friend's title has an empty name, and the record shows it as an empty text.
    EXPECT_EQ(friends[1].CurrentTitle.TitleName, u"");
    EXPECT_EQ(friends[2].AccountName, u"\u738B\u5C0F\u660E");
    // This number is 2 to the power of 53 plus 1, the first whole number a double cannot hold.
    // Reading it by way of floating point would give a value ending in 992.
    EXPECT_EQ(friends[2].CurrentTitle.GameHashID, 9007199254740993LL);
}

} // namespace

namespace {

// Builds large inputs by appending the piece count times; a count of 0 or less gives an empty
// text.
std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Three inputs that strain the readers in different ways: 5000 titles with three types each, so
// 15000 nested entries; one very deep element; and characters that texts seldom contain. The
// fixture also checks that the many blocks of the large account are all released.
TEST_F(ConverterTest, ThousandsOfElementsDeepNestingAndControlCharacters)
{
    Reply many("<Account><AccountID>1</AccountID><MyTitles>" +
               Repeat("<MyTitle><TitleName>t</TitleName><TitleTypes>" + Repeat("<TitleType/>", 3) +
                          "</TitleTypes></MyTitle>", 5000) + "</MyTitles></Account>");
    ASSERT_TRUE(many.ok);
    AccountDataRecord account;
    account.Read(many.Root());
    ASSERT_EQ(account.MyTitles.size(), 5000u);
    // Checks the last title, so a list that breaks off or loses its nested types on the way would
    // be noticed.
    EXPECT_EQ(account.MyTitles[4999].TitleTypes.size(), 3u);
    _QPL_AccountDataExA a{};
    a.Size = sizeof a;
    account.ToEx(&a);
    EXPECT_EQ(a.MyTitleCount, 5000u);
    EXPECT_EQ(a.MyTitles[4999].TitleTypeCount, 3u);
    Release(kAccountDataExA, a);

    // A friend whose title hides 20000 levels of elements.
    Reply deep("<Friend><AccountID>3</AccountID><CurrentTitle><TitleName>x</TitleName>" + Repeat("<N>", 20000) + "v" +
               Repeat("</N>", 20000) + "</CurrentTitle></Friend>");
    ASSERT_TRUE(deep.ok);
    FriendRecord buddy;
    // The read has to get past 20000 nested levels in the title. Code that calls itself once per
    // level could run out of stack here, so keep this in mind when changing how elements are
    // walked.
    buddy.Read(deep.Root());
    EXPECT_EQ(buddy.AccountID, 3);
    EXPECT_EQ(buddy.CurrentTitle.TitleName, u"x");

    // Control characters inside texts pass through as characters (character references).
    Reply control("<MessageData><Messages><Message><MessageText>a&#x7;b&#x1b;[2J\tc</MessageText></Message>"
                  "</Messages></MessageData>");
    // XML 1.0 does not allow these control characters even as references, and a strict parser
    // would reject the reply. The assertion records that this parser accepts them.
    ASSERT_TRUE(control.ok);
    MessageDataRecord data;
    data.Read(control.Root());
    ASSERT_EQ(data.Messages.size(), 1u);
    EXPECT_EQ(data.Messages[0].MessageText, u"a\u0007b\u001b[2J\tc");
    _QPL_MessageDataExW w{};
    w.Size = sizeof w;
    data.ToEx(&w);
    // The conversion into the structure also passes the characters on unchanged; nothing is
    // filtered or escaped, so code that displays the text receives them as they came.
    EXPECT_EQ(W(w.Messages[0].MessageText), u"a\u0007b\u001b[2J\tc");
    Release(kMessageDataExW, w);
}

} // namespace
