#!/usr/bin/env bash
# Installs the built scripack and scripack-run (into PREFIX, default
# /usr/local), packs examples/hello.rexx and runs the packed file the way a
# user would; then packs it as a standalone executable, which runs with
# nothing of ours installed.
set -euo pipefail
build=${1:-build}
prefix=${PREFIX:-/usr/local}
example=$(realpath examples/hello.rexx)

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "\$ cmake --install $build --prefix $prefix"
$sudo cmake --install "$build" --prefix "$prefix" >/dev/null
export PATH="$prefix/bin:$PATH"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example" "$work/hello.rexx"
cd "$work"

echo "\$ scripack pack hello.rexx"
scripack pack hello.rexx
echo "\$ ./hello reader"
status=0
./hello reader || status=$?
echo "(exit status $status)"
[ "$status" -eq 0 ] || exit "$status"

echo "\$ scripack pack --standalone -o hello-standalone hello.rexx"
scripack pack --standalone --key 1A2B3C4D -o hello-standalone hello.rexx
echo "\$ ./hello-standalone reader    # a static executable: $(stat -c %s hello-standalone) bytes"
./hello-standalone reader || status=$?
echo "(exit status $status)"
exit "$status"
