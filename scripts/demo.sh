#!/usr/bin/env bash
# Packs examples/hello.rexx and runs it through the runtime.
set -euo pipefail
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/tests/pack_fixture" examples/hello.rexx "$out/hello"
echo "\$ scripack-run hello reader"
"$build/scripack-run" "$out/hello" reader
