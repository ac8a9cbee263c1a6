// Runs a fuzz target without libFuzzer: every input of the seed corpus once, then random
// mutations of them for a fixed time. Usage: target [--seconds=N] [--seed=N] workdir corpus...
// A crashing input is written to workdir/crash-<n> before the signal ends the process, so the
// failure can be replayed with "target workdir thatfile".
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

// Feeds byte strings to the linked fuzz target, first the seeds as they are and then altered
// copies until the time is up. main builds the crash path and installs onCrash before the first
// input runs; runOne publishes the current input through g_current, and that global is how the
// signal handler finds the bytes to save. mutate works on a copy, so the pool of seeds stays the
// same throughout the run. A given seed number yields the same sequence of inputs for the same
// pool, though the clock decides how far it gets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so its address is null when the target does not define it; main tests that before calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t>* g_current = nullptr;
char g_crashPath[4096] = {};

void onCrash(int sig)
{
    // Null outside runOne, so a crash in the driver itself saves nothing.
    if (g_current && g_crashPath[0]) {
        int fd = open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ssize_t ignored = write(fd, g_current->data(), g_current->size());
            (void)ignored;
            close(fd);
        }
        const char msg[] = "fuzz driver: crashing input saved\n";
        ssize_t ignored = write(2, msg, sizeof msg - 1);
        (void)ignored;
    }
    // With the default action back in place, raising the signal again ends the process by that
    // same signal, and the caller sees a real crash status.
    signal(sig, SIG_DFL);
    raise(sig);
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void runOne(const std::vector<uint8_t>& input)
{
    // Only a pointer is kept, so the input must outlive the call.
    g_current = &input;
    // An empty vector's data() may be null; fuzz targets expect a valid pointer.
    static const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &empty : input.data(), input.size());
    g_current = nullptr;
}

std::vector<uint8_t> mutate(std::vector<uint8_t> in, const std::vector<std::vector<uint8_t>>& pool, std::mt19937_64& rng)
{
    // Returns an index from 0 to n - 1, or 0 when n is 0. Insert positions below pass size + 1 so
    // that the end is possible too.
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
    int rounds = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 8) {
        case 0: if (!in.empty()) in[pick(in.size())] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: if (!in.empty()) in[pick(in.size())] = static_cast<uint8_t>(rng()); break;
        case 2: in.insert(in.begin() + static_cast<long>(pick(in.size() + 1)), static_cast<uint8_t>(rng())); break;
        case 3: if (!in.empty()) in.erase(in.begin() + static_cast<long>(pick(in.size()))); break;
        // The new length is at most size - 1, so this always shortens the input.
        case 4: if (!in.empty()) in.resize(pick(in.size())); break;
        case 5: { // interesting values in place
            static const uint8_t vals[] = {0x00, 0xff, 0x7f, 0x80, 0x01, '<', '>', '"', '&', '%', '\n', 0};
            if (!in.empty()) in[pick(in.size())] = vals[pick(sizeof vals)];
            break;
        }
        case 6: { // duplicate a chunk
            if (in.empty()) break;
            // The chunk stays inside the input and is at most 64 bytes: with 100 bytes and from =
            // 90, min(64, 10) gives a length of 1 to 10.
            size_t from = pick(in.size()), len = 1 + pick(std::min<size_t>(64, in.size() - from));
            // Copied out first, because a vector must not insert a range of its own elements.
            std::vector<uint8_t> chunk(in.begin() + static_cast<long>(from), in.begin() + static_cast<long>(from + len));
            in.insert(in.begin() + static_cast<long>(pick(in.size() + 1)), chunk.begin(), chunk.end());
            break;
        }
        default: { // splice with another input
            if (pool.empty()) break;
            const auto& other = pool[pick(pool.size())];
            // Keeps the first cut bytes and appends the other input's tail; either part may be
            // empty.
            size_t cut = pick(in.size() + 1), from = pick(other.size() + 1);
            in.resize(cut);
            in.insert(in.end(), other.begin() + static_cast<long>(from), other.end());
            break;
        }
        }
        // Caps growth at 1,048,576 bytes after each round, as duplicating and splicing can keep
        // adding.
        if (in.size() > (1u << 20)) in.resize(1u << 20);
    }
    return in;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    double seconds = 4;
    uint64_t seed = 20261213;
    std::vector<fs::path> dirs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--seconds=", 0) == 0) seconds = std::atof(a.c_str() + 10);
        else if (a.rfind("--seed=", 0) == 0) seed = std::strtoull(a.c_str() + 7, nullptr, 10);
        else if (a.rfind("-", 0) == 0) { /* libFuzzer flags are ignored */ }
        else dirs.emplace_back(a);
    }
    if (dirs.empty()) {
        std::fprintf(stderr, "usage: %s [--seconds=N] [--seed=N] workdir [corpus dirs or files...]\n", argv[0]);
        return 2;
    }

    fs::path work = dirs.front();
    std::error_code ec;
    fs::create_directories(work, ec);
    // Prepared up front so the handler only has to open a finished path. The process id keeps runs
    // that share a work folder apart.
    std::snprintf(g_crashPath, sizeof g_crashPath, "%s/crash-%d", work.c_str(), static_cast<int>(getpid()));
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onCrash);

    std::vector<std::vector<uint8_t>> pool;
    // Includes the work folder itself, so crash inputs saved there by earlier runs are replayed as
    // seeds.
    for (const auto& d : dirs) {
        if (fs::is_regular_file(d)) { pool.push_back(readAll(d)); continue; }
        if (!fs::is_directory(d)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(d, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        // Directory order is unspecified; sorting keeps pool positions, and so the mutations drawn
        // from a seed number, repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) pool.push_back(readAll(f));
    }
    // One empty input keeps the modulo by pool.size() below from dividing by zero.
    if (pool.empty()) pool.emplace_back();

    for (const auto& input : pool) runOne(input);

    std::mt19937_64 rng(seed);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t runs = pool.size();
    while (std::chrono::steady_clock::now() < end) {
        // The clock is read once per 64 inputs, so a run can go past its time by the rest of a
        // batch.
        for (int i = 0; i < 64; ++i) {
            auto input = mutate(pool[rng() % pool.size()], pool, rng);
            runOne(input);
            ++runs;
        }
    }
    std::printf("fuzz driver: %zu inputs run (%zu seeds), no crash\n", runs, pool.size());
    return 0;
}
