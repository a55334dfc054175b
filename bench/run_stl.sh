#!/usr/bin/env bash
# Loading the 1,310,720-face icosphere written as binary STL: our LoadMesh
# against OpenMesh's read_mesh into a TriMesh, on the same file in the same
# run, and against our LoadMesh of the same mesh as binary PLY. Runs
# alternate, best of five.
set -euo pipefail
bench="$MORA_BENCH_BUILD/bench/load_bench"
ply="$MORA_BENCH_DATA/icosphere8.ply"
obj="$MORA_BENCH_DATA/icosphere8.obj"
stl="$MORA_BENCH_DATA/icosphere8.stl"
[ -s "$stl" ] || "$MORA_BENCH_BUILD/bench/convert_off" "$ICOSPHERE8" "$ply" "$obj" "$stl"
best() { sort -g | head -1; }
ours="" openmesh="" ours_ply=""
for run in 1 2 3 4 5; do
  read -r seconds faces _ < <("$bench" mesh "$stl")
  ours+="$seconds"$'\n'
  read -r seconds faces_openmesh _ < <("$bench" openmesh "$stl")
  openmesh+="$seconds"$'\n'
  read -r seconds _ < <("$bench" mesh "$ply")
  ours_ply+="$seconds"$'\n'
done
[ "$faces" = "$faces_openmesh" ] || { echo "face counts differ: ours $faces, OpenMesh $faces_openmesh" >&2; exit 1; }
awk -v o="$(printf '%s' "$ours" | best)" -v m="$(printf '%s' "$openmesh" | best)" -v p="$(printf '%s' "$ours_ply" | best)" \
    -v n="$faces" 'BEGIN {
  printf "binary stl, %d faces: ours %.3f s, OpenMesh %.3f s; ours from binary ply %.3f s\n", n, o, m, p
  printf "ratio ours / OpenMesh (binary stl) = %.2f\n", o / m
  printf "ratio ours stl / ours ply = %.2f (stl makes three vertices per face)\n", o / p
}'
