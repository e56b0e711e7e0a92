#!/usr/bin/env python3
"""Draws the game's pictures into content/: an icon pair per item ("Items/{code}SMALL.png" and
"Items/{code}LARGE.png"), a background per location plus the two default ones ("Backgrounds/{code}.png"),
an icon per figure that variants depend on ("Icons/{figure}.png"), and the game scene's own icons
("Icons/{name}.png": the counters, the result rows, the sub-window cards and the item slots' frames).

The item, location and figure names are read from the reference server's story content (content/story),
so running it again after the story grows draws the new ones. Standard library only: the pictures are
drawn on a small RGBA canvas with anti-aliased shapes and written as PNG with zlib and struct.

    python3 tools/art/make_pictures.py [--content DIR] [--game-images DIR] [--icons-only]

--game-images also writes the content server's copies ("{code}_small.png", "{code}_large.png").
"""

import argparse
import glob
import hashlib
import json
import math
import os
import struct
import zlib

# ---------------------------------------------------------------- palette
# Night-time concrete and steel, with warm lamp light and one rusty accent.
INK = (24, 28, 38)
STEEL = (86, 98, 116)
STEEL_LIGHT = (150, 162, 178)
CONCRETE = (112, 116, 120)
CONCRETE_DARK = (62, 66, 72)
LAMP = (255, 214, 140)
RUST = (178, 84, 46)
PAPER = (236, 228, 208)
WHITE = (246, 246, 240)

CATEGORY_COLORS = {
    "food": (94, 140, 84),
    "sweets": (196, 108, 140),
    "smoke": (128, 104, 84),
    "other_legal": (72, 112, 156),
    "weapon": (168, 52, 48),
    "alcohol": (196, 140, 52),
    "narco": (116, 76, 156),
    "other_illegal": (48, 120, 120),
}


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighter(c, t=0.35):
    return mix(c, (255, 255, 255), t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0), t)


def tint(name):
    digest = hashlib.sha256(name.encode()).digest()
    return (60 + digest[0] % 140, 60 + digest[1] % 140, 60 + digest[2] % 140)


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


# ---------------------------------------------------------------- canvas
class Canvas:
    def __init__(self, w, h, color=(0, 0, 0), alpha=0):
        self.w, self.h = w, h
        self.px = bytearray(bytes((color[0], color[1], color[2], alpha)) * (w * h))

    # -- blending
    def blend(self, x, y, c, a):
        if a <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        i = (y * self.w + x) * 4
        p = self.px
        if a >= 1:
            p[i], p[i + 1], p[i + 2], p[i + 3] = c[0], c[1], c[2], 255
            return
        da = p[i + 3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            p[i + k] = int(round((c[k] * a + p[i + k] * da * (1 - a)) / oa))
        p[i + 3] = int(round(oa * 255))

    def _shape(self, box, dist, fill, alpha):
        """Fills the pixels whose signed distance (negative inside) says they are covered."""
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        solid = not callable(fill)
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                d = dist(x + 0.5, py)
                if d >= 0.5:
                    continue
                cover = clamp01(0.5 - d) * alpha
                self.blend(x, y, fill if solid else fill(x, y), cover)

    # -- fills
    def vgradient(self, top, bottom, y0=0, y1=None, x0=0, x1=None):
        y1 = self.h if y1 is None else y1
        x1 = self.w if x1 is None else x1
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        span = max(1, y1 - y0 - 1)
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            c = mix(top, bottom, (y - y0) / span)
            row = bytes((c[0], c[1], c[2], 255)) * (x1 - x0)
            start = (y * self.w + x0) * 4
            self.px[start:start + len(row)] = row

    def rect(self, x0, y0, x1, y1, fill, alpha=1.0):
        if alpha >= 1 and not callable(fill) and all(float(v).is_integer() for v in (x0, y0, x1, y1)):
            xa, xb = max(0, int(x0)), min(self.w, int(x1))
            if xb <= xa:
                return
            row = bytes((fill[0], fill[1], fill[2], 255)) * (xb - xa)
            for y in range(max(0, int(y0)), min(self.h, int(y1))):
                start = (y * self.w + xa) * 4
                self.px[start:start + len(row)] = row
            return
        self.round_rect(x0, y0, x1, y1, 0, fill, alpha)

    def round_rect(self, x0, y0, x1, y1, r, fill, alpha=1.0):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

        def dist(x, y):
            qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
            outside = math.hypot(max(qx, 0), max(qy, 0))
            return outside + min(max(qx, qy), 0) - r

        self._shape((x0, y0, x1, y1), dist, fill, alpha)

    def ellipse(self, cx, cy, rx, ry, fill, alpha=1.0):
        m = min(rx, ry)

        def dist(x, y):
            return (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * m

        self._shape((cx - rx, cy - ry, cx + rx, cy + ry), dist, fill, alpha)

    def ring(self, cx, cy, r, width, fill, alpha=1.0):
        def dist(x, y):
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2

        e = r + width
        self._shape((cx - e, cy - e, cx + e, cy + e), dist, fill, alpha)

    def line(self, x0, y0, x1, y1, width, fill, alpha=1.0):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9

        def dist(x, y):
            t = clamp01(((x - x0) * dx + (y - y0) * dy) / length2)
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width / 2

        e = width
        self._shape((min(x0, x1) - e, min(y0, y1) - e, max(x0, x1) + e, max(y0, y1) + e), dist, fill, alpha)

    def polygon(self, points, fill, alpha=1.0):
        n = len(points)
        edges = [(points[i], points[(i + 1) % n]) for i in range(n)]

        def dist(x, y):
            best = 1e9
            inside = False
            for (ax, ay), (bx, by) in edges:
                ex, ey = bx - ax, by - ay
                t = clamp01(((x - ax) * ex + (y - ay) * ey) / ((ex * ex + ey * ey) or 1e-9))
                best = min(best, math.hypot(x - (ax + t * ex), y - (ay + t * ey)))
                if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ((by - ay) or 1e-9):
                    inside = not inside
            return -best if inside else best

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._shape((min(xs), min(ys), max(xs), max(ys)), dist, fill, alpha)

    def glow(self, cx, cy, r, color, strength):
        """A soft round light: alpha falls off with the square of the distance."""
        def dist(x, y):
            return -1.0 if math.hypot(x - cx, y - cy) < r else 1.0

        def fill(x, y):
            return color

        x0, y0 = max(0, int(cx - r)), max(0, int(cy - r))
        x1, y1 = min(self.w, int(cx + r) + 1), min(self.h, int(cy + r) + 1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                if d < 1:
                    self.blend(x, y, color, strength * (1 - d) ** 2)

    def vignette(self, strength=0.55):
        cx, cy = self.w / 2, self.h / 2
        col = [((x + 0.5 - cx) / cx) ** 2 for x in range(self.w)]
        p = self.px
        for y in range(self.h):
            ry = ((y + 0.5 - cy) / cy) ** 2
            base = y * self.w * 4
            for x in range(self.w):
                f = 1 - strength * min(1.0, (col[x] + ry) * 0.5)
                i = base + x * 4
                p[i] = int(p[i] * f)
                p[i + 1] = int(p[i + 1] * f)
                p[i + 2] = int(p[i + 2] * f)

    def grain(self, amount, seed):
        state = seed & 0xFFFFFFFF or 1
        p = self.px
        for i in range(0, len(p), 4):
            state ^= (state << 13) & 0xFFFFFFFF
            state ^= state >> 17
            state ^= (state << 5) & 0xFFFFFFFF
            n = (state % (2 * amount + 1)) - amount
            for k in range(3):
                v = p[i + k] + n
                p[i + k] = 0 if v < 0 else 255 if v > 255 else v

    def downsample(self, factor):
        out = Canvas(self.w // factor, self.h // factor)
        area = factor * factor
        for y in range(out.h):
            for x in range(out.w):
                acc = [0, 0, 0, 0]
                for sy in range(factor):
                    base = ((y * factor + sy) * self.w + x * factor) * 4
                    for sx in range(factor):
                        i = base + sx * 4
                        a = self.px[i + 3]
                        acc[0] += self.px[i] * a
                        acc[1] += self.px[i + 1] * a
                        acc[2] += self.px[i + 2] * a
                        acc[3] += a
                o = (y * out.w + x) * 4
                if acc[3]:
                    out.px[o:o + 4] = bytes((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] // area))
        return out

    def png(self):
        raw = bytearray()
        stride = self.w * 4
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * stride:(y + 1) * stride]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def vgrad(top, bottom, y0, y1):
    span = max(1.0, y1 - y0)
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / span))


# ---------------------------------------------------------------- items (drawn at 256, small ones at 64)
def cylinder(c, x0, x1, y0, y1, body, label=None):
    rx = (x1 - x0) / 2
    cx = (x0 + x1) / 2
    ry = rx * 0.28
    c.ellipse(cx, y1, rx, ry, darker(body, 0.3))
    c.rect(x0, y0, x1, y1, lambda x, y: mix(lighter(body, 0.3), darker(body, 0.25), (x - x0) / (x1 - x0)))
    if label:
        c.rect(x0, y0 + (y1 - y0) * 0.3, x1, y0 + (y1 - y0) * 0.75,
               lambda x, y: mix(lighter(label, 0.25), darker(label, 0.3), (x - x0) / (x1 - x0)))
    c.ellipse(cx, y0, rx, ry, lighter(body, 0.45))
    c.ellipse(cx, y0, rx * 0.8, ry * 0.7, body)


def bottle(c, cx, top, bottom, width, glass, alpha=1.0, liquid=None):
    c.round_rect(cx - 11, top, cx + 11, top + 22, 4, RUST)
    c.rect(cx - 9, top + 20, cx + 9, top + 60, glass, alpha)
    c.round_rect(cx - width / 2, top + 50, cx + width / 2, bottom, 18, glass, alpha)
    if liquid:
        c.round_rect(cx - width / 2 + 6, top + 90, cx + width / 2 - 6, bottom - 6, 14, liquid, 0.85)
    c.line(cx - width / 2 + 14, top + 70, cx - width / 2 + 14, bottom - 20, 6, WHITE, 0.35)


def draw_item(c, code, category):
    k = code.replace("item_", "")
    if k == "tea":
        c.round_rect(70, 96, 168, 204, 16, vgrad(WHITE, STEEL_LIGHT, 96, 204))
        c.ring(178, 148, 24, 12, STEEL_LIGHT)
        c.ellipse(119, 102, 46, 12, (120, 64, 30))
        for dx in (-18, 6, 30):
            c.line(100 + dx, 86, 108 + dx, 56, 6, WHITE, 0.5)
    elif k in ("canned_meat", "condensed_milk"):
        label = (196, 60, 52) if k == "canned_meat" else (60, 110, 190)
        cylinder(c, 74, 182, 84, 196, STEEL_LIGHT, label)
        c.ellipse(128, 150, 22, 14, WHITE if k == "condensed_milk" else LAMP, 0.9)
    elif k == "candy":
        c.polygon([(72, 128), (40, 100), (44, 156)], (236, 120, 160))
        c.polygon([(184, 128), (216, 100), (212, 156)], (236, 120, 160))
        c.ellipse(128, 128, 58, 40, vgrad((250, 160, 190), (190, 60, 110), 88, 168))
        c.line(96, 110, 150, 146, 8, WHITE, 0.5)
    elif k == "cigarettes":
        for i, dx in enumerate((96, 120, 144)):
            c.round_rect(dx, 50 + i * 8, dx + 18, 120, 6, WHITE)
            c.rect(dx, 50 + i * 8, dx + 18, 64 + i * 8, (214, 150, 80))
        c.round_rect(76, 96, 180, 210, 8, vgrad((210, 60, 50), (130, 30, 30), 96, 210))
        c.rect(76, 150, 180, 178, WHITE)
    elif k == "tobacco":
        c.polygon([(80, 90), (176, 90), (196, 206), (60, 206)], vgrad((176, 132, 88), (110, 78, 48), 90, 206))
        c.line(86, 104, 170, 104, 8, RUST)
        c.ellipse(128, 86, 46, 12, (92, 62, 36))
    elif k == "soap":
        c.round_rect(62, 108, 194, 186, 30, vgrad((250, 214, 222), (206, 150, 168), 108, 186))
        for (x, y, r) in ((80, 90, 12), (110, 72, 8), (168, 84, 14), (192, 62, 7)):
            c.ring(x, y, r, 3, WHITE, 0.8)
    elif k == "socks":
        sock = [(100, 52), (146, 52), (146, 150), (196, 176), (188, 210), (112, 206), (100, 180)]
        c.polygon(sock, vgrad((190, 190, 196), (120, 120, 130), 52, 210))
        c.rect(100, 52, 146, 66, RUST)
        c.rect(100, 80, 146, 90, RUST)
    elif k in ("notebook", "calendar"):
        c.round_rect(70, 56, 186, 210, 8, PAPER)
        if k == "notebook":
            for y in range(92, 200, 18):
                c.line(86, y, 172, y, 3, (130, 160, 200))
            for y in range(70, 200, 24):
                c.ring(70, y, 7, 3, STEEL)
        else:
            c.round_rect(70, 56, 186, 94, 8, (196, 60, 52))
            for row in range(4):
                for col in range(5):
                    colour = (196, 60, 52) if (row, col) == (2, 3) else STEEL
                    c.rect(82 + col * 20, 106 + row * 24, 96 + col * 20, 120 + row * 24, colour)
    elif k == "book":
        c.rect(82, 64, 190, 206, PAPER)
        c.round_rect(66, 56, 180, 200, 6, vgrad((150, 50, 44), (90, 24, 24), 56, 200))
        c.rect(74, 56, 84, 200, darker((150, 50, 44), 0.4))
        c.rect(100, 96, 160, 104, LAMP)
    elif k == "rosary":
        for i in range(16):
            a = math.pi * 2 * i / 16
            c.ellipse(128 + 54 * math.cos(a), 110 + 54 * math.sin(a), 8, 8, (120, 72, 40))
        c.rect(121, 160, 135, 224, LAMP)
        c.rect(102, 176, 154, 190, LAMP)
    elif k == "photo":
        c.round_rect(62, 66, 194, 196, 4, WHITE)
        c.rect(74, 78, 182, 166, vgrad((120, 170, 220), (240, 200, 150), 78, 166))
        c.ellipse(128, 118, 16, 16, (120, 90, 70))
        c.ellipse(128, 160, 30, 22, (120, 90, 70))
    elif k == "shiv":
        c.polygon([(120, 40), (140, 40), (150, 150), (110, 150)], vgrad(STEEL_LIGHT, STEEL, 40, 150))
        c.line(130, 48, 130, 140, 4, WHITE, 0.6)
        c.round_rect(104, 148, 156, 222, 8, (130, 90, 60))
        for y in range(156, 220, 12):
            c.line(104, y, 156, y + 6, 4, (90, 60, 40))
    elif k == "razor":
        c.round_rect(58, 96, 198, 160, 6, vgrad(STEEL_LIGHT, STEEL, 96, 160))
        c.round_rect(104, 116, 152, 140, 10, CATEGORY_COLORS["weapon"])
        c.line(62, 100, 194, 100, 3, WHITE, 0.7)
    elif k == "moonshine":
        c.round_rect(78, 54, 178, 76, 6, STEEL)
        c.round_rect(70, 72, 186, 212, 24, (200, 226, 236), 0.55)
        c.round_rect(80, 118, 176, 204, 18, (238, 230, 200), 0.85)
        c.line(90, 90, 90, 190, 6, WHITE, 0.5)
    elif k == "vodka":
        bottle(c, 128, 34, 214, 80, (206, 228, 240), 0.6, (240, 246, 250))
        c.rect(94, 130, 162, 176, (196, 60, 52))
    elif k == "pills":
        c.line(70, 150, 130, 110, 34, (236, 236, 236))
        c.line(100, 130, 130, 110, 34, (90, 150, 220))
        c.ellipse(172, 164, 30, 30, vgrad(WHITE, STEEL_LIGHT, 134, 194))
        c.line(152, 164, 192, 164, 4, STEEL)
    elif k == "phone":
        c.round_rect(86, 44, 170, 212, 14, INK)
        c.round_rect(94, 62, 162, 186, 4, vgrad((90, 170, 220), (40, 80, 140), 62, 186))
        c.ellipse(128, 198, 7, 7, STEEL)
    elif k == "cards":
        for i, angle in enumerate((-0.35, 0, 0.35)):
            ca, sa = math.cos(angle), math.sin(angle)
            cx, cy = 128 + i * 4, 140
            for grow, colour in ((4, darker(STEEL, 0.3)), (0, WHITE)):
                corners = [(-36 - grow, -56 - grow), (36 + grow, -56 - grow), (36 + grow, 56 + grow), (-36 - grow, 56 + grow)]
                pts = [(cx + x * ca - y * sa, cy + x * sa + y * ca - 10) for x, y in corners]
                c.polygon(pts, colour)
        c.ellipse(128, 124, 12, 12, (196, 60, 52))
        c.polygon([(128, 150), (114, 128), (142, 128)], (196, 60, 52))
    elif k == "bread":
        c.ellipse(128, 140, 84, 50, vgrad((220, 160, 90), (150, 90, 40), 90, 190))
        for dx in (-36, 0, 36):
            c.line(128 + dx - 10, 118, 128 + dx + 10, 146, 6, (250, 210, 150))
    elif k == "chocolate":
        c.round_rect(70, 56, 186, 206, 6, (96, 56, 36))
        for row in range(4):
            for col in range(3):
                c.round_rect(80 + col * 36, 66 + row * 34, 108 + col * 36, 94 + row * 34, 4, (122, 74, 48))
        c.polygon([(70, 156), (186, 132), (186, 206), (70, 206)], vgrad(STEEL_LIGHT, STEEL, 132, 206))
    else:
        # A crate for items that have no drawing of their own yet, tinted after their name.
        wood = tint(code)
        c.round_rect(64, 72, 192, 200, 6, vgrad(lighter(wood), darker(wood), 72, 200))
        c.line(70, 78, 186, 194, 10, darker(wood, 0.4))
        c.rect(64, 72, 192, 84, darker(wood, 0.3))
        c.rect(64, 188, 192, 200, darker(wood, 0.3))


def item_picture(code, category):
    base = CATEGORY_COLORS.get(category, tint(category or code))
    c = Canvas(256, 256)
    c.round_rect(6, 6, 250, 250, 40, darker(base, 0.55))
    c.round_rect(12, 12, 244, 244, 34, vgrad(lighter(base, 0.3), darker(base, 0.35), 12, 244))
    c.glow(90, 70, 120, WHITE, 0.25)
    c.ellipse(128, 214, 70, 14, INK, 0.35)
    draw_item(c, code, category)
    return c


# ---------------------------------------------------------------- backgrounds (540 x 960, portrait)
W, H = 540, 960


def room(c, wall_top, wall_bottom, floor_top, floor_bottom, horizon=640):
    c.vgradient(wall_top, wall_bottom, 0, horizon)
    c.vgradient(floor_top, floor_bottom, horizon, H)
    c.rect(0, horizon - 6, W, horizon, darker(wall_bottom, 0.4))


def bars(c, x0, x1, y0, y1, step=34, width=9, color=STEEL):
    for x in range(int(x0) + step // 2, int(x1), step):
        c.rect(x - width // 2, y0, x + width // 2 + 1, y1, lambda px, py, x=x: mix(lighter(color, 0.4), darker(color, 0.4), (px - x + width / 2) / width))
    c.rect(x0, y0, x1, y0 + 12, darker(color, 0.2))
    c.rect(x0, y1 - 12, x1, y1, darker(color, 0.2))


def lamp(c, x, y, reach=300, strength=0.55):
    c.line(x, 0, x, y - 14, 3, INK)
    c.polygon([(x - 26, y), (x + 26, y), (x + 14, y - 16), (x - 14, y - 16)], STEEL)
    c.glow(x, y, reach, LAMP, strength)
    c.ellipse(x, y + 3, 10, 6, LAMP)


def finish(c, seed):
    c.vignette(0.6)
    c.grain(4, seed)
    return c


def bg_cell(c):
    room(c, (70, 82, 96), (46, 54, 66), (58, 60, 64), (28, 30, 34))
    # The barred window with the moon behind it.
    c.rect(300, 150, 460, 320, (30, 44, 76))
    c.glow(380, 230, 120, (200, 220, 255), 0.5)
    c.ellipse(410, 200, 22, 22, (230, 236, 250))
    bars(c, 300, 460, 150, 320, step=40, width=8)
    c.polygon([(300, 320), (460, 320), (520, 900), (200, 900)], (200, 220, 255), 0.08)
    # The bunk.
    c.rect(40, 430, 260, 452, STEEL)
    c.rect(40, 560, 260, 582, STEEL)
    c.rect(40, 410, 52, 760, STEEL)
    c.rect(248, 410, 260, 760, STEEL)
    c.round_rect(48, 404, 254, 432, 10, (98, 108, 90))
    c.round_rect(48, 534, 254, 562, 10, (98, 108, 90))
    c.round_rect(58, 396, 110, 418, 8, PAPER)
    # The door's bars in front.
    bars(c, 0, W, 0, H, step=108, width=14, color=CONCRETE_DARK)


def bg_yard(c):
    c.vgradient((54, 48, 92), (232, 132, 84), 0, 520)
    c.vgradient((92, 90, 92), (54, 54, 58), 520, H)
    c.glow(130, 470, 220, LAMP, 0.35)
    c.rect(0, 330, W, 520, vgrad((104, 104, 110), (76, 76, 82), 330, 520))
    for x in range(0, W, 60):
        c.rect(x, 330, x + 2, 520, darker(CONCRETE_DARK))
    for x in range(-10, W + 40, 44):
        c.ring(x, 318, 18, 3, INK)
    c.line(0, 300, W, 300, 3, INK)
    # The watchtower.
    c.rect(392, 150, 412, 330, INK)
    c.rect(448, 150, 468, 330, INK)
    c.polygon([(370, 110), (490, 110), (500, 160), (360, 160)], INK)
    c.polygon([(380, 110), (430, 70), (480, 110)], INK)
    c.polygon([(400, 150), (230, 720), (60, 720)], LAMP, 0.12)
    c.glow(410, 140, 40, LAMP, 0.9)
    # Painted lines on the ground.
    c.line(40, 880, 500, 700, 5, (200, 196, 170), 0.5)
    c.ring(270, 800, 80, 5, (200, 196, 170), 0.4)


def bg_canteen(c):
    room(c, (150, 156, 128), (108, 116, 96), (110, 96, 82), (60, 52, 46), horizon=560)
    for y in range(20, 556, 48):
        c.rect(0, y, W, y + 2, (126, 132, 108))
    for x in range(0, W, 48):
        c.rect(x, 0, x + 2, 556, (126, 132, 108))
    for x in (130, 410):
        lamp(c, x, 170, 260, 0.45)
    for i, y in enumerate((620, 760)):
        inset = 60 - i * 40
        c.polygon([(inset + 40, y), (W - inset - 40, y), (W - inset, y + 40), (inset, y + 40)], (150, 110, 76))
        c.rect(inset + 10, y + 40, W - inset - 10, y + 54, (96, 70, 50))
        for x in range(inset + 70, W - inset - 40, 90):
            c.ellipse(x, y + 16, 22, 8, STEEL_LIGHT)
    c.round_rect(180, 420, 360, 540, 6, STEEL)
    c.rect(190, 430, 350, 500, (40, 44, 52))


def gear(c, cx, cy, r, color):
    for i in range(10):
        a = math.pi * 2 * i / 10
        c.line(cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a), cx + (r + 12) * math.cos(a),
               cy + (r + 12) * math.sin(a), 14, color)
    c.ellipse(cx, cy, r, r, color)
    c.ellipse(cx, cy, r * 0.35, r * 0.35, darker(color, 0.5))


def bg_workshop(c):
    room(c, (96, 74, 56), (60, 46, 36), (70, 62, 56), (34, 30, 28), horizon=600)
    gear(c, 120, 200, 60, (120, 94, 70))
    gear(c, 220, 290, 36, (110, 86, 64))
    lamp(c, 380, 220, 300, 0.5)
    c.rect(30, 560, 510, 590, (140, 100, 66))
    c.rect(50, 590, 70, 760, (90, 64, 44))
    c.rect(470, 590, 490, 760, (90, 64, 44))
    # Sewing machines on the bench.
    for x in (90, 300):
        c.round_rect(x, 470, x + 150, 500, 8, INK)
        c.round_rect(x + 110, 420, x + 140, 560, 8, INK)
        c.round_rect(x, 420, x + 140, 450, 10, INK)
        c.rect(x + 20, 450, x + 30, 540, INK)
        c.ellipse(x + 125, 460, 10, 10, RUST)
    c.rect(0, 520, W, 560, (140, 100, 66), 0.0)


def bg_isolation(c):
    room(c, (40, 44, 52), (24, 26, 32), (30, 30, 34), (12, 12, 14), horizon=700)
    c.rect(230, 90, 310, 120, (130, 150, 190))
    bars(c, 230, 310, 90, 120, step=20, width=5)
    c.polygon([(230, 120), (310, 120), (420, 900), (140, 900)], (170, 190, 230), 0.09)
    lamp(c, 270, 330, 200, 0.3)
    c.rect(60, 640, 200, 700, (66, 62, 58))
    c.round_rect(66, 620, 196, 646, 8, (80, 84, 76))
    c.ellipse(420, 760, 40, 14, STEEL, 0.8)


def bg_hospital(c):
    room(c, (200, 222, 206), (150, 176, 160), (180, 186, 184), (110, 116, 116), horizon=620)
    c.rect(0, 400, W, 420, (120, 150, 136))
    c.round_rect(350, 110, 470, 230, 12, WHITE)
    c.rect(396, 126, 424, 214, (200, 50, 50))
    c.rect(366, 156, 454, 184, (200, 50, 50))
    lamp(c, 160, 150, 260, 0.35)
    # The bed and the drip.
    c.rect(40, 560, 340, 600, STEEL_LIGHT)
    c.rect(40, 600, 56, 760, STEEL)
    c.rect(324, 600, 340, 760, STEEL)
    c.rect(40, 460, 56, 600, STEEL)
    c.round_rect(48, 520, 336, 572, 16, WHITE)
    c.round_rect(60, 500, 140, 536, 14, (236, 240, 240))
    c.line(420, 300, 420, 760, 6, STEEL)
    c.line(390, 760, 450, 760, 6, STEEL)
    c.round_rect(398, 300, 442, 370, 10, (200, 226, 236), 0.8)
    c.line(420, 370, 300, 540, 2, STEEL_LIGHT)


def bg_library(c):
    room(c, (88, 70, 58), (56, 44, 38), (84, 64, 50), (40, 30, 24), horizon=700)
    state = 7
    for shelf in range(5):
        y = 110 + shelf * 110
        c.rect(30, y + 96, 510, y + 108, (120, 86, 58))
        x = 40
        while x < 500:
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            width = 14 + state % 16
            height = 60 + state % 34
            colour = mix(((140, 50, 40), (50, 80, 120), (70, 110, 70), (170, 130, 60))[state % 4], INK, (state >> 8) % 30 / 100)
            c.rect(x, y + 96 - height, min(500, x + width), y + 96, colour)
            x += width + 2
    c.rect(30, 100, 42, 700, (100, 72, 50))
    c.rect(498, 100, 510, 700, (100, 72, 50))
    lamp(c, 270, 80, 340, 0.35)
    c.rect(120, 760, 420, 790, (130, 92, 60))
    c.ellipse(340, 748, 40, 10, PAPER)


def bg_corridor(c, tone=None):
    wall = tone or (84, 90, 100)
    c.vgradient(darker(wall, 0.2), darker(wall, 0.6), 0, 420)
    c.vgradient(darker(wall, 0.5), darker(wall, 0.75), 420, H)
    vx, vy = 270, 420
    c.polygon([(0, H), (W, H), (vx + 40, vy + 30), (vx - 40, vy + 30)], (74, 72, 70))
    for t in (0.15, 0.3, 0.5, 0.75):
        y = vy + 30 + (H - vy - 30) * t
        c.line(vx - 40 - (vx - 40) * t, y, vx + 40 + (W - vx - 40) * t, y, 2, (60, 58, 56))
    c.polygon([(0, 0), (vx - 40, vy - 60), (vx - 40, vy + 30), (0, H)], darker(wall, 0.1))
    c.polygon([(W, 0), (vx + 40, vy - 60), (vx + 40, vy + 30), (W, H)], darker(wall, 0.25))
    c.rect(vx - 40, vy - 60, vx + 40, vy + 30, (30, 30, 36))
    for t in (0.2, 0.45, 0.7):
        x0 = (vx - 40) * (1 - t)
        x1 = (vx - 40) * (1 - t * 0.75)
        c.polygon([(x0 + 8, 200 + 160 * (1 - t)), (x1, 240 + 150 * (1 - t) * 0.6), (x1, H - 300 * t - 60),
                   (x0 + 8, H - 200 * t - 20)], STEEL, 0.85)
        xm = W - x0 - 8
        xn = W - x1
        c.polygon([(xm, 200 + 160 * (1 - t)), (xn, 240 + 150 * (1 - t) * 0.6), (xn, H - 300 * t - 60),
                   (xm, H - 200 * t - 20)], darker(STEEL, 0.2), 0.85)
    for y, r in ((60, 70), (200, 44), (300, 26)):
        c.ellipse(vx, y, r, r * 0.2, LAMP)
        c.glow(vx, y, r * 3, LAMP, 0.35)


def bg_exterior(c):
    c.vgradient((18, 20, 44), (70, 56, 90), 0, 620)
    c.vgradient((40, 42, 46), (18, 18, 20), 620, H)
    state = 3
    for _ in range(60):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        c.blend(state % W, (state >> 10) % 380, WHITE, 0.4 + (state >> 20) % 50 / 100)
    c.ellipse(420, 110, 34, 34, (236, 236, 220))
    c.glow(420, 110, 110, (200, 210, 255), 0.25)
    c.rect(40, 300, 500, 620, (40, 42, 52))
    c.polygon([(30, 300), (270, 230), (510, 300)], (34, 36, 46))
    for row in range(5):
        for col in range(7):
            lit = (row * 7 + col) % 5 in (0, 3)
            c.rect(66 + col * 62, 330 + row * 56, 92 + col * 62, 362 + row * 56, LAMP if lit else (26, 28, 36))
    for x in range(0, W, 24):
        c.rect(x, 560, x + 3, 700, INK)
    c.line(0, 566, W, 566, 3, INK)
    c.line(0, 640, W, 640, 3, INK)
    for x in range(-10, W + 40, 40):
        c.ring(x, 548, 14, 3, INK)
    c.polygon([(470, 260), (80, 900), (-60, 900)], LAMP, 0.1)
    c.glow(470, 260, 30, LAMP, 0.9)


BACKGROUNDS = {
    "loc_cell": bg_cell,
    "loc_yard": bg_yard,
    "loc_canteen": bg_canteen,
    "loc_workshop": bg_workshop,
    "loc_isolation": bg_isolation,
    "loc_hospital": bg_hospital,
    "loc_library": bg_library,
    "92c13014-4cbe-4802-9466-c91522ac966c": bg_corridor,
    "9126b15f-4d28-4b89-acc7-959fa832bc88": bg_exterior,
}


def background_picture(code):
    c = Canvas(W, H, (0, 0, 0), 255)
    draw = BACKGROUNDS.get(code)
    if draw:
        draw(c)
    else:
        bg_corridor(c, tint(code))
    return finish(c, int.from_bytes(hashlib.sha256(code.encode()).digest()[:4], "big"))


# ---------------------------------------------------------------- figure icons (128)
FIGURE_COLORS = {"strength": RUST, "vitality": (188, 52, 64), "agility": (60, 130, 190)}


def figure_picture(name):
    base = FIGURE_COLORS.get(name, tint(name))
    c = Canvas(128, 128)
    c.ellipse(64, 64, 60, 60, darker(base, 0.5))
    c.ellipse(64, 64, 55, 55, vgrad(lighter(base, 0.35), darker(base, 0.25), 9, 119))
    c.glow(48, 40, 50, WHITE, 0.3)
    if name == "strength":
        c.line(40, 64, 88, 64, 10, WHITE)
        for x in (34, 94):
            c.round_rect(x - 8, 42, x + 8, 86, 4, WHITE)
        for x in (22, 106):
            c.round_rect(x - 5, 50, x + 5, 78, 3, WHITE)
    elif name == "vitality":
        c.ellipse(50, 54, 16, 16, WHITE)
        c.ellipse(78, 54, 16, 16, WHITE)
        c.polygon([(35, 60), (93, 60), (64, 98)], WHITE)
    elif name == "agility":
        c.polygon([(72, 22), (40, 70), (62, 70), (52, 106), (88, 54), (66, 54)], WHITE)
    else:
        c.ring(64, 64, 26, 10, WHITE)
    return c


# ---------------------------------------------------------------- scene icons
# The game scene's counters, result rows and sub-window cards. Row and counter icons are round
# badges like the figure icons (128, one white sign on a shaded disc); the cards are tiles like the
# large item pictures (256), with a small scene on them.
GOLD = (232, 184, 72)
MONEY_GREEN = (78, 138, 74)
KARMA_BLUE = (72, 110, 170)
RANK_ORANGE = (204, 136, 50)
DIM_STEEL = (104, 112, 128)
BAD_RED = (182, 62, 54)
GOOD_GREEN = (84, 150, 76)


def arc(cx, cy, r, a0, a1, steps=24):
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / steps), cy + r * math.sin(a0 + (a1 - a0) * i / steps))
            for i in range(steps + 1)]


def polyline(c, points, width, fill, alpha=1.0):
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        c.line(ax, ay, bx, by, width, fill, alpha)


def star(cx, cy, outer, inner, turn=-math.pi / 2):
    return [(cx + (outer if i % 2 == 0 else inner) * math.cos(turn + math.pi * i / 5),
             cy + (outer if i % 2 == 0 else inner) * math.sin(turn + math.pi * i / 5)) for i in range(10)]


def left_of(points, x_cut):
    """The part of a polygon left of a vertical line (one pass of Sutherland-Hodgman)."""
    out = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        a_in, b_in = ax <= x_cut, bx <= x_cut
        if a_in:
            out.append((ax, ay))
        if a_in != b_in:
            t = (x_cut - ax) / (bx - ax)
            out.append((x_cut, ay + (by - ay) * t))
    return out


def badge(base):
    c = Canvas(128, 128)
    c.ellipse(64, 64, 60, 60, darker(base, 0.5))
    c.ellipse(64, 64, 55, 55, vgrad(lighter(base, 0.35), darker(base, 0.25), 9, 119))
    c.glow(48, 40, 50, WHITE, 0.3)
    return c


def coin(c, cx, cy, rx, ry, edge=6):
    c.ellipse(cx, cy + edge, rx, ry, darker(GOLD, 0.45))
    c.rect(cx - rx, cy, cx + rx, cy + edge, darker(GOLD, 0.3))
    c.ellipse(cx, cy, rx, ry, GOLD)
    c.ellipse(cx, cy, rx * 0.7, ry * 0.62, lighter(GOLD, 0.3))


def clock(c, cx, cy, r, color):
    c.ring(cx, cy, r, 8, color)
    c.line(cx, cy, cx, cy - r * 0.6, 6, color)
    c.line(cx, cy, cx + r * 0.45, cy + r * 0.3, 6, color)


def face(c, mood, ink):
    c.ellipse(48, 52, 7, 9, ink)
    c.ellipse(80, 52, 7, 9, ink)
    if mood > 0:
        polyline(c, arc(64, 60, 26, math.radians(25), math.radians(155)), 8, ink)
    elif mood < 0:
        polyline(c, arc(64, 104, 26, math.radians(205), math.radians(335)), 8, ink)
    else:
        c.line(44, 84, 84, 84, 8, ink)


def icon_money(c):
    for y in (88, 74, 60):
        coin(c, 64, y, 30, 11)
    coin(c, 64, 44, 30, 11)
    c.line(52, 44, 76, 44, 4, darker(GOLD, 0.3))


def icon_karma(c):
    dark = darker(KARMA_BLUE, 0.55)
    c.ellipse(64, 64, 38, 38, WHITE)
    c.ellipse(64, 64, 34, 34, dark)
    c.polygon(arc(64, 64, 34, math.pi / 2, math.pi * 3 / 2, 32), WHITE)
    c.ellipse(64, 47, 17, 17, WHITE)
    c.ellipse(64, 81, 17, 17, dark)
    c.ellipse(64, 47, 6, 6, dark)
    c.ellipse(64, 81, 6, 6, WHITE)


def icon_rank(c):
    for y in (36, 58, 80):
        polyline(c, [(34, y + 18), (64, y), (94, y + 18)], 11, WHITE)


def icon_term(c):
    c.round_rect(36, 26, 92, 36, 4, WHITE)
    c.round_rect(36, 92, 92, 102, 4, WHITE)
    c.polygon([(42, 36), (86, 36), (68, 64), (86, 92), (42, 92), (60, 64)], WHITE, 0.9)
    c.polygon([(50, 42), (78, 42), (64, 60)], GOLD)
    c.polygon([(64, 72), (80, 88), (48, 88)], GOLD)
    c.line(64, 60, 64, 84, 2, GOLD)


# The term row shows these at 50 px, so the sign is bold and the clock small.
def icon_extra_term(c):
    clock(c, 50, 74, 22, WHITE)
    c.line(74, 42, 102, 42, 12, WHITE)
    c.line(88, 28, 88, 56, 12, WHITE)


def icon_minus_term(c):
    clock(c, 50, 74, 22, WHITE)
    c.line(74, 42, 102, 42, 12, WHITE)


def icon_debt(c):
    c.round_rect(30, 26, 84, 96, 6, PAPER)
    for y, x1 in ((42, 74), (54, 70), (66, 74), (78, 58)):
        c.line(40, y, x1, y, 4, STEEL)
    coin(c, 82, 84, 22, 18, 4)
    c.line(72, 84, 92, 84, 5, darker(GOLD, 0.45))


def icon_informer(c):
    top = [(26 + 76 * t / 24, 64 - 30 * math.sin(math.pi * t / 24)) for t in range(25)]
    bottom = [(102 - 76 * t / 24, 64 + 26 * math.sin(math.pi * t / 24)) for t in range(1, 24)]
    c.polygon(top + bottom, WHITE)
    c.ellipse(64, 64, 19, 19, darker(BAD_RED, 0.45))
    c.ellipse(64, 64, 9, 9, INK)
    c.ellipse(58, 57, 4, 4, WHITE)


def icon_half_skill(c):
    points = star(64, 68, 42, 18)
    c.polygon(points, darker(RANK_ORANGE, 0.45))
    c.polygon(left_of(points, 64), WHITE)


def icon_whole_skill(c):
    c.polygon(star(64, 68, 42, 18), WHITE)


def icon_skill(c):
    for x0, top in ((32, 74), (56, 56), (80, 36)):
        c.round_rect(x0, top, x0 + 17, 96, 4, WHITE)
    c.line(28, 100, 100, 100, 4, WHITE, 0.8)


def icon_location(c):
    c.polygon([(40, 62), (88, 62), (64, 106)], WHITE)
    c.ellipse(64, 52, 28, 28, WHITE)
    c.ellipse(64, 52, 11, 11, darker(STEEL, 0.2))


def icon_item(c):
    c.ellipse(64, 80, 37, 31, darker((110, 86, 66), 0.45))
    c.ellipse(64, 78, 34, 28, PAPER)
    c.polygon([(50, 44), (78, 44), (72, 56), (56, 56)], PAPER)
    c.line(52, 54, 76, 54, 6, RUST)
    c.line(50, 86, 78, 86, 3, darker(PAPER, 0.25))


BADGES = {
    "money": (MONEY_GREEN, icon_money),
    "karma": (KARMA_BLUE, icon_karma),
    "rank": (RANK_ORANGE, icon_rank),
    "term": (DIM_STEEL, icon_term),
    "extra_term": (BAD_RED, icon_extra_term),
    "minus_term": (GOOD_GREEN, icon_minus_term),
    "debt": ((150, 98, 40), icon_debt),
    "informer": (BAD_RED, icon_informer),
    "rel_negative": (BAD_RED, lambda c: face(c, -1, WHITE)),
    "rel_neutral": (DIM_STEEL, lambda c: face(c, 0, WHITE)),
    "rel_positive": (GOOD_GREEN, lambda c: face(c, 1, WHITE)),
    "half_skill": (RANK_ORANGE, icon_half_skill),
    "whole_skill": (RANK_ORANGE, icon_whole_skill),
    "skill": (RUST, icon_skill),
    "location": ((72, 112, 156), icon_location),
    "item": ((110, 86, 66), icon_item),
}


def badge_picture(name):
    base, draw = BADGES[name]
    c = badge(base)
    draw(c)
    return c


def card_rank(c):
    c.polygon([(92, 28), (124, 28), (136, 118), (104, 118)], (60, 90, 150))
    c.polygon([(132, 28), (164, 28), (152, 118), (120, 118)], (150, 50, 44))
    c.rect(108, 28, 116, 110, WHITE, 0.7)
    c.ellipse(128, 156, 60, 60, darker(GOLD, 0.4))
    c.ellipse(128, 156, 54, 54, vgrad(lighter(GOLD, 0.35), darker(GOLD, 0.2), 102, 210))
    c.ring(128, 156, 42, 4, darker(GOLD, 0.3), 0.7)
    c.polygon(star(128, 160, 32, 13), lighter(GOLD, 0.6))


def card_nickname(c):
    c.line(44, 52, 84, 128, 4, PAPER)
    c.polygon([(70, 98), (204, 98), (204, 190), (70, 190), (48, 144)], vgrad(PAPER, darker(PAPER, 0.12), 98, 190))
    c.ring(74, 144, 9, 5, STEEL)
    for y, x1 in ((124, 180), (146, 170), (168, 146)):
        c.line(102, y, x1, y, 7, INK, 0.8)
    c.line(100, 180, 186, 180, 4, (196, 60, 52))


def card_location(c):
    c.round_rect(76, 36, 180, 216, 6, vgrad(STEEL_LIGHT, STEEL, 36, 216))
    c.round_rect(84, 44, 172, 208, 4, vgrad(STEEL, darker(STEEL, 0.3), 44, 208), 0.8)
    c.rect(102, 64, 154, 112, (30, 40, 62))
    c.glow(128, 88, 40, LAMP, 0.4)
    for x in (112, 128, 144):
        c.rect(x - 3, 64, x + 3, 112, STEEL_LIGHT)
    c.ellipse(160, 140, 8, 8, LAMP)
    c.rect(96, 176, 160, 184, darker(STEEL, 0.4))


def card_end(c):
    c.rect(72, 40, 184, 210, (255, 236, 190))
    c.glow(128, 120, 90, WHITE, 0.9)
    c.polygon([(128, 210), (96, 210), (20, 244), (236, 244), (160, 210)], LAMP, 0.35)
    c.polygon([(72, 40), (38, 24), (38, 228), (72, 210)], vgrad(STEEL_LIGHT, STEEL, 24, 228))
    c.polygon([(184, 40), (218, 24), (218, 228), (184, 210)], vgrad(STEEL, darker(STEEL, 0.3), 24, 228))
    for t in (0.3, 0.6):
        c.line(72 - 34 * t, 40 - 16 * t, 72 - 34 * t, 210 + 18 * t, 6, CONCRETE_DARK)
        c.line(184 + 34 * t, 40 - 16 * t, 184 + 34 * t, 210 + 18 * t, 6, CONCRETE_DARK)
    c.ellipse(128, 196, 10, 10, INK, 0.75)
    c.round_rect(122, 202, 134, 232, 5, INK, 0.75)


def prisoner(c, cx, top, skin, stripe_a, stripe_b):
    # The shoulders end above the tile's lower edge, so the figure stands on the tile.
    c.round_rect(cx - 54, top + 78, cx + 54, 226, 40, lambda x, y: stripe_a if (y // 12) % 2 else stripe_b)
    c.rect(cx - 10, top + 66, cx + 10, top + 82, darker(skin, 0.15))
    c.ellipse(cx, top + 40, 30, 34, skin)
    c.polygon([(cx - 30, top + 30), (cx + 30, top + 30), (cx + 26, top + 8), (cx - 26, top + 8)], darker(skin, 0.55))


def card_cellmate(c):
    prisoner(c, 160, 44, (168, 132, 108), (92, 98, 110), (130, 136, 146))
    prisoner(c, 100, 64, (214, 176, 146), (200, 120, 60), (226, 160, 92))


def card_shop(c):
    c.rect(60, 92, 196, 156, (30, 34, 44))
    c.glow(128, 124, 70, LAMP, 0.35)
    for i in range(6):
        colour = (196, 60, 52) if i % 2 == 0 else PAPER
        x0 = 48 + i * 27
        c.rect(x0, 52, x0 + 27, 90, colour)
        c.ellipse(x0 + 13.5, 90, 13.5, 10, colour)
    c.rect(44, 46, 212, 54, darker(RUST, 0.3))
    cylinder(c, 78, 108, 122, 150, STEEL_LIGHT, (60, 110, 190))
    c.round_rect(120, 112, 146, 150, 4, (214, 150, 80))
    c.round_rect(154, 128, 186, 150, 4, (110, 74, 48))
    c.rect(52, 150, 204, 166, (150, 110, 76))
    c.rect(58, 166, 198, 212, vgrad((120, 86, 58), (80, 56, 38), 166, 212))


def card_quest(c):
    c.round_rect(66, 36, 190, 218, 8, vgrad(PAPER, darker(PAPER, 0.12), 36, 218))
    c.rect(104, 30, 152, 48, STEEL)
    for i, y in enumerate((78, 122, 166)):
        c.round_rect(80, y - 13, 106, y + 13, 4, WHITE)
        c.round_rect(80, y - 13, 106, y + 13, 4, darker(PAPER, 0.35), 0.35)
        c.line(118, y, 176 - i * 12, y, 6, STEEL)
        if i < 2:
            polyline(c, [(84, y - 2), (93, y + 9), (112, y - 16)], 7, (70, 150, 70))


def card_new_year(c):
    c.round_rect(60, 48, 196, 214, 8, PAPER)
    c.round_rect(60, 48, 196, 92, 8, (196, 60, 52))
    c.rect(60, 80, 196, 92, (196, 60, 52))
    for x in (92, 164):
        c.ring(x, 50, 8, 5, STEEL)
    polyline(c, [(112, 124), (134, 108), (134, 192)], 12, INK)
    c.line(112, 192, 156, 192, 12, INK)
    for dx, dy, r in ((-70, -20, 4), (58, -70, 5), (78, 10, 3), (-80, 60, 3), (70, 78, 4)):
        c.ellipse(128 + dx, 128 + dy, r, r, WHITE, 0.85)


def card_record(c):
    c.ring(82, 86, 22, 9, darker(GOLD, 0.15))
    c.ring(174, 86, 22, 9, darker(GOLD, 0.15))
    c.polygon([(78, 54), (178, 54), (170, 100)] + arc(128, 100, 42, 0, math.pi, 16)[1:-1] + [(86, 100)],
              vgrad(lighter(GOLD, 0.4), darker(GOLD, 0.25), 54, 142))
    c.ellipse(128, 54, 50, 10, darker(GOLD, 0.35))
    c.rect(120, 140, 136, 172, darker(GOLD, 0.2))
    c.round_rect(92, 170, 164, 186, 4, GOLD)
    c.round_rect(80, 184, 176, 208, 5, (96, 56, 36))
    c.polygon(star(128, 92, 22, 9), WHITE, 0.9)
    c.line(100, 66, 104, 110, 5, WHITE, 0.4)


CARDS = {
    "card_rank": (RANK_ORANGE, card_rank),
    "card_nickname": (KARMA_BLUE, card_nickname),
    "card_location": (DIM_STEEL, card_location),
    "card_end": (BAD_RED, card_end),
    "card_cellmate": ((70, 100, 140), card_cellmate),
    "card_shop": (GOOD_GREEN, card_shop),
    "card_quest": ((48, 120, 120), card_quest),
    "card_new_year": ((72, 96, 150), card_new_year),
    "card_record": ((150, 98, 40), card_record),
}


def card_picture(name):
    base, draw = CARDS[name]
    c = Canvas(256, 256)
    c.round_rect(6, 6, 250, 250, 40, darker(base, 0.55))
    c.round_rect(12, 12, 244, 244, 34, vgrad(lighter(base, 0.3), darker(base, 0.35), 12, 244))
    c.glow(90, 70, 120, WHITE, 0.25)
    c.ellipse(128, 222, 80, 12, INK, 0.35)
    draw(c)
    return c


# The frames of the shop and inventory slots and of the single-item view: steel for what a prisoner may
# hold, rust red inside hazard tape for contraband. The tape runs round the rim, where a slot's name and
# the view's buttons never reach.
FRAMES = {
    "frame_legal": (240, 260, False),
    "frame_illegal": (240, 260, True),
    "frame_legal_big": (256, 344, False),
    "frame_illegal_big": (256, 344, True),
}
HAZARD_YELLOW = (236, 196, 60)
HAZARD_BLACK = (36, 30, 28)


def hazard(period):
    """Diagonal yellow and black stripes `period` pixels apart, their edges smoothed over a pixel."""
    def fill(x, y):
        s = (x + y + 1) % period
        half = period / 2
        edge = min(s, abs(s - half), period - s) / math.sqrt(2)
        w = 0.5 + min(edge, 0.5) if s < half else 0.5 - min(edge, 0.5)
        return mix(HAZARD_BLACK, HAZARD_YELLOW, w)
    return fill


def frame_picture(name):
    w, h, illegal = FRAMES[name]
    base = (120, 44, 40) if illegal else (58, 64, 76)
    edge = (214, 84, 60) if illegal else STEEL_LIGHT
    c = Canvas(w, h)
    c.round_rect(2, 2, w - 2, h - 2, 20, darker(edge, 0.25))
    if illegal:
        c.round_rect(4, 4, w - 4, h - 4, 18, hazard(18))
        c.round_rect(11, 11, w - 11, h - 11, 14, darker(edge, 0.3))
    else:
        c.round_rect(6, 6, w - 6, h - 6, 17, edge)
    c.round_rect(12, 12, w - 12, h - 12, 13, vgrad(lighter(base, 0.18), darker(base, 0.35), 12, h - 12))
    c.glow(w * 0.3, h * 0.2, w * 0.7, WHITE, 0.12)
    if not illegal:
        for x, y in ((20, 20), (w - 20, 20), (20, h - 20), (w - 20, h - 20)):
            c.ellipse(x, y, 4, 4, STEEL_LIGHT, 0.8)
    c.grain(4, sum(map(ord, name)))
    return c


def scene_icons():
    return ([(name, badge_picture(name)) for name in BADGES] + [(name, card_picture(name)) for name in CARDS] +
            [(name, frame_picture(name)) for name in FRAMES])


# ---------------------------------------------------------------- story content
def story_names(story):
    with open(os.path.join(story, "items.json"), encoding="utf-8") as f:
        items = [(i["nameCode"], i.get("category") or "") for i in json.load(f) if i.get("nameCode")]
    with open(os.path.join(story, "locations.json"), encoding="utf-8") as f:
        locations = [l["nameCode"] for l in json.load(f) if l.get("nameCode")]
    figures = set()

    def walk(node):
        if isinstance(node, dict):
            stat = node.get("depStat")
            if isinstance(stat, str) and stat not in ("", "none", "null"):
                figures.add(stat)
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    for path in sorted(glob.glob(os.path.join(story, "events", "**", "*.json"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            walk(json.load(f))
    figures |= {"strength", "vitality", "agility"}
    return items, locations, sorted(figures)


def plain(name):
    return name and all(ch.isalnum() or ch in "-_" for ch in name)


def write(path, canvas):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = canvas.png()
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")))
    parser.add_argument("--game-images", default=None)
    parser.add_argument("--icons-only", action="store_true", help="draw only content/Icons")
    args = parser.parse_args()
    items, locations, figures = story_names(os.path.join(args.content, "story"))
    if args.icons_only:
        items, locations = [], []

    for code, category in items:
        if not plain(code):
            print("skipped item", repr(code))
            continue
        large = item_picture(code, category)
        small = large.downsample(4)
        write(os.path.join(args.content, "Items", code + "LARGE.png"), large)
        write(os.path.join(args.content, "Items", code + "SMALL.png"), small)
        if args.game_images:
            write(os.path.join(args.game_images, code + "_large.png"), large)
            write(os.path.join(args.game_images, code + "_small.png"), small)
    for code in locations + [c for c in BACKGROUNDS if c not in locations and not c.startswith("loc_")]:
        if plain(code):
            write(os.path.join(args.content, "Backgrounds", code + ".png"), background_picture(code))
    for name in figures:
        if plain(name):
            write(os.path.join(args.content, "Icons", name + ".png"), figure_picture(name))
    scene = scene_icons()
    for name, canvas in scene:
        write(os.path.join(args.content, "Icons", name + ".png"), canvas)
    backgrounds = 0 if args.icons_only else len(locations) + 2
    print(f"{len(items)} items, {backgrounds} backgrounds, {len(figures)} figure icons, {len(scene)} scene icons")


if __name__ == "__main__":
    main()
