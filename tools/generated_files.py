"""What every asset program shares: PNG encoding, and writing its files or checking them."""

import struct
import sys
import zlib


def png_bytes(width, height, rows):
    """An 8-bit RGBA PNG from rows of (r, g, b, a) pixels, byte-identical run after run."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_or_check(files, out_dir, root, argv=None):
    """Writes `files` (relative name -> bytes) under `out_dir`; with --check only reports the
    stale ones and returns 1, so a test can tell that committed art matches its program."""
    check = "--check" in (sys.argv[1:] if argv is None else argv)
    stale = []
    for name, data in files.items():
        target = out_dir / name
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(str(target.relative_to(root)))
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0
