// The news archive: items of every kind and a full campaign's weeks kept through a saved game, and
// damaged archives refused in the first pass with the running archive untouched.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/campaign/CNewsItem.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CNewsArchive.h"
#include "tests/game/saves/SaveTestWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Only a view of the string's own storage: it holds while the string lives unchanged, and the size
// has to be passed beside it.
const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every field is derived from the arguments, so a test can recompute what it expects: week 3 with
// n 2 gives time 302, subject "Headline 3.2", state 2 and player 0. State and player wrap, so n 7
// gives state 1 and player 1.
CNewsItem* Item(uint32_t kind, int32_t week, int32_t n)
{
    CNewsItem* item = CreateNewsItem(kind);
    item->SetTime(week, week * 100 + n);
    item->SetSubject("Headline " + std::to_string(week) + "." + std::to_string(n));
    // The percent sign and the angle-bracketed tag have to come back character for character,
    // neither formatted nor substituted by the save.
    item->SetStory("Story with 100%s and <CandidateName> of kind " + std::to_string(kind));
    item->SetCaption("Caption");
    item->SetImage("gfx/News/Picture_" + std::to_string(kind) + ".png");
    item->SetState(n % 6);
    item->SetPlayer(n % 2);
    return item;
}

std::string SaveBytes(const CNewsArchive& archive)
{
    std::ostringstream stream;
    {
        // The inner block ends the writer's life before the stream's bytes are taken.
        SaveWriter out(stream);
        archive.Save(out);
    }
    return stream.str();
}

// Reads the bytes into the archive as a load would: nothing changes unless every byte fits.
bool Load(CNewsArchive& archive, const std::string& bytes)
{
    SaveReader in(Data(bytes), bytes.size());
    auto items = CNewsArchive::Read(in);
    // Leftover bytes count as failure too, so a record that reads well but stops short of the end
    // is refused. Restore comes after all three checks, which is what keeps a refused load from
    // touching the archive.
    if (!items || in.Failed() || !in.AtEnd()) return false;
    archive.Restore(std::move(*items));
    return true;
}

TEST(NewsArchive, EveryKindKeepsItsRecordThroughASave)
{
    CNewsArchive archive;
    for (uint32_t kind = 0; kind <= CNewsItem::kInstant; ++kind) archive.Add(Item(kind, 3, static_cast<int32_t>(kind)));
    // A null item must not be counted: the eight kinds, 0 to 7, still give a count of 8.
    archive.Add(nullptr);
    ASSERT_EQ(archive.GetCount(), 8u);
    const std::string bytes = SaveBytes(archive);

    CNewsArchive restored;
    restored.Add(Item(0, 1, 0));   // replaced, not appended to
    ASSERT_TRUE(Load(restored, bytes));
    ASSERT_EQ(restored.GetCount(), 8u);
    for (uint32_t kind = 0; kind <= CNewsItem::kInstant; ++kind) {
        // Items were added in kind order, so the kind doubles as the index.
        const CNewsItem* item = restored.GetItem(kind);
        EXPECT_EQ(item->GetType(), kind);
        EXPECT_EQ(item->GetSubject(), archive.GetItem(kind)->GetSubject());
        EXPECT_EQ(item->GetStory(), archive.GetItem(kind)->GetStory());
    }
    // Saving again and comparing whole outputs also covers saved fields that have no check of
    // their own above.
    EXPECT_EQ(SaveBytes(restored), bytes);
}

TEST(NewsArchive, AFullCampaignComesBackWeekByWeekInOrder)
{
    CNewsArchive archive;
    for (int32_t week = 1; week <= 41; ++week)
        for (int32_t n = 0; n < 4; ++n) archive.Add(Item(static_cast<uint32_t>((week + n) % 8), week, n));
    CNewsArchive restored;
    ASSERT_TRUE(Load(restored, SaveBytes(archive)));
    // Week -1 selects the items of all weeks: 41 weeks of 4 make 164.
    ASSERT_EQ(restored.GetWeek(-1).size(), 164u);
    for (int32_t week = 1; week <= 41; ++week) {
        const auto items = restored.GetWeek(week);
        // The size is asserted first because the loop below indexes four items.
        ASSERT_EQ(items.size(), 4u) << week;
        for (int32_t n = 0; n < 4; ++n) {
            EXPECT_EQ(items[n]->GetSubject(), "Headline " + std::to_string(week) + "." + std::to_string(n));
            EXPECT_EQ(items[n]->GetType(), static_cast<uint32_t>((week + n) % 8));
        }
    }
    EXPECT_TRUE(restored.GetWeek(42).empty());
}

TEST(NewsArchive, DamagedArchivesAreRefusedAndLeaveTheRunningOneAlone)
{
    CNewsArchive source;
    for (uint32_t kind = 0; kind <= CNewsItem::kInstant; ++kind) source.Add(Item(kind, 2, static_cast<int32_t>(kind)));
    const std::string good = SaveBytes(source);
    // Each call damages a fresh copy of the good bytes, so cases don't add up. The word is written
    // low byte first: 1000 becomes E8 03 00 00.
    auto withWord = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Offset 0 holds the item count, 8 in the good bytes, and offset 4 the first item's kind. Kind
    // 8 is the first value past kInstant.
    std::vector<Case> cases = {
        {"a count past its limit", withWord(0, 0xFFFFFFFFu)},
        {"a count the bytes cannot hold", withWord(0, 1000)},
        {"one item more than written", withWord(0, 9)},
        {"an unknown kind", withWord(4, 8)},
        {"a negative kind", withWord(4, 0xFFFFFFFFu)},
        {"a text longer than the bytes", withWord(8, 0x7FFFFFFF)},
    };
    // The cuts fall inside the count, inside the first kind, halfway through, and one byte before
    // the end.
    for (size_t cut : {size_t{2}, size_t{6}, good.size() / 2, good.size() - 1})
        cases.push_back({"cut short", good.substr(0, cut)});

    // One archive serves all the cases, so each refusal must leave it fit for the next.
    CNewsArchive running;
    running.Add(Item(1, 5, 0));
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(running, c.bytes)) << c.what;
        ASSERT_EQ(running.GetCount(), 1u) << c.what;
        EXPECT_EQ(running.GetItem(0)->GetSubject(), "Headline 5.0") << c.what;
    }
}

// Inside a whole saved game: the installed archive is written, a loaded game's replaces it, a file
// with a broken archive changes nothing, and the golden file still saves to its own bytes.
TEST(NewsArchive, TheInstalledArchiveTravelsInsideTheSavedGame)
{
    savetest::BuildCampaign();
    {
        CNewsArchive archive;
        // The handler has to be in place before the game is saved, or the archive would not be
        // part of it.
        archive.InstallSaveHandler();
        for (int32_t week = 1; week <= 20; ++week) archive.Add(Item(static_cast<uint32_t>(week % 8), week, 0));
        const std::string saved = savetest::SaveToBytes();
        // The archive now differs from the saved one, so a count of 20 can only come from the
        // load; appending would give 21.
        archive.Clear();
        archive.Add(Item(0, 1, 7));
        ASSERT_TRUE(GetWorld()->LoadSaveGameBytes(Data(saved), saved.size()));
        ASSERT_EQ(archive.GetCount(), 20u);
        EXPECT_EQ(archive.GetWeek(20)[0]->GetSubject(), "Headline 20.0");
        EXPECT_EQ(savetest::SaveToBytes(), saved);

        // The archive's count raised by one: the file is refused as a whole.
        std::string broken = saved;
        // Twelve bytes, the count and the two words after it, serve as the search key for the
        // archive's place in the saved game.
        const std::string first = SaveBytes(archive).substr(0, 12);
        const size_t at = saved.find(first);
        ASSERT_NE(at, std::string::npos);
        // The count's low byte comes first, so changing this one byte turns 20 into 21.
        broken[at] = static_cast<char>(21);
        EXPECT_FALSE(GetWorld()->LoadSaveGameBytes(Data(broken), broken.size()));
        EXPECT_EQ(archive.GetCount(), 20u);

        const std::string golden = bxtest::readFile(bxtest::fixture("game/saves/fixtures/Week20.BX3Save"));
        ASSERT_FALSE(golden.empty());
        ASSERT_TRUE(GetWorld()->LoadSaveGameBytes(Data(golden), golden.size()));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
        EXPECT_TRUE(savetest::SaveToBytes() == golden);
    }
    savetest::ClearCampaign();
}

} // namespace
