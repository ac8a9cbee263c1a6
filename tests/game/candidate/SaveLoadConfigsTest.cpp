// The saved configurations window from the saved-game screen's shipped packs over a temporary
// configuration folder: listing and order, thumbnails, the two modes, saving under a typed name
// (overwrite question, unsafe and empty names), loading, and deleting (question, files, a delete
// that fails, the cached configuration forgotten).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/classEFFrame.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CSaveLoadConfigEntry.h"
#include "game/candidate/CSaveLoadConfigsWnd.h"
#include "game/content/ContentFactories.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/candidate/CreatorDialogsFixture.h"

namespace {

namespace fs = std::filesystem;
using W = CSaveLoadConfigsWnd;

// Every test gets an empty configuration folder and a real window built over it. Tests write files
// first, open the window, then drive it through clicks and answers. The window's effects are read
// back from the files on disk, from the questions recorded in box and from the save and load
// requests recorded in editor.
class SaveLoadConfigsTest : public creatortest::CreatorDialogsFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below build on its user folder and its
        // root_ window.
        CreatorDialogsFixture::SetUp();
        configs = (user / "Candidates" / "Configs").string();
        fs::create_directories(configs);
        window = new CSaveLoadConfigsWnd(root_);
        window->SetFolders(configs.c_str(), user.str().c_str());
        window->LoadLayout();
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // use the window without checking it again.
        ASSERT_TRUE(window->IsReady());
    }
    std::string Config(const std::string& name) { return configs + "/" + name + ".candidatecfgxml"; }
    // The picture lies in another folder than the configuration it belongs to, so listing and
    // deleting a look touch two places.
    std::string Thumbnail(const std::string& name) { return (user / "Gfx" / "Candidates" / (name + ".png")).string(); }
    // Sets the mode while the window is still hidden. Files a test wants listed are written before
    // this call.
    void Open(int32_t mode)
    {
        window->SetMode(mode);
        window->Show();
    }
    // Keeps the order of the list box, so comparing the result checks sorting as well as content.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        // The cast is unchecked: it holds as long as the window puts nothing but
        // CSaveLoadConfigEntry rows in this list.
        for (CCustomListBoxEntry* row : window->GetList()->GetEntries())
            names.push_back(static_cast<CSaveLoadConfigEntry*>(row)->GetConfigName());
        return names;
    }
    // The comparison is exact, case included, and a name that is not listed gives null. Tests use
    // that null to check for presence.
    CSaveLoadConfigEntry* Row(const std::string& name)
    {
        for (CCustomListBoxEntry* row : window->GetList()->GetEntries())
            if (static_cast<CSaveLoadConfigEntry*>(row)->GetConfigName() == name)
                return static_cast<CSaveLoadConfigEntry*>(row);
        return nullptr;
    }
    std::string Field() { return window->GetEntryText(W::kName); }
    // Puts the text straight into the name field, without key presses, under the length limit
    // kNameLength.
    void Type(const char* text) { window->SetEntryText(W::kName, text, W::kNameLength); }
    bool Enabled(int32_t index) { return !window->GetControl(index)->IsDisabled(); }
    bool ReadOnly() { return (window->GetControl(W::kName)->GetFlags() & MWinFlag::ReadOnly) != 0; }
    // Sends the window the message a Yes button would cause. The value first tells which question
    // is answered, and no question has to be open, so a test can skip the click that asks.
    void Yes(int32_t first) { window->HandleEvent(window, MWinMsg::Word(CMessageBox::kAnswerYes), first, 0); }

    std::string configs;
    CSaveLoadConfigsWnd* window = nullptr;
};

// The expected order is descending with case ignored. A plain byte order would put "charlie" and
// "alpha" above "Zulu", and "élan" above "Émile"; with case folded the second letters decide, and
// m stands above l.
TEST_F(SaveLoadConfigsTest, ListsTheFoldersLooksNamesDescendingWithTheirThumbnails)
{
    // The names mix case, accents, a semicolon and a percent sequence; "nothing%20" must be listed
    // as it stands, not decoded to a space.
    for (const char* name : {"alpha", "Bravo", "charlie", "Zulu", "élan", "Émile", "odd name; x", "nothing%20"}) Write(Config(name));
    Write(Thumbnail("Bravo"), "png");
    // Three files that must stay out of the list: another extension, a configuration in a
    // subfolder, and a bare extension.
    Write(configs + "/notes.txt");
    Write(configs + "/sub/inner.candidatecfgxml");
    Write(configs + "/.candidatecfgxml");
    Open(W::kLoadMode);
    EXPECT_STREQ(window->GetName(), "SaveLoadWnd") << "the saved-game screen's name";
    // Letters past ASCII come after "z" whatever their case; a file named only by its extension
    // is a hidden file and not listed.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Émile", "élan", "Zulu", "odd name; x", "nothing%20", "charlie", "Bravo",
                                                 "alpha"}));
    CSaveLoadConfigEntry* bravo = Row("Bravo");
    ASSERT_NE(bravo, nullptr);
    // The dynamic_cast also proves the control's type: a missing image control or one of another
    // class gives null.
    auto* picture = dynamic_cast<classEFFrame*>(bravo->GetControl(CSaveLoadConfigEntry::kImage));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->GetPictureName(), "");
    auto* none = dynamic_cast<classEFFrame*>(Row("alpha")->GetControl(CSaveLoadConfigEntry::kImage));
    EXPECT_EQ(none->GetPictureName(), "") << "no thumbnail file: an empty picture";
    // The temporary folder differs from run to run, so just the part after it is compared. The
    // separators are expected as backslashes.
    EXPECT_EQ(Row("alpha")->GetThumbnail().substr(user.str().size()), "\\Gfx\\Candidates\\alpha.png");
    EXPECT_EQ(bravo->GetControl(CSaveLoadConfigEntry::kName)->GetText(), std::string("Bravo"));
}

TEST_F(SaveLoadConfigsTest, LoadModeAndSaveMode)
{
    Write(Config("mine"));
    Write(Config("yours"));
    Open(W::kLoadMode);
    for (int32_t i = 0; i < W::kControlCount; ++i) EXPECT_NE(window->GetControl(i), nullptr) << W::kControlNames[i];
    // Nothing has been clicked yet: opening selects the top row, and in descending order "yours"
    // stands above "mine".
    EXPECT_EQ(window->GetSelectedRow(), Row("yours"));
    EXPECT_EQ(Field(), "yours");
    EXPECT_TRUE(ReadOnly());
    EXPECT_TRUE(Enabled(W::kLoad));
    EXPECT_FALSE(Enabled(W::kSave));
    const struct {
        int32_t index;
        const char* key;
    } texts[] = {{W::kDelete, "DeleteBtn"}, {W::kBack, "BackBtn"}, {W::kLoad, "LoadBtn"}, {W::kSave, "SaveBtn"}};
    for (const auto& t : texts) EXPECT_EQ(window->GetControl(t.index)->GetText(), Text("SaveLoadConfigsWnd", t.key));
    // A text equal to its key counts as missing. Without this check a comparison of two failed
    // lookups could pass.
    for (const char* key : {"WindowTitle", "NameLabel", "DeleteConfig", "OverwriteFile", "AreYouSure"})
        EXPECT_NE(Text("SaveLoadConfigsWnd", key), key) << key;

    window->SetMode(W::kSaveMode);   // shown: takes the mode at once
    EXPECT_EQ(Field(), "NewConfig");
    EXPECT_FALSE(ReadOnly());
    EXPECT_FALSE(Enabled(W::kLoad));
    EXPECT_TRUE(Enabled(W::kSave));
    window->SetMode(2);
    EXPECT_EQ(window->GetMode(), W::kSaveMode) << "values above 1 are ignored";

    Click(Row("mine"));
    EXPECT_EQ(Field(), "mine") << "a row click copies its name";
}

TEST_F(SaveLoadConfigsTest, SaveAsksBeforeReplacingAndKeepsNamesInsideTheFolder)
{
    Write(Config("mine"));
    Open(W::kSaveMode);
    Click(Row("mine"));
    Click(window->GetControl(W::kSave));
    ASSERT_EQ(box->asked.size(), 1u);
    EXPECT_EQ(box->asked[0].text, Text("SaveLoadConfigsWnd", "OverwriteFile"));
    EXPECT_EQ(box->asked[0].title, Text("SaveLoadConfigsWnd", "AreYouSure"));
    EXPECT_EQ(box->asked[0].owner, window);
    EXPECT_EQ(box->asked[0].buttons, CMessageBox::kYesNo);
    // This number comes back with the answer, which is how the window tells an overwrite from a
    // delete; Yes passes the same one.
    EXPECT_EQ(box->asked[0].first, W::kAskOverwrite);
    EXPECT_TRUE(editor->saves.empty()) << "nothing written before the answer";
    Yes(W::kAskOverwrite);
    ASSERT_EQ(editor->saves.size(), 1u);
    // The recorded path is resolved to a host path first, so that differing separators do not fail
    // the comparison.
    EXPECT_EQ(fs::path(bx::path::Resolve(editor->saves[0].c_str())), fs::path(Config("mine")));
    EXPECT_TRUE(Shown(window)) << "the window stays open";

    // Typed names become safe file names in the folder; an empty one saves nothing.
    const struct {
        // In "a/b:c" the slash becomes "_" and the colon " -". In the third case four dots and two
        // backslashes give six underscores before the x, so no step up to a parent folder is left.
        const char* typed;
        const char* file;   // null: nothing saved
    } cases[] = {{"new one", "new one.candidatecfgxml"}, {"a/b:c", "a_b -c.candidatecfgxml"},
                 {"..\\..\\x", "______x.candidatecfgxml"}, {"", nullptr}, {"   ", nullptr}};
    for (const auto& c : cases) {
        // Both records are emptied for each case, so the counts below belong to this name alone.
        editor->saves.clear();
        box->asked.clear();
        Type(c.typed);
        Click(window->GetControl(W::kSave));
        // None of these names exists in the folder yet, so a save must go through without the
        // overwrite question.
        EXPECT_TRUE(box->asked.empty()) << c.typed;
        if (!c.file) {
            EXPECT_TRUE(editor->saves.empty()) << "'" << c.typed << "' reached the editor";
            continue;
        }
        ASSERT_EQ(editor->saves.size(), 1u) << c.typed;
        const fs::path written = bx::path::Resolve(editor->saves[0].c_str());
        // Comparing the parent folder catches a typed name that would lead out of the
        // configurations folder.
        EXPECT_EQ(written.parent_path(), fs::path(configs)) << c.typed;
        EXPECT_EQ(written.filename(), c.file);
        EXPECT_NE(Row(fs::path(c.file).stem().string()), nullptr) << "listed after the save";
    }
}

TEST_F(SaveLoadConfigsTest, LoadHandsTheSelectedLookToTheEditorKeepingItsIdentity)
{
    Write(Config("mine"));
    Open(W::kLoadMode);
    // No row is clicked: the load relies on the one row being selected when the window opens.
    Click(window->GetControl(W::kLoad));
    ASSERT_EQ(editor->loads.size(), 1u);
    EXPECT_EQ(fs::path(bx::path::Resolve(editor->loads[0].path.c_str())), fs::path(Config("mine")));
    EXPECT_EQ(editor->loads[0].keepIdentity, 1);
    EXPECT_FALSE(Shown(window));
}

TEST_F(SaveLoadConfigsTest, DeleteAsksThenRemovesTheLookAndItsPictureOrSaysWhyNot)
{
    Write(Config("keep"));
    Write(Config("gone"));
    Write(Thumbnail("gone"), "png");
    Open(W::kLoadMode);
    Click(Row("gone"));
    Click(window->GetControl(W::kDelete));
    ASSERT_EQ(box->asked.size(), 1u);
    EXPECT_EQ(box->asked[0].text, Text("SaveLoadConfigsWnd", "DeleteConfig"));
    EXPECT_EQ(box->asked[0].first, W::kAskDelete);
    // The question alone must not touch the file; the deletion waits for the answer.
    EXPECT_TRUE(fs::exists(Config("gone")));
    Yes(W::kAskDelete);
    EXPECT_FALSE(fs::exists(Config("gone")));
    EXPECT_FALSE(fs::exists(Thumbnail("gone")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep"}));

    // A look that cannot be deleted keeps its row and the player is told.
    Click(Row("keep"));
    fs::remove(Config("keep"));
    // A folder with something in it takes the file's place, so an ordinary delete of that path
    // fails. The row was clicked before the swap and is still the selected one.
    fs::create_directories(Config("keep") + "/inside");
    box->asked.clear();
    // The answer is sent without a click on the delete button, so the one entry recorded
    // afterwards is the failure message.
    Yes(W::kAskDelete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep"}));
    ASSERT_EQ(box->asked.size(), 1u);
    EXPECT_EQ(box->asked[0].text, Text("Errors", "DeleteConfigFailed"));
    EXPECT_EQ(box->asked[0].title, Text("Errors", "DeleteConfigFailedCaption"));
    EXPECT_NE(Text("Errors", "DeleteConfigFailed"), "DeleteConfigFailed");
}

TEST_F(SaveLoadConfigsTest, DeletingALookDropsItsCachedConfiguration)
{
    InstallContentFactories();
    // Starts from an empty manager, so that a configuration read by an earlier test cannot answer
    // the lookups.
    ResetCandidateManager();
    // Both versions share the internal name "gone" and differ in the display name, which shows
    // which file was read.
    const auto look = [](const char* shown) {
        return std::string("<CandidateConfig InternalName=\"gone\"><DisplayName>") + shown +
               "</DisplayName><Sex>M</Sex></CandidateConfig>";
    };
    Write(Config("gone"), look("Before"));
    ASSERT_EQ(AddCandidateConfigFolder(configs.c_str()), 1);
    CCandidateConfig* cached = GetCandidateConfigFromFile("gone");
    ASSERT_NE(cached, nullptr);
    EXPECT_STREQ(cached->GetDisplayName(), "Before");
    // The test gives up its reference before the delete and does not touch this pointer again.
    cached->Release();

    Open(W::kLoadMode);
    Click(Row("gone"));
    Yes(W::kAskDelete);
    // With the file still there the lookup below could read it anew, and its result would say
    // nothing about the cache.
    ASSERT_FALSE(fs::exists(Config("gone")));
    EXPECT_EQ(GetCandidateConfigFromFile("gone"), nullptr) << "the deleted look is still cached";

    // A new look saved under the name is read, not the deleted one.
    Write(Config("gone"), look("After"));
    CCandidateConfig* fresh = GetCandidateConfigFromFile("gone");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetDisplayName(), "After");
    fresh->Release();
    ResetCandidateManager();
}

}   // namespace
