#!/usr/bin/env python3
"""Writes app/k318z.ico: a 16 x 16, 16-colour icon of an elliptic arc with its two radii, with the
same picture at 32 x 32 and 48 x 48."""
import math
import struct
import sys

W = H = 16
# The standard 16-colour palette; index 0 black, 15 white, 12 blue, 9 red.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]

pix = [[15] * W for _ in range(H)]
cx, cy, rx, ry = 7.5, 7.5, 7.0, 4.5
for t in range(720):
    a = math.radians(t / 2)
    x, y = cx + rx * math.cos(a), cy - ry * math.sin(a)
    if t / 2 <= 300:
        pix[int(round(y))][int(round(x))] = 12
for x in range(8, 15):
    pix[8][x] = 9  # X radius
for y in range(3, 8):
    pix[y][7] = 9  # Y radius
pix[8][7] = 0

def image(scale):
    """The picture at scale times its size (each pixel a scale x scale square), as an icon image."""
    w, h = W * scale, H * scale
    rows = []
    for y in reversed(range(h)):  # bottom-up
        row = bytearray()
        for x in range(0, w, 2):
            row.append((pix[y // scale][x // scale] << 4) | pix[y // scale][(x + 1) // scale])
        rows.append(bytes(row))
    xor = b"".join(rows)
    mask_row = (w + 31) // 32 * 4  # 1 bit a pixel, rows padded to 32 bits
    and_mask = b"\x00" * (mask_row * h)  # opaque
    bih = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    pal = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    return w, h, bih + pal + xor + and_mask


# 16 x 16 for the window, 32 x 32 and 48 x 48 of the same picture for Explorer and the desktop.
images = [image(s) for s in (1, 2, 3)]
ico = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for w, h, data in images:
    ico += struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(data), offset)
    offset += len(data)
ico += b"".join(data for _, _, data in images)
open(sys.argv[1] if len(sys.argv) > 1 else "app/k318z.ico", "wb").write(ico)
