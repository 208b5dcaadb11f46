"""Red hand lettering: the ten digits, the captions (Killed, Missed, the scores and the sound
levels) and the credits screen.

All of it is one brush font at one stroke weight. Coverage becomes the game red where the
brush is solid and two darker reds along its edges, which is what the lettering looks like
over the black bands it sits on.
"""
import math

from PIL import Image, ImageDraw, ImageFilter

from artkit import FONT_HAND, SCALE, Pixels, font

RED_TONES = ((0.62, "red"), (0.38, "red_dark"), (0.18, "red_deep"))

# The brush leans far: letters are stood up by UPRIGHT (a shear, in pixels per pixel of
# height), thickened by BOLD samples and narrowed to CONDENSE of their width so that a digit
# of a comfortable height still fits the 23-pixel-wide digit picture.
UPRIGHT = 0.16
BOLD = 3
CONDENSE = 0.86
DIGIT_SIZE = 37
CAPTION_SIZE = 44


def coverage_to_pixels(mask, width, height, background=None):
    """mask: an 'L' image SCALE times the final size. Returns final-size Pixels in red tones."""
    small = mask.resize((width, height), Image.BOX)
    out = Pixels(width, height, background)
    data = list(small.getdata())
    for i, v in enumerate(data):
        cov = v / 255
        for threshold, tone in RED_TONES:
            if cov >= threshold:
                out.set(i % width, i // width, tone)
                break
    return out


def _glyph_mask(text, size):
    """The text drawn at SCALE x size, narrowed by CONDENSE and cropped to its ink."""
    fnt = font(FONT_HAND, size * SCALE)
    left, top, right, bottom = fnt.getbbox(text)
    img = Image.new("L", (right - left + 8 * SCALE, bottom - top + 8 * SCALE), 0)
    ImageDraw.Draw(img).text((4 * SCALE - left, 4 * SCALE - top), text, font=fnt, fill=255)
    img = img.crop(img.getbbox())
    shift = UPRIGHT * img.height
    img = img.transform((img.width, img.height), Image.AFFINE, (1, -UPRIGHT, shift, 0, 1, 0), Image.BICUBIC)
    img = img.filter(ImageFilter.MaxFilter(BOLD)).crop(img.getbbox())
    return img.resize((round(img.width * CONDENSE), img.height), Image.LANCZOS)


def _place(mask, width, height):
    """Centres a glyph mask in a SCALE-sized box; it must fit inside a one-pixel margin."""
    if mask.width > (width - 2) * SCALE or mask.height > (height - 2) * SCALE:
        raise ValueError(f"lettering of {mask.size} does not fit {width} x {height}")
    canvas = Image.new("L", (width * SCALE, height * SCALE), 0)
    canvas.paste(mask, ((width * SCALE - mask.width) // 2, (height * SCALE - mask.height) // 2))
    return canvas


def digit(d):
    return coverage_to_pixels(_place(_glyph_mask(str(d), DIGIT_SIZE), 23, 34), 23, 34)


def caption(word, width, height):
    return coverage_to_pixels(_place(_glyph_mask(word, CAPTION_SIZE), width, height), width, height)


def killed():
    return caption("Killed:", 111, 42)


def missed():
    return caption("Missed:", 114, 44)


# The scores beside the game-over and title pictures, and the sound levels shown for a moment
# after a volume key: each caption's size, then its word.
CAPTIONS = {
    "score": ("Score:", 100, 40),
    "best": ("Best:", 78, 40),
    "music": ("Music:", 104, 40),
    "effects": ("Effects:", 111, 52),
    "muted": ("Muted", 100, 42),
    # How to start, under the title, the credits and the game-over picture; "or A" once a pad is
    # plugged in, "Tap Throw" in a page on a touch screen. "Get ready" stands in the field while
    # the figure of a new game is still hidden.
    "press_space": ("Press Space", 181, 52),
    "press_space_or_a": ("Press Space or A", 253, 52),
    "tap_throw": ("Tap Throw", 156, 56),
    "get_ready": ("Get ready", 142, 56),
}


# ---------------------------------------------------------------------------------------

CREDITS_ROLES = ["Code", "Graphics", "Sound", "Music"]


def credits():
    """640 x 480: red lettering on exactly black, which the colour key turns transparent."""
    w, h = 640, 480
    mask = Image.new("L", (w * SCALE, h * SCALE), 0)
    draw = ImageDraw.Draw(mask)

    def text(x, y, string, size, anchor):
        draw.text((x * SCALE, y * SCALE), string, font=font(FONT_HAND, size * SCALE), fill=255, anchor=anchor)

    text(320, 96, "Brackleton", 84, "ms")
    # a rope flourish under the title: two twisted strands
    for phase in (0.0, math.pi):
        pts = [((200 + x) * SCALE, (122 + 2.6 * math.sin(x / 5 + phase)) * SCALE) for x in range(0, 241)]
        draw.line(pts, fill=255, width=round(1.3 * SCALE))
    for x in (194, 446):
        draw.ellipse([(x - 3) * SCALE, 119 * SCALE, (x + 3) * SCALE, 125 * SCALE], fill=255)
    for row, role in enumerate(CREDITS_ROLES):
        y = 196 + 48 * row
        text(258, y, role, 32, "rs")
        text(278, y, "the Brackleton team", 32, "ls")
    text(320, 428, "No vultures were harmed in the making of this game.", 22, "ms")
    text(320, 456, "Several pies were.", 22, "ms")
    return coverage_to_pixels(mask, w, h, background=(0, 0, 0))
