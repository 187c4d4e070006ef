# Sourced by test scripts: small file systems for the hardening tests under Wine, where this
# machine allows mounting (root with mount rights). Exports Unix paths:
#   K318_FULL_DIR  an empty tmpfs of 2 MiB, for a disk that fills up;
#   K318_RO_DIR    a writable folder, and K318_RO_VIEW the same folder mounted read-only
#                  (as root, read-only attributes and modes stop no write; a read-only mount does).
# A test skips when its variable is missing. k318_umount_test_fs removes exactly what was made.
# shellcheck shell=bash

K318_MOUNTS=""

k318_mount_test_fs() {
  K318_MOUNTS=$(mktemp -d "${TMPDIR:-/tmp}/k318-fs.XXXXXX") || return 0
  mkdir -p "$K318_MOUNTS/full" "$K318_MOUNTS/rw" "$K318_MOUNTS/ro"
  if mount -t tmpfs -o size=2m tmpfs "$K318_MOUNTS/full" 2>/dev/null; then
    export K318_FULL_DIR="$K318_MOUNTS/full"
  fi
  if mount --bind "$K318_MOUNTS/rw" "$K318_MOUNTS/ro" 2>/dev/null; then
    if mount -o remount,bind,ro "$K318_MOUNTS/ro" 2>/dev/null; then
      export K318_RO_DIR="$K318_MOUNTS/rw" K318_RO_VIEW="$K318_MOUNTS/ro"
    fi
  fi
  return 0
}

k318_umount_test_fs() {
  [ -n "$K318_MOUNTS" ] || return 0
  # Lazy: a wineserver still running may hold a file open there.
  mountpoint -q "$K318_MOUNTS/ro" && umount -l "$K318_MOUNTS/ro"
  mountpoint -q "$K318_MOUNTS/full" && umount -l "$K318_MOUNTS/full"
  rm -rf "$K318_MOUNTS"
  unset K318_FULL_DIR K318_RO_DIR K318_RO_VIEW
  K318_MOUNTS=""
}
