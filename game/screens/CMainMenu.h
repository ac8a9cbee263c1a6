// The title menu: the first screen and the hub the front end returns to, one button for each way
// into the game, the version line and a link to the game's web page, over the setup scene.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

// Two actions have no button of their own: the store event (kStore) comes from no control of
// our layout; it opens the store address ("[Links] Store" of the preferences, https only) and
// quits as Quit does. kMapEditor is the tutorial browser (popup kind 12, the text under the key
// "MapEditor" names the tutorials); the map editor itself is a developer tool started apart.
// Control 12 shows the title line-up once the candidate creator's view type is registered.
class CMainMenu : public classEditFieldWin {
public:
    enum {
        kResume, kNewCampaign, kLadder, kMultiplayer, kOptions, kHighScore, kCredits, kLoadSave, kMapEditor,
        kPrintShop, kQuit, kBackdrop, kModelView, kLink, kVersion, kStore,
        kControlCount = kStore
    };
    // The popup kinds the buttons queue.
    enum PopupKind : int32_t {
        kWorldSetupKind = 1, kLoginKind = 5, kOptionsKind = 7, kCreditsKind = 8, kHighScoreKind = 9,
        kLoadSaveKind = 10, kTutorialsKind = 12,
    };
    static constexpr const char* kVersionText = "1.00.003";

    explicit CMainMenu(MWin* parent);
    ~CMainMenu() override;

    void Initialize() override;
    virtual void SetupControls();
    void Show() override;
    void OnShow() override {}
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Enables the buttons whose start-up milestones are signalled, and Resume by the campaign in
    // progress or the newest saved game.
    void RefreshButtons();
    // The milestone buttons alone (also each frame while shown, so that a button whose screens
    // are made after the menu came up does not wait for the next show); true once all five are on.
    bool RefreshMilestoneButtons();
    // Closes the menu (it hides itself).
    void Hide();

    const std::string& GetResumePath() const { return m_resumePath; }
    // The multiplayer gate: asked once per run (none yet: -1, then 1 allowed or 0 closed).
    static int32_t GetMultiplayerGate();
    static void ResetMultiplayerGate();

private:
    void LeaveGameRoomGame();
    void Act(int32_t index);
    void OpenMultiplayer();
    bool IsCampaignInProgress() const;
    void OnFrameTick();

    std::string m_resumePath;
    int32_t m_firstShow = 1;
    // The milestone buttons once enabled: Quit, Options, Load/Save, High scores, Credits.
    bool m_enabled[5] = {};
};

// The title menu when it exists (the first one made), else null.
CMainMenu* FindMainMenu();
