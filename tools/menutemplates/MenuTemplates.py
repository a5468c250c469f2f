#!/usr/bin/env python3
"""Writes the two generated resources of the simple-menu builder into a folder:

  DefaultPreset.xml  the built-in default menu style (resource IDXML_SM_DEFAULTPRESET): the "DVD"
                     (720 x 480) and "BR" (1280 x 720) menu types with their main-page layout and
                     their chapters-page layouts of 1 to 5 and 1 to 9 chapter buttons, every page
                     drawn in the style's colours and fonts
  WorkAreaHint.png   the hint picture shown in empty work areas (resource IDIMG_SM_WORK_AREA_HINT),
                     1301 x 1133 pixels, 24-bit RGB, drawn here

    python3 MenuTemplates.py <output folder>

With --styles it writes instead the style presets the editor ships beside its executable: one
folder per style under <output folder> (the program's "MenuStyles/Main"), each holding its
"Preset.xml" (the default style's pages in the style's colours) and "Resources/Thumbnail.png".

Both are made from the tables below; each file appears whole (written beside and renamed). The
texts are UTF-8.
"""

import os
import struct
import sys
import zlib

# Colours are COLORREF numbers (0x00BBGGRR), as the drawing properties store them.
BACKGROUND_PEN = 12721920
BACKGROUND_TOP = 12721920
BACKGROUND_BOTTOM = 2621440
WHITE = 16777215
OVER_OUTLINE = 4704
PAGE_NUMBER_EDGE = 1907480

# Per menu type: name, element, design size, the pen sizes of the chapter outlines (mask, overlay)
# and the page number's font size.
MENU_TYPES = [
    ("DVD", "MenuTypeDVD", 720, 480, 4, 6, 0.07),
    ("BR", "MenuTypeBR", 1280, 720, 10, 10, 0.1),
]

MAIN_BUTTONS = {
    "DVD": [("SimpleMenu.PlayButton", "Play", (225, 130, 495, 230)),
            ("SimpleMenu.ChaptersButton", "Chapters", (225, 250, 495, 350))],
    "BR": [("SimpleMenu.PlayButton", "Play", (460, 216, 820, 350)),
           ("SimpleMenu.ChaptersButton", "Chapters", (460, 370, 820, 504))],
}

PAGE_BUTTONS = {
    "DVD": [("SimpleMenu.PrevButton", "Prev", (245, 367, 315, 415)),
            ("SimpleMenu.MainButton", "Main", (325, 367, 395, 415)),
            ("SimpleMenu.NextButton", "Next", (405, 367, 475, 415))],
    "BR": [("SimpleMenu.PrevButton", "Prev", (480, 565, 580, 660)),
           ("SimpleMenu.MainButton", "Main", (590, 565, 690, 660)),
           ("SimpleMenu.NextButton", "Next", (700, 565, 800, 660))],
}

PAGE_NUMBER = {"DVD": (260, 342, 460, 362), "BR": (530, 530, 750, 560)}
# The main page's title, above its buttons: the menu title the user types.
PAGE_TITLE = {"DVD": (60, 40, 660, 110), "BR": (160, 60, 1120, 190)}


def boxes(width, height, corners):
    return [(x, y, x + width, y + height) for x, y in corners]


DVD_ROW = [(43, 50, 239, 186), (259, 50, 455, 186), (475, 50, 671, 186)]
BR_FOUR = boxes(300, 200, [(130, 80), (490, 80), (850, 80), (310, 310)])

CHAPTER_BUTTONS = {
    "DVD": {
        1: [(142, 126, 340, 262)],
        2: [(142, 126, 340, 262), (380, 126, 578, 262)],
        3: DVD_ROW,
        4: DVD_ROW + [(154, 196, 350, 332)],
        5: DVD_ROW + [(154, 196, 350, 332), (370, 196, 566, 332)],
    },
    "BR": {
        1: [(110, 213, 415, 405)],
        2: [(110, 213, 415, 405), (487.5, 213, 792.5, 405)],
        3: boxes(305, 192, [(110, 213), (487.5, 213), (865, 213)]),
        4: BR_FOUR,
        5: BR_FOUR + boxes(300, 200, [(670, 310)]),
        6: boxes(300, 200, [(x, y) for y in (80, 310) for x in (130, 490, 850)]),
        7: boxes(240, 160, [(x, 130) for x in (130, 390, 650, 910)] + [(x, 310) for x in (260, 520, 780)]),
        8: boxes(240, 160, [(x, y) for y in (130, 310) for x in (130, 390, 650, 910)]),
        9: boxes(220, 140, [(x, y) for y in (60, 220, 380) for x in (290, 530, 770)]),
    },
}

# VARIANT types of the plain property form.
VT_I4, VT_R8, VT_BSTR, VT_BOOL = 3, 5, 8, 11


def number(value):
    """A number as the model writes it: integers without a point."""
    if float(value) == int(value):
        return str(int(value))
    return repr(float(value))


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


class Writer:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def open(self, tag, **attributes):
        self.lines.append("  " * self.depth + "<" + tag + self.attrs(attributes) + ">")
        self.depth += 1

    def close(self, tag):
        self.depth -= 1
        self.lines.append("  " * self.depth + "</" + tag + ">")

    def leaf(self, tag, **attributes):
        self.lines.append("  " * self.depth + "<" + tag + self.attrs(attributes) + "/>")

    @staticmethod
    def attrs(attributes):
        out = ""
        for key, value in attributes.items():
            key = key.rstrip("_").replace("__", "-")
            if isinstance(value, bool):
                value = "1" if value else "0"
            elif isinstance(value, (int, float)):
                value = number(value)
            out += ' %s="%s"' % (key, escape(value))
        return out

    def properties(self, element, values):
        self.open(element)
        for name, vtype, value in values:
            if vtype == VT_BOOL:
                value = "-1" if value else "0"
            elif vtype in (VT_I4, VT_R8):
                value = number(value)
            self.leaf("Property", name=name, vtype=str(vtype), value=value)
        self.close(element)

    def rect(self, box, typeid="#0200"):
        x1, y1, x2, y2 = box
        self.leaf("Rect", typeid=typeid, x1=x1, y1=y1, x2=x2, y2=y2)

    def text(self):
        return "\n".join(self.lines) + "\n"


UNIT = (0, 0, 1, 1)


def outline(w, pen_size, color, alignment=None):
    """A rectangle outline over the whole content, without fill."""
    w.open("DrawObject", typeid="#0400", metric="3")
    w.rect(UNIT)
    pen = [("visible", VT_BOOL, True), ("pen-size", VT_R8, pen_size), ("pen-color", VT_I4, color),
           ("pen-alpha", VT_I4, 255)]
    if alignment is not None:
        pen.append(("pen-alignment", VT_I4, alignment))
    w.properties("PenProperties", pen)
    w.properties("BrushProperties", [("visible", VT_BOOL, False)])
    w.close("DrawObject")


# The colours the pages are drawn in: the default style's, or a shipped style's while it is written.
COLOURS = {"pen": BACKGROUND_PEN, "top": BACKGROUND_TOP, "bottom": BACKGROUND_BOTTOM}


def background(w, width, height):
    w.open("SimpleMenu.Background")
    w.open("Content")
    w.open("DrawObject", typeid="#400", metric="3")
    w.rect(UNIT)
    w.properties("PenProperties", [
        ("visible", VT_BOOL, True), ("pen-antialiasbrush", VT_BOOL, True), ("pen-size", VT_R8, 0.015),
        ("pen-color", VT_I4, COLOURS["pen"]), ("pen-alpha", VT_I4, 255)])
    w.properties("BrushProperties", [
        ("visible", VT_BOOL, True), ("brush-type", VT_I4, 2), ("brush-color1", VT_I4, COLOURS["top"]),
        ("brush-color2", VT_I4, COLOURS["bottom"]), ("brush-alpha1", VT_I4, 255),
        ("brush-alpha2", VT_I4, 255), ("brush-texturemode", VT_I4, 1), ("brush-left", VT_R8, 0),
        ("brush-top", VT_R8, 0), ("brush-right", VT_R8, 1), ("brush-bottom", VT_R8, 1),
        ("solid", VT_I4, -1)])
    w.close("DrawObject")
    w.close("Content")
    w.rect((0, 0, width, height))
    w.close("SimpleMenu.Background")


def text_button(w, name, caption, box):
    w.open(name)
    w.open("States")
    # The states are drawing contents: a state without its type is not read.
    w.open("Default", typeid="#80B")
    w.open("DrawObject", typeid="#0402", metric="3", text=caption)
    w.rect(UNIT)
    w.properties("BrushProperties", [("visible", VT_BOOL, True), ("brush-type", VT_I4, 4009),
                                     ("brush-color1", VT_I4, WHITE), ("brush-alpha1", VT_I4, 255)])
    w.properties("TextProperties", [
        ("font-name", VT_BSTR, "Arial"), ("font-size", VT_R8, 0.2), ("font-bold", VT_BOOL, True),
        ("font-stringalignmenthorizontal", VT_I4, 1), ("font-stringalignmentvertical", VT_I4, 1),
        ("edge-visible", VT_BOOL, True), ("edge-dist", VT_R8, 5), ("edge-color", VT_I4, WHITE),
        ("edge-alpha", VT_I4, 128), ("shadow-visible", VT_BOOL, True), ("shadow-distancex", VT_R8, 5),
        ("shadow-distancey", VT_R8, 10), ("shadow-blursize", VT_R8, 2), ("shadow-color", VT_I4, 0),
        ("shadow-alpha", VT_I4, 120)])
    w.close("DrawObject")
    w.close("Default")
    w.open("Over", typeid="#80B")
    outline(w, 4, OVER_OUTLINE, alignment=1)
    w.close("Over")
    w.close("States")
    w.rect(box)
    w.close(name)


def chapter_button(w, key, box, mask_pen, overlay_pen):
    w.open("SimpleMenu.ChapterButton", typeid="#0A05", key=str(key))
    w.rect(box)
    w.open("ChapterMask", typeid="#80B")
    outline(w, mask_pen, OVER_OUTLINE)
    w.close("ChapterMask")
    w.open("Overlay", typeid="#80B")
    w.open("DrawObject", typeid="#0202", metric="3")
    w.rect(UNIT)
    w.open("DrawObjects", typeid="#201")
    outline(w, overlay_pen, WHITE)
    w.close("DrawObjects")
    w.close("DrawObject")
    w.close("Overlay")
    w.close("SimpleMenu.ChapterButton")


def page_number(w, box, font_size):
    w.open("Layer", typeid="#807")
    w.rect(box)
    w.open("Content", typeid="#80B")
    w.open("DrawObject", typeid="#0E00", metric="3", text="page $pageindex$ of $pagecount$")
    w.rect(UNIT)
    w.properties("BrushProperties", [("visible", VT_BOOL, True), ("brush-type", VT_I4, 4009),
                                     ("brush-color1", VT_I4, WHITE), ("brush-alpha1", VT_I4, 255)])
    w.properties("TextProperties", [
        ("font-name", VT_BSTR, "Tahoma"), ("font-size", VT_R8, font_size), ("font-bold", VT_BOOL, True),
        ("font-stringalignmenthorizontal", VT_I4, 1), ("font-stringalignmentvertical", VT_I4, 1),
        ("edge-visible", VT_BOOL, True), ("edge-dist", VT_R8, 0.01), ("edge-color", VT_I4, PAGE_NUMBER_EDGE),
        ("edge-alpha", VT_I4, 255)])
    w.close("DrawObject")
    w.close("Content")
    w.close("Layer")


def page_title(w, box):
    """The main page's title: hidden until the user gives the menu a title."""
    w.open("SimpleMenu.PageTitle", typeid="#807", visible="0")
    w.rect(box)
    w.open("Content", typeid="#80B")
    w.open("DrawObject", typeid="#0402", metric="3", text="")
    w.rect(UNIT)
    w.properties("BrushProperties", [("visible", VT_BOOL, True), ("brush-type", VT_I4, 4009),
                                     ("brush-color1", VT_I4, WHITE), ("brush-alpha1", VT_I4, 255)])
    # The font's size is a share of the box's width.
    w.properties("TextProperties", [
        ("font-name", VT_BSTR, "Arial"), ("font-size", VT_R8, 0.08), ("font-bold", VT_BOOL, True),
        ("font-stringalignmenthorizontal", VT_I4, 1), ("font-stringalignmentvertical", VT_I4, 1),
        ("shadow-visible", VT_BOOL, True), ("shadow-distancex", VT_R8, 4), ("shadow-distancey", VT_R8, 6),
        ("shadow-blursize", VT_R8, 2), ("shadow-color", VT_I4, 0), ("shadow-alpha", VT_I4, 120)])
    w.close("DrawObject")
    w.close("Content")
    w.close("SimpleMenu.PageTitle")


def layout(w, menu, width, height, count, mask_pen, overlay_pen, font_size):
    w.open("Layout", typeid="#1203", chapterscount=str(count))
    page = "SimpleMenu.MainPage" if count == 0 else "SimpleMenu.ChaptersPage"
    w.open(page)
    w.open("Objects")
    background(w, width, height)
    if count == 0:
        page_title(w, PAGE_TITLE[menu])
        for name, caption, box in MAIN_BUTTONS[menu]:
            text_button(w, name, caption, box)
    else:
        for name, caption, box in PAGE_BUTTONS[menu]:
            text_button(w, name, caption, box)
        for key, box in enumerate(CHAPTER_BUTTONS[menu][count], start=1):
            chapter_button(w, key, box, mask_pen, overlay_pen)
        page_number(w, PAGE_NUMBER[menu], font_size)
    w.close("Objects")
    w.close(page)
    w.close("Layout")


def default_preset(name="Default", thumbnail="Thumbnail.jpg"):
    w = Writer()
    w.lines.append('<?xml version="1.0" encoding="UTF-8"?>')
    w.open("Style", typeid="#1200", preset_thumbpath="$basepath$\\Resources\\" + thumbnail,
           preset_name=name)
    w.open("MenuTypes", typeid="#1204", flags="invariable")
    for menu, element, width, height, mask_pen, overlay_pen, font_size in MENU_TYPES:
        w.open(element, typeid="#1201", flags="invariable", typename=menu, menuwidth=str(width),
               menuheight=str(height))
        w.open("PageTypes", typeid="#1205", flags="invariable")
        for page_type, counts in (("MainPage", [0]), ("ChaptersPage", sorted(CHAPTER_BUTTONS[menu]))):
            w.open(page_type, typeid="#1202", flags="invariable", typename=page_type)
            w.open("Layouts", typeid="#1206", flags="invariable")
            for count in counts:
                layout(w, menu, width, height, count, mask_pen, overlay_pen, font_size)
            w.close("Layouts")
            w.close(page_type)
        w.close("PageTypes")
        w.close(element)
    w.close("MenuTypes")
    w.close("Style")
    return w.text().encode("utf-8")


# The hint picture: a dark panel with a dashed frame and a picture sign (a frame holding hills and
# a sun) above a plus sign, telling that a picture or video can be put into the area.
HINT_WIDTH, HINT_HEIGHT = 1301, 1133


def hint_picture():
    w, h = HINT_WIDTH, HINT_HEIGHT
    panel = (38, 42, 52)
    light = (196, 204, 220)
    accent = (92, 160, 232)
    rows = [bytearray(panel * w) for _ in range(h)]

    def fill(x1, y1, x2, y2, color):
        x1, x2 = max(0, x1), min(w, x2)
        for y in range(max(0, y1), min(h, y2)):
            rows[y][x1 * 3:x2 * 3] = bytes(color) * (x2 - x1)

    # The dashed frame, 60 pixels in, 10 thick, dashes of 48 with gaps of 28.
    inset, thick, dash, gap = 60, 10, 48, 28
    for x in range(inset, w - inset, dash + gap):
        fill(x, inset, min(x + dash, w - inset), inset + thick, light)
        fill(x, h - inset - thick, min(x + dash, w - inset), h - inset, light)
    for y in range(inset, h - inset, dash + gap):
        fill(inset, y, inset + thick, min(y + dash, h - inset), light)
        fill(w - inset - thick, y, w - inset, min(y + dash, h - inset), light)

    # The picture sign: an outlined frame with a sun and two hills.
    cx, top = w // 2, 300
    fx1, fy1, fx2, fy2 = cx - 260, top, cx + 260, top + 380
    fill(fx1, fy1, fx2, fy1 + 16, light)
    fill(fx1, fy2 - 16, fx2, fy2, light)
    fill(fx1, fy1, fx1 + 16, fy2, light)
    fill(fx2 - 16, fy1, fx2, fy2, light)
    sx, sy, sr = fx2 - 120, fy1 + 110, 48
    for y in range(sy - sr, sy + sr + 1):
        half = int((sr * sr - (y - sy) ** 2) ** 0.5)
        fill(sx - half, y, sx + half + 1, y + 1, accent)
    for y in range(fy1 + 160, fy2 - 16):
        # Two hills: a large one on the left, a smaller one on the right.
        reach1 = (y - (fy1 + 160)) * 1.2
        reach2 = max(0.0, (y - (fy1 + 230)) * 1.1)
        c1, c2 = fx1 + 170, fx2 - 150
        fill(max(fx1 + 16, int(c1 - reach1)), y, min(fx2 - 16, int(c1 + reach1)), y + 1, light)
        if reach2 > 0:
            fill(max(fx1 + 16, int(c2 - reach2)), y, min(fx2 - 16, int(c2 + reach2)), y + 1, accent)

    # The plus sign below it.
    py = fy2 + 150
    fill(cx - 90, py - 18, cx + 90, py + 18, accent)
    fill(cx - 18, py - 90, cx + 18, py + 90, accent)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


# The shipped styles, in the gallery's order: folder name, preset name, and the background's
# outline, top and bottom colours (COLORREF).
STYLES = [
    ("01_Midnight", "Midnight", BACKGROUND_PEN, BACKGROUND_TOP, BACKGROUND_BOTTOM),
    ("02_Ember", "Ember", 0x0030A0, 0x2060E0, 0x081840),
    ("03_Forest", "Forest", 0x306020, 0x50A040, 0x103008),
]


def colorref_rgb(value):
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def thumbnail(top, bottom):
    """A 160 x 90 picture of the style: its background's gradient with two light button bars."""
    width, height = 160, 90
    a, b = colorref_rgb(top), colorref_rgb(bottom)
    rows = []
    for y in range(height):
        t = y / (height - 1)
        ground = bytes(int(a[i] + (b[i] - a[i]) * t) for i in range(3))
        row = bytearray(ground * width)
        if 24 <= y < 38 or 48 <= y < 62:
            row[50 * 3:110 * 3] = bytes((240, 240, 240)) * 60
        rows.append(row)
    return png(width, height, rows)


def write_styles(folder):
    for name, title, pen, top, bottom in STYLES:
        style = os.path.join(folder, name)
        os.makedirs(os.path.join(style, "Resources"), exist_ok=True)
        COLOURS.update(pen=pen, top=top, bottom=bottom)
        write(os.path.join(style, "Preset.xml"), default_preset(title, "Thumbnail.png"))
        write(os.path.join(style, "Resources", "Thumbnail.png"), thumbnail(top, bottom))
    COLOURS.update(pen=BACKGROUND_PEN, top=BACKGROUND_TOP, bottom=BACKGROUND_BOTTOM)


def write(path, data):
    scratch = path + ".tmp"
    with open(scratch, "wb") as out:
        out.write(data)
    os.replace(scratch, path)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--styles":
        write_styles(sys.argv[2])
        return 0
    if len(sys.argv) != 2:
        sys.stderr.write("usage: MenuTemplates.py [--styles] <output folder>\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "DefaultPreset.xml"), default_preset())
    write(os.path.join(folder, "WorkAreaHint.png"), hint_picture())
    return 0


if __name__ == "__main__":
    sys.exit(main())
