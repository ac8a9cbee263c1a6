// Benchmarks: string-table loading and look-up over 20,000 keys; the process manager's tick
// with 1,000 live processes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Times loading a string table from disk, looking keys up in one, and ticking a process manager.
// One generated text feeds both table benchmarks: the first writes it to a temporary file and
// loads that into a new manager per iteration, the second parses it once from memory before timing
// starts. The process benchmark shares nothing with them and drives its own small process class.
constexpr int kTables = 40;
constexpr int kKeysPerTable = 500;   // 20,000 keys in all

std::string MakeTableText()
{
    std::string text;
    char line[128];
    for (int t = 0; t < kTables; ++t) {
        std::snprintf(line, sizeof line, "[TABLEALIAS Table%02d]\r\n", t);
        text += line;
        for (int k = 0; k < kKeysPerTable; ++k) {
            std::snprintf(line, sizeof line, "[Key%04d] The text of key %d in table %d  // note\r\n", k, k, t);
            text += line;
        }
    }
    return text;
}

BXString Bx(const std::string& text)
{
#if BX_WIDE
    return ToUtf16(text.c_str());
#else
    return text;
#endif
}

void BM_StringTableLoad(benchmark::State& state)
{
    const auto path = std::filesystem::temp_directory_path() / "bench_foundation_text.str";
    {
        // The inner scope frees the text, about 1 MB, before the timed loop starts.
        const std::string text = MakeTableText();
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    const BXString widePath = Bx(path.string());
    for (auto _ : state) {
        StringTableManager tables;
        benchmark::DoNotOptimize(tables.LoadFile(widePath.c_str()));
        // The manager is new in this iteration, so the count comes from this load alone: 40 tables
        // of 500 keys must give 20,000.
        if (tables.GetStringCount() != size_t(kTables) * kKeysPerTable) state.SkipWithError("keys missing");
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kTables * kKeysPerTable);
}
BENCHMARK(BM_StringTableLoad)->Unit(benchmark::kMillisecond);

void BM_StringTableLookup(benchmark::State& state)
{
    StringTableManager tables;
    const BXString text = Bx(MakeTableText());
    tables.ParseTable(text.c_str(), static_cast<uint32_t>(text.size()));
    std::vector<std::pair<BXString, BXString>> keys;
    for (int i = 0; i < 1000; ++i) {
        char table[32], name[32];
        // 7 shares no factor with 40, nor 131 with 500, and the pair repeats only after 1,000
        // steps, so the 1,000 look-ups are distinct: i = 1 gives TABLE07 and key0131, i = 6 gives
        // TABLE02 and key0286.
        std::snprintf(table, sizeof table, "TABLE%02d", (i * 7) % kTables);   // other letter case
        std::snprintf(name, sizeof name, "key%04d", (i * 131) % kKeysPerTable);
        keys.emplace_back(Bx(table), Bx(name));
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(tables.GetString(key.first.c_str(), key.second.c_str(), true, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringTableLookup);

class TickingProcess : public CProcess {
public:
    TickingProcess() : CProcess(3) {}
    void OnUpdate(unsigned long ms) override
    {
        CProcess::OnUpdate(ms);
        m_total += ms;
        // Uses the sum, so the compiler can't drop the addition as dead work.
        benchmark::DoNotOptimize(m_total);
    }

private:
    unsigned long m_total = 0;
};

void BM_ProcessManagerTick(benchmark::State& state)
{
    CProcessManager manager;
    for (int i = 0; i < state.range(0); ++i) manager.Attach(SmartPtr<CProcess>(new TickingProcess()));
    for (auto _ : state) manager.UpdateProcesses(16);
    // Counts process updates, not ticks: 1,000 for one call with Arg(1000).
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProcessManagerTick)->Arg(1000);

} // namespace
