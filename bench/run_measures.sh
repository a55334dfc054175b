#!/usr/bin/env bash
# The measures beyond the first four on the large icosphere: (a) mora.score
# of every partition measure against scikit-learn's adjusted_rand_score
# alone on two seeded segmentations (bench/measures_bench.py, target <= 1.0);
# (b) regionScore -all on 10 segmentations against the run of the first
# four (target <= 1.3), best of three each, with a check that both runs
# write the same four files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$MORA_BENCH_BUILD
data=$MORA_BENCH_DATA/measures
program=$build/apps/regionScore/regionScore
mkdir -p "$data/segs" "$data/four" "$data/all"
[ -s "$data/segs/ico_9.seg" ] || "$build/bench/make_segmentations" "$ICOSPHERE8" "$data/segs" ico 10

PYTHONPATH="$build/python/mora/lib" /usr/bin/python3 "$here/measures_bench.py" "$ICOSPHERE8" \
  "$data/segs/ico_0.seg" "$data/segs/ico_1.seg"

now() { date +%s.%N; }
# Best of three of one regionScore run, in seconds.
best_run() {
  local best="" start took
  for _ in 1 2 3; do
    start=$(now)
    "$program" "$ICOSPHERE8" "$data/segs" "$@" >/dev/null
    took=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')
    if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
  done
  echo "$best"
}
four=$(best_run "$data/four" ico 10)
all=$(best_run "$data/all" ico 10 -all)
for ext in CE HD RI CD; do
  cmp -s "$data/four/ico.$ext" "$data/all/ico.$ext" || { echo "(b) ico.$ext differs between the two runs"; exit 1; }
done
echo "regionScore on 10 segmentations: the first four measures $four s, -all (eleven files) $all s"
echo "(b) regionScore -all / the first four: $(awk -v a="$all" -v f="$four" 'BEGIN { printf "%.3f", a / f }') (target <= 1.3)"
