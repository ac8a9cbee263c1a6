// Custom candidate transfer between two processes: the guest sends its user-made candidate over
// the engine's loopback test double, the host checks the records as the receipt does and stores
// them under its match folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/campaign/CustomCandidateTransfer.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/GameMessageReceipt.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/net/SocketEngine.h"
#include "tests/support/TempDir.h"


namespace fs = std::filesystem;

namespace {

// Passes one custom candidate between two real processes and checks what the receiving side
// stores. The host test opens a loopback listener and starts this program again as the guest,
// handing it the port through an environment variable. The guest writes its candidate files, loads
// the candidate, sends it and then sends the control word "sent". Only after that word does the
// host process its packets, which run through HostPacket into the receipt functions and leave
// their outcome in g_hostLog. The host ends with "bye", which the guest waits for before it shuts
// down.
constexpr int kBoundMs = 20000;   // an upper bound only: each step waits for its own frame
constexpr const char* kPortVariable = "BX_TRANSFER_GUEST_PORT";

// Tells the game's senders that this process is the guest of a network game, so what they send
// goes out through the given engine. The engine is borrowed and must outlive the route.
class GuestRoute : public IGameMessageRoute {
public:
    explicit GuestRoute(CMultiplayerEngine* engine) : m_engine(engine) {}
    bool IsMultiplayer() const override { return true; }
    bool IsHost() const override { return false; }
    CMultiplayerEngine* GetMultiplayerEngine() const override { return m_engine; }
    HWND GetMainWindowHandle() const override { return nullptr; }

private:
    CMultiplayerEngine* m_engine;
};

// What the host's packet callback did with each record, in order of arrival.
std::vector<std::string> g_hostLog;

// Takes the record from behind the packet's first five bytes, so a packet of 25 bytes holds a
// record of 20. A null packet returns 0; whatever else arrives returns 1, even when it is dropped
// or refused. Packets that are too short or of another type leave no log entry, while a record
// that fails reading or the peer check is logged with its reason.
int HostPacket(const MultiplayerPacket* packet)
{
    if (!packet || packet->length < 5 || packet->data[0] != kPacketGenericGameData) return packet ? 1 : 0;
    const uint8_t* record = packet->data + 5;
    const size_t length = packet->length - 5;
    GameMessage message;
    std::string why;
    if (!ReadGameMessage(record, length, message, &why) || !CheckPeerGameMessage(message, true, packet->fromHost, &why)) {
        g_hostLog.push_back("dropped: " + why);
        return 1;
    }
    bool stored = false;
    switch (message.identifier) {
    case GAMEMSG_CUSTOMPORTRAIT_REQUEST: stored = ReceivePortrait(record, length, true); break;
    case GAMEMSG_CUSTOMCONFIG_REQUEST: stored = ReceiveConfig(record, length, true); break;
    case GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST: stored = ReceiveCandidateFile(record, length, true); break;
    default: break;
    }
    g_hostLog.push_back(std::string(GetGameMessageName(message.identifier)) + (stored ? " stored" : " refused"));
    return 1;
}

std::string Png()
{
    // The explicit length of 16 keeps the zero bytes, at which a plain C string would end: 8 bytes
    // of signature, 4 of chunk length and 4 of chunk name. With the 200 filler bytes the picture
    // is 216 bytes long.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    return bytes + std::string(200, '\x07');
}

void UseMachineFolders(const bxtest::TempDir& dir)
{
    // The folders come first because the match's folder, user/Received/NetMatch, lies below the
    // user folder set here. Each process passes its own temporary directory, so the two sides
    // share no files.
    contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
    InstallContentFactories();
    CCandidateFileList::Create();
    BeginCustomCandidateMatch("NetMatch");
}

} // namespace

// The guest's part; runs only in the process the host test starts.
TEST(TransferNet, GuestProcess)
{
    const char* port = std::getenv(kPortVariable);
    // In an ordinary run of the whole suite the variable is not set, and the test skips itself
    // instead of trying to connect.
    if (!port) GTEST_SKIP() << "runs as the guest process of TransferNet.GuestSendsItsCandidateToTheHost";
    const int socket = ConnectToLoopback(static_cast<uint16_t>(std::atoi(port)));
    ASSERT_GE(socket, 0);
    SocketEngine engine(socket, true);
    GuestRoute route(&engine);
    SetGameMessageRoute(&route);
    bxtest::TempDir dir;
    UseMachineFolders(dir);
    const std::string xml =
        "<PresidentialCandidates><Candidate InternalName=\"NetCand\"><FirstName>Nell</FirstName>"
        "<Image>Gfx\\Candidates\\NetCand.png</Image><Config>NetCand</Config><Custom>true</Custom>"
        "</Candidate></PresidentialCandidates>";
    const fs::path file = dir.write("user/Candidates/NetCand.candidatexml", xml);
    dir.write("user/Gfx/Candidates/NetCand.png", Png());
    dir.write("user/Candidates/Configs/NetCand.candidatecfgxml",
              "<C><CandidateConfig InternalName=\"NetCand\"><Gender>1</Gender></CandidateConfig></C>");
    ASSERT_EQ(CCandidateFileList::Get()->LoadCandidateFile(file.string().c_str()), 1);

    // A true result alone does not prove that anything was sent, as an unknown name also gives
    // true. The proof is the host's log.
    EXPECT_TRUE(SendCustomCandidateByName("NetCand"));
    ASSERT_TRUE(engine.SendControl("sent"));
    std::string control;
    // Waiting here keeps the guest's socket and temporary folder alive until the host has finished
    // its checks.
    ASSERT_TRUE(engine.WaitControl(control, kBoundMs));
    EXPECT_EQ(control, "bye");
    SetGameMessageRoute(nullptr);
    CCandidateFileList::Destroy();
}

TEST(TransferNet, GuestSendsItsCandidateToTheHost)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    // The guest: this test program again, running only its guest test.
    const int child = SpawnSelfAsPeer("TransferNet.GuestProcess", kPortVariable, port);
    ASSERT_GT(child, 0);

    const int socket = AcceptOne(listener, kBoundMs);
    close(listener);
    ASSERT_GE(socket, 0);
    {
        SocketEngine engine(socket, false);
        engine.SetPacketCallback(HostPacket);
        bxtest::TempDir dir;
        UseMachineFolders(dir);

        std::string control;
        ASSERT_TRUE(engine.WaitControl(control, kBoundMs));
        EXPECT_EQ(control, "sent");
        // The guest sends "sent" after its three records, so by now they are there to be
        // processed. The comparison below covers their order as well as their results.
        engine.ProcessPackets();
        EXPECT_EQ(g_hostLog, (std::vector<std::string>{"GAMEMSG_CUSTOMPORTRAIT_REQUEST stored",
                                                       "GAMEMSG_CUSTOMCONFIG_REQUEST stored",
                                                       "GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST stored"}));
        classCandidateFromFile* received = CCandidateFileList::Get()->FindCandidate("NetCand");
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(received->GetFirstName(), "Nell");
        EXPECT_TRUE(IsReceivedCandidateFile(received->GetSourceFile().c_str()));
        EXPECT_FALSE(FindReceivedPortrait(received->GetImagePath().c_str()).empty());
        EXPECT_FALSE(FindReceivedConfig(received->GetConfig().c_str()).empty());
        // FindCandidate hands out a reference that the caller gives back, here before the list
        // itself is destroyed.
        received->Release();
        EXPECT_EQ(bxtest::readFile(dir / "user/Received/NetMatch/Gfx/Candidates/NetCand.png"), Png());
        EXPECT_TRUE(engine.SendControl("bye"));
        CCandidateFileList::Destroy();
    }
    std::string why;
    // Checked outside the block, once the host's engine and folders are gone, so that a failure on
    // the guest's side also fails this test.
    EXPECT_TRUE(PeerEndedCleanly(child, kBoundMs, why)) << why;
}
