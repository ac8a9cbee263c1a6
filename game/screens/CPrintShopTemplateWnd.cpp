// CPrintShopTemplateWnd: controls a layout leaves out are skipped by the control setters, so a
// poster may use any subset of the fifteen names.
#include "game/screens/CPrintShopTemplateWnd.h"

#include <cstdio>

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CTextureWrapper.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CLoadingWnd.h"
#include "game/shell/GameStrings.h"

namespace {

// Fills a poster window with a candidate's names, pictures, party colour and logo, and with the
// slogan. Initialize loads the layout and gives each name in this table the control number equal
// to its position, so the order must match the enum in the header: position 4,
// "Candidate_Portrait", is kPortrait. FillFromCandidate gathers the appearance and party data and
// hands them to SetCandidateContent, which writes the controls; SetSlogan is a separate call. A
// window that still has an owner tells that template when it is deleted.
constexpr const char* kControlNames[CPrintShopTemplateWnd::kControlCount] = {
    "FullName_Title",         "FullName_Shadow_Title", "LastName_Title",
    "LastName_Shadow_Title",  "Candidate_Portrait",    "Slogan_Title",
    "Slogan_Shadow_Title",    "Bumper_Sticker_President_Title", "Bumper_Sticker_Year_Title",
    "FirstName_Title",        "FirstName_Shadow_Title", "Candidate_Body",
    "Candidate_Head",         "Candidate_FullBody",    "Candidate_PartyLogo"};

// Poses in the order they are asked for, and the control each fills.
constexpr int32_t kPoseCloseUp = 0, kPoseFullBody = 1, kPoseHeadOnly = 2, kPoseBodyOnly = 3;
// Pose numbers and control numbers are unrelated, so each pair ties them together: pose 2, the
// head alone, fills control 12.
constexpr std::pair<int32_t, int32_t> kPictures[] = {{kPoseCloseUp, CPrintShopTemplateWnd::kPortrait},
                                                     {kPoseHeadOnly, CPrintShopTemplateWnd::kHead},
                                                     {kPoseBodyOnly, CPrintShopTemplateWnd::kBody},
                                                     {kPoseFullBody, CPrintShopTemplateWnd::kFullBody}};

// The key itself is shown when the table or the text is missing, so the result is never null for a
// non-null key.
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString("PrintShopWnd", key) : nullptr;
    return text ? text : key;
}

} // namespace

CPrintShopTemplateWnd::CPrintShopTemplateWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("PrintShopButtonWnd");
    SetLayoutName(kDefaultLayout);
    SetUsesLayout(1);
}

CPrintShopTemplateWnd::~CPrintShopTemplateWnd()
{
    // The owner is null when the template dropped the window itself, since it clears the link
    // before Close; otherwise the template must forget its pointer here or it would dangle.
    if (m_owner) m_owner->OnWindowDeleted(this);
}

void CPrintShopTemplateWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // a pack that does not load leaves the window uninitialised
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    // The base call comes last, after both early returns, because
    // CPrintShopTemplate::InitializeWindow tests IsInitialized to learn whether the layout loaded.
    classEditFieldWin::Initialize();
}

int32_t CPrintShopTemplateWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    switch (MWinMsg::CodeOf(codeWord)) {
    case MWinMsg::MouseMove:
    case MWinMsg::RightClick:
    case MWinMsg::ButtonClicked:
        return 1;
    case MWinMsg::LeftClick:
        Hide(1);
        return 1;
    default:
        return 0;
    }
}

std::string CPrintShopTemplateWnd::PictureName(const char* firstName, const char* lastName, int32_t pose)
{
    return std::string("PrintShopCandidateThumbnail_") + (firstName ? firstName : "") + "_" + (lastName ? lastName : "") +
           "_" + CandidatePoseText(pose);
}

uint32_t CPrintShopTemplateWnd::PackColour(const float colour[4])
{
    // The input runs red, green, blue, alpha, so index 3 moves to the top byte; with components
    // mapped to 0..255, {1, 0, 0, 1} packs to 0xFFFF0000.
    return ColorComponentByte(colour[3]) << 24 | ColorComponentByte(colour[0]) << 16 |
           ColorComponentByte(colour[1]) << 8 | ColorComponentByte(colour[2]);
}

void CPrintShopTemplateWnd::FillFromCandidate(classCandidateFromFile* candidate)
{
    if (!candidate || candidate->GetConfig().empty()) return;
    CCandidateConfig* config = GetCandidateConfigFromFile(candidate->GetConfig().c_str());
    // An appearance that cannot be had also leaves the whole poster as it was, names included.
    if (!config) return;

    // White also stays for a party outside 0..2, such as -1 or 3, for which the scenario is not
    // asked.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string logo;
    classWorld* world = GetWorld();
    const int32_t party = candidate->GetPoliticalParty();
    if (CScenario* scenario = world ? world->GetScenario() : nullptr; scenario && party >= 0 && party <= 2) {
        MapColor partyColour{1.0f, 1.0f, 1.0f, 1.0f};
        scenario->GetPartyColor(partyColour, party);
        for (int i = 0; i < 4; ++i) colour[i] = partyColour[i];
        const char* image = scenario->GetPartyImage(party);
        logo = std::string("gfx/Logos/") + (image ? image : "");
    }
    SetCandidateContent(candidate->GetFirstName().c_str(), candidate->GetLastName().c_str(), config, colour,
                        logo.c_str());
    // The reference to the appearance is given back only now, because SetCandidateContent makes
    // the pictures from it.
    config->Release();
}

void CPrintShopTemplateWnd::SetCandidateContent(const char* firstName, const char* lastName, CCandidateConfig* config,
                                                const float colour[4], const char* logoFile)
{
    if (!firstName) firstName = "";
    if (!lastName) lastName = "";
    const std::string full = std::string(firstName) + " " + lastName;
    SetControlText(kFullName, full.c_str());
    SetControlText(kFullNameShadow, full.c_str());
    SetControlText(kLastName, lastName);
    SetControlText(kLastNameShadow, lastName);
    SetControlText(kFirstName, firstName);
    SetControlText(kFirstNameShadow, firstName);

    const uint32_t argb = PackColour(colour);
    SetControlTextColor(kFullName, argb);
    SetControlTextColor(kYear, argb);

    // Without an appearance the four picture controls keep what they held, while names, colour and
    // logo still change.
    if (config) {
        for (const auto& [pose, control] : kPictures) {
            if (!GetControl(control)) continue;   // no picture is made for a control the layout lacks
            const std::string name = PictureName(firstName, lastName, pose);
            CTextureWrapper* picture = CreateCandidateImage(name.c_str(), kPictureSide, kPictureSide, config, pose, nullptr);
            // A picture that could not be made is passed on as null, as in ClearPictures, so the
            // previous candidate's picture does not stay under the new name.
            SetControlGraphic(control, picture, 0);
            if (picture) picture->Release();
        }
    }
    if (logoFile)
        SetControlImage(kPartyLogo, logoFile, 0);
    else
        SetControlGraphic(kPartyLogo, nullptr, 0);
}

void CPrintShopTemplateWnd::SetSlogan(const char* slogan)
{
    // These two texts do not depend on the slogan; the year's colour comes from
    // SetCandidateContent, so a complete poster needs both calls.
    SetControlText(kPresident, Text("ForPresidentIn"));
    SetControlText(kYear, Text("Year"));
    // A null slogan is written as empty text, which replaces the one shown before.
    SetControlText(kSlogan, slogan ? slogan : "");
    SetControlText(kSloganShadow, slogan ? slogan : "");
}

void CPrintShopTemplateWnd::ClearPictures()
{
    // Names and slogan stay. The print shop calls this for its templates' posters when the player
    // goes back, and the next FillFromCandidate with an appearance sets the pictures again.
    for (int32_t control : {kPortrait, kBody, kHead, kFullBody, kPartyLogo}) SetControlGraphic(control, nullptr, 0);
}
