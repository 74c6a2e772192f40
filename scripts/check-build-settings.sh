#!/usr/bin/env bash
# Checks that the scramble settings really are build settings:
#   - malformed SCRIPACK_KEY_CONSTANT / SCRIPACK_CHAIN_BYTE values stop cmake;
#   - a fresh tree configured with other values builds a runtime that passes
#     the container tests (whose fixtures are scrambled with those values);
#   - files packed by that tree and by the main tree are each refused by the
#     other's runtime with 1015, and run under their own;
#   - each producer refuses the other tree's standalone runtime.
# Usage: scripts/check-build-settings.sh [MAIN_BUILD [OTHER_BUILD]]
# The main tree must already be configured (make build). CMAKE_FLAGS, when set,
# is added to the other tree's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

main=${1:-build}
other=${2:-build-settings}
key=${SCRIPACK_OTHER_KEY_CONSTANT:-0x5EED1234}
chain=${SCRIPACK_OTHER_CHAIN_BYTE:-0x3C}
jobs=${JOBS:-2}

fail() {
  echo "check-build-settings: $*" >&2
  exit 1
}

[ -f "$main/CMakeCache.txt" ] || fail "no configured build tree in '$main' (run make build first)"

# Malformed values: one scratch tree, so compilers are detected only once; the
# setting not under test is reset to a good value each time.
scratch="$other.malformed"
rm -rf "$scratch"
expect_refused() {  # SETTING VALUE EXPECTED-TEXT
  local log
  if log=$(cmake -S . -B "$scratch" -DBUILD_TESTING=OFF \
    -DSCRIPACK_KEY_CONSTANT=1 -DSCRIPACK_CHAIN_BYTE=1 "-D$1=$2" 2>&1); then
    fail "cmake accepted $1='$2'"
  fi
  grep -qF -- "$3" <<<"$log" || fail "cmake refused $1='$2' without saying: $3"$'\n'"$log"
}
expect_refused SCRIPACK_KEY_CONSTANT 0x1FFFFFFFF "SCRIPACK_KEY_CONSTANT='0x1FFFFFFFF' is larger than 0xFFFFFFFF"
expect_refused SCRIPACK_KEY_CONSTANT abc "SCRIPACK_KEY_CONSTANT='abc' is not a decimal or 0x-hexadecimal number"
expect_refused SCRIPACK_KEY_CONSTANT -1 "SCRIPACK_KEY_CONSTANT='-1' is not a decimal or 0x-hexadecimal number"
expect_refused SCRIPACK_CHAIN_BYTE 0x100 "SCRIPACK_CHAIN_BYTE='0x100' is larger than 0xFF"
expect_refused SCRIPACK_CHAIN_BYTE 0x3G "SCRIPACK_CHAIN_BYTE='0x3G' is not a decimal or 0x-hexadecimal number"
rm -rf "$scratch"

# A fresh tree with the other values; only what the container tests need.
rm -rf "$other"
cmake -S . -B "$other" -DCMAKE_BUILD_TYPE=Debug ${CMAKE_FLAGS:-} \
  "-DSCRIPACK_KEY_CONSTANT=$key" "-DSCRIPACK_CHAIN_BYTE=$chain" >/dev/null
cmake --build "$other" -j "$jobs" --target scripack-run scripack-run-standalone container_test \
  container_e2e_test scripack >/dev/null
cmake --build "$main" -j "$jobs" --target scripack-run scripack-run-standalone scripack >/dev/null
if cmp -s "$main/generated/build_config.h" "$other/generated/build_config.h"; then
  fail "'$main' is already configured with $key / $chain; pick other values"
fi
for tests in container_test container_e2e_test; do
  "$other/tests/$tests" --gtest_brief=1 ||
    fail "container tests fail in a tree built with $key / $chain (run $other/tests/$tests)"
done

# Cross-check with real packed files.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'return 7' >"$work/program.rexx"
"$main/scripack" pack --key 2F00D -o "$work/main-packed" "$work/program.rexx"
"$other/scripack" pack --key 2F00D -o "$work/other-packed" "$work/program.rexx"
expect_run() {  # RUNTIME FILE STATUS STDERR
  local status=0 err
  err=$("$1" "$2" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq "$3" ] && [ "$err" == "$4" ] ||
    fail "$1 $2: exit status $status, stderr '$err'; expected $3, '$4'"
}
corrupt=$'SCRIPACK(1015): Runtime Corruption Detected\a'
expect_run "$main/scripack-run" "$work/main-packed" 7 ""
expect_run "$other/scripack-run" "$work/other-packed" 7 ""
expect_run "$other/scripack-run" "$work/main-packed" $((1015 & 0xFF)) "$corrupt"
expect_run "$main/scripack-run" "$work/other-packed" $((1015 & 0xFF)) "$corrupt"

# A standalone runtime of other settings would refuse every file it carried.
expect_refused_runtime() {  # PRODUCER RUNTIME
  local err
  if err=$("$1" pack --standalone --key 2F00D --standalone-runtime "$2" \
    -o "$work/standalone" "$work/program.rexx" 2>&1); then
    fail "$1 packed with the runtime $2 of other settings"
  fi
  grep -qF "is the standalone runtime of scripack" <<<"$err" || fail "$1 said: $err"
  [ ! -e "$work/standalone" ] || fail "$1 left $work/standalone behind"
}
expect_refused_runtime "$main/scripack" "$other/scripack-run-standalone"
expect_refused_runtime "$other/scripack" "$main/scripack-run-standalone"

echo "check-build-settings: ok ($key / $chain)"
