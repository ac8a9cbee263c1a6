// The credits: the text of "Data\Credits.txt" rolling up over the setup scene, with the credits
// music. Back returns to the title menu; any key just closes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class FormattedTextWin;

class CCreditsWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kCreditText, kCandidatePicture, kAssetPicture, kVelmoraTitle, kWebsiteTitle, kBackBtn,
        kWinnerFrame, kWinnerPortrait, kLogo, kLogo2, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 8;
    static constexpr size_t kMaxCredits = 5000;
    static constexpr int16_t kRollSpeed = 45;

    explicit CCreditsWnd(MWin* parent);
    ~CCreditsWnd() override;

    // Reads the credits file (at most one byte past what is kept); a file that cannot be opened
    // keeps the text there was.
    void LoadCredits();
    void FillText();
    void SetCreditsFile(const std::string& path) { m_creditsFile = path; }
    const std::string& GetCredits() const { return m_credits; }
    FormattedTextWin* GetCreditText() const { return m_text; }

    void Initialize() override;
    void Show() override;
    int32_t Hide(int32_t notifyParent) override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    // Hides the credits and asks for the title menu back (Back and any key).
    void CloseToTitleMenu();

    std::string m_creditsFile = "Data\\Credits.txt";
    std::string m_credits;
    std::string m_shown;
    std::string m_title;
    FormattedTextWin* m_text = nullptr;   // a control of the screen
};

CCreditsWnd* FindCreditsWnd();
