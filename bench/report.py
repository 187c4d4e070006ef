#!/usr/bin/env python3
"""The table of scripts/bench.sh, from the "name value" and "sample" lines of its measurements.

  report.py RESULTS            the figures against their goals
  report.py --compare RESULTS  start-up of each program of startup_driver --compare against the
                               first one named

A ratio of start-up times is the ratio of the medians over the rounds in which both programs
started; its 95 % interval comes from resampling those rounds (a percentile bootstrap), so that
it says how far the ratio could move with the same machine and the same number of starts.
"""
import random
import statistics
import sys

MiB = 1024.0 * 1024.0


def read(path):
    values, samples = {}, {}
    for line in open(path):
        parts = line.split()
        if len(parts) == 5 and parts[0] == "listsample":
            _, name, figure, rnd, value = parts
            values.setdefault("lists", {}).setdefault(name, {}).setdefault(figure, {})[
                int(rnd)] = float(value)
        elif len(parts) == 3 and parts[0] == "keysample":
            values.setdefault(parts[1] + "_samples", []).append(float(parts[2]))
        elif len(parts) == 6 and parts[0] == "sample":
            _, name, rnd, visible, idle, ws = parts
            samples.setdefault(name, {})[int(rnd)] = (float(visible), float(idle), float(ws))
        elif len(parts) == 2:
            try:
                values[parts[0]] = float(parts[1])
            except ValueError:
                values[parts[0]] = parts[1].replace("_", " ")
    return values, samples


FIELD = {"visible": 0, "idle": 1, "ws": 2}


def column(samples, name, field):
    rows = samples.get(name, {})
    return {r: v[FIELD[field]] for r, v in rows.items() if v[1] >= 0}


def median_of(samples, name, field):
    col = column(samples, name, field)
    return statistics.median(col.values()) if col else None


def ratio(samples, top, bottom, field, resamples=2000):
    """(ratio of medians, low, high, rounds) over the rounds both started, or None."""
    a, b = column(samples, top, field), column(samples, bottom, field)
    rounds = sorted(set(a) & set(b))
    if not rounds:
        return None
    x = [a[r] for r in rounds]
    y = [b[r] for r in rounds]
    value = statistics.median(x) / statistics.median(y)
    rng = random.Random(318)
    boot = []
    for _ in range(resamples):
        pick = [rng.randrange(len(rounds)) for _ in rounds]
        boot.append(statistics.median(x[i] for i in pick) / statistics.median(y[i] for i in pick))
    boot.sort()
    return value, boot[int(0.025 * resamples)], boot[int(0.975 * resamples) - 1], len(rounds)


def sample_ratio(x, y, resamples=2000):
    """Ratio of the medians of two independent samples, with a bootstrap 95 % interval."""
    value = statistics.median(x) / statistics.median(y)
    rng = random.Random(318)
    boot = []
    for _ in range(resamples):
        bx = [x[rng.randrange(len(x))] for _ in x]
        by = [y[rng.randrange(len(y))] for _ in y]
        boot.append(statistics.median(bx) / statistics.median(by))
    boot.sort()
    return value, boot[int(0.025 * resamples)], boot[int(0.975 * resamples) - 1], len(x)


def fmt_ratio(r):
    return "%.3f (%.3f-%.3f)" % r[:3]


def table(rows):
    head = ("figure", "measured", "baseline", "ratio (95 % interval)", "goal", "met?")
    widths = [max(len(str(x[i])) for x in rows + [head]) for i in range(6)]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"

    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for x in rows:
        print(line(x))


def figures(path):
    r, s = read(path)
    rows = []

    def row(figure, measured, baseline, rat, goal, met):
        rows.append((figure, measured, baseline, rat, goal, met))

    def yes(ok):
        return "yes" if ok else "no"

    def failed(name):
        return name not in s or r.get(name + "_failed", 0) > len(s[name]) / 2

    n = int(r.get("runs", 0))

    def startup_row(label, top, bottom, field, limit, unit="ms"):
        if failed(top) or failed(bottom):
            row(label, "failed", "-", "-", "<= %.2f" % limit if limit else "-", "-")
            return
        q = ratio(s, top, bottom, field)
        mt, mb = median_of(s, top, field), median_of(s, bottom, field)
        if field == "ws":
            measured, baseline = "%.2f MiB" % (mt / MiB), "%.2f MiB" % (mb / MiB)
        else:
            measured, baseline = "%.1f ms" % mt, "%.1f ms" % mb
        goal = "<= %.2f" % limit if limit else "-"
        met = yes(q[0] <= limit) + ("" if q[2] <= limit or q[0] > limit else ", interval spans it") \
            if limit else "-"
        row(label, measured, baseline, fmt_ratio(q), goal, met)

    startup_row("start-up to visible, against the floor (median of %d)" % n, "startup_empty",
                "startup_floor", "visible", 1.00)
    startup_row("start-up to input-idle, against the floor", "startup_empty", "startup_floor",
                "idle", 1.00)
    if "startup_previous" in s:
        startup_row("  previous build, to visible, against the floor", "startup_previous",
                    "startup_floor", "visible", None)
        startup_row("  previous build, to input-idle, against the floor", "startup_previous",
                    "startup_floor", "idle", None)
        startup_row("  this build against the previous one, to input-idle", "startup_empty",
                    "startup_previous", "idle", None)
    startup_row("  floor against the minimal window, to input-idle (for reference)",
                "startup_floor", "startup_minimal", "idle", None)
    startup_row("  palette against the minimal window, to input-idle (for reference)",
                "startup_empty", "startup_minimal", "idle", None)
    startup_row("  palette against minimal window + common controls v6, to input-idle",
                "startup_empty", "startup_minimal_cc", "idle", None)
    startup_row("8 x 32766 presets against the empty start, to input-idle", "startup_full",
                "startup_empty", "idle", 1.03)
    startup_row("  same, to visible", "startup_full", "startup_empty", "visible", None)
    startup_row("peak working set, against the floor (median)", "startup_empty", "startup_floor",
                "ws", 1.02)
    if "startup_previous" in s:
        startup_row("  previous build, against the floor", "startup_previous", "startup_floor",
                    "ws", None)
    startup_row("  8 x 32766 presets, against the empty start", "startup_full", "startup_empty",
                "ws", None)
    late = sum(int(r.get(k + "_file_late", 0)) for k in ("startup_empty", "startup_full"))
    if late:
        row("  starts whose parameter file was not complete when idle", "%d" % late, "-", "-",
            "0", "no")

    if "idle_cpu_percent" in r and not r.get("idle_failed"):
        wall = r["idle_wall_s"]
        p = r["idle_cpu_percent"]
        row("CPU time, %d s idle, palette active" % r["idle_seconds"], "%.1f ms" % r["idle_cpu_ms"],
            "%.1f s of one core" % wall, "%.3f %%" % p, "< 0.1 %", yes(p < 0.1))
        if "idle_inactive_cpu_ms" in r and not r.get("idle_inactive_failed"):
            w2 = r["idle_inactive_wall_s"]
            t = r["idle_inactive_cpu_ms"]
            c = r["idle_inactive_floor_cpu_ms"]
            row("  of it the palette's timer (palette inactive, same length)", "%.1f ms" % t, "-",
                "%.3f %%" % (100 * t / 1000 / w2), "-", "-")
            row("  of it the caret (the floor active, same seconds)", "%.1f ms" % c, "-",
                "%.3f %%" % (100 * c / 1000 / w2), "-", "-")
            # The same seconds, without a caret: the palette's tick against a bare timer's
            # wake-up and against a wake-up that asks for a missing file, as the tick does when
            # the drawing command has written no feedback yet.
            for key, label in (("timer", "a bare once-a-second timer"),
                               ("query", "a timer asking for a missing file")):
                k = "idle_inactive_%s_cpu_ms" % key
                if k in r:
                    row("  palette's timer above %s, same seconds" % label, "%.1f ms" % t,
                        "%.1f ms" % r[k], "%+.3f %% of a core" % (100 * (t - r[k]) / 1000 / w2),
                        "-", "-")
            # Each active with its caret blinking: the palette's time above the floor's is what
            # its timer and its controls cost beyond the same window doing nothing.
            above = 100 * (r["idle_cpu_ms"] / 1000 / wall - c / 1000 / w2)
            row("  palette active above the floor active", "%.1f ms" % r["idle_cpu_ms"],
                "%.1f ms" % c, "%+.3f %% of a core" % above, "<= 0.02 %", yes(above <= 0.02))
        else:
            row("  of it the palette's timer", "failed", "-", "-", "-", "-")
        if "idle_minimal_cpu_ms" in r:
            m = r["idle_minimal_cpu_ms"]
            row("  minimal window, same seconds (for reference)", "%.1f ms" % m, "-",
                "%.3f %%" % (100 * m / 1000 / wall), "-", "-")
    else:
        row("CPU time, idle", "failed", "-", "-", "< 0.1 %", "-")

    def keys_ratio(label, top, bottom, goal):
        if top + "_samples" in r and bottom + "_samples" in r:
            q = sample_ratio(r[top + "_samples"], r[bottom + "_samples"])
            row(label % q[3], "%.2f ms" % statistics.median(r[top + "_samples"]),
                "%.2f ms" % statistics.median(r[bottom + "_samples"]), fmt_ratio(q),
                "<= %.2f" % goal if goal else "-", yes(q[0] <= goal) if goal else "-")
        elif top + "_samples" in r or bottom + "_samples" in r:
            row(label % 0, "failed", "-", "-", "<= %.2f" % goal if goal else "-", "-")

    # Each list length against the floor with the same list in its box, in the same rounds; the
    # floor pays the box's own search of its list and the file's replacement, the palette beyond
    # it its completion and the timer's restart. The floor that completes by the box's own search
    # shows the same texts as the palette: beyond it, the palette pays its own search and the
    # timer.
    for key, label, goal, floor_goal in (
            ("keys_empty", "keystroke to parameter file, median", True, None),
            ("keys_full", "  same, 8 x 32766 presets (for reference)", False, 1.10),
            ("keys_long", "  same, 100 000 presets in the X radius list", False, 1.10),
            ("keys_full_miss", "  'x' or 'y' over all the text, which nothing completes, 8 x 32766",
             False, 1.10),
            ("keys_long_miss", "  same, 100 000 presets in the X radius list", False, 1.10)):
        if key + "_median_ms" in r and not r.get(key + "_failed"):
            m = r[key + "_median_ms"]
            row(label, "%.2f ms (p90 %.2f)" % (m, r[key + "_p90_ms"]),
                "%.2f ms message + read alone" % r[key + "_baseline_median_ms"], "-",
                "< 2 ms" if goal else "-", yes(m < 2) if goal else "-")
        else:
            row(label, "failed", "-", "-", "< 2 ms" if goal else "-", "-")
        keys_ratio("    against the floor with the same list (%d keys each)", key, key + "_floor",
                   floor_goal)
        keys_ratio("    against the floor that also completes by the box's search (%d keys each)",
                   key, key + "_floor_complete", floor_goal)
        if key + "_previous_samples" in r:
            keys_ratio("    previous build against the same floor (%d keys each)",
                       key + "_previous", key + "_floor", None)
            keys_ratio("    previous build against the floor that completes (%d keys each)",
                       key + "_previous", key + "_floor_complete", None)
            keys_ratio("    this build against the previous one (%d keys each)", key,
                       key + "_previous", 0.70 if key == "keys_empty" else None)

    # The long lists, per build: each figure a ratio of medians over the rounds in which both of
    # its measurements succeeded (a build whose lists never complete shows "never").
    def paired(build, top, bottom):
        a, b = build.get(top, {}), build.get(bottom, {})
        rounds = [k for k in sorted(set(a) & set(b)) if a[k] >= 0 and b[k] >= 0]
        if not rounds:
            return None
        x, y = [a[k] for k in rounds], [b[k] for k in rounds]
        value = statistics.median(x) / statistics.median(y)
        rng = random.Random(318)
        boot = []
        for _ in range(2000):
            pick = [rng.randrange(len(rounds)) for _ in rounds]
            boot.append(statistics.median(x[i] for i in pick) /
                        statistics.median(y[i] for i in pick))
        boot.sort()
        return statistics.median(x), statistics.median(y), (value, boot[50], boot[1949])

    lists = r.get("lists", {})
    for name, label in (("lists", "this build"), ("lists_previous", "previous build")):
        build = lists.get(name)
        if not build:
            continue
        rounds = len(build.get("input_short", {}))
        row("long lists, %s (medians of %d interleaved rounds):" % (label, rounds), "-", "-", "-",
            "-", "-")
        for top, bottom, what, base, limit in (
                ("input_long", "input_short",
                 "  first key 1 s after idle, 100 000 + 7 x 32766 entries", "five each", 2.0),
                ("dialog_full", "dialog_short", "  settings dialog shown and answering, 8 x 32766",
                 "five each", 1.5),
                ("end_long", "end_short", "  close to process ended, 1 000 000 entries filled",
                 "five each", 2.0)):
            q = paired(build, top, bottom)
            if q is None:
                row(what, "failed", "-", "-", "<= %.2f" % limit, "-")
                continue
            row(what, "%.1f ms" % q[0], "%.1f ms %s" % (q[1], base), fmt_ratio(q[2]),
                "<= %.2f" % limit, yes(q[2][0] <= limit))
        done = [v for v in build.get("complete_full", {}).values() if v >= 0]
        never = len(build.get("complete_full", {})) - len(done)
        row("  every box answers its 8 x 32766 list, after visible",
            "%.0f ms" % statistics.median(done) if done else "never (10 s)",
            "%d of %d rounds never" % (never, never + len(done)), "-", "<= 1000 ms",
            yes(done and not never and max(done) <= 1000))
        changed = sum(build.get("settings_changed", {}).values())
        if changed:
            row("  closes that did not write the settings back unchanged", "%d" % changed, "-",
                "-", "0", "no")

    for op in ("Read", "Write"):
        own, raw = r.get("BM_%sSettings_ms" % op), r.get("BM_%sRaw_ms" % op)
        rat = r.get("BM_%sSettings_ratio_to_raw" % op)
        label = "settings file 8 x 32766, %s natively" % op.lower()
        if own is None or rat is None:
            state = r.get("settings_bench_state", "failed")
            row(label, "k318_settings_bench: " + ("no result" if state == "ok" else state), "-",
                "-", "<= 3", "-")
            continue
        row(label, "%.2f ms" % own, "%.2f ms raw %s" % (raw or 0, op.lower()), "%.2f" % rat,
            "<= 3", yes(rat <= 3))
        durable = r.get("BM_WriteSettings_ratio_to_raw_fsync_rename")
        if op == "Write" and durable is not None:
            row("  same, against raw write + fsync + rename", "-",
                "%.2f ms" % r.get("BM_WriteRawFsyncRename_ms", 0), "%.2f" % durable, "-", "-")

    size = r.get("exe_bytes", 0)
    row("size of k318z.exe (static, stripped)", "%.1f KiB" % (size / 1024), "320 KiB",
        "%.2f" % (size / 1024 / 320), "< 320 KiB", yes(size < 320 * 1024))
    table(rows)


def compare(path):
    _, s = read(path)
    names = list(s)
    if not names:
        sys.exit("no samples")
    first = names[0]
    rows = []
    for name in names:
        cells = [name]
        for field in ("visible", "idle"):
            m = median_of(s, name, field)
            q = ratio(s, name, first, field)
            cells.append("-" if m is None else "%.1f ms" % m)
            cells.append("-" if q is None else fmt_ratio(q))
        m = median_of(s, name, "ws")
        cells.append("-" if m is None else "%.2f MiB" % (m / MiB))
        rows.append(cells)
    head = ("program", "visible", "ratio", "input-idle", "ratio", "peak working set")
    widths = [max(len(str(x[i])) for x in rows + [head]) for i in range(len(head))]
    for cells in [head] + rows:
        print("| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--compare":
        compare(sys.argv[2])
    else:
        figures(sys.argv[1])
