// The quick-match screen against the recording module. The screen is built once per process, so
// this program builds it once and walks through its behaviour in order.
#include "OverlayFixture.h"
#include "client/api/Norvask.h"
#include "client/multiplayer/QuickMatchScreen.h"

using namespace overlaytest;

namespace {

struct Event {
    std::string control;
    int32_t event, value1, value2;
    bool operator==(const Event& o) const
    {
        return control == o.control && event == o.event && value1 == o.value1 && value2 == o.value2;
    }
};
std::vector<Event> g_wide, g_narrow;

int32_t Wide(const char16_t* control, int32_t event, int32_t value1, int32_t value2)
{
    g_wide.push_back({control ? ToUtf8(control) : std::string(), event, value1, value2});
    return 5;
}

int32_t Narrow(const char* control, int32_t event, int32_t value1, int32_t value2)
{
    g_narrow.push_back({control, event, value1, value2});
    return 5;
}

std::string Prop(const std::string& control, const std::string& property, int32_t number)
{
    return "SetProperty 900 \"" + control + "\" \"" + property + "\" " + std::to_string(number) + " (null)";
}

class QuickMatch : public OverlayFixture {
protected:
    void Raise(const char16_t* control, int32_t event, uint32_t screen = 900)
    {
        g_wide.clear();
        g_narrow.clear();
        RecordingOverlayClear();
        ASSERT_EQ(RecordingOverlayRaiseScreen(screen, control, event, 3, 4), 1);
    }
};

} // namespace

TEST_F(QuickMatch, TheScreenFromLoadToEvents)
{
    // Before the screen exists the setters do nothing; the callbacks can be set at any time.
    QPLSetOverlayControlTextW(u"QuickMatchScreen", u"QuickMatchStatus", u"early");
    QPLShowQuickMatchScreen(1);
    EXPECT_TRUE(Calls().empty());

    // The layout path from the application folder; the initial mode from the buttons' states.
    MakeClient();
    RecordingOverlayConfigure(1280, 720, 20, 2, 0, 900);
    QPLInitializeQuickMatchScreen();
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "CreateXMLWindow /games/Ballotrix\\Norvask\\MultiplayerOverlay.xml 0 -> 900",
                           "GetProperty 900 \"1v1Btn\" \"State\"", "GetProperty 900 \"2v2Btn\" \"State\""}));
    EXPECT_EQ(QuickMatchScreenHandle(), 900u);
    EXPECT_EQ(QuickMatchSelectedMode(), 2);
    RecordingOverlayClear();
    QPLInitializeQuickMatchScreen();   // once per process
    EXPECT_TRUE(Calls().empty());

    // Event 7 on a mode button reports the selection; event 8 on "1v1Btn" selects it.
    QPLSetQuickMatchOverlayCallbackA(&Narrow);
    Raise(u"1v1Btn", 7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Prop("1v1Btn", "State", 0)}));
    EXPECT_EQ(g_narrow, (std::vector<Event>{{"1v1Btn", 7, 3, 4}}));
    Raise(u"1V1btn", 8);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Prop("1v1Btn", "CheckState", 1), Prop("1v1Btn", "State", 2),
                                                 Prop("2v2Btn", "CheckState", 0), Prop("2v2Btn", "State", 0)}));
    EXPECT_EQ(g_narrow, (std::vector<Event>{{"1V1btn", 8, 3, 4}}));   // the name as it came
    Raise(u"2v2Btn", 8);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Prop("1v1Btn", "CheckState", 0), Prop("1v1Btn", "State", 0),
                                                 Prop("2v2Btn", "CheckState", 1), Prop("2v2Btn", "State", 2)}));
    EXPECT_EQ(g_narrow.size(), 1u);

    // "FFABtn" clears the group and leaves itself alone; with both callbacks set only the
    // UTF-16 one is called.
    QPLSetQuickMatchOverlayCallbackW(&Wide);
    Raise(u"FFABtn", 8);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Prop("1v1Btn", "CheckState", 0), Prop("1v1Btn", "State", 0),
                                                 Prop("2v2Btn", "CheckState", 0), Prop("2v2Btn", "State", 0)}));
    EXPECT_EQ(QuickMatchSelectedMode(), 3);
    EXPECT_EQ(g_wide, (std::vector<Event>{{"FFABtn", 8, 3, 4}}));
    EXPECT_TRUE(g_narrow.empty());
    Raise(u"2v2Btn", 7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Prop("2v2Btn", "State", 0)}));

    // The find-match button is passed on first, then disabled; in any letter case.
    Raise(u"findmatchbtn", 8);
    EXPECT_EQ(g_wide, (std::vector<Event>{{"findmatchbtn", 8, 3, 4}}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{Prop("FindMatchBtn", "Enabled", 0), Prop("FindMatchBtn", "State", 1)}));
    Raise(u"FindMatchBtn", 3);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(g_wide.size(), 1u);

    // The description never reaches the application; other names, long or null, are passed on;
    // events of another screen are ignored.
    Raise(u"descriptiontext", 8);
    EXPECT_TRUE(g_wide.empty());
    const std::u16string longName(5000, u'x');
    Raise(longName.c_str(), 8);
    Raise(nullptr, 1);
    EXPECT_EQ(g_wide, (std::vector<Event>{{"", 1, 3, 4}}));
    Raise(u"CancelBtn", 8, 901);
    EXPECT_TRUE(g_wide.empty());
    EXPECT_TRUE(Calls().empty());

    // The setters act for the screen's name in any case, and nothing else.
    RecordingOverlayClear();
    QPLSetOverlayControlTextW(u"quickMATCHscreen", u"QuickMatchStatus", u"Searching");
    QPLSetOverlayControlTextA("QuickMatchScreen", "Option1Text", nullptr);
    QPLEnableOverlayControlW(u"QuickMatchScreen", u"CancelBtn", 0);
    QPLEnableOverlayControlA("QUICKMATCHSCREEN", "CancelBtn", 1);
    QPLSetOverlayControlStateW(u"QuickMatchScreen", u"Option2Btn", 2);
    QPLSetOverlayControlStateA("OtherScreen", "Option2Btn", 2);
    QPLSetOverlayControlTextW(nullptr, u"QuickMatchStatus", u"x");
    QPLSetOverlayControlTextW(u"QuickMatchScreen2", u"QuickMatchStatus", u"x");
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SetProperty 900 \"QuickMatchStatus\" \"Text\" 0 \"Searching\"",
                           "SetProperty 900 \"Option1Text\" \"Text\" 0 \"\"", Prop("CancelBtn", "Enabled", 0),
                           Prop("CancelBtn", "State", 1), Prop("CancelBtn", "Enabled", 1),
                           Prop("CancelBtn", "State", 0), Prop("Option2Btn", "State", 2)}));

    // Showing and hiding re-enable the find-match button; the mode survives.
    RecordingOverlayClear();
    QPLShowQuickMatchScreen(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowWindow 900 0", Prop("FindMatchBtn", "Enabled", 1),
                                                 Prop("FindMatchBtn", "State", 0)}));
    EXPECT_EQ(QuickMatchSelectedMode(), 3);

    // A removed callback leaves the other one.
    QPLSetQuickMatchOverlayCallbackW(nullptr);
    Raise(u"CustomGameBtn", 8);
    EXPECT_EQ(g_narrow, (std::vector<Event>{{"CustomGameBtn", 8, 3, 4}}));
    QPLSetQuickMatchOverlayCallbackA(nullptr);
}

TEST_F(QuickMatch, TheForwardedScreensAnswerTheModules)
{
    EXPECT_EQ(QPLShowGameModsScreen(0), 0);
    EXPECT_EQ(QPLShowGameModsScreen(6), 17);
    EXPECT_EQ(QPLShowAchievementsScreen(0), 23);
    EXPECT_EQ(QPLShowLoginDialogEx(2), 41);
    EXPECT_EQ(QPLShowLoginDialogEx(0), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowModsUI 6", "ToggleAchievementsWindow 0", "ShowLoginDialog 2",
                                                 "ShowLoginDialogNonBlocking"}));
}

TEST(QuickMatchNames, ControlNamesMatchWithoutRegardToCase)
{
    const struct {
        const char16_t* name;
        int number;
    } cases[] = {{u"1v1Btn", 1}, {u"2V2BTN", 2}, {u"ffabtn", 3}, {u"CustomGameBtn", 4}, {u"Option2Text", 12},
                 {u"DescriptionText", 7}, {u"", 0}, {u"FindMatchBtn ", 0}, {nullptr, 0}, {u"Option1Tex", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QuickMatchControlNumber(c.name), c.number) << (c.name ? ToUtf8(c.name) : "(null)");
}
