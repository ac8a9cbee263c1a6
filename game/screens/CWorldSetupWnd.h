// The world setup screen, the first step of a new campaign: game and player names, campaign
// length, starting funds, speed or difficulty, the randomise switches and the scenario. Every
// change goes at once into the world-setup record and, for settings, to the game controller
// (which sends it to the peer in a network game).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CScenario;

class CWorldSetupWnd : public classEditFieldWin {
public:
    enum {
        kScreenBackground, kModelView, kSpeedPicture, kDomesticPicture, kDifficultyPicture, kEconomyPicture,
        kScreenTitle, kGameSetupTitle, kPlayerNameTitle, kGameNameTitle, kWorldTitle, kDomesticTitle, kSpeedTitle,
        kEconomyTitle, kDifficultyTitle, kInformationTitle, kInformationContentTitle, kPlayerNameValue,
        kGameNameValue, kDomesticValue, kSpeedValue, kEconomyValue, kDifficultyValue, kInformationValue,
        kFirstBullet = 24, kLastBullet = 32,
        kCreate = 33, kBack = 34,
        kDomesticLeft = 35, kDomesticRight, kSpeedLeft, kSpeedRight, kEconomyLeft, kEconomyRight, kDifficultyLeft,
        kDifficultyRight,
        kDomesticSlider = 43, kSpeedSlider, kEconomySlider, kDifficultySlider,
        kScenarioBullet = 47, kScenarioTitle, kScenarioCombo,
        kScenarioDescription = 50, kScenarioName, kScenarioImage,
        kRandomTitle = 53, kRandomPopulationTitle, kRandomDemographicsTitle, kRandomWealthTitle, kRandomIssuesTitle,
        kRandomPopulation = 58, kRandomDemographics, kRandomWealth, kRandomIssues,
        kControlCount
    };
    // The four settings, in the order of their arrows.
    enum Setting { kLength, kSpeed, kFunds, kDifficulty, kSettingCount };
    static constexpr int32_t kPopupKind = 1;
    static constexpr size_t kNameLimit = 99;   // characters of a game or player name

    explicit CWorldSetupWnd(MWin* parent);
    ~CWorldSetupWnd() override;

    void Initialize() override;
    void Show() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Sliders, pictures and value texts from the record (each value brought into its range
    // first); as the on-show hook also the default information.
    void RefreshSettings();
    // Chooses the scenario of that name (the first one when none has it) on the screen and in
    // the record; off screen it also becomes the world's scenario.
    void SelectScenario(const char* name);
    // A host's block has arrived: the record's scenario (read within its field) is selected and
    // the record's settings shown.
    void ShowReceivedRecord();
    // The player name into the record and the preferences when on display; then hidden.
    void StoreNameAndHide();
    // A single-player world as the window would offer it, taken without showing the window (a
    // quick start): its layout loaded when needed, the scenario it chooses (the last one played)
    // made the world's with the local player as player 0, and the record sent as Create sends it.
    // False when the window cannot be prepared (no layout or no scenario).
    bool TakeUnseen();

    CScenario* GetChosenScenario() const { return m_chosen; }
    const std::vector<CScenario*>& GetScenarios() const { return m_scenarios; }
    // The setting's picture and value-text name for a record value (brought into range).
    static const char* PictureOf(Setting setting, uint32_t value);
    static uint32_t InRange(Setting setting, uint32_t value);

private:
    void ShowInformation(Setting setting);
    void RefreshSetting(Setting setting);
    void Step(Setting setting, int32_t delta);
    void ChooseScenario(int32_t index);
    void ShowNamesFromRecord();
    void FillPlayerName();
    void FillScenarios();
    void Create();
    void Back();
    void OnShowHook(bool withInformation);

    std::vector<CScenario*> m_scenarios;   // one reference each
    CScenario* m_chosen = nullptr;         // one reference
    MWin* m_difficultyContainer = nullptr;
    MWin* m_speedContainer = nullptr;
    bool m_refreshing = false;
};

// The screen when it exists (the first one made), else null.
CWorldSetupWnd* FindWorldSetupWnd();
// A text field of a record: read up to its terminator or its size, written cut to size - 1 and
// terminated.
std::string ReadRecordText(const uint8_t* record, size_t offset, size_t size);
void WriteRecordText(uint8_t* record, size_t offset, size_t size, const char* text);
