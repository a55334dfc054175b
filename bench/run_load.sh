#!/usr/bin/env bash
# Loading the 1,310,720-face icosphere: our LoadMesh + BuildSegmentation
# against OpenMesh's read_mesh into a TriMesh and against a floor that only
# reads the file and converts every number. Runs alternate; each figure is
# the best of five.
set -euo pipefail
bench="$MORA_BENCH_BUILD/bench/load_bench"
file="$ICOSPHERE8"
declare -A wall user system
for mode in ours openmesh floor; do wall[$mode]=""; user[$mode]=""; system[$mode]=""; done
peak=0
faces=0
for run in 1 2 3 4 5; do
  for mode in ours openmesh floor; do
    read -r seconds count bytes user_seconds system_seconds < <("$bench" "$mode" "$file")
    wall[$mode]+="$seconds "
    user[$mode]+="$user_seconds "
    system[$mode]+="$system_seconds "
    if [ "$mode" = ours ]; then peak=$bytes; faces=$count; fi
  done
done
best() { tr ' ' '\n' <<<"$1" | grep . | sort -g | head -1; }
awk -v o="$(best "${wall[ours]}")" -v m="$(best "${wall[openmesh]}")" -v f="$(best "${wall[floor]}")" \
    -v ou="$(best "${user[ours]}")" -v mu="$(best "${user[openmesh]}")" \
    -v os="$(best "${system[ours]}")" -v ms="$(best "${system[openmesh]}")" \
    -v p="$peak" -v n="$faces" 'BEGIN {
  printf "load %d faces: ours %.3f s, OpenMesh %.3f s, floor %.3f s\n", n, o, m, f
  printf "ratio ours / OpenMesh = %.2f (target <= 0.5)\n", o / m
  printf "ratio ours / floor    = %.2f (target <= 3)\n", o / f
  printf "of which user time: ours %.3f s, OpenMesh %.3f s (ratio %.2f); system time: ours %.3f s, OpenMesh %.3f s\n", ou, mu, ou / mu, os, ms
  printf "peak memory: %.0f bytes per face\n", p / n
}'
