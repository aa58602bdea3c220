#!/usr/bin/env python3
"""Draws the interface icons into assets/ (standard library only, so anyone can rerun it).

    python3 tools/ui_icons.py
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def skull(size=28):
    """A white skull (tinted by the game) with a dark outline, on transparency."""
    white, dark, clear = (245, 245, 240, 255), (30, 30, 30, 255), (0, 0, 0, 0)
    px = [[clear] * size for _ in range(size)]
    cx, cy, r = size / 2 - 0.5, size * 0.42, size * 0.36

    def inside(x, y):
        head = (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        jaw = abs(x - cx) <= r * 0.6 and cy <= y <= size * 0.88
        return head or jaw

    for y in range(size):
        for x in range(size):
            if inside(x, y):
                px[y][x] = white
    # Outline: transparent pixels next to the shape.
    for y in range(size):
        for x in range(size):
            if px[y][x] == clear and any(
                0 <= x + dx < size and 0 <= y + dy < size and px[y + dy][x + dx] == white
                for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                px[y][x] = dark
    # Eyes, nose and teeth.
    for ex in (cx - r * 0.42, cx + r * 0.42):
        for y in range(size):
            for x in range(size):
                if (x - ex) ** 2 + (y - cy - 1) ** 2 <= (r * 0.26) ** 2:
                    px[y][x] = dark
    for y in range(int(cy + r * 0.35), int(cy + r * 0.6)):
        for x in range(int(cx - 1), int(cx + 2)):
            px[y][x] = dark
    for x in range(int(cx - r * 0.5), int(cx + r * 0.5) + 1, 2):
        for y in range(int(size * 0.76), int(size * 0.88)):
            px[y][x] = dark
    return px


if __name__ == "__main__":
    write_png(os.path.join(ROOT, "Icon", "Pk Skull Icon.png"), 28, 28, skull())
    print("icons written under", os.path.normpath(ROOT))
