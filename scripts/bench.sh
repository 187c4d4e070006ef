#!/usr/bin/env bash
# Performance figures of the palette against their limits, measured side by side in one run:
# the Windows figures under one private Wine (bench/startup_driver.cpp drives the palette and the
# minimal window program), the settings file natively. Prints one table. Not part of the tests:
# a missed goal shows as "no" and does not fail the script; only a failure to measure does.
#   bash scripts/bench.sh [--quick] [--size-report]
#     --quick: fewer runs and 10 s of idle polling
#     --size-report: only list what makes up k318z.exe, from a linker map of a separate build
set -uo pipefail
cd "$(dirname "$0")/.."

runs=10 idle=60 keys=200 size_report=0
for arg in "$@"; do
  case $arg in
    --quick) runs=5 idle=10 keys=100 ;;
    --size-report) size_report=1 ;;
    *) echo "usage: $0 [--quick] [--size-report]" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh || exit 1
jobs=$(nproc)
win=build/perf-win native=build/perf-native

if [ "$size_report" = 1 ]; then
  # The map records input sections whether or not the output is stripped.
  sizedir=$win/size map=$PWD/$win/size/k318z.map
  cmake --preset win-map >/dev/null || exit 1
  cmake --build "$sizedir" -j "$jobs" --target k318z >/dev/null || exit 1
  python3 bench/size_report.py "$map" 30
  exit
fi

cmake --preset bench-win >/dev/null || exit 1
cmake --build "$win" -j "$jobs" --target k318z wine_keepalive >/dev/null || exit 1
cmake --preset bench-native >/dev/null || exit 1
# Built only where Google Benchmark is installed and the benchmark's source exists.
settings_bench="not in the build"
if ninja -C "$native" -t targets all 2>/dev/null | grep -q '^k318_settings_bench:'; then
  settings_bench="did not build"
  cmake --build "$native" -j "$jobs" --target k318_settings_bench >/dev/null && settings_bench=ok
fi

# The baseline and the driver: built like the program (static, size flags) but outside its
# CMake tree, which the tests own.
mkdir -p "$win/bench"
i686-w64-mingw32-gcc-posix -Os -ffunction-sections -fdata-sections -municode -mwindows -static \
  -Wl,--gc-sections -s bench/minimal_window.c -o "$win/bench/minimal_window.exe" || exit 1
# The same with the palette's manifest and common controls: what that library costs by itself.
printf '1 24 "%s"\n' "$PWD/app/k318z.manifest" >"$win/bench/minimal_cc.rc"
i686-w64-mingw32-windres "$win/bench/minimal_cc.rc" -O coff -o "$win/bench/minimal_cc.res" &&
  i686-w64-mingw32-gcc-posix -Os -ffunction-sections -fdata-sections -municode -mwindows -static \
    -Wl,--gc-sections -s -DK318_COMMON_CONTROLS bench/minimal_window.c "$win/bench/minimal_cc.res" \
    -lcomctl32 -o "$win/bench/minimal_window_cc.exe" || exit 1
i686-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -fexec-charset=CP932 -DUNICODE \
  -D_UNICODE -static -s bench/startup_driver.cpp -o "$win/bench/startup_driver.exe" -lpsapi ||
  exit 1

results=$(mktemp)
{
  echo "runs $runs"
  echo "idle_seconds $idle"
  echo "exe_bytes $(stat -c %s "$win/k318z.exe")"
} >"$results"

# ---- Under Wine ---------------------------------------------------------------------------------
(
  source scripts/wine-env.sh
  trap k318_teardown EXIT
  trap 'exit 1' INT TERM
  k318_start_xvfb
  k318_start_wine
  k318_keepalive "$win/wine_keepalive.exe"
  wine "$win/bench/startup_driver.exe" "$PWD/$win/k318z.exe" "$PWD/$win/bench/minimal_window.exe" \
    "$runs" "$idle" "$keys" "$PWD/$win/bench/minimal_window_cc.exe" 2>/dev/null | tr -d '\r' >>"$results"
) || { rm -f "$results"; exit 1; }

# ---- Natively -----------------------------------------------------------------------------------
if [ "$settings_bench" = ok ]; then
  "$native/k318_settings_bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
d = json.load(sys.stdin)
for b in d["benchmarks"]:
    name = b["name"].split("/")[0]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    print(name + "_ms", b["real_time"] * scale)
    for k, v in b.items():
        if k.startswith("ratio"):
            print(name + "_" + k, v)
' >>"$results" || settings_bench="failed"
fi
echo "settings_bench_state ${settings_bench// /_}" >>"$results"

# ---- The table ----------------------------------------------------------------------------------
python3 - "$results" <<'EOF'
import sys

r = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 2:
        try:
            r[parts[0]] = float(parts[1])
        except ValueError:
            r[parts[0]] = parts[1].replace("_", " ")

rows = []
def row(figure, measured, baseline, ratio, goal, met):
    rows.append((figure, measured, baseline, ratio, goal, met))

def yes(ok):
    return "yes" if ok else "no"

def missing(figure, why, goal):
    row(figure, why, "-", "-", goal, "-")

MiB = 1024.0 * 1024.0
n = int(r.get("runs", 0))
base = r.get("startup_minimal_ms", 0)
for key, label, limit in (("startup_empty", "start-up, empty settings", 1.10),
                          ("startup_full", "start-up, 8 x 32766 presets", 1.5)):
    t = r.get(key + "_ms", 0)
    if t > 0 and base > 0 and not r.get(key + "_failed") and not r.get("startup_minimal_failed"):
        row(label + " (median of %d)" % n, "%.1f ms" % t, "%.1f ms minimal window" % base,
            "%.2f" % (t / base), "<= %.2f" % limit, yes(t / base <= limit))
        cc = r.get("startup_minimal_cc_ms", 0)
        if cc > 0 and not r.get("startup_minimal_cc_failed"):
            row("  same, against minimal window + common controls v6",
                "-", "%.1f ms" % cc, "%.2f" % (t / cc), "-", "-")
    else:
        missing(label, "failed", "<= %.2f" % limit)

if "idle_cpu_percent" in r and not r.get("idle_failed"):
    p = r["idle_cpu_percent"]
    row("CPU time, %d s idle polling" % r["idle_seconds"], "%.1f ms" % r["idle_cpu_ms"],
        "%.1f s of one core" % r["idle_wall_s"], "%.3f %%" % p, "< 0.1 %", yes(p < 0.1))
    if "idle_minimal_cpu_ms" in r:
        m = r["idle_minimal_cpu_ms"]
        row("  minimal window, same seconds (for reference)", "%.1f ms" % m, "-",
            "%.3f %%" % (100 * m / 1000 / r["idle_wall_s"]), "-", "-")
else:
    missing("CPU time, idle polling", "failed", "< 0.1 %")

for key, label, goal in (("keys_empty", "keystroke to parameter file, median", True),
                         ("keys_full", "  same, 8 x 32766 presets (for reference)", False)):
    if key + "_median_ms" in r and not r.get(key + "_failed"):
        m = r[key + "_median_ms"]
        row(label, "%.2f ms (p90 %.2f)" % (m, r[key + "_p90_ms"]),
            "%.2f ms message + read alone" % r[key + "_baseline_median_ms"], "-",
            "< 2 ms" if goal else "-", yes(m < 2) if goal else "-")
    else:
        missing(label, "failed", "< 2 ms")

for op in ("Read", "Write"):
    own, raw = r.get("BM_%sSettings_ms" % op), r.get("BM_%sRaw_ms" % op)
    ratio = r.get("BM_%sSettings_ratio_to_raw" % op)
    label = "settings file 8 x 32766, %s natively" % op.lower()
    if own is None or ratio is None:
        state = r.get("settings_bench_state", "failed")
        missing(label, "k318_settings_bench: " + ("no result" if state == "ok" else state), "<= 3")
        continue
    row(label, "%.2f ms" % own, "%.2f ms raw %s" % (raw or 0, op.lower()), "%.2f" % ratio, "<= 3",
        yes(ratio <= 3))
    durable = r.get("BM_WriteSettings_ratio_to_raw_fsync_rename")
    if op == "Write" and durable is not None:
        row("  same, against raw write + fsync + rename", "-",
            "%.2f ms" % r.get("BM_WriteRawFsyncRename_ms", 0), "%.2f" % durable, "-", "-")

mw, mp = r.get("startup_minimal_peak_ws", 0), r.get("startup_minimal_peak_pf", 0)
for key, label, goal in (("startup_empty", "peak memory, empty settings", True),
                         ("startup_full", "peak memory, 8 x 32766 presets", False)):
    w, p = r.get(key + "_peak_ws", 0), r.get(key + "_peak_pf", 0)
    if not (w and p and mw and mp):
        missing(label, "failed", "<= 1.2")
        continue
    g = "<= 1.2" if goal else "-"
    row(label + ", working set", "%.1f MiB" % (w / MiB), "%.1f MiB" % (mw / MiB), "%.2f" % (w / mw),
        g, yes(w / mw <= 1.2) if goal else "-")
    row(label + ", private bytes", "%.1f MiB" % (p / MiB), "%.1f MiB" % (mp / MiB),
        "%.2f" % (p / mp), g, yes(p / mp <= 1.2) if goal else "-")
    cw, cp = r.get("startup_minimal_cc_peak_ws", 0), r.get("startup_minimal_cc_peak_pf", 0)
    if goal and cw and cp:
        row("  same, against minimal window + common controls v6", "-",
            "%.1f / %.1f MiB" % (cw / MiB, cp / MiB), "%.2f / %.2f" % (w / cw, p / cp), "-", "-")

size = r.get("exe_bytes", 0)
row("size of k318z.exe (static, stripped)", "%.1f KiB" % (size / 1024), "320 KiB",
    "%.2f" % (size / 1024 / 320), "< 320 KiB", yes(size < 320 * 1024))

head = ("figure", "measured", "limit/baseline", "ratio", "goal", "met?")
widths = [max(len(str(x[i])) for x in rows + [head]) for i in range(6)]
def line(cells):
    return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
print(line(head))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for x in rows:
    print(line(x))
EOF
status=$?
rm -f "$results"
exit $status
