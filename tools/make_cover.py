#!/usr/bin/env python3
"""Draws the launcher's cover picture, assets/Image/capa.png: a dusk sky over hills, a keep
on a crag and a lit road. Pure Python (zlib + struct), so anyone can regenerate it:

    python3 tools/make_cover.py [OUT_DIR]
"""

import math
import random
import struct
import sys
import zlib
from pathlib import Path

W, H = 640, 360


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def ridge(x, seed, base, amp, freq):
    return base - amp * (0.55 * math.sin(x * freq + seed) + 0.3 * math.sin(x * freq * 2.3 + seed * 1.7)
                         + 0.15 * math.sin(x * freq * 5.1 + seed * 0.3))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets"
    rng = random.Random(7)
    sky_top, sky_mid, sky_low = (18, 20, 48), (92, 58, 96), (236, 148, 84)
    img = [[0, 0, 0] * W for _ in range(H)]
    stars = {(rng.randrange(W), rng.randrange(H // 2)) for _ in range(140)}
    sun_x, sun_y = W * 0.68, H * 0.56
    for y in range(H):
        row = img[y]
        for x in range(W):
            t = y / (H * 0.62)
            c = mix(sky_top, sky_mid, t * 1.6) if t < 0.62 else mix(sky_mid, sky_low, (t - 0.62) / 0.38)
            d = math.hypot(x - sun_x, (y - sun_y) * 1.2)
            glow = max(0.0, 1.0 - d / 170.0) ** 2
            c = mix(c, (255, 214, 140), glow * 0.8)
            if d < 22:
                c = (255, 228, 170)
            if (x, y) in stars and t < 0.5:
                c = mix(c, (255, 255, 235), 0.8 - t)
            # far hills, near hills, the crag with the keep
            far = ridge(x / W, 1.3, H * 0.66, H * 0.06, 9.0)
            near = ridge(x / W, 4.1, H * 0.80, H * 0.07, 6.0)
            crag = H * 0.62 + ((x - W * 0.24) / (W * 0.12)) ** 2 * H * 0.14
            if y > far:
                c = mix((62, 44, 78), (40, 30, 56), (y - far) / 60)
            if y > crag and y > H * 0.5:
                c = mix((34, 26, 44), (22, 18, 30), (y - crag) / 80)
            if y > near:
                c = mix((30, 40, 34), (12, 18, 16), (y - near) / (H - near + 1))
            row[x * 3:x * 3 + 3] = [int(v) for v in c]

    def rect(x0, y0, x1, y1, col):
        for y in range(max(0, int(y0)), min(H, int(y1))):
            for x in range(max(0, int(x0)), min(W, int(x1))):
                img[y][x * 3:x * 3 + 3] = [int(v) for v in col]

    keep = (20, 16, 26)
    cx, top = W * 0.24, H * 0.62
    rect(cx - 34, top - 38, cx + 34, top + 4, keep)  # wall
    rect(cx - 12, top - 78, cx + 12, top - 30, keep)  # tower
    for i in range(-34, 34, 10):
        rect(cx + i, top - 44, cx + i + 6, top - 38, keep)
    for i in range(-12, 12, 8):
        rect(cx + i, top - 84, cx + i + 5, top - 78, keep)
    rect(cx - 2, top - 96, cx, top - 84, keep)  # pole
    rect(cx, top - 96, cx + 10, top - 90, (230, 190, 90))  # banner
    for wx, wy in ((cx - 4, top - 66), (cx - 24, top - 26), (cx + 18, top - 26)):
        rect(wx, wy, wx + 4, wy + 6, (250, 200, 110))  # lit windows
    # the road from the keep to the viewer
    for y in range(int(top + 4), H):
        t = (y - top) / (H - top)
        half = 3 + t * 40
        mid = cx + 40 * t + 90 * t * t
        rect(mid - half, y, mid + half, y + 1, mix((120, 96, 70), (84, 66, 48), t))
    (out / "Image").mkdir(parents=True, exist_ok=True)
    png(out / "Image" / "capa.png", img)


if __name__ == "__main__":
    main()
