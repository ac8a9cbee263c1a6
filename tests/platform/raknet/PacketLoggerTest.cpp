// The packet loggers on two connected peers: ten messages and one of 64 KB cross, each side
// writes its CSV, and what one side logged as sent the other logged as received.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/raknet/PacketFileLogger.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"
#include "tests/support/TempDir.h"

using namespace RakNet;
using raknet_test::StartOnLoopback;
using raknet_test::WaitForPacket;

namespace {

// Every comma ends a field and quotes mean nothing here, so the 13-field checks below hold only
// while the logger keeps commas out of its texts. A file that can't be opened gives no rows at
// all, which both tests catch by checking the row count or emptiness first.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ',')) fields.push_back(field);
        // getline yields nothing after a final comma: "a,b," gives only "a" and "b". The empty
        // last column is added here, so that a row ending in one still counts all its fields.
        if (!line.empty() && line.back() == ',') fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

// A logger that names our identifiers itself and counts what it was asked.
class NamingLogger : public PacketFileLogger {
public:
    // Only the first user identifier gets a name of ours; the others fall through to the base
    // class. The name lands in column 4 of a row, where the tests look for it.
    const char* UserIDTOString(unsigned char id) override
    {
        return id == ID_USER_PACKET_ENUM ? "OUR_MESSAGE" : PacketFileLogger::UserIDTOString(id);
    }
};

} // namespace

TEST(PacketLogger, SendsAndReceivesMatchInTheCsvFiles)
{
    bxtest::TempDir dir;
    NamingLogger senderLog, receiverLog;   // before the peers, which detach them when they go
    RakPeer sender, receiver;
    sender.AttachPlugin(&senderLog);
    receiver.AttachPlugin(&receiverLog);
    ASSERT_TRUE(senderLog.StartLog((dir / "sender").c_str()));
    ASSERT_TRUE(receiverLog.StartLog((dir / "receiver").c_str()));
    // rfind with position 0 can match only at the start, so this is a "begins with" test: the
    // logger adds something of its own between the underscore and ".csv".
    EXPECT_EQ(senderLog.GetFileName().rfind((dir / "sender_").string(), 0), 0u);
    EXPECT_EQ(senderLog.GetFileName().substr(senderLog.GetFileName().size() - 4), ".csv");

    const uint16_t port = StartOnLoopback(receiver);
    receiver.SetMaximumIncomingConnections(1);
    ASSERT_NE(StartOnLoopback(sender), 0);
    ASSERT_TRUE(sender.Connect("127.0.0.1", port, nullptr, 0));
    Packet* p = WaitForPacket(sender);
    ASSERT_TRUE(p && p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED);
    sender.DeallocatePacket(p);
    const SystemAddress to("127.0.0.1", port);
    for (int i = 0; i < 10; ++i) {
        // Lengths run from 20 to 29 bytes. The first byte must be replaced, as it would otherwise
        // be read as the identifier i.
        std::string m(20 + i, char(i));
        m[0] = char(ID_USER_PACKET_ENUM);
        ASSERT_TRUE(sender.Send(m.data(), int(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false));
    }
    std::string big(64 * 1024, 'b');
    big[0] = char(ID_USER_PACKET_ENUM);
    ASSERT_TRUE(sender.Send(big.data(), int(big.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false));
    int received = 0;
    // Ten small messages and the big one make 11. Other packets, such as the notice of the new
    // connection, are freed without being counted.
    while (received < 11) {
        Packet* r = WaitForPacket(receiver, 5000);
        ASSERT_NE(r, nullptr);
        if (r->data[0] == ID_USER_PACKET_ENUM) ++received;
        receiver.DeallocatePacket(r);
    }
    sender.Shutdown(300);
    receiver.Shutdown(300);

    const auto sent = ReadCsv(senderLog.GetFileName());
    const auto got = ReadCsv(receiverLog.GetFileName());
    ASSERT_FALSE(sent.empty());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(sent[0], ReadCsv(receiverLog.GetFileName())[0]);
    // (message number, split index, split count, bits, name) of our messages, each side's view.
    using Key = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    // Collecting into a set makes the order of rows irrelevant and counts a row repeated for the
    // same message and part once.
    auto ours = [](const std::vector<std::vector<std::string>>& rows, const char* direction) {
        std::set<Key> keys;
        for (size_t i = 1; i < rows.size(); ++i) {
            // An ASSERT can't be used in a lambda that returns a value, so a row of the wrong
            // width is reported here and skipped on the next line before its columns are indexed.
            EXPECT_EQ(rows[i].size(), 13u) << i;
            if (rows[i].size() != 13 || rows[i][0] != direction || rows[i][1] != "Msg") continue;
            // Split parts after the first carry no identifier: their count says whose they are.
            if (rows[i][4] != "OUR_MESSAGE" && rows[i][11] == "0") continue;
            keys.emplace(rows[i][2], rows[i][10], rows[i][11], rows[i][5], rows[i][4]);
        }
        return keys;
    };
    const std::set<Key> sentKeys = ours(sent, "Snd"), gotKeys = ours(got, "Rcv");
    EXPECT_EQ(sentKeys, gotKeys);
    std::set<std::string> bigParts, small;
    size_t bits = 0;
    for (const Key& k : sentKeys) {
        // A split count of "0" marks a message sent whole, told apart by its number; parts of the
        // big one are told apart by their index.
        if (std::get<2>(k) == "0") {
            small.insert(std::get<0>(k));
        } else {
            bigParts.insert(std::get<1>(k));
            bits += std::stoul(std::get<3>(k));
        }
    }
    EXPECT_EQ(small.size(), 10u);
    // 65536 bytes in parts that fit 1500-byte datagrams need at least 44 of them.
    EXPECT_GT(bigParts.size(), 40u);
    // The sum is exactly the payload, 524288 bits, so the bits column leaves out headers and no
    // part is missing or counted twice.
    EXPECT_EQ(bits, 64u * 1024 * 8);
    // The addresses are the two peers'.
    for (size_t i = 1; i < sent.size(); ++i)
        if (sent[i][0] == "Snd") {
            EXPECT_EQ(sent[i][8], to.ToString(true));
            break;
        }
}

TEST(PacketLogger, TimeStampedMessagesAndMiscellaneousLines)
{
    bxtest::TempDir dir;
    NamingLogger log;
    ASSERT_TRUE(log.StartLog((dir / "misc").c_str()));
    ReliabilityMessage m;
    // A time-stamped message is its identifier, eight bytes of time and then the real identifier
    // at offset 9, which is the one the row must name.
    unsigned char stamped[12] = {ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, ID_PONG, 0, 0};
    m.data = stamped;
    m.bitLength = sizeof stamped * 8;
    log.OnReliabilityMessage(m, true);
    log.WriteMiscellaneous("Nat", "a line, with a comma\nand a line end");
    // The header line counts too: one header, one message, one miscellaneous line.
    EXPECT_EQ(log.GetLineCount(), 3u);
    const auto rows = ReadCsv(log.GetFileName());
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[1].size(), 13u);
    EXPECT_EQ(rows[1][1], "Tms");
    EXPECT_EQ(rows[1][4], "ID_PONG");
    ASSERT_EQ(rows[2].size(), 13u);
    EXPECT_EQ(rows[2][0], "Lcl");
    // The comma and the line end each become one space, hence the two spaces after "line"; the
    // text stays within one row and one column.
    EXPECT_EQ(rows[2][4], "a line  with a comma and a line end");
    EXPECT_FALSE(log.StartLog((dir / "no-such-folder" / "x").c_str()));
}
