// How players behind NATs connect: per pair of NAT kinds (and for three and four players), a
// number of trials each in a lab of its own, run a few at once; prints the rung that connected,
// the success rate and the time from the players' start to the game's NAT complete (median and
// 90th percentile). Needs root, iproute2 and nftables: says why and exits otherwise.
// Arguments: [trials (20)] [labs at once (4)].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/client/multiplayer/ConnectionLab.h"

using bx_test::NatLab;
using mp_test::Child;
using mp_test::ConnectionLab;

namespace {

// Measures how often and how fast simulated players behind various NAT routers connect to each
// other. main builds a table of setups, runs RunTrial for each in rounds of concurrent tasks, then
// prints one row per setup from the collected trials. Every trial makes a lab of its own, so
// trials share only the read-only setup. Failed trials count in the rung tally and the success
// rate, but their times are left out of the percentiles.
struct Setup {
    std::string name;
    std::vector<NatLab::Router> routers;
    std::vector<mp_test::LabPlayer> players;
};

struct Trial {
    bool connected = false;
    double ms = 0;
    std::string rung;   // of the host's entry for player 2
};

Trial RunTrial(const Setup& setup)
{
    Trial trial;
    ConnectionLab lab(setup.routers);
    if (!lab.Ok()) {
        trial.rung = "no lab";
        return trial;
    }
    // The clock starts once the lab is up, so building it is not counted, while starting the
    // players is.
    const auto begin = std::chrono::steady_clock::now();
    std::vector<Child*> players;
    for (size_t i = 0; i < setup.players.size(); ++i)
        players.push_back(&lab.Join(static_cast<int>(i + 1), setup.players[i]));
    trial.connected = true;
    // Every ordered pair is checked, as each player must report every other: two waits for two
    // players, twelve for four. The first player must give "NATCOMPLETE 2 1" for the second; any
    // other answer fails the trial and ends both loops.
    for (size_t i = 0; i < players.size() && trial.connected; ++i)
        for (size_t j = 0; j < players.size() && trial.connected; ++j)
            if (i != j) {
                const std::string line = "NATCOMPLETE " + std::to_string(j + 1);
                trial.connected = players[i]->Next(line, 90000) == line + " 1";
            }
    trial.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (trial.connected) {
        // Asked after the time is taken, so waiting for the status to settle does not add to it.
        const uint32_t status = ConnectionLab::SettledStatus(*players[0], 2);
        trial.rung = status == 2 ? "direct" : status == 3 ? "punchthrough" : status == 4 ? "UDP proxy" : "?";
        // Marks a trial where the lab forwarded traffic though the host's own entry for player 2
        // is not proxied, for example "punchthrough+proxy". With three or four players, another
        // pair can be the cause.
        if (lab.Forwardings() > 0 && status != 4) trial.rung += "+proxy";
    } else {
        trial.rung = "failed";
    }
    return trial;
}

// Takes the list by value because it sorts it. The rank is rounded to the nearest index: for 20
// values a share of 0.5 gives index 10 and 0.9 gives index 17. An empty list gives 0, which the
// table shows when no trial connected.
double Percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv)
{
    std::string why;
    if (!bx_test::NetworkLab::Available(why)) {
        std::printf("bench_client_connection_lab: %s; nothing measured\n", why.c_str());
        return 0;
    }
    // atoi gives 0 for text that is no number, and max raises that to 1. At least one trial thus
    // runs per setup, and the success rate never divides by zero.
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int atOnce = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const auto two = [](NatLab::Kind a, NatLab::Kind b) {
        return Setup{std::string(NatLab::KindName(a)) + " / " + NatLab::KindName(b), {{a, 1}, {b, 1}}, {{0, 0, {}}, {1, 0, {}}}};
    };
    // The same LAN case puts both players behind one router, as {0, 0} and {0, 1}; the other
    // setups give each player a router of their own.
    std::vector<Setup> setups = {
        {"same LAN", {{NatLab::PortRestricted, 2}}, {{0, 0, {}}, {0, 1, {}}}},
        two(NatLab::FullCone, NatLab::FullCone),
        two(NatLab::FullCone, NatLab::PortRestricted),
        two(NatLab::FullCone, NatLab::Symmetric),
        two(NatLab::PortRestricted, NatLab::PortRestricted),
        two(NatLab::PortRestricted, NatLab::Symmetric),
        two(NatLab::Symmetric, NatLab::Symmetric),
        {"3 players (FC, PR, SYM)",
         {{NatLab::FullCone, 1}, {NatLab::PortRestricted, 1}, {NatLab::Symmetric, 1}},
         {{0, 0, {}}, {1, 0, {}}, {2, 0, {}}}},
        {"4 players (FC, PR, SYM, PR)",
         {{NatLab::FullCone, 1}, {NatLab::PortRestricted, 1}, {NatLab::Symmetric, 1}, {NatLab::PortRestricted, 1}},
         {{0, 0, {}}, {1, 0, {}}, {2, 0, {}}, {3, 0, {}}}},
    };
    std::printf("%-34s %-28s %8s %10s %10s\n", "players' NATs", "rung (host's entry of 2)", "success", "median ms",
                "p90 ms");
    for (const Setup& setup : setups) {
        std::vector<Trial> results;
        // Trials run in rounds: 10 trials at 4 at once make rounds of 4, 4 and 2. A round ends
        // with its slowest trial, as every future is collected before the next round starts.
        for (int done = 0; done < trials;) {
            std::vector<std::future<Trial>> running;
            // The async policy is needed, since the default one may put a trial off until get and
            // so run the trials one by one.
            for (int k = 0; k < atOnce && done < trials; ++k, ++done)
                running.push_back(std::async(std::launch::async, [&setup] { return RunTrial(setup); }));
            for (auto& r : running) results.push_back(r.get());
        }
        std::map<std::string, int> rungs;
        std::vector<double> times;
        int successes = 0;
        for (const Trial& t : results) {
            ++rungs[t.rung];
            if (t.connected) {
                ++successes;
                times.push_back(t.ms);
            }
        }
        std::string rungText;
        for (const auto& [rung, count] : rungs)
            rungText += (rungText.empty() ? "" : ", ") + rung + " " + std::to_string(count);
        std::printf("%-34s %-28s %7.0f%% %10.0f %10.0f\n", setup.name.c_str(), rungText.c_str(),
                    100.0 * successes / static_cast<double>(results.size()), Percentile(times, 0.5),
                    Percentile(times, 0.9));
        // Shows each finished row at once, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    return 0;
}
