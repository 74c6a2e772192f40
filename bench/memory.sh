#!/usr/bin/env bash
# Peak resident memory of the runtime for a 64 MiB program, next to the body
# size: decoding holds at most the loaded body and its expansion at once.
#
#   bench/memory.sh [BUILD_DIR]      (default: build)
#
# Three runs: the packed program run in full (the interpreter's own memory
# included), the same file with one body byte damaged, which ends with 1015
# after decoding (the runtime's own peak, both body buffers allocated), and
# `rexx` on the source for comparison.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ -x /usr/bin/time ] || { echo "memory.sh: /usr/bin/time (Debian: time) not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$build:$PATH"
cd "$work"

# A little over 64 MiB of program, nearly all of it one comment of 100-byte
# lines, so that the interpreter has little to build from it.
body_size=$((64 << 20))
{
  echo '/*'
  awk -v lines=$((body_size / 100 + 1)) 'BEGIN {
    line = sprintf("%99s", ""); gsub(/ /, "x", line)
    for (n = 0; n < lines; n++) print line }'
  echo '*/'
  echo 'return 0'
} >big.rexx
body_size=$(stat -c %s big.rexx)

# Stored uncompressed, as the table in the README describes it.
"$build/scripack" pack --key 1234ABCD --no-compress -o big big.rexx
cp big damaged
# The last byte of the file is the body's last byte.
printf '\001' | dd of=damaged bs=1 seek=$(($(stat -c %s damaged) - 1)) conv=notrunc status=none

# peak LABEL COMMAND... : prints the peak RSS in MiB and the exit status.
peak() {
  local label=$1; shift
  local status=0
  /usr/bin/time -f '%M' -o rss "$@" >/dev/null 2>err || status=$?
  tail -n 1 rss | awk -v label="$label" -v status="$status" -v body="$body_size" \
      '{ printf "%-34s peak RSS %7.1f MiB  = %4.2f x body   (exit %d)\n",
                label, $1 / 1024, $1 * 1024 / body, status }'
}

echo "# body $body_size bytes ($((body_size >> 20)) MiB); $(date -u '+%Y-%m-%d %H:%M UTC')"
peak "scripack-run big (runs it)" scripack-run big
peak "scripack-run damaged (decode only)" scripack-run damaged
peak "rexx ./big.rexx" rexx ./big.rexx
