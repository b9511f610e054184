#!/usr/bin/env python3
"""Draws every picture of Tarnix Pro and writes them as BMP files (and the program icon).

    pictures.py --out DIR [--set tnxres|checkboxes|icon|window|setup|all] [--sheet contact-sheet.png]

Four sets: "tnxres", the twelve bitmaps of the image library tnxres.dll, "checkboxes",
the seven 128 x 16 check-box strips compiled into the cleaner, "icon", the program icon
"tarnix.ico" with one picture drawn for each size Windows asks for (16, 24, 32, 48, 256), and
"window", the main window's own pictures compiled into the cleaner: the top bar's four 64 x 32
button strips (the picture, then the same under the mouse), the report tree's 96 x 16 check
strip (unchecked, checked, mixed, then the same under the mouse) and the wait window's 32 x 32
hourglass; "setup", the installer's 164 x 314 welcome and finish picture "welcome.bmp".

Scales: every picture of the image library, the check-box strips and the window's own pictures
are drawn at 100, 150 and 200 % ("NAME.bmp", "NAME_150.bmp", "NAME_200.bmp"); the resources keep
those names, and the window loads the one nearest its DPI (96, 144, 192). The sizes above are the
100 % ones; the others are 1.5 and 2 times them. Everything is drawn here from shapes (signed distance fields, anti-aliased), so a
colour or a size is changed in this file and the build draws the pictures again. Python 3
standard library only.

The image library's pictures are written palettised and run-length encoded (BI_RLE8, exact
where a picture has at most 256 colours, else a median cut that keeps the key colour exact): a
fraction of their 24-bit size; the program draws each into a 24-bit section when it loads it.
The check-box strips and the window's own pictures stay plain 24-bit bitmaps, as the program
loads them.

Transparency: a picture's background is the key colour magenta (its bottom-left pixel, which the
window's image controls and image lists treat as transparent). Anti-aliased edges are blended
against the Windows button-face grey, so they look smooth on the window's light backgrounds
without a pink fringe.
"""

import argparse
import math
import os
import struct
import sys
import zlib

KEY = (255, 0, 255)          # transparent key colour
FACE = (240, 240, 240)       # what partly covered edge pixels are blended against


def hexrgb(s):
    s = s.lstrip('#')
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def grey(c):
    """The colour's luminance as a grey, pulled toward the light side: the disabled look."""
    y = 0.30 * c[0] + 0.59 * c[1] + 0.11 * c[2]
    y = 150 + (y - 150) * 0.45
    return (y, y, y)


# ---------------------------------------------------------------------------------------------
# Signed distance fields, in pixel units; y grows downward as on the screen.

def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_ellipse(cx, cy, rx, ry):
    # Not exact, but close enough near the edge for anti-aliasing at these radii.
    def f(x, y):
        dx, dy = (x - cx) / rx, (y - cy) / ry
        k = math.hypot(dx, dy)
        if k == 0:
            return -min(rx, ry)
        grad = math.hypot(dx / rx, dy / ry)
        return (k - 1.0) * k / max(grad, 1e-6)
    return f


def sd_box(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return f


def sd_segment(ax, ay, bx, by, w):
    """A stroke of width w from a to b with round ends (a capsule)."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def f(x, y):
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - w / 2.0
    return f


def sd_polyline(points, w):
    segs = [sd_segment(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], w)
            for i in range(len(points) - 1)]
    return lambda x, y: min(s(x, y) for s in segs)


def sd_polygon(points):
    n = len(points)

    def f(x, y):
        d = float('inf')
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ll = ex * ex + ey * ey
            t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -d if inside else d
    return f


def sd_arc(cx, cy, r, a0, a1, w):
    """A stroke of width w along the circle (cx, cy, r) from angle a0 to a1 (degrees,
    counter-clockwise on the screen, 0 = right), with round ends."""
    a0r, a1r = math.radians(a0), math.radians(a1)
    span = (a1r - a0r) % (2 * math.pi) or 2 * math.pi
    ends = [(cx + r * math.cos(a), cy - r * math.sin(a)) for a in (a0r, a1r)]

    def f(x, y):
        ang = math.atan2(-(y - cy), x - cx)
        if (ang - a0r) % (2 * math.pi) <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2.0
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w / 2.0
    return f


def sd_union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def sd_cut(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def sd_inter(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def sd_ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2.0


def sd_star4(cx, cy, r, waist):
    """A four-pointed sparkle: points at distance r, waist the inner radius."""
    pts = []
    for k in range(8):
        a = math.pi / 4 * k - math.pi / 2
        rr = r if k % 2 == 0 else waist
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return sd_polygon(pts)


def sd_gear(cx, cy, r_out, r_in, teeth, hole):
    def f(x, y):
        dx, dy = x - cx, y - cy
        a = math.atan2(dy, dx)
        # Flat-topped teeth: a smoothed square wave of the angle.
        s = math.cos(teeth * a)
        s = max(-1.0, min(1.0, s * 2.2))
        rr = (r_out + r_in) / 2.0 + (r_out - r_in) / 2.0 * s
        d = math.hypot(dx, dy) - rr
        return max(d * 0.8, hole - math.hypot(dx, dy))
    return f


# ---------------------------------------------------------------------------------------------
# Paints: a colour, or a function of the pixel position giving one.

def vgrad(y0, y1, c0, c1):
    return lambda x, y: mix(c0, c1, (y - y0) / float(y1 - y0))


def hgrad(x0, x1, c0, c1):
    return lambda x, y: mix(c0, c1, (x - x0) / float(x1 - x0))


def radial(cx, cy, r, c0, c1):
    return lambda x, y: mix(c0, c1, math.hypot(x - cx, y - cy) / r)


# The scale the pictures are drawn at: 1.0, 1.5 or 2.0 for 100, 150 and 200 %. Every picture is
# described in its 100 % pixels; a canvas at another scale has that many times the pixels and
# samples the same shapes at its finer grid, so a larger picture is drawn anew, never stretched.
SCALE = 1.0
SCALES = ((100, 1.0), (150, 1.5), (200, 2.0))


def px(n):
    """A length of 100 % pixels at the scale of now, in whole pixels."""
    return int(round(n * SCALE))


class Canvas:
    """Premultiplied RGBA in floats; shapes are composited over what is there. Sizes, boxes and
    shapes are given in 100 % pixels; the canvas holds them at SCALE."""

    def __init__(self, w, h, scale=None):
        self.k = SCALE if scale is None else scale
        self.w, self.h = int(round(w * self.k)), int(round(h * self.k))
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def fill(self, sdf, paint, alpha=1.0, box=None, soft=1.0):
        sc = self.k
        if box:
            x0, y0, x1, y1 = (v * sc for v in box)
        else:
            x0, y0, x1, y1 = 0, 0, self.w, self.h
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        solid = not callable(paint)
        for y in range(y0, y1):
            for x in range(x0, x1):
                ux, uy = (x + 0.5) / sc, (y + 0.5) / sc
                # Distances come back in 100 % pixels: the edge stays one device pixel soft.
                d = sdf(ux, uy) * sc
                cov = 0.5 - d / soft
                if cov <= 0.0:
                    continue
                a = min(1.0, cov) * alpha
                c = paint if solid else paint(ux, uy)
                p = self.px[y * self.w + x]
                k = 1.0 - a
                p[0] = c[0] * a + p[0] * k
                p[1] = c[1] * a + p[1] * k
                p[2] = c[2] * a + p[2] * k
                p[3] = a + p[3] * k

    def rect(self, x0, y0, x1, y1, colour):
        """A pixel-exact rectangle: pixels x0..x1-1, y0..y1-1 (in 100 % pixels, each edge on
        the device pixel nearest its place)."""
        k = self.k
        x0, y0, x1, y1 = (int(round(v * k)) for v in (x0, y0, x1, y1))
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                p = self.px[y * self.w + x]
                p[0], p[1], p[2], p[3] = colour[0], colour[1], colour[2], 1.0

    def rgb(self, key=True):
        """Rows of (r, g, b): uncovered pixels in the key colour, edges blended against FACE."""
        out = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if key and a < 0.03:
                    row.append(KEY)
                    continue
                k = 1.0 - a
                row.append(tuple(int(round(max(0.0, min(255.0, v + f * k)))) for v, f in zip((r, g, b), FACE)))
            out.append(row)
        return out


def blit(dst, src, ox, oy):
    for y, row in enumerate(src):
        for x, c in enumerate(row):
            dst[oy + y][ox + x] = c


def empty_rows(w, h, colour=KEY):
    return [[colour] * w for _ in range(h)]


# ---------------------------------------------------------------------------------------------
# The product's lettering: a geometric sans built from strokes.

def glyph_strokes(ch, x, base, xh, cap, w):
    """Stroke fields of one letter with its left edge at x and its baseline at base;
    returns (fields, advance)."""
    r = xh / 2.0
    h = w / 2.0
    if ch == 'T':
        half = cap * 0.36
        return [sd_segment(x + h, base - cap + h, x + 2 * half - h, base - cap + h, w),
                sd_segment(x + half, base - cap + h, x + half, base, w)], 2 * half + w * 0.35
    if ch == 'a':
        cx = x + r
        return [sd_ring(cx, base - r, r - h, w), sd_segment(cx + r - h, base - xh + h, cx + r - h, base, w)], 2 * r + w * 0.8
    if ch == 'r':
        sx = x + h
        rr = r * 0.95
        return [sd_segment(sx, base - xh + h, sx, base, w),
                sd_arc(sx + rr, base - xh + rr + h * 0.2, rr - h * 0.2, 70, 180, w)], rr * 1.55 + w
    if ch == 'n':
        sx = x + h
        rr = r * 0.9
        cy = base - xh + rr
        return [sd_segment(sx, base - xh + h, sx, base, w),
                sd_arc(sx + rr - h * 0.3, cy + h * 0.3, rr - h * 0.3, 0, 180, w),
                sd_segment(sx + 2 * rr - h * 0.6, cy + h * 0.3, sx + 2 * rr - h * 0.6, base, w)], 2 * rr + w * 1.4
    if ch == 'i':
        sx = x + h
        return [sd_segment(sx, base - xh + h, sx, base, w),
                sd_circle(sx, base - xh - w * 1.1, w * 0.62)], w * 1.9
    if ch == 'x':
        xw = xh * 0.9
        return [sd_segment(x + h, base - xh + h, x + xw - h, base, w),
                sd_segment(x + h, base, x + xw - h, base - xh + h, w)], xw + w * 0.6
    if ch == 'P':
        sx = x + h
        bowl = cap * 0.3
        top, mid = base - cap + h, base - cap + 2 * bowl - h
        bx = sx + bowl * 0.8
        return [sd_segment(sx, top, sx, base, w),
                sd_segment(sx, top, bx, top, w), sd_segment(sx, mid, bx, mid, w),
                sd_arc(bx, (top + mid) / 2.0, (mid - top) / 2.0, -90, 90, w)], bowl * 0.8 + (mid - top) / 2.0 + w * 1.6
    if ch == 'o':
        return [sd_ring(x + r, base - r, r - h, w)], 2 * r + w * 0.8
    if ch == ' ':
        return [], xh * 0.45
    raise ValueError('no glyph for %r' % ch)


def draw_text(cv, text, x, base, xh, cap, w, paint):
    for ch in text:
        fields, adv = glyph_strokes(ch, x, base, xh, cap, w)
        for f in fields:
            cv.fill(f, paint, box=(x - w, base - cap - w * 2, x + adv + w * 2, base + w))
        x += adv
    return x


def text_width(text, xh, cap, w):
    x = 0.0
    for ch in text:
        x += glyph_strokes(ch, 0, 0, xh, cap, w)[1]
    return x


# ---------------------------------------------------------------------------------------------
# Colours of the product.

NAVY = hexrgb('1E3A5F')
BLUE = hexrgb('2B78D0')
BLUE_LIGHT = hexrgb('5AA9F0')
GREEN = hexrgb('3BAA3B')
GREEN_DARK = hexrgb('237A23')
AMBER = hexrgb('F5B316')
AMBER_DARK = hexrgb('B77C00')
RED = hexrgb('D9342B')
RED_DARK = hexrgb('9E1C15')
PAPER = hexrgb('FFFFFF')
STEEL = hexrgb('8497AD')


def emblem(cv, ox, oy, s):
    """The product's mark: a blue tile with sparkles, s pixels square at (ox, oy)."""
    rad = s * 0.22
    cv.fill(sd_box(ox + 0.5, oy + 0.5, ox + s - 0.5, oy + s - 0.5, rad), vgrad(oy, oy + s, BLUE_LIGHT, darken(BLUE, 0.15)))
    # Gloss over the upper half.
    gloss = sd_inter(sd_box(ox + 1.5, oy + 1.5, ox + s - 1.5, oy + s - 1.5, rad - 1),
                     sd_ellipse(ox + s * 0.5, oy - s * 0.18, s * 0.85, s * 0.62))
    cv.fill(gloss, (255, 255, 255), alpha=0.22)
    ring = sd_cut(sd_box(ox + 0.5, oy + 0.5, ox + s - 0.5, oy + s - 0.5, rad),
                  sd_box(ox + 1.5, oy + 1.5, ox + s - 1.5, oy + s - 1.5, rad - 1))
    cv.fill(ring, darken(BLUE, 0.35), alpha=0.8)
    cv.fill(sd_star4(ox + s * 0.42, oy + s * 0.57, s * 0.30, s * 0.075), PAPER)
    cv.fill(sd_star4(ox + s * 0.73, oy + s * 0.27, s * 0.15, s * 0.04), PAPER, alpha=0.95)
    cv.fill(sd_star4(ox + s * 0.74, oy + s * 0.74, s * 0.09, s * 0.025), PAPER, alpha=0.85)


# ---------------------------------------------------------------------------------------------
# The twelve pictures of the image library.

def pic_mainlogo():
    xh, cap, sw = 19.0, 28.0, 4.6
    gap = 7.0
    name_w = text_width('Tarnix', xh, cap, sw) + gap + text_width('Pro', xh, cap, sw)
    left = 56.0
    w, h = int(math.ceil(left + name_w + 6)), 52
    cv = Canvas(w, h)
    emblem(cv, 2, 4, 44)
    base = 38.0
    x = draw_text(cv, 'Tarnix', left, base, xh, cap, sw, vgrad(base - cap, base, hexrgb('2A4D7A'), NAVY))
    draw_text(cv, 'Pro', x + gap, base, xh, cap, sw, vgrad(base - cap, base, hexrgb('4CC24C'), GREEN_DARK))
    # A thin rule under the name, fading out to the right.
    cv.fill(sd_box(left, 44, w - 4, 45.4, 0.7), hgrad(left, w - 4, BLUE, FACE), alpha=0.9)
    return cv


def pic_mainicon():
    cv = Canvas(48, 48)
    emblem(cv, 1, 1, 46)
    return cv


def pic_infosmall():
    cv = Canvas(16, 16)
    cv.fill(sd_circle(8, 8, 7.3), vgrad(1, 15, BLUE_LIGHT, darken(BLUE, 0.1)))
    cv.fill(sd_ring(8, 8, 6.9, 0.9), darken(BLUE, 0.35), alpha=0.8)
    cv.fill(sd_circle(8, 4.6, 1.25), PAPER)
    cv.fill(sd_box(7.0, 6.8, 9.0, 12.4, 0.4), PAPER)
    return cv


def pic_globesmall():
    cv = Canvas(16, 16)
    sphere = sd_circle(8, 8, 7.3)
    cv.fill(sphere, radial(5.5, 5.0, 11.0, hexrgb('7CC4F5'), hexrgb('1B62B5')))
    land = sd_union(sd_polygon([(3.2, 4.5), (6.5, 3.0), (8.0, 5.0), (6.5, 7.0), (7.5, 9.5), (5.5, 11.5), (3.8, 8.5)]),
                    sd_polygon([(9.5, 8.0), (12.8, 7.0), (13.8, 10.0), (11.0, 13.2), (9.8, 11.0)]))
    cv.fill(sd_inter(land, sphere), hexrgb('4DB34D'), alpha=0.9)
    lines = sd_union(sd_ellipse(8, 8, 3.2, 7.0), sd_segment(1.2, 8, 14.8, 8, 0.1),
                     sd_segment(8, 0.8, 8, 15.2, 0.1))
    cv.fill(sd_inter(lambda x, y: abs(lines(x, y)) - 0.35, sphere), PAPER, alpha=0.55)
    cv.fill(sd_ring(8, 8, 6.9, 0.9), hexrgb('14487F'), alpha=0.9)
    return cv


def pic_mainopts():
    cv = Canvas(48, 48)
    big = sd_gear(20, 22, 17.0, 13.0, 8, 5.5)
    cv.fill(big, vgrad(4, 40, hexrgb('A9B8C9'), hexrgb('5C6F86')))
    cv.fill(lambda x, y: abs(big(x, y) + 0.5) - 0.6, hexrgb('3F4E61'), alpha=0.9)
    cv.fill(sd_ring(20, 22, 9.0, 1.6), hexrgb('D7DFE8'), alpha=0.7)
    small = sd_gear(36, 36, 10.0, 7.6, 6, 3.2)
    cv.fill(small, vgrad(26, 46, hexrgb('FFC84A'), hexrgb('E08A00')))
    cv.fill(lambda x, y: abs(small(x, y) + 0.5) - 0.55, hexrgb('9A5C00'), alpha=0.9)
    return cv


def pic_scanopts():
    cv = Canvas(48, 48)
    page = sd_polygon([(6, 3), (28, 3), (36, 11), (36, 44), (6, 44)])
    cv.fill(page, vgrad(3, 44, PAPER, hexrgb('E6EBF0')))
    cv.fill(lambda x, y: abs(page(x, y) + 0.5) - 0.5, hexrgb('7E8C9A'))
    cv.fill(sd_polygon([(28, 3), (28, 11), (36, 11)]), hexrgb('C9D2DC'))
    cv.fill(sd_polyline([(28, 3.5), (28, 11), (35.5, 11)], 1.0), hexrgb('7E8C9A'))
    for i, ln in enumerate((16, 26, 20, 24, 14)):
        yy = 16 + i * 5
        cv.fill(sd_box(10, yy, 10 + ln, yy + 1.6, 0.6), hexrgb('9DB0C4'))
    # Magnifier over the lower right.
    cv.fill(sd_segment(36, 36, 44, 44, 5.2), vgrad(34, 46, hexrgb('6B4A2E'), hexrgb('3A2614')))
    cv.fill(sd_circle(28, 28, 10.2), hexrgb('BFE3FF'), alpha=0.55)
    cv.fill(sd_inter(sd_circle(28, 28, 9.0), sd_circle(24.5, 24.0, 7.0)), PAPER, alpha=0.45)
    cv.fill(sd_ring(28, 28, 10.2, 2.8), vgrad(17, 39, hexrgb('4F97E0'), hexrgb('1D4F91')))
    return cv


def pic_appsopts():
    cv = Canvas(48, 48)
    win = sd_box(3.5, 5.5, 44.5, 42.5, 3.0)
    cv.fill(sd_box(4.5, 7.5, 45.5, 44.5, 3.0), (0, 0, 0), alpha=0.18)
    cv.fill(win, PAPER)
    cv.fill(sd_inter(win, sd_box(0, 0, 48, 13, 0)), vgrad(5, 13, BLUE_LIGHT, BLUE))
    cv.fill(lambda x, y: abs(win(x, y) + 0.5) - 0.5, hexrgb('2A5C96'))
    for i, c in enumerate(('FFFFFF', 'FFFFFF', 'FFFFFF')):
        cv.fill(sd_circle(34 + i * 3.6, 9.3, 1.2), hexrgb(c), alpha=0.9)
    tiles = [('E4533F', 8.5, 17.5), ('44B04A', 25.5, 17.5), ('2F86DB', 8.5, 30.0), ('F2B21F', 25.5, 30.0)]
    for c, tx, ty in tiles:
        col = hexrgb(c)
        cv.fill(sd_box(tx, ty, tx + 14, ty + 10, 2.2), vgrad(ty, ty + 10, lighten(col, 0.25), darken(col, 0.1)))
    return cv


def bin_body(cv, full):
    top_y, bot_y = 24.0, 91.0
    tl, tr, bl, br = 8.0, 67.0, 15.0, 60.0
    body = sd_polygon([(tl, top_y), (tr, top_y), (br, bot_y - 3), (bl, bot_y - 3)])
    base = sd_box(bl + 1, bot_y - 8, br - 1, bot_y, 3.5)
    shape = sd_union(body, base)
    # Shadow on the floor.
    cv.fill(sd_ellipse(37.5, 92.0, 26, 2.6), (0, 0, 0), alpha=0.22)
    # Cylindrical shading from left to right.
    def shade(x, y):
        t = (x - tl) / (tr - tl)
        light = 1.0 - abs(t - 0.38) * 1.5
        return mix(hexrgb('8FA7BF'), hexrgb('E9F1F8'), light)
    cv.fill(shape, shade)
    # Ribs.
    for i in range(1, 6):
        t = i / 6.0
        xt = tl + 4 + (tr - tl - 8) * t
        xb = bl + 3 + (br - bl - 6) * t
        cv.fill(sd_segment(xt, top_y + 7, xb, bot_y - 11, 1.3), hexrgb('7D93AA'), alpha=0.75)
        cv.fill(sd_segment(xt + 1.2, top_y + 7, xb + 1.0, bot_y - 11, 0.8), PAPER, alpha=0.45)
    cv.fill(lambda x, y: abs(shape(x, y) + 0.5) - 0.6, hexrgb('4F6680'))
    # The rim: an ellipse whose inside is dark when the bin is empty.
    rim = sd_ellipse(37.5, top_y, 31.0, 6.5)
    cv.fill(rim, hexrgb('C9D6E3'))
    inner = sd_ellipse(37.5, top_y + 0.6, 27.5, 4.6)
    cv.fill(inner, vgrad(top_y - 5, top_y + 5, hexrgb('3A4A5C'), hexrgb('6E8296')))
    cv.fill(lambda x, y: abs(rim(x, y) + 0.4) - 0.55, hexrgb('4F6680'))
    return rim, inner


def recycle_mark(cv, cx, cy, r, colour):
    """Three chasing arrows on a circle, the recycling sign simplified for small sizes."""
    for k in range(3):
        a0 = 90 + k * 120 + 18
        a1 = a0 + 78
        cv.fill(sd_arc(cx, cy, r, a0, a1, r * 0.42), colour)
        ah = math.radians(a1 + 6)
        tip = (cx + r * math.cos(ah + 0.30), cy - r * math.sin(ah + 0.30))
        b1 = (cx + (r + r * 0.55) * math.cos(ah - 0.05), cy - (r + r * 0.55) * math.sin(ah - 0.05))
        b2 = (cx + (r - r * 0.55) * math.cos(ah - 0.05), cy - (r - r * 0.55) * math.sin(ah - 0.05))
        cv.fill(sd_polygon([tip, b1, b2]), colour)


def pic_rbin(full):
    cv = Canvas(75, 95)
    if full:
        # Paper behind the rim first, so that the rim's front edge covers its foot.
        sheets = [
            ([(14, 22), (20, 4), (36, 8), (32, 26)], hexrgb('FFFFFF')),
            ([(38, 24), (44, 2), (62, 9), (56, 26)], hexrgb('FFF6D8')),
        ]
    rim, inner = bin_body(cv, full)
    if full:
        for pts, col in sheets:
            poly = sd_polygon(pts)
            cv.fill(poly, vgrad(0, 26, col, darken(col, 0.08)))
            cv.fill(lambda x, y, p=poly: abs(p(x, y) + 0.4) - 0.5, hexrgb('8A8F96'))
        cv.fill(sd_segment(22, 10, 32, 13, 0.9), hexrgb('7FA7D8'), alpha=0.8)
        cv.fill(sd_segment(21, 14, 31, 17, 0.9), hexrgb('7FA7D8'), alpha=0.8)
        cv.fill(sd_segment(46, 8, 57, 12, 0.9), hexrgb('D08A8A'), alpha=0.7)
        # Crumpled balls of paper.
        for bx, by, br, col in ((26, 21, 8.0, 'F4F4F4'), (47, 20, 8.5, 'E9EEF4'), (37, 15, 7.0, 'FFFFFF')):
            c = hexrgb(col)
            ball = sd_polygon([(bx + br * (0.85 + 0.15 * math.sin(k * 2.7)) * math.cos(k * math.pi / 5),
                                by + br * (0.85 + 0.15 * math.sin(k * 2.7)) * math.sin(k * math.pi / 5) * 0.9)
                               for k in range(10)])
            cv.fill(ball, radial(bx - br * 0.35, by - br * 0.35, br * 1.8, c, darken(c, 0.22)))
            cv.fill(lambda x, y, b=ball: abs(b(x, y) + 0.4) - 0.5, hexrgb('8A8F96'))
            cv.fill(sd_polyline([(bx - br * 0.5, by), (bx - br * 0.1, by - br * 0.3), (bx + br * 0.3, by + br * 0.1)], 0.8),
                    hexrgb('A0A6AD'), alpha=0.8)
        # The front half of the rim again, over the paper.
        front = sd_inter(lambda x, y: abs(rim(x, y) + 1.2) - 1.2, lambda x, y: 24.0 - y)
        cv.fill(front, hexrgb('C9D6E3'))
        cv.fill(sd_inter(lambda x, y: abs(rim(x, y) + 0.4) - 0.55, lambda x, y: 23.5 - y), hexrgb('4F6680'))
    recycle_mark(cv, 37.5, 58.0, 9.0, hexrgb('3BAA3B') if full else hexrgb('6FA86F'))
    return cv


def status_circle(cv, c0, c1, edge):
    cv.fill(sd_circle(24, 25, 21.5), (0, 0, 0), alpha=0.18)
    cv.fill(sd_circle(24, 24, 21.5), vgrad(3, 45, c0, c1))
    cv.fill(sd_inter(sd_circle(24, 24, 20), sd_ellipse(24, 10, 17, 11)), (255, 255, 255), alpha=0.25)
    cv.fill(sd_ring(24, 24, 21.0, 1.2), edge, alpha=0.9)


def pic_esok():
    cv = Canvas(48, 48)
    status_circle(cv, hexrgb('6BD36B'), hexrgb('2C952C'), GREEN_DARK)
    cv.fill(sd_polyline([(13.5, 24.5), (21, 32), (35, 16)], 5.6), PAPER)
    return cv


def pic_eswarning():
    cv = Canvas(48, 48)
    tri = [(24, 4.5), (45, 42), (3, 42)]
    shape = lambda x, y, t=sd_polygon(tri): t(x, y) - 2.5
    cv.fill(lambda x, y: shape(x, y - 1.0), (0, 0, 0), alpha=0.18)
    cv.fill(shape, vgrad(3, 44, hexrgb('FFD85C'), hexrgb('F0A400')))
    cv.fill(lambda x, y: abs(shape(x, y) + 0.6) - 0.6, AMBER_DARK, alpha=0.9)
    ink = hexrgb('4A3300')
    cv.fill(sd_polygon([(21.6, 16), (26.4, 16), (25.3, 31), (22.7, 31)]), ink)
    cv.fill(sd_circle(24, 36.2, 2.5), ink)
    return cv


def pic_eserror():
    cv = Canvas(48, 48)
    status_circle(cv, hexrgb('F26A62'), hexrgb('C0211A'), RED_DARK)
    cv.fill(sd_segment(16, 16, 32, 32, 5.6), PAPER)
    cv.fill(sd_segment(32, 16, 16, 32, 5.6), PAPER)
    return cv


TNXRES = [
    ('MAINLOGO', pic_mainlogo),
    ('MAINICON', pic_mainicon),
    ('INFOSMALL', pic_infosmall),
    ('GLOBESMALL', pic_globesmall),
    ('MAINOPTS', pic_mainopts),
    ('SCANOPTS', pic_scanopts),
    ('APPSOPTS', pic_appsopts),
    ('RBINEMPTY', lambda: pic_rbin(False)),
    ('RBINFULL', lambda: pic_rbin(True)),
    ('ESOK', pic_esok),
    ('ESWARNING', pic_eswarning),
    ('ESERROR', pic_eserror),
]


# ---------------------------------------------------------------------------------------------
# The program icon: the emblem drawn anew for each size, so the small ones stay crisp instead of
# being shrunk from the large one. Small sizes keep the tile on whole pixels and drop the
# details that would only blur.

ICON_SIZES = (16, 24, 32, 48, 256)


def icon_emblem(s):
    # The icon's sizes are device pixels already: Windows picks the one for its scale.
    cv = Canvas(s, s, scale=1.0)
    if s >= 48:
        m = 1 if s == 48 else s // 32
        emblem(cv, m, m, s - 2 * m)
        return cv
    rad = {16: 3.0, 24: 4.5, 32: 6.5}[s]
    cv.fill(sd_box(0.5, 0.5, s - 0.5, s - 0.5, rad), vgrad(0, s, BLUE_LIGHT, darken(BLUE, 0.15)))
    if s >= 24:
        gloss = sd_inter(sd_box(1.5, 1.5, s - 1.5, s - 1.5, rad - 1), sd_ellipse(s * 0.5, -s * 0.18, s * 0.85, s * 0.62))
        cv.fill(gloss, (255, 255, 255), alpha=0.2)
    ring = sd_cut(sd_box(0.5, 0.5, s - 0.5, s - 0.5, rad), sd_box(1.5, 1.5, s - 1.5, s - 1.5, rad - 1))
    cv.fill(ring, darken(BLUE, 0.35), alpha=0.85)
    # The main sparkle on the pixel grid; the second from 24 pixels, the third from 32.
    big = {16: (7.0, 9.0, 5.6, 1.5), 24: (10.0, 13.5, 7.6, 1.9), 32: (13.5, 18.0, 9.8, 2.5)}[s]
    cv.fill(sd_star4(big[0], big[1], big[2], big[3]), PAPER)
    if s >= 24:
        cv.fill(sd_star4(s * 0.73, s * 0.28, s * 0.16, max(1.0, s * 0.045)), PAPER, alpha=0.95)
    if s >= 32:
        cv.fill(sd_star4(s * 0.74, s * 0.74, s * 0.10, 1.0), PAPER, alpha=0.85)
    if s == 16:
        cv.fill(sd_star4(12.0, 4.5, 2.6, 0.9), PAPER, alpha=0.95)
    return cv


def rgba_rows(cv):
    """Rows of straight (not premultiplied) RGBA bytes."""
    out = []
    for y in range(cv.h):
        row = []
        for x in range(cv.w):
            r, g, b, a = cv.px[y * cv.w + x]
            if a <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            row.append(tuple(int(round(max(0.0, min(255.0, v)))) for v in (r / a, g / a, b / a, a * 255.0)))
        out.append(row)
    return out


def png_rgba(rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for c in row:
            raw += bytes(c)

    def chunk(tag, body):
        return struct.pack('>I', len(body)) + tag + body + struct.pack('>I', zlib.crc32(tag + body) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def icon_dib(rows):
    """One icon image as Windows reads it: a 32-bit bottom-up DIB of twice the height (colour
    and mask), then the 1-bit mask that marks the fully transparent pixels."""
    h, w = len(rows), len(rows[0])
    colour = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def write_ico(path, images):
    """images: (size, rows) pairs; 256 is stored as PNG, as Windows expects of that size."""
    blobs = [png_rgba(rows) if size >= 256 else icon_dib(rows) for size, rows in images]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _), blob in zip(images, blobs):
        dim = 0 if size >= 256 else size
        data += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(data + b''.join(blobs))


def icon_on_face(rows):
    return [[tuple(int(round(c[i] * c[3] / 255.0 + FACE[i] * (1 - c[3] / 255.0))) for i in range(3)) for c in row]
            for row in rows]


# ---------------------------------------------------------------------------------------------
# Check-box strips: eight 16 x 16 frames each, in this order.

FRAMES = [  # (checked, state)
    (True, 'normal'), (True, 'hot'), (True, 'pressed'), (True, 'disabled'),
    (False, 'normal'), (False, 'hot'), (False, 'pressed'), (False, 'disabled'),
]


def tone(c, state):
    """A colour as the frame's state shows it: brighter under the mouse, darker pressed, grey disabled."""
    if state == 'hot':
        return lighten(c, 0.28)
    if state == 'pressed':
        return darken(c, 0.18)
    if state == 'disabled':
        return grey(c)
    return c


TICK = [(4.3, 8.2), (6.9, 10.8), (11.8, 5.0)]


def cb_advance(cv, checked, state):
    base = GREEN if checked else RED
    c = tone(base, state)
    cv.fill(sd_circle(8, 8, 6.8), radial(6.0, 5.5, 9.5, lighten(c, 0.45), darken(c, 0.15)))
    cv.fill(sd_ring(8, 8, 6.5, 1.0), darken(c, 0.35), alpha=0.9)
    mark = (255, 255, 255) if state != 'disabled' else (245, 245, 245)
    if checked:
        cv.fill(sd_polyline([(4.9, 8.1), (7.1, 10.3), (11.2, 5.8)], 1.9), mark)
    else:
        cv.fill(sd_segment(5.5, 5.5, 10.5, 10.5, 1.8), mark)
        cv.fill(sd_segment(10.5, 5.5, 5.5, 10.5, 1.8), mark)


def box_frame(cv, border, fill, x0=1, y0=1, x1=14, y1=14, width=1):
    cv.rect(x0, y0, x1, y1, border)
    cv.rect(x0 + width, y0 + width, x1 - width, y1 - width, fill)


def interior(state, normal=(255, 255, 255)):
    return {'normal': normal, 'hot': lighten(hexrgb('DCEBFA'), 0.4), 'pressed': hexrgb('D4D4D4'),
            'disabled': hexrgb('F0F0F0')}[state]


def ink(state, c=(0, 0, 0)):
    return hexrgb('A0A0A0') if state == 'disabled' else (lighten(c, 0.2) if state == 'hot' else c)


def cb_cross(cv, checked, state):
    border = hexrgb('A0A0A0') if state == 'disabled' else (hexrgb('404040') if state == 'hot' else (0, 0, 0))
    box_frame(cv, border, interior(state))
    if checked:
        c = ink(state)
        cv.fill(sd_segment(4.5, 4.5, 10.5, 10.5, 1.7), c)
        cv.fill(sd_segment(10.5, 4.5, 4.5, 10.5, 1.7), c)


def cb_flat(cv, checked, state):
    border = hexrgb('A0A0A0') if state == 'disabled' else (hexrgb('303030') if state == 'hot' else (0, 0, 0))
    box_frame(cv, border, interior(state), width=2)
    if checked:
        cv.fill(sd_polyline([(4.6, 7.6), (6.7, 9.8), (10.6, 5.2)], 1.8), ink(state))


def cb_normal(cv, checked, state):
    # The classic sunken box: grey and white outside, dark grey and light grey inside.
    outer_tl, outer_br = hexrgb('808080'), (255, 255, 255)
    inner_tl, inner_br = hexrgb('404040'), hexrgb('D4D0C8')
    if state == 'hot':
        inner_tl = hexrgb('606060')
    if state == 'disabled':
        outer_tl, inner_tl = hexrgb('B4B4B4'), hexrgb('909090')
    cv.rect(1, 1, 14, 14, outer_br)
    cv.rect(1, 1, 13, 13, outer_tl)
    cv.rect(2, 2, 13, 13, inner_br)
    cv.rect(2, 2, 12, 12, inner_tl)
    fill = {'normal': (255, 255, 255), 'hot': (255, 255, 255), 'pressed': hexrgb('D4D0C8'),
            'disabled': hexrgb('D4D0C8')}[state]
    cv.rect(3, 3, 12, 12, fill)
    if checked:
        c = hexrgb('808080') if state == 'disabled' else (hexrgb('202060') if state == 'hot' else (0, 0, 0))
        for dx, dy in ((4, 6), (5, 7), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4)):
            cv.rect(dx, dy, dx + 1, dy + 3, c)


def cb_tick(cv, checked, state):
    border = tone(hexrgb('1F2F4F'), state)
    box_frame(cv, border, interior(state))
    if checked:
        c = tone(hexrgb('15233C'), state) if state != 'hot' else hexrgb('2B5BA8')
        cv.fill(sd_polyline([(3.8, 7.4), (6.5, 10.6), (13.2, 2.6)], 2.1), c)


def cb_vista(cv, checked, state):
    border = {'normal': hexrgb('8E8F8F'), 'hot': hexrgb('3C7FB1'), 'pressed': hexrgb('2C628B'),
              'disabled': hexrgb('C4C4C4')}[state]
    cv.rect(1, 1, 14, 14, border)
    top, bot = {'normal': (hexrgb('E8F3FC'), hexrgb('B9D9F3')), 'hot': (hexrgb('F2FAFF'), hexrgb('CBE8FD')),
                'pressed': (hexrgb('C8E2F7'), hexrgb('8FC1EA')), 'disabled': (hexrgb('F4F4F4'), hexrgb('E2E2E2'))}[state]
    cv.fill(sd_box(2, 2, 13, 13), vgrad(2, 13, top, bot))
    cv.rect(2, 2, 13, 3, lighten(top, 0.5))
    if checked:
        c = {'normal': hexrgb('1C5E9E'), 'hot': hexrgb('2A7BD0'), 'pressed': hexrgb('164C80'),
             'disabled': hexrgb('A0A8B0')}[state]
        cv.fill(sd_polyline([(4.4, 7.6), (6.8, 10.0), (10.8, 4.8)], 2.0), c)


def cb_xp(cv, checked, state):
    border = hexrgb('CAC8BB') if state == 'disabled' else hexrgb('1C5180')
    cv.rect(1, 1, 14, 14, border)
    top, bot = ((hexrgb('FFFFFF'), hexrgb('FFFFFF')) if state == 'disabled' else
                (hexrgb('B0B0A7'), hexrgb('F5F4EA')) if state == 'pressed' else
                (hexrgb('DCDCD7'), hexrgb('FFFFFF')))
    cv.fill(sd_box(2, 2, 13, 13), vgrad(13, 2, top, bot) if state != 'disabled' else top)
    if state == 'hot':
        # The orange glow inside the border.
        cv.rect(2, 2, 13, 13, hexrgb('F8B330'))
        cv.rect(3, 3, 12, 12, hexrgb('FCE6A8'))
        cv.fill(sd_box(4, 4, 11, 11), vgrad(4, 11, hexrgb('FFFFFF'), hexrgb('F8F3E2')))
    if checked:
        c = {'normal': hexrgb('21A121'), 'hot': hexrgb('21A121'), 'pressed': hexrgb('1A8C1A'),
             'disabled': hexrgb('CAC8BB')}[state]
        for dx, dy in ((4, 6), (5, 7), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4)):
            cv.rect(dx, dy, dx + 1, dy + 3, c)


CHECKBOXES = [
    ('ADVANCE', cb_advance),
    ('CROSS', cb_cross),
    ('FLAT', cb_flat),
    ('NORMAL', cb_normal),
    ('TICK', cb_tick),
    ('VISTA', cb_vista),
    ('XP', cb_xp),
]


def strip(draw):
    rows = empty_rows(8 * px(16), px(16))
    for i, (checked, state) in enumerate(FRAMES):
        cv = Canvas(16, 16)
        draw(cv, checked, state)
        frame = cv.rgb()
        # The glyph's transparent colour is its bottom-left pixel: keep it the key colour.
        frame[-1][0] = KEY
        blit(rows, frame, i * px(16), 0)
    return rows


# ---------------------------------------------------------------------------------------------
# The main window's own pictures: top-bar buttons, the report's check boxes, the wait picture.

def hot_variant(draw):
    """A 64 x 32 strip: the picture, then the same a little brighter on a light blue plate with a
    blue rim, which shows on the white bar (a pale glow did not)."""
    rows = empty_rows(2 * px(32), px(32))
    for i, hot in enumerate((False, True)):
        cv = Canvas(32, 32)
        if hot:
            plate = sd_box(0.5, 0.5, 31.5, 31.5, 4.0)
            cv.fill(plate, vgrad(0, 32, hexrgb('EAF4FD'), hexrgb('BCDCF6')))
            cv.fill(lambda x, y: abs(plate(x, y) + 0.5) - 0.55, hexrgb('5C9BD8'))
        draw(cv, hot)
        frame = cv.rgb()
        frame[-1][0] = KEY
        blit(rows, frame, i * px(32), 0)
    return rows


def tb_home(cv, hot):
    roof = sd_polygon([(16, 3.5), (30, 16), (26.5, 16), (16, 6.8), (5.5, 16), (2, 16)])
    house = sd_polygon([(6.5, 15), (16, 6.8), (25.5, 15), (25.5, 28.5), (6.5, 28.5)])
    wall0, wall1 = (hexrgb('FFFFFF'), hexrgb('DDE6EF')) if not hot else (hexrgb('FFFFFF'), hexrgb('EAF2FA'))
    cv.fill(house, vgrad(7, 29, wall0, wall1))
    cv.fill(lambda x, y: abs(house(x, y) + 0.5) - 0.55, hexrgb('6A7C90'))
    cv.fill(sd_box(13, 19, 19, 28.5, 0.8), vgrad(19, 29, lighten(BLUE, 0.2 if hot else 0.0), darken(BLUE, 0.2)))
    cv.fill(sd_box(21, 8, 24, 14, 0.3), hexrgb('8C4A2F'))
    cv.fill(roof, vgrad(3, 16, hexrgb('F0604F') if hot else hexrgb('E4533F'), hexrgb('A8291C')))


def tb_scan(cv, hot):
    disk = sd_box(3.5, 7.5, 22.5, 26.5, 3.0)
    cv.fill(disk, vgrad(7, 27, hexrgb('C9D3DE'), hexrgb('7D8EA2')))
    cv.fill(lambda x, y: abs(disk(x, y) + 0.5) - 0.55, hexrgb('4F5F72'))
    cv.fill(sd_box(6.5, 21, 19.5, 23.5, 0.8), hexrgb('3F4E61'), alpha=0.7)
    cv.fill(sd_circle(17.5, 22.2, 0.9), GREEN if not hot else hexrgb('5BDA5B'))
    cv.fill(sd_segment(23.5, 23.5, 29, 29, 4.2), vgrad(22, 30, hexrgb('6B4A2E'), hexrgb('3A2614')))
    cv.fill(sd_circle(18, 18, 8.0), hexrgb('BFE3FF'), alpha=0.6)
    cv.fill(sd_inter(sd_circle(18, 18, 7.0), sd_circle(15.5, 15.0, 5.2)), PAPER, alpha=0.5)
    cv.fill(sd_ring(18, 18, 8.0, 2.4), vgrad(9, 27, lighten(BLUE, 0.25 if hot else 0.1), darken(BLUE, 0.3)))
    cv.fill(sd_star4(8.5, 5.5, 4.2 if hot else 3.6, 1.0), AMBER)


def tb_settings(cv, hot):
    big = sd_gear(15, 15, 12.5, 9.4, 8, 4.0)
    cv.fill(big, vgrad(2, 28, hexrgb('B9C6D5') if hot else hexrgb('A9B8C9'), hexrgb('5C6F86')))
    cv.fill(lambda x, y: abs(big(x, y) + 0.5) - 0.55, hexrgb('3F4E61'), alpha=0.9)
    cv.fill(sd_ring(15, 15, 6.6, 1.3), hexrgb('D7DFE8'), alpha=0.7)
    small = sd_gear(25, 25, 6.6, 4.8, 6, 2.0)
    cv.fill(small, vgrad(18, 31, hexrgb('FFD46A') if hot else hexrgb('FFC84A'), hexrgb('E08A00')))
    cv.fill(lambda x, y: abs(small(x, y) + 0.5) - 0.5, hexrgb('9A5C00'), alpha=0.9)


def tb_help(cv, hot):
    cv.fill(sd_circle(16, 17, 13.5), (0, 0, 0), alpha=0.15)
    cv.fill(sd_circle(16, 16, 13.5), vgrad(2, 30, lighten(BLUE_LIGHT, 0.2 if hot else 0.0), darken(BLUE, 0.15)))
    cv.fill(sd_inter(sd_circle(16, 16, 12.5), sd_ellipse(16, 7, 11, 7)), (255, 255, 255), alpha=0.25)
    cv.fill(sd_ring(16, 16, 13.1, 1.0), darken(BLUE, 0.35), alpha=0.85)
    cv.fill(sd_arc(16, 12.5, 4.6, -60, 180, 3.2), PAPER)
    cv.fill(sd_segment(18.3, 16.5, 16, 18.6, 3.2), PAPER)
    cv.fill(sd_segment(16, 18.6, 16, 19.8, 3.2), PAPER)
    cv.fill(sd_circle(16, 24.2, 2.0), PAPER)


def vt_checks():
    """96 x 16: unchecked, checked, mixed, then the same under the mouse, in the Vista look."""
    rows = empty_rows(6 * px(16), px(16))
    for i, (mark, state) in enumerate((('none', 'normal'), ('tick', 'normal'), ('mixed', 'normal'),
                                        ('none', 'hot'), ('tick', 'hot'), ('mixed', 'hot'))):
        cv = Canvas(16, 16)
        cb_vista(cv, mark == 'tick', state)
        if mark == 'mixed':
            cv.fill(sd_box(4.5, 4.5, 11.5, 11.5, 0.6), vgrad(4, 12, hexrgb('4C9BE0'), hexrgb('1C5E9E')))
        frame = cv.rgb()
        frame[-1][0] = KEY
        blit(rows, frame, i * px(16), 0)
    return rows


def pic_action():
    cv = Canvas(32, 32)
    frame = hexrgb('8C4A2F')
    glass = sd_union(sd_polygon([(9, 5), (23, 5), (17.2, 16), (23, 27), (9, 27), (14.8, 16)]))
    cv.fill(glass, vgrad(5, 27, hexrgb('E9F5FF'), hexrgb('BFDDF5')), alpha=0.9)
    cv.fill(lambda x, y: abs(glass(x, y) + 0.4) - 0.5, hexrgb('6D8CA8'))
    cv.fill(sd_polygon([(11.5, 8.5), (20.5, 8.5), (16, 14.5)]), AMBER)
    cv.fill(sd_polygon([(16, 19.5), (21.5, 26), (10.5, 26)]), AMBER)
    cv.fill(sd_segment(16, 14, 16, 22, 0.9), AMBER_DARK)
    cv.fill(sd_box(6.5, 2.5, 25.5, 5.5, 1.2), vgrad(2, 6, lighten(frame, 0.2), frame))
    cv.fill(sd_box(6.5, 26.5, 25.5, 29.5, 1.2), vgrad(26, 30, lighten(frame, 0.2), frame))
    return cv


WINDOW_STRIPS = [
    ('TBHOME', lambda: hot_variant(tb_home)),
    ('TBSCAN', lambda: hot_variant(tb_scan)),
    ('TBSETTINGS', lambda: hot_variant(tb_settings)),
    ('TBHELP', lambda: hot_variant(tb_help)),
    ('VTCHECKS', vt_checks),
    ('WAITACTION', lambda: pic_action().rgb()),
]


# ---------------------------------------------------------------------------------------------
# The installer's welcome and finish picture: 164 x 314, the left side of those pages, made of the
# logo's parts (the emblem, the name in its two colours) on the product's blue.

def setup_welcome():
    w, h = 164, 314
    cv = Canvas(w, h, scale=1.0)
    cv.fill(sd_box(-1, -1, w + 1, h + 1), vgrad(0, h, hexrgb('2F6FB8'), NAVY))
    # Soft light behind the emblem, and the sparkles of the mark spread over the blue.
    cv.fill(sd_circle(82, 96, 78), (255, 255, 255), alpha=0.07)
    cv.fill(sd_circle(82, 96, 58), (255, 255, 255), alpha=0.07)
    for sx, sy, r, a in ((24, 30, 7, 0.5), (140, 44, 5, 0.45), (30, 250, 5, 0.35), (134, 282, 8, 0.4),
                         (146, 196, 4, 0.35), (18, 168, 4, 0.3)):
        cv.fill(sd_star4(sx, sy, r, r * 0.25), PAPER, alpha=a)
    emblem(cv, 34, 48, 96)
    # The name, white and green as on the logo's light ground, centred under the emblem.
    xh, cap, sw = 19.0, 28.0, 4.6
    tw = text_width('Tarnix', xh, cap, sw)
    draw_text(cv, 'Tarnix', (w - tw) / 2.0, 200, xh, cap, sw, PAPER)
    pw = text_width('Pro', xh, cap, sw)
    draw_text(cv, 'Pro', (w - pw) / 2.0, 238, xh, cap, sw, vgrad(210, 238, hexrgb('7EE07E'), hexrgb('3BBA3B')))
    cv.fill(sd_box(40, 252, w - 40, 253.4, 0.7), hgrad(40, w - 40, BLUE_LIGHT, hexrgb('2F6FB8')), alpha=0.9)
    return cv.rgb(key=False)


# ---------------------------------------------------------------------------------------------
# Files.

def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b'\0' * (stride - len(line))
        data += line
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    filehdr = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 14 + 40)
    with open(path, 'wb') as f:
        f.write(filehdr + header + data)


def palette_of(rows, limit=256):
    """An exact palette when the picture has at most `limit` colours; otherwise a median cut
    to limit - 1 colours plus the key colour, which stays exact so transparency still works."""
    counts = {}
    for row in rows:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    if len(counts) <= limit:
        return list(counts.keys())
    pixels = [c for c in counts if c != KEY]
    boxes = [pixels]
    while len(boxes) < limit - 1:
        # Split the box with the widest channel range, at the weighted median.
        best, axis, spread = None, 0, -1
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for a in range(3):
                lo, hi = min(c[a] for c in box), max(c[a] for c in box)
                if hi - lo > spread:
                    best, axis, spread = i, a, hi - lo
        if best is None or spread <= 0:
            break
        box = sorted(boxes.pop(best), key=lambda c: c[axis])
        total, acc, cut = sum(counts[c] for c in box), 0, 1
        for j, c in enumerate(box):
            acc += counts[c]
            if acc * 2 >= total:
                cut = max(1, min(len(box) - 1, j + 1))
                break
        boxes += [box[:cut], box[cut:]]
    pal = []
    for box in boxes:
        w = sum(counts[c] for c in box)
        pal.append(tuple(int(round(sum(c[a] * counts[c] for c in box) / w)) for a in range(3)))
    if KEY in counts:
        pal.append(KEY)
    return pal


def rle8_row(idx):
    """One row of indices in BI_RLE8: encoded runs, absolute runs of three or more literals."""
    out = bytearray()
    i, n = 0, len(idx)
    while i < n:
        run = 1
        while i + run < n and run < 255 and idx[i + run] == idx[i]:
            run += 1
        if run >= 2:
            out += bytes((run, idx[i]))
            i += run
            continue
        # Literals until the next run of two or more.
        j = i
        while j < n and j - i < 255 and not (j + 1 < n and idx[j + 1] == idx[j]):
            j += 1
        lit = idx[i:j]
        if len(lit) < 3:
            for v in lit:
                out += bytes((1, v))
        else:
            out += bytes((0, len(lit))) + bytes(lit)
            if len(lit) % 2:
                out += b'\0'
        i = j
    return out + b'\0\0'


def write_bmp_rle8(path, rows):
    """A palettised, run-length encoded BMP (BI_RLE8): the pictures of the image library, a
    fraction of their 24-bit size. Exact where the picture has few colours."""
    h, w = len(rows), len(rows[0])
    pal = palette_of(rows)
    exact = {c: i for i, c in enumerate(pal)}
    cache = {}

    def nearest(c):
        if c in exact:
            return exact[c]
        if c not in cache:
            cache[c] = min(range(len(pal)), key=lambda i: sum((c[a] - pal[i][a]) ** 2 for a in range(3)))
        return cache[c]
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        data += rle8_row([nearest(c) for c in row])
    data[-2:] = b'\0\1'  # the last end of line becomes the end of the bitmap
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in pal)
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 1, len(data), 2835, 2835, len(pal), 0)
    off = 14 + 40 + len(palette)
    filehdr = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    with open(path, 'wb') as f:
        f.write(filehdr + header + palette + data)


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for c in row:
            raw += bytes(c)

    def chunk(tag, body):
        return struct.pack('>I', len(body)) + tag + body + struct.pack('>I', zlib.crc32(tag + body) & 0xFFFFFFFF)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def scaled(rows, k, key_as=None):
    out = []
    for row in rows:
        line = []
        for c in row:
            c = key_as if (key_as and c == KEY) else c
            line += [c] * k
        for _ in range(k):
            out.append(list(line))
    return out


def contact_sheet(pictures, strips):
    """All pictures side by side for review, on the face colour: each picture at its three scales
    (200, 150 and 100 %) as drawn, so a blurred or misplaced large one shows; the strips at
    200 % and 100 %, each beside itself on the key colour."""
    pad = 12
    bg = (200, 204, 210)
    tiles = [[scaled(rows, 1, FACE) for rows in versions] for _, versions in pictures]
    width = 1400
    # Lay the tiles out in lines, wrapping at the sheet width.
    placed, x, y, line_h = [], pad, pad, 0
    for versions in tiles:
        tw = sum(len(v[0]) + 4 for v in versions)
        th = max(len(v) for v in versions)
        if x + tw + pad > width:
            x, y, line_h = pad, y + line_h + pad, 0
        placed.append((x, y, versions))
        x += tw + pad
        line_h = max(line_h, th)
    y += line_h + pad
    strip_rows = [v for _, versions in strips for v in versions]
    height = y + sum(len(s) + pad for s in strip_rows) + pad
    sheet = empty_rows(width, height, bg)
    for x, yy, versions in placed:
        for v in versions:
            blit(sheet, v, x, yy)
            x += len(v[0]) + 4
    for s in strip_rows:
        blit(sheet, s, pad, y)
        blit(sheet, [[FACE if c == KEY else c for c in r] for r in s], pad + len(s[0]) + pad, y)
        y += len(s) + pad
    return sheet


def scaled_name(name, percent):
    """The resource and file name of a picture at a scale: the 100 % name as it is, the others
    with "_150" or "_200" after it (the window asks for the name of its scale)."""
    return name if percent == 100 else '%s_%d' % (name, percent)


def at_scales(make):
    """[(percent, what make() draws at that scale)] for 100, 150 and 200 %."""
    global SCALE
    out = []
    for percent, k in SCALES:
        SCALE = k
        try:
            out.append((percent, make()))
        finally:
            SCALE = 1.0
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', required=True, help='folder for the BMP files')
    ap.add_argument('--set', choices=('tnxres', 'checkboxes', 'icon', 'window', 'setup', 'all'), default='all')
    ap.add_argument('--sheet', help='also write a contact sheet of every picture (PNG)')
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    pictures, strips = [], []

    def write_all(named, writer):
        for name, versions in named:
            for percent, rows in versions:
                writer(os.path.join(args.out, scaled_name(name, percent) + '.bmp'), rows)

    if args.set in ('tnxres', 'all') or args.sheet:
        tnx = [(name, at_scales(lambda m=make: m().rgb())) for name, make in TNXRES]
        if args.set in ('tnxres', 'all'):
            write_all(tnx, write_bmp_rle8)
        pictures += [(name, [rows for _, rows in reversed(v)]) for name, v in tnx]
    if args.set in ('checkboxes', 'all') or args.sheet:
        boxes = [(name, at_scales(lambda d=draw: strip(d))) for name, draw in CHECKBOXES]
        if args.set in ('checkboxes', 'all'):
            write_all(boxes, write_bmp)
        strips = [(name, [v[2][1], v[0][1]]) for name, v in boxes]
    if args.set in ('window', 'all') or args.sheet:
        window = [(name, at_scales(make)) for name, make in WINDOW_STRIPS]
        if args.set in ('window', 'all'):
            write_all(window, write_bmp)
        pictures += [(name, [rows for _, rows in reversed(v)]) for name, v in window]
    if args.set in ('icon', 'all') or args.sheet:
        icons = [(size, rgba_rows(icon_emblem(size))) for size in ICON_SIZES]
        if args.set in ('icon', 'all'):
            write_ico(os.path.join(args.out, 'tarnix.ico'), icons)
        pictures += [('ICON%d' % size, [icon_on_face(rows)]) for size, rows in icons]
    if args.set in ('setup', 'all') or args.sheet:
        welcome = setup_welcome()
        if args.set in ('setup', 'all'):
            write_bmp(os.path.join(args.out, 'welcome.bmp'), welcome)
        pictures += [('WELCOME', [welcome])]
    if args.sheet:
        write_png(args.sheet, contact_sheet(pictures, strips))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
