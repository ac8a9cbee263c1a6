// What the extras' code names is shipped: every layout pack with each control name it binds,
// every string-table key it reads, every tip picture, the tutorial data file's pictures and
// movies, the credits file and the credits music.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/ui/CKVPackFile.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CCreditsWnd.h"
#include "game/screens/CHelpPadWnd.h"
#include "game/screens/CHighScoreListEntry.h"
#include "game/screens/CHighScoresWnd.h"
#include "game/screens/CTutorialEntry.h"
#include "game/screens/CTutorialEntryWndHeader.h"
#include "game/screens/CTutorialEntryWndRegular.h"
#include "game/screens/CTutorialWnd.h"
#include "game/screens/TutorialList.h"
#include "tests/game/screens/ExtrasFixture.h"

using namespace bxtest;

namespace {

namespace fs = std::filesystem;

// A content path as the game writes it ("gfx\Tutorials\X.png") on this file system, letters
// compared without case folder by folder.
fs::path Shipped(const std::string& gamePath)
{
    // The path grows from the content folder one part at a time. A part that cannot be found is
    // appended as written, so the result does not exist and the caller's exists check reports it.
    fs::path at = contentDir();
    std::string rest = gamePath;
    // On systems other than Windows a backslash is an ordinary character in a file name, and the
    // path would not split into folders without this.
    for (char& c : rest)
        if (c == '\\') c = '/';
    for (const auto& part : fs::path(rest)) {
        fs::path next = at / part;
        // The exact spelling is tried first and the folder is searched only when that fails. The
        // is_directory test matters because listing a folder that is not there throws.
        if (!fs::exists(next) && fs::is_directory(at)) {
            for (const auto& e : fs::directory_iterator(at)) {
                // The sizes are compared first because this form of std::equal reads as many
                // characters from b as a has. The casts to unsigned char are needed because
                // tolower is undefined for negative values.
                std::string a = e.path().filename().string(), b = part.string();
                if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
                    }))
                    next = e.path();
            }
        }
        at = next;
    }
    return at;
}

// The end must be a whole file name with a separator before it: "screens\CreditWnd.kvpack" matches
// "CreditWnd.kvpack", but "OldCreditWnd.kvpack" does not. The strict size comparison keeps the
// index of that separator from going below zero, so a bare file name is refused too.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0 &&
           (text[text.size() - end.size() - 1] == '\\' || text[text.size() - end.size() - 1] == '/');
}

class ExtrasContentTest : public ExtrasFixture {};

TEST_F(ExtrasContentTest, EveryPackHasTheControlsItsScreenBinds)
{
    struct Pack {
        const char* file;
        std::vector<std::string> names;
    };
    // Copies a screen's own name list and appends names that the list does not hold, such as the
    // model views.
    auto names = [](const char* const* list, int count, std::vector<std::string> more = {}) {
        std::vector<std::string> out(list, list + count);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    // The name lists come from the screen classes themselves, so a control added to a class is
    // checked here without editing the test. The file names must be spelled exactly as the packs
    // are.
    const std::vector<Pack> packs{
        {"HighScoreScreen", names(CHighScoresWnd::kControlNames, CHighScoresWnd::kControlCount)},
        {"HighScoreListEntry", names(CHighScoreListEntry::kControlNames, CHighScoreListEntry::kControlCount)},
        {"CreditWnd", names(CCreditsWnd::kControlNames, CCreditsWnd::kControlCount, {"Setup_Model_View"})},
        {"TotorialWnd", names(CTutorialWnd::kControlNames, CTutorialWnd::kControlCount,
                              {"Totorial_Background", "Totorial_Model_View"})},
        {"TutorialEntryWnd", names(CTutorialEntryWndRegular::kControlNames, CTutorialEntryWndRegular::kControlCount)},
        {"TutorialHedderEntryWnd", names(CTutorialEntryWndHeader::kControlNames, CTutorialEntryWndHeader::kControlCount)},
        {"HelpPadWnd", names(CHelpPadWnd::kControlNames, CHelpPadWnd::kControlCount)},
    };
    for (const Pack& pack : packs) {
        // The packed file is only checked for being there; the control names are looked up in the
        // package.ini text of the layout it belongs to.
        const fs::path path = contentDir() / "Screens" / (std::string(pack.file) + ".kvpack");
        ASSERT_TRUE(fs::exists(path)) << path;
        const std::string ini = readFile(sourceDir() / "tools" / "layouts" / "screens" / pack.file / "package.ini");
        // The line break in the searched text ends the name, so a control whose name merely begins
        // the same way does not count as a match.
        for (const std::string& name : pack.names)
            EXPECT_NE(ini.find("OBJID " + name + "\n"), std::string::npos) << pack.file << ": " << name;
    }
    // The screens ask for the packs under these names.
    EXPECT_TRUE(EndsWith((new CHighScoresWnd(root_))->GetLayoutName(), "HighScoreScreen.kvpack"));
    EXPECT_TRUE(EndsWith((new CCreditsWnd(root_))->GetLayoutName(), "CreditWnd.kvpack"));
    EXPECT_TRUE(EndsWith((new CTutorialWnd(root_))->GetLayoutName(), "TotorialWnd.kvpack"));
    EXPECT_TRUE(EndsWith((new CHelpPadWnd(root_))->GetLayoutName(), "HelpPadWnd.kvpack"));
    // The list entry has no window to ask, so its constant is compared whole, folder included.
    EXPECT_STREQ(CHighScoreListEntry::kLayout, "screens\\HighScoreListEntry.kvpack");
}

TEST_F(ExtrasContentTest, EveryKeyTheScreensReadIsShipped)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> keys{
        {"HighScoresWnd", {"WindowTitle", "DoneBtn", "ListTitle"}},
        {"CreditsWnd", {"VelmoraTitle", "WebsiteTitle", "DoneBtn"}},
        {"TutorialWnd", {"ListBoxTitle", "FullscreenTitle", "BackBtn", "NextBtn", "PreviousBtn"}},
        {"HelpPadWnd", {"Title", "Next", "Done"}},
        {"Common", {"HiddenDataString"}},
    };
    // A missing key does not fail by itself: the lookup returns the text "String Not Found", so
    // that text is what each key is compared with.
    for (const auto& [table, list] : keys)
        for (const char* key : list) EXPECT_NE(Text(table, key), "String Not Found") << table << "/" << key;
    // Runs one step past both ends of the valid kinds, so the label chosen for an unknown kind has
    // to be shipped as well.
    for (int kind = -1; kind <= CHelpPadWnd::kTipKinds; ++kind)
        EXPECT_NE(Text("HelpPadWnd", CHelpPadWnd::HideLabelOf(kind)), "String Not Found") << kind;
    // Ten keys are built here, from Difficulty0 to Difficulty9.
    for (int level = 0; level <= 9; ++level)
        EXPECT_NE(Text("StatDescriptionText", ("Difficulty" + std::to_string(level)).c_str()), "String Not Found");
}

TEST_F(ExtrasContentTest, TipPicturesTutorialEntriesCreditsAndMusicAreShipped)
{
    for (const char* tip : {"PopTut_Goal", "PopTut_Goal_dem", "PopTut_Move", "PopTut_TakeAction", "PopTut_Speech",
                            "PopTut_Ads", "PopTut_Fundraising", "PopTut_Build", "PopTut_SpecialInterest",
                            "PopTut_Battleground", "PopTut_Endorsements", "PopTut_YouCanBuyOperatives",
                            "PopTut_YouCanBuyEndorsements", "PopTut_VP", "PopTut_StrongLead"})
        EXPECT_TRUE(fs::exists(Shipped(std::string("gfx\\Tutorials\\") + tip + ".png"))) << tip;
    // Every kind's queued pictures are among them.
    auto* pad = new CHelpPadWnd(root_);   // the root window deletes it
    for (int kind = 0; kind < CHelpPadWnd::kTipKinds; ++kind) {
        // Each kind starts from a closed pad, and the pad's queue then tells which pictures the
        // kind asks for.
        pad->Close();
        pad->ShowTutorialTip(kind);
        for (const auto& picture : pad->GetQueue()) {
            EXPECT_TRUE(fs::exists(Shipped(picture.file))) << picture.file;
            // The pictures hold no words: each has its text in the pad's table.
            EXPECT_NE(Text("HelpPadWnd", CHelpPadWnd::TipTextKeyOf(picture.file).c_str()), "String Not Found")
                << picture.file;
        }
    }
    EXPECT_TRUE(fs::exists(Shipped(CTutorialEntry::kDefaultPicture)));

    // The order matters: the factories and the list must exist before the XML is loaded, because
    // loading is what fills the list.
    InstallContentFactories();
    CreateTutorialList();
    ASSERT_EQ(LoadGenericXMLFile((contentDir() / "Data" / "English" / "TutorialEntry.xml").string().c_str(), nullptr, 0,
                                 nullptr),
              S_OK);
    // Fatal on purpose, since front() below must not be called on an empty list.
    ASSERT_GE(TutorialList::GetCount(), 8u);
    EXPECT_TRUE(TutorialList::GetEntries().front()->IsHeading());
    EXPECT_FALSE(TutorialList::GetEntries().front()->IsSelectable());
    for (const CTutorialEntry* entry : TutorialList::GetEntries()) {
        // An entry that still reads "Default" is taken as one whose text the data file did not
        // supply.
        EXPECT_NE(entry->GetTitle(), "Default");
        // Headings only divide the list, so details, thumbnail and movie are asked of the
        // selectable entries alone.
        if (entry->IsHeading()) continue;
        EXPECT_NE(entry->GetDetails(), "Default") << entry->GetTitle();
        EXPECT_TRUE(fs::exists(Shipped(entry->GetThumbnail()))) << entry->GetThumbnail();
        EXPECT_TRUE(fs::exists(Shipped(entry->GetMovie()))) << entry->GetMovie();
    }
    // The list is global, so it is taken down here and not left for the next test.
    DestroyTutorialList();

    // file_size throws for a missing file, so this line also proves that the credits are there.
    EXPECT_LT(fs::file_size(Shipped("Data\\Credits.txt")), 5000u);
    EXPECT_TRUE(fs::exists(Shipped("Music\\Credits.mp3")));
}

}   // namespace
