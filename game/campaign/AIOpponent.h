// The computer opponent's decisions: its generator, its week state machine and the scorings it
// uses to pick states, ads, structures, endorsements and activists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MAP_ICON_DATA;
using GameMessageIcon = MAP_ICON_DATA;
struct IconMovePayload;
struct NewAdPayload;
class classPlayer;
class classWorld;

// The opponent's own 15-bit generator (the game's formula), seeded from the world-setup seed so
// that a campaign replays the same decisions. Its draws never touch the game's shared generator.
class AIRandom {
public:
    explicit AIRandom(uint32_t seed = 1) : m_state(seed) {}
    virtual ~AIRandom() = default;
    void Seed(uint32_t seed) { m_state = seed; }
    // 0..32767.
    virtual int32_t Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int32_t>((m_state >> 16) & 0x7FFF);
    }
    // Next() % n; 0 for n <= 0 (no draw is made then).
    int32_t Mod(int32_t n) { return n > 0 ? Next() % n : 0; }

private:
    uint32_t m_state;
};

// A direct change of the computer player's values; applied on the main thread.
struct AIPlayerAdjustment {
    int32_t funds = 0;
    int32_t politicalCapital = 0;
    int32_t prClout = 0;
    int32_t stamina = 0;
    int32_t needsMoney = -1;        // -1 unchanged, else the candidate's new needs-money flag
    bool IsEmpty() const { return !funds && !politicalCapital && !prClout && !stamina && needsMoney < 0; }
};

// What the opponent does to the world. In the game every call runs on the main thread (a
// hand-over the thread waits for); tests record the calls.
class IAIActions {
public:
    virtual ~IAIActions() = default;
    // Kind 3: the target state, kind 4: the fund-raising state; -1 is "no decision" (the
    // hand-over timed out or the thread was told to stop).
    virtual int32_t RunOnMainThread(int32_t kind) = 0;
    // Requests through the game controller's builders, the thread's event as completion event;
    // true when the request was sent.
    virtual bool RequestMove(const IconMovePayload& record) = 0;
    virtual bool RequestNewAd(const NewAdPayload& record) = 0;
    virtual bool RequestHeadquarters(int32_t side, int32_t state, int32_t structureType) = 0;
    virtual bool RequestCampaignSpeech(int32_t side, int32_t targetSide, int32_t forFlag, const char* issue) = 0;
    virtual bool RequestFundRaiser(int32_t side) = 0;
    virtual bool RequestEndorsement(int32_t side, const char* name) = 0;
    virtual bool RequestHireActivist(int32_t side, int32_t state, int32_t kind) = 0;
    virtual void AdjustPlayer(const AIPlayerAdjustment& change) = 0;
    virtual void AddTicker(const std::string& line) = 0;
    virtual bool IsComputerMoveUnderWay() = 0;
    // False until the map display holds the campaign's tokens: the candidate then stays where it
    // stands and the machine goes on to its decision.
    virtual bool HasMapTokens() { return true; }
    // The map tokens of the computer's candidate and of an activist; false without one.
    virtual bool GetCandidateToken(GameMessageIcon& out) = 0;
    virtual bool GetActivistToken(int32_t activistId, GameMessageIcon& out) = 0;
    virtual void GetAnchorPosition(int32_t state, float out[3]) = 0;
};

// What the opponent asks of the map display: interview icons and question marks. Until the map
// installs its answers there are neither.
struct AIMapView {
    // True when the state holds an interview icon; slotOwner receives the owner of its forum slot.
    std::function<bool(int32_t state, int32_t& slotOwner)> interviewIcon;
    // -1 without marker, 2 with a marker where the side has no structure, else 0..2.
    std::function<int32_t(int32_t state, int32_t side)> questionMarkStatus;
};
AIMapView& GetAIMapView();

// How one state of the machine ended.
enum class AIStep { Wait, GoOn, EndWeek };

// Numbers of the machine's states.
namespace AIState {
constexpr int32_t kMove = 0, kAd = 1, kHeadquarters = 2, kSpeech = 3, kFundRaiser = 4, kChooseTarget = 5,
                  kDecide = 6, kCapital = 7, kEndorsement = 8, kConsulting = 9, kOutreach = 10, kActivist = 152;
}

// The opponent's week machine. Every read of the world happens while the caller allows it (the
// thread holds the world's read lock around RunCycle, and the actions release it while they
// wait for the main thread).
class AIOpponent {
public:
    AIOpponent(classPlayer* player, IAIActions& actions, AIRandom& random);

    // The thread's start: needs-money cleared, the start bonus of d x 200.
    void Begin();
    // The top of a cycle: the endorsement reset of week t(2). Returns true when an end-of-week
    // request is due (the thread resets its event and sends it, then calls EndWeekSent).
    bool BeginCycle();
    // The per-cycle bonus of trunc(d^1.2 x 1.2), after the end-of-week request.
    void CycleBonus();
    void EndWeekSent()
    {
        m_endWeekPending = false;
        m_candidateMoved = false;
    }
    // After the event: aggressiveness, then the current state.
    AIStep RunCycle();
    // One state alone (aggressiveness as last computed).
    AIStep RunState();

    // Aggressiveness of the week (two extra draws on rand() % 15 == 2).
    int32_t ComputeAggressiveness();
    // The cascade of state 6 for a draw x (the predicates may draw).
    int32_t Cascade(int32_t x);
    bool HeadquartersWanted();
    bool ConsultingOfficeWanted();
    bool OutreachCentreWanted();
    // The actions of the states; true when a request was sent.
    bool PlaceAd();
    bool HireActivist();
    bool MoveActivist();
    bool RequestMoveToTarget();

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetTarget() const { return m_target; }
    void SetTarget(int32_t target) { m_target = target; }
    bool IsEndWeekPending() const { return m_endWeekPending; }
    bool AreEndorsementsExhausted() const { return m_endorsementsExhausted; }
    void SetEndorsementsExhausted(bool on) { m_endorsementsExhausted = on; }
    bool AreEndorsementsAllowed() const { return m_endorsementsAllowed; }
    void SetEndorsementsAllowed(bool on) { m_endorsementsAllowed = on; }
    bool NeedsMoney() const { return m_needsMoney; }
    void SetNeedsMoney(bool on);
    int32_t GetAggressiveness() const { return m_aggressiveness; }
    void SetAggressiveness(int32_t g) { m_aggressiveness = g; }
    uint32_t GetThreshold() const { return m_threshold; }
    // The token moved last by the second activist pass (one value for the program).
    static int32_t GetLastMovedActivistToken();
    static void ResetLastMovedActivistToken();

private:
    AIStep Endorse();
    AIStep StructureRequest(int32_t type, int32_t gainAbove, int32_t gain);
    AIStep NoStructure();
    int32_t Difficulty() const;
    uint32_t Week() const;
    int32_t CurrentState() const;
    int32_t Awareness(int32_t state) const;
    uint32_t ElectoralVotes(int32_t state) const;
    int32_t StructureLevel(int32_t state) const;
    bool HasStamina(int32_t amount);
    void Adjust(const AIPlayerAdjustment& change);

    classPlayer* m_player;
    IAIActions& m_actions;
    AIRandom& m_random;
    int32_t m_side = 0;
    int32_t m_state = AIState::kChooseTarget;
    int32_t m_target = 0;
    bool m_endWeekPending = false;
    // The candidate has moved this week: its next move waits for the next week.
    bool m_candidateMoved = false;
    bool m_endorsementsExhausted = false;
    bool m_endorsementsAllowed = false;
    bool m_needsMoney = false;
    int32_t m_aggressiveness = 4;
    uint32_t m_threshold = 0;
};

// The scorings, also run on the main thread (kinds 3 and 4 of the hand-over). They read the world
// and draw from the given generator; they change nothing.
namespace AIScoring {
int32_t ChooseTargetState(classWorld& world, classPlayer& player, AIRandom& random);
int32_t ChooseFundRaisingState(classWorld& world, classPlayer& player, AIRandom& random);
int32_t ChooseActivistTarget(classWorld& world, classPlayer& player, int32_t kind, AIRandom& random);
}  // namespace AIScoring
