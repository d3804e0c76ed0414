#!/usr/bin/env python3
"""Draws the player's icon for the desktop: a rose, the same as the window's
own picture, as PNG files in the hicolor sizes and as a scalable SVG.

Run it from anywhere; it rewrites icons/ beside itself. Pure Python, so it
needs nothing beyond the standard library.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
SAMPLES = 4  # per pixel and axis, for smooth edges

STEM = (0x2E, 0x8B, 0x3A)
PETAL = (0xE0, 0x40, 0x5A)
HEART = (0xA0, 0x18, 0x30)


def polygon(points):
    def inside(x, y):
        result = False
        for i in range(len(points)):
            x1, y1 = points[i]
            x2, y2 = points[i - 1]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                result = not result
        return result
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def petal_centres():
    for k in range(5):
        angle = math.pi * 2 * k / 5 - math.pi / 2
        yield 16 + 5.5 * math.cos(angle), 11 + 5.5 * math.sin(angle)


# The rose on a 32-unit square, back to front.
LAYERS = [(polygon([(15, 16), (17, 16), (17, 31), (15, 31)]), STEM),
          (polygon([(16, 25), (24, 20), (22, 26)]), STEM)]
LAYERS += [(circle(cx, cy, 5), PETAL) for cx, cy in petal_centres()]
LAYERS += [(circle(16, 11, 4), HEART), (ring(16, 11, 1.5, 2.5), PETAL)]


def colour_at(x, y):
    colour = None
    for inside, c in LAYERS:
        if inside(x, y):
            colour = c
    return colour


def render(size):
    rows = []
    scale = 32.0 / size
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) * scale,
                                  (py + (sy + 0.5) / SAMPLES) * scale)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes([r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    hexc = lambda c: "#%02X%02X%02X" % c
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 32 32">',
             '  <path d="M15 16H17V31H15Z" fill="%s"/>' % hexc(STEM),
             '  <path d="M16 25L24 20L22 26Z" fill="%s"/>' % hexc(STEM)]
    for cx, cy in petal_centres():
        parts.append('  <circle cx="%.3f" cy="%.3f" r="5" fill="%s"/>' % (cx, cy, hexc(PETAL)))
    parts.append('  <circle cx="16" cy="11" r="4" fill="%s"/>' % hexc(HEART))
    parts.append('  <circle cx="16" cy="11" r="2" fill="none" stroke="%s" stroke-width="1"/>'
                 % hexc(PETAL))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    base = os.path.join(HERE, "icons", "hicolor")
    for size in SIZES:
        write(os.path.join(base, "%dx%d" % (size, size), "apps", "rozez-adored.png"),
              render(size))
    write(os.path.join(base, "scalable", "apps", "rozez-adored.svg"), svg().encode())
