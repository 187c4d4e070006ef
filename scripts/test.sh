#!/usr/bin/env bash
# Builds everything and runs every test: the lint, the native unit tests under the sanitizers, the
# Windows tests under Wine and the fuzz targets. The Windows tests run side by side in shards, each
# an Xvfb with a Wine prefix of its own (scripts/wine-env.sh), which boot while the two trees
# build; the lint, the native tests and the fuzz targets run beside them. Prints the Windows
# tests as they end, then per kind what passed, why anything was skipped, and
# "N passed, N failed, N skipped" as its last line.
#   K318_SHARDS_WANTED  the number of shards (default: one per core, from 2 to 8)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash scripts/install-deps.sh || exit 1
jobs=$(nproc)

source scripts/wine-env.sh
source scripts/test-mounts.sh
# The test mounts lie in the run's folder: unmounted (lazily) before the teardown removes it.
trap 'k318_umount_test_fs; k318_teardown' EXIT
logs=$K318_TMP/logs
mkdir -p "$logs"
shards=$(k318_shard_count)
echo "building build/native and build/win; booting $shards Wine shards beside them ..."
k318_start_shards "$shards"

# build NAME: configures and builds the tree of that preset, its output in a log.
build() {
  { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; } >"$logs/build-$1.log" 2>&1
}
k318_job build native
native_build=$!
k318_job build win
win_build=$!
built=1
wait "$native_build" || { cat "$logs/build-native.log"; built=0; }
wait "$win_build" || { cat "$logs/build-win.log"; built=0; }
[ "$built" = 1 ] || { echo "test.sh: the build failed (above)"; exit 1; }
echo "built; the Windows tests follow as they end, the lint, native tests and fuzz targets run beside"

# Beside the Windows tests; each step's output goes to its log, its exit status to NAME.rc.
step() {
  local name=$1
  shift
  "$@" >"$logs/$name.log" 2>&1
  echo $? >"$logs/$name.rc"
}
k318_job step lint bash scripts/lint.sh
side=($!)
k318_job step native ctest --preset native -j "$jobs" --output-junit "$logs/native.xml"
side+=($!)
k318_job step fuzz bash scripts/fuzz.sh --short
side+=($!)

k318_shards_ready build/win/wine_keepalive.exe
k318_mount_test_fs  # a full disk and a read-only folder, where this machine allows mounting
win_tests() {
  ctest --preset win -j "$shards" --output-junit "$logs/win.xml" | grep -v '^ *Start '
  echo "${PIPESTATUS[0]}" >"$logs/win.rc"
}
k318_job win_tests
wait "$!"
for label in core dist; do
  ctest --preset win -N -L "^$label\$" | sed -n 's/^ *Test *#[0-9]*: //p' >"$logs/$label-names"
done
wait "${side[@]}"

# A step that failed shows its output; the fuzz step its table.
for name in lint native fuzz; do
  [ "$(cat "$logs/$name.rc")" = 0 ] && continue
  echo "--- $name failed:"
  cat "$logs/$name.log"
done

targets=(fuzz/*_fuzz.cpp)
python3 - "$logs" "${#targets[@]}" <<'PY'
import os, re, sys
import xml.etree.ElementTree as ET

logs, fuzz_targets = sys.argv[1], int(sys.argv[2])
rc = lambda name: open(os.path.join(logs, name + ".rc")).read().strip()

def cases(xml):
    """(name, status, skip reason, output) of each test in a CTest JUnit file."""
    path = os.path.join(logs, xml)
    if not os.path.exists(path):
        return None
    out = []
    for tc in ET.parse(path).getroot().iter("testcase"):
        text = tc.findtext("system-out") or ""
        if tc.find("skipped") is not None:
            # GoogleTest prints "file:line: Skipped" and then the reason.
            m = re.search(r": Skipped\n(.*)", text)
            out.append((tc.get("name"), "skipped", m.group(1).strip() if m else "no reason given"))
        else:
            out.append((tc.get("name"), "passed" if tc.get("status") == "run" else "failed", ""))
    return out

native, win = cases("native.xml"), cases("win.xml")
kinds = []  # (kind, passed, failed, skipped)
def whole(kind, ok):
    kinds.append((kind, int(ok), int(not ok), 0))
def counted(kind, tests):
    if tests is None:
        kinds.append((kind + " (did not run)", 0, 1, 0))
        return
    n = lambda s: sum(1 for t in tests if t[1] == s)
    kinds.append((kind, n("passed"), n("failed"), n("skipped")))

whole("lint", rc("lint") == "0")
counted("native core and drawing command", native)
if win is not None:
    # The Windows build holds three kinds, told apart by their labels.
    names = lambda label: set(open(os.path.join(logs, label + "-names")).read().split())
    core, dist = names("core"), names("dist")
    counted("core under Wine", [t for t in win if t[0] in core])
    counted("GUI under Wine", [t for t in win if t[0] not in core | dist])
    counted("release zip and its programs' resources", [t for t in win if t[0] in dist])
else:
    counted("Windows tests", None)
whole(f"fuzz targets ({fuzz_targets}, 10 s each, one test)", rc("fuzz") == "0")
# CTest failing without a failed test (a test program it could not list): a failure of its own.
for run, tests in (("native", native), ("win", win)):
    if rc(run) != "0" and tests is not None and not any(t[1] == "failed" for t in tests):
        kinds.append((f"CTest over build/{run} (exit status {rc(run)}, above)", 0, 1, 0))

for kind, p, f, s in kinds:
    extra = (f", {f} FAILED" if f else "") + (f", {s} skipped" if s else "")
    print(f"  {kind}: {p} passed{extra}")
passed_under_wine = {t[0] for t in (win or []) if t[1] == "passed"}
reasons = {}
for name, status, why in (native or []) + (win or []):
    if status == "skipped":
        reasons.setdefault(why, []).append(name)
for why, names in reasons.items():
    also = ""
    if all(n in passed_under_wine for n in names):
        also = "; each of them runs and passes in the core under Wine"
    print(f"  skipped, {why}{also}: " + ", ".join(names))
failed = [t[0] for t in (native or []) + (win or []) if t[1] == "failed"]
if failed:
    print("  failed: " + ", ".join(failed))
total = lambda i: sum(k[i] for k in kinds)
print(f"{total(1)} passed, {total(2)} failed, {total(3)} skipped")
sys.exit(1 if total(2) or not total(1) else 0)
PY
