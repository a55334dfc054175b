#!/usr/bin/env bash
# Whole runs against one load: regionScore (all four measures) and
# regionStats (-area -numSegments -length -angle -curv) on 10 region-grown
# segmentations of the 1,310,720-face icosphere, each over one LoadMesh +
# BuildSegmentation of the same file measured in the same run, with 8
# threads (or the machine's count when smaller) and with one. Prints
#   (a) regionScore / one load (target <= 3)
#   (b) regionStats / one load (target <= 3)
#   (c) peak memory of each run beyond one loaded mesh, in bytes per face per
#       segmentation (target <= 100)
#   (f) regionScore on 10 segmentations of the 5,242,880-face icosphere: its
#       time, peak memory and ratio to one load of that file.
set -euo pipefail
: "${MORA_BENCH_BUILD:?run through bench/run}" "${MORA_BENCH_DATA:?}" "${ICOSPHERE8:?}"
build=$MORA_BENCH_BUILD
bench=$build/bench
score=$build/apps/regionScore/regionScore
stats=$build/apps/regionStats/regionStats
threads=$(nproc)
[ "$threads" -gt 8 ] && threads=8

prepare() {  # dir mesh
  mkdir -p "$1/segs" "$1/out"
  [ -s "$1/segs/ico_9.seg" ] || "$bench/make_segmentations" "$2" "$1/segs" ico 10
}

# Seconds and peak resident bytes of a command, best time of three.
measure() {  # threads command...
  local t=$1 best="" peak=0
  shift
  for run in 1 2 3; do
    read -r seconds kilobytes < <(MORA_THREADS=$t /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1)
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
    peak=$kilobytes
  done
  echo "$best $((peak * 1024))"
}

# One LoadMesh + BuildSegmentation: seconds, faces, peak bytes; best of three.
one_load() {  # mesh
  local best="" line
  for run in 1 2 3; do
    line=$("$bench/load_bench" ours "$1")
    read -r seconds faces bytes _ <<<"$line"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
  done
  echo "$best $faces $bytes"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
per_face() { awk -v p="$1" -v m="$2" -v f="$3" 'BEGIN { printf "%.1f", (p - m) / (f * 10) }'; }

dir=$MORA_BENCH_DATA/onepass8
prepare "$dir" "$ICOSPHERE8"
[ -s "$dir/curv.txt" ] || "$bench/make_curvature" "$ICOSPHERE8" "$dir/curv.txt"
read -r load faces load_peak < <(one_load "$ICOSPHERE8")
echo "one load of $faces faces: $load s, peak $load_peak bytes; threads: $threads (machine: $(nproc))"
for t in "$threads" 1; do
  read -r score_time score_peak < <(measure "$t" "$score" "$ICOSPHERE8" "$dir/segs" "$dir/out" ico 10)
  read -r stats_time stats_peak < <(measure "$t" "$stats" "$ICOSPHERE8" -id ico -nFilesIn 10 -dirIn "$dir/segs" \
    -dirStat "$dir/out" -area -numSegments -length -angle -curv "$dir/curv.txt")
  echo "(a) $t threads: regionScore $score_time s = $(ratio "$score_time" "$load") x one load (target <= 3)"
  echo "(b) $t threads: regionStats $stats_time s = $(ratio "$stats_time" "$load") x one load (target <= 3)"
  echo "(c) $t threads: peak regionScore $score_peak bytes, $(per_face "$score_peak" "$load_peak" "$faces") bytes/face/segmentation;" \
    "regionStats $stats_peak bytes, $(per_face "$stats_peak" "$load_peak" "$faces") bytes/face/segmentation (target <= 100)"
done

# (f) scale: 9 subdivisions.
mesh9=$MORA_BENCH_DATA/icosphere9.off
[ -s "$mesh9" ] || "$bench/make_icosphere" 9 "$mesh9"
dir9=$MORA_BENCH_DATA/onepass9
prepare "$dir9" "$mesh9"
read -r load9 faces9 peak9 < <(one_load "$mesh9")
read -r time9 run_peak9 < <(measure "$threads" "$score" "$mesh9" "$dir9/segs" "$dir9/out" ico 10)
echo "(f) $faces9 faces, $threads threads: regionScore $time9 s, peak $run_peak9 bytes" \
  "($(per_face "$run_peak9" "$peak9" "$faces9") bytes/face/segmentation beyond one load of $peak9 bytes)," \
  "$(ratio "$time9" "$load9") x one load ($load9 s)"
