// The movie calls the video window makes: open, pace, decode, skip and copy frames into
// texture memory, with the movie's sound played through the sound layer's mixer. Movies are
// decoded with FFmpeg; the container is recognised by its content, whatever the file is called.
#pragma once

#include <cstdint>

#include "platform/miles/Miles.h"

struct BinkMovie;

// An open movie. The public fields are the main thread's to read; the layer writes them.
struct BINK {
    U32 Width = 0;
    U32 Height = 0;
    U32 Frames = 0;      // frame count (lowered when the file ends early)
    U32 FrameNum = 1;    // the current frame, from 1: the one BinkDoFrame decodes
    U32 FrameRate = 30;  // frames per FrameRateDiv seconds
    U32 FrameRateDiv = 1;
    BinkMovie* movie = nullptr;
};
using HBINK = BINK*;

struct BINKSUMMARY {
    U32 Width;
    U32 Height;
    U32 TotalTime;        // milliseconds at the playing rate
    U32 FileFrameRate;    // the file's own rate
    U32 FileFrameRateDiv;
    U32 FrameRate;        // the playing rate
    U32 FrameRateDiv;
    U32 TotalFrames;
    U32 FramesDecoded;
    U32 FramesSkipped;
    U32 HasAlpha;         // the frames carry an alpha channel that is kept
    U32 HasSound;
    U32 SoundRate;
    U32 SoundChannels;
};

// BinkOpen flags.
constexpr U32 BINKFRAMERATE = 0x00080000;   // play at the rate given to BinkSetFrameRate
constexpr U32 BINKALPHA = 0x00100000;       // keep the frames' alpha channel
constexpr U32 BINKPRELOADSOUND = 0x00002000;   // accepted; the sound is always decoded with the frames
constexpr U32 BINKNOSKIPHINT = 0x00001000;     // accepted

// Surface types of BinkCopyToBufferRect (its flags' low byte; the high bits are accepted).
constexpr U32 BINKSURFACE32 = 3;      // 32-bit B, G, R, x bytes (x 255)
constexpr U32 BINKSURFACE32A = 5;     // 32-bit B, G, R, A bytes
constexpr U32 BINKSURFACE555 = 9;     // 16-bit x1 r5 g5 b5
constexpr U32 BINKSURFACE565 = 10;    // 16-bit r5 g6 b5
constexpr U32 BINKSURFACE655 = 11;    // 16-bit r6 g5 b5
constexpr U32 BINKSURFACEMASK = 0xFF;

// Sound: the opener connects the movies opened afterwards to a sound system. BinkOpenMiles
// takes a digital driver (HDIGDRIVER) as its parameter. 1 on success, 0 with BinkGetError set.
using BINKSNDSYSOPEN = S32 (*)(uintptr_t param);
S32 BinkOpenMiles(uintptr_t param);
S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, uintptr_t param);

// The text of the last failure ("" when none).
char* BinkGetError();
// The rate the next BinkOpen with BINKFRAMERATE plays at (frames per div seconds).
void BinkSetFrameRate(U32 rate, U32 div);
// Null on failure (BinkGetError says why): unreadable, no video, sides of 0 or past
// kBinkMaxSide, or a first frame that does not decode.
HBINK BinkOpen(const char* path, U32 flags);
void BinkGetSummary(HBINK bink, BINKSUMMARY* summary);
void BinkSetSoundOnOff(HBINK bink, S32 on);
// Volume 0 .. 32767 (full); track 0 is the movie's sound.
void BinkSetVolume(HBINK bink, U32 track, S32 volume);
void BinkClose(HBINK bink);
// Makes the frame (from 1) current and restarts the pacing from it.
void BinkGoto(HBINK bink, U32 frame, S32 flags);
// Non-zero while the current frame is not due yet.
S32 BinkWait(HBINK bink);
// Decodes the current frame; the finished picture is what BinkCopyToBufferRect copies. 0 on
// success; a frame that cannot be decoded ends the movie there (Frames lowered) and gives 1.
S32 BinkDoFrame(HBINK bink);
// Non-zero when playing is more than a frame behind the movie's clock and a later frame
// exists. Any thread.
S32 BinkShouldSkip(HBINK bink);
// The next frame becomes current; after the last frame the first one.
void BinkNextFrame(HBINK bink);
// Copies the source rectangle of the last decoded frame to (destX, destY) of a buffer of
// destHeight rows of destPitch bytes, in the surface type of the flags' low byte, clipped to
// the frame and the buffer. Any thread (the frame is handed over under a lock). 1 when copied.
S32 BinkCopyToBufferRect(HBINK bink, void* dest, U32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 srcX,
                         U32 srcY, U32 srcWidth, U32 srcHeight, U32 flags);

// Of our own: the largest side a movie may have.
constexpr U32 kBinkMaxSide = 4096;
// The clock the pacing reads, in microseconds (null: the monotonic clock). Tests step their own.
using BinkClock = uint64_t (*)();
void BinkSetClock(BinkClock clock);
