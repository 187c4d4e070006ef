#!/usr/bin/env bash
# Lint: clang-format (.clang-format) over every C/C++ source of the tree, then clang-tidy
# (.clang-tidy) over the portable sources as the native build compiles them (the Windows-only
# files are not in that build). Configures the native tree when it is not; exits non-zero on any
# finding. clang-tidy cannot compile narrow literals as CP932, so it reads a copy of the compile
# database without the charset and sanitizer options, and without the warning options: warnings
# are GCC's to give (the test trees make them errors), and clang's differ (sign conversion).
set -uo pipefail
cd "$(dirname "$0")/.."
for tool in clang-format clang-tidy run-clang-tidy; do
  command -v "$tool" >/dev/null || { echo "lint.sh: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done

status=0
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' |
  while read -r f; do [ -f "$f" ] && echo "$f"; done)
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "lint.sh: clang-format: the files above differ from .clang-format" >&2
  status=1
fi

[ -f build/native/compile_commands.json ] || cmake --preset native >/dev/null || exit 1
mkdir -p build/lint
python3 - "$PWD" build/native/compile_commands.json build/lint/compile_commands.json <<'PY' || exit 1
import json, shlex, sys
root, src, dst = sys.argv[1] + "/", sys.argv[2], sys.argv[3]
dropped = ("-fexec-charset", "-fsanitize", "-fno-sanitize", "-W")
entries = {}
for e in json.load(open(src)):
    f = e["file"]
    if not f.startswith(root) or f.startswith(root + "build/"):
        continue  # GoogleTest and generated files
    args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
    args = [a for a in args if not a.startswith(dropped)]
    # The core is built twice; the test build's copy holds the most code.
    if f in entries and "-DK318_TEST_HOOKS=1" not in args:
        continue
    entries[f] = {"directory": e["directory"], "file": f, "arguments": args}
json.dump(list(entries.values()), open(dst, "w"), indent=1)
PY
log=$(mktemp)
if ! run-clang-tidy -p build/lint -quiet -j "$(nproc)" >"$log" 2>&1; then
  # Only the findings: the header-filter statistics of every file are noise.
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E -A3 '^/.*(warning|error):' >&2 || cat "$log" >&2
  echo "lint.sh: clang-tidy found the problems above" >&2
  status=1
fi
rm -f "$log"
exit "$status"
