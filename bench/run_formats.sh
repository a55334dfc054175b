#!/usr/bin/env bash
# Loading the 1,310,720-face icosphere written as binary little-endian PLY
# and as OBJ: our LoadMesh against OpenMesh's read_mesh into a TriMesh, on
# the same files in the same run. Runs alternate, best of five.
set -euo pipefail
bench="$MORA_BENCH_BUILD/bench/load_bench"
ply="$MORA_BENCH_DATA/icosphere8.ply"
obj="$MORA_BENCH_DATA/icosphere8.obj"
[ -s "$ply" ] && [ -s "$obj" ] || "$MORA_BENCH_BUILD/bench/convert_off" "$ICOSPHERE8" "$ply" "$obj"
best() { sort -g | head -1; }
for file in "$ply" "$obj"; do
  ours="" openmesh=""
  for run in 1 2 3 4 5; do
    read -r seconds faces _ < <("$bench" mesh "$file")
    ours+="$seconds"$'\n'
    read -r seconds faces_openmesh _ < <("$bench" openmesh "$file")
    openmesh+="$seconds"$'\n'
  done
  [ "$faces" = "$faces_openmesh" ] || { echo "face counts differ: ours $faces, OpenMesh $faces_openmesh" >&2; exit 1; }
  awk -v o="$(printf '%s' "$ours" | best)" -v m="$(printf '%s' "$openmesh" | best)" -v n="$faces" -v f="${file##*.}" 'BEGIN {
    printf "%s, %d faces: ours %.3f s, OpenMesh %.3f s\n", f, n, o, m
    printf "ratio ours / OpenMesh (%s) = %.2f (target <= 0.5)\n", f, o / m
  }'
done
