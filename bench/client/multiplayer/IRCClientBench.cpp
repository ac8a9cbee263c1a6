// The chat client's costs: line handling over a recorded ngircd session, and chat lines per
// second between two library clients through a private ngircd beside two raw socket clients.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/multiplayer/CQPL_IRCClient.h"
#include "tests/client/multiplayer/IrcCapture.h"
#include "tests/client/multiplayer/IrcTestServer.h"
#include "tests/support/TempDir.h"

namespace {

// Measures the chat client in two ways: parsing alone, by feeding the lines of a recorded session
// to one client, and delivery, by sending a burst through a private server. The delivery test is
// run with two library clients and again with two raw socket clients, as a baseline. In both,
// sender and receiver must be in the channel before the clock starts, and the time is set by hand,
// so connecting and joining are left out.
std::vector<std::u16string> SessionLines()
{
    std::ifstream in(BX_IRC_SESSION, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::u16string> lines;
    std::string line;
    // Splits at line feeds only; a carriage return before one stays in the line, as the file is
    // read in binary mode.
    while (std::getline(all, line))
        lines.push_back(DecodeUtf8Lenient(line.data(), line.size()));
    return lines;
}

void BM_HandleLineOverRecordedSession(benchmark::State& state)
{
    const auto lines = SessionLines();
    CQPL_IRCClient client;
    client.SetChannel(u"#lobby");
    client.AddChannel(u"#lobby");
    size_t handled = 0;
    for (auto _ : state) {
        for (const auto& l : lines) {
            // Every call gets a fresh copy and an empty channel, so the recorded lines stay the
            // same for the next iteration whatever the handler does to its arguments. The copying
            // is part of the measured time.
            std::u16string line = l, channel;
            benchmark::DoNotOptimize(client.HandleLine(line, channel));
        }
        handled += lines.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(handled));
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandleLineOverRecordedSession);

constexpr int kMessages = 2000;

// Library client A sends kMessages lines as fast as it can; B runs a processing step every
// 500 ms of connected time, as its IRC thread does, until all have arrived.
void BM_LibraryToLibraryThroughNgircd(benchmark::State& state)
{
    bxtest::TempDir folder;
    // The server's files lie in the temporary folder, which is declared first and so outlives it.
    irctest::IrcTestServer server(folder.path() / "server");
    if (!server.Port()) {
        state.SkipWithError("ngircd did not start");
        return;
    }
    for (auto _ : state) {
        auto make = [&](const char16_t* nick) {
            auto c = std::make_unique<CQPL_IRCClient>();
            c->SetServerAndChannel(u"127.0.0.1", u"#bench");
            c->SetServerPort(server.Port());
            c->SetUserInfo(nick, nullptr, nullptr, nullptr);
            return c;
        };
        auto a = make(u"sender"), b = make(u"receiver");
        b->AddMessageListener(irctest::OnMessage<40>);
        auto& seen = irctest::Captured<40>();
        seen.Clear();
        a->Start();
        b->Start();
        // Both clients are stepped until the receiver sees two users in the channel. Lines sent
        // before it had joined would not reach it, and the count would fall short.
        irctest::WaitUntil([&] {
            a->ProcessIncoming();
            b->ProcessIncoming();
            std::vector<std::u16string> users;
            return b->GetChannelUsers(u"#bench", users) && users.size() == 2;
        });
        // Drops whatever was captured during the join, so the count below starts at zero.
        seen.Clear();
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kMessages; ++i)
            a->SendUserText((u"message " + std::u16string(1, u'0' + i % 10)).c_str(), nullptr, 1);
        size_t steps = 0, mostInAStep = 0, last = 0;
        // At most 200 steps of 500 ms, about 100 seconds, the same limit the raw test uses.
        // Arrival is noticed only after a step, so the time is coarse: lines that are all there
        // after 600 ms are counted at about 1000 ms.
        while (steps < 200) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            a->ProcessIncoming();
            b->ProcessIncoming();
            ++steps;
            size_t now;
            {
                std::lock_guard<std::mutex> hold(seen.lock);
                now = seen.lines.size();
            }
            mostInAStep = std::max(mostInAStep, now - last);
            last = now;
            if (now >= static_cast<size_t>(kMessages))
                break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        // Uses the lines that really arrived, so a run that hits the step limit reports its own
        // rate, with "delivered" below 2000.
        state.counters["messages/s"] = static_cast<double>(last) / seconds;
        state.counters["steps"] = static_cast<double>(steps);
        state.counters["most lines in a step"] = static_cast<double>(mostInAStep);
        state.counters["delivered"] = static_cast<double>(last);
    }
}
BENCHMARK(BM_LibraryToLibraryThroughNgircd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RawToRawThroughNgircd(benchmark::State& state)
{
    bxtest::TempDir folder;
    irctest::IrcTestServer server(folder.path() / "server");
    if (!server.Port()) {
        state.SkipWithError("ngircd did not start");
        return;
    }
    for (auto _ : state) {
        irctest::RawIrcClient a, b;
        a.Connect(server.Port(), "rawsender");
        b.Connect(server.Port(), "rawreceiver");
        a.Send("JOIN #raw");
        b.Send("JOIN #raw");
        // 366 is the IRC reply that ends the list of names after a join. Waiting for it on both
        // sides makes sure both are in the channel before the first message.
        b.WaitFor(" 366 ");
        a.WaitFor(" 366 ");
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kMessages; ++i)
            a.Send("PRIVMSG #raw :message " + std::to_string(i));
        // The lines are numbered and come from one sender over one connection, so seeing "message
        // 1999" stands for the arrival of the whole burst.
        b.WaitFor("message " + std::to_string(kMessages - 1), std::chrono::seconds(100));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        state.counters["messages/s"] = kMessages / seconds;
    }
}
BENCHMARK(BM_RawToRawThroughNgircd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
