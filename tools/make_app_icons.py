#!/usr/bin/env python3
"""Draws the application images "Icons-Big.png" (1000x1000) and "Icons-Small.png" (250x250).

A rounded near-black square with a cyan rim holds the twelve chord pads (4 by 3); the pads of
one chord are lit. Plain Python 3 (zlib only), anti-aliased by coverage, the same on every run.

    python3 tools/make_app_icons.py resources/images
"""

import os
import struct
import sys
import zlib

CYAN = (0x00, 0xF0, 0xFF)
NEAR_BLACK = (0x06, 0x09, 0x09)
PAD_OFF = (0x12, 0x2A, 0x2D)
LIT_PADS = {1, 4, 6, 11}  # the pads of the sounding chord, row by row
COLUMNS, ROWS = 4, 3


def rounded_box_distance(x, y, cx, cy, half_w, half_h, radius):
    """Signed distance from (x, y) to a rounded rectangle (negative inside)."""
    qx = abs(x - cx) - half_w + radius
    qy = abs(y - cy) - half_h + radius
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5
    return outside + min(max(qx, qy), 0.0) - radius


def coverage(distance):
    return min(max(0.5 - distance, 0.0), 1.0)


def blend(under, over, alpha):
    return tuple(u + (o - u) * alpha for u, o in zip(under, over))


class Layout:
    def __init__(self, size):
        s = size / 1000.0
        self.centre = size / 2.0
        self.half = 470 * s
        self.radius = 190 * s
        self.rim = 26 * s
        self.gap = 34 * s
        self.pad_radius = 30 * s
        self.inner = 300 * s  # half-width of the pad field
        self.pad_w = (2 * self.inner - (COLUMNS - 1) * self.gap) / COLUMNS
        self.pad_h = (2 * self.inner * 0.78 - (ROWS - 1) * self.gap) / ROWS
        self.field_top = self.centre - (ROWS * self.pad_h + (ROWS - 1) * self.gap) / 2
        self.field_left = self.centre - self.inner


def pad_at(layout, x, y):
    """The pad cell under (x, y) with its centre, or None in the gaps around the field."""
    col = int((x - layout.field_left) // (layout.pad_w + layout.gap))
    row = int((y - layout.field_top) // (layout.pad_h + layout.gap))
    if not (0 <= col < COLUMNS and 0 <= row < ROWS):
        return None
    cx = layout.field_left + col * (layout.pad_w + layout.gap) + layout.pad_w / 2
    cy = layout.field_top + row * (layout.pad_h + layout.gap) + layout.pad_h / 2
    return row * COLUMNS + col, cx, cy


def pixel(layout, x, y):
    """Straight-alpha RGBA colour of the pixel whose centre is (x, y)."""
    c = layout.centre
    d = rounded_box_distance(x, y, c, c, layout.half, layout.half, layout.radius)
    body = coverage(d)
    if body <= 0.0:
        return (0, 0, 0, 0)

    colour = blend(CYAN, NEAR_BLACK, coverage(d + layout.rim))  # cyan rim, dark inside it

    cell = pad_at(layout, x, y)
    if cell is not None:
        index, cx, cy = cell
        pd = rounded_box_distance(x, y, cx, cy, layout.pad_w / 2, layout.pad_h / 2, layout.pad_radius)
        colour = blend(colour, CYAN if index in LIT_PADS else PAD_OFF, coverage(pd))

    return tuple(int(round(v)) for v in colour) + (int(round(255 * body)),)


def png_bytes(size):
    layout = Layout(size)
    rows = bytearray()
    for j in range(size):
        rows.append(0)  # filter: none
        for i in range(size):
            rows.extend(pixel(layout, i + 0.5, j + 0.5))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_app_icons.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, size in (("Icons-Big.png", 1000), ("Icons-Small.png", 250)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png_bytes(size))


if __name__ == "__main__":
    main()
