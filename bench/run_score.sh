#!/usr/bin/env bash
# regionScore on 10 region-grown segmentations of each icosphere, all four
# measures. Prints (a) the larger run's time over the smaller one's (faces x4,
# target <= 4.6), (b) the scoring of all 45 pairs over the loading of the 10
# segmentations (target < 1), (c) our whole run over the numpy/scipy script
# score_reference.py on the same files (target <= 0.05), with a check that
# both write the same numbers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$MORA_BENCH_BUILD
data=$MORA_BENCH_DATA/score
program=$build/apps/regionScore/regionScore
python=/usr/bin/python3

now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

declare -A whole load scoring reference
for n in 7 8; do
  mesh=$(eval echo "\$ICOSPHERE$n")
  dir=$data$n
  mkdir -p "$dir/segs" "$dir/ours" "$dir/reference"
  [ -s "$dir/segs/ico_9.seg" ] || "$build/bench/make_segmentations" "$mesh" "$dir/segs" ico 10

  # Best of three: the machine is shared.
  best=""
  for run in 1 2 3; do
    start=$(now)
    "$program" "$mesh" "$dir/segs" "$dir/ours" ico 10 -v >"$dir/ours/log.txt"
    took=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')
    if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then
      best=$took
      # The verbose reports time the loading and the scoring phases.
      read -r loaded finished < <(awk '/^All meshes read in!/ { getline; l = $3 }
                                       /^All evaluations finished!/ { getline; f = $3 }
                                       END { print l, f }' "$dir/ours/log.txt")
      load[$n]=$loaded
      scoring[$n]=$(awk -v l="$loaded" -v f="$finished" 'BEGIN { print f - l }')
    fi
  done
  whole[$n]=$best

  start=$(now)
  "$python" "$here/score_reference.py" "$mesh" "$dir/segs" "$dir/reference" ico 10
  reference[$n]=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')

  # The same numbers to the 6 digits written: equal text, or at most one
  # unit apart in the sixth significant digit.
  for ext in CE HD RI CD; do
    paste "$dir/ours/ico.$ext" "$dir/reference/ico.$ext" | awk -v ext="$ext" -v n="$n" '
      { half = NF / 2
        for (i = 1; i <= half; i++) {
          a = $i; b = $(i + half)
          if (a == b) continue
          scale = (a < 0 ? -a : a); if (scale == 0) scale = 1e-300
          d = a - b; if (d < 0) d = -d
          if (d > 1.01e-5 * scale) { bad++; if (bad <= 3) print "  mismatch icosphere" n " ." ext " line " NR ": " a " vs " b }
        } }
      END { if (bad) { print "  icosphere" n " ." ext ": " bad " numbers differ"; exit 1 } }' || mismatch=1
  done
  echo "icosphere$n: ours ${whole[$n]} s (loading ${load[$n]} s, scoring ${scoring[$n]} s), numpy/scipy ${reference[$n]} s"
done

echo "(a) icosphere8 / icosphere7 time: $(ratio "${whole[8]}" "${whole[7]}") (target <= 4.6);" \
  "loading alone $(ratio "${load[8]}" "${load[7]}"), scoring alone $(ratio "${scoring[8]}" "${scoring[7]}")"
echo "(b) scoring 45 pairs / loading 10 segmentations, icosphere8: $(ratio "${scoring[8]}" "${load[8]}"), icosphere7: $(ratio "${scoring[7]}" "${load[7]}") (target < 1)"
echo "(c) ours / numpy-scipy script, icosphere8: $(ratio "${whole[8]}" "${reference[8]}"), icosphere7: $(ratio "${whole[7]}" "${reference[7]}") (target <= 0.05)"
if [ -n "${mismatch:-}" ]; then
  echo "(c) numbers: DIFFER from the script's"
  exit 1
fi
echo "(c) numbers: all agree with the script's to the 6 digits written"
