#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build/bench) and runs the scan and large-file
# benchmarks, or the programs named as arguments (scan, bigfile, file, ogg, asf,
# string, bytevector, ...). Flags after "--" go to every program, for example
#   bash bench/run.sh bigfile -- --file_size_mib=4096
set -euo pipefail
cd "$(dirname "$0")/.."

programs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  programs+=("$1")
  shift
done
[ $# -gt 0 ] && shift
[ ${#programs[@]} -eq 0 ] && programs=(scan bigfile)

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S . -B build/bench "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DMIRETH_BUILD_TESTS=OFF -DMIRETH_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null

for program in "${programs[@]}"; do
  ./build/bench/bench/bench_"${program}"_bench "$@"
done
