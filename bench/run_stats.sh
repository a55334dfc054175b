#!/usr/bin/env bash
# regionStats with -area -numSegments -length -angle -curv on 10 region-grown
# segmentations (about 20 segments) of the 327,680-face and the
# 1,310,720-face icospheres. Prints both times and their ratio (target: at
# most 4.6).
set -euo pipefail
: "${MORA_BENCH_BUILD:?run through bench/run}" "${MORA_BENCH_DATA:?}" "${ICOSPHERE7:?}" "${ICOSPHERE8:?}"
program="$MORA_BENCH_BUILD/apps/regionStats/regionStats"
bench="$MORA_BENCH_BUILD/bench"

prepare() {  # name mesh
  local dir="$MORA_BENCH_DATA/stats_$1"
  mkdir -p "$dir/segs" "$dir/out"
  [ -s "$dir/segs/$1_9.seg" ] || "$bench/make_segmentations" "$2" "$dir/segs" "$1" 10
  [ -s "$dir/curv.txt" ] || "$bench/make_curvature" "$2" "$dir/curv.txt"
}

# The best of three runs, in seconds.
timed() {  # name mesh
  local dir="$MORA_BENCH_DATA/stats_$1" best=""
  for run in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$program" "$2" -id "$1" -nFilesIn 10 -dirIn "$dir/segs" -dirStat "$dir/out" \
      -area -numSegments -length -angle -curv "$dir/curv.txt" >/dev/null
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-}" | awk '{t = $2 - $1; if ($3 != "" && $3 < t) t = $3; printf "%.3f", t}')
  done
  echo "$best"
}

prepare ico7 "$ICOSPHERE7"
prepare ico8 "$ICOSPHERE8"
# Side by side: small, large, and again, so both see the same machine load.
small=$(timed ico7 "$ICOSPHERE7")
large=$(timed ico8 "$ICOSPHERE8")
echo "regionStats, 10 segmentations: 327,680 faces ${small} s, 1,310,720 faces ${large} s"
echo "ratio large/small: $(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.2f", a / b }') (target <= 4.6)"
