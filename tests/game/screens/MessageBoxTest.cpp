// The message box from its shipped pack: button sets and icons, answers to the owner or the
// parent with the asker's numbers, answers to another popup's payload, the dropped requests while
// the main screen blocks, and its place ahead of queued popups.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/CTexturePainter.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CMessageBoxData.h"
#include "tests/game/screens/FrontEndFixture.h"

using namespace bxtest;

namespace {

// A popup's payload that asked a question and records the answers it got.
class AskingPayload : public CMessageData {
public:
    // The box answers a held payload through this call instead of sending a window event. Each
    // call is kept in order, so a test can tell a double answer from a single one.
    void Answer(int32_t first, int32_t second) override { answers.push_back({first, second}); }
    std::vector<std::pair<int32_t, int32_t>> answers;
};

// Blocked() takes no arguments and is handed over as a plain function, so the flag it reads has to
// live outside the fixture. It keeps its value from test to test, which is why SetUp clears it.
bool g_blocked = false;
bool Blocked() { return g_blocked; }

// Joins a real CMessageBox to the popup manager the way a question travels: Ask queues a request,
// popups.Update() calls the opener registered for kPopupKind, and the opener shows the box for the
// request's payload.
class MessageBoxTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        LoadTable("MessageBox.str");
        box = new CMessageBox(root_);
        UsePack(box, "MessageBox");
        // The opener reports the window through shown and passes on ShowFor's result. It captures
        // the fixture, so it must not be called once the test is over.
        KindOpeners()[CMessageBox::kPopupKind] = [this](const PopupRequest& request, MWin** shown) {
            *shown = box;
            return box->ShowFor(request.data);
        };
        owner = Make(root_, "asker", 0, 0, 10, 10);
        g_blocked = false;
        CMessageBox::SetBlockedQuery(&Blocked);
    }
    void TearDown() override
    {
        // The query is set on the class, not on one box, so it would outlast this test if it
        // stayed set.
        CMessageBox::SetBlockedQuery(nullptr);
        FrontEndFixture::TearDown();
    }
    // Asks and lets the popup manager show the box.
    void AskAndShow(MWin* asker, uint32_t buttons, int32_t icon, int32_t first = 0, int32_t second = 0)
    {
        // Ask only queues. The box is not up until the manager's next Update. The ASSERT below
        // leaves just this helper, so a caller goes on even when the box did not show.
        box->Ask(asker, "Delete the candidate?", "Candidates", buttons, icon, first, second);
        popups.Update();
        ASSERT_TRUE(Shown(box));
    }
    std::string TextOf(int index) { return box->GetControl(index)->GetText(); }
    // Reads the state from the picture's painter, to be compared with the box's own
    // GetIconState(). A missing control or painter gives 0, which none of the expected states 5 to
    // 8 can match.
    uint32_t IconState()
    {
        MWin* icon = box->GetControl(CMessageBox::kIconPictureBox);
        return icon && icon->GetPainter() ? icon->GetPainter()->GetState() : 0;
    }

    CMessageBox* box = nullptr;
    MWin* owner = nullptr;
};

// Button value 0 leaves only OK, 1 adds CANCEL, and 4 and 7 both give YES and NO. Icons 1, 2 and 3
// give states 6, 7 and 8, while -1 gives state 5.
TEST_F(MessageBoxTest, ButtonSetsTextsAndIcons)
{
    struct Case {
        uint32_t buttons;
        int32_t icon;
        bool noShown;
        const char* no;
        const char* yes;
        uint32_t state;
    };
    const Case cases[] = {
        {0, -1, false, nullptr, "OK", 5},
        {0, 1, false, nullptr, "OK", 6},
        {1, 2, true, "CANCEL", "OK", 7},
        {4, 2, true, "NO", "YES", 7},
        {7, 3, true, "NO", "YES", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        AskAndShow(owner, c.buttons, c.icon);
        for (int i = 0; i < CMessageBox::kControlCount; ++i) ASSERT_NE(box->GetControl(i), nullptr) << i;
        EXPECT_EQ(box->GetTitle(), "Candidates");
        EXPECT_EQ(TextOf(CMessageBox::kDialogueTitle), "Delete the candidate?");
        EXPECT_EQ(TextOf(CMessageBox::kWindowTitle), "Candidates");
        EXPECT_EQ(box->GetIconState(), c.state);
        EXPECT_EQ(IconState(), c.state);
        EXPECT_EQ(Shown(box->GetControl(CMessageBox::kNoBtn)), c.noShown);
        if (c.no) {
            EXPECT_EQ(TextOf(CMessageBox::kNoBtn), Text("MessageBox", c.no));
        }
        EXPECT_EQ(TextOf(CMessageBox::kYesBtn), Text("MessageBox", c.yes));
        // The box is closed and the manager updated before the next case, so each Ask starts with
        // no box up.
        box->Hide(1);
        popups.Update();
    }
    // Content without a payload: the same display.
    box->SetContent("Saved.", "Save", 1, -1);
    EXPECT_EQ(TextOf(CMessageBox::kDialogueTitle), "Saved.");
    EXPECT_EQ(TextOf(CMessageBox::kYesBtn), Text("MessageBox", "OK"));
    EXPECT_EQ(TextOf(CMessageBox::kNoBtn), Text("MessageBox", "CANCEL"));
    EXPECT_EQ(box->GetIconState(), 5u);
}

// The two numbers given to Ask come back unchanged in the event, and the close button counts as
// No. They differ (1539 and 1540), so a swap would show.
TEST_F(MessageBoxTest, AnswersGoToTheOwnerWithTheAskersNumbers)
{
    struct Case {
        uint32_t buttons;
        int button;
        uint32_t code;
    };
    const Case cases[] = {
        {0, CMessageBox::kYesBtn, CMessageBox::kAnswerYes},
        {4, CMessageBox::kYesBtn, CMessageBox::kAnswerYes},
        {4, CMessageBox::kNoBtn, CMessageBox::kAnswerNo},
        {4, CMessageBox::kCloseBtn, CMessageBox::kAnswerNo},
        {1, CMessageBox::kNoBtn, CMessageBox::kAnswerNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Log().Clear();
        AskAndShow(owner, c.buttons, 2, 1539, 1540);
        Click(box->GetControl(c.button));
        EXPECT_FALSE(Shown(box));
        const auto answers = Log().Of(c.code);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].window, owner);
        EXPECT_EQ(answers[0].first, 1539u);
        EXPECT_EQ(answers[0].second, 1540);
        // The opposite code must not be logged either: one click gives one answer.
        EXPECT_TRUE(Log().Of(c.code == CMessageBox::kAnswerYes ? CMessageBox::kAnswerNo : CMessageBox::kAnswerYes).empty());
        EXPECT_EQ(box->GetOwner(), nullptr);
        popups.Update();
    }
}

// A null asker sends the answer to the box's parent. An asker deleted while the box is up is a
// different case: the click still closes the box, but nobody is answered, not even the parent.
TEST_F(MessageBoxTest, WithoutOwnerTheParentIsAnsweredAndAGoneOwnerGetsNothing)
{
    AskAndShow(nullptr, 0, 1, 1535, 0);
    Click(box->GetControl(CMessageBox::kYesBtn));
    auto answers = Log().Of(CMessageBox::kAnswerYes);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].window, root_);
    EXPECT_EQ(answers[0].first, 1535u);
    popups.Update();

    // The asker closed while the box was up.
    Log().Clear();
    MWin* gone = Make(root_, "gone", 0, 0, 10, 10);
    AskAndShow(gone, 4, 2, 7, 8);
    root_->RemoveChild(gone);
    delete gone;
    Click(box->GetControl(CMessageBox::kNoBtn));
    EXPECT_FALSE(Shown(box));
    EXPECT_TRUE(Log().Of(CMessageBox::kAnswerNo).empty());
}

TEST_F(MessageBoxTest, APopupsPayloadIsAnsweredInsteadOfAWindow)
{
    for (int button : {CMessageBox::kYesBtn, CMessageBox::kNoBtn, CMessageBox::kCloseBtn}) {
        SCOPED_TRACE(button);
        Log().Clear();
        auto* payload = new AskingPayload;
        payload->AddRef();
        // This payload carries no text of its own, so the content is set first and ShowFor is
        // called directly, past the popup queue.
        box->SetContent("Quit the campaign?", "Quit", 4, 2);
        ASSERT_TRUE(box->ShowFor(payload));
        EXPECT_EQ(box->GetAnswerSource(), payload);
        EXPECT_EQ(payload->GetRefCount(), 2);   // the box holds it until it answers
        Click(box->GetControl(button));
        ASSERT_EQ(payload->answers.size(), 1u);
        // The payload hears 0 and then 2 for Yes, or 1 for both No and the close button.
        EXPECT_EQ(payload->answers[0], std::make_pair(0, button == CMessageBox::kYesBtn ? 2 : 1));
        EXPECT_EQ(payload->GetRefCount(), 1);
        EXPECT_EQ(box->GetAnswerSource(), nullptr);
        EXPECT_TRUE(Log().Of(CMessageBox::kAnswerYes).empty());
        EXPECT_TRUE(Log().Of(CMessageBox::kAnswerNo).empty());
        EXPECT_FALSE(Shown(box));
        payload->Release();
    }
    // A payload still held when the box goes is released with it (the leak check sees it).
    auto* held = new AskingPayload;
    held->AddRef();
    ASSERT_TRUE(box->ShowFor(held));
    // Deleting the box while it holds the payload drops the box's reference, 2 to 1, without
    // making up an answer.
    root_->RemoveChild(box);
    delete box;
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_TRUE(held->answers.empty());
    held->Release();
}

TEST_F(MessageBoxTest, QueuedAheadOfWaitingPopupsAndDroppedWhileTheMainScreenBlocks)
{
    popups.QueuePopup(25, 0);
    popups.QueuePopup(26, 0);
    popups.Update();
    MWin* current = popups.GetCurrent();
    ASSERT_NE(current, nullptr);
    box->Ask(owner, "Really?", "Question", 4, 2, 1, 2);
    // The shown popup 25 keeps its place at the head of the queue. The box's request, kind 17,
    // goes right behind it and ahead of the waiting 26.
    EXPECT_EQ(QueuedKinds(), (std::vector<int32_t>{25, 17, 26}));
    popups.Update();
    EXPECT_TRUE(Shown(box));
    EXPECT_EQ(popups.GetCurrent(), current);   // the box opens over it
    EXPECT_EQ(QueuedKinds(), (std::vector<int32_t>{25, 26}));
    EXPECT_EQ(root_->GetChild(root_->GetChildCount() - 1), box);   // in front of every window
    // A popup shown later comes to the front; the box is back above it at the next frame.
    auto* later = Make(root_, "later", 0, 0, 50, 50);
    EXPECT_EQ(root_->GetChild(root_->GetChildCount() - 1), later);
    // The box brings itself back to the front in its frame update, so a newer window covers it
    // until the next frame at the latest.
    classEditFieldWin::BroadcastFrameUpdate(0.016f);
    EXPECT_EQ(root_->GetChild(root_->GetChildCount() - 1), box);
    EXPECT_TRUE(box->IsInFrameUpdates());
    Click(box->GetControl(CMessageBox::kYesBtn));
    EXPECT_FALSE(Shown(box));
    EXPECT_FALSE(box->IsInFrameUpdates());   // an answered box leaves the frame list

    g_blocked = true;
    // A question asked while blocked is dropped, not put off: the queue is the same as before the
    // call.
    box->Ask(owner, "Again?", "Question", 4, 2, 1, 2);
    EXPECT_EQ(QueuedKinds(), (std::vector<int32_t>{25, 26}));
}

TEST_F(MessageBoxTest, TheControllersNoticesGoThroughTheBox)
{
    // The static call needs no box pointer. Unlike in Ask, the number after the buttons is not the
    // icon: 1535 comes back as the answer's first number, and the null owner sends that answer to
    // the root window.
    CMessageBox::QueueMessage(nullptr, "Your opponent has left the game.", "Player Left", CMessageBox::kYesNo, 1535, 0, 0);
    popups.Update();
    ASSERT_TRUE(Shown(box));
    EXPECT_EQ(box->GetIconState(), 7u);
    EXPECT_EQ(TextOf(CMessageBox::kYesBtn), Text("MessageBox", "YES"));
    Click(box->GetControl(CMessageBox::kNoBtn));
    const auto answers = Log().Of(CMessageBox::kAnswerNo);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].window, root_);
    EXPECT_EQ(answers[0].first, 1535u);
}

}   // namespace
