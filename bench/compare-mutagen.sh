#!/usr/bin/env bash
# The scan of bench_scan_bench over all formats beside python3-mutagen reading the same
# files (one process that opens every file, reads its tags and its stream information),
# in the same run:
#   bash bench/compare-mutagen.sh [bench_scan_bench flags]
# With --tagged first, every file of the folder is first given a full tag and a front
# cover of 150 KiB (bench/tag-folder.py, written with mutagen), as in a tagged library,
# and both scan that folder:
#   bash bench/compare-mutagen.sh --tagged [bench_scan_bench flags]
# Needs python3 with the mutagen module (Debian: python3-mutagen) and a benchmark build
# (bash bench/run.sh builds one).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=./build/bench/bench/bench_scan_bench
[ -x "$bench" ] || { echo "build the benchmarks first: bash bench/run.sh scan" >&2; exit 1; }
# The first python3 that has the module (Debian's is in /usr/bin).
python=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import mutagen' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "python3-mutagen is not installed" >&2; exit 1; }

tagged=0
if [ "${1:-}" = "--tagged" ]; then
  tagged=1
  shift
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT
if [ $tagged = 1 ]; then
  # Made (the scan of one format is enough for that), tagged, then scanned.
  "$bench" --keep_folder=1 --benchmark_filter='BM_MinimalReader/mp3' "$@" >"$out" 2>&1
  folder=$(sed -n 's/^folder: //p' "$out" | head -1)
  [ -n "$folder" ] && [ -d "$folder" ] || { echo "the benchmark left no folder" >&2; exit 1; }
  trap 'rm -f "$out"; rm -rf "$folder"' EXIT
  "$python" bench/tag-folder.py "$folder"
  "$bench" --folder="$folder" --benchmark_filter='/all/' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true "$@" 2>&1 | tee "$out"
else
  "$bench" --keep_folder=1 --benchmark_filter='/all/' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true "$@" 2>&1 | tee "$out"
  folder=$(sed -n 's/^folder: //p' "$out" | head -1)
  [ -n "$folder" ] && [ -d "$folder" ] || { echo "the benchmark left no folder" >&2; exit 1; }
  trap 'rm -f "$out"; rm -rf "$folder"' EXIT
fi
ours=$(awk '/^BM_Scan\/all.*_median/ { for(i = 1; i <= NF; ++i) if($i ~ /^items_per_second=/) { sub(/items_per_second=/, "", $i); print $i } }' "$out")

"$python" - "$folder" "$ours" <<'PY'
import os, sys, time
import mutagen

folder, ours = sys.argv[1], sys.argv[2]
# One folder per format; "padded" holds the sources the copies were made from.
paths = sorted(os.path.join(folder, d, f) for d in os.listdir(folder) if d != "padded"
               for f in os.listdir(os.path.join(folder, d)))
def scan():
    n = 0
    for p in paths:
        try:
            f = mutagen.File(p)
        except Exception:
            continue
        if f is None:
            continue
        if f.tags is not None:
            n += sum(len(str(v)) for v in f.tags.values()) if hasattr(f.tags, "values") else 0
        if f.info is not None:
            n += int(getattr(f.info, "length", 0) or 0)
    return n
times = []
for _ in range(3):
    start = time.perf_counter()
    scan()
    times.append(time.perf_counter() - start)
median = sorted(times)[1]
rate = len(paths) / median
def number(s):
    s = s.rstrip("/s")
    scale = {"k": 1e3, "M": 1e6}.get(s[-1:], 1)
    return float(s[:-1] if s[-1:] in "kM" else s) * scale
print(f"python3-mutagen: {len(paths)} files, {rate:,.0f} files/s (median of 3)")
if ours:
    mine = number(ours)
    print(f"BM_Scan/all: {mine:,.0f} files/s, x_mutagen {mine / rate:.1f}")
PY
