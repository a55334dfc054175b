#!/usr/bin/env bash
# Convexity of real segments: Spot (5,856 faces) with its segmentations of
# 14 and 29 segments, hulls made here by qconvex (package qhull-bin). Reports
# the rays cast per second (one per face of every measured segment, each
# tested against every triangle of its segment's hull), best of three runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data="$(dirname "$here")/tests/data"
work="$MORA_BENCH_DATA/convexity"
mkdir -p "$work/segs" "$work/stats"
for g in 0 1; do
  cp "$data/spot_$g.seg" "$work/segs/spot_$g.seg"
  [ -s "$work/hulls/spot_$g/AreaVol.txt" ] ||
    python3 "$data/tools/make_hulls.py" "$data/spot.off" "$data/spot_$g.seg" "$work/hulls/spot_$g"
done
read -r seconds rays tests < <("$MORA_BENCH_BUILD/bench/convexity_bench" "$data/spot.off" "$work/segs" spot 2 \
  "$work/hulls" "$work/stats" 3)
awk -v s="$seconds" -v r="$rays" -v t="$tests" 'BEGIN {
  printf "convexity of 43 segments: %d rays, %d ray-triangle tests in %.3f s\n", r, t, s
  printf "%.0f rays cast per second (%.1f million ray-triangle tests per second)\n", r / s, t / s / 1e6
}'
