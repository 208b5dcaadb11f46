"""Review pictures for people, not for the game: a contact sheet of every picture at 1x and
2x. The playing screen itself comes from the game (docs/play.shot)."""
from PIL import Image, ImageDraw

from artkit import FONT_LABEL, font

SHEET_WIDTH = 1960
LABEL = (196, 190, 206)
BACKDROP = (34, 30, 42)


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
