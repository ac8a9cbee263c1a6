// The front-end screens' fixture (FrontEndFixture.h).
#include "tests/game/screens/FrontEndFixture.h"

#include <iterator>

#include "engine/ui/LayoutExpressions.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MilestoneEvents.h"
#include "tests/support/TestPaths.h"

namespace {
MWin* g_parent = nullptr;
}   // namespace

namespace bxtest {

std::map<int32_t, KindOpener>& KindOpeners()
{
    static std::map<int32_t, KindOpener> openers;
    return openers;
}

std::vector<int32_t>& ShownKinds()
{
    static std::vector<int32_t> kinds;
    return kinds;
}

}   // namespace bxtest

// The in-game screens' table stands in: a kind with an opener shows its screen, any other a
// plain window of its own.
void CBXPopupManager::ShowRequest(int32_t position)
{
    const PopupRequest& request = GetRequest(position);
    const int32_t kind = request.kind;
    bxtest::ShownKinds().push_back(kind);
    if (kind < 0 || !g_parent) return;
    MWin* shown = nullptr;
    auto opener = bxtest::KindOpeners().find(kind);
    if (opener != bxtest::KindOpeners().end()) {
        if (!opener->second(request, &shown)) return;
    } else {
        shown = new MWin(g_parent);
        shown->SetSize(50, 50);
    }
    if (kind == kMessageBox) {
        m_queue.erase(std::next(m_queue.begin(), position));
        return;
    }
    if (position == 0) m_currentKind = kind;
    m_current = shown;
}

namespace bxtest {

void FrontEndFixture::SetUp()
{
    WindowFixture::SetUp();
    // The shipped layouts are drawn for the game's default display and place their bottom rows by
    // the screen's height: a smaller screen would lay those rows over the screens' controls.
    host_.width = kDefaultLayoutScreenWidth;
    host_.height = kDefaultLayoutScreenHeight;
    root_->SetSize(static_cast<int16_t>(host_.width), static_cast<int16_t>(host_.height));
    g_parent = root_;
    ShownKinds().clear();
    KindOpeners().clear();
    CloseMilestoneEvents();
    CreateMilestoneEvents();
    SignalMilestone(Milestone::InitialWindowsCreated);
    ASSERT_TRUE(CreatePackManager(&packs, false));
    SetGlobalPackManager(packs);
    SetStringTables(&strings);
    SetPopupManager(&popups);
}

void FrontEndFixture::TearDown()
{
    popups.Clear(0);
    SetPopupManager(nullptr);
    SetStringTables(nullptr);
    KindOpeners().clear();
    g_parent = nullptr;
    WindowFixture::TearDown();
    SetGlobalPackManager(nullptr);
    CloseMilestoneEvents();
}

void FrontEndFixture::UsePack(classEditFieldWin* window, const char* pack)
{
    const std::string path = (contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
    window->SetLayoutName(path.c_str());
}

void FrontEndFixture::LoadTable(const char* file)
{
    const auto path = contentDir() / "Data" / "English" / file;
    ASSERT_EQ(strings.LoadFile(path.string().c_str()), S_OK) << path;
}

void FrontEndFixture::Click(MWin* control)
{
    ASSERT_NE(control, nullptr);
    const RECT r = control->GetScreenRect();
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    host_.mouse = {x, y};
    Mouse(MWinMsg::MouseMove, x, y);
    Mouse(MWinMsg::LeftDown, x, y);
    Mouse(MWinMsg::LeftUp, x, y);
    Mouse(MWinMsg::LeftClick, x, y);
}

std::vector<int32_t> FrontEndFixture::QueuedKinds() const
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < popups.GetQueueLength(); ++i) out.push_back(popups.GetRequest(static_cast<int32_t>(i)).kind);
    return out;
}

}   // namespace bxtest
