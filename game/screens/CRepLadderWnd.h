// The ladder campaign screen (popup kind 3): the six challengers of the candidate's ladder as a
// column of places, those not reached yet hidden, the chosen challenger in large with its
// description, and the player's own candidate beside the setup scene. Start begins a
// single-player game against the chosen challenger with the ladder's fixed settings; Back returns
// to the candidate set-up in ladder mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class classCandidateFromFile;

class CRepLadderWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackdrop, kDescription, kName, kNameLabel, kMascot, kVersusTitle, kYourPortrait, kNumberTitle, kBigPortrait,
        kStart, kBack, kScreenTitle,
        kPlaceButton1 = 12,   // place n: button 12 + 2 (n - 1), portrait 13 + 2 (n - 1)
        kVersusDot = 24, kNumberDot, kPlaceDot1, kLadderLine1 = 32, kLadderLine11 = 41, kModelView = 48, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 3;
    static constexpr const char* kTable = "RepLadderWnd";
    static constexpr const char* kUnknownPortrait = "Gfx\\Candidate_Images\\UnknownPort.png";
    static constexpr int32_t kPlaces = 6;

    struct Place {
        std::string portrait;      // at most 260 bytes
        std::string description;   // at most 5000 bytes
        std::string name;          // at most 100 bytes
        bool available = false;
    };

    explicit CRepLadderWnd(MWin* parent);
    ~CRepLadderWnd() override;

    void Initialize() override;
    void Show() override;
    void OnShow() override { StartFrameUpdates(); }
    void OnHide() override { StopFrameUpdates(); }
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void SetupControls();
    void ReadProgress();
    void FillPlaces();
    // Place 1-6 (others ignored).
    void SelectPlace(int32_t place);
    void ShowPlace();
    void OnPlaceButton(int32_t place);
    void UpdateStartButton();
    void Start();
    void Back();
    // The difficulty a ladder game against place 1-6 is played at.
    static int32_t DifficultyForPlace(int32_t place);

    int32_t GetLadderIndex() const { return m_ladderIndex; }
    // The selected place, 1-6.
    int32_t GetSelectedPlace() const { return m_selected + 1; }
    const Place& GetPlace(int32_t place) const { return m_places[static_cast<size_t>(place - 1)]; }
    classCandidateFromFile* GetLadderCandidate() const { return m_candidate; }
    classCandidateFromFile* GetOpponent() const { return m_opponent; }

private:
    static int32_t ButtonOf(int32_t place) { return kPlaceButton1 + 2 * (place - 1); }
    static int32_t PortraitOf(int32_t place) { return ButtonOf(place) + 1; }
    void ApplyTints();
    void AttachScene();
    void StandLadderCandidate();

    std::array<Place, kPlaces> m_places{};
    classCandidateFromFile* m_candidate = nullptr;   // one reference
    classCandidateFromFile* m_opponent = nullptr;    // one reference
    int32_t m_ladderIndex = kPlaces;
    int32_t m_selected = kPlaces - 1;
};

// The ladder campaign screen when it exists, else null.
CRepLadderWnd* FindRepLadderWnd();
