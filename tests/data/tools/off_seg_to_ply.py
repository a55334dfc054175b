#!/usr/bin/env python3
"""Writes an OFF mesh and a segment file (one id per face) as an ASCII PLY
whose faces carry the ids as the property segment_id:
    off_seg_to_ply.py mesh.off mesh.seg out.ply
Coordinates are copied as written in the OFF file."""
import sys

off, seg, out = sys.argv[1:4]
words = open(off).read().split()
assert words[0] == "OFF"
nv, nf = int(words[1]), int(words[2])
at = 4
vertices = [words[at + 3 * i: at + 3 * i + 3] for i in range(nv)]
at += 3 * nv
faces = []
for _ in range(nf):
    n = int(words[at])
    faces.append(words[at + 1: at + 1 + n])
    at += 1 + n
ids = open(seg).read().split()
assert len(ids) == nf
with open(out, "w") as f:
    f.write("ply\nformat ascii 1.0\ncomment written by tools/off_seg_to_ply.py\n")
    f.write(f"element vertex {nv}\nproperty float x\nproperty float y\nproperty float z\n")
    f.write(f"element face {nf}\nproperty list uchar int vertex_indices\nproperty int segment_id\nend_header\n")
    for v in vertices:
        f.write(" ".join(v) + "\n")
    for face, i in zip(faces, ids):
        f.write(f"{len(face)} {' '.join(face)} {i}\n")
