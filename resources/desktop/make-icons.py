#!/usr/bin/env python3
"""Draws the programs' application icons (hicolor PNGs) at build time.

usage: make-icons.py OUTPUT_FOLDER

Writes OUTPUT_FOLDER/<size>x<size>/apps/<id>.png for every program and size. Each icon is a rounded
square in the program's colour with a white sign of what the program does: a film strip cut by a
line (the editor), a lens (the capture program), a screen with a record dot (the screen recorder)
and a disc (the disc burner). Shapes are sampled 4 x 4 per pixel so the edges are smooth.
"""
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4


def rounded_square(x, y):
    r = 0.18
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0.04 <= x <= 0.96 and 0.04 <= y <= 0.96


def inside_box(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def ring(x, y, cx, cy, outer, inner):
    d = (x - cx) ** 2 + (y - cy) ** 2
    return inner * inner <= d <= outer * outer


def editor_sign(x, y):
    strip = inside_box(x, y, 0.22, 0.3, 0.78, 0.7) and not (
        (inside_box(x, y, 0.26, 0.33, 0.74, 0.67) and not inside_box(x, y, 0.26, 0.38, 0.74, 0.62))
        and int((x - 0.26) / 0.06) % 2 == 0)
    hole = inside_box(x, y, 0.3, 0.42, 0.7, 0.58)
    cut = abs((x - 0.5) - (y - 0.5) * 0.35) < 0.025 and 0.18 <= y <= 0.82
    return (strip and not hole) or cut, False


def capture_sign(x, y):
    body = inside_box(x, y, 0.2, 0.32, 0.8, 0.74)
    lens = (x - 0.5) ** 2 + (y - 0.53) ** 2 <= 0.15 ** 2
    glass = (x - 0.5) ** 2 + (y - 0.53) ** 2 <= 0.09 ** 2
    top = inside_box(x, y, 0.36, 0.25, 0.56, 0.32)
    return (body or top) and not (lens and not glass), False


def recorder_sign(x, y):
    frame = inside_box(x, y, 0.18, 0.24, 0.82, 0.68) and not inside_box(x, y, 0.23, 0.29, 0.77, 0.63)
    stand = inside_box(x, y, 0.46, 0.68, 0.54, 0.76) or inside_box(x, y, 0.34, 0.76, 0.66, 0.8)
    dot = (x - 0.5) ** 2 + (y - 0.46) ** 2 <= 0.1 ** 2
    return frame or stand, dot


def burner_sign(x, y):
    return ring(x, y, 0.5, 0.5, 0.32, 0.07) and not ring(x, y, 0.5, 0.5, 0.22, 0.2), False


PROGRAMS = {
    "com.orbelle.Cutlane": ((0x2f, 0x6f, 0xc8), editor_sign),
    "com.orbelle.Capstow": ((0x2b, 0x9a, 0x5a), capture_sign),
    "com.orbelle.Panecast": ((0x7a, 0x4c, 0xc0), recorder_sign),
    "com.orbelle.Platterly": ((0xd0, 0x7a, 0x1e), burner_sign),
}


def draw(size, colour, sign):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            totals = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    if not rounded_square(x, y):
                        continue
                    white, red = sign(x, y)
                    rgb = (0xe8, 0x30, 0x30) if red else (255, 255, 255) if white else colour
                    for i in range(3):
                        totals[i] += rgb[i]
                    totals[3] += 1
            n = SAMPLES * SAMPLES
            covered = totals[3]
            if covered:
                row += bytes(int(totals[i] / covered + 0.5) for i in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(255 * covered / n + 0.5))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        print("usage: make-icons.py OUTPUT_FOLDER", file=sys.stderr)
        return 2
    out = sys.argv[1]
    for name, (colour, sign) in PROGRAMS.items():
        for size in SIZES:
            folder = os.path.join(out, "%dx%d" % (size, size), "apps")
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, name + ".png")
            with open(path + ".new", "wb") as f:
                f.write(png(size, draw(size, colour, sign)))
            os.replace(path + ".new", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
