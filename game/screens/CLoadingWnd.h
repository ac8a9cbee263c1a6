// The loading screen between the setup screens and the campaign: the two candidates' last names
// on banners in their parties' colours, the versus graphic, "Loading", and both figures facing
// each other in the shared setup scene. It swallows clicks; the game hides it when play begins.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class classCandidateFromFile;

class CLoadingWnd : public classEditFieldWin {
public:
    enum {
        kModelView,
        kBannerTitle1,
        kBannerTitle2,
        kTitle,
        kVersusGraphic,
        kBannerBack1,
        kBannerBack2,
        kControlCount
    };
    static constexpr int32_t kPopupKind = 39;

    explicit CLoadingWnd(MWin* parent);
    ~CLoadingWnd() override;

    // Each releases the old candidate and holds the new one.
    void SetFirstCandidate(classCandidateFromFile* candidate);
    void SetSecondCandidate(classCandidateFromFile* candidate);
    classCandidateFromFile* GetFirstCandidate() const { return m_first; }
    classCandidateFromFile* GetSecondCandidate() const { return m_second; }

    // What the show-by-kind table does for kind 39: a screen that is not ready loads its layout
    // and answers false (the request waits); a ready one takes the payload's two candidates,
    // shows and comes to the front.
    bool ShowFor(CMessageData* data);

    void Initialize() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void SetupControls();
    void Refresh();

private:
    classCandidateFromFile* m_first = nullptr;
    classCandidateFromFile* m_second = nullptr;
};

// The loading screen when it exists (the first one made), else null.
CLoadingWnd* FindLoadingWnd();
// A colour component as a byte: 255 from 1.0 up, 0 from 0.0 down, else rounded.
uint32_t ColorComponentByte(float component);
