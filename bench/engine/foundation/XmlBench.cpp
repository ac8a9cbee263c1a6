// Parsing and checksumming a 5 MB content set; the pugxml layer against plain pugixml.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <pugixml.hpp>
#include <unistd.h>

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/XmlText.h"
#include "platform/pugxml/XmlParser.h"

namespace {

// One content file of about `bytes` bytes: states with texts, attributes and comments.
std::string MakeContent(size_t bytes, int seed)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<XMLBody>\n"
                      "  <DataChecksum NoParse=\"1\"><Ignore>Money, Stamina</Ignore></DataChecksum>\n";
    // The size is tested before a state is added, so the text ends up to one state, plus the
    // closing tag, past the limit.
    for (int i = 0; xml.size() < bytes; ++i) {
        // Numbers stay unique across files while a file holds fewer than 100,000 states: seed 3
        // starts at 300000. The 5 MB text needs only about 17,000.
        const std::string n = std::to_string(seed * 100000 + i);
        xml += "  <State InternalName=\"State" + n + "\" Abbrev=\"S" + n + "\">\n"
               "    <!-- generated -->\n"
               "    <Name>  State number " + n + " &amp; friends  </Name>\n"
               "    <ElectoralVotes>" + std::to_string(i % 55) + "</ElectoralVotes>\n"
               "    <Lean Party=\"LEFT\" Amount=\"0." + std::to_string(i % 97) + "\"/>\n"
               "    <Money>" + std::to_string(i * 13) + "</Money>\n"
               "    <Issue Tag=\"ECON\"><Importance>" + std::to_string(i % 10) + "</Importance></Issue>\n"
               "  </State>\n";
    }
    return xml + "</XMLBody>\n";
}

const std::string& BigFile()
{
    // Built on the first call and shared by the parse benchmarks; they fetch it before their
    // loops, so its making isn't timed.
    static const std::string text = MakeContent(5u << 20, 1);
    return text;
}

// 5 MB in 100 files below a "Data" folder, made once per run.
const std::filesystem::path& ContentSet()
{
    static const std::filesystem::path root = [] {
        // The process id keeps two runs at the same time out of each other's folder.
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bx_bench_xml_" + std::to_string(getpid()));
        for (int i = 0; i < 100; ++i) {
            // i % 7 spreads the files over Sub0 to Sub6, 15 in the first two and 14 in the others.
            const std::filesystem::path file = dir / "Data" / ("Sub" + std::to_string(i % 7)) / ("File" + std::to_string(i) + ".xml");
            // An output stream creates the file but not its folders, so they must exist first.
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << MakeContent(52u << 10, i);
        }
        // atexit takes a plain function pointer, so the lambda can't capture dir and builds the
        // same path again from the process id.
        std::atexit([] { std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("bx_bench_xml_" + std::to_string(getpid()))); });
        return dir;
    }();
    return root;
}

void BM_PugixmlParse(benchmark::State& state)
{
    const std::string& text = BigFile();
    for (auto _ : state) {
        pugi::xml_document doc;
        // Naming the encoding stops pugixml from choosing one itself; the text is plain ASCII, so
        // it reads the same under the ISO-8859-1 of its header. The const buffer is copied, not
        // parsed in place, so the shared text survives for the next iteration.
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size(), pugi::parse_cdata | pugi::parse_escapes,
                                                 pugi::encoding_utf8));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_LayerParse(benchmark::State& state)
{
    const std::string& text = BigFile();
    for (auto _ : state) {
        pug::xml_parser parser;
        benchmark::DoNotOptimize(parser.parse(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LayerParse)->Unit(benchmark::kMillisecond);

void BM_ParseAndDocumentChecksum(benchmark::State& state)
{
    const std::string& text = BigFile();
    for (auto _ : state) {
        pug::xml_parser parser;
        // Parsing is timed again here, so the checksum's own cost is this result less that of
        // BM_LayerParse.
        parser.parse(text);
        BXString digest;
        ComputeDocumentHash(parser.document(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseAndDocumentChecksum)->Unit(benchmark::kMillisecond);

void BM_DataSetChecksum(benchmark::State& state)
{
    const BXString folder = BxTextFromXml((ContentSet() / "Data").string());
    for (auto _ : state) {
        BXString digest;
        ComputeDataSetHash(folder.c_str(), BXTEXT("Data"), {}, {}, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(100 * (52u << 10)));
}
BENCHMARK(BM_DataSetChecksum)->Unit(benchmark::kMillisecond);

} // namespace
