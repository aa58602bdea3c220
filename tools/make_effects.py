#!/usr/bin/env python3
"""Draws the spell animations, the level-up burst and the help cursor.

Run from anywhere: python3 tools/make_effects.py [--check]
With --check nothing is written; the exit status tells whether the committed files are current.
Only the standard library is used, so the art can be regenerated on any machine.

Each animation is one row of equal cells (assets/animations/<name>.png) with a frame resource
beside it (<name>.json) holding one clip, "default", played once. A cell covers one tile (32 px)
and is laid on each hit circle of an effect; the burst is two tiles wide. Every pixel is a
function of its place in the cell and of the frame's progress, sampled four times.
"""
import json
import math
import sys
from pathlib import Path

from generated_files import png_bytes, write_or_check

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
SAMPLES = ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))



def hash01(*values):
    """A repeatable pseudo-random number in [0, 1) from whole numbers."""
    h = 2166136261
    for v in values:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 1274126177) & 0xFFFFFFFF
    return (h & 0xFFFFFF) / float(0x1000000)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def smooth(e0, e1, x):
    if e1 == e0:
        return 1.0 if x >= e1 else 0.0
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def over(dst, src):
    """Puts the straight-alpha colour src (r, g, b, a in 0..1) over dst."""
    a = src[3] + dst[3] * (1 - src[3])
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = tuple((src[i] * src[3] + dst[i] * dst[3] * (1 - src[3])) / a for i in range(3))
    return rgb + (a,)


# Each painter takes a point (x, y in -1..1 across the cell, y down) and the frame's progress
# t in 0..1, and gives a straight-alpha colour in 0..1.

def burst(core, mid, edge, seed):
    """A flame-like ball that swells and breaks up: fire, ice, earth and energy."""
    def paint(x, y, t):
        r = math.hypot(x, y)
        ang = math.atan2(y, x)
        lobes = 0.12 * math.sin(ang * 5 + seed + t * 9) + 0.08 * math.sin(ang * 9 - t * 13)
        size = 0.35 + 0.6 * math.sin(math.pi * min(1.0, t * 1.15)) + lobes
        if r > size:
            return (0, 0, 0, 0)
        k = r / max(size, 1e-6)
        colour = mix(core, mid, k * 1.6) if k < 0.6 else mix(mid, edge, (k - 0.6) / 0.4)
        fade = 1.0 - smooth(0.55, 1.0, t)
        return colour + ((1.0 - smooth(0.85, 1.0, k) * 0.7) * fade,)
    return paint


def shards(core, edge, spikes):
    """A star of sharp points that opens and melts: ice crystals, holy light."""
    def paint(x, y, t):
        r = math.hypot(x, y)
        ang = math.atan2(y, x) + t * 0.6
        reach = 0.25 + 0.7 * smooth(0.0, 0.5, t)
        point = abs(math.cos(ang * spikes / 2.0)) ** 6
        edge_r = reach * (0.35 + 0.65 * point)
        if r > edge_r:
            return (0, 0, 0, 0)
        colour = mix(core, edge, r / max(edge_r, 1e-6))
        return colour + (0.95 * (1.0 - smooth(0.6, 1.0, t)),)
    return paint


def sparks(core, edge, seed):
    """Crackling lines out from the centre: energy."""
    def paint(x, y, t):
        r = math.hypot(x, y)
        if r > 0.95:
            return (0, 0, 0, 0)
        frame = int(t * 100)
        ang = math.atan2(y, x)
        out = (0, 0, 0, 0)
        for i in range(5):
            base = 2 * math.pi * i / 5 + hash01(seed, i, frame) * 1.2
            wobble = 0.35 * math.sin(r * 11 + hash01(seed, frame, i) * 6)
            d = abs(math.atan2(math.sin(ang - base - wobble), math.cos(ang - base - wobble)))
            width = 0.10 * (1.0 - r)
            if d * r < width + 0.02:
                out = over(out, mix(core, edge, r) + (1.0 - smooth(0.65, 1.0, t),))
        glow = (1.0 - smooth(0.0, 0.45, r)) * (1.0 - smooth(0.5, 1.0, t)) * 0.8
        return over((core[0], core[1], core[2], glow), out)
    return paint


def rocks(stone, dust, seed):
    """Chunks of stone thrown out of a dust cloud: earth."""
    chunks = [(2 * math.pi * hash01(seed, i), 0.1 + 0.08 * hash01(seed, i, 7)) for i in range(7)]

    def paint(x, y, t):
        out = (0, 0, 0, 0)
        r = math.hypot(x, y)
        cloud = 0.3 + 0.45 * smooth(0.0, 0.6, t)
        if r < cloud:
            out = dust + (0.55 * (1.0 - r / cloud) * (1.0 - smooth(0.5, 1.0, t)),)
        fly = 0.15 + 0.7 * t
        for ang, size in chunks:
            cx, cy = math.cos(ang) * fly, math.sin(ang) * fly - 0.3 * math.sin(math.pi * t)
            if math.hypot(x - cx, y - cy) < size:
                shade = 0.75 + 0.25 * ((x - cx) < 0)
                out = over(out, tuple(c * shade for c in stone) + (1.0 - smooth(0.8, 1.0, t),))
        return out
    return paint


def blade(steel, trail):
    """A broad crescent sweeping once round the tile, thinning along its trail: the blade ring."""
    def paint(x, y, t):
        r = math.hypot(x, y)
        if r < 0.3 or r > 0.97:
            return (0, 0, 0, 0)
        head = -math.pi / 2 + t * 2 * math.pi
        ang = math.atan2(y, x)
        behind = (head - ang) % (2 * math.pi)
        if behind > 2.8:
            return (0, 0, 0, 0)
        k = behind / 2.8
        inner, outer = 0.3 + 0.45 * k, 0.97 - 0.12 * k
        if r < inner or r > outer:
            return (0, 0, 0, 0)
        rim = smooth(outer - 0.12, outer, r)
        colour = mix(mix(steel, trail, k), (1.0, 1.0, 1.0), rim * (1 - k))
        return colour + ((1.0 - k * 0.85) * (1.0 - smooth(0.85, 1.0, t)),)
    return paint


def rings(colour):
    """Rings widening from the centre: the war cry."""
    def paint(x, y, t):
        r = math.hypot(x, y)
        out = (0, 0, 0, 0)
        for lag in (0.0, 0.3):
            front = (t - lag) * 1.3
            if front <= 0:
                continue
            d = abs(r - front)
            if d < 0.09 and r < 1.0:
                out = over(out, colour + ((1.0 - d / 0.09) * (1.0 - smooth(0.6, 1.0, t)),))
        return out
    return paint


def axe(wood, metal):
    """An axe turning a quarter each frame: the thrown weapon."""
    def paint(x, y, t):
        turn = -t * 2 * math.pi
        c, s = math.cos(turn), math.sin(turn)
        u, v = x * c - y * s, x * s + y * c
        if abs(v) < 0.08 and -0.75 < u < 0.6:
            return wood + (1.0,)
        if 0.2 < u < 0.7 and -0.55 < v < 0.05 and (u - 0.45) ** 2 + (v + 0.15) ** 2 < 0.16:
            return metal + (1.0,)
        return (0, 0, 0, 0)
    return paint


def levelup(x, y, t):
    """Golden rays turning out of a bright ring, with sparkles."""
    r = math.hypot(x, y)
    ang = math.atan2(y, x) + t * 1.5
    out = (0, 0, 0, 0)
    fade = 1.0 - smooth(0.7, 1.0, t)
    ray = abs(math.cos(ang * 6)) ** 8
    reach = 0.3 + 0.65 * smooth(0.0, 0.4, t)
    if r < reach and ray > 0.25:
        out = over(out, mix((1.0, 0.98, 0.75), (1.0, 0.7, 0.1), r / reach) + (ray * fade,))
    front = 0.15 + 0.8 * smooth(0.0, 0.8, t)
    if abs(r - front) < 0.06:
        out = over(out, (1.0, 0.92, 0.45, 0.9 * fade))
    for i in range(10):
        a = 2 * math.pi * hash01(3, i)
        d = 0.3 + 0.6 * hash01(5, i) * t + 0.1
        if math.hypot(x - math.cos(a) * d, y - math.sin(a) * d) < 0.04:
            out = over(out, (1.0, 1.0, 0.9, fade))
    return out


def sheet(painter, cell, frames, loop=False):
    """A looping clip's frames split the cycle evenly (its last frame leads back to the first);
    a clip played once runs from the start to the very end."""
    rows = []
    for py in range(cell):
        row = []
        for f in range(frames):
            t = f / frames if loop else f / max(1, frames - 1)
            for px in range(cell):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sx, sy in SAMPLES:
                    x = (px + sx) / cell * 2 - 1
                    y = (py + sy) / cell * 2 - 1
                    r, g, b, a = painter(x, y, t)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
                a = acc[3] / len(SAMPLES)
                if a <= 0:
                    row.append((0, 0, 0, 0))
                    continue
                row.append(tuple(int(round(max(0.0, min(1.0, acc[i] / acc[3])) * 255))
                                 for i in range(3)) + (int(round(min(1.0, a) * 255)),))
        rows.append(row)
    return png_bytes(cell * frames, cell, rows)


FIRE = ((1.0, 0.97, 0.7), (1.0, 0.55, 0.1), (0.75, 0.1, 0.05))
ICE = ((0.95, 1.0, 1.0), (0.55, 0.85, 1.0))
ENERGY = ((0.95, 0.9, 1.0), (0.55, 0.35, 1.0))
HOLY = ((1.0, 1.0, 0.85), (1.0, 0.8, 0.3))

# name: painter, cell, frames, fps
ANIMATIONS = {
    "fire": (burst(*FIRE, seed=1), 32, 6, 8),
    "fire_storm": (burst((1.0, 0.9, 0.6), (1.0, 0.4, 0.05), (0.6, 0.05, 0.02), seed=4), 32, 6, 6),
    "ice": (shards(*ICE, spikes=6), 32, 6, 8),
    "ice_storm": (shards((1.0, 1.0, 1.0), (0.4, 0.7, 1.0), spikes=8), 32, 6, 6),
    "energy": (sparks(*ENERGY, seed=2), 32, 6, 8),
    "earth": (rocks((0.5, 0.38, 0.22), (0.55, 0.62, 0.3), seed=3), 32, 6, 8),
    "holy": (shards(*HOLY, spikes=4), 32, 6, 8),
    "blade_storm": (blade((0.95, 0.97, 1.0), (0.55, 0.6, 0.7)), 32, 6, 10),
    "strong_blade_storm": (blade((1.0, 0.9, 0.5), (0.8, 0.35, 0.1)), 32, 6, 10),
    "war_scream": (rings((1.0, 0.6, 0.2)), 32, 6, 8),
    "throwing_weapon": (axe((0.55, 0.35, 0.18), (0.8, 0.82, 0.88)), 32, 4, 16),
    "levelup": (levelup, 64, 8, 8),
}
LOOPING = {"throwing_weapon"}


def help_cursor():
    """An arrow with a question mark beside it, 32 px, tip at the top-left corner."""
    arrow = [(1, 1), (1, 21), (6, 16), (10, 25), (13, 24), (9, 15), (16, 15)]

    def inside(poly, x, y):
        hit = False
        for i in range(len(poly)):
            (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit

    def near_outline(poly, x, y, w):
        for i in range(len(poly)):
            (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
            dx, dy = x2 - x1, y2 - y1
            k = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / float(dx * dx + dy * dy)))
            if math.hypot(x - (x1 + k * dx), y - (y1 + k * dy)) < w:
                return True
        return False

    hook = [(21, 10), (21.5, 8), (23, 6.8), (25.2, 6.8), (26.9, 8), (27.3, 10), (26.6, 12),
            (25, 13.6), (24.5, 15), (24.5, 17.5)]

    def question(x, y):
        # The hook as a thick line, then the dot below it.
        for (x1, y1), (x2, y2) in zip(hook, hook[1:]):
            dx, dy = x2 - x1, y2 - y1
            k = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / float(dx * dx + dy * dy)))
            if math.hypot(x - (x1 + k * dx), y - (y1 + k * dy)) < 1.4:
                return True
        return math.hypot(x - 24.5, y - 21.5) < 1.7

    rows = []
    for py in range(32):
        row = []
        for px in range(32):
            x, y = px + 0.5, py + 0.5
            if inside(arrow, x, y):
                row.append((250, 250, 250, 255))
            elif near_outline(arrow, x, y, 1.2):
                row.append((15, 15, 20, 255))
            elif question(x, y):
                row.append((255, 215, 60, 255))
            elif any(question(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                row.append((15, 15, 20, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return png_bytes(32, 32, rows)


def build():
    files = {}
    for name, (painter, cell, frames, fps) in ANIMATIONS.items():
        files[f"animations/{name}.png"] = sheet(painter, cell, frames, name in LOOPING)
        frames_json = {
            "sheet": f"animations/{name}.png",
            "hframes": frames,
            "vframes": 1,
            "clips": {"default": {"frames": list(range(frames)), "fps": fps,
                                  "loop": name in LOOPING}},
        }
        files[f"animations/{name}.json"] = (json.dumps(frames_json, indent=2) + "\n").encode()
    files["Icon/cursor_help.png"] = help_cursor()
    return files


def main():
    return write_or_check(build(), ASSETS, ROOT)


if __name__ == "__main__":
    sys.exit(main())
