#!/usr/bin/env bash
# The interactive tool on the 1,310,720-face icosphere with 20 grown segments
# (as a binary PLY with segment ids), on a private Xvfb with Mesa's software
# renderer: start-up against our load, the tool's frame against the same
# triangles drawn from one vertex buffer with glDrawArrays (with a check that
# the tool draws the very pixels of RenderFace's calls and of one polygon per
# face), picking, anchors and cutting against the frame, the first frame with
# the vertex spheres and their memory, and the cost of the status line.
set -euo pipefail
build="$MORA_BENCH_BUILD"
data="$MORA_BENCH_DATA"
ply="$data/icosphere8_segments.ply"
if [ ! -s "$ply" ]; then
  "$build/bench/make_segmentations" "$ICOSPHERE8" "$data" icosphere8_cut 1 >/dev/null
  "$build/bench/cutpainter_bench" ply "$ICOSPHERE8" "$data/icosphere8_cut_0.seg" "$ply"
fi
exec 3< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=":$display" MESA_SHADER_CACHE_DISABLE=true
read -r load startup frame floor immediate first pick anchor cut undo same floorsame split fresh \
  vfirst vframe vbytes status plain newstatus empty alone newalone autosave < <("$build/bench/cutpainter_bench" run "$ply" "$build/apps/cutPainter/cutPainter")
awk -v l="$load" -v fresh="$fresh" -v s="$startup" -v f="$frame" -v fl="$floor" -v im="$immediate" -v first="$first" -v p="$pick" -v a="$anchor" \
    -v c="$cut" -v u="$undo" -v same="$same" -v fs="$floorsame" -v sp="$split" -v vf="$vfirst" -v vfr="$vframe" -v vb="$vbytes" \
    -v st="$status" -v pl="$plain" -v ns="$newstatus" -v em="$empty" -v al="$alone" -v na="$newalone" -v as="$autosave" 'BEGIN {
  printf "frame of 1310720 faces: ours %.3f s, glDrawArrays floor %.3f s, RenderFace call by call %.3f s, first frame %.3f s\n", f, fl, im, first
  printf "ratio frame / floor = %.2f (target <= 1.5); pixels identical to RenderFace and to one polygon per face: %s (floor: %s)\n",
         f / fl, same ? "yes" : "NO", fs ? "identical" : "differs"
  printf "(a) start to first frame %.3f s, load in a process of its own %.3f s: ratio %.2f (target <= 3);" \
         " load repeated in this process %.3f s: ratio %.2f\n", s, fresh, s / fresh, l, s / l
  printf "(b) PickVertex %.4f s, ratio to a frame %.2f (target <= 1)\n", p, p / f
  printf "(c) anchor added to a loop of 4: %.3f s (target < 0.5 s)\n", a
  printf "(d) cut %.4f s, undo %.4f s, ratios to a frame %.2f and %.2f (target <= 1 each; segment split: %s);" \
         " the autosave after a cut %.4f s (ratio to a frame %.2f)\n", c, u, c / f, u / f, sp ? "yes" : "no", as, as / f
  printf "(e) first frame with the vertex spheres (V) %.3f s, ratio to a frame without them %.2f (target <= 3); a later one %.3f s (ratio %.2f); memory %.1f bytes per vertex (target <= 100)\n",
         vf, vf / f, vfr, vfr / f, vb
  printf "(f) the status line over a frame of no faces: %.5f s more (%.1f %% of a frame; target <= 5 %%), with lines changed" \
         " since the frame before (drawn anew) %.5f s more (%.1f %%); whole frames with it %.4f s and %.4f s, without %.4f s\n",
         al - em, 100 * (al - em) / pl, na - em, 100 * (na - em) / pl, st, ns, pl
}'
[ "$same" = 1 ]
