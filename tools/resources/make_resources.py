#!/usr/bin/env python3
"""Draws the program's window icon (103) and its arrow cursor (104) as 32-bit BMP files with
alpha, the form the window layer loads resource numbers from: content/Resources/Icon103.bmp and
content/Resources/Cursor104.bmp."""
import os
import struct
import sys


def write_bmp(path, width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a)."""
    header_size = 108  # BITMAPV4HEADER: carries the alpha mask
    data = bytearray()
    for row in reversed(pixels):  # bottom-up
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    offset = 14 + header_size
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, 32, 3, len(data), 2835, 2835, 0, 0)
    info += struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += b'sRGB'[::-1] + bytes(36) + struct.pack('<III', 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(file_header + info + data)


def inside_polygon(x, y, points):
    result = False
    for i, (x1, y1) in enumerate(points):
        x2, y2 = points[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            result = not result
    return result


def arrow_cursor(size=32):
    """A white arrow with a black outline, its tip at the top-left pixel (the hot spot)."""
    outline = [(0, 0), (0, 21), (5, 16), (9, 25), (13, 23.5), (9, 15), (15.5, 15)]
    inside = {(x, y) for y in range(size) for x in range(size) if inside_polygon(x + 0.5, y + 0.5, outline)}
    inside.add((0, 0))
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if (x, y) in inside:
                edge = any((x + dx, y + dy) not in inside for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                row.append((0, 0, 0, 255) if edge or x == 0 else (255, 255, 255, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def ballot_icon(size=32):
    """A ballot box in navy with a white slot and a red tick above it."""
    rows = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(14, 30):
        for x in range(3, 29):
            border = x in (3, 28) or y in (14, 29)
            rows[y][x] = (20, 30, 70, 255) if border else (40, 70, 150, 255)
    for x in range(9, 23):
        rows[17][x] = (240, 240, 240, 255)
        rows[18][x] = (240, 240, 240, 255)
    tick = [(9, 8), (10, 9), (11, 10), (12, 11), (13, 10), (14, 9), (15, 8), (16, 7), (17, 6), (18, 5),
            (19, 4), (20, 3), (21, 2)]
    for x, y in tick:
        for dy in (0, 1, 2):
            rows[y + dy][x] = (200, 30, 40, 255)
    return rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'content', 'Resources')
    os.makedirs(folder, exist_ok=True)
    write_bmp(os.path.join(folder, 'Cursor104.bmp'), 32, 32, arrow_cursor())
    write_bmp(os.path.join(folder, 'Icon103.bmp'), 32, 32, ballot_icon())


if __name__ == '__main__':
    main()
