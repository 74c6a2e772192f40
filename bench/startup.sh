#!/usr/bin/env bash
# Start-up time of packed programs next to the interpreter running their
# source, measured in one run: examples/hello.rexx and a generated program of
# tens of thousands of lines, each started as `rexx PROGRAM`, as
# `scripack-run PACKED` and as `./PACKED` (the shell stub, through /bin/sh);
# and, where the kernel gives a user namespace a binfmt_misc of its own (Linux
# 6.7 and later), `./hello` started by plain execve through a registration
# made in such a namespace, which nothing outside it sees.
#
#   bench/startup.sh [BUILD_DIR]      (default: build)
#
# Uses hyperfine when installed, else a plain loop timer. Prints the median
# times and each packed form's ratio to `rexx PROGRAM`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ -x "$build/scripack-run" ] || { echo "startup.sh: no scripack-run in $build" >&2; exit 1; }
command -v rexx >/dev/null || { echo "startup.sh: rexx (regina-rexx) not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The packed files' stub runs `scripack-run` from PATH.
export PATH="$build:$PATH"

producer="$build/scripack"
[ -x "$producer" ] || { echo "startup.sh: no scripack in $build" >&2; exit 1; }

# pack OUTPUT PROGRAM [--tokenize]
pack() {
  "$producer" pack --key 1234ABCD -o "$1" ${3:-} "$2"
}

# A large program: 12000 small procedures (36000 lines), of which the main
# line calls a few, so that reading the program dominates its run.
generate_large() {
  echo '/* generated: start-up benchmark */'
  echo 'total = 0'
  echo 'do i = 1 to 10'
  echo '  total = total + p1(i) + p6000(i) + p12000(i)'
  echo 'end'
  echo 'if total <> 180175 then say "wrong total" total'
  echo 'return 0'
  awk 'BEGIN { for (n = 1; n <= 12000; n++) {
    printf "p%d: procedure\n  parse arg x\n  return x + %d\n", n, n } }'
}

cp "$root/examples/hello.rexx" "$work/hello.rexx"
generate_large >"$work/large.rexx"
pack "$work/hello" "$work/hello.rexx"
pack "$work/large" "$work/large.rexx" --tokenize

cd "$work"
# Every form must work before it is timed.
for command in "rexx ./hello.rexx" "scripack-run hello" "./hello" \
               "rexx ./large.rexx" "scripack-run large" "./large"; do
  sh -c "$command" >/dev/null || { echo "startup.sh: '$command' failed" >&2; exit 1; }
done

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# large.rexx: $(wc -l <large.rexx) lines"

# time_commands RUNS COMMAND... : prints "median_seconds<TAB>command" per command.
time_commands() {
  local runs=$1; shift
  if command -v hyperfine >/dev/null; then
    # No shell in between: a few milliseconds are below what hyperfine can
    # correct a shell's start-up by. The ./PACKED forms name /bin/sh themselves.
    hyperfine -N --warmup 10 --runs "$runs" --style none \
              --export-csv "$work/times.csv" --output null "$@" >/dev/null 2>&1
    # command,mean,stddev,median,user,system,min,max
    tail -n +2 "$work/times.csv" | awk -F, '{ print $4 "\t" $1 }'
  else
    local command i start end
    for command in "$@"; do
      for i in 1 2 3; do $command >/dev/null; done
      start=$(date +%s%N)
      for ((i = 0; i < runs; i++)); do $command >/dev/null; done
      end=$(date +%s%N)
      # The mean of the loop stands in for the median.
      awk -v ns=$((end - start)) -v n="$runs" -v c="$command" \
          'BEGIN { printf "%.6f\t%s\n", ns / n / 1e9, c }'
    done
  fi
}

# The machine may be shared: each set of commands is timed in three rounds,
# and each command's median of the three round medians is reported, with its
# ratio to the first command.
compare() {
  local runs=$1; shift
  local round
  for round in 1 2 3; do time_commands "$runs" "$@"; done |
    awk -F'\t' '{ times[$2] = times[$2] " " $1; if (!($2 in seen)) { seen[$2] = 1; order[n++] = $2 } }
      END {
        for (i = 0; i < n; i++) {
          k = split(times[order[i]], t, " ")
          # the median of three
          a = t[1] + 0; b = t[2] + 0; c = t[3] + 0
          m = (a > b) ? ((b > c) ? b : ((a > c) ? c : a)) : ((a > c) ? a : ((b > c) ? c : b))
          if (i == 0) base = m
          printf "%-26s %8.2f ms  %5.2fx\n", order[i], m * 1000, m / base
        }
      }'
}

echo "## hello.rexx (ratio to rexx on the source)"
compare 100 "rexx ./hello.rexx" "scripack-run hello" "/bin/sh ./hello" \
  "/bin/sh -c ./hello" "bash -c ./hello"
echo "## large.rexx, packed with --tokenize (ratio to rexx on the source)"
compare 15 "rexx ./large.rexx" "scripack-run large" "/bin/sh ./large"

echo "## hello started by execve through binfmt_misc (ratio to scripack-run)"
export work producer
export -f time_commands compare
if ! unshare --user --map-root-user --mount --propagation private bash -c '
    set -euo pipefail
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    "$producer" binfmt --register --name startup-bench >/dev/null
    ./hello >/dev/null
    compare 100 "scripack-run hello" "./hello" "/bin/sh ./hello"'; then
  echo "(skipped: no binfmt_misc of its own in a user namespace here)"
fi
