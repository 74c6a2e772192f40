#!/usr/bin/env bash
# Installs on Debian, if missing, what building, packaging and running scripack
# needs; with --test, also the tools the test suite, the sanitized build, the
# fuzzer and the benchmarks use.
# Usage: scripts/setup.sh [--test]
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  libregina3-dev regina-rexx
  libzstd-dev libxxhash-dev  # compression and the strong hash of the container extension
  dpkg-dev binfmt-support  # building and installing the Debian package
)
test_packages=(
  libgtest-dev libgmock-dev
  zsh mksh ksh busybox  # shells the packed-file tests start programs from
  libbenchmark-dev hyperfine time
  clang libclang-rt-dev  # the fuzzer
  python3  # a caller of packed files by plain execve, in the tests
  lintian mandoc bash-completion  # checks of the Debian package
)
case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
