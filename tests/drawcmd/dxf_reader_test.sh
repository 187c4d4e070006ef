#!/usr/bin/env bash
# Draws a few figures with k318draw and has ezdxf, a DXF reader from Debian, read them back.
set -uo pipefail
draw=$1
here=$(dirname "$0")
source "$here/common.sh"
py=/usr/bin/python3  # Debian's, where python3-ezdxf lives
"$py" -c 'import ezdxf' || { echo "python3-ezdxf is missing (scripts/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# name, k318draw scale, then the ten texts, then the expected figure for check_dxf.py.
check() {
  local name=$1 scale=$2
  shift 2
  local texts=("${@:1:10}")
  shift 10
  mkdir -p "$work/$name"
  write_dat "$work/$name" "${texts[@]}"
  if ! "$draw" --dir "$work/$name" --scale "$scale" --dxf "$work/$name/out.dxf" >/dev/null; then
    fail "$name: k318draw failed"
    return
  fi
  "$py" "$here/check_dxf.py" "$work/$name/out.dxf" "$@" || fail "$name: the DXF reader disagrees"
}

U='(無指定)'
check ccw_end 1:1 100 0.5 "$U" 30 120 "$U" "$U" 0 0 0 --rx 100 --ry 50 --start 30 --sweep 90
check tilt_dms 1:50 '2図寸mm' "$U" '50' '10@@30' "$U" 200 "$U" '30**0*0' 1 1 \
  --rx 100 --ry 50 --tilt 30 --start 10.5 --sweep 200
check y_major_cw 1:1 '0.05ｍ' "$U" '80' 300 "$U" -150 "$U" -20 1 1 \
  --rx 50 --ry 80 --tilt 340 --start 300 --sweep -150
check full_split 1:1 90 0.25 "$U" 45 "$U" 720 4 60 0 1 --rx 90 --ry 22.5 --tilt 60 --copies 4
check wrap_end 1:1 40 2 "$U" 350 10 "$U" 2 0 0 0 --rx 40 --ry 80 --start 350 --sweep 20 --copies 2

[ "$failures" -eq 0 ] && echo "dxf_reader: all figures read back" || exit 1
