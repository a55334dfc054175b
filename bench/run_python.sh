#!/usr/bin/env bash
# The Python module on the large icosphere with two seeded segmentations:
# mora.score against scikit-learn's rand_score, mora.Mesh against Open3D
# (bench/python_bench.py prints both ratios and their targets).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$MORA_BENCH_BUILD
data=$MORA_BENCH_DATA/python
mkdir -p "$data"
[ -s "$data/ico_1.seg" ] || "$build/bench/make_segmentations" "$ICOSPHERE8" "$data" ico 2
PYTHONPATH="$build/python/mora/lib" /usr/bin/python3 "$here/python_bench.py" "$ICOSPHERE8" "$data/ico_0.seg" "$data/ico_1.seg"
