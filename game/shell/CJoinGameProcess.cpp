// Joining a network game's host.
#include "game/shell/CJoinGameProcess.h"

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/online/CGameSetupWnd.h"
#include "game/shell/GameStrings.h"
#include "game/shell/ShellWindowLink.h"

namespace {

constexpr int32_t kTitlePopup = 0;
constexpr uint32_t kDefaultServerPort = 6112;
constexpr uint32_t kDefaultDatabasePort = 6000;
// A count and not a flag, because one join may be destroyed after another has begun; each process
// adds at most one, tracked by its m_underWay.
int g_joinsUnderWay = 0;   // main thread only

CMultiplayerEngine* Engine()
{
    classGame* game = GetGame();
    return game ? game->GetMultiplayerEngine() : nullptr;
}

// A missing table or entry yields the key itself, so the player still gets some text.
BXString ErrorsText(const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString("Errors", key, true) : nullptr;
    return text ? BXString(text) : BXString(key);
}

} // namespace

CJoinGameProcess::CJoinGameProcess(const std::string& host, uint32_t port, const std::string& password)
    : CProcess(kProcessType), m_host(host), m_password(password)
{
    classGame* game = GetGame();
    // The caller's port comes first, then the game's setting if positive, then the default: 0 with
    // no game gives 6112.
    m_port = port != 0 ? port : (game && game->GetServerPort() > 0 ? static_cast<uint32_t>(game->GetServerPort())
                                                                   : kDefaultServerPort);
}

CJoinGameProcess::~CJoinGameProcess()
{
    // A join destroyed before it ended must still give back its count, or IsUnderWay would stay
    // true for good.
    Finish();
    // Writing through a volatile pointer keeps the compiler from dropping the wipe as stores
    // nobody reads.
    volatile char* p = m_password.data();
    for (size_t i = 0; i < m_password.size(); ++i) p[i] = 0;
}

bool CJoinGameProcess::IsUnderWay() { return g_joinsUnderWay > 0; }

// May be called repeatedly: the success and failure paths call it and the destructor calls it
// again, but only the first call after a start lowers the count.
void CJoinGameProcess::Finish()
{
    if (!m_underWay) return;
    m_underWay = false;
    --g_joinsUnderWay;
}

// The password is set before the start because it travels with the connection request. A start
// that fails is only logged here; OnUpdate counts it once it finds the engine given up or not
// started.
void CJoinGameProcess::Connect()
{
    CMultiplayerEngine* engine = Engine();
    if (!engine) return;
    engine->SetConnectionPassword(m_password);
    // A fresh client start-up: the engine's own retries and give-up flag begin anew.
    if (!engine->StartAsClient(m_host.c_str(), m_port))
        TimeStampedLogLine("Join: the engine could not start towards %s:%u", m_host.c_str(), m_port);
}

bool CJoinGameProcess::IsOwnServer(const CMultiplayerEngine& engine) const
{
    return engine.GetServerHost() == m_host && engine.GetServerAddress().GetPort() == m_port;
}

void CJoinGameProcess::OnInitialize()
{
    CProcess::OnInitialize();
    if (!m_host.empty()) {
        // Marked before Connect, so IsUnderWay already holds while the engine starts.
        m_underWay = true;
        ++g_joinsUnderWay;
        Connect();
    } else if (CMultiplayerEngine* engine = Engine()) {
        engine->Shutdown();
    }
}

void CJoinGameProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    // With no host there is nothing to try: the count goes to its limit and the update falls
    // through to Fail.
    if (m_host.empty()) m_attempts = kMaximumAttempts;
    CMultiplayerEngine* engine = Engine();

    // Tested ahead of the attempts, so that a refusal is never retried as an ordinary failed
    // connection.
    if (engine && !m_host.empty() && engine->WasPasswordRefused()) {
        Refused();
        return;
    }
    if (engine && !m_host.empty() && engine->IsConnectedToServer(FALSE)) {
        // The controller's connection handling took the guest's side; the room opens once.
        classGame* game = GetGame();
        CGameSetupWnd* room = FindGameSetupWnd();
        if (game && !(room && room->IsShown())) game->OpenGameSetup();
        Finish();
        Kill();
        return;
    }
    // The connection after NAT traversal took the engine over (another server address): the
    // join waits for it instead of starting over, which would drop it.
    if (engine && !m_host.empty() && engine->IsStarted() && !IsOwnServer(*engine) && engine->IsConnectedToServer(TRUE))
        return;
    if (m_attempts < kMaximumAttempts) {
        // Without an engine nothing ever ends: the attempts run out at once. An attempt under
        // way (the engine's own retries included) is waited for.
        if (!engine) {
            m_attempts = kMaximumAttempts;
        } else if (engine->HasGivenUp() || !engine->IsStarted()) {
            // Counts attempts that have ended. OnInitialize made the first connection, so ends 1
            // to 4 each start another and the fifth goes on to Fail: five connections in all.
            ++m_attempts;
            if (m_attempts < kMaximumAttempts) Connect();
        }
        if (m_attempts < kMaximumAttempts) return;
    }
    Fail();
}

// The host of a private game refused the password: back to the lobby, nothing tried again.
void CJoinGameProcess::Refused()
{
    Finish();
    CMultiplayerEngine* engine = Engine();
    if (engine) {
        // The engine outlives this process, so the password is cleared there to keep it out of a
        // later connection.
        engine->SetConnectionPassword(std::string());
        engine->Shutdown();
    }
    TimeStampedLogLine("Join: %s:%u refused the game's password", m_host.c_str(), m_port);
    if (classGame* game = GetGame()) game->ReturnToLobby();
    QueueMessageBox(ErrorsText("WrongPassword").c_str(), ErrorsText("NoPasswordCaption").c_str(), kMessageBoxOk, 0, 0);
    Kill();
}

void CJoinGameProcess::Fail()
{
    Finish();
    if (CMultiplayerEngine* engine = Engine()) {
        engine->SetConnectionPassword(std::string());
        engine->Shutdown();
    }
    classGame* game = GetGame();
    const char* key = "FailedConnect";
    // A game with a window to return to goes back to the lobby and gets its own message; otherwise
    // the title popup comes up behind the general one.
    if (game && game->HasReturnWindow()) {
        game->ReturnToLobby();
        key = "TidewellFailedConnect";
    } else {
        PresentPopup(kTitlePopup, nullptr);
    }
    const uint32_t databasePort = game && game->GetDatabasePort() > 0 ? static_cast<uint32_t>(game->GetDatabasePort())
                                                                      : kDefaultDatabasePort;
    BXString text;
    // The text receives the database port first and the join's port second; if formatting fails it
    // is shown unformatted.
    if (!TextFormatter::Format(ErrorsText(key), {databasePort, m_port}, text)) text = ErrorsText(key);
    const BXString caption = ErrorsText("FailedConnectCaption");
    TimeStampedLogLine("Join: no connection to %s:%u after %u attempts", m_host.c_str(), m_port, m_attempts);
    QueueMessageBox(text.c_str(), caption.c_str(), kMessageBoxOk, 0, 0);
    Kill();
}
