// The shipped English string tables: every text the game looks up is there, in the form its caller uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "tests/support/TestPaths.h"

namespace {

using Kind = FormatArg::Kind;

// The upper-case words each news generator fills in; any other such word would stay in the news as written.
using Tokens = std::set<std::string>;

const Tokens& CandidateTokens()
{
    static const Tokens t{"CANDIDATENAME",   "CANDIDATELNAME",  "CANDIDATEFNAME",
                          "CANDIDATEHIMHER", "CANDIDATEHISHER", "CANDIDATEHESHE"};
    return t;
}

Tokens Join(std::initializer_list<const char*> more)
{
    Tokens t = CandidateTokens();
    for (const char* m : more) t.insert(m);
    return t;
}

const Tokens kAdTokens = Join({"TARGETNAME", "TARGETLNAME", "TARGETFNAME", "STATENAME", "ISSUENAME"});
const Tokens kSpeechTokens = kAdTokens;
const Tokens kStructureTokens = Join({"CANDIDATEPARTY", "STATENAME", "STATEPARTY"});
const Tokens kInterviewTokens =
    Join({"CANDIDATEPARTY", "SHOWNAME", "OPPONENTNAME", "OPPONENTLNAME", "OPPONENTFNAME", "OPPONENTHIMHER",
          "OPPONENTHISHER", "OPPONENTHESHE", "OPPONENTPARTY"});
const Tokens kFundraiserTokens = Join({"CANDIDATEPARTY", "FUNDSGAINED", "STATENAME"});
const Tokens kRaceTokens =
    Join({"CANDIDATEPARTY", "CANDIDATESTATE", "OPPONENTNAME", "OPPONENTLNAME", "OPPONENTFNAME", "OPPONENTHIMHER",
          "OPPONENTHISHER", "OPPONENTHESHE", "OPPONENTPARTY", "OPPONENTSTATE", "WEEKGOAL", "2NDQUARTERWEEK"});
const Tokens kNoTokens;

// The text tags the tag replacement knows.
const std::vector<std::string> kTagNames{
    "PartyName",       "PartyNamePlural",      "LeftPartyName",        "LeftPartyNamePlural", "RightPartyName",
    "RightPartyNamePlural", "IndependentPartyName", "IndependentPartyNamePlural", "CandidateName", "RunningMateName",
    "country",         "State",                "StatePlural",          "StateLowercase",      "StatePluralLowercase",
    "HeadOfState",     "HeadOfStateAlt",       "SeatOfGov",            "CountryNameLong",     "CitizenName",
    "NumElectoralVotesToWin", "WeakAdName",    "MidAdName",            "StrongAdName",        "CandidateHeShe",
    "CandidateHimHer", "CandidateHisHer",      "OpponentHeShe",        "OpponentHimHer",      "OpponentHisHer"};

// How a caller uses a text: shown as it is (no conversions: a '%' would show), or as a format
// with these argument kinds; whether its text tags are replaced; which news tokens are filled in.
struct Expected {
    std::string table;
    std::string key;
    bool tags = false;
    bool format = false;
    std::vector<Kind> args;
    const Tokens* tokens = &kNoTokens;
    size_t maxLength = 0;   // the caller cuts longer results (0: no limit)
    bool literal = false;   // only ever inserted as a format's argument or a number's suffix
};

std::string Fmt(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

class KeyList {
public:
    void Table(const char* table) { m_table = table; }
    // Shown as it is, or used as an argument of another text.
    void Plain(const std::string& key) { Add(key, false); }
    // Only inserted into other texts as an argument or a suffix (a '%' in it stays a character).
    void Literal(const std::string& key)
    {
        Add(key, false);
        m_keys.back().literal = true;
    }
    // Shown after its text tags are replaced.
    void Tagged(const std::string& key) { Add(key, true); }
    void Format(const std::string& key, std::vector<Kind> args, bool tags = false, size_t maxLength = 0)
    {
        m_keys.push_back({m_table, key, tags, true, std::move(args), &kNoTokens, maxLength});
    }
    // A news story or headline: tags, then the generator's tokens.
    void News(const std::string& key, const Tokens& tokens)
    {
        m_keys.push_back({m_table, key, true, false, {}, &tokens});
    }
    // A story key and its three headlines, key + "Title%lu" with the wording variant 1..3.
    void NewsWithHeadlines(const std::string& key, const Tokens& tokens)
    {
        News(key, tokens);
        for (unsigned long v = 1; v <= 3; ++v) News(key + Fmt("Title%lu", v), tokens);
    }
    const std::vector<Expected>& Keys() const { return m_keys; }

private:
    void Add(const std::string& key, bool tags)
    {
        Expected e;
        e.table = m_table;
        e.key = key;
        e.tags = tags;
        m_keys.push_back(std::move(e));
    }

    std::string m_table;
    std::vector<Expected> m_keys;
};

// Every table and key the game reads, grouped by table; key families are built by the rules
// their callers use.
const std::vector<Expected>& ExpectedKeys()
{
    static const KeyList list = [] {
        KeyList k;
        const Kind T = Kind::Text;
        const Kind I = Kind::Integer;

        // Candidates' gender words and pronouns (news tokens and text tags); the party names
        // when no scenario is loaded; the short form of large amounts.
        k.Table("Common");
        for (const char* key : {"Male", "Female", "He", "She", "Him", "His", "Her", "MillionShort"}) k.Plain(key);
        for (unsigned long party = 0; party <= 2; ++party) k.Plain(Fmt("DefaultParty%lu", party));

        // The shell's save-game manager (auto-save names), quick save and the week's auto-save ticker line.
        k.Table("SaveGame");
        for (const char* key : {"AutoSave", "PreviousAutoSave", "EndGameSave", "QuickSave", "GameQuickSaved",
                                "GameAutoSaved", "GameLoadFailedCaption", "GameLoadFailed"})
            k.Plain(key);

        // The campaign world's defaults for an unnamed game and player.
        k.Table("WorldSetupScreen");
        k.Plain("GameName");
        k.Plain("PlayerName");

        // The candidate's weekly stamina growth message.
        k.Table("MainWnd");
        k.Plain("IncreasedStamina_PopupTitle");
        k.Plain("IncreasedStamina_PopupText");

        // Ads: headline verbs and sponsor line, voters' reactions formatted with "Your"/"Their".
        k.Table("IssueUtil");
        for (const char* key : {"Has", "Lacks", "Supports", "Opposes", "Your", "Their"}) k.Plain(key);
        k.Tagged("Tag");
        for (const char* key : {"LLA", "RLA", "LRA", "RRA", "LIA", "RIA"}) k.Format(key, {T}, true);

        // Structure definitions' descriptions (the outreach centres' first two levels with tags).
        k.Table("BuildHeadquartersWnd");
        for (const char* key :
             {"HQL1Bonus", "HQL2Bonus", "HQL3Bonus", "COL1Bonus", "COL2Bonus", "COL3Bonus", "OCL3Bonus"})
            k.Plain(key);
        k.Tagged("OCL1Bonus");
        k.Tagged("OCL2Bonus");

        // Ad news headlines by ad type, and the ad's age line ("%s %d" puts the number behind it).
        k.Table("CreateAdWnd");
        for (const char* key : {"Newspaper", "Radio", "Television"}) k.Plain(key);
        k.Table("AssetInfoWnd");
        k.Tagged("Age");

        // The asset list: titles and weekly effects (money amounts come as text).
        k.Table("Asset");
        for (const char* key : {"Advertisement", "ConsultingOffice", "OutreachCenter", "CampaignHQ", "RunningMate",
                                "PoliticalOperative", "OperativeEffect"})
            k.Plain(key);
        k.Format("NegMoneyEffect", {T});
        k.Format("PosMoneyEffect", {T});
        k.Tagged("RunningMateEffect");

        // Ticker lines of the game controller.
        k.Table("TickerMessages");
        k.Format("AdCampaign", {T, T, T});   // last name, ad type, state
        for (const char* stem : {"Fundraiser_WeakAbil%lu", "Fundraiser_MedAbil%lu", "Fundraiser_StrongAbil%lu"})
            for (unsigned long v = 0; v <= 4; ++v) k.Format(Fmt(stem, v), {T, T, I}, true);   // name, state, amount
        for (const char* stem : {"CampaignSpeech_Cand_For%lu", "CampaignSpeech_Cand_Against%lu"})
            for (unsigned long v = 0; v <= 2; ++v) k.Format(Fmt(stem, v), {T, T, T}, true);   // speaker, state, issue
        for (const char* stem : {"CampaignSpeech_Opp_For%lu", "CampaignSpeech_Opp_Against%lu"})
            for (unsigned long v = 0; v <= 2; ++v)
                k.Format(Fmt(stem, v), {T, T, T, T}, true);   // speaker, state, target, issue
        k.Format("NewHQ", {T, T, T});       // name, structure, state
        k.Format("UpgradeHQ", {T, T, T});
        k.Format("RequestNewWeek", {T});    // the player's name (network games)

        // Political activists: title, short text (plain, "_G" and "_B" by the viewer's party) and
        // description formatted with the owner's name twice.
        k.Table("ActivistDesc");
        struct Activist {
            const char* base;
            std::vector<Kind> shortArgs;   // empty: the short text is shown as it is
            std::vector<Kind> descArgs;
        };
        const std::vector<Activist> activists{
            {"ScandalMonger", {}, {T, T}},   {"HollywoodFriend", {}, {T, T}}, {"RichDonor", {}, {T, T}},
            {"Storyteller", {}, {T, T}},     {"TimeWaster", {}, {T, T}},      {"Heckler", {}, {T, T}},
            {"Kook", {I}, {T, T}},           {"MoneyMan", {}, {T, T}},        {"MediaDarling", {I}, {T, T}},
            {"JadedConsultant", {}, {T, T}}, {"Lawsuit", {T}, {T, T}},        {"Cheerleader", {}, {T, T}},
            {"Definer", {I}, {T, T, I}},     {"MovieDirector", {}, {T, T}},   {"Fixer", {}, {T, T}},
            {"Consultant", {I}, {T, T}},     {"SmearMerchant", {I}, {T, T}},  {"SpinDoctor", {I}, {T, T}},
            {"WebMaster", {I}, {T, T}},      {"Intimidator", {I}, {T, T}},    {"SpeechWriter", {I}, {T, T}},
            {"FashionConsultant", {I}, {T, T}}, {"PRConsultant", {I}, {T, T}}};
        for (const Activist& a : activists) {
            const std::string base = a.base;
            if (base == "ScandalMonger")
                k.Tagged(base + "Title");
            else
                k.Plain(base + "Title");
            for (const char* suffix : {"", "_G", "_B"}) {
                if (a.shortArgs.empty())
                    k.Tagged(base + "Short" + suffix);
                else
                    k.Format(base + "Short" + suffix, a.shortArgs, true, 99);
            }
            k.Format(base + "Desc", a.descArgs, true, 499);
        }

        // Achievement names and descriptions, numbered 1..23.
        k.Table("Achievements");
        for (unsigned long n = 1; n <= 23; ++n) {
            k.Plain(Fmt("Achievement%lu", n));
            k.Plain(Fmt("AchievementDescription%lu", n));
        }

        // Message boxes of network games, the online sign-in and the quick start; the connection
        // failures are formatted with the lobby port and the game port.
        k.Table("Errors");
        for (const char* key : {"PlayerQuit", "HostQuitContinue", "GuestQuitContinue", "HostQuit", "GuestQuit",
                                "TidewellLoginFailed", "TidewellLoginFailedCaption", "FailedConnectCaption",
                                "NoServersTitle", "NoServersMsg"})
            k.Plain(key);
        k.Format("FailedConnect", {I, I});
        k.Format("TidewellFailedConnect", {I, I});
        // The online service's failed connection of the two players.
        k.Plain("Error");
        k.Format("OnNATFailedHost", {T});
        k.Format("OnNATFailedGuest", {T, T, T});

        // Network game start with a local server still running.
        k.Table("LobbyWnd");
        k.Plain("LANServerPromptTitle");
        k.Plain("LANServerShutdownPromptText");
        // The lobby window, its rows and its chat lines (player names only ever arguments).
        for (const char* key : {"LobbyTitle", "ScreenTitle", "PlayerNameTitle", "ServerAddressTitle",
                                "AvailableGamesTitle", "WorldHeadlinesTitle", "LANTitle", "DefaultPlayerName",
                                "RefreshButton", "PlayerNameButton", "GameNameButton", "StartingFundsButton",
                                "PartyButton", "TurnsButton", "SpeedButton", "PingButton", "SendButton",
                                "JoinGameButton", "CreateGameButton", "BackBtn", "LANServerPromptText"})
            k.Plain(key);
        k.Format("ConnectMsg", {T});
        k.Format("ChangePlayerNameMsg", {T, T});
        k.Table("Errors");
        for (const char* key : {"DifferentVersionCaption", "DifferentVersionsShort", "DifferentDataCaption",
                                "DifferentDataShort", "ModifiedDataCaption", "ModifiedData", "CannotJoinCaption",
                                "NoHostAddress"})
            k.Plain(key);
        k.Table("Common");
        k.Literal("PingUnits");
        k.Literal("Turns");
        k.Table("LoginWnd");
        k.Plain("TidewellDriven");
        k.Table("LobbyWnd");

        // The game room: the join line sent to the lobby chat, and being kicked.
        k.Table("GameSetupWnd");
        k.Format("PlayerHasJoined", {T});
        k.Plain("Sorry");
        k.Plain("PlayerKicked");
        // The online service's connection attempt.
        k.Plain("GuestTitle");
        k.Format("OnAttemptNATConnectGuest", {T});
        k.Format("OnAttemptNATConnectHost", {T});

        k.Plain("Loading");   // the loading screen's title

        // The front end's title menu, world setup and message box.
        k.Table("TitleScreenWnd");
        for (const char* key : {"ResumeGame", "StartNewCampaign", "CampaignMode", "JoinMultiplayerCampaign",
                                "OptionsBtn", "HighScore", "CreditsBtn", "LoadSaveBtn", "MapEditor", "PrintShopBtn",
                                "QuitBtn", "WebsiteLink", "Version"})
            k.Plain(key);
        k.Table("WorldSetupScreen");
        for (const char* key : {"ScreenTitle", "GameSetupTitle", "PlayerNameTitle", "GameNameTitle", "WorldSetupTitle",
                                "GameLengthTitle", "SpeedTitle", "StartingFundsTitle", "DifficultyTitle",
                                "InformationTitle", "Label1", "Label1A", "Label1B", "Label2", "Label2A", "Label2B",
                                "Label2C", "LabelInfo", "DoneBtn", "BackBtn", "RandomTitle", "RandomPopulation",
                                "RandomDemographics", "RandomWealth", "RandomImportance",
                                "GameLengthDescriptionGeneral", "StartingFundsDescriptionGeneral",
                                "GameSpeedDescriptionGeneral", "DifficultyDescriptionGeneral"})
            k.Plain(key);
        k.Table("MessageBox");
        for (const char* key : {"OK", "CANCEL", "YES", "NO"}) k.Plain(key);

        // The running mate's halfway notice.
        k.Table("TVShowPopupWnd");
        k.Plain("RunMateNoticeTitle");
        k.Tagged("RunMateNoticeText");
        // The television invitation: its title line and a description per shipped show.
        k.Format("Title", {Kind::Text});
        for (const char* key : {"CivicHour", "NightDesk", "TownSquare", "BreakfastTable", "HeartlandCallIn",
                                "CampusConversation"})
            k.Plain(key);

        // The state details window.
        k.Table("StateDetailsWnd");
        for (const char* key : {"StatisticsTitle", "VotersTitle", "WealthTitle", "PopulationTitle", "ElectoralTitle",
                                "IssueHeaderIndyTitle", "IssueHeaderDemocratTitle", "IssueHeaderRepublicanTitle",
                                "LeaderTitle", "LeaderRatingTitle", "LoserTitle", "LoserRatingTitle",
                                "LeaderAwarenessTitle", "LoserAwarenessTitle", "DoneBtn", "Why", "LocalSupport",
                                "CampaignHQ", "ConsultingOffice", "OutreachCenter", "NoStructure"})
            k.Plain(key);
        k.Table("Common");
        k.Plain("StateDetailsNoColon");
        k.Plain("State");
        // The candidate details: headings, tabs, buttons, the party-and-state line and the
        // standing's tool tips.
        k.Table("CandidateDetailsWnd");
        for (const char* key : {"ScreenTitle", "LabelA", "CandidateTitle", "LabelB", "OpponentTitle",
                                "DescriptionTitle", "CampaignStandingTitle", "DoneBtn", "CharacteristicsBtn",
                                "IssuesBtn", "CampaignStandingTipYou", "CampaignStandingTipThem"})
            k.Plain(key);
        k.Format("PartyStateFormat", {Kind::Text, Kind::Text});
        // The why window: titles and the pieces of its explanation, for either candidate.
        k.Table("WhyWnd");
        for (const char* key : {"DoneBtn", "WhyIWin", "WhyILose", "WhyTheyWin", "WhyTheyLose"}) k.Plain(key);
        for (const char* key : {"Why_Sentence_Winning", "Why_Sentence_Losing", "Why_Sentence_Score", "Why_Awareness1",
                                "Why_Awareness2", "Why_Quick", "Why_And", "Why_Sentence3", "Why_Sentence4",
                                "Why_Summary", "Why_Opponent"}) {
            k.Literal(key);
            k.Literal(std::string(key) + "They");
        }

        // The assets window: headings, filters, totals and buttons; structure and ad descriptions.
        k.Table("AssetInfoWnd");
        for (const char* key : {"Title", "OpTitle", "ListboxTitle", "WeeklyTotals", "Expense", "Income",
                                "PoliticalCapital", "PRClout", "Details", "Done", "Stop", "ListboxHeadquartersFilter",
                                "ListboxAdFilter", "ListboxOperativesFilter"})
            k.Plain(key);
        k.Table("HeadquartersWnd");
        for (const char* key : {"HQDescription1", "HQDescription2", "HQDescription3"}) k.Plain(key);
        for (const char* key : {"CODescription1", "CODescription2", "CODescription3"}) k.Format(key, {Kind::Integer});
        for (const char* key : {"OCDescription1", "OCDescription2", "OCDescription3"}) k.Format(key, {Kind::Integer}, true);
        k.Table("ADTypeDesc");
        for (const char* key : {"Ad_Level_0", "Ad_Level_1", "Ad_Level_2", "Neg_Ad_Level_0", "Neg_Ad_Level_1",
                                "Neg_Ad_Level_2"})
            k.Tagged(key);

        // Social posting sign-in time-out; the snapshot window's file name.
        k.Table("FacebookPopupWnd");
        k.Plain("Timeout");
        k.Table("SnapshotPopupWnd");
        k.Plain("FileName");
        // The creator's dialogs: the colour picker, the saved looks window, the snapshot popup.
        k.Table("ColorSelectWnd");
        for (const char* key : {"Title", "Red", "Green", "Blue", "Accept", "Cancel"}) k.Plain(key);
        k.Table("SaveLoadConfigsWnd");
        for (const char* key : {"DeleteBtn", "BackBtn", "LoadBtn", "SaveBtn", "WindowTitle", "NameLabel", "DeleteConfig",
                                "OverwriteFile", "AreYouSure"})
            k.Plain(key);
        k.Table("SnapshotPopupWnd");
        for (const char* key : {"Save", "Cancel"}) k.Plain(key);
        k.Table("Errors");
        for (const char* key : {"DeleteConfigFailed", "DeleteConfigFailedCaption"}) k.Plain(key);

        // Statistic descriptions ("%s%lu" of a setting's name and value; the name alone is the label).
        k.Table("StatDescriptionText");
        struct Stat {
            const char* name;
            unsigned long last;
        };
        for (const Stat& s : {Stat{"CampaignLength", 3}, Stat{"StartingFunds", 3}, Stat{"GameSpeed", 4},
                              Stat{"Difficulty", 10}, Stat{"FundRaisingAbility", 10}}) {
            k.Tagged(s.name);
            for (unsigned long v = 0; v <= s.last; ++v) k.Tagged(Fmt("%s%lu", s.name, v));
        }

        // The news generators: story keys and their headlines, and two caption words.
        k.Table("NewsItems");
        k.Plain("InterviewOn");
        k.Plain("Fundraiser");
        for (const char* key : {"NewsAdLastWeeks1", "NewsAdFirstWeeks1", "NewsAdDefNegative1", "NewsAdDefPositive1",
                                "NewsAdNational1", "NewsAdFirstNegative1", "NewsAdMoreNegative1",
                                "NewsAdFirstPositive1", "NewsAdMorePositive1", "NewsAdDefault1"})
            k.NewsWithHeadlines(key, kAdTokens);
        k.NewsWithHeadlines("NewsCampaignNegFirstWeeks1", kSpeechTokens);
        k.NewsWithHeadlines("NewsCampaignPosFirstWeeks1", kSpeechTokens);
        k.NewsWithHeadlines("NewsCampaignPosDefault1", kSpeechTokens);
        k.News("NewsCampaignPosHiCharisma1", kSpeechTokens);
        for (unsigned long a = 1; a <= 2; ++a)
            for (unsigned long v = 1; v <= 3; ++v)
                k.News(Fmt("NewsCampaignPosHiCharisma%luTitle%lu", a, v), kSpeechTokens);
        for (const char* code : {"HQ", "CO", "OC"})
            for (const char* stem : {"NewsL1%sDiffParty1", "NewsL1%sSameParty1", "NewsL2%sHomeState1",
                                     "NewsL2%sDefault1", "NewsL3%sHomeState1", "NewsL3%sDefault1"}) {
                k.News(Fmt(stem, code), kStructureTokens);
                for (unsigned long v = 1; v <= 3; ++v)
                    k.News(Fmt((std::string(stem) + "Title%lu").c_str(), code, v), kStructureTokens);
            }
        for (const char* stem : {"NewsGoodInterview%lu", "NewsBlowsInterview%lu"})
            for (unsigned long n = 1; n <= 3; ++n) {
                k.News(Fmt(stem, n), kInterviewTokens);
                for (unsigned long v = 1; v <= 3; ++v)
                    k.News(Fmt((std::string(stem) + "Title%lu").c_str(), n, v), kInterviewTokens);
            }
        for (const char* key : {"NewsFundraiserMidSkillFirst", "NewsFundraiserLowSkillFirst", "NewsFundraiserMany",
                                "NewsFundraiserMidSkillFew", "NewsFundraiserLowSkillFew"})
            k.NewsWithHeadlines(key, kFundraiserTokens);
        for (unsigned long a = 1; a <= 2; ++a) {
            k.News(Fmt("NewsBeginNewGame%lu", a), kRaceTokens);
            for (unsigned long v = 1; v <= 3; ++v) k.News(Fmt("NewsBeginNewGame%luTitle%lu", a, v), kRaceTokens);
        }
        for (const char* key : {"News1stQuarterDeadHeat1", "News1stQuarterWinning1", "News1stQuarterLosing1",
                                "News2ndQuarterDeadHeat1", "News2ndQuarterStillWinning1", "News2ndQuarterNowWinning1",
                                "News2ndQuarterNowLosing1", "News2ndQuarterStillLosing1", "News3rdQuarterDeadHeat1",
                                "News3rdQuarterStillWinning1", "News3rdQuarterNowWinning1", "News3rdQuarterNowLosing1",
                                "News3rdQuarterStillLosing1", "NewsLastUpdateDefault1"})
            k.NewsWithHeadlines(key, kRaceTokens);

        // The activist announcement: its button, and the endorsement page's line (first name,
        // last name, the group's title; all three are arguments only).
        k.Table("AnnounceActivistWnd");
        k.Plain("Done");
        k.Format("EndorsementAnnouncement", {T, T, T});

        // The main screen: titles, buttons, views, panels' values and tool tips, quick actions,
        // and the issue rows' words.
        k.Table("MainWnd");
        for (const char* key : {"FundsTitle", "StaminaTitle", "StaminaMaximumTitle", "StaminaCurrentTitle",
                                "TurnTitle", "ElectoralVotesTitle", "ViewTitle",
                                "AssetsBtn", "StateDetailsBtn", "GiveSpeechBtn", "FundRaisingBtn", "SpecialInterestBtn",
                                "CreateAdBtn", "CampaignHQBtn", "PollsBtn", "NewsBtn", "MenuBtn", "TurnBtn", "SummaryBtn",
                                "CandidateBtn", "SendBtn", "StopBtn", "DestroyBtn", "PollingViewButton",
                                "AwarenessViewButton", "ElectoralViewButton", "WealthViewButton", "StrategyViewButton",
                                "PoliticalCapital", "PoliticalCapitalTitleTooltip", "PRClout", "PRCloutTitleTooltip",
                                "ContextNothingSelected", "WeekTitle", "Winning", "Losing"})
            k.Plain(key);
        k.Tagged("AwarenessTitle");
        for (unsigned long n = 0; n <= 4; ++n) k.Tagged(Fmt("ViewMode%lu", n));
        k.Format("PoliticalCapitalValueTooltip", {I});
        k.Format("PRCloutValueTooltip", {I});
        k.Format("PollingDataPlayer", {I, T});
        k.Format("PollingDataOpponent", {I, T});
        k.Format("PollingDataUndecided", {I});
        k.Format("InterviewTitleFormat", {T});
        k.Format("ZeroFundraisers", {T});
        k.Format("NumFundraisersSingular", {T});
        k.Format("NumFundraisersPlural", {I, T});
        k.Format("ElectoralVotesSingular", {T, I});
        k.Format("ElectoralVotesPlural", {T, I});
        k.Format("CombinedAwareness", {I, T, I, T});
        for (const char* key : {"YouAwarenessToolTip", "OpponentAwarenessToolTip", "IndyAwarenessToolTip"})
            k.Format(key, {T, I});
        k.Table("Common");
        k.Literal("PercentSign");
        for (const char* key : {"DollarSign", "PerWeek", "You", "YourOpponent", "Voters", "Undecided",
                                "Candidate", "RunningMate", "PoliticalOperative", "PoliticalOpportunity", "Ad",
                                "Headquarters"})
            k.Plain(key);
        k.Tagged("StateWealthTitle");
        k.Tagged("StateTopIssues");
        k.Table("Errors");
        for (const char* key : {"ErrorStamina", "NeedStamina", "ErrorMoney", "NeedMoney", "ErrorPoliticalCapital",
                                "NeedPoliticalCapital", "OnlyOneActivistPerTurn"})
            k.Plain(key);
        k.Table("GameSetupWnd");
        k.Plain("Wait");
        k.Table("IssueUtil");
        k.Plain("Favors");
        k.Table("StateIssueListEntry");
        for (const char* key : {"StronglyFavor", "Favor", "Indifferent", "Oppose", "StronglyOppose", "VeryImportant",
                                "SomewhatImportant", "NotImportant", "StronglyDefined", "ModeratelyDefined", "NotDefined",
                                "StronglyFemale", "ModeratelyFemale", "NotDefinedFemale", "StronglyMale",
                                "ModeratelyMale", "NotDefinedMale"})
            k.Plain(key);

        // The political capital dialog and the special-interest dialog that leads to it.
        k.Table("PoliticalCapitalWnd");
        for (const char* key : {"HireTitle", "EndorseTitle", "Cancel", "Hire", "Endorse", "COST", "PoliticalCapital",
                                "PRClout", "Total"})
            k.Plain(key);
        for (const char* key : {"TotalPCWeek", "TotalSCWeek"}) k.Literal(key);
        k.Table("SpecialInterestWnd");
        for (const char* key : {"Title", "Cancel", "CapitalTitle", "CapitalPoints", "CapitalDescription", "CapitalButton",
                                "CommunityOutreachTitle", "CommunityOutreachPoints", "CommunityOutreachDescription",
                                "CommunityOutreachButton", "BuildCapitalButton"})
            k.Plain(key);
        k.Table("Errors");
        for (const char* key : {"ErrorPRClout", "NeedPRClout"}) k.Plain(key);
        // The newspaper: the papers' names, then every front page's headline and story.
        k.Table("NewspaperWnd");
        for (unsigned long n = 1; n <= 8; ++n) {
            k.Plain(Fmt("Newspaper_%lu", n));
            k.Format(Fmt("Headline_%lu", n), {T}, true);
            k.Format(Fmt("Story_%lu", n), {T}, true);
        }
        for (const char* key : {"FixedHeadline", "FixedStory", "Story_Ad_NoIssue", "Headline_Election_Win",
                                "Headline_Election_Lose", "Story_Election_Win", "Story_Election_Lose"})
            k.Format(key, {T}, true);
        for (const char* key : {"HeadlineAD_1", "Story_Ad_1"}) k.Format(key, {T, T}, true);
        // The news window.
        k.Table("NewsWnd");
        for (const char* key : {"WindowTitle", "ListboxTitle", "ShowNews", "DoneBtn", "EveryWeekTitle"}) k.Plain(key);
        k.Format("WeekTitle", {I});
        // The ladder panel and the ladder campaign screen ("CampaignProgress" leads "3/6").
        k.Table("LadderSetupWnd");
        for (const char* key : {"OpponentInfo", "RefreshBtn", "ManagerName", "CampaignComplete", "CampaignProgress"})
            k.Plain(key);
        k.Table("RepLadderWnd");
        for (const char* key : {"RepCampaign", "VS", "Start", "Back"}) k.Plain(key);
        k.Table("Errors");
        for (const char* key : {"ResetCampaign", "AreYouSure"}) k.Plain(key);
        // The ad dialog: fixed texts, the sponsor line's parts (arguments of "%s %s %s %s"), the
        // details button, and the action dialogs' refusals.
        k.Table("CreateAdWnd");
        for (const char* key : {"WindowTitle", "AdTypeTitle", "IssueTitle", "SubjectTitle", "IFavor", "IOppose",
                                "OpFavor", "OpOppose", "Cost", "Stamina", "Initial", "Monthly", "Effect", "Cancel",
                                "Create", "CharacteristicBonuses", "CharismaBonus", "ComelinessBonus",
                                "CredibilityBonus"})
            k.Plain(key);
        k.Literal("EndorseMessagePart1");
        k.Literal("EndorseMessagePart2");
        k.Table("Errors");
        for (const char* key : {"ErrorAction", "ChooseAdIssue", "ChooseSpeechIssue", "ActionRefused"}) k.Plain(key);
        // The speech dialog.
        k.Table("CampaignWnd");
        for (const char* key : {"ScreenTitle", "IssuesTitle", "SubjectTitle", "IFavor", "IOppose", "OpFavor", "OpOppose",
                                "CostTitle", "StaminaTitle", "EffectTitle", "Cancel", "GiveSpeech",
                                "CharacteristicBonuses", "CharismaBonus", "ComelinessBonus", "CredibilityBonus"})
            k.Plain(key);
        // The fund-raising dialog; its donors' line takes the state's name.
        k.Table("FundRaisingWnd");
        for (const char* key : {"ScreenTitle", "ApprovalTitle", "AbilityTitle", "FundsRaisedTitle", "NoFundsRaised",
                                "FundsTitle", "Cancel", "StartFundRaiser", "OK", "Close", "Stamina", "VisitsTitle",
                                "Details"})
            k.Plain(key);
        k.Tagged("AwarenessTitle");
        k.Table("FundraisingWnd");
        k.Format("StateVoters", {T});
        // The build dialog (the title's parts are arguments of "%s %s %s").
        k.Table("BuildHeadquartersWnd");
        for (const char* key : {"WindowTitle_Build", "WindowTitle_Headquarters"}) k.Literal(key);
        for (const char* key : {"TypeOne", "TypeTwo", "TypeThree", "Description", "ConsultingOfficeDescription",
                                "OutreachCenterDescription", "Expense", "Stamina", "Cash", "WarChest", "Cancel", "Build"})
            k.Plain(key);
        k.Tagged("HeadquartersDescription");
        for (const char* kind : {"HQ", "CO", "OC"})
            for (int level = 1; level <= 3; ++level) k.Plain(Fmt("%sL%dName", kind, level));
        // The headquarters dialog (the upgrade word is the title's prefix).
        k.Table("HeadquartersWnd");
        for (const char* key : {"WindowHQ", "WindowCO", "WindowOC", "Expense", "ExpenseMaxed", "Stamina", "Cash",
                                "Cancel", "Upgrade", "UpgradeDetails", "StructureDetails", "WeeklyExpense", "Awareness",
                                "AwarenessNone"})
            k.Plain(key);
        k.Literal("WindowUpgrade");
        for (int level = 1; level <= 3; ++level) {
            k.Plain(Fmt("L%dHQAwareness", level));
            k.Plain(Fmt("L%dOCAwareness", level));
        }

        // The end-of-game summary: labels, the winner line and the story's paragraphs (the local
        // candidate's last name, then the opponent's), all with their tags replaced.
        k.Table("EndGameSummary");
        for (const char* key : {"PartyTicket", "ResultsTitle", "ElectoralVotesTitle", "PopularVoteTitle", "DifficultyTitle",
                                "SpeedTitle", "ScoreTitle", "PollsBtn", "MapBtn", "MenuBtn", "CampaignBtn"})
            k.Plain(key);
        for (const char* key : {"PlayerWins", "PlayerConcedes", "WinEWinP", "WinELoseP", "LoseEWinP", "LoseELoseP"})
            k.Format(key, {T}, true);
        for (const char* key : {"WinnerLessCapital", "WinnerMoreCapital", "LoserMoreCapital", "LoserLessCapital",
                                "WinnerLessMoney", "WinnerMoreMoney", "LoserMoreMoney", "LoserLessMoney"})
            k.Format(key, {T, T}, true);
        // The exit poll and poll projection.
        k.Table("ExitPollWnd");
        for (const char* key : {"WindowTitle", "QuellhamTitle", "ElectoralVotes", "PopularVote", "MoneySpent",
                                "PolticalCapitalSpent", "PRCloutSpent", "IssueTitle", "IssueDetails", "AllTitle", "Back"})
            k.Plain(key);

        return k;
    }();
    return list.Keys();
}

bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

std::string Label(const Expected& e) { return e.table + "." + e.key; }

// Plausible values of every tag, long ones, so length limits are tested against real texts.
bool SampleTag(const BXString& name, BXString& value)
{
    for (const std::string& tag : kTagNames) {
        if (std::equal(tag.begin(), tag.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            value = "Independent Citizens Alliance";
            return true;
        }
    }
    return false;
}

FormatArg SampleArg(Kind kind, size_t index)
{
    switch (kind) {
    case Kind::Integer: return FormatArg(static_cast<int>(-40 - static_cast<int>(index)));
    case Kind::Unsigned: return FormatArg(40u + static_cast<unsigned>(index));
    case Kind::Real: return FormatArg(4.5);
    case Kind::Text: break;
    }
    return FormatArg(BXString("Bartholomew Featherstonehaugh-") + char('A' + index));
}

bool Format(const BXString& text, const std::vector<FormatArg>& args, BXString& out)
{
    // The formatter takes its arguments as a list written at the call site; tables here have at most four.
    const TextFormatter::TagLookup tags = SampleTag;
    switch (args.size()) {
    case 0: return TextFormatter::Format(text, {}, out, tags);
    case 1: return TextFormatter::Format(text, {args[0]}, out, tags);
    case 2: return TextFormatter::Format(text, {args[0], args[1]}, out, tags);
    case 3: return TextFormatter::Format(text, {args[0], args[1], args[2]}, out, tags);
    case 4: return TextFormatter::Format(text, {args[0], args[1], args[2], args[3]}, out, tags);
    }
    ADD_FAILURE() << "too many arguments";
    return false;
}

bool Check(const BXString& text, const std::vector<Kind>& k)
{
    switch (k.size()) {
    case 0: return TextFormatter::Check(text, {});
    case 1: return TextFormatter::Check(text, {k[0]});
    case 2: return TextFormatter::Check(text, {k[0], k[1]});
    case 3: return TextFormatter::Check(text, {k[0], k[1], k[2]});
    case 4: return TextFormatter::Check(text, {k[0], k[1], k[2], k[3]});
    }
    ADD_FAILURE() << "too many arguments";
    return false;
}

class StringKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_tables = new StringTableManager();
        s_loaded = SUCCEEDED(s_tables->LoadTables(Pattern().c_str()));
    }
    static void TearDownTestSuite()
    {
        delete s_tables;
        s_tables = nullptr;
    }
    static std::filesystem::path Folder() { return bxtest::contentDir() / "Data" / "English"; }
    static std::string Pattern() { return (Folder() / "*.str").string(); }

    // The text of a key, or null when it is missing.
    static const char* Text(const Expected& e) { return s_tables->GetString(e.table.c_str(), e.key.c_str(), true); }

    static StringTableManager* s_tables;
    static bool s_loaded;
};

StringTableManager* StringKeysTest::s_tables = nullptr;
bool StringKeysTest::s_loaded = false;

TEST_F(StringKeysTest, EveryTableFileParses)
{
    ASSERT_TRUE(s_loaded) << Pattern();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        if (entry.path().extension() != ".str") continue;
        ++files;
        StringTableManager one;
        EXPECT_TRUE(SUCCEEDED(one.LoadFile(entry.path().string().c_str()))) << entry.path();
        EXPECT_GT(one.GetStringCount(), 0u) << entry.path();
    }
    EXPECT_GT(files, 0);

    // The shell names the folder Windows-style, relative to the installation folder.
    StringTableManager shell;
    const std::string windowsPattern = bxtest::contentDir().string() + "\\Data\\English\\*.str";
    ASSERT_TRUE(SUCCEEDED(shell.LoadTables(windowsPattern.c_str()))) << windowsPattern;
    EXPECT_EQ(shell.GetStringCount(), s_tables->GetStringCount());
}

TEST_F(StringKeysTest, EveryKeyTheGameReadsIsPresent)
{
    ASSERT_TRUE(s_loaded);
    std::set<std::string> tables;
    std::vector<std::string> missing;
    for (const Expected& e : ExpectedKeys()) {
        tables.insert(e.table);
        const char* text = Text(e);
        if (text == nullptr || *text == 0) missing.push_back(Label(e));
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " keys missing";
    for (const std::string& m : missing) ADD_FAILURE() << "missing " << m;
    for (const std::string& table : tables) EXPECT_TRUE(s_tables->HasTable(table.c_str())) << table;
    // Keys are listed once; a repeated entry would hide a gap in a family.
    std::set<std::string> seen;
    for (const Expected& e : ExpectedKeys())
        EXPECT_TRUE(seen.insert(StringTableManager::FoldName(Label(e))).second) << "listed twice: " << Label(e);
    RecordProperty("tables", static_cast<int>(tables.size()));
    RecordProperty("keys", static_cast<int>(ExpectedKeys().size()));
}

TEST_F(StringKeysTest, FormatsAcceptTheirCallersArguments)
{
    ASSERT_TRUE(s_loaded);
    for (const Expected& e : ExpectedKeys()) {
        const char* text = Text(e);
        if (text == nullptr) continue;
        if (!e.format) {
            // Shown without formatting: a '%' would reach the screen as written.
            if (!e.literal) EXPECT_EQ(std::string(text).find('%'), std::string::npos) << Label(e) << ": " << text;
            continue;
        }
        std::vector<FormatArg> args;
        for (size_t i = 0; i < e.args.size(); ++i) args.push_back(SampleArg(e.args[i], i));
        EXPECT_TRUE(Check(text, e.args)) << Label(e) << ": " << text;
        BXString out;
        ASSERT_TRUE(Format(text, args, out)) << Label(e) << ": " << text;
        // Every argument shows: no conversion hides or truncates a value.
        for (const FormatArg& arg : args) {
            const std::string shown = arg.GetKind() == Kind::Text ? arg.GetText() : std::to_string(arg.GetInteger());
            EXPECT_NE(out.find(shown), BXString::npos) << Label(e) << " loses " << shown << ": " << out;
        }
        if (e.maxLength > 0) {
            EXPECT_LE(out.size(), e.maxLength) << Label(e) << " would be cut: " << out;
        }
    }
}

TEST_F(StringKeysTest, TagsAreKnownAndOnlyWhereReplaced)
{
    ASSERT_TRUE(s_loaded);
    for (const Expected& e : ExpectedKeys()) {
        const char* found = Text(e);
        if (found == nullptr) continue;
        const std::string text = found;
        if (!e.tags) {
            // Shown or inserted as it is (an argument's tags are never replaced).
            EXPECT_EQ(text.find_first_of("<>"), std::string::npos) << Label(e) << ": " << text;
            continue;
        }
        for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1)) {
            const size_t close = text.find('>', open);
            ASSERT_NE(close, std::string::npos) << Label(e) << ": unclosed tag in " << text;
            BXString value;
            EXPECT_TRUE(SampleTag(text.substr(open + 1, close - open - 1), value))
                << Label(e) << ": unknown tag " << text.substr(open, close - open + 1);
        }
    }
}

TEST_F(StringKeysTest, NewsUsesOnlyItsGeneratorsTokens)
{
    ASSERT_TRUE(s_loaded);
    int checked = 0;
    for (const Expected& e : ExpectedKeys()) {
        if (e.table != "NewsItems") continue;
        const char* found = Text(e);
        if (found == nullptr) continue;
        ++checked;
        const std::string text = found;
        // A token is a run of capitals and digits; words of six or more such characters are taken as tokens.
        for (size_t i = 0; i < text.size();) {
            size_t j = i;
            while (j < text.size() && (IsUpper(text[j]) || std::isdigit(static_cast<unsigned char>(text[j])))) ++j;
            const std::string word = text.substr(i, j - i);
            const bool letters = std::any_of(word.begin(), word.end(), IsUpper);
            if (word.size() >= 6 && letters) {
                EXPECT_TRUE(e.tokens->count(word)) << Label(e) << ": " << word << " is not filled in";
            }
            i = j == i ? i + 1 : j;
        }
    }
    EXPECT_GT(checked, 200);
}

TEST_F(StringKeysTest, WordsCallersCompareOrUseAsNames)
{
    ASSERT_TRUE(s_loaded);
    // Pronouns are chosen by comparing the gender word with "Male" exactly.
    EXPECT_STREQ(s_tables->GetString("Common", "Male"), "Male");
    EXPECT_STRNE(s_tables->GetString("Common", "Female"), "Male");
    // The save names become file names.
    for (const char* key : {"AutoSave", "PreviousAutoSave", "EndGameSave", "QuickSave"}) {
        const std::string name = s_tables->GetString("SaveGame", key);
        EXPECT_EQ(name.find_first_of("\\/:*?\"<>|. "), std::string::npos) << key << ": " << name;
    }
    EXPECT_EQ(std::string(s_tables->GetString("SnapshotPopupWnd", "FileName")).find_first_of("\\/:*?\"<>|"),
              std::string::npos);
    // The party defaults differ, so news and tags can tell the parties apart.
    std::set<std::string> parties;
    for (const char* key : {"DefaultParty0", "DefaultParty1", "DefaultParty2"})
        parties.insert(s_tables->GetString("Common", key));
    EXPECT_EQ(parties.size(), 3u);
}

TEST_F(StringKeysTest, ConnectionFailureShowsBothPorts)
{
    ASSERT_TRUE(s_loaded);
    for (const char* key : {"FailedConnect", "TidewellFailedConnect"}) {
        BXString out;
        ASSERT_TRUE(TextFormatter::Format(s_tables->GetString("Errors", key), {6000, 60000u}, out)) << key;
        EXPECT_NE(out.find("6000"), BXString::npos) << out;
        EXPECT_NE(out.find("60000"), BXString::npos) << out;
    }
}

} // namespace
