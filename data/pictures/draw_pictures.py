#!/usr/bin/env python3
"""Draws the player's pictures as XPM files (plain text, read by Qt as is).

Run it from anywhere; it rewrites load.xpm, start.xpm and window.xpm beside
itself. The shapes are simple on purpose: they must read at 24 pixels.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[" "] * size for _ in range(size)]

    def fill(self, inside, key):
        for y in range(self.size):
            for x in range(self.size):
                if inside(x + 0.5, y + 0.5):
                    self.pixels[y][x] = key

    def write(self, name, colours):
        used = {key for row in self.pixels for key in row}
        lines = ["/* XPM */", "static const char *%s[] = {" % name.replace(".", "_"),
                 '"%d %d %d 1",' % (self.size, self.size, len(used))]
        for key in sorted(used):
            lines.append('"%s c %s",' % (key, colours[key]))
        rows = ['"%s"' % "".join(row) for row in self.pixels]
        lines.append(",\n".join(rows))
        lines.append("};")
        with open(os.path.join(HERE, name), "w") as out:
            out.write("\n".join(lines) + "\n")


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


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def load_picture():
    # An open folder with a map pin: "open a quest map".
    c = Canvas(24)
    c.fill(polygon([(2, 6), (9, 6), (11, 8), (20, 8), (20, 20), (2, 20)]), "d")
    c.fill(polygon([(5, 11), (23, 11), (20, 20), (2, 20)]), "y")
    c.fill(circle(15, 7, 4.5), "r")
    c.fill(polygon([(11.5, 9), (18.5, 9), (15, 15)]), "r")
    c.fill(circle(15, 7, 1.8), "w")
    c.write("load.xpm", {" ": "None", "d": "#B07818", "y": "#F0C040",
                         "r": "#C02020", "w": "#FFFFFF"})


def start_picture():
    # A green "play" triangle in a ring.
    c = Canvas(24)
    c.fill(ring(12, 12, 9, 11), "g")
    c.fill(polygon([(9, 6.5), (18, 12), (9, 17.5)]), "g")
    c.write("start.xpm", {" ": "None", "g": "#20A040"})


def window_picture():
    # A rose: five petals around a dark heart, on a stem with a leaf.
    c = Canvas(32)
    c.fill(polygon([(15, 16), (17, 16), (17, 31), (15, 31)]), "s")
    c.fill(polygon([(16, 25), (24, 20), (22, 26)]), "s")
    for k in range(5):
        angle = math.pi * 2 * k / 5 - math.pi / 2
        c.fill(circle(16 + 5.5 * math.cos(angle), 11 + 5.5 * math.sin(angle), 5), "p")
    c.fill(circle(16, 11, 4), "h")
    c.fill(ring(16, 11, 1.5, 2.5), "p")
    c.write("window.xpm", {" ": "None", "s": "#2E8B3A", "p": "#E0405A", "h": "#A01830"})


if __name__ == "__main__":
    load_picture()
    start_picture()
    window_picture()
