// The Miles Sound System calls the engine uses: a digital driver, samples played from memory
// and streams played from files, mixed by our own mixer on SDL2 audio.
#pragma once

#include <cstdint>

using S32 = int32_t;
using U32 = uint32_t;
using F32 = float;

struct MilesDriver;
struct MilesSample;
struct MilesStream;
using HDIGDRIVER = MilesDriver*;
using HSAMPLE = MilesSample*;
using HSTREAM = MilesStream*;

// Sample and stream states, as AIL_sample_status and AIL_stream_status report them.
enum : U32 {
    SMP_FREE = 1,      // allocated, no sound bound yet
    SMP_DONE = 2,      // played all its loops, or ended
    SMP_PLAYING = 4,
    SMP_STOPPED = 8,   // paused: the position is kept for resuming
};

// Start-up and shut-down of the whole layer. AIL_startup returns 1 on success.
S32 AIL_startup();
void AIL_shutdown();
// Accepted for compatibility; the decoders are built in, so nothing is loaded from it.
char* AIL_set_redist_directory(const char* dir);
// The text of the last failure on the calling thread ("" when none).
char* AIL_last_error();

// Opens the output: frequency in Hz, 8 or 16 bits, 1 or 2 channels. Null on failure.
HDIGDRIVER AIL_open_digital_driver(U32 frequency, S32 bits, S32 channels, U32 flags);
void AIL_close_digital_driver(HDIGDRIVER driver);

// Samples: one voice each, playing a whole sound file image held in the caller's memory.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE sample);
// Binds a file image (WAV, OGG, MP3, ...) to the sample; decoded at once. 1 on success, 0 when
// the image cannot be decoded. The memory may be freed once this returns.
S32 AIL_set_sample_file(HSAMPLE sample, const void* file_image, S32 block);
// Number of times the sound plays; 0 repeats without end.
void AIL_set_sample_loop_count(HSAMPLE sample, S32 loop_count);
S32 AIL_sample_loop_count(HSAMPLE sample);
void AIL_start_sample(HSAMPLE sample);     // from the beginning
void AIL_stop_sample(HSAMPLE sample);      // pauses, keeping the position
void AIL_resume_sample(HSAMPLE sample);    // goes on from the kept position
void AIL_end_sample(HSAMPLE sample);       // ends it: status SMP_DONE
U32 AIL_sample_status(HSAMPLE sample);
// Volume 0..1; pan 0 (left) .. 0.5 (centre, both sides at the volume) .. 1 (right).
void AIL_set_sample_volume_pan(HSAMPLE sample, F32 volume, F32 pan);
void AIL_sample_volume_pan(HSAMPLE sample, F32* volume, F32* pan);
// Length and position in milliseconds (either pointer may be null).
void AIL_sample_ms_position(HSAMPLE sample, S32* total_ms, S32* current_ms);

// Streams: a file decoded while it plays, on a sample of its own.
HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* filename, S32 stream_mem);
void AIL_close_stream(HSTREAM stream);
void AIL_start_stream(HSTREAM stream);                  // from the beginning
void AIL_pause_stream(HSTREAM stream, S32 onoff);       // 1 pauses (keeps the position), 0 resumes
void AIL_set_stream_loop_count(HSTREAM stream, S32 count);
S32 AIL_stream_loop_count(HSTREAM stream);
U32 AIL_stream_status(HSTREAM stream);
HSAMPLE AIL_stream_sample_handle(HSTREAM stream);
void AIL_stream_ms_position(HSTREAM stream, S32* total_ms, S32* current_ms);

// File helpers: the whole file read into memory the layer allocates (dest null) or into dest.
// Null on failure (AIL_last_error says why). Free the layer's memory with AIL_mem_free_lock.
void* AIL_file_read(const char* filename, void* dest);
S32 AIL_file_size(const char* filename);   // -1 when the file cannot be read
void* AIL_mem_alloc_lock(U32 size);
void AIL_mem_free_lock(void* ptr);
