// Extensions of our own to the sound layer: mixing by hand, for tests, benchmarks and tools
// that need the exact output without an audio device.
#pragma once

#include "platform/miles/Miles.h"

#include <cstdint>

// When on, digital drivers opened afterwards start no audio device; their output is taken
// only through MilesRenderDriver. Off by default.
void MilesSetManualMixing(bool on);
// Mixes frames frames of the driver's voices into out (frames x the driver's channels values).
void MilesRenderDriver(HDIGDRIVER driver, int16_t* out, int frames);

// A voice fed by its owner (the movie layer's sound): it plays at once whatever is queued and
// stays SMP_PLAYING when it runs dry. Volume, pan, AIL_stop_sample/AIL_resume_sample and
// AIL_release_sample_handle work on it as on any sample. Null without a driver.
HSAMPLE MilesOpenPcmQueue(HDIGDRIVER driver);
// Queues interleaved 16-bit frames of the given rate and channel count (1 or 2), resampled to
// the mixer's rate. Returns the frames taken (0 for bad arguments or a sample not made by
// MilesOpenPcmQueue).
int MilesQueuePcm(HSAMPLE sample, const int16_t* pcm, int frames, int rate, int channels);
// Frames, at the mixer's rate, still waiting to be played.
int MilesPcmQueued(HSAMPLE sample);

// Where the layer's log lines go (sounds refused and why); null sends them to standard error.
using MilesLogCallback = void (*)(const char* line);
void MilesSetLogCallback(MilesLogCallback callback);
