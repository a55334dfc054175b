#!/usr/bin/env bash
# Loading the 1,310,720-face icosphere: our LoadMesh + BuildSegmentation
# against OpenMesh's read_mesh into a TriMesh and against a floor that only
# reads the file and converts every number. Runs alternate, best of five.
set -euo pipefail
bench="$MORA_BENCH_BUILD/bench/load_bench"
file="$ICOSPHERE8"
best() { sort -g | head -1; }
declare -A times
for mode in ours openmesh floor; do times[$mode]=""; done
peak=0
faces=0
for run in 1 2 3 4 5; do
  for mode in ours openmesh floor; do
    read -r seconds count bytes < <("$bench" "$mode" "$file")
    times[$mode]+="$seconds"$'\n'
    if [ "$mode" = ours ]; then peak=$bytes; faces=$count; fi
  done
done
ours=$(printf '%s' "${times[ours]}" | best)
openmesh=$(printf '%s' "${times[openmesh]}" | best)
floor=$(printf '%s' "${times[floor]}" | best)
awk -v o="$ours" -v m="$openmesh" -v f="$floor" -v p="$peak" -v n="$faces" 'BEGIN {
  printf "load %d faces: ours %.3f s, OpenMesh %.3f s, floor %.3f s\n", n, o, m, f
  printf "ratio ours / OpenMesh = %.2f (target <= 0.5)\n", o / m
  printf "ratio ours / floor    = %.2f (target <= 3)\n", o / f
  printf "peak memory: %.0f bytes per face\n", p / n
}'
