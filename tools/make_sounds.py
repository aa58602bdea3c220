#!/usr/bin/env python3
"""Synthesises the client's six sound effects into assets/sounds/*.wav.

Run from anywhere: python3 tools/make_sounds.py [--check]
With --check nothing is written; the exit status tells whether the committed files are current.
Only the standard library is used, so the sounds can be regenerated on any machine.

Every sound is 16-bit mono PCM at 22,050 Hz: sine tones, sweeps and filtered noise under short
envelopes. The noise comes from a fixed linear congruential generator, so each run writes the
same bytes.
"""
import math
import struct
import sys
from pathlib import Path

from generated_files import write_or_check

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
RATE = 22050


class Noise:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def envelope(i, n, attack, release):
    """Linear rise over `attack` seconds, exponential-looking fall over the last `release`."""
    t = i / RATE
    total = n / RATE
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    left = total - t
    fall = min(1.0, left / release) ** 2 if release > 0 else 1.0
    return rise * fall


def tone(seconds, freq_from, freq_to, volume, attack=0.005, release=None, harmonics=(1.0,)):
    n = int(seconds * RATE)
    release = seconds * 0.8 if release is None else release
    out, phase = [], 0.0
    for i in range(n):
        f = freq_from + (freq_to - freq_from) * i / max(1, n - 1)
        phase += 2 * math.pi * f / RATE
        s = sum(h * math.sin(phase * (k + 1)) for k, h in enumerate(harmonics))
        out.append(s / sum(harmonics) * volume * envelope(i, n, attack, release))
    return out


def noise(seconds, volume, seed, smooth=0.5, attack=0.002, release=None):
    """Noise through a one-pole low-pass: a larger `smooth` is duller."""
    n = int(seconds * RATE)
    release = seconds * 0.9 if release is None else release
    gen, low, out = Noise(seed), 0.0, []
    for i in range(n):
        low = low * smooth + gen.next() * (1 - smooth)
        out.append(low * volume * envelope(i, n, attack, release))
    return out


def layer(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def then(*parts, gap=0.0):
    out = []
    for p in parts:
        out += p + [0.0] * int(gap * RATE)
    return out


def wav_bytes(samples):
    pcm = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm


SOUNDS = {
    # A short wooden tick.
    "ui_click": lambda: layer(tone(0.05, 1800, 1200, 0.35, release=0.04),
                              noise(0.02, 0.25, seed=1, smooth=0.2)),
    # A swung blade: a falling swish of noise.
    "attack": lambda: layer(noise(0.22, 0.7, seed=2, smooth=0.75, attack=0.03, release=0.15),
                            tone(0.12, 420, 180, 0.25)),
    # A rising shimmer of two tones.
    "spell": lambda: layer(tone(0.45, 520, 1040, 0.3, attack=0.03, harmonics=(1.0, 0.4, 0.2)),
                           tone(0.45, 780, 1560, 0.18, attack=0.06)),
    # Two gulps.
    "potion": lambda: then(tone(0.09, 300, 520, 0.45, release=0.06, harmonics=(1.0, 0.3)),
                           tone(0.11, 260, 480, 0.45, release=0.08, harmonics=(1.0, 0.3)),
                           gap=0.03),
    # A low double buzz.
    "fail": lambda: then(tone(0.1, 160, 150, 0.4, harmonics=(1.0, 0.6, 0.4, 0.3)),
                         tone(0.14, 140, 120, 0.4, harmonics=(1.0, 0.6, 0.4, 0.3)), gap=0.04),
    # One soft step on earth; looped it keeps a walking pace.
    "footstep": lambda: then(noise(0.07, 0.5, seed=3, smooth=0.9, release=0.06),
                             [0.0] * int(0.28 * RATE)),
}


def build():
    return {f"sounds/{name}.wav": wav_bytes(make()) for name, make in SOUNDS.items()}


def main():
    return write_or_check(build(), ASSETS, ROOT)


if __name__ == "__main__":
    sys.exit(main())
