// The client-thread session of the in-process connection tests and the fuzz target.
#include "tests/client/multiplayer/ClientThreadSession.h"

#include <chrono>
#include <thread>

#include "client/multiplayer/ConnectionManager.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "platform/raknet/RakClock.h"
#include "platform/win32/WinSock2.h"

namespace clientthread {
namespace {

// Never destroyed: a session left running at exit keeps its client thread waiting on them.
std::mutex& g_lock = *new std::mutex;
// Signals in both directions: work or release to the client thread, completion back to Run. Each
// wait therefore tests its own condition.
std::condition_variable& g_changed = *new std::condition_variable;
// Points to the caller's function without copying it, which holds because Run does not return
// until Pass is finished with it.
const std::function<void()>* g_work = nullptr;
bool g_done = false;
bool g_release = false;

// The pass holds the client thread until the session ends, running the work it is given.
void Pass()
{
    // The lock is given up only while waiting, so the work runs with g_lock held. Work must not
    // call Run or end the session: the mutex is not recursive and the thread would block on
    // itself.
    std::unique_lock<std::mutex> hold(g_lock);
    for (;;) {
        g_changed.wait(hold, [] { return g_work != nullptr || g_release; });
        if (g_work) {
            (*g_work)();
            // Cleared before the next wait, or the same work would run again.
            g_work = nullptr;
            g_done = true;
            g_changed.notify_all();
        }
        // Tested after the work, so work handed over before the release is still done.
        if (g_release) return;
    }
}

// A loopback port nobody listens at: the facilitator that never answers.
uint16_t SilentPort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is 0, so the system picks a free one; getsockname then tells which.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    WSACleanup();
    return ntohs(address.sin_port);
}

} // namespace

Session::Session(int32_t hostID, bool queued) : m_client(std::make_unique<QPL_CLIENT>())
{
    auto character = std::make_unique<CQPL_PlayerData>();
    character->PlayerID = 1;
    character->TitleID = 5;
    character->GameID = 9;
    character->PlayerName = u"Tester";
    m_client->Characters().push_back(std::move(character));
    // Looks the character up by its PlayerID, so it has to be in the list by now.
    m_client->SelectCharacterById(1);
    {
        std::lock_guard<std::recursive_mutex> hold(m_client->PlayersLock());
        m_client->CurrentGame().GameID = 9;
        m_client->CurrentGame().HostPlayerID = hostID;
    }
    if (queued) m_client->SetQuickStartQueued(1);
    SetQPLClient(m_client.get());
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The previous session left this true, and the new pass would return at once without doing
        // any work.
        g_release = false;
    }
    // Other programs of the suite bind the default NAT ports at the same time: take any port.
    HKEY key = nullptr;
    DWORD off = 0;
    // If the key cannot be opened, the session goes on with the setting as it stands.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\Norvask", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(key, u"EnableDefaultNATPorts", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
        RegCloseKey(key);
    }
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    // The pass and the facilitator address are set before the start, so the client thread finds
    // both in place.
    manager.SetConnectionPass(&Pass);
    SetConnectionManagerFacilitator("127.0.0.1", SilentPort());
    m_started = InitializeMultiplayerClient(0) != 0;
}

Session::~Session()
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Pass returns only on this flag, so it is set before the wait for the session to end.
        g_release = true;
        g_changed.notify_all();
    }
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    manager.StopMultiplayerClient(kStopUserQuit);
    // Waits at most about ten seconds (1000 times 10 ms), then goes on even if the session still
    // runs.
    for (int i = 0; i < 1000 && manager.IsSessionRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    manager.SetConnectionPass(nullptr);
    // m_client is destroyed after this body, so the global pointer is taken back while the object
    // still exists.
    SetQPLClient(nullptr);
}

void Session::Run(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> hold(g_lock);
    // Reset under the same lock that hands over the work; a true left by the last Run would end
    // the wait below at once.
    g_done = false;
    g_work = &work;
    g_changed.notify_all();
    g_changed.wait(hold, [] { return g_done; });
}

MultiplayerPacket Session::FromFacilitator(const RakNet::BitStream& data)
{
    MultiplayerPacket packet;
    packet.data = data.GetData();
    packet.length = static_cast<uint32_t>(data.GetNumberOfBytesUsed());
    // With no engine the sender address keeps its default.
    if (CMultiplayerEngine* engine = QPLConnectionManager::Instance().GetEngine())
        packet.senderAddress = engine->GetServerAddress();
    packet.systemSlot = 0;
    return packet;
}

MultiplayerPacket Session::FromPeer(const RakNet::BitStream& data, const char* address, uint16_t port,
                                    const RakNet::RakNetGUID& guid)
{
    MultiplayerPacket packet;
    packet.data = data.GetData();
    packet.length = static_cast<uint32_t>(data.GetNumberOfBytesUsed());
    packet.senderAddress = RakNet::SystemAddress(address, port);
    packet.senderGuid = guid;
    // Every peer gets slot 1, so address and guid are what tell two peers apart.
    packet.systemSlot = 1;
    return packet;
}

RakNet::BitStream Message(uint8_t id, std::initializer_list<uint32_t> fields)
{
    RakNet::BitStream out;
    // The casts fix the widths written: 1 byte, 8 bytes of time, then the id at index 9. Two
    // fields make 1 + 8 + 1 + 8 = 18 bytes.
    out.Write(static_cast<uint8_t>(25));
    out.Write(static_cast<uint64_t>(RakNet::GetTime()));
    out.Write(id);
    for (uint32_t f : fields) out.Write(f);
    return out;
}

} // namespace clientthread
