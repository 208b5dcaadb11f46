"""Shared palette, a supersampled drawing canvas and an exact PNG writer for the artwork.

Every picture of the game is drawn from the one palette below, so the sprites, the
backdrop and the screens sit together. Shapes are drawn at SCALE times the final size and
reduced; each final pixel then snaps to the nearest colour the picture actually used, which
keeps the result crisp pixel art without stray in-between colours.
"""
import struct
import zlib

from PIL import Image, ImageDraw, ImageFont

SCALE = 4

# Exact (0, 0, 0) is the game's colour key: it turns transparent. Use it only where that
# is meant (the black sky and foot of the backdrop, the credits ground); anything that has
# to stay visible and look black is INK or SHADOW instead.
KEY_WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
INK = (24, 16, 26)
SHADOW = (8, 6, 10)
RED = (167, 5, 5)

P = {
    "ink": INK, "shadow": SHADOW,
    "night0": (22, 18, 34), "night1": (32, 26, 48), "night2": (46, 38, 66), "night3": (64, 54, 88),
    "cloud0": (48, 50, 64), "cloud1": (72, 74, 90), "cloud2": (100, 102, 120), "cloud3": (136, 138, 156),
    "cloud4": (172, 174, 188),
    "star": (176, 180, 206), "star_dim": (86, 90, 118),
    "moon": (238, 232, 190), "moon_shade": (198, 190, 150),
    "sand0": (78, 58, 46), "sand1": (104, 78, 58), "sand2": (132, 100, 70), "sand3": (158, 122, 84),
    "sand4": (186, 150, 100),
    "cactus0": (20, 52, 34), "cactus1": (34, 82, 48), "cactus2": (56, 118, 64), "cactus3": (96, 158, 86),
    "red": RED, "red_dark": (104, 4, 4), "red_deep": (54, 3, 3), "red_light": (216, 46, 30),
    "orange": (234, 114, 34), "yellow": (250, 206, 64), "yellow_light": (255, 236, 140),
    "skin": (234, 180, 130), "skin_shade": (190, 126, 86), "skin_dark": (138, 82, 56),
    "shirt": (58, 148, 64), "shirt_dark": (32, 100, 44), "shirt_light": (110, 190, 96),
    "jeans": (54, 86, 166), "jeans_dark": (34, 54, 118), "jeans_light": (96, 130, 204),
    "leather": (150, 90, 44), "leather_dark": (96, 52, 26), "leather_light": (198, 134, 72),
    "hat": (190, 146, 88), "hat_dark": (134, 96, 54), "hat_band": (88, 50, 30),
    "hair": (92, 58, 32), "hair_light": (134, 92, 54), "hair_grey": (156, 146, 132),
    "bone": (238, 230, 208), "bone_shade": (188, 178, 154),
    "steel_dark": (92, 94, 112), "steel": (150, 152, 168), "steel_light": (208, 210, 222),
    "rope_dark": (136, 102, 56), "rope": (196, 158, 96), "rope_light": (228, 198, 136),
    "vulture_dark": (58, 42, 40), "vulture": (94, 70, 60), "vulture_light": (138, 110, 90),
    "pink_dark": (160, 82, 80), "pink": (214, 126, 116),
    "glass_dark": (28, 90, 56), "glass": (50, 138, 84), "glass_light": (134, 206, 152),
    "paper_stain": (146, 114, 74), "paper_dark": (182, 152, 104), "paper": (222, 198, 148),
    "brown0": (30, 18, 12), "brown1": (40, 25, 17), "brown2": (54, 34, 22),
    "cream": (248, 242, 226), "crust_dark": (158, 98, 42), "crust": (214, 152, 72),
    "gold_dark": (168, 124, 34), "gold": (236, 190, 60),
    "banana_tip": (92, 62, 30), "banana_dark": (206, 164, 40), "banana": (250, 222, 72),
    "plastic": (46, 46, 58), "plastic_light": (86, 86, 102),
    "eye": (246, 242, 228),
}

FONT_HAND = "/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf"  # fonts-kaushanscript
FONT_SLAB = "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Bold.otf"  # fonts-roboto-slab
FONT_LABEL = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # fonts-dejavu-core


def font(path, size):
    try:
        return ImageFont.truetype(path, size)
    except OSError as error:
        raise SystemExit(f"missing font {path}: install the Debian package named beside it in artkit.py") from error


def colour(c):
    return P[c] if isinstance(c, str) else tuple(c)


class Canvas:
    """A picture drawn at SCALE times its size in final-pixel coordinates (floats welcome)."""

    def __init__(self, width, height, background=None):
        self.w, self.h = width, height
        fill = (0, 0, 0, 0) if background is None else colour(background) + (255,)
        self.img = Image.new("RGBA", (width * SCALE, height * SCALE), fill)
        self.draw = ImageDraw.Draw(self.img)
        self.used = set() if background is None else {colour(background)}

    def _c(self, c):
        rgb = colour(c)
        self.used.add(rgb)
        return rgb + (255,)

    def _pts(self, pts):
        return [(x * SCALE, y * SCALE) for x, y in pts]

    def poly(self, pts, c):
        self.draw.polygon(self._pts(pts), fill=self._c(c))

    def ellipse(self, cx, cy, rx, ry, c):
        s = SCALE
        self.draw.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s - 1, (cy + ry) * s - 1], fill=self._c(c))

    def ring(self, cx, cy, rx, ry, width, c):
        s = SCALE
        self.draw.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s - 1, (cy + ry) * s - 1],
                          outline=self._c(c), width=round(width * s))

    def arc(self, cx, cy, rx, ry, start, end, width, c):
        s = SCALE
        self.draw.arc([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s - 1, (cy + ry) * s - 1], start, end,
                      fill=self._c(c), width=round(width * s))

    def rect(self, x0, y0, x1, y1, c):
        """Covers final pixels x0..x1-1, y0..y1-1."""
        s = SCALE
        self.draw.rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=self._c(c))

    def line(self, pts, width, c, round_ends=True):
        """A stroke through pts; round ends and joints keep limbs looking like limbs."""
        self.draw.line(self._pts(pts), fill=self._c(c), width=max(1, round(width * SCALE)))
        if round_ends:
            for x, y in pts:
                self.ellipse(x, y, width / 2, width / 2, c)

    def text(self, xy, string, fnt, c, anchor="la"):
        self.draw.text((xy[0] * SCALE, xy[1] * SCALE), string, font=fnt, fill=self._c(c), anchor=anchor)

    def finish(self, extra=()):
        """Reduces to final size: a pixel is opaque where at least half of it was painted and
        takes the nearest colour this picture used. Returns a Pixels grid."""
        candidates = sorted(self.used | {colour(c) for c in extra})
        src = self.img.load()
        out = Pixels(self.w, self.h)
        s, n = SCALE, SCALE * SCALE
        cache = {}
        for y in range(self.h):
            for x in range(self.w):
                r = g = b = a = 0
                for yy in range(y * s, y * s + s):
                    for xx in range(x * s, x * s + s):
                        pr, pg, pb, pa = src[xx, yy]
                        if pa:
                            r += pr
                            g += pg
                            b += pb
                            a += 1
                if a * 2 < n:
                    continue
                key = (r // a, g // a, b // a)
                best = cache.get(key)
                if best is None:
                    best = min(candidates, key=lambda c: distance(c, key))
                    cache[key] = best
                out.set(x, y, best)
        return out


def distance(c, d):
    # Weighted like the eye: green counts most, blue least.
    dr, dg, db = c[0] - d[0], c[1] - d[1], c[2] - d[2]
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db


class Pixels:
    """A final-size picture: None is transparent, anything else an RGB triple."""

    def __init__(self, width, height, fill=None):
        self.w, self.h = width, height
        self.rows = [[fill] * width for _ in range(height)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.rows[y][x]
        return None

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x] = None if c is None else colour(c)

    def plot(self, points, c):
        for x, y in points:
            self.set(x, y, c)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)

    def outline(self, c=INK, diagonal=False):
        """Rings every opaque area with a one-pixel edge so it reads on sand and sky alike."""
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        edge = [(x, y) for y in range(self.h) for x in range(self.w)
                if self.rows[y][x] is None and any(self.get(x + dx, y + dy) is not None for dx, dy in steps)]
        self.plot(edge, c)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.rows[y][x] is not None:
                    self.set(ox + x, oy + y, other.rows[y][x])

    def colours(self):
        return {c for row in self.rows for c in row if c is not None}

    def to_image(self, transparent=(0, 0, 0, 0)):
        img = Image.new("RGBA", (self.w, self.h))
        img.putdata([transparent if c is None else c + (255,) for row in self.rows for c in row])
        return img

    @staticmethod
    def from_image(img):
        img = img.convert("RGBA")
        out = Pixels(img.width, img.height)
        data = list(img.getdata())
        for y in range(img.height):
            out.rows[y] = [None if p[3] < 128 else p[:3] for p in data[y * img.width:(y + 1) * img.width]]
        return out


# ---------------------------------------------------------------------------------------
# PNG writing, by hand so the chunks, colour type and bit depth are exactly what we say.

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _png(width, height, colour_type, bit_depth, raw_rows, plte=None, trns=None):
    data = b"\x89PNG\r\n\x1a\n"
    data += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if plte is not None:
        data += _chunk(b"PLTE", b"".join(bytes(c) for c in plte))
    if trns is not None:
        data += _chunk(b"tRNS", trns)
    data += _chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + r for r in raw_rows), 9))
    return data + _chunk(b"IEND", b"")


def _indexed(pixels, palette, bit_depth):
    index = {c: i for i, c in enumerate(palette)}
    rows = []
    for row in pixels.rows:
        idx = [0 if c is None else index[c] for c in row]
        if bit_depth == 4:
            idx += [0] * (len(idx) % 2)
            rows.append(bytes((idx[i] << 4) | idx[i + 1] for i in range(0, len(idx), 2)))
        else:
            rows.append(bytes(idx))
    return rows


def _order(colours):
    # Darkest first; a stable order keeps re-runs byte-identical.
    return sorted(colours, key=lambda c: (sum(c), c))


def write_keyed(path, pixels):
    """Small picture: palette entry 0 is white and fully transparent (tRNS), nothing else is."""
    used = _order(pixels.colours())
    if KEY_WHITE in used:
        raise ValueError(f"{path}: pure white is reserved for the transparent entry")
    palette = [KEY_WHITE] + used
    if len(palette) > 256:
        raise ValueError(f"{path}: {len(palette)} colours")
    depth = 4 if len(palette) <= 16 else 8
    with open(path, "wb") as f:
        f.write(_png(pixels.w, pixels.h, 3, depth, _indexed(pixels, palette, depth), palette, b"\x00"))


def write_opaque_palette(path, pixels):
    """Screen picture: palette PNG without any transparency chunk."""
    if any(c is None for row in pixels.rows for c in row):
        raise ValueError(f"{path}: an opaque picture has holes")
    palette = _order(pixels.colours())
    if len(palette) > 256:
        raise ValueError(f"{path}: {len(palette)} colours")
    depth = 4 if len(palette) <= 16 else 8
    with open(path, "wb") as f:
        f.write(_png(pixels.w, pixels.h, 3, depth, _indexed(pixels, palette, depth), palette))


def write_rgb(path, img):
    """24-bit colour picture."""
    img = img.convert("RGB")
    raw = img.tobytes()
    stride = img.width * 3
    rows = [raw[i:i + stride] for i in range(0, len(raw), stride)]
    with open(path, "wb") as f:
        f.write(_png(img.width, img.height, 2, 8, rows))
