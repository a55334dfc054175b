#!/usr/bin/env bash
# Part IoU with many segments on the large icosphere against scipy's
# linear_sum_assignment (bench/iou_bench.py): 2000 segments each side, of
# a real comparison's sparse table and of random labels, and the growth to
# 128,000 segments each side.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PYTHONPATH="$MORA_BENCH_BUILD/python/mora/lib" /usr/bin/python3 "$here/iou_bench.py" "$ICOSPHERE8"
