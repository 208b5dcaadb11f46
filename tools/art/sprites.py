"""The small keyed sprites: four enemies, six poses of the figure, five throwables."""
import math

from artkit import Canvas, INK, P


def star(cx, cy, r_out, r_in, points, turn=0.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + math.pi * i / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def angry_eye(px, ex, ey, look=-1, big=False):
    """A white eye with its pupil turned towards the figure (left) and a scowling brow pixel row."""
    w = 3 if big else 2
    for dx in range(-w, w + 1):
        for dy in (-1, 0, 1):
            if abs(dx) == w and dy != 0:
                continue
            px.set(ex + dx, ey + dy, "eye")
    px.set(ex + look, ey, INK)
    px.set(ex + look, ey + 1, INK)
    px.set(ex + look * 2, ey, INK)


# ---------------------------------------------------------------------------------------
# Enemies, 50 x 50, all flying left towards the figure.

def boot():
    c = Canvas(50, 50)
    # the upper, toe to the left, shaft up, heel and spur at the back
    c.poly([(20, 4), (25, 6.5), (30.5, 4), (36, 6.5), (41.5, 4), (42.5, 36), (42.5, 39), (6, 39), (2.5, 37),
            (3, 32), (9, 29), (19, 26)], "leather")
    c.poly([(38, 6), (41.5, 4), (42.5, 36), (42.5, 39), (38, 39)], "leather_dark")
    c.poly([(20, 4), (23, 5.5), (21.5, 27.5), (19, 27)], "leather_light")
    # stitched flame on the shaft
    c.line([(24, 32), (28, 26), (27, 21), (31, 24), (33, 19), (35, 27), (38, 31)], 1.0, "leather_light")
    # the sole is a jaw: an open mouth full of teeth at the toe
    c.poly([(3, 35), (26, 33.5), (30, 38), (30, 42), (8, 44), (2, 42)], "leather_dark")
    c.poly([(4, 34.5), (25, 33.2), (28, 38.2), (6, 40.2)], "ink")
    for x in (7, 11, 15, 19, 23):
        c.poly([(x - 1.5, 34.2), (x + 1.5, 34), (x, 36.6)], "bone")
    for x in (9, 13, 17, 21):
        c.poly([(x - 1.3, 40), (x + 1.3, 39.6), (x, 37.6)], "bone")
    # heel and spur
    c.poly([(30, 38.5), (43, 38.5), (42, 47), (32, 47)], "leather_dark")
    c.rect(30, 44.5, 42.5, 47, "ink")
    c.rect(34, 34.5, 43.5, 37, "steel")
    c.line([(43, 36), (45, 38.5)], 1.5, "steel")
    c.poly(star(44.8, 40.5, 4.2, 1.6, 6, 0.3), "steel_light")
    px = c.finish()
    px.outline()
    px.set(45, 40, "steel_dark")
    angry_eye(px, 26, 15)
    angry_eye(px, 34, 15)
    # brows scowl down towards the middle
    px.plot([(22, 10), (23, 11), (24, 11), (25, 12), (26, 12), (27, 13)], INK)
    px.plot([(38, 10), (37, 11), (36, 11), (35, 12), (34, 12), (33, 13)], INK)
    return px


def vulture():
    c = Canvas(50, 50)
    # far wing, behind the body
    c.poly([(30, 27), (33, 15), (39, 6), (46, 2.5), (47.5, 7), (45, 12), (46.5, 15), (42, 19), (42.5, 23), (37, 29)],
           "vulture_dark")
    # tail fan
    c.poly([(36, 29), (47.5, 29), (48, 33), (46, 33.5), (47, 37), (37, 36)], "vulture_dark")
    # body
    c.ellipse(29, 31.5, 12, 7, "vulture")
    c.ellipse(27, 34, 8, 3.5, "vulture_dark")
    # near wing, raised in a flap, its fingers spread at the top
    c.poly([(18, 29), (15, 19), (14, 10), (17, 4), (21, 2.5), (25, 4), (28, 2.2), (31, 5), (34, 4.2), (35, 8),
            (33, 13), (34, 19), (31, 25), (28, 31)], "vulture")
    c.line([(19, 27), (17, 16), (19, 7)], 1.4, "vulture_light")
    c.line([(24, 26), (23, 14), (25, 8)], 1.0, "vulture_light")
    c.line([(29, 26), (29, 14), (31, 8)], 1.0, "vulture_light")
    # ruff, bald pink head, hooked beak
    c.ellipse(17.5, 28, 5.5, 4.5, "bone")
    c.ellipse(11, 25, 5.5, 4.8, "pink")
    c.ellipse(12.5, 28, 3, 1.6, "pink_dark")
    c.poly([(7, 23), (2.5, 24.5), (1.2, 27.5), (2, 30.5), (4, 28.8), (6.5, 28), (8, 26)], "yellow")
    c.poly([(2, 28), (1.2, 28), (2, 30.5), (3.5, 29)], "gold_dark")
    # dangling talons
    c.line([(28, 37), (27, 42)], 1.6, "yellow")
    c.line([(33, 37), (33, 42)], 1.6, "yellow")
    px = c.finish()
    px.outline()
    px.plot([(26, 43), (27, 43), (32, 43), (34, 43)], INK)
    angry_eye(px, 11, 24)
    px.plot([(8, 21), (9, 21), (10, 22), (11, 22), (12, 22), (13, 21)], INK)
    px.set(5, 27, INK)  # nostril
    return px


def lasso():
    c = Canvas(50, 50)
    for cy, rx, ry, tone in ((38, 19.5, 8.5, "rope_dark"), (33.5, 18.5, 8, "rope"), (29, 17, 7.5, "rope")):
        c.ring(27, cy, rx + 0.6, ry + 0.6, 4.6, "ink")
        c.ring(27, cy, rx, ry, 3.4, tone)
    # frayed end trailing behind
    c.line([(43, 36), (46.5, 42), (47, 46)], 2.4, "rope")
    c.line([(46.5, 45), (48.5, 48)], 1, "rope_light")
    c.line([(47, 45.5), (45.5, 48.5)], 1, "rope_light")
    # the rope rises into a snake's head
    c.line([(12, 29), (8.5, 23), (10, 17), (15, 13.5)], 4.6, "ink")
    c.line([(12, 29), (8.5, 23), (10, 17), (15, 13.5)], 3.4, "rope")
    c.ellipse(22, 11.5, 10, 7, "rope")
    c.ellipse(23, 9, 7, 3.8, "rope_light")
    c.poly([(12, 11), (18, 10.5), (18, 16.5), (12.5, 15.5)], "rope")
    # jaw and forked tongue
    c.poly([(12, 14), (21, 14.8), (19.5, 17.5), (13, 16.6)], "ink")
    c.line([(13, 15.6), (7, 16.5)], 1.0, "red_light", round_ends=False)
    c.line([(7, 16.5), (4.5, 14.5)], 1.0, "red_light", round_ends=False)
    c.line([(7, 16.5), (4.5, 19)], 1.0, "red_light", round_ends=False)
    px = c.finish()
    px.outline()
    # twists of the rope, drawn as dark ticks along the rings
    for cx, cy, rx, ry in ((27, 38, 19.5, 8.5), (27, 33.5, 18.5, 8), (27, 29, 17, 7.5)):
        for k in range(14):
            a = math.pi * 2 * k / 14 + 0.2
            x, y = cx + (rx - 1.8) * math.cos(a), cy + (ry - 1.8) * math.sin(a)
            if px.get(int(x), int(y)) in (P["rope"], P["rope_light"]):
                px.set(int(x), int(y), "rope_dark")
    # snake eyes: gold with slit pupils, scowling
    for ex in (18, 26):
        px.plot([(ex + dx, ey) for dx in (-2, -1, 0, 1, 2) for ey in (9, 10, 11) if abs(dx) < 2 or ey == 10], "yellow")
        px.plot([(ex - 1, 9), (ex - 1, 10), (ex - 1, 11)], INK)
    px.plot([(14, 6), (15, 6), (16, 7), (17, 7), (18, 7), (19, 8), (20, 8)], INK)
    px.plot([(30, 6), (29, 6), (28, 7), (27, 7), (26, 7), (25, 8), (24, 8)], INK)
    return px


def shaggy():
    c = Canvas(50, 50)
    # hair and beard: a ragged mop
    c.poly(star(25, 31.5, 18.5, 14.5, 13, 0.15), "hair")
    c.poly(star(25, 33, 14.5, 11, 11, 0.4), "hair_light")
    c.ellipse(25, 25.5, 10, 6.5, "skin")
    c.ellipse(25, 29, 3.8, 3.3, "skin_shade")
    c.ellipse(24.5, 28.2, 3.2, 2.8, "skin")
    # moustache drooping over a frowning mouth
    c.poly([(14, 36), (17, 31.5), (22, 31), (25, 32.5), (28, 31), (33, 31.5), (36, 36), (33, 34), (28, 34.5),
            (25, 34), (22, 34.5), (17, 34)], "hair_grey")
    c.poly([(20, 38.5), (25, 36.5), (30, 38.5), (25, 38)], "ink")
    # wide-brimmed hat
    c.poly([(13, 17), (14.5, 6), (19, 2.5), (25, 5), (31, 2.5), (35.5, 6), (37, 17)], "hat_band")
    c.rect(13.6, 10.5, 36.4, 13.6, "red")
    c.ellipse(25, 17.5, 24, 4.2, "hat_band")
    c.ellipse(25, 16.8, 21, 2.2, "leather_dark")
    px = c.finish()
    px.outline()
    angry_eye(px, 20, 23)
    angry_eye(px, 30, 23)
    px.plot([(16, 20), (17, 20), (18, 21), (19, 21), (20, 21), (21, 22)], INK)
    px.plot([(34, 20), (33, 20), (32, 21), (31, 21), (30, 21), (29, 22)], INK)
    px.plot([(26, 38), (24, 38)], "bone")  # two lonely teeth
    return px


# ---------------------------------------------------------------------------------------
# The figure, 70 x 100, facing right where the enemies come from.

BASE = {
    "head": (36, 21), "neck": (35, 29), "ls": (27, 35), "rs": (44, 35), "lh": (31, 60), "rh": (40, 60),
}

POSES = [
    # 0: standing, hands spread
    dict(le=(18, 44), lw=(10, 49), re=(54, 44), rw=(61, 49), lk=(29, 77), lf=(26, 93), rk=(42, 77), rf=(46, 93)),
    # 1: walking, one arm a little higher, stride open
    dict(le=(18, 42), lw=(9, 45), re=(54, 46), rw=(60, 53), lk=(27, 77), lf=(22, 93), rk=(43, 76), rf=(49, 92)),
    # 2: walking, the other way round, the near foot lifted
    dict(le=(19, 46), lw=(12, 53), re=(54, 42), rw=(62, 45), lk=(31, 77), lf=(30, 93), rk=(43, 75), rf=(45, 90)),
    # 3: arms lowered
    dict(le=(24, 48), lw=(22, 60), re=(48, 48), rw=(50, 60), lk=(29, 77), lf=(27, 93), rk=(42, 77), rf=(45, 93)),
    # 4: lunging forward, throwing arm raised
    dict(head=(43, 24), neck=(42, 32), ls=(33, 38), rs=(50, 37), lh=(31, 61), rh=(41, 61),
         le=(23, 43), lw=(13, 43), re=(58, 27), rw=(61, 14), lk=(24, 78), lf=(13, 93), rk=(53, 75), rf=(59, 93)),
    # 5: fist raised overhead, other hand on the belt
    dict(le=(19, 47), lw=(28, 57), re=(51, 23), rw=(51, 9), lk=(29, 77), lf=(26, 93), rk=(42, 77), rf=(46, 93),
         fist=True),
]


def figure(pose_index):
    j = dict(BASE)
    j.update(POSES[pose_index])
    c = Canvas(70, 100)
    hx, hy = j["head"]

    # legs, then boots pointing the way he faces
    for hip, knee, foot in ((j["lh"], j["lk"], j["lf"]), (j["rh"], j["rk"], j["rf"])):
        ankle = (foot[0], foot[1] - 4)
        c.line([hip, knee, ankle], 7.2, "jeans")
        c.line([(hip[0] + 2, hip[1] + 2), (knee[0] + 2, knee[1])], 1.6, "jeans_light")
        fx, fy = foot
        c.poly([(fx - 4, fy - 5), (fx + 3, fy - 5), (fx + 3.5, fy - 2), (fx + 7.5, fy - 0.5), (fx + 7.5, fy + 2.5),
                (fx - 4, fy + 2.5)], "leather")
        c.rect(fx - 4, fy + 1.5, fx + 7.5, fy + 3, "leather_dark")
    # jeans seat, shirt, belt
    c.poly([j["lh"], j["rh"], (j["rh"][0] + 3, j["rh"][1] + 6), (j["lh"][0] - 3, j["lh"][1] + 6)], "jeans")
    lsx, lsy = j["ls"]
    rsx, rsy = j["rs"]
    lhx, lhy = j["lh"]
    rhx, rhy = j["rh"]
    c.poly([(lsx - 2, lsy - 1), (rsx + 2, rsy - 1), (rsx + 1, rsy + 8), (rhx + 3, rhy - 1), (lhx - 3, lhy - 1),
            (lsx - 1, lsy + 8)], "shirt")
    c.poly([(lsx - 1, lsy + 3), (lsx + 3, lsy + 2), (lhx + 1, lhy - 1), (lhx - 3, lhy - 1)], "shirt_dark")
    c.poly([(rsx - 2, rsy + 2), (rsx + 1, rsy + 1), (rhx + 2, rhy - 2), (rhx - 1, rhy - 2)], "shirt_light")
    c.line([((lsx + rsx) / 2 + 1, lsy + 4), ((lhx + rhx) / 2 + 1, lhy - 2)], 0.9, "shirt_dark", round_ends=False)
    c.poly([(lhx - 3.5, lhy - 2.5), (rhx + 3.5, rhy - 2.5), (rhx + 3.5, rhy + 1), (lhx - 3.5, lhy + 1)],
           "leather_dark")
    bx, by = (lhx + rhx) / 2 + 1, (lhy + rhy) / 2 - 0.8
    c.rect(bx - 2.2, by - 1.5, bx + 2.2, by + 1.8, "gold")
    # bandana knotted at the neck
    nx, ny = j["neck"]
    c.poly([(nx - 6, ny + 4), (nx + 6, ny + 4), (nx + 0.5, ny + 11)], "red")
    c.poly([(nx - 6, ny + 4), (nx + 6, ny + 4), (nx + 5, ny + 6), (nx - 5, ny + 6)], "red_dark")

    # arms: sleeves to the wrist, then hands
    fist = j.get("fist", False)
    for shoulder, elbow, wrist, raised_fist in ((j["ls"], j["le"], j["lw"], False),
                                                (j["rs"], j["re"], j["rw"], fist)):
        c.line([shoulder, elbow, wrist], 6, "shirt")
        c.line([shoulder, elbow], 1.6, "shirt_light")
        wx, wy = wrist
        if raised_fist:
            c.ellipse(wx, wy - 1, 3.6, 3.8, "skin")
            c.rect(wx - 3, wy - 4, wx + 3, wy - 3, "skin_shade")
        else:
            # open palm with the thumb up: hands spread, nothing up his sleeve
            dx = -1 if wx < 35 else 1
            c.ellipse(wx + dx * 2, wy + 1, 3.4, 3, "skin")
            c.line([(wx + dx * 1, wy - 1), (wx + dx * 2, wy - 4)], 1.6, "skin")
            c.line([(wx + dx * 3, wy + 3), (wx + dx * 6, wy + 3.5)], 1.4, "skin_shade")

    # head, looking right, with a big nose and a wide hat
    c.line([(hx - 1, hy + 5), (nx, ny + 4)], 4.5, "skin_shade")
    c.ellipse(hx - 5, hy + 1, 2, 2.5, "skin_shade")
    c.ellipse(hx, hy, 6.5, 7.5, "skin")
    c.ellipse(hx + 6, hy + 1.5, 2.4, 2, "skin")
    c.poly([(hx - 6.5, hy - 4), (hx - 3, hy - 5), (hx - 3.5, hy + 3), (hx - 6.5, hy + 3)], "hair")
    c.poly([(hx - 5, hy - 7), (hx - 4.5, hy - 15), (hx, hy - 13), (hx + 4.5, hy - 15), (hx + 5.5, hy - 7)], "hat")
    c.rect(hx - 5, hy - 9.5, hx + 5.5, hy - 7, "hat_band")
    c.ellipse(hx + 0.5, hy - 6.5, 11.5, 2.6, "hat")
    c.ellipse(hx + 0.5, hy - 5.8, 9, 1.2, "hat_dark")
    px = c.finish()
    px.outline()
    # face: eyes, grin, stubble
    px.plot([(hx + 1, hy - 2), (hx + 4, hy - 2)], INK)
    px.plot([(hx + 1, hy - 1), (hx + 4, hy - 1)], INK)
    px.plot([(hx, hy + 4), (hx + 1, hy + 5), (hx + 2, hy + 5), (hx + 3, hy + 5), (hx + 4, hy + 4)], INK)
    px.plot([(hx + 1, hy + 6), (hx + 3, hy + 6), (hx - 1, hy + 5)], "skin_shade")
    return px


# ---------------------------------------------------------------------------------------
# Throwables: the pie lies flat (19 x 12), the rest stand (12 x 19).

def pie():
    c = Canvas(19, 12)
    c.poly([(2.5, 7), (16.5, 7), (15, 11), (4, 11)], "steel")
    c.ellipse(9.5, 6, 7, 5, "cream")
    c.ellipse(9.5, 7.6, 8.5, 1.9, "crust")
    c.rect(5, 9, 14, 10, "steel_light")
    c.ellipse(11, 2.6, 1.8, 1.6, "red")
    px = c.finish()
    px.outline()
    px.plot([(6, 5), (7, 4), (12, 6)], "bone")
    px.set(11, 2, "red_light")
    return px


def joystick():
    c = Canvas(12, 19)
    c.rect(1, 13, 11, 18, "plastic")
    c.rect(1, 13, 11, 14, "plastic_light")
    c.line([(6, 13), (6, 7)], 1.8, "steel", round_ends=False)
    c.ellipse(6, 4.5, 3.3, 3.3, "red")
    px = c.finish()
    px.outline()
    px.plot([(5, 3), (5, 4)], "red_light")
    px.plot([(8, 15), (9, 15)], "red")
    px.set(3, 15, "yellow")
    return px


def ring():
    c = Canvas(12, 19)
    c.ring(6, 9.5, 4.8, 8, 2.6, "steel")
    px = c.finish()
    px.outline()
    for x, y in [(x, y) for y in range(19) for x in range(12)]:
        if px.get(x, y) == P["steel"]:
            if x < 5 and y < 9:
                px.set(x, y, "steel_light")
            elif x > 6 and y > 10:
                px.set(x, y, "steel_dark")
    return px


def banana():
    c = Canvas(12, 19)
    outer, inner = [], []
    for k in range(21):
        t = -1 + k / 10
        y = 9.5 + 7.6 * t
        outer.append((8.6 - 6.8 * (1 - t * t), y))
        inner.append((9.4 - 3.2 * (1 - t * t), y))
    c.poly(outer + inner[::-1], "banana")
    inner_edge = [(x - 0.6, y) for x, y in inner[3:18]]
    c.line(inner_edge, 1.0, "banana_dark", round_ends=False)
    c.line([(8.6, 2), (9.8, 0.8)], 1.4, "banana_tip")
    c.ellipse(8.8, 17.3, 0.9, 0.9, "banana_tip")
    px = c.finish()
    px.outline()
    return px


def bottle():
    c = Canvas(12, 19)
    c.rect(4.5, 2, 7.5, 7, "glass")
    c.ellipse(6, 8.5, 4, 2.5, "glass")
    c.rect(2, 8.5, 10, 18, "glass")
    c.rect(4.5, 1, 7.5, 3, "leather_light")
    c.rect(2, 11, 10, 16, "paper")
    px = c.finish()
    px.outline()
    px.plot([(3, 9), (3, 10), (3, 16), (3, 17), (5, 4), (5, 5)], "glass_light")
    # XXX on the label: moonshine
    px.plot([(4, 12), (6, 12), (5, 13), (4, 14), (6, 14), (7, 12), (9, 12), (8, 13), (7, 14), (9, 14)], "red")
    return px


ENEMIES = [boot, vulture, lasso, shaggy]
THROWABLES = [pie, joystick, ring, banana, bottle]
