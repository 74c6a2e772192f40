#!/usr/bin/env bash
# For real, on this machine (root): packed files started by plain execve.
#   1. registers the build's scripack-run under a name unique to this run,
#      runs the execve caller table against it and `scripack binfmt --check`;
#   2. builds the Debian package, installs it with apt-get, starts a packed
#      file by execve, runs the check, runs the whole test suite of BUILD_DIR
#      with the package installed and its entry registered (the suite must
#      pass and leave binfmt_misc as it found it), removes and purges the
#      package and checks that its files and its registration are gone.
# binfmt_misc is mounted for the run if it was not. Whatever it registers,
# mounts or installs is undone on the way out, pass or fail.
#
#   scripts/check-binfmt-package.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
binfmt=/proc/sys/fs/binfmt_misc
name="scripack-ci-$$-$RANDOM"

fail() { echo "check-binfmt-package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root"
if dpkg-query -W -f='${Status}' scripack 2>/dev/null | grep -q 'ok installed'; then
  fail "the scripack package is installed already; this check installs and removes its own"
fi

mounted_here=false
registered=false
installed=false
work=$(mktemp -d)
cleanup() {
  $registered && "$build/scripack" binfmt --unregister --name "$name" >/dev/null || true
  if $installed; then
    dpkg --purge scripack >/dev/null 2>&1 || true
  fi
  $mounted_here && umount "$binfmt" || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -e "$binfmt/register" ]; then
  mount -t binfmt_misc binfmt_misc "$binfmt"
  mounted_here=true
fi

echo "== execve callers through entry '$name' ($build/scripack-run)"
"$build/scripack" binfmt --register --name "$name"
registered=true
SCRIPACK_EXECVE_ON_HOST=1 "$build/tests/binfmt_e2e_test" --gtest_brief=1 \
  --gtest_filter='Callers/ExecveTest.*'
"$build/scripack" binfmt --check --name "$name"
"$build/scripack" binfmt --unregister --name "$name"
registered=false

echo "== the Debian package"
(cd "$build" && rm -f scripack_*.deb && cpack -G DEB >/dev/null 2>&1)
deb=$(ls "$build"/scripack_*.deb)
echo "lintian:"
lintian --allow-root "$deb" | { ! grep '^E:'; } || fail "lintian reports errors"
installed=true
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null 2>&1 ||
  fail "apt-get install $deb failed"
files=$(dpkg-query -L scripack)

# A packed file whose stub names no runtime that exists starts only through
# the package's registration.
printf "say 'started by execve:' arg(1)\nreturn 7\n" >"$work/greet.rexx"
scripack pack --plain --runtime /no/such/scripack-run "$work/greet.rexx" >/dev/null
status=0
output=$(/usr/bin/python3 -c 'import subprocess, sys
sys.exit(subprocess.run([sys.argv[1], "one"]).returncode)' "$work/greet") || status=$?
[ "$output" = "started by execve: one" ] && [ "$status" -eq 7 ] ||
  fail "the packed file gave '$output', status $status, instead of 'started by execve: one', 7"
echo "a packed file started by execve ran: '$output', status $status"
scripack binfmt --check

# The installed scripack finds the installed standalone runtime.
scripack pack --standalone --plain -o "$work/greet-standalone" "$work/greet.rexx" >/dev/null
status=0
output=$(env -i "$work/greet-standalone" two) || status=$?
[ "$output" = "started by execve: two" ] && [ "$status" -eq 7 ] ||
  fail "the standalone file gave '$output', status $status, instead of 'started by execve: two', 7"
echo "a standalone file packed by the installed scripack ran: '$output', status $status"

# The tests make the state they need themselves: with the package's runtime
# in /usr/bin and its entry taking every packed file, they pass all the same
# and leave the entry as it was.
echo "== the test suite with the package installed and its entry registered"
[ -e "$binfmt/scripack" ] || fail "the package's entry 'scripack' is not registered"
bash scripts/binfmt-unchanged.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ||
  fail "with the package installed, the test suite failed or changed $binfmt"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq scripack >/dev/null 2>&1
for file in $files; do
  [ -d "$file" ] || [ ! -e "$file" ] || fail "$file is left after apt-get remove"
done
[ ! -e "$binfmt/scripack" ] || fail "the entry 'scripack' is left after apt-get remove"
dpkg --purge scripack >/dev/null 2>&1
installed=false
[ ! -e /var/lib/binfmts/scripack ] || fail "binfmt-support still knows 'scripack' after purge"
! dpkg-query -W scripack >/dev/null 2>&1 || fail "dpkg still knows scripack after purge"
echo "removed and purged: no file and no registration left"
