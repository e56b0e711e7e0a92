#!/usr/bin/env python3
"""Draws the item pictures of the story content: {nameCode}_small.png (64 px) and
{nameCode}_large.png (256 px) for every item of content/story/items.json. A simple glyph per item
category on a tinted card; the tint comes from the item's name, so every item looks its own.
Standard library only: run it again after adding items (python3 content/game-images/make_pictures.py)."""
import json
import math
import os
import struct
import zlib
import hashlib

HERE = os.path.dirname(os.path.abspath(__file__))
ITEMS = os.path.join(HERE, '..', 'story', 'items.json')


def png(width, height, pixels):
    raw = b''.join(b'\x00' + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def tint(name):
    h = hashlib.sha1(name.encode()).digest()
    return (90 + h[0] % 120, 90 + h[1] % 120, 90 + h[2] % 120)


def inside(category, x, y):
    """Whether the point (x, y) in -1..1 belongs to the glyph of the category."""
    r = math.hypot(x, y)
    if category == 'food':  # a bowl
        return (y > 0 and r < 0.75) or (abs(y) < 0.06 and abs(x) < 0.85)
    if category == 'sweets':  # a wrapped sweet
        return r < 0.4 or (abs(y) < 0.5 * (abs(x) - 0.3) and 0.3 < abs(x) < 0.85)
    if category == 'smoke':  # a pack with a cigarette
        return (abs(x) < 0.45 and -0.3 < y < 0.75) or (abs(x + 0.15) < 0.08 and -0.75 < y <= -0.3)
    if category == 'weapon':  # a blade
        d = abs(x + y) / math.sqrt(2)
        along = (x - y) / math.sqrt(2)
        return (d < 0.12 * (1 - along) and -0.9 < along < 0.9) or (d < 0.16 and -0.95 < along < -0.55)
    if category == 'alcohol':  # a bottle
        return (abs(x) < 0.35 and -0.2 < y < 0.85) or (abs(x) < 0.12 and -0.8 < y <= -0.2)
    if category in ('narco', 'drug'):  # a capsule
        u, v = (x + y) / math.sqrt(2), (x - y) / math.sqrt(2)
        return abs(v) < 0.28 and (abs(u) < 0.5 or math.hypot(abs(u) - 0.5, v) < 0.28)
    if category == 'other_illegal':  # a phone
        return abs(x) < 0.38 and abs(y) < 0.8 and not (abs(x) < 0.28 and -0.62 < y < 0.2)
    return abs(x) < 0.55 and abs(y) < 0.7 and not (abs(x + 0.42) < 0.05)  # a book


def draw(size, name, category):
    base = tint(name)
    illegal = category in ('weapon', 'alcohol', 'narco', 'other_illegal')
    ink = (150, 30, 30) if illegal else (35, 45, 60)
    pixels = bytearray(size * size * 4)
    samples = 3
    for py in range(size):
        for px in range(size):
            cover = glyph = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = ((px + (sx + 0.5) / samples) / size) * 2 - 1
                    y = ((py + (sy + 0.5) / samples) / size) * 2 - 1
                    corner = max(abs(x), abs(y)) < 0.92 or math.hypot(abs(x) - 0.72, abs(y) - 0.72) < 0.2
                    if corner and abs(x) < 0.92 and abs(y) < 0.92:
                        cover += 1
                        glyph += inside(category, x / 0.8, y / 0.8)
            n = samples * samples
            a = cover / n
            g = glyph / max(cover, 1)
            shade = 1 - 0.25 * (py / size)
            rgb = [int((base[i] * shade) * (1 - g) + ink[i] * g) for i in range(3)]
            pixels[(py * size + px) * 4:(py * size + px) * 4 + 4] = bytes(rgb + [int(255 * a)])
    return png(size, size, pixels)


def main():
    with open(ITEMS, encoding='utf-8') as f:
        items = json.load(f)
    for item in items:
        name, category = item['nameCode'], item.get('category', 'other_legal')
        for suffix, size in (('small', 64), ('large', 256)):
            with open(os.path.join(HERE, '%s_%s.png' % (name, suffix)), 'wb') as out:
                out.write(draw(size, name, category))
    print('%d items drawn' % len(items))


if __name__ == '__main__':
    main()
