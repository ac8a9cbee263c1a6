// Reading a catalogue of 150 elements, 80 materials and 8 palettes, 60 configuration files cold
// (read from disk) and warm (from the by-file cache), and saving and restoring the registries
// that makes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/foundation/CGenericXMLWalker.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/campaign/SaveGameStream.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "game/content/ContentFactories.h"

namespace {

// Builds one set of XML files on disk and drives the process-wide candidate registries with it.
// Data writes the files on its first call and keeps them until the process exits. LoadCatalogue
// resets the registries and fills them again from those files, and the benchmarks call it directly
// or through FilledRegistries, then reset once their loop is over. The cold and warm lookups
// differ by a single call that forgets the file before asking for it. The save and restore pair
// first asks for all 60 configurations, so that the registries hold them as well as the catalogue.
const char* const kTypes[] = {"Body", "Head", "Nose", "Ear", "Eye", "Mouth", "Glasses", "HairStyle", "EyeBrow",
                              "FacialHair", "Hat", "Prop"};

struct Files {
    std::filesystem::path folder;
    std::string catalogue;
    Files()
    {
        // The process id in the name keeps two runs at the same time from writing into, or
        // removing, each other's folder.
        folder = std::filesystem::temp_directory_path() / ("bx_bench_candidate_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::string xml = "<CandidateData>\n";
        // The modulus 12 must match the number of entries in kTypes. Element 13 becomes a Head (13
        // % 12 = 1) of sex F (13 % 3 = 1).
        for (int i = 0; i < 150; ++i)
            xml += "<CandidateElement InternalName=\"E" + std::to_string(i) + "\"><Type>" + kTypes[i % 12] +
                   "</Type><Sex>" + (i % 3 == 0 ? "M" : i % 3 == 1 ? "F" : "X") +
                   "</Sex><MaxSize>2.5</MaxSize><ModelFileName>part.x</ModelFileName></CandidateElement>\n";
        for (int i = 0; i < 80; ++i)
            xml += "<CandidateMaterial InternalName=\"M" + std::to_string(i) + "\"><R>" + std::to_string(i) +
                   "</R><G>10</G><B>20</B><A>255</A></CandidateMaterial>\n";
        for (int p = 0; p < 8; ++p) {
            xml += "<CandidateMaterialPalette InternalName=\"P" + std::to_string(p) + "\" MaterialID=\"" +
                   MaterialSlotName(p) + "\">";
            // Steps of 8 deal the 80 materials out so that each lands in exactly one palette, ten
            // to a palette: palette 3 lists M3, M11 and so on up to M75.
            for (int i = p; i < 80; i += 8) xml += "<Material>M" + std::to_string(i) + "</Material>";
            xml += "</CandidateMaterialPalette>\n";
        }
        xml += "</CandidateData>\n";
        catalogue = (folder / "CandidateElements.xml").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(catalogue) << xml;
        for (int c = 0; c < 60; ++c) {
            std::string cfg = "<CandidateConfig InternalName=\"C" + std::to_string(c) + "\"><Sex>F</Sex><Bearded>0</Bearded>";
            // Neighbouring configurations share most of their elements: slot s of configuration c
            // names element c + s. The highest is 59 + 14 = 73, so the modulus never wraps with
            // these counts.
            for (int s = 0; s < 15; ++s)
                cfg += "<" + std::string(CCandidateConfig::PartSlotName(s)) + " Size=\"1.000000\" Girth=\"1.000000\" Yaw=\"0.5\">E" +
                       std::to_string((c + s) % 150) + "</" + CCandidateConfig::PartSlotName(s) + ">";
            cfg += "<Material R=\"1\" G=\"2\" B=\"3\">Hair</Material></CandidateConfig>";
            std::ofstream(folder / ("C" + std::to_string(c) + ".candidatecfgxml")) << cfg;
        }
        InstallContentFactories();
    }
    ~Files()
    {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

Files& Data()
{
    static Files files;
    return files;
}

void LoadCatalogue()
{
    // Starts from reset registries, so repeated calls do not pile up on what an earlier benchmark
    // loaded.
    ResetCandidateManager();
    LoadGenericXMLFile(Data().catalogue.c_str(), nullptr, 0, nullptr);
    for (int c = 0; c < 60; ++c)
        RegisterCandidateDataFile((Data().folder / ("C" + std::to_string(c) + ".candidatecfgxml")).string().c_str());
}

void BM_ReadCatalogue(benchmark::State& state)
{
    for (auto _ : state) LoadCatalogue();
    ResetCandidateManager();
}
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);

void BM_ReadConfigurationsCold(benchmark::State& state)
{
    LoadCatalogue();
    for (auto _ : state) {
        for (int c = 0; c < 60; ++c) {
            const std::string name = "C" + std::to_string(c);
            // Forgetting the file inside the loop makes the next lookup read it from disk again;
            // without it, passes after the first would measure the cache.
            ForgetCandidateConfigFile(name.c_str());
            CCandidateConfig* config = GetCandidateConfigFromFile(name.c_str());
            // The lookup hands over a reference that must be given back here, or the count would
            // grow with each pass. A null result is skipped.
            if (config) config->Release();
        }
    }
    ResetCandidateManager();
}
BENCHMARK(BM_ReadConfigurationsCold)->Unit(benchmark::kMillisecond);

void BM_ReadConfigurationsWarm(benchmark::State& state)
{
    LoadCatalogue();
    for (auto _ : state) {
        for (int c = 0; c < 60; ++c) {
            const std::string name = "C" + std::to_string(c);
            CCandidateConfig* config = GetCandidateConfigFromFile(name.c_str());
            if (config) config->Release();
        }
    }
    ResetCandidateManager();
}
BENCHMARK(BM_ReadConfigurationsWarm)->Unit(benchmark::kMicrosecond);

// The registries a campaign carries: the catalogue and the 60 configurations, by name and by file.
std::string FilledRegistries()
{
    LoadCatalogue();
    for (int c = 0; c < 60; ++c) {
        CCandidateConfig* config = GetCandidateConfigFromFile(("C" + std::to_string(c)).c_str());
        if (config) config->Release();
    }
    std::ostringstream stream;
    SaveWriter out(stream);
    SaveCandidateRegistries(out);
    // Flushed before the string is taken, so that nothing the writer still holds is missing from
    // the result.
    out.Flush();
    return stream.str();
}

void BM_SaveRegistries(benchmark::State& state)
{
    // Fills the registries as well as measuring them: the loop below saves what this call left
    // loaded.
    const size_t bytes = FilledRegistries().size();
    for (auto _ : state) {
        // A new stream for each pass keeps the output from growing from one iteration to the next.
        std::ostringstream stream;
        SaveWriter out(stream);
        SaveCandidateRegistries(out);
        out.Flush();
        benchmark::DoNotOptimize(stream);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    ResetCandidateManager();
}
BENCHMARK(BM_SaveRegistries)->Unit(benchmark::kMicrosecond);

void BM_RestoreRegistries(benchmark::State& state)
{
    // The reader is given a bare pointer into this string, so the string has to outlive the loop.
    // A new reader per pass starts again at the first byte.
    const std::string bytes = FilledRegistries();
    for (auto _ : state) {
        SaveReader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!RestoreCandidateRegistries(in)) state.SkipWithError("the registries did not restore");
    }
    ResetCandidateManager();
}
BENCHMARK(BM_RestoreRegistries)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
