// The index of configuration files: rebuilt from the installation's and the user's folders, and
// joined by the configurations a peer sends in a match, so that the peer's custom candidate
// wears the look it was made with, also over a cached one of the same name; the game's own
// figures name their files by path and keep the installation's look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/campaign/CustomCandidateTransfer.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateFileListener.h"
#include "game/candidate/CCandidateManager.h"
#include "game/shell/GameMessages.h"
#include "tests/game/candidate/CandidateFixture.h"
#include "tests/game/content/ContentStandIns.h"

using candidatetest::CandidateFixture;

namespace {

std::vector<uint8_t> ConfigRecord(const std::string& file, const std::string& contents)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_CUSTOMCONFIG, message);
    auto& payload = std::get<FileTransferPayload>(message.payload);
    payload.path = file;
    payload.kind = 2;
    payload.sendingPlayer = 1;   // the guest, to us the host
    payload.contents.assign(contents.begin(), contents.end());
    return WriteGameMessage(message);
}

std::string Look(const std::string& name, const char* sex, const char* head)
{
    return "<?xml version=\"1.0\"?>\n<CandidateConfigs><CandidateConfig InternalName=\"" + name + "\"><Sex>" + sex +
           "</Sex><Head>" + head + "</Head></CandidateConfig></CandidateConfigs>\n";
}

std::string HeadOf(CCandidateConfig* config)
{
    CCandidateElement* head = config ? config->GetPartElement(CCandidateConfig::kHead) : nullptr;
    std::string name = head ? head->GetName() : "";
    if (head) head->Release();
    return name;
}

class Recorder : public IReceivedCandidateFileListener {
public:
    void OnPortraitReceived(const std::string& name, const std::string&) override { heard.push_back("portrait " + name); }
    void OnConfigReceived(const std::string& name, const std::string&) override { heard.push_back("config " + name); }
    std::vector<std::string> heard;
};

class ReceivedConfigs : public CandidateFixture {
protected:
    void SetUp() override
    {
        CandidateFixture::SetUp();
        contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
        BeginCustomCandidateMatch("Match1");
        LoadCatalogue();
    }
    void TearDown() override
    {
        CCandidateFileListener::Instance().SetNext(nullptr);
        EndCustomCandidateMatch();
        CandidateFixture::TearDown();
    }
};

TEST_F(ReceivedConfigs, APeersConfigurationIsIndexedAndReplacesACachedOneOfItsName)
{
    // Our own "ZedQuill", already read once and cached.
    RegisterCandidateDataFile(dir.write("ZedQuill.candidatecfgxml", Look("ZedQuill", "M", "HeadM")).string().c_str());
    CCandidateConfig* ours = GetCandidateConfigFromFile("ZedQuill");
    ASSERT_EQ(HeadOf(ours), "HeadM");
    ours->Release();

    Recorder next;
    CCandidateFileListener::Instance().SetNext(&next);
    const std::vector<uint8_t> record = ConfigRecord("ZedQuill.candidatecfgxml", Look("ZedQuill", "F", "HeadF"));
    ASSERT_TRUE(ReceiveConfig(record.data(), record.size(), true));

    const char* indexed = FindCandidateDataFile("ZedQuill");
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(std::string(indexed), FindReceivedConfig("ZedQuill"));
    EXPECT_TRUE(IsReceivedCandidateFile(indexed));
    CCandidateConfig* theirs = GetCandidateConfigFromFile("ZedQuill");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->GetGender(), 1);
    EXPECT_EQ(HeadOf(theirs), "HeadF");
    theirs->Release();
    EXPECT_EQ(next.heard, std::vector<std::string>{"config ZedQuill"});   // the next listener hears it too

    // A refused configuration changes nothing.
    const std::vector<uint8_t> other = ConfigRecord("ZedQuill.candidatecfgxml", Look("Somebody", "M", "HeadM"));
    EXPECT_FALSE(ReceiveConfig(other.data(), other.size(), true));
    CCandidateConfig* still = GetCandidateConfigFromFile("ZedQuill");
    EXPECT_EQ(HeadOf(still), "HeadF");
    if (still) still->Release();
    EXPECT_EQ(next.heard.size(), 1u);

    // A peer's file named like a configuration the game ships is stored but never worn.
    dir.write("install/Data/Configs/Agent_Operative.candidatecfgxml", Look("Agent_Operative", "M", "HeadM"));
    RefreshCandidateConfigIndex();
    const std::vector<uint8_t> stock =
        ConfigRecord("agent_operative.candidatecfgxml", Look("agent_operative", "F", "HeadF"));
    EXPECT_TRUE(ReceiveConfig(stock.data(), stock.size(), true));
    CCandidateConfig* agent = GetCandidateConfigFromFile("Agent_Operative");
    EXPECT_EQ(HeadOf(agent), "HeadM");
    if (agent) agent->Release();
    EXPECT_NE(Log().find("Received configuration agent_operative not used"), std::string::npos) << Log();
}

TEST_F(ReceivedConfigs, TheIndexIsRebuiltFromStockUserAndReceivedConfigurations)
{
    dir.write("install/Data/Configs/Stock.candidatecfgxml", Look("Stock", "M", "HeadM"));
    dir.write("install/Data/Configs/Mine.candidatecfgxml", Look("Mine", "M", "HeadM"));
    dir.write("install/Data/Configs/Notes.xml", "<x/>");
    dir.write("user/Candidates/Configs/Mine.candidatecfgxml", Look("Mine", "F", "HeadF"));
    dir.write("user/Candidates/Configs/Deeper/Hidden.candidatecfgxml", Look("Hidden", "F", "HeadF"));
    RegisterCandidateDataFile(dir.write("Stale.candidatecfgxml", Look("Stale", "M", "HeadM")).string().c_str());
    const std::vector<uint8_t> record = ConfigRecord("Peer.candidatecfgxml", Look("Peer", "F", "HeadF"));
    ASSERT_TRUE(ReceiveConfig(record.data(), record.size(), true));

    RefreshCandidateConfigIndex();
    const struct {
        const char* name;
        const char* head;   // null: not indexed
    } cases[] = {{"Stock", "HeadM"}, {"STOCK", "HeadM"}, {"Mine", "HeadF"}, {"Peer", "HeadF"},
                 {"Notes", nullptr}, {"Hidden", nullptr}, {"Stale", nullptr},
                 // A name with folders is the installation's file at that path, never the user's
                 // or a peer's of the same name.
                 {"Data/Configs/Mine.candidatecfgxml", "HeadM"}, {"\\data\\configs\\MINE", "HeadM"},
                 {"Data/Configs/Stock", "HeadM"}, {"Candidates/Configs/Mine", nullptr}, {"Configs/Mine", nullptr},
                 {"Data/Configs/Peer.candidatecfgxml", nullptr}, {"Data/Configs/Mine/Mine", nullptr},
                 {"Data/../install/Data/Configs/Stock", nullptr}, {"Data/Configs/Notes.xml", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetCandidateConfigFile(c.name);
        CCandidateConfig* config = GetCandidateConfigFromFile(c.name);
        if (!c.head) {
            EXPECT_EQ(FindCandidateDataFile(c.name), nullptr);
            EXPECT_EQ(config, nullptr);
            continue;
        }
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(HeadOf(config), c.head);
        config->Release();
    }
    // Once the match is over its files stay on disk but leave the index.
    EndCustomCandidateMatch();
    RefreshCandidateConfigIndex();
    EXPECT_EQ(FindCandidateDataFile("Peer"), nullptr);
    EXPECT_NE(FindCandidateDataFile("Mine"), nullptr);
}

} // namespace
