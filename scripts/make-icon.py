#!/usr/bin/env python3
"""Writes app/k318z.ico: a 16 x 16, 16-colour icon of an elliptic arc with its two radii."""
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

rows = []
for y in reversed(range(H)):  # bottom-up
    row = bytearray()
    for x in range(0, W, 2):
        row.append((pix[y][x] << 4) | pix[y][x + 1])
    rows.append(bytes(row))
xor = b"".join(rows)
and_mask = b"\x00\x00\x00\x00" * H  # opaque; rows padded to 32 bits
bih = struct.pack("<IiiHHIIiiII", 40, W, H * 2, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
pal = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
image = bih + pal + xor + and_mask
ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", W, H, 16, 0, 1, 4, len(image), 22)
open(sys.argv[1] if len(sys.argv) > 1 else "app/k318z.ico", "wb").write(ico + image)
