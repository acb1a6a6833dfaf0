#!/usr/bin/python3
"""Makes the game's cell font, bv-font.ttf, from DejaVu Sans Mono.

The display draws every character into a cell of 12.8 x 32 pixels with the
glyph at character size 25, emboldened, its pen on the cell's left edge and
its baseline 25 pixels below the cell's top. The cell's background quad runs
from a tenth of a cell left of the pen and a fifth of a cell above the cell's
top, and every neighbouring cell's background is drawn over whatever ink
leaves that quad. Sans Mono's glyphs are 15 pixels wide at that size and hang
below the baseline, so this tool condenses them evenly, raises them and checks
that every glyph the display can ask for stays inside its cell.

A window of another size than the picture's draws its text at the
window's own resolution, at the glyph sizes of a table in the desktop
platform's source (engine/desktop/ScreenFrame.cpp), each in cells of at least
a given width; with --screen-sizes the tool checks every glyph at each of
those sizes too.

Usage: cellfont.py SOURCE.ttf SOURCE-COPYRIGHT OUTPUT.ttf OUTPUT-LICENCE.txt
       [--scale-x X] [--scale-y Y] [--allowance PIXELS]
       [--screen-sizes ScreenFrame.cpp]

The scale and allowance options exist to explore other figures; the build
uses the defaults. Exits non-zero, leaving no output font, if a glyph would
leave its cell.
"""

import argparse
import math
import os
import re
import sys

from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "Brevane Cell Mono"
STYLE = "Regular"
POSTSCRIPT_NAME = "BrevaneCellMono-Regular"
VERSION = "1.000"

# The display's geometry, in pixels.
CHARACTER_SIZE = 25
CELL_WIDTH = 12.8
CELL_HEIGHT = 32.0
BACKGROUND_LEFT = -CELL_WIDTH / 10  # from the pen
BACKGROUND_TOP = -CELL_HEIGHT / 5  # from the cell's top
BASELINE = float(CHARACTER_SIZE)  # from the cell's top

# The graphics library emboldens outlines by one pixel (64 in 26.6 fixed
# point) whatever the size. SFML 2.5 keeps the glyph's box from the outline
# before emboldening and stretches the one pixel bigger bitmap over it, so
# the extra row shows below the box while across the bitmap is squeezed into
# it. Placed as it is, the bitmap would reach half a pixel further on each
# side. The check takes the worse of both: half a pixel on each side across,
# a whole pixel below and half a pixel above.
BOLD = 1.0

# How far FreeType's auto-hinter (the graphics library forces it, and this
# font carries no instructions of its own) may move an outline's edge at 25
# pixels, on top of the emboldening: rounding an edge to the pixel grid moves
# it by up to half a pixel. Thin rings can move further (see SCALE_X); the
# display's glyph cell test measures the real pixels.
HINTING_ALLOWANCE = 0.5

# One horizontal scale for all glyphs. The widest (W, M, m, the underscore
# ...) span the whole advance, 15 pixels at size 25; the check admits up to
# 0.664 (ten pixels). Near that the auto-hinter's pixel fitting makes the
# cell's edge a cliff: at 0.660 it widens the rings of (c) and (R) to eleven
# pixels and moves them a pixel right, out of the cell. 0.64 lies in the
# middle of a range (0.60 to 0.656) where the display test finds no ink cut.
SCALE_X = 0.64
# The tallest glyph (an accented capital) to the deepest descender spans
# 29 pixels; around a baseline on a whole pixel the cell has room for 99 %
# of that.
SCALE_Y = 0.99

# The display asks for bytes; 161 to 255 are the Latin-1 code points.
PRINTABLE = list(range(33, 127)) + list(range(161, 256))
LARGEST_CODE_POINT = 255


def cell_pixels():
    """Pixels a glyph's ink may cover in every column: (left, right, bottom,
    top), x from the pen, y up from the baseline.

    A cell starts at a multiple of 12.8 pixels, so the pen falls anywhere
    within a pixel, and a glyph pixel k covers [pen + k, pen + k + 1): it is
    safe in every column only when that whole span lies in the background
    quad. Rows line up with whole pixels, so a glyph row is safe when the
    centre of its screen pixel lies in the quad."""
    left = math.ceil(BACKGROUND_LEFT)
    right = math.floor(BACKGROUND_LEFT + CELL_WIDTH)
    above = BASELINE - BACKGROUND_TOP  # cell's top edge above the baseline
    below = CELL_HEIGHT - above  # cell's bottom edge below the baseline
    top = math.floor(above - 0.5) + 1
    bottom = math.ceil(-below - 0.5)
    return left, right, bottom, top


def ink_box(bounds, units_per_em, allowance):
    """Pixels that a glyph with these outline bounds (xMin, yMin, xMax, yMax
    in font units) may ink at the display's size, emboldened and hinted."""
    x_min, y_min, x_max, y_max = bounds
    pixels = CHARACTER_SIZE / units_per_em
    return (
        x_min * pixels - BOLD / 2 - allowance,
        x_max * pixels + BOLD / 2 + allowance,
        y_min * pixels - BOLD - allowance,
        y_max * pixels + BOLD / 2 + allowance,
    )


def glyph_bounds(font, name):
    """Outline bounds of a glyph in font units, None for a blank glyph."""
    glyf = font["glyf"]
    glyph = glyf[name]
    if glyph.numberOfContours == 0:
        return None
    glyph.recalcBounds(glyf)
    return glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax


def reaches_by_glyph(font, reach_of):
    """reach_of(outline bounds) for each printable character and the glyph
    drawn for bytes the font does not map, blank glyphs left out."""
    cmap = font.getBestCmap()
    reaches = {}
    for code, name in [(code, cmap.get(code, ".notdef")) for code in PRINTABLE] + [
        ("unmapped", ".notdef")
    ]:
        bounds = glyph_bounds(font, name)
        if bounds is not None:
            reaches[code] = reach_of(bounds)
    return reaches


def overshoots(font, allowance):
    """For each printable character and the glyph drawn for bytes the font
    does not map, how far (in pixels) its ink may reach out of its cell;
    negative values are the distance kept from the cell's edge."""
    units = font["head"].unitsPerEm
    left, right, bottom, top = cell_pixels()

    def reach(bounds):
        x0, x1, y0, y1 = ink_box(bounds, units, allowance)
        return max(left - x0, x1 - right, bottom - y0, y1 - top)

    return reaches_by_glyph(font, reach)


def read_screen_sizes(path):
    """The desktop's glyph sizes for windows of other sizes than the
    picture's, the narrowest cell (whole pixels across) each is used for and
    whether it is bold, from the table between the glyph-sizes markers of its
    source."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    table = re.search(r"glyph-sizes-begin(.*?)glyph-sizes-end", text, re.DOTALL)
    if table is None:
        raise ValueError(f"{path}: no glyph-sizes-begin ... glyph-sizes-end table")
    sizes = [
        (int(size), int(cell), bold != "false")
        for size, cell, bold in re.findall(r"\{(\d+),\s*(\d+),\s*(true|false)\}", table[1])
    ]
    if not sizes:
        raise ValueError(f"{path}: the glyph-sizes table is empty")
    return sizes


def screen_overshoots(font, size, cell_width, bold, allowance):
    """As overshoots, for the desktop's frame at a window's own resolution:
    glyphs of `size` pixels in cells of `cell_width` whole pixels across
    (and the display's shape), each glyph's bitmap (a pixel larger when bold)
    centred on its outline's box and one texel to one pixel, and the middle
    of the glyphs where the display puts it at CHARACTER_SIZE: the middle of
    the cell. Distances are from the cell's edges."""
    units = font["head"].unitsPerEm
    pixels = size / units
    ratio = size / CHARACTER_SIZE
    half_width = cell_width / 2
    half_height = math.floor(cell_width * CELL_HEIGHT / CELL_WIDTH) / 2
    # The pen from the middle of the cell: x to the right, y up.
    pen_x = -(BACKGROUND_LEFT + CELL_WIDTH / 2) * ratio
    pen_y = -(BASELINE - BACKGROUND_TOP - CELL_HEIGHT / 2) * ratio
    spread = (BOLD / 2 if bold else 0) + allowance

    def reach(bounds):
        x_min, y_min, x_max, y_max = bounds
        return max(
            -half_width - (pen_x + x_min * pixels - spread),
            pen_x + x_max * pixels + spread - half_width,
            -half_height - (pen_y + y_min * pixels - spread),
            pen_y + y_max * pixels + spread - half_height,
        )

    return reaches_by_glyph(font, reach)


def check_screen_sizes(font, sizes, allowance):
    """Checks every window glyph size; returns the lines to report and the
    (size, character, reach) of glyphs that may leave their cell."""
    out = []
    closest = None
    for size, cell_width, bold in sizes:
        reaches = screen_overshoots(font, size, cell_width, bold, allowance)
        out += [(size, code, reach) for code, reach in leaving(reaches)]
        code = max(reaches, key=reaches.get)
        if closest is None or reaches[code] > closest[2]:
            closest = (size, code, reaches[code])
    report = (
        f"cellfont: window glyph sizes {sizes[0][0]} to {sizes[-1][0]} ({len(sizes)} of them): "
        f"closest to its cell's edge: {closest[1]} at size {closest[0]}, "
        f"{-closest[2]:.2f} pixels inside"
    )
    return report, out


def leaving(reaches):
    return [(code, reach) for code, reach in reaches.items() if reach > 0]


def printable_leaving(reaches):
    return [code for code, reach in leaving(reaches) if code in PRINTABLE]


def union_of_printable(font):
    cmap = font.getBestCmap()
    boxes = [glyph_bounds(font, cmap.get(code, ".notdef")) for code in PRINTABLE]
    boxes = [box for box in boxes if box is not None]
    return (
        min(box[0] for box in boxes),
        min(box[1] for box in boxes),
        max(box[2] for box in boxes),
        max(box[3] for box in boxes),
    )


def centred_offsets(font, scale_x, scale_y, allowance):
    """Offsets (in font units) that put the middle of the scaled glyphs in
    the middle of the cell. The baseline moves up by whole pixels only, so the
    hinter's baseline, x-height and cap-height zones keep the phase they had
    on the pixel grid."""
    units = font["head"].unitsPerEm
    pixels = CHARACTER_SIZE / units
    left, right, bottom, top = cell_pixels()
    x_min, y_min, x_max, y_max = union_of_printable(font)
    offset_x = round((left + right) / 2 / pixels - scale_x * (x_min + x_max) / 2)
    box = ink_box((0, y_min * scale_y, 0, y_max * scale_y), units, allowance)
    offset_y = round(round((bottom + top) / 2 - (box[2] + box[3]) / 2) / pixels)
    return offset_x, offset_y


def subset_to_display(font):
    """Keeps what the display can reach (code points up to 255), without
    hinting instructions (scaling breaks them, and the graphics library's
    auto-hinter does the work) or layout tables (the display places every
    glyph itself)."""
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["FFTM", "GDEF", "GPOS", "GSUB", "BASE", "JSTF", "kern"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = True
    options.recalc_timestamp = False
    code_points = [code for code in font.getBestCmap() if code <= LARGEST_CODE_POINT]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=code_points)
    subsetter.subset(font)


def transform_glyphs(font, scale_x, scale_y, offset_x, offset_y, advance):
    glyph_set = font.getGlyphSet()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    transformed = {}
    for name in font.getGlyphOrder():
        recording = DecomposingRecordingPen(glyph_set)
        glyph_set[name].draw(recording)
        pen = TTGlyphPen(None)
        recording.replay(TransformPen(pen, (scale_x, 0, 0, scale_y, offset_x, offset_y)))
        transformed[name] = pen.glyph()
    for name, glyph in transformed.items():
        glyph.recalcBounds(glyf)
        glyf[name] = glyph
        old_advance, _ = hmtx[name]
        left_bearing = glyph.xMin if glyph.numberOfContours != 0 else 0
        hmtx[name] = (advance if old_advance > 0 else 0, left_bearing)


def set_metrics(font, scale_x, scale_y, offset_y, advance):
    """Line metrics that describe the display's cell: a renderer laying the
    font out normally at 25 pixels gets the same line height and advance."""
    units = font["head"].unitsPerEm
    ascent = round((BASELINE - BACKGROUND_TOP) / CHARACTER_SIZE * units)
    descent = -round((CELL_HEIGHT - BASELINE + BACKGROUND_TOP) / CHARACTER_SIZE * units)
    hhea = font["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, descent, 0
    os2 = font["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, descent, 0
    boxes = [glyph_bounds(font, name) for name in font.getGlyphOrder()]
    boxes = [box for box in boxes if box is not None]
    os2.usWinAscent = max(ascent, max(box[3] for box in boxes))
    os2.usWinDescent = max(-descent, -min(box[1] for box in boxes))
    os2.ySubscriptXSize = round(os2.ySubscriptXSize * scale_x)
    os2.ySubscriptYSize = round(os2.ySubscriptYSize * scale_y)
    os2.ySubscriptXOffset = round(os2.ySubscriptXOffset * scale_x)
    os2.ySubscriptYOffset = round(os2.ySubscriptYOffset * scale_y)
    os2.ySuperscriptXSize = round(os2.ySuperscriptXSize * scale_x)
    os2.ySuperscriptYSize = round(os2.ySuperscriptYSize * scale_y)
    os2.ySuperscriptXOffset = round(os2.ySuperscriptXOffset * scale_x)
    os2.ySuperscriptYOffset = round(os2.ySuperscriptYOffset * scale_y)
    os2.yStrikeoutSize = round(os2.yStrikeoutSize * scale_y)
    os2.yStrikeoutPosition = round(os2.yStrikeoutPosition * scale_y + offset_y)
    os2.recalcAvgCharWidth(font)
    post = font["post"]
    post.underlinePosition = round(post.underlinePosition * scale_y + offset_y)
    post.underlineThickness = round(post.underlineThickness * scale_y)
    post.isFixedPitch = 1
    # The bounds in head, hhea and maxp are recalculated on saving.
    font["head"].fontRevision = float(VERSION)


def copyright_stanza(path):
    """The copyright and licence of the fonts ("Files: *") from a Debian
    machine-readable copyright file, as plain paragraphs."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    for stanza in re.split(r"\n\s*\n", text):
        fields = {}
        current = None
        for line in stanza.splitlines():
            if line[:1] in (" ", "\t") and current is not None:
                continuation = line[1:]
                fields[current].append("" if continuation.strip() == "." else continuation)
            elif ":" in line:
                current, value = line.split(":", 1)
                fields[current] = [value.strip()] if value.strip() else []
        if fields.get("Files", [""])[0] == "*" and "Copyright" in fields and "License" in fields:
            return fields["Copyright"], fields["License"]
    raise ValueError(f"{path}: no copyright stanza for the font files (Files: *)")


def describe_changes(scale_x, scale_y, offset_x, offset_y, units):
    pixels = CHARACTER_SIZE / units
    return (
        f"{FAMILY} is DejaVu Sans Mono (itself derived from Bitstream Vera Sans Mono) "
        f"made over for the character cell of the game brevane: only the glyphs of "
        f"code points up to 255 are kept, and every outline point (x, y) becomes "
        f"({scale_x:g} x {offset_x:+d}, {scale_y:g} y {offset_y:+d}) in font units, which "
        f"condenses the glyphs, centres them in the cell and raises the baseline "
        f"{offset_y * pixels:.0f} pixels at 25 pixels. Every advance is one cell wide, "
        f"the hinting instructions and layout tables are left out, and the font is "
        f"renamed, as the licence asks of modified fonts."
    )


def set_names(font, copyright_lines, description):
    name = font["name"]
    licence_record = name.getDebugName(13) or ""
    licence_url = name.getDebugName(14)
    name.names = []
    copyright_text = " ".join(line.strip() for line in copyright_lines if line.strip())
    records = {
        0: copyright_text,
        1: FAMILY,
        2: STYLE,
        3: f"{FAMILY} {STYLE} {VERSION}",
        4: f"{FAMILY} {STYLE}" if STYLE != "Regular" else FAMILY,
        5: f"Version {VERSION}",
        6: POSTSCRIPT_NAME,
        8: "the brevane project",
        10: description,
        13: description + "\n\n" + licence_record,
    }
    if licence_url:
        records[14] = licence_url
    for name_id, text in records.items():
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    for record in name.names:
        text = record.toUnicode()
        if record.nameID in (1, 2, 3, 4, 6, 16, 17, 18, 21, 22) and re.search(
            r"bitstream|vera|dejavu", text, re.IGNORECASE
        ):
            raise ValueError(f"name record {record.nameID} still names the source: {text}")


def write_licence(path, copyright_lines, licence_lines, description, source_copyright):
    licence_name = licence_lines[0] if licence_lines else ""
    body = "\n".join(line.rstrip() for line in licence_lines[1:])
    text = (
        f"bv-font.ttf ({FAMILY})\n\n"
        + description
        + f"\n\nMade at build time by tools/cellfont.py. The copyright and licence of "
        f"the source font follow, from {source_copyright}:\n\n"
        + "\n".join(copyright_lines)
        + f"\n\nLicence ({licence_name}):\n\n"
        + body
        + "\n"
    )
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    parser = argparse.ArgumentParser(description="Makes the game's cell font.")
    parser.add_argument("source")
    parser.add_argument("source_copyright")
    parser.add_argument("output")
    parser.add_argument("licence")
    parser.add_argument("--scale-x", type=float, default=SCALE_X)
    parser.add_argument("--scale-y", type=float, default=SCALE_Y)
    parser.add_argument("--allowance", type=float, default=HINTING_ALLOWANCE)
    parser.add_argument(
        "--screen-sizes",
        metavar="SOURCE",
        help="also check the window glyph sizes of the table in SOURCE "
        "(engine/desktop/ScreenFrame.cpp)",
    )
    args = parser.parse_args()
    screen_sizes = read_screen_sizes(args.screen_sizes) if args.screen_sizes else []

    copyright_lines, licence_lines = copyright_stanza(args.source_copyright)
    font = TTFont(args.source, recalcTimestamp=False)
    units = font["head"].unitsPerEm
    before = printable_leaving(overshoots(font, args.allowance))

    subset_to_display(font)
    scale_x, scale_y = args.scale_x, args.scale_y
    offset_x, offset_y = centred_offsets(font, scale_x, scale_y, args.allowance)
    advance = round(CELL_WIDTH / CHARACTER_SIZE * units)
    transform_glyphs(font, scale_x, scale_y, offset_x, offset_y, advance)
    set_metrics(font, scale_x, scale_y, offset_y, advance)
    description = describe_changes(scale_x, scale_y, offset_x, offset_y, units)
    set_names(font, copyright_lines, description)

    partial = args.output + ".partial"
    font.save(partial)
    # Check the file as the display will read it, not the tables in memory.
    reaches = overshoots(TTFont(partial), args.allowance)
    after = leaving(reaches)
    closest = max(reaches, key=reaches.get)
    if reaches[closest] <= 0:
        closest_text = f"closest to the edge: {closest}, {-reaches[closest]:.2f} pixels inside"
    else:
        closest_text = f"furthest out: {closest}, {reaches[closest]:.2f} pixels"
    print(
        f"cellfont: scales {scale_x:g} across, {scale_y:g} up, offsets {offset_x:+d} and "
        f"{offset_y:+d} units; glyphs that may leave their cell (bold and a "
        f"{args.allowance:g}-pixel hinting allowance included): {len(before)} of "
        f"{len(PRINTABLE)} printable in the source, {len(printable_leaving(reaches))} made; "
        f"{closest_text}"
    )
    if after:
        os.remove(partial)
        listed = ", ".join(f"{code} by {reach:.2f}" for code, reach in after)
        print(
            f"cellfont: error: these characters may leave their cell (pixels): {listed}",
            file=sys.stderr,
        )
        return 1
    if screen_sizes:
        report, out = check_screen_sizes(TTFont(partial), screen_sizes, args.allowance)
        if out:
            os.remove(partial)
            listed = ", ".join(f"{code} at size {size} by {reach:.2f}" for size, code, reach in out)
            print(
                f"cellfont: error: these characters may leave their cell in a window of "
                f"another size (pixels): {listed}",
                file=sys.stderr,
            )
            return 1
        print(report)
    os.replace(partial, args.output)
    write_licence(args.licence, copyright_lines, licence_lines, description, args.source_copyright)
    return 0


if __name__ == "__main__":
    sys.exit(main())
