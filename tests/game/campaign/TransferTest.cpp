// Custom candidate transfer: records built from files, sent in order, stored safely on receipt,
// and every kind of bad record refused without touching the user's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/CustomCandidateTransfer.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/SaveGameManager.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Exercises the sending and receiving halves of the transfer inside one process, with no network
// between them. Records come from real files through CreateGenericFileBuffer, from the senders by
// way of TestRoute and its CapturingEngine, or from Record, which can build ones that contradict
// themselves. They are then handed straight to the receipt functions, and the tests look at the
// files, the candidate list, the listener and the debug log. The current folders, match, list,
// listener and route are global state, so the fixture sets them up for each test and clears them
// afterwards, and UseUser changes which machine the test plays.
std::string Png(const std::string& tail = "pixels")
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    bytes += std::string(17, '\x01');   // width, height, depth, colour, methods, CRC
    bytes += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // The tail follows the closing chunk and serves only to tell pictures apart or to give them a
    // size. The chunks before it take 8 + 8 + 17 + 12 = 45 bytes, so the default picture has 51.
    return bytes + tail;
}

// The key serves as internal name, picture name and configuration name together, so the file name
// given to the record must match it. The extra text lands beside the candidate element, not inside
// it, which lets a test add a second candidate or a foreign element.
std::string CandidateXml(const std::string& key, const std::string& firstName = "Pat", const std::string& extra = "")
{
    return "<?xml version=\"1.0\"?>\n<PresidentialCandidates>\n"
           "<DataChecksum NoParse=\"1\"><Ignore>Image</Ignore></DataChecksum>\n"
           "<Candidate InternalName=\"" + key + "\"><FirstName>" + firstName + "</FirstName><LastName>Quill</LastName>"
           "<Image>Gfx\\Candidates\\" + key + ".png</Image><Config>" + key + "</Config><Custom>true</Custom>"
           "<PoliticalParty>1</PoliticalParty><IssueStanceMap InternalName=\"Default\"><TAXCUTS>2</TAXCUTS>"
           "</IssueStanceMap></Candidate>\n" + extra + "</PresidentialCandidates>\n";
}

std::string ConfigXml(const std::string& key)
{
    return "<?xml version=\"1.0\"?>\n<CandidateConfigs><CandidateConfig InternalName=\"" + key +
           "\"><Gender>1</Gender><Part Name=\"Head\">Head03</Part></CandidateConfig></CandidateConfigs>\n";
}

// Fills the payload directly, so name, kind, side and contents may contradict the identifier, as
// the refusal tests need. MakeGameMessage has to run first: it gives the message the payload type
// for its identifier, and std::get throws if the payload holds another type.
std::vector<uint8_t> Record(int32_t identifier, const std::string& path, int32_t kind, int32_t side,
                            const std::string& contents)
{
    GameMessage message;
    MakeGameMessage(identifier, message);
    auto& file = std::get<FileTransferPayload>(message.payload);
    file.path = path;
    file.kind = kind;
    file.sendingPlayer = side;
    file.contents.assign(contents.begin(), contents.end());
    return WriteGameMessage(message);
}

// Overwrites four bytes in place, lowest byte first: 284 (0x11C) becomes 1C 01 00 00. The vector
// must already reach offset + 4, since nothing here grows it.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every regular file below a folder, as paths relative to it.
std::vector<std::string> FilesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    // A folder that was never created counts as empty; the iterator would throw on it. Tests rely
    // on this to show that nothing was stored.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    // Directory iteration has no fixed order, so the paths are sorted to compare with a literal
    // list.
    std::sort(files.begin(), files.end());
    return files;
}

// The senders' route: a network game whose engine keeps what it is given.
class CapturingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void* data, uint32_t length, int, BOOL, int) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Keeps a copy of the bytes, so the records can be read after the sender's buffer is gone.
        // They are bare records that can go straight to the receipt functions, with no packet
        // header in front.
        sent.emplace_back(bytes, bytes + length);
        return TRUE;
    }
    std::vector<std::vector<uint8_t>> sent;
};

// Plays the guest unless a test changes the flags, which is why the captured records carry side 1.
// The engine is a member, and the cast is needed because the interface asks a const method for a
// non-const pointer.
class TestRoute : public IGameMessageRoute {
public:
    bool IsMultiplayer() const override { return multiplayer; }
    bool IsHost() const override { return host; }
    CMultiplayerEngine* GetMultiplayerEngine() const override { return const_cast<CapturingEngine*>(&engine); }
    HWND GetMainWindowHandle() const override { return nullptr; }
    bool multiplayer = true;
    bool host = false;
    CapturingEngine engine;
};

// Notes each call as "name=path", with the name lacking its extension, so a test can check both
// how often it was told and of what.
class Listener : public IReceivedCandidateFileListener {
public:
    void OnPortraitReceived(const std::string& name, const std::string& path) override { portraits.push_back(name + "=" + path); }
    void OnConfigReceived(const std::string& name, const std::string& path) override { configs.push_back(name + "=" + path); }
    std::vector<std::string> portraits, configs;
};

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseUser("host");
        InstallContentFactories();
        CCandidateFileList::Create();
        SetReceivedCandidateFileListener(&listener);
    }
    // The listener and the route are reached through global pointers to objects of this one test,
    // so both are cleared here for the next test. A test that installs a route of its own leaves
    // its removal to this method.
    void TearDown() override
    {
        SetReceivedCandidateFileListener(nullptr);
        SetGameMessageRoute(nullptr);
        EndCustomCandidateMatch();
        CCandidateFileList::Destroy();
    }
    // Switches to the user folder of another machine and starts "Match1" there; the install folder
    // stays shared. The candidate list is left as it is, so a test that wants a truly separate
    // machine must also destroy and create the list.
    void UseUser(const std::string& name)
    {
        user = dir / name;
        contenttest::UseFolders((dir / "install").string(), user.string());
        BeginCustomCandidateMatch("Match1");
    }
    // Fixed to "Match1" below the current user's folder. Tests that begin another match build its
    // path themselves.
    fs::path Match() const { return user / "Received" / "Match1"; }
    // A result that is not null carries a reference the caller must release.
    classCandidateFromFile* Find(const char* key) { return CCandidateFileList::Get()->FindCandidate(key); }

    bxtest::TempDir dir;
    fs::path user;
    Listener listener;
};

// The three kinds, each sent by the guest (side 1) and stored by the host.
TEST_F(TransferTest, EachKindRoundTripsThroughItsRecord)
{
    struct Case {
        int32_t identifier, kind;
        const char* file;
        std::string contents;
        const char* stored;
        // The last argument says whether the receiver is the host. With true, a record from side 1
        // comes from the peer and is stored; with false, it is the receiver's own and is passed
        // over.
        bool (*receive)(const uint8_t*, size_t, bool);
    };
    const Case cases[] = {
        {GAMEMSG_CUSTOMPORTRAIT_REQUEST, 1, "Zed Quill.png", Png(), "Gfx/Candidates/Zed Quill.png", ReceivePortrait},
        {GAMEMSG_CUSTOMCONFIG_REQUEST, 2, "ZedQuill.candidatecfgxml", ConfigXml("ZedQuill"),
         "Candidates/Configs/ZedQuill.candidatecfgxml", ReceiveConfig},
        {GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST, 3, "ZedQuill.candidatexml", CandidateXml("ZedQuill"),
         "Candidates/ZedQuill.candidatexml", ReceiveCandidateFile},
    };
    for (const Case& c : cases) {
        const fs::path source = dir.write(std::string("guest-home/secret-account/") + c.file, c.contents);
        std::vector<uint8_t> record;
        ASSERT_TRUE(CreateGenericFileBuffer(source.string().c_str(), c.identifier, c.kind, 1, record)) << c.file;
        // A record is 285 bytes longer than its file, so the 51 bytes of the default picture make
        // a record of 336.
        EXPECT_EQ(record.size(), c.contents.size() + 285) << c.file;
        // Only the base name travels: nothing of the sender's folders.
        const std::string pathField(reinterpret_cast<const char*>(record.data() + 8));
        EXPECT_EQ(pathField, c.file);
        // Searches the whole record, not just the path up to its terminator, so a folder name left
        // in the unused rest of the field would be found too.
        const std::string wire(record.begin(), record.end());
        EXPECT_EQ(wire.find("secret-account"), std::string::npos);

        // The receiver handles the confirmed identifier too.
        PutU32(record, 0, static_cast<uint32_t>(c.identifier + 1));
        EXPECT_TRUE(c.receive(record.data(), record.size(), true)) << c.file;
        EXPECT_EQ(bxtest::readFile(Match() / c.stored), c.contents) << c.file;
    }
    // The portrait is found by its name whatever folder the candidate's image path names.
    const std::string portrait = FindReceivedPortrait("Gfx\\Candidate_Images\\zed quill.png");
    // The lookup ignores case as well as the folder: "zed quill.png" finds the stored "Zed
    // Quill.png". The result uses the game's own path form and needs resolving before the file can
    // be read.
    EXPECT_EQ(bxtest::readFile(bx::path::Resolve(portrait)), Png());
    EXPECT_EQ(FindReceivedPortrait("Gfx\\Candidates\\Zed Quill.png"), portrait);
    // The whole name has to match; "Zed" is only the beginning of the stored one.
    EXPECT_TRUE(FindReceivedPortrait("Gfx\\Candidates\\Zed.png").empty());
    EXPECT_FALSE(FindReceivedConfig("ZEDQUILL").empty());
    ASSERT_EQ(listener.portraits.size(), 1u);
    // The first ten characters are the nine of "Zed Quill" and the equals sign; the path behind
    // them depends on the temporary folder.
    EXPECT_EQ(listener.portraits[0].substr(0, 10), "Zed Quill=");
    ASSERT_EQ(listener.configs.size(), 1u);

    classCandidateFromFile* loaded = Find("ZedQuill");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsCustom());
    EXPECT_EQ(loaded->GetFirstName(), "Pat");
    EXPECT_TRUE(IsReceivedCandidateFile(loaded->GetSourceFile().c_str()));
    loaded->Release();
    // Nothing but the three files, no temporary left behind, nothing in the user's own folders.
    EXPECT_EQ(FilesUnder(user), (std::vector<std::string>{
                                    "Received/Match1/Candidates/Configs/ZedQuill.candidatecfgxml",
                                    "Received/Match1/Candidates/ZedQuill.candidatexml",
                                    "Received/Match1/Gfx/Candidates/Zed Quill.png"}));
}

TEST_F(TransferTest, ZeroLengthFileMakesAMinimalRecordThatIsStillCheckedForContent)
{
    const fs::path empty = dir.write("empty.png", "");
    std::vector<uint8_t> record;
    ASSERT_TRUE(CreateGenericFileBuffer(empty.string().c_str(), GAMEMSG_CUSTOMPORTRAIT_REQUEST, 1, 1, record));
    EXPECT_EQ(record.size(), 285u);
    // Building the record does not look at the contents, so an empty file passes there. The
    // receipt refuses it because no bytes cannot be a PNG.
    EXPECT_FALSE(ReceivePortrait(record.data(), record.size(), true));
    EXPECT_FALSE(CreateGenericFileBuffer((dir / "missing.png").string().c_str(), 62, 1, 1, record));
    // The buffer still held the 285 bytes of the earlier record, so this shows that a failed build
    // empties it.
    EXPECT_TRUE(record.empty());
}

TEST_F(TransferTest, SendCandidateSendsPortraitConfigurationThenCandidateAndTheHostStoresThem)
{
    // The guest's machine: its own candidate, portrait and configuration in its user folder.
    UseUser("guest");
    const fs::path candidateFile = dir.write("guest/Candidates/ZedQuill.candidatexml", CandidateXml("ZedQuill"));
    dir.write("guest/Gfx/Candidates/ZedQuill.png", Png());
    dir.write("guest/Candidates/Configs/ZedQuill.candidatecfgxml", ConfigXml("ZedQuill"));
    ASSERT_EQ(CCandidateFileList::Get()->LoadCandidateFile(candidateFile.string().c_str()), 1);
    classCandidateFromFile* mine = Find("ZedQuill");
    ASSERT_NE(mine, nullptr);

    TestRoute route;
    SetGameMessageRoute(&route);
    // The same route first reports a single player game, which proves that the refusal comes from
    // that flag and not from a missing route or engine.
    route.multiplayer = false;
    EXPECT_FALSE(SendCandidate(mine));   // single player: nothing to send
    EXPECT_TRUE(route.engine.sent.empty());
    route.multiplayer = true;
    EXPECT_TRUE(SendCandidate(mine));
    mine->Release();
    ASSERT_EQ(route.engine.sent.size(), 3u);
    const int32_t ids[3] = {GAMEMSG_CUSTOMPORTRAIT_REQUEST, GAMEMSG_CUSTOMCONFIG_REQUEST,
                            GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST};
    for (int i = 0; i < 3; ++i) {
        GameMessage message;
        const auto& bytes = route.engine.sent[i];
        ASSERT_TRUE(ReadGameMessage(bytes.data(), bytes.size(), message));
        EXPECT_EQ(message.identifier, ids[i]);
        const auto& file = std::get<FileTransferPayload>(message.payload);
        EXPECT_EQ(file.kind, i == 0 ? 1 : i == 1 ? 2 : 3);
        EXPECT_EQ(file.sendingPlayer, 1);
        // The candidate names its picture with a folder, but the record carries the file name
        // alone.
        EXPECT_EQ(file.path.find_first_of("\\/"), std::string::npos) << file.path;
    }
    // A built-in candidate is not sent by name; an unknown one neither.
    EXPECT_TRUE(SendCustomCandidateByName("NoSuchCandidate"));
    EXPECT_EQ(route.engine.sent.size(), 3u);

    // The host's machine: another user folder and list.
    CCandidateFileList::Destroy();
    // The guest's list already holds this very candidate, and a receipt that finds an identical
    // one of the user's own stores no file. The fresh list makes sure that the candidate found
    // below came from the record.
    CCandidateFileList::Create();
    UseUser("host");
    const auto& sent = route.engine.sent;
    EXPECT_TRUE(ReceivePortrait(sent[0].data(), sent[0].size(), true));
    EXPECT_TRUE(ReceiveConfig(sent[1].data(), sent[1].size(), true));
    EXPECT_TRUE(ReceiveCandidateFile(sent[2].data(), sent[2].size(), true));
    classCandidateFromFile* theirs = Find("ZedQuill");
    ASSERT_NE(theirs, nullptr);
    EXPECT_FALSE(FindReceivedPortrait(theirs->GetImagePath().c_str()).empty());
    EXPECT_FALSE(FindReceivedConfig(theirs->GetConfig().c_str()).empty());
    theirs->Release();
    // The guest gets its own records back as the host's copies would be: nothing happens.
    UseUser("guest");
    // With false the receiver is the guest, and side 1 marks the record as its own. The call still
    // succeeds, since an echo is not an error, but it writes no file.
    EXPECT_TRUE(ReceivePortrait(sent[0].data(), sent[0].size(), false));
    EXPECT_TRUE(FilesUnder(user / "Received").empty());
}

// Every record that must be refused, against the host (which expects side 1). Nothing is stored.
TEST_F(TransferTest, BadRecordsAreRefusedAndStoreNothing)
{
    const std::string png = Png();
    // The defaults describe a valid portrait, so each case built from them is wrong in one respect
    // only and cannot be refused for a different fault.
    auto portrait = [&](const std::string& name, int32_t kind = 1, int32_t side = 1) {
        return Record(GAMEMSG_CUSTOMPORTRAIT, name, kind, side, png);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        // Changes only the length told to the receipt, while the record's own total size stays as
        // written.
        long lengthDelta;
        bool (*receive)(const uint8_t*, size_t, bool);
        // Compared with the logged text, so a case passes only when it is refused for the intended
        // reason and not by some earlier check.
        const char* reason;   // in the debug log's line
    };
    std::vector<uint8_t> totalTooSmall = portrait("a.png");
    totalTooSmall.resize(284);
    // The total size sits at offset 276. Here it agrees with the bytes received, both being 284,
    // so only the rule that a record has at least 285 bytes can refuse it.
    PutU32(totalTooSmall, 276, 284);
    std::vector<uint8_t> totalLies = portrait("a.png");
    // The reverse case: the length passed in is right, and the size written in the record is three
    // bytes too small.
    PutU32(totalLies, 276, static_cast<uint32_t>(totalLies.size() - 3));
    // The contents alone already exceed the limit, while the picture's beginning and the total
    // size are in order, leaving the size limit as the reason.
    std::vector<uint8_t> overCap = Record(GAMEMSG_CUSTOMPORTRAIT, "big.png", 1, 1,
                                          png + std::string(kMaxTransferRecordSize, 'x'));
    // Some rows are right in all but one point. The portrait record given to the configuration
    // receipt has that receipt's kind and extension, so only its identifier gives it away. Sides 2
    // and -1 lie just outside the two valid ones, 0 and 1.
    const Case cases[] = {
        {"unknown kind", portrait("a.png", 7), 0, ReceivePortrait, "another kind"},
        {"kind of another receipt", portrait("a.png", 2), 0, ReceivePortrait, "another kind"},
        {"portrait record given to the configuration receipt", portrait("a.candidatecfgxml", 2), 0, ReceiveConfig, "another identifier"},
        {"wrong extension", portrait("a.exe"), 0, ReceivePortrait, "extension"},
        {"extension hidden behind another", portrait("a.png.exe"), 0, ReceivePortrait, "extension"},
        {"no name before the extension", portrait(".png"), 0, ReceivePortrait, "extension"},
        {"no extension", portrait("a"), 0, ReceivePortrait, "extension"},
        {"name longer than a candidate name", portrait(std::string(101, 'n') + ".png"), 0, ReceivePortrait, "too long"},
        {"length shorter than the total size", portrait("a.png"), -1, ReceivePortrait, "total size"},
        {"length longer than the total size", portrait("a.png"), +4, ReceivePortrait, "total size"},
        {"total size below the header", totalTooSmall, 0, ReceivePortrait, "shorter than its header"},
        {"total size not the bytes received", totalLies, 0, ReceivePortrait, "total size"},
        {"over the cap", overCap, 0, ReceivePortrait, "transfer limit"},
        {"sender side of neither machine", portrait("a.png", 1, 2), 0, ReceivePortrait, "neither machine"},
        {"negative sender side", portrait("a.png", 1, -1), 0, ReceivePortrait, "neither machine"},
        {"not an image", Record(GAMEMSG_CUSTOMPORTRAIT, "a.png", 1, 1, "GIF89a" + std::string(60, 0)), 0,
         ReceivePortrait, "not a PNG"},
        {"configuration that is not XML", Record(GAMEMSG_CUSTOMCONFIG, "c.candidatecfgxml", 2, 1, "<x"), 0,
         ReceiveConfig, "well-formed"},
        {"configuration naming another", Record(GAMEMSG_CUSTOMCONFIG, "c.candidatecfgxml", 2, 1, ConfigXml("d")), 0,
         ReceiveConfig, "internal name differs"},
        {"configuration carrying a candidate",
         Record(GAMEMSG_CUSTOMCONFIG, "c.candidatecfgxml", 2, 1,
                "<R><CandidateConfig InternalName=\"c\"/><Candidate InternalName=\"Archie\"/></R>"),
         0, ReceiveConfig, "holds a \"Candidate\""},
        {"candidate naming another", Record(GAMEMSG_CUSTOMCANDIDATEDATA, "Foo.candidatexml", 3, 1, CandidateXml("Bar")),
         0, ReceiveCandidateFile, "internal name differs"},
        {"candidate file with a second candidate",
         Record(GAMEMSG_CUSTOMCANDIDATEDATA, "Foo.candidatexml", 3, 1,
                CandidateXml("Foo", "Pat", "<Candidate InternalName=\"Archie\"/>")),
         0, ReceiveCandidateFile, "internal name differs"},
        {"candidate file with an issue",
         Record(GAMEMSG_CUSTOMCANDIDATEDATA, "Foo.candidatexml", 3, 1,
                CandidateXml("Foo", "Pat", "<Issue InternalName=\"TAXCUTS\"/>")),
         0, ReceiveCandidateFile, "holds a \"Issue\""},
        {"candidate file cut short",
         Record(GAMEMSG_CUSTOMCANDIDATEDATA, "Foo.candidatexml", 3, 1, CandidateXml("Foo").substr(0, 120)), 0,
         ReceiveCandidateFile, "well-formed"},
    };
    const fs::path log = dir / "debug.log";
    SetDebugLogPath(log.string().c_str());
    for (const Case& c : cases) {
        // Remembers where the log ends before the call, so the text examined afterwards belongs to
        // this case alone.
        const size_t logged = bxtest::readFile(log).size();
        // Computed with signed numbers because the change may be negative. For the 336-byte
        // portrait, -1 gives 335 and +4 gives 340.
        const size_t length = static_cast<size_t>(static_cast<long>(c.record.size()) + c.lengthDelta);
        std::vector<uint8_t> bytes = c.record;
        // When the claimed length is longer than the record, zeros are added so that the receipt
        // reads memory that exists. For a shorter one the buffer keeps its size and only the
        // length passed in shrinks.
        bytes.resize(std::max(bytes.size(), length), 0);
        EXPECT_FALSE(c.receive(bytes.data(), length, true)) << c.what;
        const std::string line = bxtest::readFile(log).substr(logged);
        EXPECT_NE(line.find(c.reason), std::string::npos) << c.what << ": " << line;
    }
    SetDebugLogPath(static_cast<const char*>(nullptr));
    EXPECT_FALSE(ReceivePortrait(nullptr, 0, true));
    EXPECT_TRUE(FilesUnder(user).empty());
    classCandidateFromFile* none = Find("Foo");
    EXPECT_EQ(none, nullptr);
    // The expectation above does not end the test when it fails, so a candidate found against
    // expectation still has its reference given back.
    if (none) none->Release();
}

TEST_F(TransferTest, TraversalNamesAreReducedToASafeBaseNameInsideTheMatchFolder)
{
    const std::string png = Png();
    const char* names[] = {"..\\..\\x.png", "../../../etc/x.png", "C:\\Windows\\x.png", "..png", "a:b*c?.png"};
    for (const char* name : names) {
        const std::vector<uint8_t> record = Record(GAMEMSG_CUSTOMPORTRAIT, name, 1, 1, png);
        EXPECT_TRUE(ReceivePortrait(record.data(), record.size(), true)) << name;
    }
    // Looks through the whole temporary directory, so a file that escaped the user folder would
    // show up. Five names leave three files: the first three all come down to x.png, "..png"
    // becomes "_.png", and in the last the colon turns into " -" while the star and the question
    // mark turn into underscores.
    EXPECT_EQ(FilesUnder(dir.path()), (std::vector<std::string>{"host/Received/Match1/Gfx/Candidates/_.png",
                                                                "host/Received/Match1/Gfx/Candidates/a -b_c_.png",
                                                                "host/Received/Match1/Gfx/Candidates/x.png"}));
    // A match name cannot lead elsewhere either.
    BeginCustomCandidateMatch("../../outside");
    // Each dot and slash of the match name becomes an underscore, so the six characters of
    // "../../" give six of them before "outside", and the folder stays directly below Received.
    EXPECT_EQ(GetReceivedFilesFolder(), user.string() + "\\Received\\______outside");
}

TEST_F(TransferTest, TheUsersOwnFilesAndBuiltInCandidatesStayUntouched)
{
    // The user's own custom candidate and portrait, and a built-in candidate.
    const std::string ownXml = CandidateXml("MyCand", "Own");
    const fs::path ownFile = dir.write("host/Candidates/MyCand.candidatexml", ownXml);
    const fs::path ownPortrait = dir.write("host/Gfx/Candidates/MyCand.png", Png("own"));
    const fs::path builtIn = dir.write("install/Data/English/Archie.candidatexml",
                                       "<P><Candidate InternalName=\"Archie\"><FirstName>A</FirstName></Candidate></P>");
    ASSERT_EQ(CCandidateFileList::Get()->LoadCandidateFile(ownFile.string().c_str()), 1);
    ASSERT_EQ(CCandidateFileList::Get()->LoadCandidateFile(builtIn.string().c_str()), 1);

    const auto theirs = Record(GAMEMSG_CUSTOMCANDIDATEDATA, "MyCand.candidatexml", 3, 1, CandidateXml("MyCand", "Theirs"));
    // The name belongs to a candidate of the user's own with other contents, so the received one
    // may not take its place.
    EXPECT_FALSE(ReceiveCandidateFile(theirs.data(), theirs.size(), true));
    const auto same = Record(GAMEMSG_CUSTOMCANDIDATEDATA, "MyCand.candidatexml", 3, 1, ownXml);
    // Identical contents count as success because the candidate is already here. No copy is
    // written, which the missing Candidates folder confirms further down.
    EXPECT_TRUE(ReceiveCandidateFile(same.data(), same.size(), true));   // the very same candidate
    const auto archie = Record(GAMEMSG_CUSTOMCANDIDATEDATA, "Archie.candidatexml", 3, 1, CandidateXml("Archie"));
    EXPECT_FALSE(ReceiveCandidateFile(archie.data(), archie.size(), true));
    const auto portrait = Record(GAMEMSG_CUSTOMPORTRAIT, "MyCand.png", 1, 1, Png("theirs"));
    // A portrait with the name of the user's own is accepted, since it is stored in the match
    // folder and cannot overwrite the other. Both files are compared below.
    EXPECT_TRUE(ReceivePortrait(portrait.data(), portrait.size(), true));

    EXPECT_EQ(bxtest::readFile(ownFile), ownXml);
    EXPECT_EQ(bxtest::readFile(ownPortrait), Png("own"));
    EXPECT_EQ(bxtest::readFile(Match() / "Gfx/Candidates/MyCand.png"), Png("theirs"));
    EXPECT_FALSE(fs::exists(Match() / "Candidates"));
    classCandidateFromFile* mine = Find("MyCand");
    ASSERT_NE(mine, nullptr);
    // The first name tells the two versions apart: "Own" shows that the refused record did not
    // change the entry in the list either.
    EXPECT_EQ(mine->GetFirstName(), "Own");
    EXPECT_FALSE(IsReceivedCandidateFile(mine->GetSourceFile().c_str()));
    mine->Release();
    classCandidateFromFile* a = Find("Archie");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFirstName(), "A");
    a->Release();
}

TEST_F(TransferTest, ALaterReceiptOfTheSameCandidateReplacesTheEarlierOne)
{
    for (const char* first : {"Early", "Late"}) {
        const auto record = Record(GAMEMSG_CUSTOMCANDIDATEDATA, "Foo.candidatexml", 3, 1, CandidateXml("Foo", first));
        // The second record differs from the first, yet it is taken, because the entry it meets
        // was itself received and is not one of the user's own.
        EXPECT_TRUE(ReceiveCandidateFile(record.data(), record.size(), true)) << first;
    }
    classCandidateFromFile* foo = Find("Foo");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->GetFirstName(), "Late");
    foo->Release();
    // One entry and one file remain, so the later receipt replaced the earlier one in the list as
    // well as on disk.
    EXPECT_EQ(CCandidateFileList::Get()->GetCount(), 1u);
    EXPECT_EQ(FilesUnder(Match()), (std::vector<std::string>{"Candidates/Foo.candidatexml"}));
}

// A match takes the files of two candidates and a byte budget; a file received again under its
// name replaces the earlier one and counts once; a new match has limits of its own.
TEST_F(TransferTest, AMatchReceivesAtMostTwoCandidatesFilesAndItsByteBudget)
{
    auto portrait = [](const std::string& name, size_t size) {
        // The size is that of the tail, so each file is 45 bytes larger than the number asked for.
        return Record(GAMEMSG_CUSTOMPORTRAIT, name + ".png", 1, 1, Png(std::string(size, 'p')));
    };
    auto receive = [](const std::vector<uint8_t>& r) { return ReceivePortrait(r.data(), r.size(), true); };
    // Fills the match to its file limit with tiny pictures, so that the next refusal is due to the
    // number of files and not to their bytes.
    for (size_t i = 0; i < kMaxReceivedFilesPerMatch; ++i) ASSERT_TRUE(receive(portrait("P" + std::to_string(i), 10))) << i;
    EXPECT_FALSE(receive(portrait("OneMore", 10)));
    EXPECT_TRUE(FindReceivedPortrait("OneMore.png").empty());
    // The match is full, but a name already stored needs no new place, so the check must recognise
    // it before it counts.
    EXPECT_TRUE(receive(portrait("P0", 20))) << "a file received again replaces the earlier one";
    EXPECT_EQ(FilesUnder(Match()).size(), kMaxReceivedFilesPerMatch);

    // Bytes: four files of 4,000,000 bytes fit 16 MiB, a fifth does not until one shrinks.
    BeginCustomCandidateMatch("Match2");
    const fs::path match2 = user / "Received" / "Match2";
    // Four files take 4 x 4,000,045 = 16,000,180 bytes, below the budget of 16,777,216; a fifth
    // would bring them to 20,000,225.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(receive(portrait("Big" + std::to_string(i), 4000000))) << i;
    EXPECT_FALSE(receive(portrait("Big4", 4000000)));
    EXPECT_FALSE(fs::exists(match2 / "Gfx" / "Candidates" / "Big4.png"));
    // Replacing Big0 gives back the bytes of its earlier version. The total falls to 12,001,180,
    // and with Big4 it reaches 16,001,225, which fits again.
    EXPECT_TRUE(receive(portrait("Big0", 1000)));
    EXPECT_TRUE(receive(portrait("Big4", 4000000)));
    EXPECT_EQ(FilesUnder(match2).size(), 5u);
}

// A new match removes the folders of earlier ones, but not one a saved game names, and takes
// away a link without following it; a candidate received in an earlier match may come again.
TEST_F(TransferTest, ANewMatchRemovesEarlierMatchesThatNoSavedGameNames)
{
    const auto candidate = Record(GAMEMSG_CUSTOMCANDIDATEDATA, "Foo.candidatexml", 3, 1, CandidateXml("Foo"));
    // Puts a file into Match1 and the candidate into the list, so the new match meets both a
    // folder to remove and an entry whose file is gone.
    ASSERT_TRUE(ReceiveCandidateFile(candidate.data(), candidate.size(), true));
    dir.write("host/Received/MatchOld/Gfx/Candidates/Old.png", Png());
    dir.write("host/Received/MatchSaved/Gfx/Candidates/Kept.png", Png());
    const fs::path outside = dir.write("elsewhere/precious.txt", "keep");
    // The link stands among the match folders but leads out of them. Clearing it like an ordinary
    // folder would delete the file behind it.
    fs::create_directory_symlink(outside.parent_path(), user / "Received" / "MatchLink");
    // A saved game (in a subfolder of the save folder) that names one match.
    dir.write("saves/Campaigns/week3.sav", "...Received\\MatchSaved\\Candidates\\Kept...");
    dir.write("saves/other.txt", "MatchOld");   // not a saved game
    SaveGameManager saves;
    saves.SetFolder((dir / "saves").string().c_str());
    // The manager tells the new match where the saved games lie. It is a local object, so it is
    // removed again right after the one call that needs it.
    SetSaveGameManager(&saves);

    BeginCustomCandidateMatch("Match2");
    SetSaveGameManager(nullptr);
    EXPECT_FALSE(fs::exists(user / "Received" / "Match1"));
    EXPECT_FALSE(fs::exists(user / "Received" / "MatchOld"));
    // symlink_status examines the link itself, whereas exists would follow it and report on its
    // target. The check of the outside file below covers the other half: the link is gone and its
    // target is intact.
    EXPECT_EQ(fs::symlink_status(user / "Received" / "MatchLink").type(), fs::file_type::not_found);
    EXPECT_TRUE(fs::exists(user / "Received" / "MatchSaved" / "Gfx" / "Candidates" / "Kept.png"));
    EXPECT_EQ(bxtest::readFile(outside), "keep");

    // The candidate of the removed match stays known as received: the peer may send it again.
    EXPECT_TRUE(ReceiveCandidateFile(candidate.data(), candidate.size(), true));
    // The entry left from Match1 does not count as the user's own, so the receipt goes ahead and
    // writes the file into the new match's folder.
    EXPECT_TRUE(fs::exists(user / "Received" / "Match2" / "Candidates" / "Foo.candidatexml"));
}

} // namespace
