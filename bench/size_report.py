#!/usr/bin/env python3
"""Where the bytes of an executable come from, read from a GNU ld map file (-Wl,-Map=...).

Sums the kept input sections per object file (archive member) and per output section group
(code, read-only data, data, unwind tables), biggest first.
  size_report.py k318z.map [top-n]
"""
import collections
import os
import re
import sys

GROUPS = (("text", ".text"), ("rdata", ".rdata"), ("data", ".data"), ("eh_frame", ".eh_frame"),
          ("pdata", ".pdata"), ("xdata", ".xdata"))
ENTRY = re.compile(r"^\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(\S.*)$")


def group_of(section):
    for name, prefix in GROUPS:
        if section == prefix or section.startswith(prefix + ".") or section.startswith(prefix + "$"):
            return name
    return None


def short(origin):
    # "/usr/.../libstdc++.a(string-inst.o)" -> "libstdc++.a(string-inst.o)"
    m = re.match(r"^(.*?)(\([^)]*\))?$", origin)
    return os.path.basename(m.group(1)) + (m.group(2) or "")


def parse(path):
    sizes = collections.defaultdict(lambda: collections.Counter())
    in_map = False
    pending = None
    for raw in open(path, errors="replace"):
        line = raw.rstrip("\n")
        if not in_map:
            in_map = line.startswith("Linker script and memory map")
            continue
        if line.startswith(" ") and not line.startswith("  ") and line[1:2] == ".":
            parts = line.split()
            if len(parts) >= 4 and parts[1].startswith("0x"):
                g = group_of(parts[0])
                if g:
                    sizes[short(" ".join(parts[3:]))][g] += int(parts[2], 16)
                pending = None
            else:
                pending = parts[0]
            continue
        if pending:
            m = ENTRY.match(line)
            if m:
                g = group_of(pending)
                if g:
                    sizes[short(m.group(3))][g] += int(m.group(2), 16)
            pending = None
    return sizes


def main():
    sizes = parse(sys.argv[1])
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    total = collections.Counter()
    for c in sizes.values():
        total.update(c)
    libs = collections.Counter()
    for origin, c in sizes.items():
        libs[origin.split("(")[0]] += sum(c.values())
    print("by library or object (bytes of code + data + unwind tables):")
    for name, n in libs.most_common():
        print("  %8d  %s" % (n, name))
    print("\nbiggest members:            text    rdata     data eh_frame")
    ranked = sorted(sizes.items(), key=lambda kv: -sum(kv[1].values()))
    for origin, c in ranked[:top]:
        print("  %8d %8d %8d %8d %8d  %s" % (sum(c.values()), c["text"], c["rdata"], c["data"],
                                            c["eh_frame"], origin))
    print("\ntotal: " + ", ".join("%s %d" % (g, total[g]) for g, _ in GROUPS if total[g]))


if __name__ == "__main__":
    main()
