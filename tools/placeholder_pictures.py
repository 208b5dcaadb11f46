#!/usr/bin/env python3
"""Writes stand-in pictures of the exact sizes and formats of every picture slot.

Used only until the real artwork exists; needs nothing beyond Python's standard library.
Usage: placeholder_pictures.py OUTPUT_DIR
"""
import struct
import sys
import zlib
from pathlib import Path

# name: (width, height, kind); kind is "rgb", "palette" or "keyed" (palette entry 0 transparent)
PICTURES = {
    "title": (200, 200, "rgb"),
    "credits": (640, 480, "palette"),
    "gameover": (200, 200, "palette"),
    "background": (640, 480, "palette"),
    **{f"enemy{i}": (50, 50, "keyed") for i in range(4)},
    **{f"player{i}": (70, 100, "keyed") for i in range(6)},
    "throwable0": (19, 12, "keyed"),
    **{f"throwable{i}": (12, 19, "keyed") for i in range(1, 5)},
    **{f"digit{i}": (23, 34, "keyed") for i in range(10)},
    "killed": (111, 42, "keyed"),
    "missed": (114, 44, "keyed"),
    "icon": (32, 32, "keyed"),
}

PALETTE = [(255, 255, 255), (0, 0, 0), (167, 5, 5), (230, 200, 60), (60, 140, 60), (90, 90, 110)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, kind, pixel):
    colour_type = 2 if kind == "rgb" else 3
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            index = pixel(x, y)
            rows.extend(PALETTE[index] if kind == "rgb" else bytes([index]))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if kind != "rgb":
        png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    if kind == "keyed":
        png += chunk(b"tRNS", b"\x00")
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for number, (name, (w, h, kind)) in enumerate(PICTURES.items()):
        fill = 2 + number % 4

        def pixel(x, y, w=w, h=h, fill=fill, kind=kind):
            border = x in (0, w - 1) or y in (0, h - 1)
            if kind == "keyed":
                inside = (x - w / 2) ** 2 / (w / 2) ** 2 + (y - h / 2) ** 2 / (h / 2) ** 2 < 1
                return fill if inside else 0
            return 3 if border else (1 if (x // 16 + y // 16) % 2 else fill)

        write_png(out / f"{name}.png", w, h, kind, pixel)


if __name__ == "__main__":
    main()
