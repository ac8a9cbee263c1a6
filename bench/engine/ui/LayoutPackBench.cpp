// Opening a 200-member pack and reading every member (pack manager beside minizip alone), and
// parsing a package.ini of 1,000 objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <minizip/unzip.h>

#include "PackBuilder.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/KVObjectDefLoader.h"

namespace {

// Writes one pack file on first use and reads it back two ways, through the pack manager and
// through minizip directly, so the difference shows what the manager costs. Both loops visit the
// same names in the same order and open the pack afresh per iteration. The last benchmark is
// separate: it parses object text held in memory and touches no file. The pack is removed when the
// program exits.
struct BenchPack {
    std::string path;
    std::vector<std::string> names;
    BenchPack()
    {
        // The process id in the name keeps two runs at the same time from writing to one file.
        path = (std::filesystem::temp_directory_path() / ("bx-bench-pack-" + std::to_string(getpid()) + ".kvpack")).string();
        bxtest::PackMembers members;
        for (int i = 0; i < 200; ++i) {
            names.push_back("pictures/member" + std::to_string(i) + ".png");
            // Sizes grow by 37 bytes per member, from 4,096 to 11,459, which makes 1,555,500 bytes
            // in all.
            std::string bytes(4096 + 37 * i, '\0');
            // A repeatable pattern that differs between members: member 2 starts with 2, 33, 64.
            // It repeats after 251 bytes, so the data compresses well.
            for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char((k * 31 + i) % 251);
            members.emplace_back(names.back(), bytes);
        }
        bxtest::WritePack(path, members);
    }
    ~BenchPack() { std::filesystem::remove(path); }
};

const BenchPack& Pack()
{
    static BenchPack pack;
    return pack;
}

void BM_PackManagerOpenAndReadAll(benchmark::State& state)
{
    const BenchPack& pack = Pack();
    for (auto _ : state) {
        IKVPackManager* manager = nullptr;
        // A new manager per iteration keeps one pass from profiting from what an earlier one
        // cached. The benchmark argument becomes the flag: 0 passes false and 1 passes true.
        CreatePackManager(&manager, state.range(0) != 0);
        IKVPack* file = manager->GetPack(pack.path.c_str(), true);
        size_t total = 0;
        for (const std::string& name : pack.names) {
            file->GetMemberData(name.c_str());
            total += file->GetMemberSize(name.c_str());
        }
        benchmark::DoNotOptimize(total);
        // The pack is released before the manager that supplied it.
        file->Release();
        manager->Release();
    }
}
BENCHMARK(BM_PackManagerOpenAndReadAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MinizipOpenAndReadAll(benchmark::State& state)
{
    const BenchPack& pack = Pack();
    for (auto _ : state) {
        unzFile zip = unzOpen(pack.path.c_str());
        size_t total = 0;
        for (const std::string& name : pack.names) {
            // The value 2 makes minizip ignore case in names. A name that is not found is skipped,
            // because the calls below work on the current member.
            if (unzLocateFile(zip, name.c_str(), 2) != UNZ_OK) continue;
            unz_file_info info{};
            unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
            // The buffer is sized from the member's header, so one read can take the whole member.
            std::unique_ptr<char[]> data(new char[info.uncompressed_size]);
            // A located member must be opened before it is read, and closed before the next one is
            // opened.
            unzOpenCurrentFile(zip);
            total += static_cast<size_t>(unzReadCurrentFile(zip, data.get(), static_cast<unsigned>(info.uncompressed_size)));
            unzCloseCurrentFile(zip);
            benchmark::DoNotOptimize(data.get());
        }
        benchmark::DoNotOptimize(total);
        unzClose(zip);
    }
}
BENCHMARK(BM_MinizipOpenAndReadAll)->Unit(benchmark::kMillisecond);

void BM_ParsePackageIni1000(benchmark::State& state)
{
    std::string text = "OBJECT\nOBJID Screen\nEXPANDEDW 800\nEXPANDEDH 600\n!OBJECT\n";
    for (int i = 1; i < 1000; ++i) {
        // Builds a tree with up to ten children per object: object 57 goes under Obj5, and object
        // 999 under Obj99, then Obj9, then Screen. The parent number is smaller than the child's,
        // so parents come first in the text.
        const std::string parent = i < 10 ? "Screen" : "Obj" + std::to_string(i / 10);
        text += "OBJECT\nOBJID Obj" + std::to_string(i) + "\nPARENTID " + parent + "\nTAG Button\nCHILD\nX " +
                std::to_string(i % 700) + "\nY 10\nEXPANDEDW 80\nEXPANDEDH 20\n"
                "EVENT Mouse away\nIMAGEFILE button_normal.png\nTILESTARTX 4\nTILEENDX 76\nHUESHIFT\n!EVENT\n"
                "EVENT Mouse over\nIMAGEFILE button_over.png\n!EVENT\n"
                "EVENT Mouse down\nIMAGEFILE button_down.png\n!EVENT\n!OBJECT\n";
    }
    for (auto _ : state) {
        // Parsing uses up the stream, so every iteration needs a new one; copying the text into it
        // is part of the time.
        std::istringstream stream(text);
        // The unique_ptr frees the parsed tree at the end of the iteration, so the time includes
        // destroying it.
        std::unique_ptr<CKVObjectDef> root(ParseObjectDefs(stream));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParsePackageIni1000)->Unit(benchmark::kMillisecond);

} // namespace
