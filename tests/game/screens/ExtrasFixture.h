// The extras' screens over the front-end fixture: the shipped packs found by name, their string
// tables, and a private installation and user folder behind the stand-in shell.
#pragma once

#include <string>

#include "engine/foundation/PrefsFile.h"
#include "engine/ui/LayoutPacks.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

class ExtrasFixture : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        ASSERT_GE(RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), true), 7);
        for (const char* table : {"HighScoresWnd.str", "CreditsWnd.str", "TutorialWnd.str", "HelpPadWnd.str",
                                  "StatDescriptionText.str", "Common.str"})
            LoadTable(table);
        contenttest::UseFolders(contentDir().string(), home.str());
        prefs = std::make_unique<PrefsFile>((home / "Prefs.ini").string().c_str(), false);
        contenttest::SetPreferences(prefs.get());
    }
    void TearDown() override
    {
        FrontEndFixture::TearDown();
        contenttest::SetPreferences(nullptr);
        prefs.reset();
    }
    std::string TextOf(classEditFieldWin* window, int index)
    {
        MWin* control = window->GetControl(index);
        return control ? control->GetText() : "<none>";
    }
    // A hidden current popup leaves the queue on one update, the next request shows on the next.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) popups.Update();
    }
    // Every key of the root's key path: what a typed key reaches.
    void TypeKey(uint32_t key)
    {
        MWin::RouteInputMessage(root_, MWinMsg::Word(MWinMsg::KeyDown), key, 0);
        MWin::RouteInputMessage(root_, MWinMsg::Word(MWinMsg::Character), key, 0);
    }

    TempDir home;
    std::unique_ptr<PrefsFile> prefs;
};

}   // namespace bxtest
