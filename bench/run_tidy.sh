#!/usr/bin/env bash
# Segmentation transfer from the 327,680-face icosphere onto the
# 1,310,720-face one: our face search tree (build + one closest-face query
# per target centroid) against CGAL's AABB_tree doing the same queries over
# the same triangles, best of three runs each, alternating.
set -euo pipefail
bench="$MORA_BENCH_BUILD/bench/tidy_bench"
threads=$(nproc)
[ "$threads" -gt 8 ] && threads=8
status=0
for t in 1 "$threads"; do
  read -r ours cgal queries ties mismatches nodes used < <(MORA_THREADS=$t "$bench" "$ICOSPHERE7" "$ICOSPHERE8" 3 || true)
  target=$([ "$t" = 1 ] && echo 2 || echo 1.0)
  awk -v o="$ours" -v c="$cgal" -v q="$queries" -v t="$ties" -v m="$mismatches" -v n="$nodes" -v u="$used" \
      -v g="$target" 'BEGIN {
    printf "%d threads, transfer onto %d faces: ours %.3f s (%.2f us a query, %d tree nodes), CGAL %.3f s (%.2f us a query)\n",
           u, q, o, o * 1e6 / q, n, c, c * 1e6 / q
    printf "%d threads: ratio ours / CGAL = %.2f (target <= %s)\n", u, o / c, g
    printf "segments agree on every query but %d ties; %d mismatches\n", t, m
  }'
  [ "$mismatches" = 0 ] || status=1
done
exit $status
