// The game's one modal question and notice window: a title, a text, an icon and one or two
// buttons. Requests travel as popup kind 17 ahead of the other queued popups; the answer goes to
// the asking window as message 1531 (yes) or 1532 (no) with the asker's two numbers, or, for a box
// opened by another popup's payload, to that payload's Answer.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"
#include "platform/win32/WinTypes.h"

class CMessageData;

class CMessageBox : public classEditFieldWin {
public:
    enum { kBackground, kCloseBtn, kWindowTitle, kIconPictureBox, kDialogueTitle, kNoBtn, kYesBtn, kControlCount };

    // Button values of a request: 0 OK alone, 1 OK and Cancel, anything else (4 by custom) Yes and No.
    static constexpr uint32_t kOk = 0;
    static constexpr uint32_t kOkCancel = 1;
    static constexpr uint32_t kYesNo = 4;
    // The answers' message codes.
    static constexpr uint32_t kAnswerYes = 1531;
    static constexpr uint32_t kAnswerNo = 1532;
    static constexpr int32_t kPopupKind = 17;
    // The icon control's state for icon -1 (no icon); icon n shows state 5 + n.
    static constexpr uint32_t kNoIconState = 5;

    explicit CMessageBox(MWin* parent);
    ~CMessageBox() override;

    // Queues a box for the owner (null: the box's parent gets the answer); dropped while the main
    // screen holds a blocking window.
    virtual void Ask(MWin* owner, const char* text, const char* title, uint32_t buttons, int32_t icon, int32_t first,
                     int32_t second);
    // Shows the texts, icon and buttons without a payload.
    virtual void SetContent(const char* text, const char* title, uint32_t buttons, int32_t icon);
    // Sends the answer to the owner, else the parent, and forgets the owner.
    virtual void AnswerYes();
    virtual void AnswerNo();

    // What the show-by-kind table does for kind 17: a box that is not ready loads its layout and
    // answers false (the request waits); a ready one takes the payload (a reference of its own),
    // shows and comes to the front.
    bool ShowFor(CMessageData* data);

    void Initialize() override;
    // Takes the reference it is handed.
    void ReceiveMessageData(CMessageData* data) override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The game controller's notices: the global box's Ask with the command as the first number
    // (icon 1 for a notice, 2 for a question). The platform owner is not part of the window tree,
    // so the answer goes to the box's parent (the root window, which hands it to the controller).
    static void QueueMessage(HWND owner, const char* text, const char* caption, uint32_t buttons, uint32_t command,
                             uint32_t value1, uint32_t value2);
    // Installs the main screen's blocked query (MainScreenBlocked.h; null: never blocked).
    static void SetBlockedQuery(bool (*query)());

    const std::string& GetText() const { return m_text; }
    const std::string& GetTitle() const { return m_title; }
    uint32_t GetIconState() const { return m_iconState; }
    MWin* GetOwner() const { return m_owner; }
    CMessageData* GetAnswerSource() const { return m_source; }

private:
    // While shown: back above any sibling shown after it (each frame).
    void KeepInFront();
    void ShowTexts(const char* text, const char* title, int32_t icon);
    // 1: OK alone, 2: two buttons (yesNo: Yes and No, else OK and Cancel); others change nothing.
    void SetButtons(int32_t set, bool yesNo);
    void ReleaseSource();

    std::string m_text;
    std::string m_title;
    uint32_t m_iconState = kNoIconState;
    MWin* m_yes = nullptr;
    MWin* m_no = nullptr;
    MWin* m_owner = nullptr;
    uint16_t m_ownerId = 0;
    int32_t m_first = 0;
    int32_t m_second = 0;
    CMessageData* m_source = nullptr;   // one reference until it is answered
};

// The box when it exists (the first one made), else null.
CMessageBox* FindMessageBox();
