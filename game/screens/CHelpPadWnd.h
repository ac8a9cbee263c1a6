// The help pad: picture tips about what the player has just met in a campaign, each with its words
// under the picture, paged with Next; a box beside each tip turns its tutorial setting off.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CHelpPadWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kTitle, kBackBtn, kNextDoneBtn, kHideCheckbox, kHideTitle, kImage, kTipText, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 23;
    static constexpr int32_t kTipKinds = 13;

    struct QueuedPicture {
        std::string file;
        int32_t kind;
    };

    explicit CHelpPadWnd(MWin* parent);
    ~CHelpPadWnd() override;

    // Queues a tip's pictures behind the ones waiting (the caller then shows the pad); kinds 6,
    // 7, 8, 9, 10 and 12 come once per run.
    void ShowTutorialTip(int32_t kind);
    // Forgets the current tip and hides the pad.
    void Close();

    // The hide label key of a tip kind, and the "GameOptions" key its box writes (null: none).
    static const char* HideLabelOf(int32_t kind);
    static const char* SettingOf(int32_t kind);
    // The key of a tip picture's words in the pad's table: "Tip_" and the picture's file stem.
    static std::string TipTextKeyOf(const std::string& pictureFile);

    // Whether the main screen holds a blocking sub-window (the in-game screens answer; until
    // they do, it never is).
    using BlockedQuery = bool (*)();
    static void SetMainScreenBlockedQuery(BlockedQuery query);

    int32_t GetCurrentKind() const { return m_currentKind; }
    const std::vector<QueuedPicture>& GetQueue() const { return m_queue; }
    size_t GetPosition() const { return m_position; }
    bool IsHideChecked() const { return m_hideChecked; }

    void Initialize() override;
    void Show() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    void ShowPicture();
    void UpdateNextLabel();
    void SetHideBox(bool on);

    int32_t m_currentKind = -1;
    std::vector<QueuedPicture> m_queue;
    size_t m_position = 0;
    bool m_hideChecked = false;
    std::array<bool, kTipKinds> m_shownMarks{};
};

CHelpPadWnd* FindHelpPadWnd();
