#!/usr/bin/env bash
# Whole-process runs of the save codec against ncompress on the five inputs of the LZW benchmarks (a
# typical UTF-16LE save, 8 MB and 64 MB of save JSON, 8 MB of random bytes, 8 MB of mixed data):
# `morvane-save lzw-compress` against `compress -b 14`, `morvane-save lzw-decompress` against `uncompress`.
# The commands take turns in rounds, so that a change in the machine's load falls on both sides; the
# figures are medians over every run of every round, and each line ends with ours / peer.
# Exits 1 when any ratio is 1.0 or above, or when a stream does not give its input back.
#   bench/lzw_vs_compress.sh [bin directory, default build/bin] [rounds, default 6]
# Needs hyperfine, ncompress and a build of morvane-save and morvane-bench (release or ci).
set -euo pipefail
bin="${1:-$(dirname "$0")/../build/bin}"
rounds="${2:-6}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
MORVANE_BENCH_DUMP_DIR="$work" "$bin/morvane-bench" --benchmark_filter=NONE >/dev/null 2>&1

# The median of the run times (seconds) of each command of hyperfine's JSON exports, one line per command
# in the order given: the exports are read as hyperfine writes them, a value per line.
medians() {
  awk '
    /"command":/ { sub(/.*"command": *"/, ""); sub(/",? *$/, ""); command = $0
                   if (!(command in seen)) { seen[command] = 1; order[++count] = command } }
    /"times": *\[/ { inTimes = 1; next }
    inTimes && /\]/ { inTimes = 0 }
    inTimes { gsub(/[ ,]/, ""); times[command, ++n[command]] = $0 + 0 }
    END {
      for (c = 1; c <= count; ++c) {
        command = order[c]; m = n[command]
        for (i = 1; i <= m; ++i) sorted[i] = times[command, i]
        for (i = 2; i <= m; ++i) { v = sorted[i]; for (j = i - 1; j >= 1 && sorted[j] > v; --j) sorted[j + 1] = sorted[j]; sorted[j + 1] = v }
        median = m % 2 ? sorted[(m + 1) / 2] : (sorted[m / 2] + sorted[m / 2 + 1]) / 2
        printf "%.6f\n", median
      }
    }' "$@"
}

status=0
printf '%-17s %9s %9s %9s | %10s %10s %6s | %10s %10s %6s\n' input bytes ours peer \
  compress peer ratio decompress peer ratio
for name in typical_save json_8mb json_64mb random_8mb mixed_8mb; do
  input="$work/$name.bin"
  "$bin/morvane-save" lzw-compress <"$input" >"$work/$name.lzw"
  # -f: compress still writes the stream, and answers 0, when it is no smaller than the input.
  compress -f -b 14 -c <"$input" >"$work/$name.Z"
  if ! "$bin/morvane-save" lzw-decompress <"$work/$name.lzw" | cmp -s - "$input"; then
    echo "$name: the stream does not give its input back" >&2
    status=1
  fi
  size=$(stat -c %s "$input")
  # Runs per round: about a second of work per round for each command.
  case $name in
    typical_save) runs=20 ;;
    json_64mb) runs=2 ;;
    *) runs=6 ;;
  esac
  for ((round = 0; round < rounds; ++round)); do
    # Through the shell for the redirections; hyperfine subtracts the shell's own start-up.
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/$name.$round.json" \
      "$bin/morvane-save lzw-compress <$input >/dev/null" \
      "compress -f -b 14 -c <$input >/dev/null" \
      "$bin/morvane-save lzw-decompress <$work/$name.lzw >/dev/null" \
      "uncompress -c <$work/$name.Z >/dev/null" >/dev/null 2>"$work/hyperfine.err" ||
      { cat "$work/hyperfine.err" >&2; exit 1; }
  done
  mapfile -t m < <(medians "$work/$name".*.json)
  line=$(awk -v n="$name" -v s="$size" -v ours="$(stat -c %s "$work/$name.lzw")" -v peer="$(stat -c %s "$work/$name.Z")" \
    -v c="${m[0]}" -v pc="${m[1]}" -v d="${m[2]}" -v pd="${m[3]}" 'BEGIN {
      printf "%-17s %9d %9d %9d | %8.2fms %8.2fms %6.2f | %8.2fms %8.2fms %6.2f\n",
        n, s, ours, peer, c * 1000, pc * 1000, c / pc, d * 1000, pd * 1000, d / pd
      exit (c < pc && d < pd) ? 0 : 1
    }') || status=1
  echo "$line"
done
((status == 0)) || echo "some ratio is 1.0 or above, or a round trip failed" >&2
exit $status
