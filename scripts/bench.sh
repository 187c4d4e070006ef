#!/usr/bin/env bash
# Performance figures of the palette against their limits, measured side by side in one run:
# the Windows figures under one private Wine (bench/startup_driver.cpp drives the palette, its
# floor and the minimal window program), the settings file natively. Prints one table
# (bench/report.py). Not part of the tests: a missed goal shows as "no" and does not fail the
# script; only a failure to measure does.
#   bash scripts/bench.sh [--quick] [--previous EXE] [--size-report]
#   bash scripts/bench.sh --compare RUNS [full:|long:]EXE...
#     --quick: fewer runs and 10 s of idle polling
#     --previous EXE: also start and type into another build of the palette in the same rounds
#     --compare: only start-up of the given programs, interleaved, against the first one
#                (full:EXE with eight full lists, long:EXE with 100 000 entries in the first)
#     --size-report: only list what makes up k318z.exe, from a linker map of a separate build
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

# 80 rounds keep the 95 % interval of a start-up ratio within about +-0.03; the long-list rounds
# (first input, lists complete, dialog, ending) take about 20 s each per build.
runs=80 idle=60 keys=200 lists=9 size_report=0 previous=() compare=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) runs=20 idle=10 keys=100 lists=3 ;;
    --size-report) size_report=1 ;;
    --previous) previous=("$(realpath "$2")"); shift ;;
    --compare) shift; compare=("$@"); break ;;
    *) echo "usage: $0 [--quick] [--previous EXE] [--size-report] | --compare RUNS EXE..." >&2
       exit 2 ;;
  esac
  shift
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
# The palette, its baselines and the driver, all built by CMake with the project's flags.
cmake --build "$win" -j "$jobs" --target k318z wine_keepalive k318_startup_driver \
  bench_floor_window bench_minimal_window bench_minimal_window_cc >/dev/null || exit 1
cmake --preset bench-native >/dev/null || exit 1
# Built only where Google Benchmark is installed and the benchmark's source exists.
settings_bench="not in the build"
if ninja -C "$native" -t targets all 2>/dev/null | grep -q '^k318_settings_bench:'; then
  settings_bench="did not build"
  cmake --build "$native" -j "$jobs" --target k318_settings_bench >/dev/null && settings_bench=ok
fi

# under_wine ARGS...: the driver with ARGS in a private X display and Wine prefix, torn down after.
under_wine() {
  (
    source scripts/wine-env.sh
    trap k318_teardown EXIT
    trap 'exit 1' INT TERM
    k318_start_xvfb
    k318_start_wine
    k318_keepalive "$win/wine_keepalive.exe"
    wine "$win/bench/k318_startup_driver.exe" "$@" 2>/dev/null | tr -d '\r'
  )
}

results=$(mktemp)
if [ ${#compare[@]} -gt 0 ]; then
  args=("${compare[0]}")
  for exe in "${compare[@]:1}"; do
    prefix=""
    case $exe in full:* | long:*) prefix=${exe%%:*}: exe=${exe#*:} ;; esac
    args+=("$prefix$(realpath "$exe")")
  done
  under_wine --compare "${args[@]}" >"$results" || { rm -f "$results"; exit 1; }
  python3 bench/report.py --compare "$results"
  status=$?
  rm -f "$results"
  exit $status
fi
{
  echo "runs $runs"
  echo "idle_seconds $idle"
  echo "exe_bytes $(stat -c %s "$win/k318z.exe")"
} >"$results"

# ---- Under Wine ---------------------------------------------------------------------------------
under_wine "$PWD/$win/k318z.exe" "$PWD/$win/bench/minimal_window.exe" \
  "$PWD/$win/bench/minimal_window_cc.exe" "$PWD/$win/bench/floor_window.exe" \
  "$runs" "$idle" "$keys" "$lists" "${previous[@]}" >>"$results" || { rm -f "$results"; exit 1; }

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
python3 bench/report.py "$results"
status=$?
rm -f "$results"
exit $status
