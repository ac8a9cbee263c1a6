// The credits screen from its shipped pack: the file read to at most one byte past what is kept,
// the text shown as it stands, the credits music, and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SoundManager.h"
#include "engine/ui/FormattedTextWin.h"
#include "game/screens/CCreditsWnd.h"
#include "platform/miles/MilesMixing.h"
#include "tests/game/screens/ExtrasFixture.h"

using namespace bxtest;

namespace {

// Searched for as a substring of the log, so any prefix the log puts before it does not matter.
constexpr const char* kCutLine = "Credits are longer than storage TString. Truncating.";

class CreditsTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because home and root_ are used below.
        ExtrasFixture::SetUp();
        SetDebugLogPath((home / "debug.err").string().c_str());
        screen = new CCreditsWnd(root_);
        screen->Hide(0);
        // Nothing has written this file yet; a test must write it, or set another path, before it
        // calls Open.
        screen->SetCreditsFile((home / "Credits.txt").string());
        KindOpeners()[CCreditsWnd::kPopupKind] = [this](const PopupRequest&, MWin** shown) {
            *shown = screen;
            screen->Show();
            return true;
        };
    }
    void TearDown() override
    {
        // The log path stays set while the base fixture shuts down and is cleared only afterwards.
        ExtrasFixture::TearDown();
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    // A failed ASSERT in this void helper returns from the helper alone, so the calling test still
    // runs its remaining lines.
    void Open()
    {
        popups.QueueRequest(CCreditsWnd::kPopupKind, nullptr, 0);
        Settle();
        ASSERT_TRUE(Shown(screen));
    }
    // With no log written this gives an empty string, so a search for a line simply finds nothing.
    std::string Log() { return std::filesystem::exists(home / "debug.err") ? readFile(home / "debug.err") : ""; }
    std::string CreditText() { return screen->GetCreditText() ? screen->GetCreditText()->GetText() : "<no control>"; }

    CCreditsWnd* screen = nullptr;
};

TEST_F(CreditsTest, TheFileIsKeptToFiveThousandBytesAndShownAsItStands)
{
    struct Case {
        size_t size;
        bool cut;
    };
    // Exactly at the limit, one byte past it, and far past it.
    for (const Case c : {Case{5000, false}, Case{5001, true}, Case{64 * 1024, true}}) {
        std::string text(c.size, 'a');
        // The replacement is 11 characters for 11, so the size stays as asked. The percent signs
        // would be altered if the text were ever used as a format string.
        text.replace(0, 11, "100% %s %d\n");
        ASSERT_EQ(text.size(), c.size);
        // The marker shows an error of one byte: at size 5000 it is the last byte kept, at 5001 it
        // is the first byte dropped.
        text.back() = 'Z';
        home.write("Credits.txt", text);
        // Without this, the cut line logged for 5001 bytes would also satisfy the case of 64 KB.
        std::filesystem::remove(home / "debug.err");
        // The screen is still up from the round before; hiding it makes the check in Open prove a
        // new showing.
        screen->Hide(1);
        Open();
        const std::string kept = text.substr(0, 5000);
        EXPECT_EQ(screen->GetCredits(), kept) << c.size;
        EXPECT_EQ(CreditText(), kept) << c.size;
        EXPECT_EQ(Log().find(kCutLine) != std::string::npos, c.cut) << c.size;
    }
    // A file that goes away keeps what was read last, and the log names it.
    std::filesystem::remove(home / "Credits.txt");
    screen->Hide(1);
    Open();
    // These are the 5000 bytes left from the 64 KB case.
    EXPECT_EQ(screen->GetCredits().size(), 5000u);
    EXPECT_NE(Log().find("Could not open the credits file " + (home / "Credits.txt").string()), std::string::npos) << Log();
}

TEST_F(CreditsTest, TheShippedCreditsFitAndShowWhole)
{
    const std::string shipped = readFile(contentDir() / "Data" / "Credits.txt");
    EXPECT_LT(shipped.size(), 5000u);
    screen->SetCreditsFile((contentDir() / "Data" / "Credits.txt").string());
    Open();
    EXPECT_EQ(CreditText(), shipped);
    EXPECT_EQ(Log().find(kCutLine), std::string::npos);
    EXPECT_EQ(TextOf(screen, CCreditsWnd::kBackBtn), Text("CreditsWnd", "DoneBtn"));
    EXPECT_EQ(TextOf(screen, CCreditsWnd::kWebsiteTitle), Text("CreditsWnd", "WebsiteTitle"));
    EXPECT_FALSE(Shown(screen->GetControl(CCreditsWnd::kWinnerFrame)));
    EXPECT_FALSE(Shown(screen->GetControl(CCreditsWnd::kWinnerPortrait)));
    EXPECT_TRUE(Shown(screen->GetControl(CCreditsWnd::kLogo)));
}

TEST_F(CreditsTest, CreditsMusicPlaysWithTheVolumesRestored)
{
    home.write("Credits.txt", "Thanks");
    MilesSetManualMixing(true);
    {
        // The inner block destroys the sound manager before manual mixing is switched off again.
        SoundManager sound;
        sound.SetRedistDirectory("Miles");
        sound.Startup();
        ASSERT_NE(sound.GetDigitalDriver(), nullptr);
        sound.BuildCatalogue(contentDir().string().c_str());
        // The two volumes differ, so restoring one from the other would be noticed.
        sound.SetMusicVolume(0.4f);
        sound.SetEventMusicVolume(0.3f);
        Open();
        EXPECT_TRUE(sound.IsMusicPlaying());
        EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.4f);
        TypeKey('q');
        EXPECT_FALSE(Shown(screen));
        EXPECT_FLOAT_EQ(sound.GetEventMusicVolume(), 0.3f);
    }
    MilesSetManualMixing(false);
}

TEST_F(CreditsTest, BackOrAnyKeyClosesToTheTitleMenu)
{
    home.write("Credits.txt", "Thanks");
    // The title menu hides itself to open the credits: whatever closes them must bring it back.
    MWin title(root_);
    title.SetSize(50, 50);
    KindOpeners()[0] = [&title](const PopupRequest&, MWin** shown) {
        *shown = &title;
        title.Show();
        return true;
    };
    for (uint32_t key : {uint32_t('x'), MWinKey::Escape, MWinKey::Enter}) {
        title.Hide(1);   // the menu goes as the credits open
        // Cleared each round so that the count of 1 below belongs to this key alone.
        ShownKinds().clear();
        Open();
        // Keys reach only the focus window in the game: the shown credits must hold it.
        EXPECT_EQ(MWin::GetFocus(), screen) << key;
        // Sent through the root rather than to the screen itself, so delivery depends on the focus
        // checked above.
        MWin::RouteInputMessage(root_, MWinMsg::Word(MWinMsg::KeyDown), key, 0);
        EXPECT_FALSE(Shown(screen)) << key;
        // The credits hide at once, but the menu is looked for only after the queued popups have
        // been worked off.
        Settle();
        EXPECT_EQ(std::count(ShownKinds().begin(), ShownKinds().end(), 0), 1) << key;
    }
    title.Hide(1);
    ShownKinds().clear();
    Open();
    Click(screen->GetControl(CCreditsWnd::kBackBtn));
    EXPECT_FALSE(Shown(screen));
    Settle();
    EXPECT_EQ(std::count(ShownKinds().begin(), ShownKinds().end(), 0), 1);
}

}   // namespace
