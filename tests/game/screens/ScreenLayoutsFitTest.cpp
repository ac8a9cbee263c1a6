// The shipped full-screen layouts at the smallest and at a wide, shorter display: every button
// of each screen lies inside the display, so that a window of 1280x720 can reach Ready and Back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "engine/ui/CKVPackManager.h"
#include "engine/ui/MWin.h"
#include "engine/ui/UiObjectRecord.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// Checks the shipped layouts by arithmetic on their records, without creating any screen window.
// Each test runs once per display size, which the fixture passes on through a window host before
// it opens the packs. The first test adds up parent offsets to find where each button lands; the
// second compares heights across packs, from page to sheet to bottom buttons. The host, the pack
// manager and the layout cache are global, so setup and teardown both clear the cache and teardown
// unsets the other two.
class ScreenLayoutsFit : public ::testing::TestWithParam<SIZE> {
protected:
    void SetUp() override
    {
        // Drops layouts kept from an earlier run, so this display's records are read with its own
        // host in place.
        ClearLayoutCache();
        m_host.width = GetParam().cx;
        m_host.height = GetParam().cy;
        MWin::SetWindowHost(&m_host);
        ASSERT_TRUE(CreatePackManager(&m_packs, false));
        SetGlobalPackManager(m_packs);
    }
    // The global host pointer refers to m_host, a member that dies with the fixture, so it must
    // not stay set.
    void TearDown() override
    {
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        MWin::SetWindowHost(nullptr);
    }
    bxtest::TestHost m_host;
    IKVPackManager* m_packs = nullptr;
};

TEST_P(ScreenLayoutsFit, EveryButtonLiesOnTheDisplay)
{
    // Records carry a numeric type, so the tag is translated once and compared as a number below.
    const int32_t button = TypeFromTag("Button");
    for (const char* screen : {"TitleScreenWnd", "WorldSetupWnd", "CandidateSetupWnd", "GameSetupWnd", "JoinGameWnd",
                               "LadderWnd", "CandidateWnd", "ColorSelectWnd", "OptionsWnd", "SaveLoadWnd", "PrintShopWnd",
                               "CreditWnd", "TotorialWnd", "MainWnd"}) {
        SCOPED_TRACE(screen);
        const std::string pack = (bxtest::contentDir() / "Screens" / (std::string(screen) + ".kvpack")).string();
        UiObjectRecordListPtr records = AcquireLayoutRecords(pack.c_str());
        ASSERT_NE(records, nullptr);
        // Records come parents first; a child's place is relative to its parent's unless it says not.
        std::map<std::string, POINT> placed;
        int buttons = 0;
        for (const UiObjectRecord& r : *records) {
            POINT at{r.left, r.top};
            // With a parent at (100, 50), a child at (10, 20) lands on (110, 70). If the parent is
            // not found, the record's own place is used as it stands.
            if (r.relativeToParent) {
                std::string parent = r.parentId;
                // Ids are matched without regard to case, so parent and own id are both lowered.
                // The unsigned char cast is needed because tolower is undefined for negative
                // values.
                for (char& c : parent) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (auto it = placed.find(parent); it != placed.end()) {
                    at.x += it->second.x;
                    at.y += it->second.y;
                }
            }
            std::string id = r.objId;
            for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Stored for every record before buttons are picked out, since a button may sit inside
            // something else. The stored place already includes the parent's, so deep nesting
            // still takes a single lookup.
            placed[id] = at;
            if (r.type != button) continue;
            ++buttons;
            EXPECT_GE(at.x, 0) << r.objId;
            EXPECT_GE(at.y, 0) << r.objId;
            // Touching the edge is allowed: on a display 1024 wide, a button at 1000 with width 24
            // ends at 1024 and passes.
            EXPECT_LE(at.x + r.width, m_host.width) << r.objId;
            EXPECT_LE(at.y + r.height, m_host.height) << r.objId;
        }
        // Without this, a layout in which no button was recognised would pass unchecked.
        EXPECT_GT(buttons, 0);
    }
}

// The candidate set-up's side sheets and the pages they hold end above the screen's bottom
// buttons, whose clicks they would otherwise take; the pages' own buttons stay on the page.
TEST_P(ScreenLayoutsFit, TheCandidateSheetsEndAboveReadyAndBack)
{
    auto records = [](const char* screen) {
        return AcquireLayoutRecords((bxtest::contentDir() / "Screens" / (std::string(screen) + ".kvpack")).string().c_str());
    };
    // Ids are compared exactly here. The pointer leads into the list and is good only while that
    // list is held; a missing id records a failure and gives null, so callers assert before using
    // it.
    auto find = [](const UiObjectRecordList& list, const char* id) -> const UiObjectRecord* {
        for (const UiObjectRecord& r : list)
            if (r.objId == id) return &r;
        ADD_FAILURE() << "no record " << id;
        return nullptr;
    };
    UiObjectRecordListPtr setup = records("CandidateSetupWnd");
    ASSERT_NE(setup, nullptr);
    const UiObjectRecord* ready = find(*setup, "ReadyBtn");
    const UiObjectRecord* back = find(*setup, "Back");
    ASSERT_TRUE(ready && back);
    for (const char* sheet : {"Candidate_Select_Sheet", "Platform_Select_Sheet"}) {
        const UiObjectRecord* r = find(*setup, sheet);
        ASSERT_NE(r, nullptr);
        // Y grows downward, so the smaller top belongs to the higher button, and a sheet ending
        // above that one clears both.
        EXPECT_LE(r->top + r->height, std::min(ready->top, back->top)) << sheet;
        for (const char* page : {"SelectCandidateWnd", "CandidateStatsWnd", "NewCandidateWnd", "NewIssueListWnd",
                                 "LadderSetupWnd"}) {
            UiObjectRecordListPtr list = records(page);
            ASSERT_NE(list, nullptr);
            // The first record is the page itself. Every page is measured against both sheets, so
            // each must fit the shorter one.
            EXPECT_LE(list->front().height, r->height) << page;
            // Covers only controls placed directly on the page, whose tops count from the page's
            // own top edge.
            for (const UiObjectRecord& control : *list)
                if (control.parentId == page) EXPECT_LE(control.top + control.height, list->front().height) << control.objId;
        }
    }
}

// The sizes differ in height as well as width: 1280x720 is the shortest, 1024x768 the narrowest.
INSTANTIATE_TEST_SUITE_P(Displays, ScreenLayoutsFit, ::testing::Values(SIZE{1024, 768}, SIZE{1280, 720}, SIZE{1280, 768}),
                         [](const ::testing::TestParamInfo<SIZE>& info) {
                             // Names each run after its size, such as "1280x720". The names must
                             // be unique and use only letters, digits and underscores.
                             return std::to_string(info.param.cx) + "x" + std::to_string(info.param.cy);
                         });

}  // namespace
