// The television popup (popup kind 21). Invitation mode offers one show of the campaign's forum
// slots and asks yes or no; news mode pages through game-status notices with NEXT and DONE, and
// DONE may then open the action that follows the news.
//
// NEXT stays on screen in news mode: a queue of several notices can only be paged with it, so it
// is shown there (dimmed at the last notice) as well as kept up to date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CNewsItem;
class CTVShowMsg;

class CTVShowPopupWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kBackground, kTitle, kDescription, kPicture, kScenarioImage, kYes, kNo, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 21;
    // The action mode that follows a notice carrying the follow-up flag.
    static constexpr int32_t kFollowUpMode = 17;
    // The longest texts kept, in bytes (a character is never cut in two).
    static constexpr size_t kMaxTitle = 999;
    static constexpr size_t kMaxInvitation = 999;
    static constexpr size_t kMaxNewsText = 4999;

    explicit CTVShowPopupWnd(MWin* parent);
    ~CTVShowPopupWnd() override;

    void Initialize() override;
    // Yes/Done and No/Next; 1 for the buttons handled, 0 for everything else.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Invitation mode for the world's forum slot; an unknown slot or forum leaves the texts empty.
    void ShowInvitation(int32_t forumSlot);
    // Queues a notice (null is ignored); a notice arriving while the last one is read enables NEXT.
    void AddNewsItem(CNewsItem* item);
    // Shows the first queued notice; nothing when the window is already visible.
    void ShowNews();
    // The notice at the reading position; a missing one closes the window.
    void ShowItem();
    // Yes in invitation mode (the attend request), Done in news mode.
    void OnYesOrDone();
    // No in invitation mode (declines, sends nothing), NEXT in news mode.
    void OnNoOrNext();
    // What popup kind 21 does with its payload; 1 when the popup manager is to show the window.
    int32_t ApplyPayload(const CTVShowMsg* message);
    void SetFollowUp(bool on) { m_followUp = on; }
    // The news archive lets go of its items (a campaign ends, a game loads, the news window goes):
    // the queued notices and the notices still waiting for the window are dropped, and a notice
    // being read closes. Invitations stay.
    void ForgetNews();

    bool IsNewsMode() const { return m_newsMode; }
    bool HasFollowUp() const { return m_followUp; }
    int32_t GetForumSlot() const { return m_forumSlot; }
    size_t GetItemIndex() const { return m_itemIndex; }
    size_t GetQueueSize() const { return m_queue.size(); }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetLogo() const { return m_logo; }

protected:
    // The attend request through the game controller.
    virtual void SendAttendRequest(int32_t side, int32_t forumSlot);
    // Lets the computer opponent's thread go on when it waits.
    virtual void ResumeOpponent();

private:
    void SetTexts(const std::string& title, const std::string& description);

    std::string m_title, m_logo, m_description;
    int32_t m_forumSlot = 0;
    size_t m_itemIndex = 0;
    bool m_newsMode = false;
    std::vector<CNewsItem*> m_queue;   // not owned: the news archive keeps the notices
    bool m_followUp = false;
};

// The program's television popup (null when none).
CTVShowPopupWnd* FindTVShowPopupWnd();
