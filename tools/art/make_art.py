#!/usr/bin/python3
"""Draws every picture of the game into assets/pictures/, checks their formats, draws the icons
for desktop menus and the Windows executable into assets/icons/ and writes the contact sheet
into docs/.

Needs only Debian packages: python3-pil, fonts-kaushanscript, fonts-roboto-slab and
fonts-dejavu-core. Run it with the system Python: /usr/bin/python3 tools/art/make_art.py
"""
import sys
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))

import check  # noqa: E402
import lettering  # noqa: E402
import review  # noqa: E402
import scenes  # noqa: E402
import sprites  # noqa: E402
from artkit import write_keyed, write_opaque_palette, write_rgb  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
PICTURES = ROOT / "assets" / "pictures"
ICONS = ROOT / "assets" / "icons"
DOCS = ROOT / "docs"


# The sizes desktop menus, docks and software centres ask the hicolor theme for; 32 x 32 is
# the window icon itself (assets/pictures/icon.png).
MENU_ICON_SIZES = (16, 22, 24, 48, 64, 128, 256)


def write_icons():
    """The menu icons in the hicolor sizes beside the 32 x 32 window icon, and the 32, 48 and
    256 ones in the icon file the Windows executable carries."""
    ICONS.mkdir(exist_ok=True)
    drawn = {size: scenes.icon(size) for size in (32,) + MENU_ICON_SIZES}
    for size in MENU_ICON_SIZES:
        write_keyed(ICONS / f"brackleton_{size}.png", drawn[size])
    images = {size: px.to_image() for size, px in drawn.items()}
    images[256].save(ICONS / "brackleton.ico", format="ICO", sizes=[(16, 16), (32, 32), (48, 48), (256, 256)],
                     append_images=[images[32], images[48]])


def main():
    PICTURES.mkdir(parents=True, exist_ok=True)
    DOCS.mkdir(exist_ok=True)
    keyed = {}
    for i, draw in enumerate(sprites.ENEMIES):
        keyed[f"enemy{i}"] = draw()
    for i in range(6):
        keyed[f"player{i}"] = sprites.figure(i)
    for i, draw in enumerate(sprites.THROWABLES):
        keyed[f"throwable{i}"] = draw()
    for d in range(10):
        keyed[f"digit{d}"] = lettering.digit(d)
    keyed["killed"] = lettering.killed()
    keyed["missed"] = lettering.missed()
    for name, (word, width, height) in lettering.CAPTIONS.items():
        keyed[name] = lettering.caption(word, width, height)
    keyed["icon"] = scenes.icon()
    for name, px in keyed.items():
        write_keyed(PICTURES / f"{name}.png", px)
    write_opaque_palette(PICTURES / "background.png", scenes.background())
    write_opaque_palette(PICTURES / "credits.png", lettering.credits())
    write_opaque_palette(PICTURES / "gameover.png", scenes.gameover())
    write_rgb(PICTURES / "title.png", scenes.title())

    write_icons()

    faults = check.check(PICTURES)
    for fault in faults:
        print(fault)
    if faults:
        return 1

    order = (["title", "gameover", "icon"] + [f"enemy{i}" for i in range(4)] + [f"player{i}" for i in range(6)]
             + [f"throwable{i}" for i in range(5)] + [f"digit{i}" for i in range(10)] + ["killed", "missed"]
             + list(lettering.CAPTIONS) + ["background", "credits"])
    pics = {name: Image.open(PICTURES / f"{name}.png").convert("RGBA") for name in order}
    review.contact_sheet([(name, pics[name]) for name in order], DOCS / "contact_sheet.png")
    print(f"{len(order)} pictures written to {PICTURES.relative_to(ROOT)}, the contact sheet to {DOCS.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
