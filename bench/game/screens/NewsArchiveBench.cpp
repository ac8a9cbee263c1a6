// The news archive of a 121-week campaign (six items a week): writing it, reading it back through
// the checking first pass, and listing one week and every week.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "game/campaign/CNewsItem.h"
#include "game/campaign/SaveGameStream.h"
#include "game/screens/CNewsArchive.h"

namespace {

// Times saving, loading and listing a news archive of 726 items (121 weeks of six). FillArchive
// builds the items and SaveBytes writes the archive to a string. Each benchmark fills its own
// archive before its timed loop, and the load reads back bytes written in the same call.
constexpr int32_t kWeeks = 121;
constexpr int32_t kPerWeek = 6;

void FillArchive(CNewsArchive& archive)
{
    for (int32_t week = 1; week <= kWeeks; ++week)
        for (int32_t n = 0; n < kPerWeek; ++n) {
            // The argument runs from 0 to 7, and a week's six items get six different values: week
            // 121 with n = 5 gives 126 % 8 = 6.
            CNewsItem* item = CreateNewsItem(static_cast<uint32_t>((week + n) % 8));
            item->SetTime(week, n);
            item->SetSubject("Candidate wins the support of the state's farmers in week " + std::to_string(week));
            item->SetStory(std::string(400, 's'));
            item->SetCaption("Ad campaign");
            item->SetImage("gfx/News/Picture.png");
            archive.Add(item);
        }
}

std::string SaveBytes(const CNewsArchive& archive)
{
    std::ostringstream stream;
    {
        // The writer's scope closes before the stream is read, so nothing it does at its end is
        // missing from the string.
        SaveWriter out(stream);
        archive.Save(out);
    }
    return stream.str();
}

void BM_SaveNews(benchmark::State& state)
{
    CNewsArchive archive;
    FillArchive(archive);
    for (auto _ : state) benchmark::DoNotOptimize(SaveBytes(archive));
}
BENCHMARK(BM_SaveNews);

void BM_LoadNews(benchmark::State& state)
{
    CNewsArchive archive;
    FillArchive(archive);
    const std::string bytes = SaveBytes(archive);
    for (auto _ : state) {
        // The reader points into bytes, which must outlive it; a new one each pass starts again at
        // the first byte.
        SaveReader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        auto items = CNewsArchive::Read(in);
        if (!items) state.SkipWithError("the archive did not read back");
        archive.Restore(std::move(*items));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadNews);

void BM_ListWeek(benchmark::State& state)
{
    CNewsArchive archive;
    FillArchive(archive);
    const int32_t week = static_cast<int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(archive.GetWeek(week));
}
// Week 60 lies mid-campaign; -1 asks for every week.
BENCHMARK(BM_ListWeek)->Arg(60)->Arg(-1);

} // namespace
