"""Review pictures for people, not for the game: a contact sheet of every picture at 1x and
2x, and a mock-up of the playing screen composed the way the game composes its frame."""
import math

from PIL import Image, ImageDraw

from artkit import FONT_LABEL, font

SHEET_WIDTH = 1960
LABEL = (196, 190, 206)
BACKDROP = (34, 30, 42)


def keyed(img):
    """RGBA as the game sees it: exactly opaque black becomes transparent too."""
    img = img.convert("RGBA")
    img.putdata([(0, 0, 0, 0) if p[:3] == (0, 0, 0) or p[3] == 0 else p for p in img.getdata()])
    return img


def scaled(img, factor, smooth):
    if factor == 1:
        return img
    size = (round(img.width * factor), round(img.height * factor))
    if not smooth:
        return img.resize(size, Image.NEAREST)
    # scale with premultiplied alpha so transparent texels leave no fringe
    return img.convert("RGBa").resize(size, Image.BILINEAR).convert("RGBA")


def checker(w, h):
    tile = Image.new("RGB", (w, h), (48, 44, 60))
    d = ImageDraw.Draw(tile)
    for y in range(0, h, 8):
        for x in range(0, w, 8):
            if (x // 8 + y // 8) % 2:
                d.rectangle([x, y, x + 7, y + 7], fill=(60, 56, 74))
    return tile


def contact_sheet(pictures, path):
    """pictures: ordered (name, RGBA image) pairs; each is shown at 1x and 2x."""
    cells = []
    for name, img in pictures:
        for factor in (1, 2):
            cells.append((f"{name} {factor}x", scaled(img, factor, smooth=False)))
    label_font = font(FONT_LABEL, 12)
    pad, label_h = 12, 18
    def cell_width(cell):
        return max(cell[1].width, round(label_font.getlength(cell[0])))

    rows, row, x = [], [], pad
    for cell in cells:
        w = cell_width(cell)
        if row and x + w + pad > SHEET_WIDTH:
            rows.append(row)
            row, x = [], pad
        row.append(cell)
        x += w + pad
    rows.append(row)
    height = pad + sum(max(c[1].height for c in r) + label_h + pad for r in rows)
    sheet = Image.new("RGB", (SHEET_WIDTH, height), BACKDROP)
    d = ImageDraw.Draw(sheet)
    y = pad
    for r in rows:
        x = pad
        for name, img in r:
            sheet.paste(checker(img.width, img.height), (x, y))
            sheet.paste(img, (x, y), img)
            d.text((x, y + img.height + 3), name, font=label_font, fill=LABEL)
            x += cell_width((name, img)) + pad
        y += max(c[1].height for c in r) + label_h + pad
    sheet.save(path, optimize=True)


class Frame:
    """A 640 x 480 frame cleared to black, drawn like the game's sprite batch: pictures
    are centred on their position, scaled, turned clockwise and multiplied by a colour."""

    def __init__(self):
        self.img = Image.new("RGBA", (640, 480), (0, 0, 0, 255))

    def draw(self, picture, x, y, scale=1.0, rotation=0.0, colour=(255, 255, 255, 255)):
        img = scaled(keyed(picture), scale, smooth=True)
        if rotation:
            img = img.convert("RGBa").rotate(-math.degrees(rotation), Image.BILINEAR, expand=True).convert("RGBA")
        if colour != (255, 255, 255, 255):
            r, g, b, a = img.split()
            r = r.point(lambda v: v * colour[0] // 255)
            g = g.point(lambda v: v * colour[1] // 255)
            b = b.point(lambda v: v * colour[2] // 255)
            a = a.point(lambda v: v * colour[3] // 255)
            img = Image.merge("RGBA", (r, g, b, a))
        self.img.alpha_composite(img, (round(x - img.width / 2), round(y - img.height / 2)))

    def number(self, digits, value, x, y, scale):
        # the game's drawNumber: digit k from the left is centred one pitch further right
        if value <= 0:
            return
        for k, ch in enumerate(str(value), start=1):
            self.draw(digits[int(ch)], x + 24 * scale * k, y, scale)


def mockup(pics, path):
    """A moment of play: two flying enemies in the air, two on the sand, one flashing red from a
    hit, the figure mid-throw, items spinning on their arcs, and the full HUD."""
    f = Frame()
    f.draw(pics["background"], 320, 240)
    f.draw(pics["enemy1"], 352, 168)
    f.draw(pics["enemy1"], 566, 150)
    f.draw(pics["enemy0"], 474, 306)
    f.draw(pics["enemy2"], 362, 330, colour=(255, 110, 110, 255))
    f.draw(pics["enemy3"], 600, 262)
    f.draw(pics["player4"], 160, 292)
    f.draw(pics["throwable0"], 232, 262, rotation=0.5)
    f.draw(pics["throwable3"], 300, 236, rotation=2.4)
    f.draw(pics["throwable4"], 392, 262, rotation=4.1)
    f.draw(pics["throwable1"], 452, 330, rotation=5.3)
    f.draw(pics["throwable2"], 280, 372, rotation=1.2)
    digits = [pics[f"digit{i}"] for i in range(10)]
    f.draw(pics["killed"], 70, 420)
    f.number(digits, 27, 123, 420, 1)
    f.draw(pics["missed"], 390, 420)
    f.number(digits, 4, 443, 420, 1)
    f.number(digits, 86, 414, 50, 1.8)
    lives, hit_points = 3, 6
    for i in range(lives):
        alpha = hit_points * 255 // 10 if i == lives - 1 else 255
        f.draw(pics["player0"], 50 + 18 * i, 50, scale=0.5, colour=(255, 255, 255, alpha))
    f.img.convert("RGB").save(path, optimize=True)
