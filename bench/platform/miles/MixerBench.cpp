// How much of one core the mixer takes for one second of output with many voices: looping
// samples from memory, plus streams decoded from WAV or MP3 files as they play.
#include "platform/miles/Miles.h"
#include "platform/miles/MilesMixing.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

std::string WriteTone(const std::string& name, int format, int seconds, double hz)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> data(static_cast<size_t>(kRate) * 2 * seconds);
    for (size_t i = 0; i < data.size() / 2; ++i)
        data[i * 2] = data[i * 2 + 1] = 0.2f * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kRate));
    sf_writef_float(f, data.data(), kRate * seconds);
    sf_close(f);
    return path;
}

// Arguments: looping samples, streams, stream format (0 WAV, 1 MP3). One iteration mixes one
// second of output, so its time over 1000 ms is the share of a core that real time costs.
void BM_MixOneSecond(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    const int streams = static_cast<int>(state.range(1));
    const bool mp3 = state.range(2) != 0;
    const std::string effect = WriteTone("bench_effect.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 440);
    const std::string music = mp3 ? WriteTone("bench_music.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 5, 220)
                                  : WriteTone("bench_music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5, 220);
    MilesSetManualMixing(true);
    AIL_startup();
    HDIGDRIVER driver = AIL_open_digital_driver(kRate, 16, 2, 0);
    void* image = AIL_file_read(effect.c_str(), nullptr);
    for (int i = 0; i < samples; ++i) {
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        AIL_set_sample_file(s, image, 0);
        AIL_set_sample_loop_count(s, 0);
        AIL_set_sample_volume_pan(s, 0.5f, static_cast<float>(i % 5) / 4.0f);
        AIL_start_sample(s);
    }
    for (int i = 0; i < streams; ++i) {
        HSTREAM st = AIL_open_stream(driver, music.c_str(), 0);
        AIL_set_stream_loop_count(st, 0);
        AIL_start_stream(st);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += 1024)
            MilesRenderDriver(driver, out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    AIL_mem_free_lock(image);
    AIL_shutdown();
}

BENCHMARK(BM_MixOneSecond)
    ->ArgNames({"samples", "streams", "mp3"})
    ->Args({8, 0, 0})
    ->Args({64, 0, 0})
    ->Args({128, 0, 0})
    ->Args({60, 4, 0})
    ->Args({60, 4, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
