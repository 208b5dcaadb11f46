"""The big pictures: the night-desert backdrop, the title, the game-over poster and the icon."""
import math
import random

from PIL import Image, ImageDraw

from artkit import FONT_HAND, FONT_SLAB, INK, SCALE, Canvas, P, Pixels, font
import sprites


# ---------------------------------------------------------------------------------------
# The hero in silhouette, as shapes relative to the point between his feet; `u` is one
# hundredth of his height. Shared by the title and the icon so the two match.

def silhouette_shapes(x, feet, height, pie=True):
    u = height / 100

    def p(dx, dy):
        return (x + dx * u, feet + dy * u)

    shapes = [
        ("line", [p(-5, -42), p(-8, -21), p(-11, -3)], 8 * u),
        ("line", [p(5, -42), p(8, -21), p(11, -3)], 8 * u),
        ("poly", [p(-16, -4), p(-6, -4), p(-6, 1), p(-17, 1)]),
        ("poly", [p(6, -4), p(16, -4), p(17, 1), p(6, 1)]),
        ("poly", [p(-15, -70), p(15, -70), p(11, -52), p(10, -40), p(-10, -40), p(-11, -52)]),
        ("line", [p(-13, -68), p(-21, -52), p(-23, -37)], 7 * u),
        ("line", [p(13, -68), p(22, -55), p(31, -58)], 7 * u),
        ("rect", p(-3.5, -74), p(3.5, -66)),
        ("ellipse", p(0, -81), 7.5 * u, 9 * u),
        ("poly", [p(-8.5, -87), p(-7.5, -99), p(-3, -102), p(0, -99.5), p(3, -102), p(7.5, -99), p(8.5, -87)]),
        ("ellipse", p(0, -87.5), 19 * u, 3.4 * u),
        ("poly", [p(-19, -87.5), p(-22, -92), p(-15, -89)]),
        ("poly", [p(19, -87.5), p(22, -92), p(15, -89)]),
        ("ellipse", p(-23, -36), 3.6 * u, 3.6 * u),
    ]
    if pie:
        # he draws a cream pie like a six-gun
        shapes += [("ellipse", p(36, -62), 6 * u, 4.5 * u), ("poly", [p(28, -61), p(44, -61), p(42, -56), p(30, -56)])]
    return shapes


def draw_shapes(draw, shapes, fill, k):
    """Renders silhouette shapes onto a PIL draw whose pixels are k times the coordinates."""
    for shape in shapes:
        kind = shape[0]
        if kind == "line":
            pts = [(a * k, b * k) for a, b in shape[1]]
            w = shape[2] * k
            draw.line(pts, fill=fill, width=max(1, round(w)))
            for a, b in pts:
                draw.ellipse([a - w / 2, b - w / 2, a + w / 2, b + w / 2], fill=fill)
        elif kind == "poly":
            draw.polygon([(a * k, b * k) for a, b in shape[1]], fill=fill)
        elif kind == "rect":
            (a0, b0), (a1, b1) = shape[1], shape[2]
            draw.rectangle([a0 * k, b0 * k, a1 * k, b1 * k], fill=fill)
        elif kind == "ellipse":
            (a, b), rx, ry = shape[1], shape[2], shape[3]
            draw.ellipse([(a - rx) * k, (b - ry) * k, (a + rx) * k, (b + ry) * k], fill=fill)


def saguaro(c, x, base, height, width, arms):
    """A saguaro cactus standing on the sand at (x, base); lit by the moon from the right."""
    top = base - height
    r = width / 2
    c.ellipse(x - width * 0.4, base + 1, width * 1.6, 2.5, "sand1")  # shadow falls left, away from the moon

    def column(x0, y0, x1, y1, w, dark, mid, light):
        c.rect(x0, y0 + w / 2, x1, y1, mid)
        c.ellipse((x0 + x1) / 2, y0 + w / 2, w / 2, w / 2, mid)
        c.rect(x0, y0 + w / 2, x0 + w * 0.3, y1, dark)
        c.rect(x1 - w * 0.25, y0 + w / 2, x1, y1, light)
        c.ellipse((x0 + x1) / 2 + w * 0.15, y0 + w * 0.45, w * 0.3, w * 0.22, light)

    for side, at, reach, rise in arms:
        aw = width * 0.62
        ay = top + height * at
        elbow_x = x + side * (r + reach)
        # the arm: out from the trunk, round the elbow, then up
        c.line([(x, ay), (elbow_x, ay), (elbow_x, ay - rise + aw / 2)], aw, "cactus0")
        c.line([(x, ay - aw * 0.12), (elbow_x, ay - aw * 0.12), (elbow_x + aw * 0.12, ay - rise + aw / 2)], aw * 0.72,
               "cactus1")
        c.line([(elbow_x + aw * 0.28, ay - aw * 0.3), (elbow_x + aw * 0.28, ay - rise + aw * 0.45)], aw * 0.22,
               "cactus2")
    column(x - r, top, x + r, base, width, "cactus0", "cactus1", "cactus2")
    # ribs
    for dx in (-0.15, 0.2):
        c.line([(x + dx * width, top + r + 2), (x + dx * width, base - 2)], 0.9, "cactus0", round_ends=False)


def background():
    """640 x 480: black sky and foot (exactly black, keyed transparent), the cloud band across
    rows 109-157, sand from row 265 to 374 with three cacti."""
    rnd = random.Random(1887)
    c = Canvas(640, 480, background=(0, 0, 0))
    # the moon, half hidden by the cloud band
    c.ellipse(556, 112, 23, 23, "moon_shade")
    c.ellipse(558, 110, 21, 21, "moon")
    for cx, cy, r in ((550, 104, 4), (566, 114, 3), (556, 121, 2.5), (545, 116, 2)):
        c.ellipse(cx, cy, r, r, "moon_shade")
    # cloud band: a dark bed, then puffs lit from above
    c.rect(0, 124, 640, 148, "cloud0")
    x = -20
    while x < 660:
        cy = rnd.uniform(127, 138)
        rx = rnd.uniform(18, 34)
        ry = min(cy - 109.5, 157.5 - cy, rnd.uniform(9, 15))
        c.ellipse(x, cy + 2, rx, ry, "cloud1")
        c.ellipse(x + 2, cy - 1, rx * 0.8, ry * 0.72, "cloud2")
        c.ellipse(x + 4, cy - 3.5, rx * 0.5, ry * 0.42, "cloud3" if abs(x - 556) > 90 else "cloud4")
        x += rnd.uniform(16, 30)
    for _ in range(14):  # low dark wisps hanging under the band
        cx = rnd.uniform(0, 640)
        c.ellipse(cx, rnd.uniform(149, 152), rnd.uniform(14, 30), 4.5, "cloud0")
    # distant mesas on the horizon
    c.poly([(0, 266), (0, 246), (22, 246), (28, 238), (70, 237), (76, 248), (118, 250), (126, 266)], "night1")
    c.poly([(150, 266), (168, 252), (176, 232), (228, 231), (236, 250), (262, 256), (270, 266)], "night1")
    c.poly([(380, 266), (398, 244), (404, 240), (452, 240), (458, 247), (470, 247), (488, 266)], "night1")
    c.poly([(520, 266), (536, 250), (600, 249), (612, 256), (640, 255), (640, 266)], "night1")
    for x0, x1, y in ((28, 70, 238), (176, 228, 232), (404, 452, 240), (536, 600, 250)):
        c.rect(x0 + (x1 - x0) * 0.55, y, x1, y + 2, "night2")
    # the sand in layers of dunes, each crest catching the moonlight
    def dune(base, amp, wave, phase, tone, crest):
        top = [(x, base + amp * math.sin(x / wave + phase) + amp * 0.4 * math.sin(x / (wave * 0.37) + 2 * phase))
               for x in range(0, 641, 4)]
        c.poly(top + [(640, 375), (0, 375)], tone)
        if crest:
            c.line(top, 1.1, crest, round_ends=False)

    dune(266.5, 1.2, 40, 0.0, "sand1", None)
    dune(278, 4, 60, 1.0, "sand2", "sand3")
    dune(300, 6, 80, 2.5, "sand3", "sand4")
    dune(334, 6, 70, 4.0, "sand2", "sand3")
    dune(360, 3, 50, 0.5, "sand1", "sand2")
    for _ in range(170):  # pebbles and grit
        px, py = rnd.uniform(4, 636), rnd.uniform(276, 370)
        tone = rnd.choice(["sand1", "sand1", "sand0", "sand4"])
        c.ellipse(px, py, rnd.uniform(0.6, 1.6), rnd.uniform(0.5, 1.0), tone)
    for bx, by in ((210, 300), (470, 322), (36, 352), (356, 357), (612, 288)):  # dry brush
        for k in range(7):
            a = math.pi * (0.1 + 0.8 * k / 6)
            c.line([(bx, by), (bx - 7 * math.cos(a), by - 6 * math.sin(a))], 1.0, "sand0", round_ends=False)
    for rx, ry, w in ((150, 360, 9), (530, 296, 7), (300, 306, 6)):  # rocks
        c.ellipse(rx, ry, w, w * 0.55, "sand0")
        c.ellipse(rx + w * 0.2, ry - w * 0.2, w * 0.6, w * 0.3, "sand3")
    # a bleached cow skull, for atmosphere
    sx, sy = 430, 356
    c.ellipse(sx, sy, 6, 4.2, "bone")
    c.poly([(sx - 4, sy + 2), (sx + 4, sy + 2), (sx + 2.5, sy + 8), (sx - 2.5, sy + 8)], "bone")
    c.line([(sx - 5, sy - 2), (sx - 11, sy - 4), (sx - 13, sy - 8)], 1.6, "bone_shade")
    c.line([(sx + 5, sy - 2), (sx + 11, sy - 4), (sx + 13, sy - 8)], 1.6, "bone_shade")
    for ex in (-2.5, 2.5):
        c.ellipse(sx + ex, sy + 0.5, 1.3, 1.3, "sand0")
    # three saguaros
    saguaro(c, 112, 318, 126, 17, [(-1, 0.42, 11, 32), (1, 0.3, 10, 26)])
    saguaro(c, 338, 290, 62, 12, [(1, 0.45, 8, 18)])
    saguaro(c, 584, 344, 150, 19, [(-1, 0.35, 12, 36), (1, 0.52, 11, 24)])
    px = c.finish()
    # the HUD bands and the foot stay exactly black
    for y in list(range(0, 90)) + list(range(375, 480)):
        px.rows[y] = [(0, 0, 0)] * 640
    # stars only where it is black and away from the HUD
    for _ in range(120):
        x, y = rnd.randrange(2, 638), rnd.choice([rnd.randrange(92, 109), rnd.randrange(160, 236)])
        if px.get(x, y) != (0, 0, 0):
            continue
        if rnd.random() < 0.12:
            px.set(x, y, "star")
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if px.get(x + dx, y + dy) == (0, 0, 0):
                    px.set(x + dx, y + dy, "star_dim")
        else:
            px.set(x, y, rnd.choice(["star_dim", "star_dim", "star"]))
    return px


# ---------------------------------------------------------------------------------------

def title():
    """200 x 200, 24-bit: the hero's silhouette before a setting sun, the title above."""
    k = 4
    w = 200 * k
    img = Image.new("RGB", (w, w))
    d = ImageDraw.Draw(img)
    horizon = 142
    for y in range(38 * k, horizon * k):
        t = (y / k - 38) / (horizon - 38)
        top, bottom = P["yellow_light"], (246, 160, 52)
        d.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    # setting sun with the classic stripes cut out of its lower half
    sun = Image.new("L", (w, w), 0)
    sd = ImageDraw.Draw(sun)
    sd.ellipse([(100 - 44) * k, (128 - 44) * k, (100 + 44) * k, (128 + 44) * k], fill=255)
    y, gap = 118.0, 1.2
    while y < horizon:
        sd.rectangle([0, y * k, w, (y + gap) * k], fill=0)
        y += gap + 4.5
        gap += 0.7
    img.paste(Image.new("RGB", (w, w), (206, 34, 22)), (0, 0), sun)
    # distant buttes and the ground
    d.polygon([(a * k, b * k) for a, b in [(0, horizon), (0, 130), (14, 129), (18, 134), (40, 134), (46, horizon)]],
              fill=(168, 70, 40))
    d.polygon([(a * k, b * k) for a, b in [(150, horizon), (158, 126), (186, 125), (190, 132), (200, 132),
                                              (200, horizon)]], fill=(168, 70, 40))
    for y in range(horizon * k, 168 * k):
        t = (y / k - horizon) / (168 - horizon)
        d.line([(0, y), (w, y)], fill=(round(196 - 80 * t), round(104 - 54 * t), round(44 - 14 * t)))
    dark = (14, 8, 16)  # not pure black: the colour key must not eat the silhouette
    # long shadow cast towards us, then the cacti and the hero
    d.polygon([(a * k, b * k) for a, b in [(96, 163), (104, 163), (130, 168), (70, 168)]], fill=(92, 42, 28))
    for cx, base, h, wdt in ((24, 166, 46, 8), (178, 164, 34, 6)):
        d.rounded_rectangle([(cx - wdt / 2) * k, (base - h) * k, (cx + wdt / 2) * k, base * k], radius=wdt / 2 * k,
                            fill=dark)
        for side, at, rise in ((-1, 0.45, 12), (1, 0.3, 10)):
            ax = cx + side * wdt * 1.25
            ay = base - h + h * at
            d.rectangle([min(cx, ax) * k, (ay - wdt * 0.3) * k, max(cx, ax) * k, (ay + wdt * 0.3) * k], fill=dark)
            d.rounded_rectangle([(ax - wdt * 0.3) * k, (ay - rise) * k, (ax + wdt * 0.3) * k, (ay + wdt * 0.3) * k],
                                radius=wdt * 0.3 * k, fill=dark)
    draw_shapes(d, silhouette_shapes(100, 164, 76), dark, k)
    # dark bands above and below, lettered
    band = (30, 14, 16)
    d.rectangle([0, 0, w, 38 * k], fill=band)
    d.rectangle([0, 168 * k, w, w], fill=band)
    d.rectangle([0, 36 * k, w, 38 * k], fill=(150, 60, 26))
    d.rectangle([0, 168 * k, w, 170 * k], fill=(150, 60, 26))
    slab = font(FONT_SLAB, 27 * k)
    d.text((100 * k + 2 * k, 21 * k + 2 * k), "BRACKLETON", font=slab, fill=(140, 8, 8), anchor="mm")
    d.text((100 * k, 21 * k), "BRACKLETON", font=slab, fill=P["yellow"], anchor="mm")
    d.text((100 * k, 186 * k), "a pie-throwing western", font=font(FONT_HAND, 17 * k), fill=P["yellow_light"],
           anchor="mm")
    return img.resize((200, 200), Image.BOX)  # no ringing: nothing may dip to the colour key


# ---------------------------------------------------------------------------------------

def sepia(c):
    """Maps a colour to the poster's printing inks by its brightness."""
    lum = 0.3 * c[0] + 0.55 * c[1] + 0.15 * c[2]
    if lum < 70:
        return P["brown2"]
    if lum < 120:
        return P["paper_stain"]
    if lum < 175:
        return P["paper_dark"]
    return P["paper"]


def gameover():
    """200 x 200: a worn wanted poster nailed to a dark wall, and the two-line verdict."""
    rnd = random.Random(5)
    c = Canvas(200, 200, background="brown0")
    for x in range(0, 200, 25):  # wall planks
        c.rect(x, 0, x + 1, 200, "shadow")
        for _ in range(3):
            gx = x + rnd.uniform(5, 20)
            gy = rnd.uniform(0, 190)
            c.line([(gx, gy), (gx + rnd.uniform(-1, 1), gy + rnd.uniform(12, 40))], 0.8, "brown1", round_ends=False)
    # torn paper, slightly askew
    edge = []
    for i in range(24):
        t = i / 24
        edge.append((46 + 108 * t, 10 + rnd.uniform(-1.5, 1.5) + 3 * t))
    for i in range(24):
        t = i / 24
        edge.append((154 + rnd.uniform(-1.5, 1.5) - 2 * t, 13 + 118 * t))
    for i in range(24):
        t = i / 24
        edge.append((152 - 108 * t, 131 + rnd.uniform(-2.5, 1) - 3 * t))
    for i in range(24):
        t = i / 24
        edge.append((44 + rnd.uniform(-1.5, 1.5) + 2 * t, 128 - 118 * t))
    c.poly([(x + 2, y + 3) for x, y in edge], "shadow")
    c.poly(edge, "paper")
    c.poly([(138, 128), (152, 116), (151, 128)], "brown0")  # a corner torn away
    c.poly([(138, 128), (152, 116), (146, 127)], "paper_dark")
    for _ in range(5):  # stains
        c.ellipse(rnd.uniform(55, 145), rnd.uniform(25, 120), rnd.uniform(3, 8), rnd.uniform(2, 5), "paper_dark")
    c.text((100, 30), "WANTED", font(FONT_SLAB, 21 * SCALE), "brown2", anchor="mm")
    c.rect(58, 41, 142, 42, "paper_stain")
    c.rect(72, 44, 128, 98, "paper_dark")
    c.text((100, 107), "FOR THROWING PIES", font(FONT_SLAB, 8 * SCALE), "brown2", anchor="mm")
    c.text((100, 121), "REWARD  $5", font(FONT_SLAB, 12 * SCALE), "red_dark", anchor="mm")
    c.ellipse(100, 14, 2, 2, "steel")  # the nail
    c.text((100, 164), "Game over,", font(FONT_HAND, 27 * SCALE), "red", anchor="ms")
    c.text((102, 190), "partner!", font(FONT_HAND, 27 * SCALE), "red", anchor="ms")
    px = c.finish(extra=["red_dark"])
    # the portrait is the hero himself, printed in sepia
    hero = sprites.figure(0)
    portrait = Pixels(27, 26)
    for y in range(26):
        for x in range(27):
            col = hero.get(23 + x, 4 + y)
            portrait.set(x, y, None if col is None else sepia(col))
    for y in range(52):
        for x in range(54):
            col = portrait.get(x // 2, y // 2)
            if col is not None:
                px.set(73 + x, 45 + y, col)
    px.set(100, 13, "steel_light")
    return px


# ---------------------------------------------------------------------------------------

def icon(size=32):
    """size x size (32 for the window, larger for desktop menus), drawn on a 32-unit grid:
    the hero's silhouette before a red sun on a yellow sky."""
    f = size / 32
    c = Canvas(size, size)
    c.rect(0, 0, size, size, "yellow_light")
    c.rect(0, 14 * f, size, 25 * f, "yellow")
    c.ellipse(16 * f, 18 * f, 12.5 * f, 12.5 * f, "red")
    c.rect(0, 24.5 * f, size, size, "orange")
    c.rect(0, 27 * f, size, size, "leather")
    c.rect(0, 24.5 * f, size, 25.5 * f, "red_dark")
    img = c.img
    draw_shapes(ImageDraw.Draw(img), silhouette_shapes(16 * f, 29.5 * f, 22 * f, pie=False), INK + (255,), SCALE)
    c.used.add(INK)
    px = c.finish()
    if size == 32:
        for x, y in ((0, 0), (1, 0), (0, 1)):  # rounded corners, left transparent
            for cx, cy in ((x, y), (31 - x, y), (x, 31 - y), (31 - x, 31 - y)):
                px.set(cx, cy, None)
        return px
    r = 2.5 * f  # the same rounding, as a true quarter circle
    for y in range(size):
        for x in range(size):
            dx = max(r - (x + 0.5), (x + 0.5) - (size - r), 0)
            dy = max(r - (y + 0.5), (y + 0.5) - (size - r), 0)
            if dx * dx + dy * dy > r * r:
                px.set(x, y, None)
    return px
