#!/usr/bin/env python3
"""The resources of the built programs, read from the executables as Windows reads them.

  resources_test.py K318Z_EXE K318DRAW_EXE VERSION   checks both programs; exits non-zero on a fault
  resources_test.py --version EXE                    prints the version the version resource carries

k318z.exe: a well-formed manifest that declares GDI scaling; a version resource under Japanese
(0x0411, the language its translation names) with the project's version and a copyright line; an
icon with 16 x 16, 32 x 32 and 48 x 48 images of one 16-colour picture and the same design drawn
smooth with alpha at 24 x 24 and, as a PNG, 256 x 256. k318draw.exe: a manifest
that runs it as invoked, the same version resource and the palette's icon.
"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
LANG_JAPANESE = 0x0411
# The standard 16-colour palette of the small images, by index.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def resources(path):
    """{(type, id, language): bytes} of a PE file's resource section."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", f"{path}: not a PE file"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    assert struct.unpack_from("<H", data, optional)[0] == 0x10B, f"{path}: not a 32-bit program"
    rsrc_rva = struct.unpack_from("<I", data, optional + 96 + 2 * 8)[0]
    table = optional + optional_size
    spans = []
    for i in range(sections):
        vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((vaddr, max(vsize, rawsize), rawptr))

    def offset(rva):
        for vaddr, size, rawptr in spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        raise AssertionError(f"{path}: address {rva:#x} in no section")

    base = offset(rsrc_rva)

    def entries(at):
        named, ids = struct.unpack_from("<12xHH", data, base + at)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            yield name, target

    found = {}
    for rtype, t in entries(0):
        for rid, n in entries(t & 0x7FFFFFFF):
            for lang, leaf in entries(n & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found[(rtype, rid, lang)] = data[offset(rva):offset(rva) + size]
    return found


def one(found, rtype, rid=1):
    hits = [(lang, v) for (t, i, lang), v in found.items() if t == rtype and i == rid]
    assert len(hits) == 1, f"resource type {rtype} id {rid}: {len(hits)} found"
    return hits[0]


def version_info(block):
    """(fixed file version numbers, {string name: value}, translation) of a VS_VERSIONINFO."""

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end = block.index(b"\0\0", at + 6)
        while (end - at - 6) % 2:
            end = block.index(b"\0\0", end + 1)
        key = block[at + 6:end].decode("utf-16-le")
        value_at = (end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + value_size]
        children, child = [], (value_at + value_size + 3) & ~3
        while child < at + length:
            c = node(child)
            children.append(c)
            child = (child + c[3] + 3) & ~3
        return key, value, children, length

    key, fixed, children, _ = node(0)
    assert key == "VS_VERSION_INFO", key
    signature, _, ms, ls = struct.unpack_from("<IIII", fixed, 0)
    assert signature == 0xFEEF04BD, "no fixed file information"
    numbers = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings, translation, tables = {}, None, []
    for k, v, kids, _ in children:
        if k == "StringFileInfo":
            for table, _, values, _ in kids:
                tables.append(table)
                for name, text, _, _ in values:
                    strings[name] = text.decode("utf-16-le").rstrip("\0")
        elif k == "VarFileInfo":
            translation = struct.unpack_from("<HH", kids[0][1], 0)
    return numbers, strings, translation, tables


def icon_images(found, group_id=1):
    """{size: (bits a pixel, image data)} of each image of an icon group (256 for a 0 entry)."""
    _, group = one(found, RT_GROUP_ICON, group_id)
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    assert kind == 1, "not an icon group"
    images = {}
    for i in range(count):
        w, _, colours, _, _, bits, _, image_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        _, image = one(found, RT_ICON, image_id)
        images[w or 256] = (colours, bits, image)
    return images


def icon_pictures(found, group_id=1):
    """{size: rows of palette indices} of each 16-colour image of an icon group."""
    pictures = {}
    for w, (colours, bits, image) in icon_images(found, group_id).items():
        if (colours, bits) != (16, 4):
            continue
        h = w
        header, width, height2, _, bpp = struct.unpack_from("<IiiHH", image, 0)
        assert (width, height2 // 2, bpp) == (w, h, 4), f"{w}x{h} image: header {width}x{height2}"
        pixels = header + 16 * 4
        stride = (width * 4 + 31) // 32 * 4
        rows = []
        for y in reversed(range(h)):  # bottom-up
            row = image[pixels + y * stride:pixels + y * stride + width // 2]
            rows.append([n for b in row for n in (b >> 4, b & 15)])
        pictures[w] = rows
    return pictures


def png_rgba(data):
    """Rows of (r, g, b, a) of an 8-bit RGBA PNG without interlacing."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, size = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, ctype, interlace) == (8, 6, 0), f"PNG not 8-bit RGBA: {depth}, {ctype}"
            size = (w, h)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h = size
    raw, rows, prev = zlib.decompress(idat), [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (w * 4 + 1)], bytearray(raw[y * (w * 4 + 1) + 1:(y + 1) * (w * 4 + 1)])
        for i in range(len(line)):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[4 * x:4 * x + 4]) for x in range(w)])
        prev = line
    return rows


def bitmap_rgba(image, size):
    """Rows (top-down) of (r, g, b, a) of a 32-bit icon bitmap."""
    header, width, height2, _, bpp = struct.unpack_from("<IiiHH", image, 0)
    assert (width, height2 // 2, bpp) == (size, size, 32), f"{size} image: {width}x{height2}, {bpp}"
    rows = []
    for y in reversed(range(size)):
        line = image[header + y * size * 4:header + (y + 1) * size * 4]
        rows.append([(line[4 * x + 2], line[4 * x + 1], line[4 * x], line[4 * x + 3])
                     for x in range(size)])
    return rows


def check_smooth(rows, small, size):
    """An image drawn smooth from the 16 x 16 picture's design: real alpha (corners clear or
    partly so, the rest opaque), and at the middle of each 16th of it the colour of the small
    picture's pixel there, wherever that pixel's neighbours share its colour (but in the corners,
    rounded off)."""
    corners = [rows[0][0], rows[0][-1], rows[-1][0], rows[-1][-1]]
    assert all(a < 128 for (_, _, _, a) in corners), f"the {size} x {size} image has no clear corners"
    assert rows[size // 2][size // 2][3] == 255, f"the {size} x {size} image is not opaque inside"
    k = size / 16
    for y in range(16):
        for x in range(16):
            near = {small[j][i] for j in range(max(y - 1, 0), min(y + 2, 16))
                    for i in range(max(x - 1, 0), min(x + 2, 16))}
            if len(near) != 1 or (x in (0, 15) and y in (0, 15)):
                continue
            r, g, b, a = rows[int((y + 0.5) * k)][int((x + 0.5) * k)]
            want = PALETTE[small[y][x]]
            assert a == 255 and max(abs(r - want[0]), abs(g - want[1]), abs(b - want[2])) < 64, \
                f"the {size} x {size} image differs from the design at ({x}, {y})"


def check_manifest(text, name):
    root = ET.fromstring(text)  # raises when it is not well-formed
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3"}
    identity = root.find("v1:assemblyIdentity", ns)
    assert identity is not None and identity.get("name") == name, f"manifest names {identity}"
    level = root.find(".//v3:requestedExecutionLevel", ns)
    assert level is not None and level.get("level") == "asInvoker", f"{name}: not run as invoked"
    return root, identity.get("version")


def check_version(found, version, name):
    lang, block = one(found, RT_VERSION)
    assert lang == LANG_JAPANESE, f"{name}: version resource under language {lang:#06x}"
    numbers, strings, translation, tables = version_info(block)
    assert translation == (LANG_JAPANESE, 1200), f"{name}: translation {translation}"
    assert tables == ["041104B0"], f"{name}: string tables {tables}"
    expected = tuple(int(n) for n in version.split(".")) + (0,)
    assert numbers == expected[:4], f"{name}: file version {numbers}, project {version}"
    for key in ("FileVersion", "ProductVersion"):
        assert strings.get(key) == version, f"{name}: {key} {strings.get(key)!r}"
    assert strings.get("LegalCopyright", "").startswith("Copyright"), f"{name}: no copyright line"
    assert strings.get("OriginalFilename") == name, f"{name}: {strings.get('OriginalFilename')!r}"


def main(argv):
    if argv[1:2] == ["--version"]:
        _, block = one(resources(argv[2]), RT_VERSION)
        print(version_info(block)[1]["ProductVersion"])
        return 0
    palette_exe, draw_exe, version = argv[1:4]
    palette, draw = resources(palette_exe), resources(draw_exe)

    # GDI scaling, declared where Windows reads it.
    _, manifest = one(palette, RT_MANIFEST)
    root, identity_version = check_manifest(manifest, "Dorun.k318z")
    scaling = root.findall(".//{http://schemas.microsoft.com/SMI/2017/WindowsSettings}gdiScaling")
    assert [e.text for e in scaling] == ["true"], f"gdiScaling: {[e.text for e in scaling]}"
    assert identity_version == version + ".0", f"manifest version {identity_version}"
    check_version(palette, version, "k318z.exe")

    # One picture at three sizes: each pixel of the 16 x 16 image a square in the larger ones;
    # the same design drawn smooth with alpha at 24 x 24 (32-bit) and 256 x 256 (PNG).
    images = icon_images(palette)
    assert sorted(images) == [16, 24, 32, 48, 256], f"icon sizes {sorted(images)}"
    pictures = icon_pictures(palette)
    assert sorted(pictures) == [16, 32, 48], f"16-colour sizes {sorted(pictures)}"
    small = pictures[16]
    for size in (32, 48):
        k = size // 16
        scaled = [[small[y // k][x // k] for x in range(size)] for y in range(size)]
        assert pictures[size] == scaled, f"the {size} x {size} image is another picture"
    assert images[24][1] == 32 and images[256][1] == 32, "the smooth images are not 32-bit"
    check_smooth(bitmap_rgba(images[24][2], 24), small, 24)
    check_smooth(png_rgba(images[256][2]), small, 256)

    _, manifest = one(draw, RT_MANIFEST)
    _, identity_version = check_manifest(manifest, "Dorun.k318draw")
    assert identity_version == version + ".0", f"k318draw manifest version {identity_version}"
    check_version(draw, version, "k318draw.exe")
    assert icon_images(draw) == images, "k318draw.exe has another icon than the palette"
    print(f"resources of k318z.exe and k318draw.exe {version}: ok")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (AssertionError, ET.ParseError) as e:
        print(f"resources_test.py: {e}", file=sys.stderr)
        sys.exit(1)
