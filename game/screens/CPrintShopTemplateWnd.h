// The poster window of a print-shop template: the template's layout filled with a candidate's
// names, pictures, party colour and logo and the typed slogan. It stays hidden; the print shop
// shows it only while it is drawn off screen for the preview and the printed page.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCandidateConfig;
class CPrintShopTemplate;
class classCandidateFromFile;

class CPrintShopTemplateWnd : public classEditFieldWin {
public:
    enum {
        kFullName,
        kFullNameShadow,
        kLastName,
        kLastNameShadow,
        kPortrait,
        kSlogan,
        kSloganShadow,
        kPresident,
        kYear,
        kFirstName,
        kFirstNameShadow,
        kBody,
        kHead,
        kFullBody,
        kPartyLogo,
        kControlCount
    };
    static constexpr const char* kDefaultLayout = "ButtonPrint_Test.kvpack";
    static constexpr int32_t kPictureSide = 512;

    explicit CPrintShopTemplateWnd(MWin* parent);
    ~CPrintShopTemplateWnd() override;

    void Initialize() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Fills the window from a candidate file: its appearance, names, and the scenario's colour
    // and logo of its party (white and no logo without a scenario). Without an appearance
    // nothing changes.
    void FillFromCandidate(classCandidateFromFile* candidate);
    // Names into controls 0-3 and 9-10, the party colour (ARGB) as the text colour of controls 0
    // and 8, the four poses' pictures when an appearance is given, and the logo (none for null).
    void SetCandidateContent(const char* firstName, const char* lastName, CCandidateConfig* config,
                             const float colour[4], const char* logoFile);
    // The slogan into controls 5 and 6 as typed (never read as a format or tags), and the
    // "For President in" and year texts into 7 and 8.
    void SetSlogan(const char* slogan);
    // Drops the candidate pictures (controls 4 and 11-14).
    void ClearPictures();

    // The picture name of a candidate in a pose: one name per candidate and pose, so refilling
    // the same candidate reuses the pictures already made.
    static std::string PictureName(const char* firstName, const char* lastName, int32_t pose);
    // The party colour packed as alpha, red, green, blue from the top byte down.
    static uint32_t PackColour(const float colour[4]);

    // The template that owns the window (told when the window is deleted).
    void SetOwner(CPrintShopTemplate* owner) { m_owner = owner; }

private:
    CPrintShopTemplate* m_owner = nullptr;
};
