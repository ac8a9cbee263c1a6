#!/usr/bin/python3
"""The front end's sounds: the title music "Title_Temp" (a strummed loop, MP3 under Music) and
the game controller's guitar strums, plucks and error buzzes (16-bit mono WAV under Sfx). Plucked
strings are a Karplus-Strong synthesis with fixed seeds, so every run writes the same WAV bytes;
the MP3 is encoded by ffmpeg (libmp3lame) from those same samples.

    /usr/bin/python3 tools/layouts/front_end_sounds.py [content folder]     # write
    /usr/bin/python3 tools/layouts/front_end_sounds.py --check [content]    # compare, change nothing
"""
import array
import io
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

RATE = 22050
MUSIC_SECONDS = 16.0

# Open-position chords as string frequencies (low to high), in hertz.
NOTE = {"E2": 82.41, "A2": 110.00, "B2": 123.47, "D3": 146.83, "G2": 98.00, "G3": 196.00, "B3": 246.94,
        "C3": 130.81, "E3": 164.81, "C4": 261.63, "D4": 293.66, "E4": 329.63, "F#4": 369.99, "G4": 392.00,
        "A3": 220.00, "B4": 493.88, "D5": 587.33}
CHORDS = {
    "G": ["G2", "B2", "D3", "G3", "B3", "G4"],
    "C": ["C3", "E3", "G3", "C4", "E4"],
    "D": ["D3", "A3", "D4", "F#4"],
    "Em": ["E2", "B2", "E3", "G3", "B3", "E4"],
}


def pluck(freq, seconds, seed, damping=0.996, brightness=0.5):
    """One plucked string: a noise burst through a delay line with an averaging filter."""
    rng = random.Random(seed)
    period = max(2, int(round(RATE / freq)))
    line = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    # A softer pick: smooth the burst once.
    line = [(1 - brightness) * line[i - 1] + brightness * line[i] for i in range(period)]
    total = int(RATE * seconds)
    out = [0.0] * total
    for n in range(total):
        i = n % period
        nxt = line[(n + 1) % period]
        value = line[i]
        out[n] = value
        line[i] = damping * 0.5 * (value + nxt)
    return out


def mix(into, samples, start, gain):
    begin = int(start * RATE)
    for i, s in enumerate(samples):
        j = begin + i
        if j >= len(into):
            break
        into[j] += gain * s


def strum(chord, seconds, seed, down=True, spread=0.018, gain=0.28):
    strings = CHORDS[chord] if down else list(reversed(CHORDS[chord]))
    out = [0.0] * int(RATE * seconds)
    for k, name in enumerate(strings):
        mix(out, pluck(NOTE[name], seconds - k * spread, seed * 31 + k), k * spread, gain)
    return out


def buzz(low, high, seconds, seed):
    """A short falling two-tone buzz: the refused click."""
    rng = random.Random(seed)
    total = int(RATE * seconds)
    out = []
    phase_a = phase_b = 0.0
    for n in range(total):
        t = n / total
        f = high + (low - high) * t
        phase_a += 2 * math.pi * f / RATE
        phase_b += 2 * math.pi * f * 1.06 / RATE
        square = (1.0 if math.sin(phase_a) >= 0 else -1.0) + 0.6 * (1.0 if math.sin(phase_b) >= 0 else -1.0)
        env = min(1.0, n / (0.004 * RATE)) * (1 - t) ** 1.5
        out.append(0.22 * env * square + 0.02 * rng.uniform(-1, 1) * env)
    return out


def title_music():
    """Sixteen seconds in 4/4 at 120: G C D G | Em C D G, a strum on each beat (down, down-up on
    beats 3 and 4) and a bass pluck on each bar's first beat. The last bar fades into the first."""
    loop = int(RATE * MUSIC_SECONDS)
    out = [0.0] * (loop + int(RATE * 2.5))
    beat = 0.5
    bars = ["G", "C", "D", "G", "Em", "C", "D", "G"]
    seed = 1
    for bar, chord in enumerate(bars):
        start = bar * 4 * beat
        mix(out, pluck(NOTE[CHORDS[chord][0]], 2.2, 900 + bar, damping=0.998, brightness=0.35), start, 0.45)
        for b in range(4):
            mix(out, strum(chord, 1.6, seed, down=True), start + b * beat, 0.8 if b == 0 else 0.55)
            seed += 1
            if b >= 2:
                mix(out, strum(chord, 1.0, seed, down=False, spread=0.012), start + b * beat + beat / 2, 0.35)
                seed += 1
    # The tail beyond the loop's end is folded back onto its start, so the loop rings on.
    for i in range(loop, len(out)):
        out[i - loop] += out[i]
    return out[:loop]


def sfx():
    sounds = {}
    for i, chord in enumerate(("G", "C", "D"), start=1):
        sounds["GituarStrum_%d" % i] = strum(chord, 1.6, 100 + i)
    for i, note in enumerate(("E4", "G4", "B4", "D5"), start=1):
        sounds["GituarPluck_%d" % i] = [0.6 * s for s in pluck(NOTE[note], 0.9, 200 + i, damping=0.995)]
    for i, (low, high, length) in enumerate(((90, 140, 0.30), (80, 120, 0.35), (100, 160, 0.25), (70, 110, 0.40)), 1):
        sounds["Error_%d" % i] = buzz(low, high, length, 300 + i)
    return sounds


def pcm(samples):
    data = array.array("h", (int(max(-1.0, min(1.0, s)) * 32000) for s in samples))
    if sys.byteorder != "little":
        data.byteswap()
    return data.tobytes()


def wav_bytes(samples):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm(samples))
    return out.getvalue()


def encode_mp3(samples, path):
    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg:
        sys.exit("ffmpeg is missing (scripts/install-deps)")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "title.wav")
        with open(source, "wb") as f:
            f.write(wav_bytes(samples))
        subprocess.run([ffmpeg, "-v", "error", "-y", "-i", source, "-map_metadata", "-1", "-fflags", "+bitexact",
                        "-flags:a", "+bitexact", "-codec:a", "libmp3lame", "-b:a", "96k", path], check=True)


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    sfx_dir = os.path.join(content, "Sfx")
    music_dir = os.path.join(content, "Music")
    wanted = {os.path.join(sfx_dir, name + ".wav"): wav_bytes(s) for name, s in sorted(sfx().items())}
    music = os.path.join(music_dir, "Title_Temp.mp3")
    if check:
        bad = [p for p, b in wanted.items() if not os.path.exists(p) or open(p, "rb").read() != b]
        if not os.path.exists(music) or os.path.getsize(music) < 10000:
            bad.append(music)
        for p in bad:
            print("differs or missing: %s" % os.path.relpath(p, content))
        return 1 if bad else 0
    os.makedirs(sfx_dir, exist_ok=True)
    os.makedirs(music_dir, exist_ok=True)
    for path, data in wanted.items():
        with open(path, "wb") as f:
            f.write(data)
        print(os.path.relpath(path, content))
    encode_mp3(title_music(), music)
    print(os.path.relpath(music, content))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
