#!/usr/bin/python3
"""Checks every game picture's size, PNG format and transparency rule, and the colour-key
promises the artwork makes. Usage: check.py [PICTURES_DIR]; exits 1 on any fault."""
import struct
import sys
import zlib
from pathlib import Path

KEYED, OPAQUE_PALETTE, RGB = "keyed", "palette", "rgb"

PICTURES = {
    "title": (200, 200, RGB),
    "credits": (640, 480, OPAQUE_PALETTE),
    "gameover": (200, 200, OPAQUE_PALETTE),
    "background": (640, 480, OPAQUE_PALETTE),
    **{f"enemy{i}": (50, 50, KEYED) for i in range(4)},
    **{f"player{i}": (70, 100, KEYED) for i in range(6)},
    "throwable0": (19, 12, KEYED),
    **{f"throwable{i}": (12, 19, KEYED) for i in range(1, 5)},
    **{f"digit{i}": (23, 34, KEYED) for i in range(10)},
    "killed": (111, 42, KEYED),
    "missed": (114, 44, KEYED),
    "score": (100, 40, KEYED),
    "best": (78, 40, KEYED),
    "music": (104, 40, KEYED),
    "effects": (111, 52, KEYED),
    "muted": (100, 42, KEYED),
    "press_space": (181, 52, KEYED),
    "press_space_or_a": (253, 52, KEYED),
    "tap_throw": (156, 56, KEYED),
    "get_ready": (142, 56, KEYED),
    "icon": (32, 32, KEYED),
}

RED = (167, 5, 5)


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError(f"bad CRC in {kind!r}")
        yield kind, body
        pos += 12 + length


def decode(data):
    """Returns (width, height, colour type, bit depth, palette, tRNS, rows of RGB triples)."""
    parts = {}
    idat = b""
    for kind, body in chunks(data):
        if kind == b"IDAT":
            idat += body
        else:
            parts[kind] = body
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", parts[b"IHDR"])
    if interlace:
        raise ValueError("interlaced")
    raw = zlib.decompress(idat)
    bpp = 3 if ctype == 2 else 1
    stride = (w * bpp * depth + 7) // 8
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        step = max(1, bpp * depth // 8)
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if ctype == 2:
            rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(w)])
        else:
            per = 8 // depth
            idx = [(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) for x in range(w)]
            rows.append(idx)
    plte = parts.get(b"PLTE")
    palette = [tuple(plte[i:i + 3]) for i in range(0, len(plte), 3)] if plte else None
    return w, h, ctype, depth, palette, parts.get(b"tRNS"), rows


def check(directory):
    faults = []
    decoded = {}
    for name, (w, h, kind) in PICTURES.items():
        path = directory / f"{name}.png"
        try:
            pw, ph, ctype, depth, palette, trns, rows = decode(path.read_bytes())
        except (OSError, ValueError, KeyError, zlib.error) as error:
            faults.append(f"{name}: {error}")
            continue
        decoded[name] = (palette, rows)
        if (pw, ph) != (w, h):
            faults.append(f"{name}: {pw} x {ph}, wanted {w} x {h}")
        if kind == RGB:
            if (ctype, depth) != (2, 8) or trns is not None:
                faults.append(f"{name}: wanted 24-bit RGB without tRNS")
            continue
        if ctype != 3 or depth not in (4, 8):
            faults.append(f"{name}: colour type {ctype}, depth {depth}; wanted a 4- or 8-bit palette")
            continue
        if kind == OPAQUE_PALETTE and trns is not None:
            faults.append(f"{name}: has a tRNS chunk")
        if kind == KEYED:
            if palette[0] != (255, 255, 255) or trns is None or trns[0] != 0 or any(a != 255 for a in trns[1:]):
                faults.append(f"{name}: entry 0 must be white and the only transparent entry")
            if (0, 0, 0) in palette[1:]:
                faults.append(f"{name}: has exactly black, which the colour key would punch out")
        if kind == KEYED and name != "icon" and all(i == 0 for row in rows for i in row):
            faults.append(f"{name}: empty")

    def rgb(name, x, y):
        palette, rows = decoded[name]
        return palette[rows[y][x]]

    if "background" in decoded:
        for y in list(range(0, 90)) + list(range(375, 480)):
            if any(rgb("background", x, y) != (0, 0, 0) for x in range(640)):
                faults.append(f"background: row {y} is not all black (HUD band or foot)")
                break
        if rgb("background", 320, 300) == (0, 0, 0) or rgb("background", 320, 130) == (0, 0, 0):
            faults.append("background: sand or cloud band missing")
    if "credits" in decoded and rgb("credits", 0, 0) != (0, 0, 0):
        faults.append("credits: ground is not exactly black")
    if "title" in decoded and any((0, 0, 0) in row for row in decoded["title"][1]):
        faults.append("title: has exactly black pixels, which the colour key would punch out")
    if "gameover" in decoded:
        if (0, 0, 0) in decoded["gameover"][0]:
            faults.append("gameover: has exactly black, which the colour key would punch out")
    for name in [f"digit{i}" for i in range(10)] + ["killed", "missed", "score", "best", "music",
                                                        "effects", "muted", "press_space",
                                                        "press_space_or_a", "tap_throw", "get_ready"]:
        if name in decoded and RED not in decoded[name][0]:
            faults.append(f"{name}: not lettered in the game red")
    return faults


def main():
    directory = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "assets/pictures"
    faults = check(directory)
    for fault in faults:
        print(fault)
    print(f"{len(PICTURES)} pictures checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
