#!/usr/bin/env python3
"""Draws the toolbar strip and the icons and writes them as BMP, ICO, PNG
and SVG files.

Run from anywhere: python3 res/make_images.py [--out DIR]. It rewrites
toolbar.bmp, kestrova.ico, kestrova_doc.ico and kestrova_large.ico beside
this script (or in DIR), and the desktop's theme icons in icons/: the
application icon as PNG at every theme size and as SVG. The build embeds the
BMP and ICO files and installs the theme icons as they are committed.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16-colour palette of the window system, in index order.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# Letters of the drawings below and the palette index each stands for.
# '.' is the light grey that becomes the button face.
INK = {
    'k': 0, 'm': 1, 'G': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, '.': 7,
    'g': 8, 'r': 9, 'l': 10, 'y': 11, 'b': 12, 'f': 13, 'c': 14, 'w': 15,
}

# Eight 16 x 15 button images in button order.
BUTTONS = [
    # a blank page with a folded corner
    """
    ................
    ...kkkkkkk......
    ...kwwwwwkk.....
    ...kwwwwwkwk....
    ...kwwwwwkkkk...
    ...kwwwwwwwwk...
    ...kwwwwwwwwk...
    ...kwwwwwwwwk...
    ...kwwwwwwwwk...
    ...kwwwwwwwwk...
    ...kwwwwwwwwk...
    ...kwwwwwwwwk...
    ...kwwwwwwwwk...
    ...kkkkkkkkkk...
    ................
    """,
    # a folder opening, with the arrow of the opening lid
    """
    ................
    ..........kkk...
    .........k...k.k
    ..............kk
    .kkk.........kkk
    kywykkkkkk......
    kwywywywyk......
    kywywykkkkkkkkk.
    kwywykoooooooook
    kywykoooooooook.
    kwykoooooooook..
    kykoooooooook...
    kkoooooooook....
    kkkkkkkkkkk.....
    ................
    """,
    # a diskette: label at the top, shutter at the bottom
    """
    ................
    .kkkkkkkkkkkkkk.
    .knkwwwwwwwwknk.
    .knkwwwwwwwwkkk.
    .knkwwwwwwwwknk.
    .knkwwwwwwwwknk.
    .knkkkkkkkkkknk.
    .knnnnnnnnnnnnk.
    .knnkkkkkkkknnk.
    .knnkggkwwwknnk.
    .knnkggkwwwknnk.
    .knnkggkwwwknnk.
    .knnkkkkkkkknnk.
    .kkkkkkkkkkkkkk.
    ................
    """,
    # scissors, blades up, handles down
    """
    ................
    ....k.....k.....
    ....k.....k.....
    ....kk...kk.....
    .....k...k......
    .....kk.kk......
    ......kkk.......
    .......k........
    ......nkn.......
    ....nnn.nnn.....
    ...n..n.n..n....
    ...n..n.n..n....
    ...n..n.n..n....
    ....nn...nn.....
    ................
    """,
    # two pages, one over the other
    """
    kkkkkk..........
    kwwwwkk.........
    kwkkwkwk........
    kwwwwkkkk.......
    kwkkkkkkkkkk....
    kwwwwkwwwwkkk...
    kwkkkkwkkwkwk...
    kwwwwkwwwwkkkk..
    kwkkkkwkkkkkwk..
    kwwwwkwwwwwwwk..
    kkkkkkwkkkkkwk..
    .....kwwwwwwwk..
    .....kwkkkkkwk..
    .....kwwwwwwwk..
    .....kkkkkkkkk..
    """,
    # a clipboard with a page on it
    """
    ......kkkk......
    .kkkkkyyyykkkk..
    komokkkkkkkomok.
    komommmmmmmomok.
    komoooooooooook.
    komoookkkkkkkkk.
    komoookwwwwwkwk.
    komoookwkkkwkkkk
    komoookwwwwwwwwk
    komoookwkkkkkkwk
    komoookwwwwwwwwk
    komoookwkkkkkkwk
    .kkkkkkwwwwwwwwk
    .......kkkkkkkkk
    ................
    """,
    # a printer with a sheet coming out
    """
    ................
    .....kkkkkkkk...
    ....kwwwwwwwk...
    ....kwkkkkwk....
    ...kwwwwwwwk....
    ..kkkkkkkkkkkk..
    .kwwwwwwwwwwkwk.
    .kkkkkkkkkkkkwwk
    .kwwwwwwwwwwwkwk
    .kwwwwwwwwwllkkk
    .kggggggggggggkk
    .kwwwwwwwwwwwkk.
    ..kkkkkkkkkkkkk.
    ................
    ................
    """,
    # a question mark
    """
    ................
    .....kkkkk......
    ....kbbbbbk.....
    ...kbbk.kbbk....
    ...kbbk.kbbk....
    ....kk..kbbk....
    .......kbbk.....
    ......kbbk......
    ......kbbk......
    ......kbbk......
    .......kk.......
    ......kbbk......
    ......kbbk......
    .......kk.......
    ................
    """,
]


def parse(drawing):
    rows = [line.strip() for line in drawing.strip('\n').splitlines()]
    rows = [r for r in rows if r]
    assert len(rows) == 15, f'{len(rows)} rows'
    for r in rows:
        assert len(r) == 16, f'row {r!r} is {len(r)} wide'
    return [[INK[c] for c in r] for r in rows]


def row_bytes(indices, bits):
    """One DIB row of palette indices (RGB triples at 24 bits, RGBA at 32), padded to 4 bytes."""
    out = bytearray()
    if bits == 4:
        for i in range(0, len(indices), 2):
            hi = indices[i]
            lo = indices[i + 1] if i + 1 < len(indices) else 0
            out.append((hi << 4) | lo)
    elif bits == 8:
        out.extend(indices)
    elif bits == 24:
        for r, g, b in indices:
            out.extend((b, g, r))
    elif bits == 32:
        for r, g, b, a in indices:
            out.extend((b, g, r, a))
    elif bits == 1:
        for i in range(0, len(indices), 8):
            byte = 0
            for j in range(8):
                if i + j < len(indices) and indices[i + j]:
                    byte |= 0x80 >> j
            out.append(byte)
    while len(out) % 4:
        out.append(0)
    return bytes(out)


def info_header(width, height, bits, image_size, colours):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size, 2835, 2835, colours, 0)


def palette_bytes(palette):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)


def write_toolbar_bmp(path):
    images = [parse(d) for d in BUTTONS]
    width, height = 16 * len(images), 15
    rows = []
    for y in range(height):
        line = []
        for img in images:
            line.extend(img[y])
        rows.append(row_bytes(line, 4))
    pixels = b''.join(reversed(rows))  # bottom-up
    header = info_header(width, height, 4, len(pixels), 16)
    pal = palette_bytes(VGA)
    offset = 14 + len(header) + len(pal)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(file_header + header + pal + pixels)


# The icons: a cube seen from above one corner, faces shaded by their
# turn to the light, with the three coordinate axes leaving it.

def cube_shapes(size, document=False):
    """The picture at size x size pixels as a list of shapes, topmost first:
    ('line', a, b, colour, half_width), a segment with round ends, or
    ('area', polygon, colour). At size 48 the coordinates are the units of
    the scalable icon.
    """
    s = size / 48.0

    def pt(x, y):
        return (x * s, y * s)

    if document:
        # a page with a smaller cube on it
        page = [pt(6, 2), pt(34, 2), pt(42, 10), pt(42, 46), pt(6, 46)]
        fold = [pt(34, 2), pt(42, 10), pt(34, 10)]
        cx, cy, r = 24 * s, 27 * s, 12 * s
    else:
        page = fold = None
        cx, cy, r = 24 * s, 22 * s, 17 * s
    h = r * 0.5
    top = [(cx, cy - r), (cx + r * 0.87, cy - h), (cx, cy), (cx - r * 0.87, cy - h)]
    left = [(cx - r * 0.87, cy - h), (cx, cy), (cx, cy + r), (cx - r * 0.87, cy + h)]
    right = [(cx, cy), (cx + r * 0.87, cy - h), (cx + r * 0.87, cy + h), (cx, cy + r)]
    faces = [(top, (150, 200, 255)), (left, (40, 100, 200)), (right, (20, 60, 140))]
    edges = [
        (top[0], top[1]), (top[1], top[2]), (top[2], top[3]), (top[3], top[0]),
        (left[1], left[2]), (left[2], left[3]), (left[3], left[0]),
        (right[1], right[2]), (right[2], right[3]),
    ]
    axis_len = r * 0.55
    axes = [
        ((cx, cy + r), (cx + axis_len * 0.87 + r * 0.0, cy + r + axis_len * 0.5), (230, 30, 30)),
        ((cx, cy + r), (cx - axis_len * 0.87, cy + r + axis_len * 0.5), (30, 170, 30)),
    ] if not document else []
    line_w = max(0.9, size / 32.0)
    black = (0, 0, 0)
    shapes = [('line', a, b, colour, line_w * 0.8) for a, b, colour in axes]
    shapes += [('line', a, b, black, line_w * 0.5) for a, b in edges]
    shapes += [('area', poly, colour) for poly, colour in faces]
    if page is not None:
        shapes.append(('area', fold, (192, 192, 192)))
        shapes += [('line', page[i], page[(i + 1) % len(page)], black, line_w * 0.5) for i in range(len(page))]
        shapes.append(('area', page, (255, 255, 255)))
    return shapes


def cube_picture(size, document=False, smooth=False):
    """Gives a function (x, y) -> (r, g, b, alpha) over a size x size square.

    Without `smooth` a pixel is opaque or clear, as an icon's AND mask
    needs; with it the alpha is the pixel's coverage.
    """
    shapes = cube_shapes(size, document)

    # Each shape's bounding box (a line's widened by its half width): a
    # sample outside it cannot be on the shape, and most samples are outside
    # most shapes, which keeps the large sizes quick to draw.
    def box(shape):
        if shape[0] == 'line':
            _, a, b, _, half = shape
            return (min(a[0], b[0]) - half, min(a[1], b[1]) - half, max(a[0], b[0]) + half, max(a[1], b[1]) + half)
        xs = [p[0] for p in shape[1]]
        ys = [p[1] for p in shape[1]]
        return (min(xs), min(ys), max(xs), max(ys))

    boxed = [(box(shape), shape) for shape in shapes]

    def inside(poly, x, y):
        c = False
        for i in range(len(poly)):
            x1, y1 = poly[i]
            x2, y2 = poly[(i + 1) % len(poly)]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c

    def dist(p, a, b):
        ax, ay = a
        bx, by = b
        px, py = p
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - ax - t * dx, py - ay - t * dy)

    def sample(x, y):
        for (x0, y0, x1, y1), shape in boxed:
            if x < x0 or x > x1 or y < y0 or y > y1:
                continue
            if shape[0] == 'line':
                _, a, b, colour, half = shape
                if dist((x, y), a, b) < half:
                    return colour + (255,)
            elif inside(shape[1], x, y):
                return shape[2] + (255,)
        return (0, 0, 0, 0)

    def pixel(px, py):
        # 4 x 4 samples per pixel; coverage decides transparency
        acc = [0, 0, 0]
        n = 0
        for j in range(4):
            for i in range(4):
                r_, g_, b_, a_ = sample(px + (i + 0.5) / 4, py + (j + 0.5) / 4)
                if a_:
                    acc[0] += r_
                    acc[1] += g_
                    acc[2] += b_
                    n += 1
        if n == 0:
            return (0, 0, 0, 0)
        if smooth:
            return (acc[0] // n, acc[1] // n, acc[2] // n, (n * 255 + 8) // 16)
        return (acc[0] // n, acc[1] // n, acc[2] // n, 255 if n >= 8 else 0)

    return pixel


def palette_256():
    pal = []
    for r in range(6):
        for g in range(6):
            for b in range(6):
                pal.append((r * 51, g * 51, b * 51))
    for i in range(256 - len(pal) - 16):
        v = 8 + i * 10
        pal.append((min(v, 255),) * 3)
    pal.extend(VGA)
    return pal[:256]


def nearest(palette, rgb):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = sum((a - b) ** 2 for a, b in zip(p, rgb))
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


# Pictures already drawn, by (size, document, smooth): the large sizes take
# seconds, and the theme icons and the window icon share them.
_PICTURES = {}


def picture_pixels(size, document=False, smooth=False):
    key = (size, document, smooth)
    if key not in _PICTURES:
        picture = cube_picture(size, document, smooth)
        _PICTURES[key] = [[picture(x, y) for x in range(size)] for y in range(size)]
    return _PICTURES[key]


def icon_image(size, bits, document):
    # 32-bit images carry the smooth picture's alpha; the shallower ones
    # only the AND mask.
    pixels = picture_pixels(size, document, smooth=bits == 32)
    if bits == 4:
        palette = VGA
    elif bits == 8:
        palette = palette_256()
    else:
        palette = None
    xor_rows, and_rows = [], []
    for y in range(size):
        colours = []
        mask = []
        for x in range(size):
            r, g, b, a = pixels[y][x]
            mask.append(0 if a else 1)
            if bits == 32:
                colours.append((r, g, b, a) if a else (0, 0, 0, 0))
            else:
                rgb = (r, g, b) if a else (0, 0, 0)
                colours.append(nearest(palette, rgb) if palette else rgb)
        xor_rows.append(row_bytes(colours, bits))
        and_rows.append(row_bytes(mask, 1))
    xor = b''.join(reversed(xor_rows))
    and_ = b''.join(reversed(and_rows))
    pal = palette_bytes(palette) if palette else b''
    header = info_header(size, size * 2, bits, len(xor) + len(and_), 0)
    return header + pal + xor + and_


def write_ico(path, formats, document):
    images = [(size, bits, icon_image(size, bits, document)) for bits, size in formats]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, bits, data in images:
        colour_count = 16 if bits == 4 else 0
        # a side of 256 is written as 0
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, colour_count, 0, 1, bits, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(directory + entries + b''.join(d for _, _, d in images))


def write_png(path, pixels):
    """An 8-bit RGBA PNG with no ancillary chunks, so equal pictures give equal files."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw.extend((r, g, b, a) if a else (0, 0, 0, 0))
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
                + chunk(b'IEND', b''))


def write_svg(path):
    """The application icon as vectors: the shapes of the 48-pixel picture
    in a 48-unit square, bottommost first."""
    def number(v):
        return f'{v:.3f}'.rstrip('0').rstrip('.')

    def colour(rgb):
        return '#%02x%02x%02x' % rgb

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">']
    for shape in reversed(cube_shapes(48)):
        if shape[0] == 'line':
            _, (x1, y1), (x2, y2), rgb, half = shape
            lines.append(f'  <line x1="{number(x1)}" y1="{number(y1)}" x2="{number(x2)}" y2="{number(y2)}" '
                         f'stroke="{colour(rgb)}" stroke-width="{number(2 * half)}" stroke-linecap="round"/>')
        else:
            _, polygon, rgb = shape
            points = ' '.join(f'{number(x)},{number(y)}' for x, y in polygon)
            lines.append(f'  <polygon points="{points}" fill="{colour(rgb)}"/>')
    lines.append('</svg>')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


# Sizes of the desktop's icon theme; the window icon takes the ones above
# the resource icon's 48 pixels from the same pictures.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
LARGE_SIZES = (64, 128, 256)


def main(argv):
    out = HERE
    if len(argv) == 3 and argv[1] == '--out':
        out = argv[2]
    elif len(argv) != 1:
        sys.exit('usage: make_images.py [--out DIR]')
    write_toolbar_bmp(os.path.join(out, 'toolbar.bmp'))
    # shallow formats first: a reader that keeps the last image of a size gets the deepest
    write_ico(os.path.join(out, 'kestrova.ico'),
              [(bits, size) for bits in (4, 8, 24) for size in (48, 32, 16)], False)
    write_ico(os.path.join(out, 'kestrova_doc.ico'), [(4, 32), (4, 16)], True)
    write_ico(os.path.join(out, 'kestrova_large.ico'), [(32, size) for size in reversed(LARGE_SIZES)], False)
    icons = os.path.join(out, 'icons')
    os.makedirs(icons, exist_ok=True)
    for size in THEME_SIZES:
        write_png(os.path.join(icons, f'kestrova-{size}.png'), picture_pixels(size, smooth=True))
    write_svg(os.path.join(icons, 'kestrova.svg'))


if __name__ == '__main__':
    main(sys.argv)
