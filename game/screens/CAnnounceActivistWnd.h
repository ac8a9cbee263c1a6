// The announcement of a newly hired activist (title, picture, description, effect) or of a won
// endorsement (popup kind 20). A hire's process waits until the player presses Done.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"
#include "engine/ui/classEditFieldWin.h"

class CActivistMsg;
class PopupRequest;

class CAnnounceActivistWnd : public classEditFieldWin {
public:
    // Controls by index.
    enum Control : int32_t { kBackground, kTitle, kDescription, kPicture, kEffect, kDone, kControlCount };
    // The longest texts kept, in bytes (a character is never cut in two).
    static constexpr size_t kMaxTitle = 99;
    static constexpr size_t kMaxBody = 4999;
    static constexpr size_t kMaxEffect = 99;
    static constexpr size_t kMaxPicture = 99;
    static const char* const kControlNames[kControlCount];

    explicit CAnnounceActivistWnd(MWin* parent);
    ~CAnnounceActivistWnd() override;

    void Initialize() override;
    // Done: the held process goes to the shell, the window hides, then the endorsement tip.
    // Answers 0 to everything.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Fills the window for the hired activist; 0 (nothing changed) when there is none.
    virtual int32_t ShowActivist(int32_t identifier);
    // Fills and shows the window for the endorsement the player won; nothing when either the
    // player or the endorsement is unknown.
    virtual void ShowEndorsement(int32_t player, const char* tag);
    virtual void SetPendingProcess(const SmartPtr<CProcess>& process);
    // What popup kind 20 does with its payload before the window shows.
    void ApplyPayload(const CActivistMsg& message);

    const std::string& GetTitle() const { return m_title; }
    const std::string& GetBody() const { return m_body; }
    const std::string& GetEffect() const { return m_effect; }
    const std::string& GetPicture() const { return m_picture; }
    int32_t GetShownActivist() const { return m_activist; }
    bool HasPendingProcess() const { return static_cast<bool>(m_pending); }

protected:
    // Hands the process to the shell's process manager.
    virtual void AttachToShell(const SmartPtr<CProcess>& process);
    // Shows the help pad's tutorial tip.
    virtual void ShowTutorialTip(int32_t tip);
    virtual void PlayActivistSound(int32_t type);

private:
    void SetTexts(const std::string& title, const std::string& body, const std::string& effect,
                  const std::string& picture);
    void MaybeShowEndorsementTip();
    // The held process goes to the shell (once); nothing when none is held.
    void ReleasePending();

    std::string m_title, m_body, m_effect, m_picture;
    int32_t m_activist = -1;
    SmartPtr<CProcess> m_pending;
};

// Whether the endorsement tip shows: a person at the local side with fewer than 2 endorsements
// against the computer with exactly 2, and the option on.
bool ShouldShowEndorsementTip(int32_t localController, int32_t localEndorsements, int32_t otherController,
                              int32_t otherEndorsements, bool optionOn);

// The program's announcement window (null when none); the shell sets it when it makes it.
CAnnounceActivistWnd* GetAnnounceActivistWnd();
void SetAnnounceActivistWnd(CAnnounceActivistWnd* window);
