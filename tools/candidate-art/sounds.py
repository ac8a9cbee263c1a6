"""The candidate screens' sound effects, synthesised: springy boings, crowd cheers and camera
shutters. 16-bit mono PCM at 22,050 Hz; fixed seeds, so every run writes the same bytes."""
import io
import math
import wave

import numpy as np

RATE = 22050


def _wav(samples):
    pcm = (np.clip(samples, -1.0, 1.0) * 32000).astype("<i2")
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    return out.getvalue()


def _t(seconds):
    return np.arange(int(RATE * seconds)) / RATE


def boing(base, wobble, length):
    t = _t(length)
    freq = base * (1 + 0.5 * np.exp(-t * 6) * np.cos(2 * math.pi * wobble * t))
    phase = 2 * math.pi * np.cumsum(freq) / RATE
    env = np.exp(-t * (3.0 / length)) * np.minimum(1, t * 200)
    return 0.7 * env * (np.sin(phase) + 0.25 * np.sin(2 * phase))


def cheer(seed, length, claps):
    rng = np.random.default_rng(seed)
    t = _t(length)
    noise = rng.normal(0, 1, len(t))
    # Crowd: noise through a slow, wandering band (moving average of two widths).
    k1, k2 = 9, 40
    band = np.convolve(noise, np.ones(k1) / k1, "same") - np.convolve(noise, np.ones(k2) / k2, "same")
    swell = np.minimum(1, t / 0.4) * np.minimum(1, (length - t) / 0.8)
    voice = 0.5 * np.sin(2 * math.pi * np.cumsum(300 + 80 * np.sin(2 * math.pi * 0.7 * t)) / RATE)
    out = swell * (1.6 * band + 0.05 * voice)
    for _ in range(claps):
        start = int(rng.uniform(0, length - 0.05) * RATE)
        n = int(0.02 * RATE)
        out[start:start + n] += rng.normal(0, 0.5, n) * np.exp(-np.arange(n) / (0.004 * RATE))
    return out * 0.6


def shutter(seed, gap):
    rng = np.random.default_rng(seed)
    t = _t(0.35)
    out = np.zeros(len(t))
    for start in (0.0, gap):
        i = int(start * RATE)
        n = int(0.03 * RATE)
        click = rng.normal(0, 1, n) * np.exp(-np.arange(n) / (0.005 * RATE))
        out[i:i + n] += 0.8 * click
    return out


SOUNDS = {
    "Boing_01": lambda: boing(220, 9, 0.5), "Boing_02": lambda: boing(260, 11, 0.45),
    "Boing_03": lambda: boing(180, 7, 0.6), "Boing_04": lambda: boing(320, 13, 0.35),
    "Boing_05": lambda: boing(150, 6, 0.7), "Boing_13": lambda: boing(400, 15, 0.3),
    "Boing_14": lambda: boing(120, 5, 0.8), "Boing_15": lambda: boing(280, 18, 0.4),
    "CrowdCheer_1": lambda: cheer(1, 1.8, 30), "CrowdCheer_2": lambda: cheer(2, 2.2, 45),
    "CrowdCheer_5": lambda: cheer(5, 1.5, 20), "CrowdCheer_7": lambda: cheer(7, 2.6, 60),
    "Camera1": lambda: shutter(11, 0.08), "Camera2": lambda: shutter(12, 0.12), "Camera3": lambda: shutter(13, 0.06),
}


def all_sounds():
    return {name + ".wav": _wav(make()) for name, make in sorted(SOUNDS.items())}
