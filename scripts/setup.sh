#!/usr/bin/env bash
# Installs what building and testing scripack needs on Debian, if missing.
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  libgtest-dev libgmock-dev
  libregina3-dev regina-rexx
  zsh mksh ksh busybox  # shells the packed-file tests start programs from
  libbenchmark-dev hyperfine time
  clang libclang-rt-dev
  python3  # a caller of packed files by plain execve, in the tests
  dpkg-dev binfmt-support lintian mandoc bash-completion  # the Debian package and its checks
)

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
