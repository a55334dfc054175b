#!/usr/bin/env bash
# Mesh editing on the 327,680-face icosphere, ours against OpenMesh's TriMesh:
# (a) dividing every face at its centroid, (b) rotating every edge in id
# order, (c) contracting 100,000 seeded random edges. Runs alternate; each
# figure is the best of five.
set -euo pipefail
bench="$MORA_BENCH_BUILD/bench/edit_bench"
file="$ICOSPHERE7"
for job in divide rotate contract; do
  declare -A best=() counts=()
  for run in 1 2 3 4 5; do
    for side in ours openmesh; do
      read -r seconds done refused vertices edges faces < <("$bench" "$job" "$side" "$file")
      if [ -z "${best[$side]:-}" ] || awk -v a="$seconds" -v b="${best[$side]}" 'BEGIN { exit !(a < b) }'; then
        best[$side]=$seconds
      fi
      counts[$side]="$done done, $refused refused; after: $vertices vertices, $edges edges, $faces faces"
    done
  done
  case $job in
    divide) what="(a) DivideFace at the centroid of every face vs OpenMesh split" ;;
    rotate) what="(b) RotateEdge on every edge in id order vs OpenMesh flip where is_flip_ok" ;;
    contract) what="(c) ContractEdge on 100,000 random edges vs OpenMesh collapse where is_collapse_ok + garbage_collection" ;;
  esac
  echo "$what"
  echo "  ours:     ${counts[ours]}"
  echo "  OpenMesh: ${counts[openmesh]}"
  awk -v o="${best[ours]}" -v m="${best[openmesh]}" 'BEGIN {
    printf "  ours %.3f s, OpenMesh %.3f s, ratio ours / OpenMesh = %.2f (target <= 1.0)\n", o, m, o / m
  }'
  unset best counts
done
