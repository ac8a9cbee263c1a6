// What the activist announcement, the activist cards, the chat balloons and the colour rows name
// is shipped: each pack with every control its window binds, the keys, the portraits, badges,
// card pictures and blank swatch, and the hire stingers. The windows are then bound from the
// shipped packs themselves, as the program makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/StringUtils.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/ContentFactories.h"
#include "game/content/InterestGroup.h"
#include "game/map/MapIconKinds.h"
#include "game/screens/CActivistCardEntryWnd.h"
#include "game/screens/CAnnounceActivistWnd.h"
#include "game/screens/CChatBalloonWnd.h"
#include "game/screens/CColorSelectEntryWnd.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameScreens.h"
#include "platform/miles/MilesMixing.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

namespace fs = std::filesystem;

// A content path as the game writes it ("gfx\Event_Images\X.png") on this file system, letters
// compared without case folder by folder.
fs::path Shipped(const std::string& gamePath)
{
    fs::path at = contentDir();
    std::string rest = gamePath;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    for (const auto& part : fs::path(rest)) {
        fs::path next = at / part;
        if (!fs::exists(next) && fs::is_directory(at))
            for (const auto& e : fs::directory_iterator(at)) {
                const std::string a = e.path().filename().string(), b = part.string();
                if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
                    }))
                    next = e.path();
            }
        at = next;
    }
    return at;
}

// The pack a window asks for ("screens\Name.kvpack" or "screens/Name.kvpack") in the shipped folder.
fs::path PackOf(const std::string& layoutName)
{
    const size_t slash = layoutName.find_last_of("\\/");
    return contentDir() / "Screens" / layoutName.substr(slash == std::string::npos ? 0 : slash + 1);
}

#if BX_WIDE
BXString T(const std::string& s) { return ToUtf16(s.c_str()); }
#else
BXString T(const std::string& s) { return s; }
#endif

class InGameContent : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const fs::path english = contentDir() / "Data" / "English";
        ASSERT_EQ(strings_.LoadFile((english / "AnnounceActivistWnd.str").string().c_str()), S_OK);
        standins::g_strings = &strings_;
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, false));
        SetGlobalPackManager(packs);
        ClearLayoutCache();
        ASSERT_GT(RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false), 0);
    }
    void TearDown() override
    {
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
    }
    // The window's controls by index, each present.
    static void ExpectControls(classEditFieldWin& window, const char* const* names, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) EXPECT_NE(window.GetControl(i), nullptr) << names[i];
    }

    StringTableManager strings_;
};

TEST_F(InGameContent, EveryPackKeyPictureAndSoundTheseWindowsNameIsShipped)
{
    // Packs, by the names the windows ask for.
    auto announce = std::make_unique<CAnnounceActivistWnd>(root_);
    auto card = std::make_unique<CActivistCardEntryWnd>(root_);
    auto row = std::make_unique<CColorSelectEntryWnd>(root_);
    auto dem = std::make_unique<CChatBalloonWnd>(root_, "DemChatBalloon");
    auto rep = std::make_unique<CChatBalloonWnd>(root_, "RepChatBalloon");
    for (const classEditFieldWin* window : std::initializer_list<const classEditFieldWin*>{
             announce.get(), card.get(), row.get(), dem.get(), rep.get()})
        EXPECT_TRUE(fs::exists(PackOf(window->GetLayoutName()))) << window->GetLayoutName();

    // Keys, in the form their caller uses them.
    EXPECT_STREQ(strings_.GetString("AnnounceActivistWnd", "Done"), "Done");
    const std::string format = strings_.GetString("AnnounceActivistWnd", "EndorsementAnnouncement");
    size_t conversions = 0;
    for (size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at + 2)) {
        EXPECT_EQ(format.compare(at, 2, "%s"), 0) << format;
        ++conversions;
    }
    EXPECT_EQ(conversions, 3u) << format;

    // Pictures: every kind's portrait, every card picture of either side, the blank swatch and
    // every shipped endorsement's badge.
    for (int32_t kind = 0; kind < CPoliticalActivist::kKinds; ++kind) {
        std::unique_ptr<CPoliticalActivist> activist(CreatePoliticalActivist(static_cast<uint32_t>(kind)));
        ASSERT_NE(activist, nullptr) << kind;
        EXPECT_TRUE(fs::is_regular_file(Shipped(activist->GetEventImage()))) << activist->GetEventImage();
        for (int32_t side = 0; side < 2; ++side) {
            // Kinds that act at once never stand on the map, so they get no card.
            const int32_t iconKind = classWorld::GetActivistIconType(kind, side);
            if (iconKind < 0) continue;
            const std::string icon = GetMapIconImagePath(iconKind, true);
            EXPECT_TRUE(fs::is_regular_file(Shipped(icon))) << kind << "/" << side << ": " << icon;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(Shipped(CColorSelectEntryWnd::kBlankSwatch)));
    InstallContentFactories();
    SpecialInterestMap endorsements;
    for (const auto& file : fs::directory_iterator(contentDir() / "Data" / "English" / "Endorsements"))
        EXPECT_GT(LoadEndorsementsFile(file.path().string().c_str(), endorsements), 0) << file.path();
    EXPECT_GE(endorsements.size(), 10u);
    for (const auto& [tag, endorsement] : endorsements)
        EXPECT_TRUE(fs::is_regular_file(Shipped(endorsement->GetImage()))) << tag << ": " << endorsement->GetImage();
    ReleaseSpecialInterests(endorsements);

    // Sounds: whatever the game plays for a hire of any type is in the catalogue and plays.
    MilesSetManualMixing(true);
    {
        auto sound = std::make_unique<SoundManager>();
        sound->SetRedistDirectory("Miles");
        sound->Startup();
        ASSERT_NE(sound->GetDigitalDriver(), nullptr);
        sound->BuildCatalogue(T(contentDir().string()).c_str());
        ASSERT_TRUE(CreateGame());
        for (int32_t type = -1; type <= CPoliticalActivist::kKinds; ++type) {
            sound->StopCategory(SoundManager::SOUND_SFX);
            ASSERT_EQ(sound->GetPlayingMask() & 1u, 0u);
            GetGame()->PlayActivistSound(type);
            EXPECT_EQ(sound->GetPlayingMask() & 1u, 1u) << "type " << type;
        }
        DestroyGame();
    }
    MilesSetManualMixing(false);
}

// The announcement binds its six controls from the shipped pack and names its button.
TEST_F(InGameContent, TheAnnouncementBindsFromItsShippedPack)
{
    auto* announce = new CAnnounceActivistWnd(root_);
    announce->Hide(0);
    announce->LoadLayout();
    ASSERT_TRUE(announce->HasRecords());
    ASSERT_TRUE(announce->IsReady());
    ExpectControls(*announce, CAnnounceActivistWnd::kControlNames, CAnnounceActivistWnd::kControlCount);
    EXPECT_STREQ(announce->GetControl(CAnnounceActivistWnd::kDone)->GetText(), "Done");
    // Pictures set at run time go to a picture frame.
    EXPECT_NE(dynamic_cast<classEFFrame*>(announce->GetControl(CAnnounceActivistWnd::kPicture)), nullptr);
}

// A card and a colour row take their background's size from the shipped pack and show what
// they are given.
TEST_F(InGameContent, CardsAndColourRowsBuildFromTheirShippedPacks)
{
    auto card = std::make_unique<CActivistCardEntryWnd>(root_);
    ASSERT_TRUE(card->HasRecords());
    ExpectControls(*card, CActivistCardEntryWnd::kControlNames, CActivistCardEntryWnd::kControlCount);
    MWin* back = card->GetControl(CActivistCardEntryWnd::kBack);
    EXPECT_EQ(card->GetWidth(), back->GetWidth());
    EXPECT_EQ(card->GetHeight(), back->GetHeight());
    card->SetCard(5, 3, "gfx/map_data/icons/Heckler.png", 9);
    EXPECT_STREQ(card->GetControl(CActivistCardEntryWnd::kCount)->GetText(), "3");
    auto* picture = dynamic_cast<classEFFrame*>(card->GetControl(CActivistCardEntryWnd::kImage));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->GetPictureName().find("Heckler.png"), std::string::npos);

    auto row = std::make_unique<CColorSelectEntryWnd>(root_);
    ASSERT_TRUE(row->HasRecords());
    ExpectControls(*row, CColorSelectEntryWnd::kControlNames, CColorSelectEntryWnd::kControlCount);
    MWin* swatchBack = row->FindByName("ColorPicker_Swatch_Back");
    ASSERT_NE(swatchBack, nullptr);
    EXPECT_EQ(row->GetWidth(), swatchBack->GetWidth());
    EXPECT_EQ(row->GetHeight(), swatchBack->GetHeight());
    row->SetColor(0xFF3366CCu);
    auto* swatch = dynamic_cast<classEFFrame*>(row->GetControl(CColorSelectEntryWnd::kSwatch));
    ASSERT_NE(swatch, nullptr);
    EXPECT_NE(swatch->GetPictureName().find("ColorSelectEntryBlank.png"), std::string::npos);
    EXPECT_TRUE(row->GetEntryText().empty());
}

// The shell's maker installs each balloon as its side's; a received line shows in the balloon
// bound from its shipped pack, and a deleted balloon is forgotten.
TEST_F(InGameContent, TheShellsBalloonsLoadTheirPacksAndShowReceivedLines)
{
    MWin* main = Make(root_, "MainWnd", 0, 0, 800, 600);
    auto* dem = dynamic_cast<CChatBalloonWnd*>(CreateChatBalloonWnd(main, "DemChatBalloon"));
    auto* rep = dynamic_cast<CChatBalloonWnd*>(CreateChatBalloonWnd(main, "RepChatBalloon"));
    ASSERT_NE(dem, nullptr);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(CreateChatBalloonWnd(nullptr, "DemChatBalloon"), nullptr);
    EXPECT_EQ(GetChatBalloon(0), dem);
    EXPECT_EQ(GetChatBalloon(1), rep);
    for (CChatBalloonWnd* balloon : {dem, rep}) {
        EXPECT_TRUE(balloon->HasRecords()) << balloon->GetName();
        EXPECT_TRUE(balloon->IsHiddenInTree());
        EXPECT_GT(balloon->GetWidth(), 100) << balloon->GetName();
    }
    ShowReceivedChat(1, "See you in Ohio");
    EXPECT_FALSE(rep->IsHiddenInTree());
    EXPECT_TRUE(rep->IsInitialized());
    EXPECT_STREQ(rep->GetText(), "See you in Ohio");
    EXPECT_EQ(rep->GetMode(), 1);
    EXPECT_TRUE(dem->IsHiddenInTree());
    delete rep;
    EXPECT_EQ(GetChatBalloon(1), nullptr);
    EXPECT_EQ(GetChatBalloon(0), dem);
    delete dem;
    EXPECT_EQ(GetChatBalloon(0), nullptr);
}

} // namespace

// The program's window services the popup table reaches.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }
