// The reliability layer on its own: two layers joined by a seeded in-memory path that loses,
// duplicates and reorders datagrams, on a clock the test moves; and datagrams that break the
// layout or pass the bounds.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/raknet/ReliabilityLayer.h"

using namespace RakNet;

namespace {

// The tests drive ReliabilityLayer without sockets or real time. Path holds two layers and carries
// each one's datagrams to the other through lists with due times, these settings deciding loss,
// copies and delay; a Step is one millisecond, so a long outage runs quickly, and the seed fixes
// the random sequence. Message and SequenceOf put a number into a payload and take it out again,
// which lets deliveries be checked for gaps, repeats and order. Other tests feed one layer
// datagrams built byte by byte with OneMessage, Be32 and Cat, and check what it delivers and
// acknowledges.
struct PathSettings {
    double drop = 0;
    double duplicate = 0;
    double reorder = 0;
    Time delay = 1;    // each way, ms
    Time jitter = 0;   // up to this much more, ms
};

// Two layers and the datagrams between them; time moves 1 ms per step.
class Path {
public:
    Path(PathSettings settings, uint32_t seed) : m_settings(settings), m_random(seed) {}

    ReliabilityLayer a{0};
    ReliabilityLayer b{0};
    std::vector<std::string> deliveredToA, deliveredToB;
    Time now = 0;
    size_t largest = 0;
    bool down = false;   // every datagram sent is lost

    // Both layers send before either receives, and both see the same time. With the default delay
    // of 1 ms a datagram sent in one step arrives in the next.
    void Step()
    {
        ++now;
        Move(a, m_toB);
        Move(b, m_toA);
        Arrive(m_toB, b, deliveredToB);
        Arrive(m_toA, a, deliveredToA);
    }

private:
    struct InAir {
        Time due;
        std::string datagram;
    };
    void Move(ReliabilityLayer& from, std::vector<InAir>& air)
    {
        std::vector<std::string> datagrams;
        from.Update(now, datagrams, nullptr);
        std::uniform_real_distribution<double> unit(0, 1);
        for (std::string& d : datagrams) {
            // Measured before the loss is drawn, so datagrams that never arrive count towards the
            // size limit too.
            largest = std::max(largest, d.size());
            if (down || unit(m_random) < m_settings.drop) continue;
            // A reordered datagram takes 2 to 21 ms, so later ones on the normal delay overtake
            // it. Jitter can reorder as well, even with this chance at 0.
            Time delay = unit(m_random) < m_settings.reorder ? 2 + m_random() % 20 : m_settings.delay;
            if (m_settings.jitter) delay += m_random() % (m_settings.jitter + 1);
            // The copy is due 3 ms after the original. It is stored first because the next line
            // moves the string away.
            if (unit(m_random) < m_settings.duplicate) air.push_back(InAir{now + delay + 3, d});
            air.push_back(InAir{now + delay, std::move(d)});
        }
    }
    void Arrive(std::vector<InAir>& air, ReliabilityLayer& to, std::vector<std::string>& delivered)
    {
        std::vector<InAir> later;
        for (InAir& in : air) {
            // What is not due yet is kept in its old order for a later step; the swap below then
            // discards everything handled.
            if (in.due > now) {
                later.push_back(std::move(in));
                continue;
            }
            // Copies and late datagrams are still well formed, so the layer must accept them even
            // when they bring nothing new.
            EXPECT_TRUE(to.HandleDatagram(reinterpret_cast<const unsigned char*>(in.datagram.data()),
                                          in.datagram.size(), now, delivered, nullptr));
        }
        air.swap(later);
    }

    PathSettings m_settings;
    std::mt19937 m_random;
    std::vector<InAir> m_toB, m_toA;
};

// Byte 0 is a fixed id, byte 1 the channel and bytes 2 to 5 the number, low byte first: 300
// becomes 44, 1, 0, 0. The size must therefore be at least 6.
std::string Message(unsigned channel, unsigned sequence, size_t size = 12)
{
    std::string m(size, 'x');
    m[0] = static_cast<char>(200);
    m[1] = static_cast<char>(channel);
    for (int i = 0; i < 4; ++i) m[2 + i] = static_cast<char>(sequence >> (8 * i));
    return m;
}

unsigned SequenceOf(const std::string& m)
{
    unsigned v = 0;
    // Without the cast to unsigned char a byte of 128 or more could be sign-extended and set all
    // the higher bits.
    for (int i = 0; i < 4; ++i) v |= unsigned(static_cast<unsigned char>(m[2 + i])) << (8 * i);
    return v;
}

// The clock stays at 1 for every datagram fed this way, so no time passes between them.
bool Handle(ReliabilityLayer& layer, const std::vector<unsigned char>& d, std::vector<std::string>& out)
{
    return layer.HandleDatagram(d.data(), d.size(), 1, out, nullptr);
}

// A datagram of one message, written by hand.
std::vector<unsigned char> OneMessage(uint8_t header, const std::vector<unsigned char>& fields, size_t payload,
                                      uint32_t datagram = 0)
{
    std::vector<unsigned char> d = {0xA0, uint8_t(datagram >> 24), uint8_t(datagram >> 16), uint8_t(datagram >> 8),
                                    uint8_t(datagram), header, uint8_t(payload >> 8), uint8_t(payload)};
    d.insert(d.end(), fields.begin(), fields.end());
    d.insert(d.end(), payload, 'p');
    return d;
}

std::vector<unsigned char> Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

std::vector<unsigned char> Cat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

class ReliabilityLayerLoss : public ::testing::TestWithParam<PathSettings> {};

TEST_P(ReliabilityLayerLoss, TenThousandOrderedMessagesOnFourChannelsArriveOnceInOrder)
{
    Path path(GetParam(), 1234);
    constexpr unsigned COUNT = 10000, CHANNELS = 4;
    // Everything is queued at time 0. Priority and channel are both i % 4, so each channel keeps
    // one priority, and channels may overtake one another but not themselves.
    for (unsigned i = 0; i < COUNT; ++i) {
        const std::string m = Message(i % CHANNELS, i, 8 + i % 200);
        ASSERT_TRUE(path.a.Send(reinterpret_cast<const unsigned char*>(m.data()), m.size(),
                                static_cast<PacketPriority>(i % 4), RELIABLE_ORDERED, i % CHANNELS, path.now));
    }
    // Runs on after the last delivery until the acknowledgements are back as well, for at most 200
    // s of test time.
    for (int step = 0; step < 200000 && (path.deliveredToB.size() < COUNT || path.a.HasUnacknowledged()); ++step)
        path.Step();
    ASSERT_EQ(path.deliveredToB.size(), COUNT);
    EXPECT_FALSE(path.a.HasUnacknowledged());
    std::map<unsigned, unsigned> last;
    for (const std::string& m : path.deliveredToB) {
        const unsigned channel = static_cast<unsigned char>(m[1]), sequence = SequenceOf(m);
        EXPECT_EQ(sequence % CHANNELS, channel);
        // Each channel must start at its own number and rise by 4, so a gap, a repeat and a swap
        // all fail here.
        if (last.count(channel)) EXPECT_EQ(sequence, last[channel] + CHANNELS) << "channel " << channel;
        else EXPECT_EQ(sequence, channel);
        last[channel] = sequence;
    }
    EXPECT_LE(path.largest, ReliabilityLayer::MAX_DATAGRAM_SIZE);
}

// The loss applies in both directions, so acknowledgements go missing as well as messages. Delay
// and jitter keep their defaults.
INSTANTIATE_TEST_SUITE_P(LossRates, ReliabilityLayerLoss,
                         ::testing::Values(PathSettings{0, 0, 0}, PathSettings{0.10, 0.05, 0.10},
                                           PathSettings{0.20, 0.05, 0.10}));

// Messages go on being sent while the path is down for ten seconds, over a path that loses a
// tenth and delays by 200 ms give or take 50: once it is back every reliable one arrives, each
// once, the ordered ones in order, before the resends' longest back-off has passed twice.
TEST(ReliabilityLayer, EveryReliableMessageOutlivesATenSecondOutage)
{
    Path path(PathSettings{0.10, 0.02, 0, 150, 100}, 77);
    constexpr Time OUTAGE_FROM = 20000, OUTAGE_TO = 30000, SENDING_TO = 40000;
    // The kind follows from the number: sent % 4 picks it here, and the receiving side finds it
    // again from the sequence in the payload.
    const PacketReliability kinds[] = {RELIABLE_ORDERED, RELIABLE, RELIABLE_SEQUENCED, RELIABLE_ORDERED};
    unsigned sent = 0, sentOrdered = 0;
    std::map<unsigned, unsigned> reliableSent;
    for (; path.now < SENDING_TO; path.Step()) {
        path.down = path.now >= OUTAGE_FROM && path.now < OUTAGE_TO;
        // The skip still takes a step, as Step is the loop's increment. Sending thus happens every
        // 20 ms, which makes 1960 single messages and 40 bursts of 40, 3560 in all.
        if (path.now % 20 != 0) continue;
        // A burst now and then, some of it split, so that the window fills.
        const unsigned count = path.now % 1000 == 0 ? 40 : 1;
        for (unsigned i = 0; i < count; ++i, ++sent) {
            const PacketReliability kind = kinds[sent % 4];
            // Every 97th message is 3000 bytes. As 97 and 4 share no factor, messages of each kind
            // get their turn at being split.
            const std::string m = Message(kind == RELIABLE_ORDERED ? 1 : 0, sent, sent % 97 == 0 ? 3000 : 8 + sent % 300);
            ASSERT_TRUE(path.a.Send(reinterpret_cast<const unsigned char*>(m.data()), m.size(), HIGH_PRIORITY, kind,
                                    kind == RELIABLE_SEQUENCED ? 2 : 1, path.now));
            if (kind == RELIABLE_ORDERED) ++sentOrdered;
            if (kind == RELIABLE) reliableSent[sent] = 0;
        }
    }
    path.down = false;
    // This comes to 120,000 ms on the test's clock, 90 s after the path came back.
    const Time bound = SENDING_TO + 2 * 40000;
    while (path.now < bound && path.a.HasUnacknowledged()) path.Step();
    for (int i = 0; i < 2000; ++i) path.Step();   // what the last acknowledgements passed on their way
    EXPECT_FALSE(path.a.HasUnacknowledged()) << "still unacknowledged at " << path.now << " ms";
    unsigned ordered = 0;
    std::optional<unsigned> lastOrdered, lastSequenced;
    for (const std::string& m : path.deliveredToB) {
        const unsigned sequence = SequenceOf(m);
        const PacketReliability kind = kinds[sequence % 4];
        if (kind == RELIABLE_ORDERED) {
            ++ordered;
            if (lastOrdered) {
                // Strictly rising numbers rule out repeats; together with the equal count below,
                // each ordered message came exactly once.
                EXPECT_GT(sequence, *lastOrdered) << "out of order";
            }
            lastOrdered = sequence;
        } else if (kind == RELIABLE) {
            // The entry was set to 0 when the message was sent, so a final 0 means lost and 2
            // means delivered twice.
            ++reliableSent[sequence];
        } else {
            if (lastSequenced) {
                // Sequenced messages may be skipped when a newer one came first, so gaps are
                // allowed and only a step back is wrong.
                EXPECT_GT(sequence, *lastSequenced) << "an older sequenced one delivered";
            }
            lastSequenced = sequence;
        }
    }
    EXPECT_EQ(ordered, sentOrdered);
    std::vector<unsigned> notOnce;
    for (const auto& [sequence, times] : reliableSent)
        if (times != 1) notOnce.push_back(sequence);
    EXPECT_TRUE(notOnce.empty()) << notOnce.size() << " reliable messages not taken once, the first "
                                   << (notOnce.empty() ? 0u : notOnce.front());
    ASSERT_TRUE(lastSequenced.has_value());
    EXPECT_EQ(*lastSequenced % 4, 2u);
    // One of any four numbers in a row is sequenced. With 3560 sent the newest is 3558, and the
    // one before it, 3554, would fail: 3554 + 4 is less than 3560.
    EXPECT_GE(*lastSequenced + 4, sent) << "the newest sequenced message never came";
}

TEST(ReliabilityLayer, AFourMebibyteMessageCrossesATenPercentLossyPathWhole)
{
    Path path(PathSettings{0.10, 0.02, 0.05}, 99);
    std::string big(4 * 1024 * 1024 + 64, '\0');
    std::mt19937 random(7);
    // Random content makes a part that is missing or put in the wrong place show up in the
    // comparison.
    for (char& c : big) c = static_cast<char>(random());
    big[0] = static_cast<char>(201);
    ASSERT_TRUE(path.a.Send(reinterpret_cast<const unsigned char*>(big.data()), big.size(), MEDIUM_PRIORITY,
                            RELIABLE_ORDERED, 3, 0));
    const std::string small = Message(3, 1);
    ASSERT_TRUE(path.a.Send(reinterpret_cast<const unsigned char*>(small.data()), small.size(), HIGH_PRIORITY,
                            RELIABLE_ORDERED, 3, 0));
    for (int step = 0; step < 200000 && path.deliveredToB.size() < 2; ++step) path.Step();
    ASSERT_EQ(path.deliveredToB.size(), 2u);
    // The small one left first but its channel keeps it behind the big one.
    EXPECT_TRUE(path.deliveredToB[0] == big);
    EXPECT_EQ(path.deliveredToB[1], small);
    EXPECT_LE(path.largest, ReliabilityLayer::MAX_DATAGRAM_SIZE);
    // Unreliable sends that must be split travel reliably.
    ASSERT_TRUE(path.a.Send(reinterpret_cast<const unsigned char*>(big.data()), 100000, LOW_PRIORITY, UNRELIABLE, 0,
                            path.now));
    for (int step = 0; step < 50000 && path.deliveredToB.size() < 3; ++step) path.Step();
    // The 100,000 bytes compare equal only if every part lost on the way was sent again.
    ASSERT_EQ(path.deliveredToB.size(), 3u);
    EXPECT_EQ(path.deliveredToB[2], big.substr(0, 100000));
}

TEST(ReliabilityLayer, HigherPrioritiesLeaveFirstAndSequencedDropsTheOlder)
{
    // The path loses and delays nothing unevenly, and RELIABLE asks for no order, so arrival order
    // shows the order of leaving. All three are queued before the first step, lowest priority
    // first.
    Path path(PathSettings{}, 1);
    const std::string low = Message(0, 1), high = Message(1, 2), system = Message(2, 3);
    path.a.Send(reinterpret_cast<const unsigned char*>(low.data()), low.size(), LOW_PRIORITY, RELIABLE, 0, 0);
    path.a.Send(reinterpret_cast<const unsigned char*>(high.data()), high.size(), HIGH_PRIORITY, RELIABLE, 0, 0);
    path.a.Send(reinterpret_cast<const unsigned char*>(system.data()), system.size(), SYSTEM_PRIORITY, RELIABLE, 0, 0);
    for (int i = 0; i < 10; ++i) path.Step();
    ASSERT_EQ(path.deliveredToB, (std::vector<std::string>{system, high, low}));

    // Sequence 1 arrives before sequence 0: 0 is then stale.
    std::vector<std::string> out;
    ReliabilityLayer receiver(0);
    // The fields are channel 5 and then the sequence number; the datagram number is separate and
    // keeps rising.
    const auto seq = [](uint32_t datagram, uint32_t sequence) {
        return OneMessage(UNRELIABLE_SEQUENCED, Cat({{5}, Be32(sequence)}), 4, datagram);
    };
    EXPECT_TRUE(Handle(receiver, seq(0, 1), out));
    // A stale message is no fault in the layout, so the datagram is accepted although nothing is
    // delivered from it.
    EXPECT_TRUE(Handle(receiver, seq(1, 0), out));
    EXPECT_TRUE(Handle(receiver, seq(2, 2), out));
    EXPECT_EQ(out.size(), 2u);
}

TEST(ReliabilityLayer, BrokenLayoutsAreDroppedWhole)
{
    // The bytes follow the layout OneMessage writes. After the message number, a split message
    // carries a two-byte id, the part's index and the number of parts.
    const std::vector<std::vector<unsigned char>> broken = {
        {},
        {0x80},                                                       // neither acks nor messages
        {0x00, 0, 0, 0, 0},                                           // not a connected datagram
        {0xA1, 0, 0, 0, 0, 0, 0, 1, 'p'},                             // reserved flag bit
        {0xC0, 0, 0},                                                 // zero ranges
        {0xC0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2},                         // fewer ranges than counted
        {0xC0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2},                         // last before first
        {0xA0, 0, 0, 0, 0},                                           // no message
        {0xA0, 0, 0, 0, 0, 0, 0, 0},                                  // zero length
        {0xA0, 0, 0, 0, 0, 0, 0, 9, 'p'},                             // length past the end
        OneMessage(5, {}, 1),                                         // unknown reliability
        OneMessage(0x10, {}, 1),                                      // reserved header bit
        OneMessage(RELIABLE_ORDERED, Cat({Be32(0), {32}, Be32(0)}), 1),   // channel 32
        OneMessage(UNRELIABLE | 0x08, Cat({{0, 1}, Be32(0), Be32(2)}), 1),  // split but unreliable
        OneMessage(RELIABLE | 0x08, Cat({Be32(0), {0, 1}, Be32(0), Be32(1)}), 1),   // count 1
        OneMessage(RELIABLE | 0x08, Cat({Be32(0), {0, 1}, Be32(2), Be32(2)}), 1),   // index past count
        OneMessage(RELIABLE | 0x08,
                   Cat({Be32(0), {0, 1}, Be32(0), Be32(ReliabilityLayer::MAX_SPLIT_COUNT + 1)}), 1),  // count cap
    };
    for (size_t i = 0; i < broken.size(); ++i) {
        // A fresh layer for each case, so that nothing left by one input can affect the next. A
        // rejected datagram must neither deliver nor leave an acknowledgement owing.
        ReliabilityLayer layer(0);
        std::vector<std::string> out;
        EXPECT_FALSE(Handle(layer, broken[i], out)) << "case " << i;
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(layer.OwesAcknowledgements()) << "case " << i;
    }
}

TEST(ReliabilityLayer, WhatPassesABoundIsLeftUnacknowledgedAndHeldNot)
{
    std::vector<std::string> out;
    {
        // A message number beyond the receive window.
        ReliabilityLayer layer(0);
        // With nothing received yet the window starts at 0, so this is the first number outside
        // it. The datagram is valid and returns true, but without an acknowledgement the sender
        // keeps the message.
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE, Be32(ReliabilityLayer::RECEIVE_WINDOW), 4), out));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(layer.OwesAcknowledgements());
    }
    {
        // An ordering index far ahead: not held; one within reach is held until its turn.
        ReliabilityLayer layer(0);
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE_ORDERED, Cat({Be32(0), {0}, Be32(ReliabilityLayer::MAX_ORDER_AHEAD)}), 4), out));
        EXPECT_FALSE(layer.OwesAcknowledgements());
        // Index 1 waits because index 0 is missing. It is acknowledged all the same, since the
        // layer now holds it.
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE_ORDERED, Cat({Be32(1), {0}, Be32(1)}), 4, 1), out));
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(layer.OwesAcknowledgements());
        // Index 0 fills the gap, so this call delivers it and then the waiting index 1.
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE_ORDERED, Cat({Be32(2), {0}, Be32(0)}), 4, 2), out));
        EXPECT_EQ(out.size(), 2u);
        // The same message number again is a duplicate.
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE_ORDERED, Cat({Be32(2), {0}, Be32(2)}), 4, 3), out));
        // Index 2 would be next in turn, so it is the repeated message number that keeps it out.
        EXPECT_EQ(out.size(), 2u);
    }
    {
        // Split messages in progress are capped; parts that disagree with their first are dropped.
        ReliabilityLayer layer(0);
        out.clear();
        uint32_t number = 0;
        // Each datagram opens another split message with the first of three parts. Message and
        // datagram numbers rise together, so none is taken for a duplicate.
        for (unsigned id = 0; id < ReliabilityLayer::MAX_SPLITS_IN_PROGRESS; ++id, ++number)
            ASSERT_TRUE(Handle(layer, OneMessage(RELIABLE | 0x08, Cat({Be32(number), {0, uint8_t(id)}, Be32(0), Be32(3)}), 4, number), out));
        std::vector<std::string> datagrams;
        // Sends the acknowledgements owed so far, so that the next check speaks for the following
        // datagram alone.
        layer.Update(1, datagrams, nullptr);
        EXPECT_FALSE(layer.OwesAcknowledgements());
        // Id bytes 1 and 0 make 256, which none of the messages above uses.
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE | 0x08, Cat({Be32(number), {1, 0}, Be32(0), Be32(3)}), 4, number), out));
        EXPECT_FALSE(layer.OwesAcknowledgements());     // one too many: later
        ++number;
        // Claims five parts where the first part of id 0 said three, so it must not take the place
        // of the real part 1 sent next.
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE | 0x08, Cat({Be32(number), {0, 0}, Be32(1), Be32(5)}), 4, number), out));
        ++number;
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE | 0x08, Cat({Be32(number), {0, 0}, Be32(1), Be32(3)}), 4, number), out));
        ++number;
        EXPECT_TRUE(Handle(layer, OneMessage(RELIABLE | 0x08, Cat({Be32(number), {0, 0}, Be32(2), Be32(3)}), 5, number), out));
        ASSERT_EQ(out.size(), 1u);
        // The three parts of id 0 join to 4 + 4 + 5 = 13 bytes; the other split messages stay
        // unfinished.
        EXPECT_EQ(out[0], std::string(13, 'p'));
    }
}

TEST(ReliabilityLayer, AcknowledgementRangesOfAnySizeCostNothingUnsent)
{
    Path path(PathSettings{}, 3);
    const std::string m = Message(0, 0);
    path.a.Send(reinterpret_cast<const unsigned char*>(m.data()), m.size(), HIGH_PRIORITY, RELIABLE, 0, 0);
    std::vector<std::string> datagrams;
    // Updating the layer directly keeps the datagram off the path, so nothing but the hand-made
    // acknowledgement can settle it.
    path.a.Update(1, datagrams, nullptr);
    ASSERT_EQ(path.a.GetDatagramsInFlight(), 1u);
    // Acknowledging every datagram number there is only settles the one in flight.
    std::vector<std::string> out;
    // One range from 0 to the largest 32-bit number. Walking it number by number would take over
    // four billion steps.
    EXPECT_TRUE(Handle(path.a, Cat({{0xC0, 0, 1}, Be32(0), Be32(0xFFFFFFFFu)}), out));
    EXPECT_EQ(path.a.GetDatagramsInFlight(), 0u);
    EXPECT_FALSE(path.a.HasUnacknowledged());
}
