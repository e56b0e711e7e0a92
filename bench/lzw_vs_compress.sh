#!/usr/bin/env bash
# Whole-process runs of the save codec against ncompress's `compress -b 14` on the inputs of the LZW
# benchmarks (a typical UTF-16LE save and 8 MB of mixed data). Needs a release build and hyperfine; the bin
# directory needs morvane-save only (the static program that runs the LZW subcommands itself).
#   bench/lzw_vs_compress.sh [build/bin]
set -euo pipefail
bin="${1:-$(dirname "$0")/../build/bin}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
MORVANE_BENCH_DUMP_DIR="$work" "$bin/morvane-bench" --benchmark_filter=NONE >/dev/null
for input in typical_save.bin mixed_8mb.bin; do
  "$bin/morvane-save" lzw-compress <"$work/$input" >"$work/$input.lzw"
  compress -b 14 -c <"$work/$input" >"$work/$input.Z"
  echo "$input: $(stat -c %s "$work/$input") bytes; ours $(stat -c %s "$work/$input.lzw"), compress $(stat -c %s "$work/$input.Z")"
  # Through the shell for the redirections; hyperfine subtracts the shell's own start-up.
  hyperfine --warmup 5 --min-runs 30 \
    -n "morvane-save lzw-compress" "$bin/morvane-save lzw-compress <$work/$input >/dev/null" \
    -n "compress -b 14" "compress -b 14 -c <$work/$input >/dev/null" \
    -n "morvane-save lzw-decompress" "$bin/morvane-save lzw-decompress <$work/$input.lzw >/dev/null" \
    -n "uncompress" "compress -d -c <$work/$input.Z >/dev/null"
done
