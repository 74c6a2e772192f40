#!/usr/bin/env bash
# Runs a command (a test suite) and fails unless it succeeds and leaves the
# kernel's binfmt_misc as it found it: mounted or not, the same entries with
# the same contents, and the same enabled state.
#
#   scripts/binfmt-unchanged.sh COMMAND [ARGUMENT...]
set -uo pipefail
binfmt=/proc/sys/fs/binfmt_misc

[ $# -gt 0 ] || { echo "usage: scripts/binfmt-unchanged.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

# What there is to compare; `register` can only be written.
state() {
  if [ ! -e "$binfmt/register" ]; then
    echo "binfmt_misc not mounted"
    return
  fi
  local entry
  for entry in "$binfmt"/*; do
    [ "${entry##*/}" = register ] && continue
    printf '== %s\n' "${entry##*/}"
    cat "$entry"
  done
}

before=$(state)
"$@"
status=$?
after=$(state)
if [ "$before" != "$after" ]; then
  echo "binfmt-unchanged: '$*' changed $binfmt:" >&2
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") >&2
  exit 1
fi
echo "binfmt-unchanged: $binfmt is as '$*' found it"
exit "$status"
