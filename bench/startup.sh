#!/usr/bin/env bash
# Start-up of packed programs against what a user would run instead, every
# figure paired with its baseline from the same run:
#
#   - `scripack-run hello` against `regina ./hello.rexx`;
#   - `./hello` started by plain execve through a binfmt_misc entry against
#     `./hello.rexx` started by execve through its `#!/usr/bin/regina` line
#     (where the kernel gives a user namespace a binfmt_misc of its own, Linux
#     6.7 and later: the entry, under a name unique to this run, is made
#     there, where nothing outside sees it, and removed afterwards);
#   - a generated 1 MB program (bench/make_big_program.sh: 20,000 lines, 300
#     procedures) packed by default and with --tokenize, against
#     `regina ./big.rexx`;
#   - the default pack's peak memory against regina's peak plus the size of
#     the program's tokenised image, and its file size against the source's;
#   - `BM_Decode` against `BM_Memcpy` (64 MiB) from scripack-bench;
#   - a standalone `hello` started directly against `regina ./hello.rexx`,
#     and its file size against its goal (where the build has the
#     standalone runtime).
#
#   bench/startup.sh [BUILD_DIR]      (default: build)
#
# Times are hyperfine medians without a shell in between. The machine may be
# shared, so every set of commands is timed in short rounds (STARTUP_ROUNDS,
# default 7); a ratio is taken within each round and the table shows the
# median over the rounds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${STARTUP_ROUNDS:-7}
for tool in "$build/scripack-run" "$build/scripack"; do
  [ -x "$tool" ] || { echo "startup.sh: no $(basename "$tool") in $build" >&2; exit 1; }
done
for tool in regina hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The packed files' stub and the binfmt entry run `scripack-run` from PATH.
export PATH="$build:$PATH"
producer="$build/scripack"

cd "$work"
cp "$root/examples/hello.rexx" hello.rexx
{ echo '#!/usr/bin/regina'; cat hello.rexx; } >hello-script.rexx
chmod +x hello-script.rexx
"$root/bench/make_big_program.sh" 20000 300 >big.rexx
"$producer" pack --key 1234ABCD -o hello hello.rexx
"$producer" pack --key 1234ABCD -o big big.rexx
"$producer" pack --key 1234ABCD --tokenize -o big-tokenised big.rexx 2>/dev/null
pairs=()
if [ -x "$build/scripack-run-standalone" ]; then
  "$producer" pack --standalone --key 1234ABCD -o hello-standalone hello.rexx
  pairs+=("regina ./hello.rexx|./hello-standalone")
fi

# Every form must give the source's output before it is timed.
for pair in "${pairs[@]}" "regina ./hello.rexx|scripack-run hello" \
            "regina ./hello.rexx|./hello-script.rexx" \
            "regina ./big.rexx|scripack-run big" "regina ./big.rexx|scripack-run big-tokenised"; do
  expected=$(${pair%%|*})
  actual=$(${pair#*|}) || { echo "startup.sh: '${pair#*|}' failed" >&2; exit 1; }
  [ "$actual" = "$expected" ] || { echo "startup.sh: '${pair#*|}' printed '$actual'" >&2; exit 1; }
done

# round_medians RUNS COMMAND... : one round; prints each command's median in seconds,
# one per line, in the order given.
round_medians() {
  local runs=$1; shift
  hyperfine -N --warmup 5 --runs "$runs" --style none --output null \
            --export-csv "$work/round.csv" "$@" >/dev/null 2>&1
  # command,mean,stddev,median,user,system,min,max
  tail -n +2 "$work/round.csv" | cut -d, -f4
}

# ratios RUNS BASELINE COMMAND... : prints, per command after the baseline,
# "COMMAND<TAB>median ms<TAB>median ratio<TAB>baseline median ms", the ratio
# taken within each round. Each round starts with the next command in turn,
# so that none is always timed first, while the machine settles or drifts.
ratios() {
  local runs=$1; shift
  local count=$# round position time
  local -a order times
  for ((round = 0; round < rounds; round++)); do
    order=() times=()
    for ((position = 0; position < count; position++)); do
      order+=("${@:(position + round) % count + 1:1}")
    done
    position=0
    while read -r time; do
      times[(position + round) % count]=$time
      position=$((position + 1))
    done < <(round_medians "$runs" "${order[@]}")
    echo "${times[*]}"
  done | awk -v names="$(printf '%s\t' "$@")" '
    function median(list, n,   sorted, i, j, t) {
      for (i = 1; i <= n; i++) sorted[i] = list[i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
        t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
      return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    { rounds++; for (c = 1; c <= NF; c++) time[c, rounds] = $c; count = NF }
    END {
      split(names, name, "\t")
      for (r = 1; r <= rounds; r++) base[r] = time[1, r]
      for (c = 2; c <= count; c++) {
        for (r = 1; r <= rounds; r++) { t[r] = time[c, r]; q[r] = time[c, r] / base[r] }
        printf "%s\t%.2f\t%.2f\t%.2f\n", name[c], median(t, rounds) * 1000, median(q, rounds),
               median(base, rounds) * 1000
      }
    }'
}

# row WHAT GOAL MEASURED VALUE : one line of the table; VALUE <= GOAL meets it.
row() {
  local met=no
  awk -v v="$4" -v g="$2" 'BEGIN { exit !(v <= g) }' && met=yes
  printf '| %s | %s | <= %s | %s |\n' "$1" "$3" "$2" "$met"
}

# ratio_row WHAT GOAL RATIOS-LINE
ratio_row() {
  local command ms ratio base
  IFS=$'\t' read -r command ms ratio base <<<"$3"
  row "$1" "$2" "${ratio}x (${ms} ms vs ${base} ms)" "$ratio"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$rounds rounds; big.rexx: $(wc -l <big.rexx) lines, $(stat -c %s big.rexx) bytes"
echo "| what | measured | goal | met |"
echo "|---|---|---|---|"

ratio_row '`scripack-run hello` vs `regina ./hello.rexx`' 1.03 \
  "$(ratios 60 "regina ./hello.rexx" "scripack-run hello")"

if [ -x hello-standalone ]; then
  ratio_row 'standalone `./hello` by execve vs `regina ./hello.rexx`' 0.8 \
    "$(ratios 60 "regina ./hello.rexx" "./hello-standalone")"
  standalone_bytes=$(stat -c %s hello-standalone)
  row 'standalone `hello` file size (bytes)' 2000000 "$standalone_bytes" "$standalone_bytes"
else
  echo "| standalone \`./hello\` | skipped: no scripack-run-standalone in $build | <= 0.8 | - |"
fi

# In a user namespace of its own, with a binfmt_misc of its own: the entry
# lives and dies with the namespace; it is still removed explicitly.
export -f round_medians ratios
export work rounds producer
entry="startup-bench-$$"
execve=$(unshare --user --map-root-user --mount --propagation private bash -c '
    set -euo pipefail
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null
    "$producer" binfmt --register --name "$1" >/dev/null
    trap "\"\$producer\" binfmt --unregister --name \"$1\" >/dev/null" EXIT
    [ "$(./hello)" = "Hello, world!" ]
    ratios 60 ./hello-script.rexx ./hello' _ "$entry" 2>/dev/null) || execve=""
if [ -n "$execve" ]; then
  ratio_row '`./hello` by execve through binfmt vs `./hello.rexx` with `#!/usr/bin/regina`' 1.05 \
    "$execve"
else
  echo "| \`./hello\` by execve through binfmt | skipped: no binfmt_misc of its own in a user namespace here | <= 1.05 | - |"
fi

big=$(ratios 6 "regina ./big.rexx" "scripack-run big" "scripack-run big-tokenised")
ratio_row 'the 1 MB program, default pack, vs `regina ./big.rexx`' 0.6 "$(sed -n 1p <<<"$big")"
ratio_row 'the same with `--tokenize`' 0.5 "$(sed -n 2p <<<"$big")"

# peak_kib COMMAND... : the median over five runs of the peak RSS in KiB.
peak_kib() {
  local i
  for i in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o rss "$@" >/dev/null
    tail -n 1 rss
  done | sort -n | sed -n 3p
}
image_bytes=$("$producer" inspect big-tokenised | sed -n 's/^ExpandedLength: //p')
regina_peak=$(peak_kib regina ./big.rexx)
pack_peak=$(peak_kib scripack-run big)
allowed=$((regina_peak + image_bytes / 1024))
row 'peak memory of the default pack (KiB)' "$allowed" \
  "$pack_peak (regina $regina_peak + image $((image_bytes / 1024)))" "$pack_peak"

source_bytes=$(stat -c %s big.rexx)
pack_bytes=$(stat -c %s big)
size_ratio=$(awk -v a="$pack_bytes" -v b="$source_bytes" 'BEGIN { printf "%.2f", a / b }')
row 'default-pack file size vs the source' 1.5 \
  "${size_ratio}x ($pack_bytes vs $source_bytes bytes)" "$size_ratio"

bench="$build/bench/scripack-bench"
if [ -x "$bench" ]; then
  decode=$("$bench" --benchmark_filter='^BM_(Memcpy|Decode)/' --benchmark_repetitions=5 \
                    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
           awk -F, '/_median"/ { gsub(/"/, "", $1); t[$1] = $3 }
                    END { printf "%.2f\t%.1f\t%.1f", t["BM_Decode/real_time_median"] / t["BM_Memcpy/real_time_median"],
                                  t["BM_Decode/real_time_median"], t["BM_Memcpy/real_time_median"] }')
  IFS=$'\t' read -r ratio decode_ms copy_ms <<<"$decode"
  row '`BM_Decode` vs `BM_Memcpy` (64 MiB)' 2.5 "${ratio}x (${decode_ms} ms vs ${copy_ms} ms)" "$ratio"
else
  echo "| \`BM_Decode\` vs \`BM_Memcpy\` | skipped: no scripack-bench in $build | <= 2.5 | - |"
fi
