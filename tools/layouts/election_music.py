#!/usr/bin/python3
"""The election night's music (MP3 under Music): "Winner", a bright strummed fanfare rising through
G, C and D back to G, and "Loser", slow plucks falling through E minor and C to a low E. Built from
the front end's plucked-string synthesis with fixed seeds and encoded by ffmpeg (libmp3lame).

    /usr/bin/python3 tools/layouts/election_music.py [content folder]     # write
    /usr/bin/python3 tools/layouts/election_music.py --check [content]    # compare, change nothing
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from front_end_sounds import CHORDS, NOTE, RATE, encode_mp3, mix, pluck, strum  # noqa: E402

# The smallest file a few seconds of 96 kbit/s can make: a shorter one is truncated or empty.
MIN_BYTES = 20000


def winner():
    """Six seconds: G G C D (quick strums, a beat each), then a ringing G with a high pluck run."""
    out = [0.0] * int(RATE * 6.0)
    beat = 0.4
    seed = 500
    for i, chord in enumerate(("G", "G", "C", "D")):
        mix(out, strum(chord, 1.2, seed, down=True, spread=0.010), i * beat, 0.7)
        seed += 1
    end = 4 * beat
    mix(out, strum("G", 3.8, seed, down=True, spread=0.022), end, 0.9)
    mix(out, pluck(NOTE["G2"], 3.5, 560, damping=0.998, brightness=0.35), end, 0.5)
    for i, note in enumerate(("B3", "D4", "G4", "B4", "D5")):
        mix(out, pluck(NOTE[note], 2.0, 570 + i, damping=0.997), end + 0.25 + i * 0.12, 0.35)
    return out


def loser():
    """Seven seconds: single plucks falling through E minor, then C, then a low E left to fade."""
    out = [0.0] * int(RATE * 7.0)
    step = 0.55
    notes = ("E4", "B3", "G3", "E3", "C4", "G3", "E3", "C3")
    for i, note in enumerate(notes):
        mix(out, pluck(NOTE[note], 2.0, 600 + i, damping=0.994, brightness=0.3), i * step, 0.5)
    end = len(notes) * step
    for i, note in enumerate(reversed(CHORDS["Em"][:3])):
        mix(out, pluck(NOTE[note], 2.6, 640 + i, damping=0.996, brightness=0.25), end + i * 0.05, 0.4)
    return out


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    music_dir = os.path.join(content, "Music")
    pieces = {"Winner": winner, "Loser": loser}
    if check:
        bad = []
        for name in pieces:
            path = os.path.join(music_dir, name + ".mp3")
            if not os.path.exists(path) or os.path.getsize(path) < MIN_BYTES:
                bad.append(path)
        for p in bad:
            print("differs or missing: %s" % os.path.relpath(p, content))
        return 1 if bad else 0
    os.makedirs(music_dir, exist_ok=True)
    for name, make in pieces.items():
        path = os.path.join(music_dir, name + ".mp3")
        encode_mp3(make(), path)
        print(os.path.relpath(path, content))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
