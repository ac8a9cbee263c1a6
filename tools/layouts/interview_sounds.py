#!/usr/bin/python3
"""The TV interview's sounds (16-bit mono WAV under Sfx): the studio audience's reactions to an
answer ("AudienceHappy_1".."4" applause and cheers, "AudienceNeutral_1".."4" a few polite claps
over a murmur, "AudienceAngry_1".."5" booing), the sting before the interview ("PreInterview")
and the show's opening chime ("Interview1"). Claps are short filtered noise bursts, voices a
buzz through two formant resonators; every random choice comes from a fixed seed, so every run
writes the same bytes.

    /usr/bin/python3 tools/layouts/interview_sounds.py [content folder]     # write
    /usr/bin/python3 tools/layouts/interview_sounds.py --check [content]    # compare, change nothing
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from front_end_sounds import RATE, mix, wav_bytes  # noqa: E402


def resonator(samples, freq, bandwidth):
    """A two-pole band-pass filter (a formant)."""
    r = math.exp(-math.pi * bandwidth / RATE)
    c1 = 2 * r * math.cos(2 * math.pi * freq / RATE)
    c2 = -r * r
    gain = 1 - r
    y1 = y2 = 0.0
    out = []
    for x in samples:
        y = gain * x + c1 * y1 + c2 * y2
        out.append(y)
        y2, y1 = y1, y
    return out


def envelope(total, attack, release):
    """Rise over `attack` seconds, fall over the last `release` seconds."""
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    return [min(1.0, n / a, (total - n) / r) for n in range(total)]


def clap(rng):
    """One hand clap: a burst of noise, bright or dull by the hands' shape."""
    length = int(RATE * rng.uniform(0.05, 0.09))
    decay = rng.uniform(0.010, 0.020) * RATE
    noise = [rng.uniform(-1, 1) * math.exp(-n / decay) for n in range(length)]
    return resonator(noise, rng.uniform(900, 2200), rng.uniform(900, 1600))


def applause(seconds, hands, rate, seed):
    """`hands` people clapping about `rate` times a second, swelling in and dying away."""
    rng = random.Random(seed)
    total = int(RATE * seconds)
    out = [0.0] * total
    for _ in range(hands):
        t = rng.uniform(0.0, 0.25)
        period = 1.0 / rng.uniform(rate * 0.8, rate * 1.2)
        stop = seconds * rng.uniform(0.6, 0.95)
        while t < stop:
            mix(out, clap(rng), t, rng.uniform(0.5, 1.0))
            t += period * rng.uniform(0.9, 1.1)
    env = envelope(total, 0.15, seconds * 0.35)
    return [s * e for s, e in zip(out, env)]


def voice(seconds, pitch, glide, vowel, seed, rough=0.0):
    """One voice: a buzz at `pitch` (sliding by `glide`) through the vowel's two formants."""
    rng = random.Random(seed)
    total = int(RATE * seconds)
    phase = 0.0
    buzz = []
    for n in range(total):
        t = n / total
        f = pitch * (1 + glide * t) * (1 + 0.02 * math.sin(2 * math.pi * 5.5 * n / RATE))
        phase += f / RATE
        saw = 2 * (phase - math.floor(phase)) - 1
        buzz.append(saw + rough * rng.uniform(-1, 1))
    first, second = vowel
    shaped = [a + 0.5 * b for a, b in zip(resonator(buzz, first, 90), resonator(buzz, second, 120))]
    env = envelope(total, 0.08, seconds * 0.4)
    return [s * e for s, e in zip(shaped, env)]


def crowd(seconds, voices, pitches, glide, vowel, seed, rough=0.0):
    rng = random.Random(seed)
    out = [0.0] * int(RATE * seconds)
    for k in range(voices):
        start = rng.uniform(0.0, 0.3)
        length = seconds - start - rng.uniform(0.0, 0.3)
        mix(out, voice(length, rng.uniform(*pitches), glide * rng.uniform(0.7, 1.3), vowel, seed * 97 + k, rough),
            start, 0.5 / math.sqrt(voices))
    return out


def murmur(seconds, seed):
    """A room of people talking low: noise through a soft voice band, slowly waving."""
    rng = random.Random(seed)
    total = int(RATE * seconds)
    noise = [rng.uniform(-1, 1) for _ in range(total)]
    band = resonator(resonator(noise, 500, 400), 700, 500)
    wave_rate = rng.uniform(1.5, 3.0)
    env = envelope(total, 0.2, 0.5)
    return [2.0 * s * e * (0.7 + 0.3 * math.sin(2 * math.pi * wave_rate * n / RATE))
            for n, (s, e) in enumerate(zip(band, env))]


def normalise(samples, peak=0.85):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def chime(notes, step, ring, seed):
    """Bell tones one after another: a sine with a quieter octave and a little strike noise."""
    rng = random.Random(seed)
    out = [0.0] * int(RATE * (step * len(notes) + ring))
    for i, freq in enumerate(notes):
        total = int(RATE * ring)
        tone = [(math.sin(2 * math.pi * freq * n / RATE) + 0.3 * math.sin(4 * math.pi * freq * n / RATE)) *
                math.exp(-3.0 * n / total) + 0.05 * rng.uniform(-1, 1) * math.exp(-n / (0.004 * RATE))
                for n in range(total)]
        mix(out, tone, i * step, 0.5)
    return out


def sounds():
    out = {}
    for i in range(1, 5):
        claps = applause(2.4 + 0.2 * i, 14 + 4 * i, 5.0, 10 + i)
        cheer = crowd(1.6 + 0.2 * i, 3 + i, (180, 320), 0.35, (750, 1150), 20 + i)   # "yeah!"
        mixed = [0.0] * len(claps)
        mix(mixed, claps, 0.0, 1.0)
        mix(mixed, cheer, 0.1, 0.6)
        out["AudienceHappy_%d" % i] = normalise(mixed)
    for i in range(1, 5):
        room = murmur(2.0 + 0.2 * i, 30 + i)
        claps = applause(1.6, 3 + i, 2.5, 40 + i)
        mixed = [0.0] * len(room)
        mix(mixed, room, 0.0, 0.5)
        mix(mixed, claps, 0.2, 0.8)
        out["AudienceNeutral_%d" % i] = normalise(mixed, 0.6)
    for i in range(1, 6):
        boo = crowd(1.8 + 0.2 * i, 5 + i, (95, 170), -0.12, (350, 800), 50 + i, rough=0.15)   # "boo"
        room = murmur(2.0 + 0.2 * i, 60 + i)
        mixed = [0.0] * max(len(boo), len(room))
        mix(mixed, boo, 0.0, 1.0)
        mix(mixed, room, 0.0, 0.3)
        out["AudienceAngry_%d" % i] = normalise(mixed)
    out["PreInterview"] = normalise(chime([523.25, 659.25, 783.99], 0.16, 1.2, 70), 0.7)
    out["Interview1"] = normalise(chime([392.00, 523.25, 659.25, 1046.50], 0.22, 1.6, 71), 0.7)
    return out


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    sfx_dir = os.path.join(content, "Sfx")
    wanted = {os.path.join(sfx_dir, name + ".wav"): wav_bytes(s) for name, s in sorted(sounds().items())}
    if check:
        bad = [p for p, b in wanted.items() if not os.path.exists(p) or open(p, "rb").read() != b]
        for p in bad:
            print("differs or missing: %s" % os.path.relpath(p, content))
        return 1 if bad else 0
    os.makedirs(sfx_dir, exist_ok=True)
    for path, data in wanted.items():
        with open(path, "wb") as f:
            f.write(data)
        print(os.path.relpath(path, content))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
