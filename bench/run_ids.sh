#!/usr/bin/env bash
# Grouping 20,000,000 faces by segment ids: small ids, seed-face indices,
# ids of 2,000,000 and more, and a distinct id for every face, each against
# the grouping of before (a table of 2^20 entries, larger ids clamped) on the
# small ids. Best of five each.
set -euo pipefail
"$MORA_BENCH_BUILD/bench/ids_bench" 20000000 | awk '{
  printf "%-10s %d faces grouped into %8d segments: %.3f s, %.2f x the table of 2^20 on small ids (%.3f s)\n", $1, 20000000, $4, $2, $2 / $3, $3
}'
