// The campaign's presentation: sound cues, music, ticker lines and news items for confirmed
// actions, popup payloads and the presenter that hands them to the map and the screens.
#include <cstdio>
#include <memory>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CampaignText.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/CState.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/TextTags.h"
#include "game/shell/GameMessages.h"
#include "game/shell/GameStrings.h"

// ---- presenter ------------------------------------------------------------------------------

namespace {
// Null until a presenter is set, and the Present functions below then drop what they are given.
// The pointer is not owned: setting another one does not delete the old.
ICampaignPresenter* g_presenter = nullptr;
}

void SetCampaignPresenter(ICampaignPresenter* presenter) { g_presenter = presenter; }
ICampaignPresenter* GetCampaignPresenter() { return g_presenter; }

void PresentTicker(const std::string& text)
{
    if (g_presenter) g_presenter->AddTickerMessage(text);
}

// Takes ownership of the item: it goes to the presenter or, without one, is deleted here. Callers
// must finish filling the item first and not touch it afterwards.
void PresentNewsItem(CNewsItem* item)
{
    if (!item) return;
    if (g_presenter)
        g_presenter->AddNewsItem(item);
    else
        delete item;
}

void PresentPopup(int32_t kind, CMessageData* payload)
{
    // The reference held across the call keeps the payload alive while the presenter works with
    // it. The matching Release gives back only this reference, so a presenter that queues the
    // payload needs its own.
    if (payload) payload->AddRef();
    if (g_presenter) g_presenter->QueuePopup(kind, payload);
    if (payload) payload->Release();
}

void PresentPopupWithOption(int32_t kind, int32_t option, CMessageData* payload)
{
    // Holds the payload across the call in the same way as PresentPopup.
    if (payload) payload->AddRef();
    if (g_presenter) g_presenter->QueuePopupWithOption(kind, option, payload);
    if (payload) payload->Release();
}

void PresentRefresh()
{
    if (g_presenter) g_presenter->RefreshMainScreen();
}

// ---- texts ----------------------------------------------------------------------------------

std::string CampaignTableText(const char* table, const char* key)
{
    StringTableManager* strings = GetStringTables();
    return strings ? strings->GetString(table, key) : "String Not Found";
}

// Works in two passes: with tags on, each <tag> in the format is replaced by its value, then
// TextFormatter puts in the arguments. Because the tags go first, a '<' inside an argument, such
// as a name, is never taken for a tag.
std::string FormatCampaignText(const std::string& format, std::initializer_list<FormatArg> args, bool tags)
{
    std::string text = format;
    if (tags) {
        // Tag values go in as they stand: a '%' in a candidate's name is never a conversion.
        std::string out;
        size_t from = 0;
        while (from < text.size()) {
            const size_t open = text.find('<', from);
            const size_t close = open == std::string::npos ? std::string::npos : text.find('>', open + 1);
            // Reached when no '<' is left or when the last one has no '>': the rest, including an
            // unclosed '<', is copied as it stands.
            if (close == std::string::npos) {
                out.append(text, from, std::string::npos);
                from = text.size();
                break;
            }
            out.append(text, from, open - from);
            // The tag name is passed without its brackets. In "Go <A>!" open is 3 and close is 5,
            // so the name is the one character at 4 and the scan goes on at 6.
            const std::string value = GetTextTagValue(text.substr(open + 1, close - open - 1).c_str());
            for (char c : value) {
                out += c;
                // Doubled because the result is itself a format string for the second pass: a
                // value of "50%" is stored as "50%%" and comes out as "50%" again.
                if (c == '%') out += '%';
            }
            // The scan moves on in the source text, not in the output, so a tag value that
            // contains '<' is not expanded again.
            from = close + 1;
        }
        text = out;
    }
    std::string result;
    TextFormatter::Format(text, args, result);
    return result;
}

// ---- payloads -------------------------------------------------------------------------------

CLoadingWndMsg::CLoadingWndMsg(classCandidateFromFile* candidate, classCandidateFromFile* opponent)
    : m_candidate(candidate), m_opponent(opponent)
{
    // The message holds one reference to each candidate for its whole life, given back in the
    // destructor; either candidate may be null.
    if (m_candidate) m_candidate->AddRef();
    if (m_opponent) m_opponent->AddRef();
}

CLoadingWndMsg::~CLoadingWndMsg()
{
    if (m_candidate) m_candidate->Release();
    if (m_opponent) m_opponent->Release();
}

namespace {
void HoldCandidate(classCandidateFromFile*& slot, classCandidateFromFile* candidate)
{
    // The new reference is taken before the old one is released, so storing the candidate that is
    // already in the slot cannot destroy it in between. Passing null just empties the slot.
    if (candidate) candidate->AddRef();
    if (slot) slot->Release();
    slot = candidate;
}
// The getters return through this: the caller receives a reference of its own and must Release it,
// or the candidate is never freed.
classCandidateFromFile* Handed(classCandidateFromFile* candidate)
{
    if (candidate) candidate->AddRef();
    return candidate;
}
}  // namespace

void CLoadingWndMsg::SetFirstCandidate(classCandidateFromFile* candidate) { HoldCandidate(m_candidate, candidate); }
void CLoadingWndMsg::SetSecondCandidate(classCandidateFromFile* candidate) { HoldCandidate(m_opponent, candidate); }
classCandidateFromFile* CLoadingWndMsg::GetFirstCandidate() const { return Handed(m_candidate); }
classCandidateFromFile* CLoadingWndMsg::GetSecondCandidate() const { return Handed(m_opponent); }

CCandidateSetupMessageData::CCandidateSetupMessageData(int32_t mode, CCoreRefCount* object)
    : mode(mode), m_object(object)
{
    if (m_object) m_object->AddRef();
}

CCandidateSetupMessageData::~CCandidateSetupMessageData()
{
    if (m_object) m_object->Release();
}

// Adds a reference for the caller, who must Release it; null when the message was made without an
// object.
CCoreRefCount* CCandidateSetupMessageData::GetObject() const
{
    if (m_object) m_object->AddRef();
    return m_object;
}

// ---- sound cues and music -------------------------------------------------------------------

namespace {

// Sound variants are cosmetic: they never move the game rules' generators.
unsigned long Variant(unsigned long n) { return CosmeticMersenneTwister().RandomBelow(n) + 1; }

void PlayOnce(const std::string& name)
{
    if (SoundManager* sound = GetSoundManager()) sound->Play(name.c_str(), 1, 0);
}

// The format must hold exactly one %lu, which receives a number from 1 to n: "Error_%lu" with 4
// plays one of Error_1 to Error_4. When adding or removing sound variants, change n with them.
void PlayVariant(const char* format, unsigned long n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, Variant(n));
    PlayOnce(name);
}

bool MusicPlaying()
{
    SoundManager* sound = GetSoundManager();
    return sound && sound->IsMusicPlaying();
}

void StartMusic(const char* name)
{
    if (SoundManager* sound = GetSoundManager()) sound->Play(name, 0, 0);
}

}  // namespace

void PlayRandomClickSound() { PlayVariant("Click_Seq%lu", 6); }
// The zero belongs to the name, so this draws from Boing_01 to Boing_05, while PlayBoingSound2
// draws from the separate set Boing_1 to Boing_3.
void classGame::PlayBoingSound() { PlayVariant("Boing_0%lu", 5); }
void classGame::PlayBoingSound2() { PlayVariant("Boing_%lu", 3); }
void classGame::PlayErrorSound() { PlayVariant("Error_%lu", 4); }
void classGame::PlayGuitarChime() { PlayVariant("GituarChime_%lu", 2); }
void classGame::PlayGuitarStrum() { PlayVariant("GituarStrum_%lu", 3); }
void classGame::PlayCymbalCrash() { PlayVariant("CymbalCrash_%lu", 4); }
void classGame::PlayCymbalHit() { PlayVariant("CymbalHit_%lu", 4); }
void classGame::PlayCymbalLite() { PlayVariant("CymbalLite_%lu", 5); }
void classGame::PlayCrowdCheer() { PlayVariant("CrowdCheer_%lu", 7); }
void classGame::PlayCrowdBoo() { PlayVariant("CrowdBoo_%lu", 3); }
void classGame::PlayGong() { PlayVariant("Gong_%lu", 4); }
void classGame::PlayFundraiserSound() { PlayVariant("Fundraiser_%lu", 5); }
void classGame::PlayNewspaperSound() { PlayVariant("Newspaper_%lu", 6); }
void classGame::PlayKeyClick() { PlayVariant("KeyClick%lu", 7); }
void classGame::PlayConstructionSound() { PlayVariant("Construction_%lu", 8); }
void classGame::PlayUpgradeHQSound() { PlayVariant("UpgradeHQ_%lu", 7); }
void classGame::PlayAudienceHappy() { PlayVariant("AudienceHappy_%lu", 4); }
void classGame::PlayAudienceNeutral() { PlayVariant("AudienceNeutral_%lu", 4); }
void classGame::PlayAudienceAngry() { PlayVariant("AudienceAngry_%lu", 5); }
void classGame::PlayPointsSound(bool positive) { PlayOnce(positive ? "PositivePoints" : "NegativePoints"); }
void classGame::PlayGameplayIntro() { PlayOnce("GameplayIntro"); }

void classGame::PlayGuitarPluck(int32_t variant)
{
    // -1 asks for a random pluck from 1 to 4. Any other number goes into the name without a range
    // check, so 2 plays GituarPluck_2.
    if (variant == -1) {
        PlayVariant("GituarPluck_%lu", 4);
        return;
    }
    char name[64];
    std::snprintf(name, sizeof name, "GituarPluck_%lu", static_cast<unsigned long>(static_cast<uint32_t>(variant)));
    PlayOnce(name);
}

void classGame::PlayMovementSound()
{
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    if (scenario) {
        const char* sound = scenario->GetRandomMovementSound();
        // A null or empty name falls through to the airplane sounds, as a missing world or
        // scenario does, so a movement always asks for some sound.
        if (sound && *sound) {
            PlayOnce(sound);
            return;
        }
        DebugMessage("WARNING: Scenario deos not have a movement sound. Defaulting to airplane sound");
    } else {
        DebugMessage("WARNING: Scenario not loaded. Defaulting to airplane sound");
    }
    PlayVariant("Airplane%lu", 3);
}

// The numbers are the values of CPoliticalActivist::Kind. Kinds without a word of their own (0, 2,
// 13, 14, 15, 17 and 20 to 22) play Operative_Generic, and 4 and 10 share Operative_Bad.
void classGame::PlayActivistSound(int32_t type)
{
    const char* word = "Generic";
    switch (type) {
    case 1: word = "HollywoodStar"; break;
    case 3: word = "Storyteller"; break;
    case 4: case 10: word = "Bad"; break;
    case 5: word = "Heckler"; break;
    case 6: word = "Kook"; break;
    case 7: word = "MoneyMan"; break;
    case 8: word = "MediaDarling"; break;
    case 9: word = "JadedConsultant"; break;
    case 11: word = "Cheerleader"; break;
    case 12: word = "Definer"; break;
    case 16: word = "SmearMerchant"; break;
    case 18: word = "Webmaster"; break;
    case 19: word = "Intimidator"; break;
    default: break;
    }
    PlayOnce(std::string("Operative_") + word);
}

void classGame::SetMusic(const char* name, bool play)
{
    // The name is remembered even when nothing is started. Music that is already playing is not
    // cut off; the new name is heard once something such as ResumeMusic starts it after that.
    SetCurrentMusicName(name);
    if (play && !MusicPlaying()) StartMusic(GetCurrentMusic());
}

void classGame::ResumeMusic()
{
    // Does nothing while music plays or when the current name is empty; GetCurrentMusic must not
    // return null, since its first character is read unchecked.
    if (!MusicPlaying() && *GetCurrentMusic()) StartMusic(GetCurrentMusic());
}

void classGame::PickAmbientMusic(bool stopFirst)
{
    if (stopFirst) {
        if (SoundManager* sound = GetSoundManager()) {
            sound->StopCategory(2);
            sound->StopCategory(4);
        }
    }
    // Only chooses one of Ambient1 to Ambient4 as the current name and starts nothing; a later
    // ResumeMusic plays it. With stopFirst false, whatever is playing goes on.
    char name[32];
    std::snprintf(name, sizeof name, "Ambient%lu", Variant(4));
    SetCurrentMusicName(name);
}

// ---- ticker lines and news items --------------------------------------------------------------

namespace {

// Gives an empty string, never null, for a missing world, state or name, so the result can go
// straight into the format arguments.
const char* StateNameOf(int32_t index)
{
    classWorld* world = GetWorld();
    CState* s = world ? world->GetState(index) : nullptr;
    const char* name = s ? s->GetName() : nullptr;
    return name ? name : "";
}

std::string IssueDisplayOf(const std::string& tag)
{
    classWorld* world = GetWorld();
    CIssue* issue = world ? world->FindIssue(tag.c_str()) : nullptr;
    return issue ? issue->GetDisplay() : "";
}

// The refresh follows the new line so that the redrawn main screen can already include it.
void Ticker(const std::string& text)
{
    PresentTicker(text);
    PresentRefresh();
}

// The stamp has to come first, because PresentNewsItem takes the item over and may delete it. The
// item must not be null.
void StampAndPresent(CNewsItem* item)
{
    item->StampNow();
    PresentNewsItem(item);
}

}  // namespace

void classGame::TickerAdCampaign(classCandidate* candidate, const NewAdPayload& record)
{
    classWorld* world = GetWorld();
    if (!world || !candidate) return;
    const char* adName = world->GetAdName(record.adType);
    Ticker(FormatCampaignText(CampaignTableText("TickerMessages", "AdCampaign"),
                              {candidate->GetLastName(), adName ? adName : "", StateNameOf(candidate->GetCurrentState())},
                              false));
    auto* item = new CAdNewsItem();
    item->StampNow();
    // The ad is looked up by identifier, so the record must have been applied to the world before
    // this call. When the ad is not found, the item is still presented, but without generated
    // text.
    if (item->FillFromAd(record.adId)) item->GenerateText();
    PresentNewsItem(item);
}

void classGame::TickerFundRaiser(classCandidate* candidate, const FundRaisePayload& record)
{
    classWorld* world = GetWorld();
    if (!world || !candidate) return;
    const int32_t ability = candidate->GetFundRaisingAbility();
    // The ability falls into three bands: up to 2 is weak, 3 to 7 is medium and 8 or more is
    // strong.
    const char* stem = ability <= 2 ? "Fundraiser_WeakAbil%lu" : ability <= 7 ? "Fundraiser_MedAbil%lu" : "Fundraiser_StrongAbil%lu";
    char key[64];
    // These text keys count from 0, unlike the sound variants, which count from 1: an ability of 5
    // and a draw of 4 give Fundraiser_MedAbil4. The cosmetic generator leaves the game rules'
    // draws alone.
    std::snprintf(key, sizeof key, stem, CosmeticMersenneTwister().RandomBelow(5));
    const int32_t stateIndex = candidate->GetCurrentState();
    Ticker(FormatCampaignText(CampaignTableText("TickerMessages", key),
                              {candidate->GetFullName(), StateNameOf(stateIndex), record.amount}, true));
    auto* item = new CFundraiserNewsItem(candidate, world->GetState(stateIndex), record.amount);
    item->GenerateText();
    PresentNewsItem(item);
}

void classGame::TickerCampaignSpeech(classCandidate* candidate, const CampaignPayload& record)
{
    classWorld* world = GetWorld();
    if (!world || !candidate) return;
    char key[64];
    const unsigned long variant = CosmeticMersenneTwister().RandomBelow(3);
    const std::string issue = IssueDisplayOf(record.issue);
    std::string text;
    // A speech about the speaker's own side uses the Cand texts with three arguments. A speech
    // about the other side uses the Opp texts, which take the target's name as an extra argument
    // before the issue, so the two families are not interchangeable.
    if (record.speakingSide == record.targetSide) {
        std::snprintf(key, sizeof key, record.forIssue ? "CampaignSpeech_Cand_For%lu" : "CampaignSpeech_Cand_Against%lu", variant);
        text = FormatCampaignText(CampaignTableText("TickerMessages", key),
                                  {candidate->GetFullName(), StateNameOf(record.state), issue}, true);
    } else {
        std::snprintf(key, sizeof key, record.forIssue ? "CampaignSpeech_Opp_For%lu" : "CampaignSpeech_Opp_Against%lu", variant);
        // An invalid side or a missing candidate leaves the target's name empty; the line is still
        // shown.
        classCandidate* target = (record.targetSide == 0 || record.targetSide == 1) ? world->GetPlayerCandidate(record.targetSide) : nullptr;
        text = FormatCampaignText(CampaignTableText("TickerMessages", key),
                                  {candidate->GetFullName(), StateNameOf(record.state),
                                   target ? target->GetFullName() : std::string(), issue}, true);
    }
    Ticker(text);
    auto* item = new CCampaignNewsItem();
    item->StampNow();
    item->SetupFromSpeech(record);
    PresentNewsItem(item);
}

void classGame::TickerHeadquarters(classCandidate* candidate, const HeadquartersPayload& record)
{
    classWorld* world = GetWorld();
    if (!world || !candidate) return;
    CHeadquarters* def = world->GetStructureDef(record.structureType);
    // A definition at level 1 means something newly built; any other level, or no definition at
    // all, is announced as an upgrade. The same choice sets the ticker key and the item's caption.
    const bool isNew = def && def->GetLevel() == 1;
    Ticker(FormatCampaignText(CampaignTableText("TickerMessages", isNew ? "NewHQ" : "UpgradeHQ"),
                              {candidate->GetFullName(), def ? def->GetName() : std::string(), StateNameOf(record.state)},
                              false));
    auto* item = new CHQUpgradeNewsItem();
    item->SetCaption(isNew ? "New HQ" : "HQ Upgrade");
    // The level and type of the structure the record built, in the record's state: the
    // candidate may stand elsewhere (a structure is built in any state), where the side may have
    // none, and a level and type of 0 name no news text at all.
    CState* state = world->GetState(record.state);
    // Read from the world and not from the record, so the record must be applied before this runs;
    // a missing state gives 0 for both values.
    item->SetLevel(state ? state->GetStructureLevel(record.side) : 0);
    item->SetStructureType(state ? state->GetStructureType(record.side) : 0);
    item->SetPlayer(record.side);
    item->SetState(record.state);
    item->StampNow();
    item->GenerateText();
    PresentNewsItem(item);
}

void classGame::NewsEndorsement(classCandidate* candidate, const EndorsePayload& record)
{
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    CSpecialInterest* si = scenario ? scenario->FindEndorsement(record.name.c_str()) : nullptr;
    // A name the scenario does not know produces no news item at all, whereas a missing candidate
    // only leaves the name line empty.
    if (!si) return;
    auto* item = new CNewsItem();
    item->SetIconImage(si->GetIcon());
    item->SetImage(si->GetImage());
    item->SetCaption("Endorsement");
    item->SetNameLine(candidate ? candidate->GetFullName() : std::string());
    item->SetSubject(si->GetTitle());
    item->SetStory(si->GetDescription());
    item->SetPlayer(record.side);
    StampAndPresent(item);
}

void classGame::NewsInterview(classCandidate* candidate, const char* forumName)
{
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    CForum* forum = (scenario && forumName) ? scenario->FindForum(forumName) : nullptr;
    if (!forum) return;
    auto* item = new CNewsItem();
    item->SetCaption("Interview");
    item->SetNameLine(forum->GetTitle());
    item->SetSubject(forum->GetTitle());
    item->SetStory(candidate ? candidate->GetFullName() : std::string());
    // Without a candidate the item keeps its default player, since there is no side to take from a
    // record here.
    if (candidate) item->SetPlayer(candidate->GetSide());
    StampAndPresent(item);
}

// Takes the activist kinds plus 23, the operative, which CreatePoliticalActivist does not create.
// Kinds 2, 4 and 10 share one picture. Null for any other number, so callers must check before
// building a path from it.
const char* GetActivistPictureFile(int32_t type)
{
    switch (type) {
    case 11: return "Cheerleader.png";
    case 15: return "Consultant.png";
    case 12: return "Definer.png";
    case 14: return "Fixer.png";
    case 5: return "Heckler.png";
    case 1: return "HollywoodFriend.png";
    case 9: return "JadedConsultant.png";
    case 6: return "Kook.png";
    case 8: return "MediaDarling.png";
    case 7: return "MoneyMan.png";
    case 13: return "MovieDirector.png";
    case 23: return "Operative.png";
    case 19: return "Intimidator.png";
    case 0: return "ScandalMonger.png";
    case 16: return "SmearMerchant.png";
    case 17: return "SpinDoctor.png";
    case 3: return "Storyteller.png";
    case 18: return "WebMaster.png";
    case 2: case 4: case 10: return "qm_yellow.png";
    case 20: return "SpeechWriter.png";
    case 21: return "FashionConsultant.png";
    case 22: return "PRConsultant.png";
    default: return nullptr;
    }
}

void classGame::NewsActivist(classCandidate* candidate, const ActivistPayload& record)
{
    classWorld* world = GetWorld();
    // The texts come from the live activist, so this has to run after the record created it and
    // before a delete record removes it; otherwise no news appears.
    CPoliticalActivist* activist = world ? world->FindActivist(record.activistId) : nullptr;
    if (!activist) return;
    CNewsItem* item = activist->IsInstant() ? new CInstantNewsItem() : new CNewsItem();
    // An unknown type leaves the icon unset instead of naming a folder without a file. The type
    // comes from the record, while the title, story and event image come from the activist itself.
    if (const char* file = GetActivistPictureFile(record.type)) item->SetIconImage(std::string("Gfx\\Map_Data\\Icons\\") + file);
    item->SetImage(activist->GetEventImage());
    item->SetCaption(activist->GetTitle());
    item->SetSubject(activist->GetTitle());
    item->SetNameLine(candidate ? candidate->GetFullName() : std::string());
    item->SetStory(activist->GetDescription());
    item->SetExtra(record.type);
    item->SetPlayer(record.side);
    item->SetState(record.state);
    StampAndPresent(item);
}
