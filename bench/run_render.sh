#!/usr/bin/env bash
# regionRender on the 1,310,720-face icosphere with 20 grown segments, four
# views at 1024x768, against our LoadMesh + BuildSegmentation of the same
# mesh: regionRender's whole run (reading the mesh and the segment file,
# colouring, drawing and writing the PNG, and ending) as its wall time, the
# load as timed inside a process of its own. Runs alternate; each figure is
# the best of five. Target: regionRender <= 2 x the load.
set -euo pipefail
build="$MORA_BENCH_BUILD"
data="$MORA_BENCH_DATA"
seg="$data/icosphere8_cut_0.seg"
[ -s "$seg" ] || "$build/bench/make_segmentations" "$ICOSPHERE8" "$data" icosphere8_cut 1 >/dev/null
render="$build/apps/regionRender/regionRender"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
render_times="" load_times="" load_walls=""
for run in 1 2 3 4 5; do
  start=$EPOCHREALTIME
  "$render" "$ICOSPHERE8" "$seg" "$out/icosphere8.png" -views 4 -size 1024x768
  end=$EPOCHREALTIME
  render_times+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }') "
  start=$EPOCHREALTIME
  read -r seconds _ < <("$build/bench/load_bench" ours "$ICOSPHERE8")
  end=$EPOCHREALTIME
  load_times+="$seconds "
  load_walls+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }') "
done
best() { tr ' ' '\n' <<<"$1" | grep . | sort -g | head -1; }
size=$(stat -c %s "$out/icosphere8.png")
awk -v r="$(best "$render_times")" -v l="$(best "$load_times")" -v w="$(best "$load_walls")" -v size="$size" 'BEGIN {
  printf "regionRender of 1310720 faces, 4 views at 1024x768: %.3f s (PNG of %d bytes)\n", r, size
  printf "LoadMesh + BuildSegmentation: %.3f s (its process from start to end: %.3f s)\n", l, w
  printf "ratio regionRender / load = %.2f (target <= 2); to the load process = %.2f\n", r / l, r / w
}'
