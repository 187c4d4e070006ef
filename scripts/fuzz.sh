#!/usr/bin/env bash
# Builds the libFuzzer targets fuzz/*_fuzz.cpp with clang under ASan and UBSan and runs them.
#   fuzz.sh --short          each target 10 s on a scratch copy of its seed corpus (the test run)
#   fuzz.sh --long SECONDS   each target SECONDS long
# Runs the targets in parallel, prints executions, coverage and crashes per target, and exits
# non-zero when any target crashed or broke a property. Crash inputs land in build/fuzz/run/<t>/.
#
# clang has no -fexec-charset=CP932, so the sources are converted to CP932 first and compiled as
# they are: clang hands the bytes of narrow literals through unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:---short} in
  --short) seconds=10 ;;
  --long)
    seconds=${2:-}
    [[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 --long SECONDS" >&2; exit 2; }
    ;;
  *) echo "usage: $0 [--short | --long SECONDS]" >&2; exit 2 ;;
esac

out=build/fuzz
src=$out/src
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ missing (scripts/install-deps.sh)" >&2; exit 1; }
command -v ninja >/dev/null || { echo "fuzz.sh: ninja missing (scripts/install-deps.sh)" >&2; exit 1; }

# --- Convert the sources to CP932 --------------------------------------------------------------
sources=()
# The portable placement rule is the one piece of ui/ a target (settings_fuzz) uses.
for f in rules/*.h rules/*.cpp store/*.h store/*.cpp os/*.h os/*.cpp ui/Placement.h ui/Placement.cpp \
  fuzz/*.h fuzz/*.cpp; do
  [ -e "$f" ] && sources+=("$f")
done
converted=()
for f in "${sources[@]}"; do
  mkdir -p "$src/$(dirname "$f")"
  if ! iconv -f UTF-8 -t CP932 "$f" >"$src/$f.new"; then
    echo "fuzz.sh: $f does not convert to CP932" >&2
    exit 1
  fi
  # Keep the old copy (and its time) when nothing changed, so ninja rebuilds only what changed.
  if cmp -s "$src/$f.new" "$src/$f"; then rm "$src/$f.new"; else mv "$src/$f.new" "$src/$f"; fi
  converted+=("$src/$f")
done
# A CP932 character whose second byte is 0x5C ("\", as in ソ or 表) would read as a backslash to
# clang and break the literal around it; refuse such sources instead of building a wrong binary.
python3 - "${converted[@]}" <<'EOF' || exit 1
import sys
bad = []
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    i = 0
    while i < len(data):
        c = data[i]
        if (0x81 <= c <= 0x9F or 0xE0 <= c <= 0xFC) and i + 1 < len(data):
            if data[i + 1] == 0x5C:
                line = data.count(b"\n", 0, i) + 1
                bad.append(f"{path}:{line}")
            i += 2
        else:
            i += 1
if bad:
    print("fuzz.sh: double-byte character with trail byte 0x5C (clang would misread it):",
          *bad, sep="\n  ", file=sys.stderr)
    sys.exit(1)
EOF

# --- Build -------------------------------------------------------------------------------------
core=()
for f in rules/*.cpp store/*.cpp os/*.cpp ui/Placement.cpp; do
  [[ $f == *_win.cpp ]] || core+=("$f")
done
targets=()
for f in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$f" .cpp)")
done
{
  echo "cxx = clang++"
  echo "cflags = -std=c++20 -O1 -g -fno-omit-frame-pointer -Wall -Wextra" \
    "-Wno-invalid-source-encoding -fsanitize=fuzzer-no-link,address,undefined" \
    "-fno-sanitize-recover=all -Isrc"
  echo "ldflags = -fsanitize=fuzzer,address,undefined"
  echo "rule cxx"
  echo "  command = \$cxx -MMD -MF \$out.d \$cflags -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule link"
  echo "  command = \$cxx \$ldflags \$in -o \$out"
  objects=()
  for f in "${core[@]}"; do
    echo "build obj/${f%.cpp}.o: cxx src/$f"
    objects+=("obj/${f%.cpp}.o")
  done
  for t in "${targets[@]}"; do
    echo "build obj/fuzz/$t.o: cxx src/fuzz/$t.cpp"
    echo "build $t: link obj/fuzz/$t.o ${objects[*]}"
  done
} >"$out/build.ninja.new"
if cmp -s "$out/build.ninja.new" "$out/build.ninja"; then
  rm "$out/build.ninja.new"
else
  mv "$out/build.ninja.new" "$out/build.ninja"
fi
ninja -C "$out" --quiet "${targets[@]}" >"$out/build.log" 2>&1 || {
  cat "$out/build.log" >&2
  echo "fuzz.sh: build failed" >&2
  exit 1
}

# --- Run ---------------------------------------------------------------------------------------
# The writers fsync every file: keep the scratch files on a tmpfs where there is one.
scratch=$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/k318fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local t=$1 dir=$out/run/$1
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  # The run grows a copy; the seeds in the repo stay as they are.
  [ -d "fuzz/corpus/$t" ] && cp -R "fuzz/corpus/$t/." "$dir/corpus/"
  local args=(-max_total_time="$seconds" -rss_limit_mb=512 -timeout=5 -max_len=4096
    -print_final_stats=1 -artifact_prefix="$dir/")
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  local rc=0
  TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$out/$t" "${args[@]}" "$dir/corpus" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/rc"
}

jobs=$(nproc)
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=0
echo "execs: inputs run; cov: code edges reached; ft: features (edges with hit counts);" \
  "corpus: inputs kept; crashes: crash, leak, timeout or out-of-memory inputs found"
printf '%-20s %12s %8s %8s %8s %8s  %s\n' target execs cov ft corpus crashes result
for t in "${targets[@]}"; do
  dir=$out/run/$t
  rc=$(cat "$dir/rc" 2>/dev/null || echo 99)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$dir/log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  crashes=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
  result=ok
  if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    result="FAILED (exit $rc, log $dir/log)"
    failed=1
  fi
  printf '%-20s %12s %8s %8s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "${corp:-?}" "$crashes" "$result"
done
if [ "$failed" -ne 0 ]; then
  for t in "${targets[@]}"; do
    [ "$(cat "$out/run/$t/rc" 2>/dev/null || echo 99)" -eq 0 ] && continue
    echo "--- $t: end of log" >&2
    tail -n 40 "$out/run/$t/log" >&2
  done
fi
exit "$failed"
