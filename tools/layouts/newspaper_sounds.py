#!/usr/bin/python3
"""The newspaper's sounds "Newspaper_1" to "Newspaper_6" (16-bit mono WAV under Sfx): a paper
landing on a table, a filtered noise thump with a rustle, each variant with its own seed, length
and pitch, so every run writes the same bytes.

    /usr/bin/python3 tools/layouts/newspaper_sounds.py [content folder]     # write
    /usr/bin/python3 tools/layouts/newspaper_sounds.py --check [content]    # compare, change nothing
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from front_end_sounds import RATE, wav_bytes  # noqa: E402

# Each variant: seed, thump frequency (Hz), rustle length (s).
VARIANTS = ((11, 70, 0.35), (12, 85, 0.30), (13, 60, 0.45), (14, 95, 0.25), (15, 75, 0.40), (16, 65, 0.50))


def paper(seed, thump_hz, rustle):
    rng = random.Random(seed)
    total = int(RATE * (0.15 + rustle))
    out = [0.0] * total
    low = 0.0
    for n in range(total):
        t = n / RATE
        # The landing: a short decaying low tone under a noise slap.
        thump = math.sin(2 * math.pi * thump_hz * t) * math.exp(-t * 30)
        noise = rng.uniform(-1.0, 1.0)
        low += 0.35 * (noise - low)   # a soft low-pass for the rustle
        slap = noise * math.exp(-t * 60)
        rustle_env = math.exp(-((t - 0.08) / rustle) ** 2 * 3) if t > 0.02 else 0.0
        out[n] = 0.55 * thump + 0.35 * slap + 0.30 * low * rustle_env
    return out


def sounds():
    return {"Newspaper_%d" % (i + 1): paper(*v) for i, v in enumerate(VARIANTS)}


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
