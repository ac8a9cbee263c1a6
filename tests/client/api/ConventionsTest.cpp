// The shared export conventions: text arguments and results, list results, the structure
// descriptions, and the output (ExW first) and input (ExA to ExW) paths.
#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"
#include "client/core/StructRelease.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

TEST(TextConventions, ArgumentsTreatNullAndEmptyAlike)
{
    EXPECT_EQ(TextArg(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(TextArg(""), u"");
    EXPECT_EQ(TextArg(static_cast<const char16_t*>(nullptr)), u"");
    // The two bytes C3 B6 are one character, so a conversion byte by byte would give five units
    // where four are expected.
    EXPECT_EQ(TextArg("K\xC3\xB6ln"), u"K\u00F6ln");
    EXPECT_EQ(TextArg(u"abc"), u"abc");
}

TEST(TextConventions, ResultsAreNewBlocksOrNullForEmpty)
{
    // Starts as a non-null dummy, so the checks after the call show that the pointer was really
    // written.
    char* a = reinterpret_cast<char*>(1);
    int32_t length = -1;
    ASSERT_EQ(TextResult(u"abc", &a, &length), 1);
    size_t bytes = 0;
    ASSERT_EQ(BlockRegistry::Query(a, &bytes), BlockRegistry::State::Live);
    // Three characters and the terminator make 4 bytes, while the reported length of 3 leaves the
    // terminator out.
    EXPECT_EQ(bytes, 4u);
    EXPECT_STREQ(a, "abc");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(QPLFreeStringA(a), 1);

    char16_t* w = nullptr;
    ASSERT_EQ(TextResult(u"\u00F6\u00F6", &w, &length), 1);
    // The length counts units of the form asked for: two characters are 2 units in UTF-16 but 4
    // bytes in UTF-8, as the next conversion shows.
    EXPECT_EQ(length, 2);
    EXPECT_EQ(QPLFreeStringW(w), 1);
    ASSERT_EQ(TextResult(u"\u00F6\u00F6", &a, &length), 1);
    EXPECT_EQ(length, 4); // bytes of UTF-8
    EXPECT_EQ(QPLFreeStringA(a), 1);

    // An empty text gives null and length 0 but still returns 1, so callers must not take a null
    // result for a failure. w holds a freed address here, which the call has to replace.
    ASSERT_EQ(TextResult(u"", &w, &length), 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(length, 0);
    // Without a place for the text the call fails. It must do so before allocating, as nobody
    // would receive the block.
    EXPECT_EQ(TextResult(u"abc", static_cast<char**>(nullptr), nullptr), 0);
}

TEST(ListConventions, EmptyListIsNullAndZeroAndExtendedElementsCarryTheirSize)
{
    // Both outputs begin with non-empty values, so the test shows that an empty list overwrites
    // them instead of leaving them alone.
    void* array = reinterpret_cast<void*>(1);
    uint32_t count = 7;
    ASSERT_TRUE(BeginListResult(kPlayerDataExA, 0, &array, &count));
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0u);

    ASSERT_TRUE(BeginListResult(kPlayerConnectionDataExW, 3, &array, &count));
    ASSERT_EQ(count, 3u);
    auto* list = static_cast<_QPL_PlayerConnectionDataExW*>(array);
    for (uint32_t i = 0; i < count; ++i) {
        // The library fills Size in every element, not just the first, and leaves the other fields
        // zero until a caller sets them.
        EXPECT_EQ(list[i].Size, sizeof(_QPL_PlayerConnectionDataExW));
        EXPECT_EQ(list[i].IP, nullptr);
    }
    EXPECT_EQ(QPLFreePlayerConnectionDataListExW(list, count, 1), 1);
    // One element is asked for but there is nowhere to put the array, so the result is false.
    EXPECT_FALSE(BeginListResult(kPlayerDataExA, 1, nullptr, &count));
}

TEST(StructDescriptions, VariantsShareTheirFieldsInOrderAndStayInsideTheStructure)
{
    size_t n = 0;
    const StructDesc* const* all = AllStructDescs(&n);
    std::map<std::string, std::map<std::string, const StructDesc*>> families;
    for (size_t i = 0; i < n; ++i) {
        const StructDesc& d = *all[i];
        // End of the field before. A field starting below it would overlap, which also means the
        // table must list fields in memory order.
        size_t end = 0;
        for (uint16_t f = 0; f < d.fieldCount; ++f) {
            EXPECT_GE(d.fields[f].offset, end) << d.name << "." << d.fields[f].name << " overlaps";
            end = d.fields[f].offset + d.fields[f].size;
        }
        EXPECT_LE(end, d.size) << d.name;
        // Up to 8 bytes may follow the last described field, which leaves room for padding at the
        // end; a larger gap means the table stops too early.
        EXPECT_GE(end + 8, d.size) << d.name << ": a field is missing at the end";
        EXPECT_EQ(d.extended, d.fields[0].kind == FieldKind::Size) << d.name;
        std::string name = d.name;
        // Extended names end in three letters and plain ones in one: GameDataExW splits into
        // GameData and ExW, GameDataA into GameData and A.
        std::string variant = name.substr(name.size() - (d.extended ? 3 : 1));
        families[name.substr(0, name.size() - variant.size())][variant] = &d;
    }
    for (const auto& [family, variants] : families) {
        if (family == "AppData" || family == "AdditionalContent")
            continue; // plain forms with an order or fields of their own
        const StructDesc* reference = variants.begin()->second;
        for (const auto& [variant, d] : variants) {
            // Each form starts at its own first shared field, because an extended form has Size at
            // index 0 and a plain one does not. The two indexes can therefore differ while
            // pointing at the same field.
            uint16_t a = reference->FirstSharedField(), b = d->FirstSharedField();
            // Stops at the end of the shorter form, so a variant may have further fields at its
            // end but may not reorder the common ones.
            for (; a < reference->fieldCount && b < d->fieldCount; ++a, ++b) {
                EXPECT_STREQ(reference->fields[a].name, d->fields[b].name) << family << variant;
                EXPECT_EQ(reference->fields[a].kind, d->fields[b].kind) << family << variant;
            }
        }
    }
    EXPECT_EQ(FindStructDesc("GameDataExW"), &kGameDataExW);
}

// A library ExW game result as a family builds it.
_QPL_GameDataExW* NewGameExW()
{
    // Comes from the registry because QPLFreeGameDataExW releases it later. HostIP is not set
    // here, and the test relies on it reading as empty.
    auto* game = static_cast<_QPL_GameDataExW*>(BlockRegistry::Allocate(sizeof(_QPL_GameDataExW)));
    game->Size = sizeof *game;
    game->GameName = NewTextW(u"Campaign \u00E9t\u00E9");
    game->ServerAddress = NewTextW(u"10.0.0.1");
    game->GameID = 42;
    game->MinimumGameTime = 1.5f;
    game->GameStateID = 3;
    return game;
}

TEST(OutputPath, ExWResultBecomesEveryVariantWithNewTexts)
{
    _QPL_GameDataExW* exW = NewGameExW();
    // Counted after the source was made, so the same number at the end means that the converted
    // copies were released while the source still lives.
    size_t before = BlockRegistry::LiveCount();

    // The target is a registry block since QPLFreeGameDataA frees the structure as well as its
    // texts. The W target below is on the stack, so there just the contents are released.
    auto* a = static_cast<_QPL_GameDataA*>(BlockRegistry::Allocate(sizeof(_QPL_GameDataA)));
    OutputFromExW(kGameDataExW, exW, kGameDataA, a);
    EXPECT_STREQ(a->GameName, "Campaign \xC3\xA9t\xC3\xA9");
    ASSERT_NE(a->HostIP, nullptr); // every text is a block, "" for empty
    EXPECT_STREQ(a->HostIP, "");
    EXPECT_EQ(a->GameID, 42u);
    EXPECT_EQ(a->MinimumGameTime, 1.5f);
    EXPECT_EQ(QPLFreeGameDataA(a), 1);

    _QPL_GameDataW w{};
    OutputFromExW(kGameDataExW, exW, kGameDataW, &w);
    EXPECT_EQ(std::u16string(w.GameName), u"Campaign \u00E9t\u00E9");
    // The texts must be separate blocks: with a shared pointer, releasing w would leave the source
    // with a freed name.
    EXPECT_EQ(w.GameName == exW->GameName, false);
    EXPECT_EQ(QPLFreeGameDataListW(nullptr, 0), 0);
    ReleaseContents(kGameDataW, &w, sizeof w, "test");

    // A caller's ExA of the first version: the later fields, and the bytes past it, stay.
    struct {
        _QPL_GameDataExA game;
        unsigned char canary[8];
    } old;
    // Fills structure and canary with a known byte, so anything the conversion does not write can
    // be recognised. Size is set afterwards, as this would overwrite it.
    std::memset(&old, 0xAB, sizeof old);
    // The caller claims a structure that ends just before ServerAddress. WinningTeamID lies inside
    // and becomes 0; ServerPort lies outside and keeps its fill bytes.
    old.game.Size = offsetof(_QPL_GameDataExA, ServerAddress);
    OutputFromExW(kGameDataExW, exW, kGameDataExA, &old.game);
    EXPECT_EQ(old.game.Size, offsetof(_QPL_GameDataExA, ServerAddress));
    EXPECT_STREQ(old.game.GameName, "Campaign \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(old.game.WinningTeamID, 0u);
    EXPECT_EQ(old.game.ServerPort, 0xABABABABu);
    EXPECT_EQ(old.canary[0], 0xAB);
    // With 0 the contents are freed but the structure stays with the caller, which matters here
    // because it is on the stack. Size must survive, so that the structure can be used again.
    EXPECT_EQ(QPLFreeGameDataExA(&old.game, 0), 1);
    EXPECT_EQ(old.game.Size, offsetof(_QPL_GameDataExA, ServerAddress));

    // A size field larger than the structure: cleared and filled only up to the structure.
    std::memset(&old, 0xAB, sizeof old);
    old.game.Size = 100000;
    OutputFromExW(kGameDataExW, exW, kGameDataExA, &old.game);
    EXPECT_STREQ(old.game.ServerAddress, "10.0.0.1");
    EXPECT_EQ(old.game.GameStateID, 3u);
    EXPECT_EQ(old.canary[7], 0xAB);
    EXPECT_EQ(QPLFreeGameDataExA(&old.game, 0), 1);
    // The oversized value is limited for writing and clearing but not corrected: the caller finds
    // its own number again.
    EXPECT_EQ(old.game.Size, 100000u);
    EXPECT_EQ(old.canary[7], 0xAB);

    EXPECT_EQ(BlockRegistry::LiveCount(), before);
    EXPECT_EQ(QPLFreeGameDataExW(exW, 1), 1);
}

TEST(InputPath, CallersExAIsReadIntoTheLibrarysOwnExW)
{
    uint32_t items[] = {7, 9};
    char name[] = "Ad\xC3\xA9le";
    _QPL_PlayerDataExA in{};
    in.Size = sizeof in;
    in.PlayerName = name;
    in.IP = nullptr;
    in.SpecialtyItemIDs = items;
    in.NumSpecialtyItems = 2;
    in.MMGroupRank = 5;
    size_t before = BlockRegistry::LiveCount();

    // Left uninitialised: the conversion has to set the fields itself, including Size, and may not
    // rely on zeros.
    _QPL_PlayerDataExW copy;
    InputToExW(kPlayerDataExA, &in, kPlayerDataExW, &copy);
    EXPECT_EQ(copy.Size, sizeof copy);
    EXPECT_EQ(std::u16string(copy.PlayerName), u"Ad\u00E9le");
    // A null text arrives as an empty one, so code working on the copy can read it without a null
    // check.
    EXPECT_EQ(std::u16string(copy.IP), u"");
    // The id array is copied too, so the library's structure does not depend on the caller's array
    // staying alive.
    ASSERT_NE(copy.SpecialtyItemIDs, items);
    EXPECT_EQ(copy.SpecialtyItemIDs[1], 9u);
    EXPECT_EQ(copy.MMGroupRank, 5u);
    ReleaseInputCopy(kPlayerDataExW, &copy);
    EXPECT_EQ(BlockRegistry::LiveCount(), before);

    // An older caller structure: the later fields read as 0.
    in.Size = offsetof(_QPL_PlayerDataExA, AllyID);
    InputToExW(kPlayerDataExA, &in, kPlayerDataExW, &copy);
    // The caller's field still holds 5 in memory; it reads as 0 because the stated size now ends
    // before it.
    EXPECT_EQ(copy.MMGroupRank, 0u);
    ReleaseInputCopy(kPlayerDataExW, &copy);
}

TEST(InputPath, InlineArraysConvertAndCutToFit)
{
    _QPL_ExceptionDataExA in{};
    in.Size = sizeof in;
    // All 400 bytes are x with no terminator, so the conversion has to stop at the array's length
    // instead of searching for an end.
    std::memset(in.UserEmail, 'x', sizeof in.UserEmail); // no terminator: 400 characters
    std::strcpy(in.OS, "Linux \xC3\xA9");
    _QPL_ExceptionDataExW copy;
    InputToExW(kExceptionDataExA, &in, kExceptionDataExW, &copy);
    EXPECT_EQ(std::u16string(copy.OS), u"Linux \u00E9");
    // Index 199 is the last unit of the W array. It holds a character, so a full array has no
    // terminator and readers must limit themselves to its length.
    EXPECT_EQ(copy.UserEmail[199], u'x'); // cut to the 200 units of the W form
    ReleaseInputCopy(kExceptionDataExW, &copy);
}

TEST(Conventions, OneCharacterPerAccount)
{
    EXPECT_EQ(QPLGetMaxCharactersPerAccount(), 1u);
}

} // namespace

namespace {

TEST(InputPath, PlainApplicationDataIsReadByFieldName)
{
    char name[] = "Ballotrix";
    _QPL_AppDataA plain{};
    plain.ApplicationName = name;
    plain.TitleID = 77;
    plain.AutoCreateDefaultPlayer = 1;
    plain.AutoLogin = 1;
    _QPL_AppDataExW full{};
    // Fields are matched by name because the plain form has an order of its own; copying by
    // position would put values into the wrong fields.
    ConvertStructureByName(kAppDataA, &plain, kAppDataExW, &full);
    EXPECT_EQ(full.Size, sizeof full);
    EXPECT_EQ(std::u16string(full.ApplicationName), u"Ballotrix");
    EXPECT_EQ(full.TitleID, 77u);
    EXPECT_EQ(full.AutoCreateDefaultPlayer, 1u);
    EXPECT_EQ(full.AutoLogin, 1u);
    EXPECT_EQ(full.OutputDebugXML, 0u);
    EXPECT_EQ(full.GetApplicationInfoAtStart, 0u); // the plain form has none: the family decides
    // The converted name is a text of its own, so the result is released like any other input
    // copy.
    ReleaseInputCopy(kAppDataExW, &full);
}

using TestCallback = int32_t (*)(int32_t);
// The two functions ignore their argument and differ in the result, so a call through the slot
// tells which one is stored.
int32_t One(int32_t) { return 1; }
int32_t Two(int32_t) { return 2; }

TEST(CallbackSetters, NullKeepsTheEarlierCallback)
{
    TestCallback slot = nullptr;
    // Null on an empty slot leaves it empty; the same call after One is set must leave One in
    // place. A caller thus cannot remove a callback by passing null, just replace it.
    SetCallbackSlot(slot, static_cast<TestCallback>(nullptr));
    EXPECT_EQ(slot, nullptr);
    SetCallbackSlot(slot, &One);
    SetCallbackSlot(slot, static_cast<TestCallback>(nullptr));
    EXPECT_EQ(slot, &One);
    SetCallbackSlot(slot, &Two);
    EXPECT_EQ(slot(0), 2);
}

} // namespace
