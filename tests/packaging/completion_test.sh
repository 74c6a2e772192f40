#!/usr/bin/env bash
# The bash completion offers scripack's subcommands, each one's options, and
# file names where a file is wanted.
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$1
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck disable=SC1090
source "$completion" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch hello.rexx notes.txt tool

failures=0
# expect "EXPECTED WORDS" WORD... : completes the last WORD of `scripack WORD...`.
expect() {
  local expected=$1; shift
  COMP_WORDS=(scripack "$@")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _scripack scripack "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [ "$got" != "$expected" ]; then
    echo "FAIL: scripack $*| gave '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

expect "--help --version binfmt inspect pack relink" ""
expect "--help --version" --
expect "pack" pa
expect "--help --key --no-compress --output --plain --runtime --source-only --standalone --standalone-runtime --tokenize" pack --
expect "hello.rexx notes.txt tool" pack --standalone-runtime ""
expect "--help --output --standalone-runtime -o" relink -
expect "hello.rexx notes.txt tool" relink ""
expect "hello.rexx" pack ""
expect "hello.rexx notes.txt tool" pack -o ""
expect "" pack --key ""
expect "hello.rexx notes.txt tool" inspect ""
expect "--check --help --name --register --unregister" binfmt --
expect "--register" binfmt --r
expect "" binfmt --name ""
[ "$failures" -eq 0 ] && echo "completion: all cases pass"
exit $((failures > 0))
