// One connection's reliability layer: datagram building and reading, acknowledgements, resends,
// ordering, sequencing, splitting and reassembly.
#include "platform/raknet/ReliabilityLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace RakNet {

namespace {

// Turns one connection's messages into numbered datagrams and back, and repeats reliable messages
// until they are acknowledged. Send gives a message its place in its channel, cuts it if it is
// long and queues it; Update looks for lost datagrams, then packs pending acknowledgements with
// what NextMessage hands out. HandleDatagram checks a whole incoming datagram before it changes
// any state, passes acknowledgements to HandleAcks and messages to TakeMessage and Deliver, and
// leaves its own acknowledgement for the next Update. A reliable message keeps its number when it
// is resent, but travels in a datagram with a new number.
constexpr uint8_t FLAG_CONNECTED = 0x80;
constexpr uint8_t FLAG_ACKS = 0x40;
constexpr uint8_t FLAG_MESSAGES = 0x20;
constexpr uint8_t HEADER_SPLIT = 0x08;

// A datagram that carries messages keeps at most this many acknowledgement ranges, so that the
// room for messages is known in advance; an acknowledgement-only datagram takes as many as fit.
constexpr size_t ACK_RANGES_WITH_MESSAGES = 16;
// Flag byte, range count, sixteen ranges of two 32-bit numbers and the datagram number: 1 + 2 +
// 128 + 4 = 135 bytes.
constexpr size_t DATAGRAM_HEADER_MAX = 1 + 2 + ACK_RANGES_WITH_MESSAGES * 8 + 4;
// The largest result of HeaderSize, 22 bytes. If it were smaller than that, a full part might not
// fit even a datagram with no other message, and would block its queue.
constexpr size_t MESSAGE_HEADER_MAX = 1 + 2 + 4 + 5 + 10;
// The longest payload sent whole; longer ones are split into parts of this size.
constexpr size_t MAX_PART_SIZE = ReliabilityLayer::MAX_DATAGRAM_SIZE - DATAGRAM_HEADER_MAX - MESSAGE_HEADER_MAX;

constexpr double MIN_WINDOW = 16;
// What is left of the window after a loss event.
constexpr double LOSS_FACTOR = 0.75;
constexpr double MAX_WINDOW = 1024;
constexpr Time INITIAL_RESEND_MS = 500;
constexpr Time MIN_RESEND_MS = 25;
constexpr Time MAX_RESEND_MS = 5000;
constexpr unsigned MAX_BACKOFF = 8;
// A datagram is taken for lost once this many sent after it have been acknowledged.
constexpr int32_t FAST_RESEND_AFTER = 3;
// Datagram numbers remembered for dropping duplicates of unreliable messages.
constexpr size_t SEEN_DATAGRAMS = 4096;

bool IsReliable(uint8_t r) { return r == RELIABLE || r == RELIABLE_ORDERED || r == RELIABLE_SEQUENCED; }
bool IsSequenced(uint8_t r) { return r == UNRELIABLE_SEQUENCED || r == RELIABLE_SEQUENCED; }
bool IsOrdered(uint8_t r) { return r == RELIABLE_ORDERED; }
// Works across wrap-around: Ahead(2, 0xFFFFFFFE) is 4, so 2 counts as the later number. The sign
// holds only while the two are less than 2^31 apart.
int32_t Ahead(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }   // a - b in serial terms

// A bounds-checked cursor over bytes it does not own. Numbers are read high byte first, as PutU16
// and PutU32 write them, and a read that fails moves nothing and leaves its output alone.
class Reader {
public:
    Reader(const unsigned char* data, size_t length) : m_data(data), m_length(length) {}
    size_t Remaining() const { return m_length - m_position; }
    bool U8(uint8_t& v)
    {
        if (Remaining() < 1) return false;
        v = m_data[m_position++];
        return true;
    }
    bool U16(uint16_t& v)
    {
        if (Remaining() < 2) return false;
        v = static_cast<uint16_t>(m_data[m_position] << 8 | m_data[m_position + 1]);
        m_position += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (Remaining() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | m_data[m_position++];
        return true;
    }
    // Gives a pointer into the caller's buffer without copying, so the result is good only as long
    // as that buffer is.
    const unsigned char* Take(size_t n)
    {
        if (Remaining() < n) return nullptr;
        const unsigned char* p = m_data + m_position;
        m_position += n;
        return p;
    }

private:
    const unsigned char* m_data;
    size_t m_length;
    size_t m_position = 0;
};

void PutU16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v));
}

void PutU32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

} // namespace

ReliabilityLayer::ReliabilityLayer(Time now) : m_lastSend(now), m_lastReceive(now) {}

// Checks its arguments before it uses up an index: a skipped ordering index would leave the
// receiver waiting for it and holding back later messages. As the index is given here, a channel's
// order is that of the Send calls, even across priorities.
bool ReliabilityLayer::Send(const unsigned char* data, size_t length, PacketPriority priority,
                            PacketReliability reliability, unsigned channel, Time /*now*/)
{
    if (!data || length == 0 || length > MAX_MESSAGE_SIZE || priority < SYSTEM_PRIORITY ||
        priority >= NUMBER_OF_PRIORITIES || reliability < UNRELIABLE || reliability >= NUMBER_OF_RELIABILITIES ||
        channel >= NUMBER_OF_ORDERED_STREAMS)
        return false;
    OutMessage message;
    message.reliability = static_cast<uint8_t>(reliability);
    message.channel = static_cast<uint8_t>(channel);
    message.priority = static_cast<uint8_t>(priority);
    // A part lost would lose the whole message: split messages are always sent reliably.
    if (length > MAX_PART_SIZE) {
        // The receiver relies on this too: HandleDatagram rejects a datagram with a split part
        // that is not reliable.
        if (message.reliability == UNRELIABLE) message.reliability = RELIABLE;
        if (message.reliability == UNRELIABLE_SEQUENCED) message.reliability = RELIABLE_SEQUENCED;
    }
    // The two sequenced kinds draw on one counter per channel, so a newer message of either kind
    // makes an older one of the other stale.
    if (IsOrdered(message.reliability)) message.orderingIndex = m_nextOrdering[channel]++;
    else if (IsSequenced(message.reliability)) message.orderingIndex = m_nextSequence[channel]++;
    std::deque<OutMessage>& queue = m_queues[priority];
    if (length <= MAX_PART_SIZE) {
        message.payload.assign(reinterpret_cast<const char*>(data), length);
        queue.push_back(std::move(message));
        return true;
    }
    message.split = true;
    message.splitId = m_nextSplitId++;
    // Rounds up: two full parts plus one byte make three parts, the last one byte long. The parts
    // share split id, channel and ordering index, but each gets its own message number in
    // NextMessage.
    message.splitCount = static_cast<uint32_t>((length + MAX_PART_SIZE - 1) / MAX_PART_SIZE);
    for (uint32_t i = 0; i < message.splitCount; ++i) {
        OutMessage part = message;
        part.splitIndex = i;
        const size_t offset = size_t(i) * MAX_PART_SIZE;
        part.payload.assign(reinterpret_cast<const char*>(data) + offset, std::min(MAX_PART_SIZE, length - offset));
        queue.push_back(std::move(part));
    }
    return true;
}

// True does not promise that something can go: the resend queue may hold only numbers acknowledged
// since, which NextMessage throws away.
bool ReliabilityLayer::HasQueued() const
{
    if (!m_resendQueue.empty()) return true;
    for (const auto& queue : m_queues)
        if (!queue.empty()) return true;
    return false;
}

// Counts reliable messages that are still queued as well as those sent. Queued unreliable ones do
// not count, as no acknowledgement is awaited for them.
bool ReliabilityLayer::HasUnacknowledged() const
{
    if (!m_unacked.empty()) return true;
    for (const auto& queue : m_queues)
        for (const OutMessage& message : queue)
            if (IsReliable(message.reliability)) return true;
    return false;
}

// Looks only at the first datagram in flight, the one Update examines first. With nothing in
// flight the result is the largest Time value, so it compares as later than other times.
Time ReliabilityLayer::NextResendTime() const
{
    return m_inFlight.empty() ? ~Time(0) : m_inFlight.begin()->second.sent + ResendTimeout();
}

// Must agree byte for byte with WriteMessage, because NextMessage uses it to decide what fits. A
// split RELIABLE_ORDERED message takes 3 + 4 + 5 + 10 = 22 bytes.
size_t ReliabilityLayer::HeaderSize(const OutMessage& message)
{
    size_t size = 3;
    if (IsReliable(message.reliability)) size += 4;
    if (IsSequenced(message.reliability) || IsOrdered(message.reliability)) size += 5;
    if (message.split) size += 10;
    return size;
}

// The field order is the one HandleDatagram reads. The reliability fills the low three bits of the
// first byte and the split flag the fourth; the upper four stay zero, or the receiver rejects the
// datagram.
void ReliabilityLayer::WriteMessage(std::string& d, const OutMessage& m) const
{
    d.push_back(static_cast<char>(m.reliability | (m.split ? HEADER_SPLIT : 0)));
    PutU16(d, static_cast<uint16_t>(m.payload.size()));
    if (IsReliable(m.reliability)) PutU32(d, m.messageNumber);
    if (IsSequenced(m.reliability) || IsOrdered(m.reliability)) {
        d.push_back(static_cast<char>(m.channel));
        PutU32(d, m.orderingIndex);
    }
    if (m.split) {
        PutU16(d, m.splitId);
        PutU32(d, m.splitIndex);
        PutU32(d, m.splitCount);
    }
    d.append(m.payload);
}

// Smoothed round trip plus four times its variation, with a margin of at least 10 ms. A round trip
// of 100 with variation 50 gives 300 ms, or 600 with a back-off of 2. The back-off is applied
// after the clamp, so the longest wait is 5000 * 8 = 40000 ms.
Time ReliabilityLayer::ResendTimeout() const
{
    Time base = INITIAL_RESEND_MS;
    if (m_haveRoundTrip) base = static_cast<Time>(m_srtt + std::max(4 * m_rttVar, 10.0));
    base = std::clamp(base, MIN_RESEND_MS, MAX_RESEND_MS);
    return base * m_backoff;
}

void ReliabilityLayer::SampleRoundTrip(double sample)
{
    if (!m_haveRoundTrip) {
        m_srtt = sample;
        m_rttVar = sample / 2;
        m_haveRoundTrip = true;
    } else {
        // The variation is updated first because it needs the old average. After a first sample of
        // 100 (variation 50), a sample of 140 gives variation 37.5 + 10 = 47.5 and then average
        // 87.5 + 17.5 = 105.
        m_rttVar = 0.75 * m_rttVar + 0.25 * std::fabs(m_srtt - sample);
        m_srtt = 0.875 * m_srtt + 0.125 * sample;
    }
}

// Hands out the next message that fits in 'room': resends first, then the queues in priority
// order. Only the front of the first non-empty queue is tried, so a message that must wait is not
// overtaken by a smaller or less urgent one. 'blocked' tells the caller that something is waiting
// but could not go.
bool ReliabilityLayer::NextMessage(OutMessage& out, size_t room, bool& blocked)
{
    while (!m_resendQueue.empty()) {
        const auto it = m_unacked.find(m_resendQueue.front());
        // Acknowledged after it was queued for resending, so there is nothing left to send.
        if (it == m_unacked.end()) {
            m_resendQueue.pop_front();
            continue;
        }
        if (HeaderSize(it->second) + it->second.payload.size() > room) {
            blocked = true;
            return false;
        }
        // A copy, with the same message number: the original stays in m_unacked in case this
        // sending is lost too, and the number lets the receiver drop a repeat.
        out = it->second;
        m_resendQueue.pop_front();
        ++m_resends;
        return true;
    }
    for (auto& queue : m_queues) {
        if (queue.empty()) continue;
        OutMessage& front = queue.front();
        // Keeps new numbers within half the receive window of the oldest unacknowledged one, as
        // the receiver refuses numbers a full window or more past its base. Resends above skip
        // this test, since they are what lets the window move on.
        if (IsReliable(front.reliability) && !m_unacked.empty() &&
            static_cast<uint32_t>(m_nextMessageNumber - m_unacked.begin()->first) >= RECEIVE_WINDOW / 2) {
            blocked = true;
            return false;
        }
        if (HeaderSize(front) + front.payload.size() > room) {
            blocked = true;
            return false;
        }
        out = std::move(front);
        queue.pop_front();
        if (IsReliable(out.reliability)) {
            // Numbered on first sending, not in Send, so that numbers follow the order of sending
            // and a low-priority message left in its queue makes no gap.
            out.messageNumber = m_nextMessageNumber++;
            out.numbered = true;
            m_unacked.emplace(out.messageNumber, out);
        }
        return true;
    }
    return false;
}

// Appends finished datagrams to 'datagrams' for the caller to send. Losses are handled first, so
// that their messages can go again in this same call and the room they took in the window is free.
void ReliabilityLayer::Update(Time now, std::vector<std::string>& datagrams, std::vector<ReliabilityRecord>* records)
{
    // Datagrams unacknowledged for the resend time-out, or passed by three later ones that were
    // acknowledged: their reliable messages go again, and the window halves once per loss event.
    const Time timeout = ResendTimeout();
    while (!m_inFlight.empty()) {
        auto it = m_inFlight.begin();
        // With datagram 10 in flight, an acknowledgement of 13 is enough to give it up. The search
        // stops at the first datagram that is neither passed nor timed out.
        const bool passed = m_haveAcked && Ahead(m_highestAcked, it->first) >= FAST_RESEND_AFTER;
        const bool timedOut = now >= it->second.sent + timeout;
        if (!passed && !timedOut) break;
        for (uint32_t number : it->second.messageNumbers)
            if (m_unacked.count(number)) m_resendQueue.push_back(number);
        // Datagrams sent before the last cut belong to the same loss event. If the cut came when
        // the next number was 50, losing 45 resends its messages but leaves the window alone,
        // while losing 50 cuts again, say from 100 to 75.
        if (Ahead(it->first, m_recoveryPoint) >= 0) {
            m_threshold = std::max(m_window * LOSS_FACTOR, MIN_WINDOW);
            m_window = m_threshold;
            m_recoveryPoint = m_nextDatagram;
            if (timedOut) m_backoff = std::min(m_backoff * 2, MAX_BACKOFF);
        }
        m_inFlight.erase(it);
    }

    bool dataBlocked = false;
    for (;;) {
        // The window counts datagrams in flight, not bytes. Acknowledgements are not held to it,
        // so they go out even when the window is full.
        const bool mayCarry = !dataBlocked && HasQueued() && m_inFlight.size() < static_cast<size_t>(m_window);
        if (!mayCarry && m_pendingAcks.empty()) break;
        std::string d;
        d.reserve(MAX_DATAGRAM_SIZE);
        d.push_back(static_cast<char>(FLAG_CONNECTED));
        if (!m_pendingAcks.empty()) {
            // Sorted and without duplicates, the numbers fold into inclusive ranges: 7, 5, 6, 9, 9
            // becomes 5-7 and 9-9. What exceeds the limit stays pending for the next datagram of
            // this loop.
            std::sort(m_pendingAcks.begin(), m_pendingAcks.end());
            m_pendingAcks.erase(std::unique(m_pendingAcks.begin(), m_pendingAcks.end()), m_pendingAcks.end());
            const size_t limit = mayCarry ? ACK_RANGES_WITH_MESSAGES : (MAX_DATAGRAM_SIZE - 3) / 8;
            std::vector<std::pair<uint32_t, uint32_t>> ranges;
            size_t used = 0;
            while (used < m_pendingAcks.size() && ranges.size() < limit) {
                uint32_t first = m_pendingAcks[used], last = first;
                ++used;
                while (used < m_pendingAcks.size() && m_pendingAcks[used] == last + 1) last = m_pendingAcks[used++];
                ranges.emplace_back(first, last);
            }
            // Forgotten once written. If this datagram is lost, the peer resends the messages in a
            // new datagram, which is acknowledged in turn.
            m_pendingAcks.erase(m_pendingAcks.begin(), m_pendingAcks.begin() + used);
            d[0] = static_cast<char>(d[0] | FLAG_ACKS);
            PutU16(d, static_cast<uint16_t>(ranges.size()));
            for (const auto& range : ranges) {
                PutU32(d, range.first);
                PutU32(d, range.second);
            }
        }
        if (mayCarry) {
            const size_t start = d.size();
            const uint32_t number = m_nextDatagram;
            PutU32(d, number);
            InFlight flight;
            // Recorded even if only unreliable messages go in: the datagram still fills the window
            // and gives a round-trip sample, but its loss resends nothing.
            flight.sent = now;
            bool blocked = false;
            OutMessage message;
            while (NextMessage(message, MAX_DATAGRAM_SIZE - d.size(), blocked)) {
                WriteMessage(d, message);
                if (message.numbered) flight.messageNumbers.push_back(message.messageNumber);
                if (records) {
                    ReliabilityRecord record;
                    record.sent = true;
                    record.messageNumber = message.messageNumber;
                    record.datagramNumber = number;
                    record.data = message.payload;
                    record.time = now;
                    record.splitId = message.splitId;
                    record.splitIndex = message.splitIndex;
                    record.splitCount = message.split ? message.splitCount : 0;
                    record.orderingIndex = message.orderingIndex;
                    record.orderingChannel = message.channel;
                    record.reliability = message.reliability;
                    records->push_back(std::move(record));
                }
            }
            // Four bytes past 'start' is the datagram number alone. It is cut off again and not
            // used up, and a datagram left with only its flag byte is not sent.
            if (d.size() == start + 4) {
                // Nothing could go (the receiver's window is full): acknowledgements only.
                d.resize(start);
                dataBlocked = true;
                if (d.size() == 1) break;
            } else {
                d[0] = static_cast<char>(d[0] | FLAG_MESSAGES);
                m_inFlight.emplace(number, std::move(flight));
                ++m_nextDatagram;
                if (!blocked && !HasQueued()) dataBlocked = true;
            }
        }
        datagrams.push_back(std::move(d));
        m_lastSend = now;
    }
}

// Settles each datagram in flight that a range covers. Walking m_inFlight rather than the range
// keeps a very wide range cheap, and numbers not in flight are ignored, including those already
// given up as lost.
void ReliabilityLayer::HandleAcks(const std::vector<std::pair<uint32_t, uint32_t>>& ranges, Time now)
{
    for (const auto& range : ranges) {
        auto it = m_inFlight.lower_bound(range.first);
        while (it != m_inFlight.end() && it->first <= range.second) {
            // A resend travels under a new datagram number, so the sample measures one sending and
            // cannot mix up two.
            SampleRoundTrip(static_cast<double>(now - it->second.sent));
            m_backoff = 1;
            for (uint32_t number : it->second.messageNumbers) m_unacked.erase(number);
            // Below the threshold the window grows by one per acknowledged datagram, above it by
            // about one per full window: 20 becomes 21, but 40 becomes 40.025.
            if (m_window < m_threshold) m_window += 1;
            else m_window += 1 / m_window;
            m_window = std::min(m_window, MAX_WINDOW);
            if (!m_haveAcked || Ahead(it->first, m_highestAcked) > 0) m_highestAcked = it->first;
            m_haveAcked = true;
            it = m_inFlight.erase(it);
        }
    }
}

// False means malformed, and then nothing has changed, as parsing ends before the first state is
// touched. True does not mean that everything was taken: a datagram with a refused message also
// gives true, but is not acknowledged.
bool ReliabilityLayer::HandleDatagram(const unsigned char* data, size_t length, Time now,
                                      std::vector<std::string>& delivered, std::vector<ReliabilityRecord>* records)
{
    Reader in(data, length);
    uint8_t flags = 0;
    if (!in.U8(flags) || !(flags & FLAG_CONNECTED) || (flags & 0x1F) || !(flags & (FLAG_ACKS | FLAG_MESSAGES)))
        return false;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    if (flags & FLAG_ACKS) {
        uint16_t count = 0;
        // Ensures the bytes of all ranges are there, which is why the reads in the loop below go
        // unchecked.
        if (!in.U16(count) || count == 0 || count > in.Remaining() / 8) return false;
        ranges.resize(count);
        for (auto& range : ranges) {
            in.U32(range.first);
            in.U32(range.second);
            if (range.second < range.first) return false;
        }
    }
    uint32_t datagramNumber = 0;
    std::vector<InMessage> messages;
    if (flags & FLAG_MESSAGES) {
        if (!in.U32(datagramNumber)) return false;
        while (in.Remaining() > 0) {
            InMessage m;
            uint8_t header = 0;
            if (!in.U8(header) || (header & 0xF0)) return false;
            m.reliability = header & 0x07;
            m.split = (header & HEADER_SPLIT) != 0;
            if (m.reliability >= NUMBER_OF_RELIABILITIES) return false;
            // An empty message is rejected; TakeMessage depends on this, since it takes an empty
            // part to be one that has not arrived.
            if (!in.U16(m.length) || m.length == 0) return false;
            if (IsReliable(m.reliability) && !in.U32(m.messageNumber)) return false;
            if (IsSequenced(m.reliability) || IsOrdered(m.reliability)) {
                if (!in.U8(m.channel) || m.channel >= NUMBER_OF_ORDERED_STREAMS || !in.U32(m.orderingIndex))
                    return false;
            }
            if (m.split) {
                if (!IsReliable(m.reliability) || !in.U16(m.splitId) || !in.U32(m.splitIndex) ||
                    !in.U32(m.splitCount))
                    return false;
                if (m.splitCount < 2 || m.splitCount > MAX_SPLIT_COUNT || m.splitIndex >= m.splitCount) return false;
            }
            // Points into 'data', so the parsed messages must not outlive this call.
            m.payload = in.Take(m.length);
            if (!m.payload) return false;
            messages.push_back(m);
        }
        if (messages.empty()) return false;
    }
    if (in.Remaining() != 0) return false;

    m_lastReceive = now;
    HandleAcks(ranges, now);
    // A datagram with acknowledgements only has no number and is not acknowledged itself, so two
    // idle peers do not answer each other forever.
    if (messages.empty()) return true;
    if (m_seenDatagrams.count(datagramNumber)) {
        // A duplicate, or a resend whose acknowledgement was lost: acknowledged again.
        m_pendingAcks.push_back(datagramNumber);
        return true;
    }
    for (const InMessage& m : messages) {
        if (IsReliable(m.reliability)) {
            const int32_t ahead = Ahead(m.messageNumber, m_receiveBase);
            if (ahead < 0 || m_receivedAhead.count(m.messageNumber)) continue;   // had it
            // Leaving without an acknowledgement makes the sender send again. Reliable messages
            // taken earlier from this datagram are then recognised by number and skipped.
            if (static_cast<uint32_t>(ahead) >= RECEIVE_WINDOW) return true;     // later, please
        }
        if (TakeMessage(m, delivered) == Accept::Refused) return true;
        if (IsReliable(m.reliability)) {
            // Marked as received only after TakeMessage accepted it, or the resend of a refused
            // message would be dropped. With base 10 and 12 already in, 10 moves the base to 11,
            // and 11 then moves it past 12 to 13.
            if (m.messageNumber == m_receiveBase) {
                ++m_receiveBase;
                while (m_receivedAhead.erase(m_receiveBase)) ++m_receiveBase;
            } else {
                m_receivedAhead.insert(m.messageNumber);
            }
        }
        if (records) {
            ReliabilityRecord record;
            record.messageNumber = m.messageNumber;
            record.datagramNumber = datagramNumber;
            record.data.assign(reinterpret_cast<const char*>(m.payload), m.length);
            record.time = now;
            record.splitId = m.splitId;
            record.splitIndex = m.splitIndex;
            record.splitCount = m.split ? m.splitCount : 0;
            record.orderingIndex = m.orderingIndex;
            record.orderingChannel = m.channel;
            record.reliability = m.reliability;
            records->push_back(std::move(record));
        }
    }
    // Reached only when no message was refused, since one acknowledgement covers the whole
    // datagram.
    m_pendingAcks.push_back(datagramNumber);
    m_seenDatagrams.insert(datagramNumber);
    m_seenOrder.push_back(datagramNumber);
    if (m_seenOrder.size() > SEEN_DATAGRAMS) {
        m_seenDatagrams.erase(m_seenOrder.front());
        m_seenOrder.pop_front();
    }
    return true;
}

// Passes whole messages to Deliver and gathers split ones until their last part is in. Taken lets
// the datagram be acknowledged, even if the message was dropped; Refused means no room now, so
// that it is sent again.
ReliabilityLayer::Accept ReliabilityLayer::TakeMessage(const InMessage& m, std::vector<std::string>& delivered)
{
    if (!m.split)
        return Deliver(m.reliability, m.channel, m.orderingIndex,
                       std::string(reinterpret_cast<const char*>(m.payload), m.length), delivered);
    if (IsOrdered(m.reliability)) {
        const int32_t ahead = Ahead(m.orderingIndex, m_expectedOrdering[m.channel]);
        if (ahead < 0) return Accept::Taken;                                   // stale
        if (static_cast<uint32_t>(ahead) >= MAX_ORDER_AHEAD) return Accept::Refused;
    }
    auto it = m_assemblies.find(m.splitId);
    if (it == m_assemblies.end()) {
        if (m_assemblies.size() >= MAX_SPLITS_IN_PROGRESS) return Accept::Refused;
    } else {
        const Assembly& a = it->second;
        // Parts that disagree with the first one of their message are dropped.
        if (a.count != m.splitCount || a.reliability != m.reliability || a.channel != m.channel ||
            a.orderingIndex != m.orderingIndex || !a.parts[m.splitIndex].empty())
            return Accept::Taken;
        if (a.bytes + m.length > MAX_MESSAGE_SIZE) {
            m_heldBytes -= a.bytes;
            m_assemblies.erase(it);
            return Accept::Taken;
        }
    }
    // Tested before a new assembly is made, so a refused first part leaves no empty entry behind.
    if (m_heldBytes + m.length > MAX_HELD_BYTES) return Accept::Refused;
    if (it == m_assemblies.end()) {
        Assembly fresh;
        fresh.count = m.splitCount;
        fresh.reliability = m.reliability;
        fresh.channel = m.channel;
        fresh.orderingIndex = m.orderingIndex;
        fresh.parts.resize(m.splitCount);
        it = m_assemblies.emplace(m.splitId, std::move(fresh)).first;
    }
    Assembly& a = it->second;
    a.parts[m.splitIndex].assign(reinterpret_cast<const char*>(m.payload), m.length);
    a.bytes += m.length;
    m_heldBytes += m.length;
    if (++a.received < a.count) return Accept::Taken;
    std::string whole;
    whole.reserve(a.bytes);
    for (const std::string& part : a.parts) whole.append(part);
    m_heldBytes -= a.bytes;
    // Copied out because 'a' refers to the entry that is erased next.
    const uint8_t reliability = a.reliability, channel = a.channel;
    const uint32_t orderingIndex = a.orderingIndex;
    m_assemblies.erase(it);
    // Its bytes were counted while it was assembled; holding it back now may not refuse it.
    const size_t held = m_heldBytes;
    // Deliver then works from zero, and the saved total is added to whatever change it makes: with
    // 500 held and 200 released, the total ends at 300.
    m_heldBytes = 0;
    Deliver(reliability, channel, orderingIndex, std::move(whole), delivered);
    m_heldBytes += held;
    return Accept::Taken;
}

// Applies the channel's rule to a complete message. Sequenced messages go through only if newer
// than the last one delivered: after 5 and 7, a late 6 is dropped yet counts as taken, so it is
// not sent again.
ReliabilityLayer::Accept ReliabilityLayer::Deliver(uint8_t reliability, uint8_t channel, uint32_t orderingIndex,
                                                   std::string&& payload, std::vector<std::string>& delivered)
{
    if (IsSequenced(reliability)) {
        if (!m_sequenceSeen[channel] || Ahead(orderingIndex, m_lastSequence[channel]) > 0) {
            m_sequenceSeen[channel] = true;
            m_lastSequence[channel] = orderingIndex;
            delivered.push_back(std::move(payload));
        }
        return Accept::Taken;
    }
    if (!IsOrdered(reliability)) {
        delivered.push_back(std::move(payload));
        return Accept::Taken;
    }
    uint32_t& expected = m_expectedOrdering[channel];
    const int32_t ahead = Ahead(orderingIndex, expected);
    if (ahead < 0) return Accept::Taken;
    if (static_cast<uint32_t>(ahead) >= MAX_ORDER_AHEAD) return Accept::Refused;
    std::map<uint32_t, std::string>& held = m_held[channel];
    // Too early: kept until the gap before it closes, and counted in m_heldBytes together with the
    // unfinished assemblies.
    if (ahead > 0) {
        if (held.count(orderingIndex)) return Accept::Taken;
        if (m_heldBytes + payload.size() > MAX_HELD_BYTES) return Accept::Refused;
        m_heldBytes += payload.size();
        held.emplace(orderingIndex, std::move(payload));
        return Accept::Taken;
    }
    delivered.push_back(std::move(payload));
    ++expected;
    // Releases the run that was waiting: with 3 expected and 4 and 5 held, the arrival of 3
    // delivers 3, 4 and 5, and 6 is expected next. 'expected' is a reference, so the channel's
    // counter moves with it.
    for (auto it = held.find(expected); it != held.end(); it = held.find(expected)) {
        m_heldBytes -= it->second.size();
        delivered.push_back(std::move(it->second));
        held.erase(it);
        ++expected;
    }
    return Accept::Taken;
}

} // namespace RakNet
