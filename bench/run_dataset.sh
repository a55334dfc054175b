#!/usr/bin/env bash
# mora-dataset score with the local engine on a generated data set of 200
# models (icospheres of 3 to 6 subdivisions, 50 models each, with seeded
# region-grown segmentations: 3 human files and 1 algorithm file a model,
# 800 regionScore tasks). Prints the engine's wall time over the programs' own
# run times (summed over the tasks, as timed around each program in the same
# run) divided by the cores used; target <= 1.25. Best of three runs. After
# each score run, mora-dataset report of it (its pictures drawn by
# regionRender, three.js for the 3D views), its wall time against the score
# run's whole command; target <= 0.5.
# Then the slurm engine on a one-node Slurm of as many CPUs with the default
# grouping, the same ratio (target <= 1.5), and 1,000 tiny tasks on it against
# the local engine (target <= 2): see dataset_engines.py.
set -euo pipefail
: "${MORA_BENCH_BUILD:?run through bench/run}" "${MORA_BENCH_DATA:?}"
# No byte-code files in the source tree from the runner and its workers.
export PYTHONDONTWRITEBYTECODE=1
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
bench=$MORA_BENCH_BUILD/bench
data=$MORA_BENCH_DATA/dataset
cores=${MORA_BENCH_CORES:-6}

if [ ! -s "$data/segs/algo/m6_49.seg" ]; then
  rm -rf "$data"
  mkdir -p "$data/meshes" "$data/segs/human" "$data/segs/algo" "$data/raw"
  for level in 3 4 5 6; do
    "$bench/make_icosphere" "$level" "$data/ico$level.off"
    mkdir -p "$data/raw/$level"
    "$bench/make_segmentations" "$data/ico$level.off" "$data/raw/$level" ico 200
    for j in $(seq 0 49); do
      ln -s "../ico$level.off" "$data/meshes/m${level}_$j.off"
      for k in 0 1 2 3; do
        # Seeds that fall on one face leave gaps in the ids; regionScore
        # wants them dense, numbered in order of first use.
        if [ $k -lt 3 ]; then target=$data/segs/human/m${level}_${j}_$k.seg; else target=$data/segs/algo/m${level}_$j.seg; fi
        awk '!($1 in id) { id[$1] = n++ } { print id[$1] }' "$data/raw/$level/ico_$((4 * j + k)).seg" >"$target"
      done
    done
  done
  rm -rf "$data/raw"
fi

best="" best_report=""
export MORA_THREEJS="$MORA_BENCH_BUILD/python/mora_dataset/three/three.min.js"
for run in 1 2 3; do
  out=$data/out
  rm -rf "$out"
  start=$(date +%s.%N)
  /usr/bin/python3 "$root/python/mora_dataset/mora-dataset" score "$data" --out "$out" --jobs "$cores" \
    --no-progress --no-report --bin "$MORA_BENCH_BUILD" 2>"$data/log.txt"
  end=$(date +%s.%N)
  line=$(/usr/bin/python3 - "$out/work/score-timing.json" "$start" "$end" <<'PY'
import json, sys
t = json.load(open(sys.argv[1]))
floor = t["program_seconds"] / t["jobs"]
whole = float(sys.argv[3]) - float(sys.argv[2])
print(f'{t["engine_seconds"] / floor:.3f} {t["tasks"]} {t["jobs"]} {t["engine_seconds"]:.2f} '
      f'{t["program_seconds"]:.2f} {floor:.2f} {whole:.2f}')
PY
)
  read -r ratio tasks jobs engine programs floor whole <<<"$line"
  echo "run $run: $tasks tasks on $jobs cores: engine ${engine} s, programs' own ${programs} s (/ $jobs = ${floor} s), ratio $ratio; whole command with tables and plots ${whole} s"
  if [ -z "$best" ] || awk -v r="$ratio" -v b="$best" 'BEGIN { exit !(r < b) }'; then best=$ratio; fi
  start=$(date +%s.%N)
  /usr/bin/python3 "$root/python/mora_dataset/mora-dataset" report "$out" --jobs "$cores" --no-progress \
    --bin "$MORA_BENCH_BUILD" 2>>"$data/log.txt"
  end=$(date +%s.%N)
  report=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }')
  size=$(du -sm "$out/report" | cut -f1)
  report_ratio=$(awk -v r="$report" -v w="$whole" 'BEGIN { printf "%.3f", r / w }')
  echo "run $run: report of $(ls "$out/report/models" | wc -l) models ($size MB) ${report} s, ratio to the score command $report_ratio"
  if [ -z "$best_report" ] || awk -v r="$report_ratio" -v b="$best_report" 'BEGIN { exit !(r < b) }'; then
    best_report=$report_ratio
  fi
done
echo "local engine wall / (programs' own time / cores), best of 3: $best (target <= 1.25)"
echo "report wall / score command wall, best of 3: $best_report (target <= 0.5)"

# 1,000 tiny tasks: 200 copies of the 12-face cube with two human and two
# algorithm segmentations each (4 pairs and a baseline a model).
tiny=$MORA_BENCH_DATA/tiny
if [ ! -s "$tiny/segs/b/c199.seg" ]; then
  rm -rf "$tiny"
  mkdir -p "$tiny/meshes" "$tiny/segs/human" "$tiny/segs/a" "$tiny/segs/b"
  for m in $(seq 0 199); do
    ln -s "$root/tests/data/cube.off" "$tiny/meshes/c$m.off"
    printf '0\n%.0s' $(seq 12) >"$tiny/segs/human/c${m}_0.seg"
    printf '0\n0\n0\n0\n0\n0\n1\n1\n1\n1\n1\n1\n' >"$tiny/segs/human/c${m}_1.seg"
    printf '0\n1\n%.0s' $(seq 6) >"$tiny/segs/a/c$m.seg"
    printf '0\n0\n1\n1\n2\n2\n%.0s' 1 2 >"$tiny/segs/b/c$m.seg"
  done
fi
/usr/bin/python3 "$here/dataset_engines.py" "$root" "$data" "$cores" "$MORA_BENCH_BUILD" "$tiny"
