#!/usr/bin/env python3
"""Draws the pictures of the update windows and writes them as 24-bit BMP files.

    updatepics.py --out DIR --set dialog|updater|all [--sheet contact-sheet.png]

"dialog": UPDROWS.bmp, the update list's row states, a 128 x 16 strip of eight 16 x 16 images
on magenta: 0 failed (a red cross), 1 done (a green tick), 2 waits for the updater (a yellow
warning triangle), 3 downloading (a green arrow pointing down), 4 to 7 unpacking (a pair of blue
circling arrows, turned a step further in each frame).
"updater": UPDGLOBE.bmp, the updater's 48 x 47 picture of a blue and green globe on white, and
UPDWARN.bmp, the same size, a warning sign on white that replaces it when a file could not be
copied.

Each is drawn at 100, 150 and 200 % ("UPDROWS.bmp", "UPDROWS_150.bmp", "UPDROWS_200.bmp"), as
pictures.py draws the others; the sizes above are the 100 % ones. The shapes and colours come
from pictures.py, the drawing of the other pictures.
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures as P  # noqa: E402


WHITE = (255, 255, 255)


def rotated(points, cx, cy, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


# ---------------------------------------------------------------------------------------------
# The row states, 16 x 16 on the key colour.

def row_failed(cv):
    cv.fill(P.sd_circle(8, 8, 7.2), P.vgrad(1, 15, P.hexrgb('F26A62'), P.hexrgb('C0211A')))
    cv.fill(P.sd_ring(8, 8, 6.8, 0.9), P.RED_DARK, alpha=0.8)
    cv.fill(P.sd_segment(5.2, 5.2, 10.8, 10.8, 2.1), P.PAPER)
    cv.fill(P.sd_segment(10.8, 5.2, 5.2, 10.8, 2.1), P.PAPER)


def row_done(cv):
    cv.fill(P.sd_polyline([(2.8, 8.6), (6.4, 12.2), (13.4, 4.2)], 3.6), P.GREEN_DARK)
    cv.fill(P.sd_polyline([(2.8, 8.6), (6.4, 12.2), (13.4, 4.2)], 2.2), P.vgrad(4, 12, P.hexrgb('6BD36B'), P.GREEN))


def row_restart(cv):
    tri = [(8, 1.6), (15.0, 14.2), (1.0, 14.2)]
    shape = lambda x, y, t=P.sd_polygon(tri): t(x, y) - 0.7
    cv.fill(shape, P.vgrad(2, 14, P.hexrgb('FFD85C'), P.hexrgb('F0A400')))
    cv.fill(lambda x, y: abs(shape(x, y) + 0.45) - 0.45, P.AMBER_DARK, alpha=0.95)
    ink = P.hexrgb('4A3300')
    cv.fill(P.sd_box(7.1, 5.4, 8.9, 10.0, 0.5), ink)
    cv.fill(P.sd_circle(8, 12.0, 1.05), ink)


def row_downloading(cv):
    arrow = [(5.6, 1.5), (10.4, 1.5), (10.4, 7.5), (14.0, 7.5), (8.0, 14.5), (2.0, 7.5), (5.6, 7.5)]
    cv.fill(P.sd_polygon(arrow), P.vgrad(1, 15, P.hexrgb('6BD36B'), P.hexrgb('2C952C')))
    cv.fill(lambda x, y, s=P.sd_polygon(arrow): abs(s(x, y) + 0.4) - 0.4, P.GREEN_DARK, alpha=0.9)


def circling_arrows(cv, degrees):
    """Two arcs chasing each other round the centre, each with its head; turned by `degrees`."""
    cx, cy, r = 8.0, 8.0, 5.2
    paint = P.vgrad(2, 14, P.BLUE_LIGHT, P.hexrgb('1B62B5'))
    for k in (0, 180):
        a0 = degrees + k + 25       # screen angles, counter-clockwise
        a1 = degrees + k + 150
        cv.fill(P.sd_arc(cx, cy, r, a0, a1, 2.3), paint)
        # The head at the arc's end, pointing on along the circle (counter-clockwise).
        e = math.radians(a1)
        ex, ey = cx + r * math.cos(e), cy - r * math.sin(e)
        tx, ty = -math.sin(e), -math.cos(e)   # tangent in the direction of travel
        nx, ny = math.cos(e), -math.sin(e)    # outward normal
        head = [(ex + tx * 3.6, ey + ty * 3.6), (ex + nx * 3.0, ey + ny * 3.0), (ex - nx * 3.0, ey - ny * 3.0)]
        cv.fill(P.sd_polygon(head), P.hexrgb('1B62B5'))


def row_unpacking(step):
    return lambda cv: circling_arrows(cv, -45 * step)


ROWS = [row_failed, row_done, row_restart, row_downloading] + [row_unpacking(i) for i in range(4)]


def rows_strip():
    strip = P.empty_rows(8 * P.px(16), P.px(16))
    for i, draw in enumerate(ROWS):
        cv = P.Canvas(16, 16)
        draw(cv)
        frame = cv.rgb()
        # An image list's transparent colour is the key; keep the bottom-left pixel the key too.
        frame[-1][0] = P.KEY
        P.blit(strip, frame, i * P.px(16), 0)
    return strip


# ---------------------------------------------------------------------------------------------
# The updater's pictures, 48 x 47 on white (the message window's group box is white).

def on_white(w, h):
    cv = P.Canvas(w, h)
    cv.rect(0, 0, w, h, WHITE)
    return cv


def pic_globe():
    cv = on_white(48, 47)
    cx, cy, r = 24.0, 23.5, 20.5
    sphere = P.sd_circle(cx, cy, r)
    cv.fill(P.sd_circle(cx, cy + 1.2, r), (0, 0, 0), alpha=0.15)
    cv.fill(sphere, P.radial(17.0, 15.0, 31.0, P.hexrgb('8ACDF7'), P.hexrgb('1B5FB0')))
    land = P.sd_union(
        P.sd_polygon([(9, 13), (17, 8.5), (23, 10), (24.5, 15), (20, 19), (22.5, 24), (19, 30), (16, 36), (12.5, 31),
                      (11, 24), (7, 20)]),
        P.sd_polygon([(27, 22), (33, 19), (39, 21), (42, 27), (38, 34), (32, 40), (29, 36), (30, 30)]),
        P.sd_polygon([(28, 9), (34, 7.5), (38, 11), (33, 14)]))
    cv.fill(P.sd_inter(land, sphere), P.vgrad(7, 40, P.hexrgb('72C86E'), P.hexrgb('2E8E35')), alpha=0.95)
    grid = P.sd_union(P.sd_ellipse(cx, cy, 9.0, r), P.sd_ellipse(cx, cy, r, 8.0),
                      P.sd_segment(cx - r, cy, cx + r, cy, 0.1), P.sd_segment(cx, cy - r, cx, cy + r, 0.1))
    cv.fill(P.sd_inter(lambda x, y: abs(grid(x, y)) - 0.45, sphere), P.PAPER, alpha=0.35)
    gloss = P.sd_inter(P.sd_circle(cx, cy, r - 1.5), P.sd_ellipse(cx - 3, cy - 11, 14, 8))
    cv.fill(gloss, P.PAPER, alpha=0.28)
    cv.fill(P.sd_ring(cx, cy, r - 0.4, 1.3), P.hexrgb('14487F'), alpha=0.9)
    return cv


def pic_warning():
    cv = on_white(48, 47)
    tri = [(24, 4.0), (45, 41.5), (3, 41.5)]
    shape = lambda x, y, t=P.sd_polygon(tri): t(x, y) - 2.5
    cv.fill(lambda x, y: shape(x, y - 1.0), (0, 0, 0), alpha=0.15)
    cv.fill(shape, P.vgrad(3, 44, P.hexrgb('FFD85C'), P.hexrgb('F0A400')))
    cv.fill(lambda x, y: abs(shape(x, y) + 0.6) - 0.6, P.AMBER_DARK, alpha=0.9)
    ink = P.hexrgb('4A3300')
    cv.fill(P.sd_polygon([(21.6, 15.5), (26.4, 15.5), (25.3, 30.5), (22.7, 30.5)]), ink)
    cv.fill(P.sd_circle(24, 35.7, 2.5), ink)
    return cv


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', required=True, help='folder for the BMP files')
    ap.add_argument('--set', choices=('dialog', 'updater', 'all'), default='all')
    ap.add_argument('--sheet', help='also write a contact sheet of these pictures (PNG)')
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    strips = P.at_scales(rows_strip)
    pictures = [('UPDGLOBE', P.at_scales(lambda: pic_globe().rgb(key=False))),
                ('UPDWARN', P.at_scales(lambda: pic_warning().rgb(key=False)))]
    if args.set in ('dialog', 'all'):
        for percent, rows in strips:
            P.write_bmp(os.path.join(args.out, P.scaled_name('UPDROWS', percent) + '.bmp'), rows)
    if args.set in ('updater', 'all'):
        for name, versions in pictures:
            for percent, rows in versions:
                P.write_bmp(os.path.join(args.out, P.scaled_name(name, percent) + '.bmp'), rows)
    if args.sheet:
        sheet_pictures = [(name, [rows for _, rows in reversed(v)]) for name, v in pictures]
        P.write_png(args.sheet, P.contact_sheet(sheet_pictures, [('UPDROWS', [strips[2][1], strips[0][1]])]))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
