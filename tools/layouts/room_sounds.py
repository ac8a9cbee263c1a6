#!/usr/bin/python3
"""The game room's chat sounds "IncomingChatMsg_Hi" and "IncomingChatMsg_Lo" (16-bit mono WAV under
Sfx): a two-note chime, rising and bright for a room on screen, lower and softer for one behind
other windows. No randomness, so every run writes the same bytes.

    /usr/bin/python3 tools/layouts/room_sounds.py [content folder]     # write
    /usr/bin/python3 tools/layouts/room_sounds.py --check [content]    # compare, change nothing
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from front_end_sounds import RATE, wav_bytes  # noqa: E402

# Each sound: the two notes (Hz), the length of each note (s), loudness.
SOUNDS = {"IncomingChatMsg_Hi": ((880.0, 1318.5), 0.09, 0.55), "IncomingChatMsg_Lo": ((523.3, 659.3), 0.11, 0.35)}


def chime(notes, length, loudness):
    out = []
    for hz in notes:
        for n in range(int(RATE * length)):
            t = n / RATE
            attack = min(1.0, t / 0.004)
            env = attack * math.exp(-t * 18)
            out.append(loudness * env * (math.sin(2 * math.pi * hz * t) + 0.3 * math.sin(4 * math.pi * hz * t)) / 1.3)
    return out


def sounds():
    return {name: chime(*spec) for name, spec in SOUNDS.items()}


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
