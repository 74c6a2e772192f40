#!/usr/bin/env bash
# Runs the container fuzzer for a bounded time: fuzz.sh BUILD_DIR [SECONDS].
# New inputs it finds go to BUILD_DIR/fuzz-corpus (the committed seeds are only
# read); a finding (crash, sanitizer report, leak, timeout) is written to
# BUILD_DIR/fuzz-findings and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
fuzzer=$build/tests/fuzz/container_fuzzer
corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
mkdir -p "$corpus" "$findings"

# A StoredLength or ExpandedLength of up to 4 GiB is allocated before the file
# is compared with it, by design. Under AddressSanitizer each such block costs
# half a gigabyte of shadow writes and slows the run a hundredfold, so here the
# heap refuses blocks above 64 MiB: the runtime then takes its "cannot
# allocate" path (1003), and every other path is still reached with smaller
# sizes. Set SCRIPACK_FUZZ_FULL_HEAP=1 to allow the full 4 GiB.
if [ "${SCRIPACK_FUZZ_FULL_HEAP:-0}" = 1 ]; then
  heap_options=(-malloc_limit_mb=4097)
  asan=""
else
  heap_options=()
  asan="allocator_may_return_null=1:max_allocation_size_mb=64:"
fi

status=0
ASAN_OPTIONS="${asan}${ASAN_OPTIONS:-}" "$fuzzer" \
  -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$findings/" "${heap_options[@]}" \
  "$corpus" tests/fuzz/corpus >"$build/fuzz.log" 2>&1 || status=$?
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$build/fuzz.log"
  echo "fuzz: finding in $findings; keep it as tests/fuzz/regressions/NAME-CODE" >&2
  exit 1
fi
