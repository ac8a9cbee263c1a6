// The AIL_ functions: start-up, the digital driver on SDL2 audio, samples, streams and files.
#include "platform/miles/Miles.h"
#include "platform/miles/MilesFiles.h"
#include "platform/miles/MilesLog.h"
#include "platform/miles/MilesMixing.h"
#include "platform/miles/Mixer.h"
#include "platform/win32/PathResolver.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace {

// Three kinds of lock divide the state here: this one, g_blockMutex for the memory records, and
// each driver's mixer lock for its samples, streams and queues. No function below takes one of
// them while it holds another, and keeping to that rules out a deadlock between them.
std::mutex g_mutex;                      // the driver list and the start-up flags
bool g_started = false;
// How SDL's audio was started by us: as the subsystem, or directly on the silent driver.
enum class SdlAudio { None, Subsystem, Silent };
SdlAudio g_sdlAudio = SdlAudio::None;
// Read when a driver is opened, so a later change leaves the drivers already open as they are.
std::atomic<bool> g_manual{false};
std::vector<MilesDriver*> g_drivers;

std::mutex g_blockMutex;                 // sizes of the memory blocks this layer handed out
// Start address to the size asked for, which is 0 for an empty block even though a byte was
// allocated.
std::unordered_map<const void*, size_t> g_blocks;
// The caller's buffers AIL_file_read filled lately, with the bytes it put there: a RIFF header
// in one cannot claim more than that. The oldest is forgotten first.
constexpr size_t kRememberedReads = 64;
// Oldest first. An address appears once at most, since RememberRead drops its earlier entry before
// adding the new one.
std::vector<std::pair<const void*, size_t>> g_reads;

// One text per thread, so a failure on one thread doesn't overwrite what another is about to read.
// Most calls that succeed leave the old text in place.
thread_local char g_error[512] = "";

void SetError(const std::string& text)
{
    std::snprintf(g_error, sizeof(g_error), "%s", text.c_str());
}

// Call with g_mutex held and no device open. Each way of starting needs its own way of stopping:
// SDL_AudioInit bypasses SDL's subsystem count, so SDL_QuitSubSystem would not undo it.
void QuitSdlAudio()
{
    if (g_sdlAudio == SdlAudio::Subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else if (g_sdlAudio == SdlAudio::Silent)
        SDL_AudioQuit();
    g_sdlAudio = SdlAudio::None;
}

// Runs on SDL's audio thread. SDL gives the length in bytes and the mixer wants frames: 4096 bytes
// of 16-bit stereo are 4096 / 4 = 1024 frames.
void SDLCALL AudioCallback(void* user, Uint8* stream, int len)
{
    MilesDriver* driver = static_cast<MilesDriver*>(user);
    const int frameBytes = 2 * driver->mixer.Channels();
    driver->mixer.Render(reinterpret_cast<int16_t*>(stream), len / frameBytes);
}

// Bytes known to be readable from image on: the rest of a block of this layer that holds it, or
// what AIL_file_read put in a caller's buffer. False when nothing is known of the memory.
// whole is set when image is the start of a block of this layer.
bool KnownExtent(const void* image, size_t& extent, bool& whole)
{
    std::lock_guard<std::mutex> lock(g_blockMutex);
    auto it = g_blocks.find(image);
    whole = it != g_blocks.end();
    if (whole) {
        extent = it->second;
        return true;
    }
    // Addresses are compared as integers because ordering pointers into different blocks has no
    // defined result in C++.
    const auto at = reinterpret_cast<uintptr_t>(image);
    for (const auto& [block, size] : g_blocks) {
        const auto start = reinterpret_cast<uintptr_t>(block);
        // The start itself was looked up above, so only inner addresses are left. In a block at
        // 1000 with 500 bytes, image 1100 has 1000 + 500 - 1100 = 400 bytes to go.
        if (at > start && at < start + size) {
            extent = start + size - at;
            return true;
        }
    }
    // Buffers of the caller match by their start address alone; a pointer into the middle of one
    // counts as unknown memory.
    for (auto read = g_reads.rbegin(); read != g_reads.rend(); ++read) {
        if (read->first == image) {
            extent = read->second;
            return true;
        }
    }
    return false;
}

void RememberRead(const void* dest, size_t size)
{
    std::lock_guard<std::mutex> lock(g_blockMutex);
    g_reads.erase(std::remove_if(g_reads.begin(), g_reads.end(), [dest](const auto& r) { return r.first == dest; }),
                  g_reads.end());
    if (g_reads.size() >= kRememberedReads)
        g_reads.erase(g_reads.begin());
    g_reads.emplace_back(dest, size);
}

// Size of a file image: known for blocks of this layer, else read from a RIFF header and bounded
// by what is known of the memory. A caller's own buffer that the layer never filled must hold
// the whole file its header claims.
bool ImageSize(const void* image, size_t& size)
{
    size_t extent = 0;
    bool whole = false;
    const bool known = KnownExtent(image, extent, whole);
    // A whole block is taken at its full size whatever its format. Anything else must carry a
    // RIFF/WAVE header, as no other format is measured below.
    if (whole) {
        size = extent;
        return true;
    }
    // The header test reads bytes 0 to 11, so a known extent shorter than that is refused before
    // it is touched.
    if (known && extent < 12)
        return false;
    const unsigned char* b = static_cast<const unsigned char*>(image);
    if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0) {
        // Little-endian, byte by byte, so neither alignment nor the host's byte order matters. The
        // top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
        // not fit a signed int.
        const uint32_t riff = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24);
        // The RIFF field leaves out the 8 bytes of its own tag and length: a field of 2084 means a
        // file of 2092 bytes.
        size = static_cast<size_t>(riff) + 8;
        if (known)
            size = std::min(size, extent);
        return true;
    }
    return false;
}

// The caller must have taken the driver off g_drivers, or not yet put it there, so that it is
// deleted once. Its samples and streams belong to it, so their handles end here too.
void DestroyDriver(MilesDriver* driver)
{
    if (driver->device)
        SDL_CloseAudioDevice(driver->device);   // waits for a running callback
    driver->device = 0;
    delete driver;
}

// Drops a voice from its driver (with the mixer's lock held).
void RemoveSampleLocked(MilesSample* s)
{
    MilesDriver* d = s->driver;
    // The mixer holds a bare pointer to the voice, so it has to let go before the erase below
    // destroys the sample. The handle is dangling afterwards.
    d->mixer.RemoveVoice(s);
    auto it = std::find_if(d->samples.begin(), d->samples.end(),
                           [s](const std::unique_ptr<MilesSample>& p) { return p.get() == s; });
    if (it != d->samples.end())
        d->samples.erase(it);
}

} // namespace

S32 AIL_startup()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_started = true;
    g_error[0] = 0;
    return 1;
}

void AIL_shutdown()
{
    std::vector<MilesDriver*> drivers;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The list is taken over under the lock, but the drivers are destroyed outside it, because
        // closing a device waits for its callback. With g_started cleared in the same step, no new
        // driver can be opened until the next AIL_startup.
        drivers.swap(g_drivers);
        g_started = false;
    }
    for (MilesDriver* d : drivers)
        DestroyDriver(d);
    std::lock_guard<std::mutex> lock(g_mutex);
    // Comes after every driver taken from the list has closed its device, since this ends the SDL
    // audio those devices run on.
    QuitSdlAudio();
}

// Returns this thread's copy of the last directory given, cut to 259 characters; null leaves it
// unchanged and just reads it back.
char* AIL_set_redist_directory(const char* dir)
{
    static thread_local char last[260] = "";
    if (dir)
        std::snprintf(last, sizeof(last), "%s", dir);
    return last;
}

// The pointer leads to the calling thread's own buffer, so the text changes with the next failure
// on that thread. Copy it to keep it.
char* AIL_last_error()
{
    return g_error;
}

void MilesSetManualMixing(bool on)
{
    g_manual = on;
}

HDIGDRIVER AIL_open_digital_driver(U32 frequency, S32 bits, S32 channels, U32 /*flags*/)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_started) {
        SetError("AIL_startup() has not been called");
        return nullptr;
    }
    // The bit depth is checked but not passed on: the mixer renders 16-bit samples in either case.
    if (frequency < 8000 || frequency > 192000 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
        SetError("Unsupported output format");
        return nullptr;
    }
    auto* driver = new MilesDriver(static_cast<int>(frequency), channels);
    // With manual mixing no device is opened and no callback runs; the caller pulls the sound
    // through MilesRenderDriver.
    if (!g_manual) {
        // Emptied so that the check further down can tell whether the silent fallback has already
        // left its message.
        g_error[0] = 0;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(frequency);
        want.format = AUDIO_S16SYS;           // SDL converts for the device; 8-bit requests included
        want.channels = static_cast<Uint8>(channels);
        want.samples = 1024;
        want.callback = &AudioCallback;
        want.userdata = driver;
        SDL_AudioSpec have{};
        // Started by the first driver that needs it and shared by later ones. Closing a driver
        // doesn't stop it; AIL_shutdown does, or the fallback below.
        if (g_sdlAudio == SdlAudio::None && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
            g_sdlAudio = SdlAudio::Subsystem;
        // The 0 for allowed changes makes SDL convert to the hardware's format itself, so the
        // callback can count on the rate, sample format and channels asked for.
        if (g_sdlAudio != SdlAudio::None)
            driver->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        // Only tried while no other driver is open, because switching to the silent driver shuts
        // SDL's audio down and would take their devices with it.
        if (driver->device == 0 && g_sdlAudio != SdlAudio::Silent && g_drivers.empty()) {
            // No sound device (a server, a CI machine): play on SDL's silent driver, so that
            // samples and streams still run their course and report their states.
            const std::string reason = SDL_GetError();
            QuitSdlAudio();
            if (SDL_AudioInit("dummy") == 0) {
                g_sdlAudio = SdlAudio::Silent;
                driver->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            }
            if (driver->device != 0)
                std::fprintf(stderr, "Sound: no audio device (%s); playing silently.\n", reason.c_str());
            else
                SetError("Unable to open the audio device: " + reason);
        }
        if (driver->device == 0) {
            if (g_error[0] == 0)
                SetError(std::string("Unable to open the audio device: ") + SDL_GetError());
            delete driver;
            return nullptr;
        }
        // SDL opens a device paused; the callback begins to ask for sound from here on.
        SDL_PauseAudioDevice(driver->device, 0);
    }
    g_drivers.push_back(driver);
    return driver;
}

void AIL_close_digital_driver(HDIGDRIVER driver)
{
    if (!driver)
        return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // A driver that isn't in the list, such as one AIL_shutdown has already destroyed, is
        // ignored. Only the pointer's value is compared, so looking it up doesn't touch freed
        // memory.
        auto it = std::find(g_drivers.begin(), g_drivers.end(), driver);
        if (it == g_drivers.end())
            return;
        g_drivers.erase(it);
    }
    DestroyDriver(driver);
}

// out needs room for frames times the driver's channel count, in 16-bit values.
void MilesRenderDriver(HDIGDRIVER driver, int16_t* out, int frames)
{
    if (driver && out)
        driver->mixer.Render(out, frames);
}

// ---------------------------------------------------------------------------------------------
// Samples

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver)
{
    if (!driver) {
        SetError("No digital driver");
        return nullptr;
    }
    auto sample = std::make_unique<MilesSample>();
    sample->driver = driver;
    MilesSample* s = sample.get();
    std::lock_guard<std::mutex> lock(driver->mixer.Lock());
    // The driver owns the sample before the mixer learns of it. If the list cannot grow, the
    // sample is destroyed without the mixer ever having pointed to it.
    driver->samples.push_back(std::move(sample));
    driver->mixer.AddVoice(s);
    return s;
}

void AIL_release_sample_handle(HSAMPLE s)
{
    // A stream's sample is refused here, since the stream would be left pointing to freed memory;
    // AIL_close_stream removes the two together.
    if (!s || s->streamOwned)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    RemoveSampleLocked(s);
}

S32 AIL_set_sample_file(HSAMPLE s, const void* image, S32 /*block*/)
{
    if (!s || !image) {
        SetError("No sample or no file image");
        return 0;
    }
    size_t size = 0;
    if (!ImageSize(image, size)) {
        SetError("Unknown size of the file image (read it with AIL_file_read)");
        return 0;
    }
    // Decoding happens before the mixer's lock is taken, so a long file doesn't hold up the sound
    // being played. Only the finished result is put in place under the lock.
    std::vector<float> pcm;
    std::string error;
    if (!miles::SoundSource::DecodeAll(image, size, s->driver->mixer.Rate(), pcm, error)) {
        miles::Log("Sample refused: %s", error.c_str());
        SetError(error);
        std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
        // A failed decode also drops the sound bound before, leaving nothing to start. An image
        // whose size is unknown returned earlier and left the sample as it was.
        s->pcm.clear();
        s->status = SMP_FREE;
        return 0;
    }
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    // The old sound ends up in the local vector. That was declared before the lock, so it is freed
    // after the lock is released.
    s->pcm.swap(pcm);
    s->queued = false;
    s->queue.clear();
    s->queueRead = 0;
    s->pos = 0;
    // Binding a file resets the count to one play, so a loop count has to be set after this call,
    // not before it.
    s->loopCount = 1;
    s->playsLeft = 1;
    // Bound but not yet playing. AIL_resume_sample acts on SMP_STOPPED alone, so it takes
    // AIL_start_sample to make this sound.
    s->status = SMP_DONE;
    return 1;
}

void AIL_set_sample_loop_count(HSAMPLE s, S32 loopCount)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    s->loopCount = std::max<S32>(0, loopCount);
    // Also counts afresh for a sound already playing: setting 3 during its second play makes
    // playsLeft 3 again. An endless sound (0) still keeps playsLeft at 1, and negative counts are
    // treated as 0.
    s->playsLeft = std::max<S32>(1, s->loopCount);
}

S32 AIL_sample_loop_count(HSAMPLE s)
{
    // -1 marks a null handle, as 0 already means endless.
    if (!s)
        return -1;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    return s->loopCount;
}

void AIL_start_sample(HSAMPLE s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    if (s->status == SMP_FREE)
        return;
    // If the stream cannot go back to its start, status and plays left stay as they were.
    if (s->stream && !s->stream->Rewind())
        return;
    s->pos = 0;
    // playsLeft is refilled from loopCount, so a restarted sound plays its full number of times
    // again.
    s->playsLeft = std::max<S32>(1, s->loopCount);
    s->status = SMP_PLAYING;
}

void AIL_stop_sample(HSAMPLE s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    // Only a playing sound can be paused, so a finished one keeps SMP_DONE and cannot be brought
    // back by AIL_resume_sample.
    if (s->status == SMP_PLAYING)
        s->status = SMP_STOPPED;
}

void AIL_resume_sample(HSAMPLE s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    // A newly opened stream is in SMP_STOPPED too, so resuming it starts it from its beginning.
    if (s->status == SMP_STOPPED)
        s->status = SMP_PLAYING;
}

void AIL_end_sample(HSAMPLE s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    if (s->status != SMP_FREE)
        s->status = SMP_DONE;
}

U32 AIL_sample_status(HSAMPLE s)
{
    // 0 is none of the SMP_ states, so it can only mean a null handle.
    if (!s)
        return 0;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    return s->status;
}

void AIL_set_sample_volume_pan(HSAMPLE s, F32 volume, F32 pan)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    s->pan = std::clamp(pan, 0.0f, 1.0f);
}

void AIL_sample_volume_pan(HSAMPLE s, F32* volume, F32* pan)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    if (volume)
        *volume = s->volume;
    if (pan)
        *pan = s->pan;
}

void AIL_sample_ms_position(HSAMPLE s, S32* total, S32* current)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    const int64_t rate = s->driver->mixer.Rate();
    int64_t length = 0, position = 0;
    if (s->stream) {
        length = s->stream->LengthFrames();
        position = s->stream->PositionFrames();
    } else {
        // The decoded sound is interleaved stereo, two floats to a frame.
        length = static_cast<int64_t>(s->pcm.size() / 2);
        position = static_cast<int64_t>(s->pos);
    }
    if (total)
        *total = static_cast<S32>(length * 1000 / rate);
    if (current)
        *current = static_cast<S32>(position * 1000 / rate);
}

// ---------------------------------------------------------------------------------------------
// Streams

HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* filename, S32 /*stream_mem*/)
{
    if (!driver || !filename || !*filename) {
        SetError("No digital driver or no file name");
        return nullptr;
    }
    std::string error;
    try {
        // The file is opened before the mixer's lock is taken, so slow disk access doesn't
        // interrupt playback.
        std::unique_ptr<miles::SoundSource> source = miles::SoundSource::OpenFile(filename, driver->mixer.Rate(), error);
        if (!source) {
            miles::Log("Stream refused: %s", error.c_str());
            SetError(error);
            return nullptr;
        }
        auto sample = std::make_unique<MilesSample>();
        sample->driver = driver;
        sample->stream = std::move(source);
        sample->streamOwned = true;
        sample->status = SMP_STOPPED;     // opened at the beginning, waiting for AIL_start_stream
        auto stream = std::make_unique<MilesStream>();
        stream->sample = sample.get();
        stream->path = filename;
        MilesStream* result = stream.get();
        std::lock_guard<std::mutex> lock(driver->mixer.Lock());
        // Room in both lists is made before the mixer gets the voice, so the two push_backs below
        // cannot run out of memory. Otherwise a failure there would destroy a sample the mixer
        // still points to.
        driver->samples.reserve(driver->samples.size() + 1);
        driver->streams.reserve(driver->streams.size() + 1);
        driver->mixer.AddVoice(sample.get());
        driver->samples.push_back(std::move(sample));
        driver->streams.push_back(std::move(stream));
        return result;
    } catch (const std::bad_alloc&) {
        miles::Log("Stream refused: out of memory opening '%s'", filename);
        SetError(std::string("Out of memory opening '") + filename + "'");
        return nullptr;
    }
}

void AIL_close_stream(HSTREAM stream)
{
    if (!stream)
        return;
    MilesDriver* d = stream->sample->driver;
    std::unique_ptr<MilesSample> doomedSample;    // decoders close outside the lock
    std::unique_ptr<MilesStream> doomedStream;
    {
        std::lock_guard<std::mutex> lock(d->mixer.Lock());
        MilesSample* s = stream->sample;
        d->mixer.RemoveVoice(s);
        for (auto& p : d->samples)
            if (p.get() == s) {
                doomedSample = std::move(p);
                break;
            }
        // Moving the pointer out left a null entry in the list, which this removes; the streams
        // list gets the same treatment below.
        d->samples.erase(std::remove(d->samples.begin(), d->samples.end(), nullptr), d->samples.end());
        for (auto& p : d->streams)
            if (p.get() == stream) {
                doomedStream = std::move(p);
                break;
            }
        d->streams.erase(std::remove(d->streams.begin(), d->streams.end(), nullptr), d->streams.end());
    }
}

void AIL_start_stream(HSTREAM stream)
{
    if (stream)
        AIL_start_sample(stream->sample);
}

void AIL_pause_stream(HSTREAM stream, S32 onoff)
{
    if (!stream)
        return;
    // Any value but 0 pauses. Resuming has no effect on a stream that has ended.
    if (onoff)
        AIL_stop_sample(stream->sample);
    else
        AIL_resume_sample(stream->sample);
}

void AIL_set_stream_loop_count(HSTREAM stream, S32 count)
{
    if (stream)
        AIL_set_sample_loop_count(stream->sample, count);
}

S32 AIL_stream_loop_count(HSTREAM stream)
{
    return stream ? AIL_sample_loop_count(stream->sample) : -1;
}

U32 AIL_stream_status(HSTREAM stream)
{
    return stream ? AIL_sample_status(stream->sample) : 0;
}

HSAMPLE AIL_stream_sample_handle(HSTREAM stream)
{
    // The handle remains the stream's own and is valid until AIL_close_stream. It can be used to
    // set the volume, for instance.
    return stream ? stream->sample : nullptr;
}

void AIL_stream_ms_position(HSTREAM stream, S32* total, S32* current)
{
    if (stream)
        AIL_sample_ms_position(stream->sample, total, current);
}

// ---------------------------------------------------------------------------------------------
// Files and memory

void* AIL_mem_alloc_lock(U32 size)
{
    // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
    // requested.
    void* p = std::malloc(size ? size : 1);
    if (!p) {
        SetError("Out of memory");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_blockMutex);
    g_blocks[p] = size;
    // A caller's buffer freed and handed out again is no longer the caller's.
    g_reads.erase(std::remove_if(g_reads.begin(), g_reads.end(), [p](const auto& r) { return r.first == p; }),
                  g_reads.end());
    return p;
}

void AIL_mem_free_lock(void* ptr)
{
    if (!ptr)
        return;
    {
        std::lock_guard<std::mutex> lock(g_blockMutex);
        // The record goes before the memory does. Once freed, the address may be handed to another
        // thread, and a late erase would remove that thread's new record.
        g_blocks.erase(ptr);
    }
    std::free(ptr);
}

S32 AIL_file_size(const char* filename)
{
    if (!filename)
        return -1;
    FILE* f = bx_fopen(filename, "rb");
    if (!f)
        return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    // Sizes that don't fit an S32, from 2 GiB up, count as failures. An empty file gives 0 here,
    // although AIL_file_read refuses it.
    return size < 0 || size > INT32_MAX ? -1 : static_cast<S32>(size);
}

void* AIL_file_read(const char* filename, void* dest)
{
    if (!filename || !*filename) {
        SetError("No file name");
        return nullptr;
    }
    FILE* f = bx_fopen(filename, "rb");
    if (!f) {
        SetError(std::string("Unable to open file '") + filename + "'");
        return nullptr;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::rewind(f);
    if (size <= 0 || size > INT32_MAX) {
        std::fclose(f);
        SetError(std::string("File '") + filename + "' is empty or cannot be read");
        return nullptr;
    }
    // A buffer passed in must hold the whole file, as its own size isn't known here; AIL_file_size
    // gives the room needed.
    void* mem = dest ? dest : AIL_mem_alloc_lock(static_cast<U32>(size));
    // Only the allocation can give null here, and it has already set the error text.
    if (!mem) {
        std::fclose(f);
        return nullptr;
    }
    const size_t got = std::fread(mem, 1, static_cast<size_t>(size), f);
    std::fclose(f);
    if (got != static_cast<size_t>(size)) {
        // Only memory allocated by this call is released; a buffer passed in stays with the
        // caller.
        if (!dest)
            AIL_mem_free_lock(mem);
        SetError(std::string("Unable to read file '") + filename + "'");
        return nullptr;
    }
    // Blocks of this layer are already on record, so only the caller's buffers are noted.
    // AIL_set_sample_file uses the note to limit what a WAV header may claim.
    if (dest)
        RememberRead(dest, got);
    return mem;
}

// ---------------------------------------------------------------------------------------------
// Queue voices

HSAMPLE MilesOpenPcmQueue(HDIGDRIVER driver)
{
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    if (!s)
        return nullptr;
    // The allocation above took and released this lock itself. Taking it any earlier would
    // deadlock, because std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(driver->mixer.Lock());
    s->queued = true;
    // Playing from the outset, so queued sound needs no start call.
    s->status = SMP_PLAYING;
    return s;
}

namespace {
int QueuePcmLocked(HSAMPLE s, const int16_t* pcm, int frames, int rate, int channels);
}

int MilesQueuePcm(HSAMPLE s, const int16_t* pcm, int frames, int rate, int channels)
{
    if (!s || !pcm || frames <= 0 || rate < miles::SoundSource::kMinRate || rate > miles::SoundSource::kMaxRate ||
        (channels != 1 && channels != 2))
        return 0;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    // Only a voice from MilesOpenPcmQueue accepts chunks, and binding a file with
    // AIL_set_sample_file ends that.
    if (!s->queued)
        return 0;
    try {
        return QueuePcmLocked(s, pcm, frames, rate, channels);
    } catch (const std::bad_alloc&) {
        miles::Log("Movie sound dropped: out of memory queueing %d frames", frames);
        return 0;
    }
}

namespace {

// Call with the mixer's lock held. Whatever comes in, the queue receives float stereo at the
// mixer's rate, while the return value counts the frames that came in.
int QueuePcmLocked(HSAMPLE s, const int16_t* pcm, int frames, int rate, int channels)
{
    auto frameAt = [&](int i, float out[2]) {
        // Dividing by 32768 maps the 16-bit range to -1.0 up to just under 1.0. Mono is copied to
        // both sides.
        const float l = pcm[static_cast<size_t>(i) * channels] / 32768.0f;
        out[0] = l;
        out[1] = channels == 2 ? pcm[static_cast<size_t>(i) * 2 + 1] / 32768.0f : l;
    };
    const int outRate = s->driver->mixer.Rate();
    if (rate == outRate) {
        for (int i = 0; i < frames; ++i) {
            float f[2];
            frameAt(i, f);
            s->queue.push_back(f[0]);
            s->queue.push_back(f[1]);
        }
        return frames;
    }
    // Linear resampling over the previous chunk's last frame followed by this chunk.
    const double step = static_cast<double>(rate) / outRate;
    // The remembered frame becomes index 0 and the new chunk starts at index 1, so the gap between
    // two chunks is interpolated like any other.
    const int offset = s->queueHasPrev ? 1 : 0;
    const int count = frames + offset;
    auto source = [&](int i, float out[2]) {
        if (i < offset) {
            out[0] = s->queuePrev[0];
            out[1] = s->queuePrev[1];
        } else {
            frameAt(i - offset, out);
        }
    };
    // From a queueFrac of 0, four frames at 22050 Hz for a 44100 Hz mixer move t by 0.5 from 0 to
    // 3 and give 7 frames. t ends at 3.5, so 0.5 is carried over; the next four frames run from
    // 0.5 to 4 and give 8.
    double t = s->queueFrac;
    while (t <= count - 1) {
        const int i = static_cast<int>(t);
        const float frac = static_cast<float>(t - i);
        float a[2], b[2];
        source(i, a);
        // At the very last frame there is no successor yet, so it is paired with itself; frac is 0
        // there.
        source(std::min(i + 1, count - 1), b);
        s->queue.push_back(a[0] + (b[0] - a[0]) * frac);
        s->queue.push_back(a[1] + (b[1] - a[1]) * frac);
        t += step;
    }
    // Has to follow the loop, which still reads the previous chunk's frame through source.
    frameAt(frames - 1, s->queuePrev);
    s->queueHasPrev = true;
    // Measured from the last frame, which will be index 0 next time. It may exceed 1 when the rate
    // is being reduced; a short chunk can then add no output and merely lower the remainder.
    s->queueFrac = t - (count - 1);
    return frames;
}

} // namespace

int MilesPcmQueued(HSAMPLE s)
{
    if (!s)
        return 0;
    std::lock_guard<std::mutex> lock(s->driver->mixer.Lock());
    // Counted in frames at the mixer's rate, not the rate they were queued at: the four frames at
    // 22050 Hz traced above count as 7 until the mixer has used some.
    return static_cast<int>(s->queue.size() / 2 - s->queueRead);
}
