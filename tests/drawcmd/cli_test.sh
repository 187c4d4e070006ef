#!/usr/bin/env bash
# k318draw as a user runs it: where it looks, what it writes, and that bad input writes nothing.
set -uo pipefail
draw=$1
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
U='(無指定)'

# A good run writes the drawing and feedback: a time stamp of now, then the seven texts as read.
d=$work/good
mkdir -p "$d"
write_dat "$d" ' 100図寸mm' 0.5 junk 10@@30 '' 90 3 '-15' 0 1
before=$(date +%s)
"$draw" --dir "$d" --scale 1:2 --svg "$d/a.svg" --dxf "$d/a.dxf" >"$d/out" 2>"$d/err" ||
  fail "good run exited $?: $(cat "$d/err")"
grep -q 'X radius 200 mm, Y radius 100 mm' "$d/out" || fail "summary: $(cat "$d/out")"
[ -s "$d/a.svg" ] && [ -s "$d/a.dxf" ] || fail "drawing files missing"
[ "$(grep -c '<path' "$d/a.svg")" -eq 3 ] || fail "SVG should hold 3 arcs"
if [ -f "$d/k318.ini" ]; then
  [ "$(wc -l <"$d/k318.ini")" -eq 8 ] || fail "feedback should have 8 lines"
  [ "$(grep -c $'\r$' "$d/k318.ini")" -eq 8 ] || fail "feedback lines should end with CR LF"
  stamp=$(head -n 1 "$d/k318.ini" | tr -d '\r')
  [[ $stamp =~ ^[0-9]+\.[0-9]+$ ]] || fail "time stamp '$stamp'"
  # Days since 30 December 1899 in local time, as the palette's clock counts them.
  /usr/bin/python3 - "$stamp" "$before" <<'PY' || fail "time stamp $stamp is not now"
import calendar, sys, time
def days(t): return calendar.timegm(time.localtime(t)) / 86400 + 25569
stamp, before = float(sys.argv[1]), float(sys.argv[2])
sys.exit(0 if days(before - 5) <= stamp <= days(time.time() + 5) else 1)
PY
  expected=$(printf '%s\r\n' ' 100図寸mm' 0.5 junk 10@@30 '' 90 '-15' | cp932 | od -An -tx1)
  got=$(tail -n +2 "$d/k318.ini" | od -An -tx1)
  [ "$expected" = "$got" ] || fail "feedback texts differ from the texts read"
else
  fail "no feedback file"
fi
[ -z "$(find "$d" -name '*.tmp')" ] || fail "temporary files left behind"

# Bad input: a message naming the line and the text, non-zero exit, nothing written.
bad() {
  local name=$1 line=$2 text=$3
  shift 3
  local d=$work/$name
  mkdir -p "$d"
  write_dat "$d" "$@"
  echo old >"$d/k318.ini"
  "$draw" --dir "$d" --svg "$d/a.svg" --dxf "$d/a.dxf" >/dev/null 2>"$d/err"
  local rc=$?
  [ "$rc" -ne 0 ] || fail "$name: exit status 0"
  grep -qF "line $line: '$(cp932 "$text")'" "$d/err" || fail "$name: message '$(cat "$d/err")'"
  [ ! -e "$d/a.svg" ] && [ ! -e "$d/a.dxf" ] || fail "$name: drawing written"
  [ "$(cat "$d/k318.ini")" = old ] || fail "$name: feedback written"
}
bad no_x 2 "$U" "$U" "$U" "$U" "$U" "$U" "$U" "$U" "$U" 0 0
bad zero_x 2 0 0 "$U" "$U" "$U" "$U" "$U" "$U" "$U" 0 0
bad negative_y 4 -3 10 "$U" -3 "$U" "$U" "$U" "$U" "$U" 1 0
bad bad_angle 5 '10@@75' 10 "$U" "$U" '10@@75' "$U" "$U" "$U" "$U" 0 0
bad split_one 8 1 10 "$U" "$U" "$U" "$U" "$U" 1 "$U" 0 0
bad split_huge 8 100000 10 "$U" "$U" "$U" "$U" "$U" 100000 "$U" 0 0
bad mode 10 2 10 "$U" "$U" "$U" "$U" "$U" "$U" "$U" 2 0

# A foreign first line and a missing file are refused, and the file is left alone.
d=$work/foreign
mkdir -p "$d"
printf '[Dorun] k318\r\n100\r\n' >"$d/k318.dat"
"$draw" --dir "$d" 2>/dev/null && fail "foreign header accepted"
[ -f "$d/k318.dat" ] && [ ! -e "$d/k318.ini" ] || fail "foreign: files touched"
"$draw" --dir "$work/nowhere" 2>/dev/null && fail "missing parameter file accepted"

# Without --dir it works beside its own executable, wherever it is started from.
d=$work/beside
mkdir -p "$d"
cp "$draw" "$d/k318draw"
write_dat "$d" 10 "$U" "$U" "$U" "$U" "$U" "$U" "$U" 0 0
(cd "$work" && "$d/k318draw" >/dev/null) || fail "run beside the executable failed"
[ -f "$d/k318.ini" ] || fail "feedback not written beside the executable"

# --no-feedback; and option errors exit 2.
d=$work/quiet
mkdir -p "$d"
write_dat "$d" 10 "$U" "$U" "$U" "$U" "$U" "$U" "$U" 0 0
"$draw" --dir "$d" --no-feedback >/dev/null || fail "--no-feedback run failed"
[ ! -e "$d/k318.ini" ] || fail "--no-feedback wrote feedback"
for args in "--scale 50" "--scale 1:0" "--svg" "--frobnicate"; do
  # shellcheck disable=SC2086
  "$draw" --dir "$d" $args >/dev/null 2>&1
  [ $? -eq 2 ] || fail "'$args' should be a usage error"
done

[ "$failures" -eq 0 ] && echo "k318draw_cli: all passed" || exit 1
