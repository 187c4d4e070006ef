#!/usr/bin/env python3
"""Writes app/k318z.ico: a 16 x 16, 16-colour icon of an elliptic arc with its two radii, with the
same picture at 32 x 32 and 48 x 48, and the same design drawn smooth with an alpha channel at
24 x 24 (a 32-bit bitmap) and 256 x 256 (a PNG, as Windows keeps its largest images)."""
import math
import struct
import sys
import zlib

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


# The design in the 16 x 16 grid's units (a pixel i covers i to i + 1): the arc of the ellipse
# about (8, 8) with radii 7 and 4.5 from 0 to 300 degrees of its parameter, the X radius and the
# Y radius as bands one unit wide, the centre a black unit square; on a white field whose
# corners are rounded off, the part that the alpha channel gives.
CX, CY, RX, RY = 8.0, 8.0, 7.0, 4.5
CORNER = 1.5
SUB = 4  # samples a pixel, each way


def design_rgba(u, v):
    """(r, g, b, a) of the design at the point (u, v) of the 16-unit square."""
    if 7 <= u < 8 and 8 <= v < 9:
        return PALETTE[0] + (255,)
    if (8 <= v < 9 and 8 <= u < 15) or (7 <= u < 8 and 3 <= v < 8):
        return PALETTE[9] + (255,)
    x, y = u - CX, v - CY
    g = (x / RX) ** 2 + (y / RY) ** 2 - 1
    grad = 2 * math.hypot(x / RX ** 2, y / RY ** 2)
    t = math.degrees(math.atan2(-y / RY, x / RX)) % 360
    if grad > 0 and abs(g) / grad <= 0.5 and t <= 300:
        return PALETTE[12] + (255,)
    # The field: a square with rounded corners.
    dx = max(CORNER - u, u - (16 - CORNER), 0)
    dy = max(CORNER - v, v - (16 - CORNER), 0)
    if math.hypot(dx, dy) <= CORNER:
        return PALETTE[15] + (255,)
    return (0, 0, 0, 0)


def smooth(size):
    """The design drawn at size x size, each pixel the mean of SUB x SUB samples, alpha weighted;
    rows top-down of (r, g, b, a)."""
    k = 16.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    r, g, b, a = design_rgba((px + (sx + 0.5) / SUB) * k, (py + (sy + 0.5) / SUB) * k)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (SUB * SUB)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(c / acc[3])) for c in acc[:3]) + (int(round(a)),))
        rows.append(row)
    return rows


def bitmap32(size):
    """A 32-bit icon image with alpha: BGRA rows bottom-up, then the mask of the clear pixels."""
    rows = smooth(size)
    xor = b"".join(bytes(c for (r, g, b, a) in row for c in (b, g, r, a)) for row in reversed(rows))
    mask_row = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    bih = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return size, size, bih + xor + bytes(mask)


def png(size):
    """The design at size x size as an RGBA PNG."""
    rows = smooth(size)
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))
    return size, size, data


# 16 x 16 for the window, 32 x 32 and 48 x 48 of the same picture for Explorer and the desktop,
# 24 x 24 and 256 x 256 drawn smooth for the views that scale those (a 256 entry says 0 x 0).
images = [(image(1), 16, 4), (bitmap32(24), 0, 32), (image(2), 16, 4), (image(3), 16, 4),
          (png(256), 0, 32)]
ico = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for (w, h, data), colours, bits in images:
    ico += struct.pack("<BBBBHHII", w % 256, h % 256, colours, 0, 1, bits, len(data), offset)
    offset += len(data)
images = [img for img, _, _ in images]
ico += b"".join(data for _, _, data in images)
open(sys.argv[1] if len(sys.argv) > 1 else "app/k318z.ico", "wb").write(ico)
