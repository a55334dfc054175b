#!/usr/bin/env python3
"""Writes tube.ply: an open tube of 12 vertices around and 7 rings (6 rows of
faces), radius 1, rows 0.15 apart, its axis along (1, 1, 1), as an ASCII PLY
with a per-face segment_id: rows 0 to 4 carry id 7, row 5 carries id 3 (ids
that a loader renumbers to 0 and 1). Ring j, vertex k is vertex 12 j + k at
angle 30 k degrees; the quad of row j between k and k + 1 is split into faces
(j,k) (j,k+1) (j+1,k+1) and (j,k) (j+1,k+1) (j+1,k). Ring 0 lies farthest
from an eye on the +(1, 1, 1) side of the axis."""
import math
import sys

AROUND, RINGS, HEIGHT = 12, 7, 0.15
s3 = 1 / math.sqrt(3)
axis = (s3, s3, s3)
u = (1 / math.sqrt(2), -1 / math.sqrt(2), 0.0)
v = (axis[1] * u[2] - axis[2] * u[1], axis[2] * u[0] - axis[0] * u[2], axis[0] * u[1] - axis[1] * u[0])

vertices = []
for j in range(RINGS):
    for k in range(AROUND):
        a = 2 * math.pi * k / AROUND
        vertices.append(tuple(j * HEIGHT * axis[i] + math.cos(a) * u[i] + math.sin(a) * v[i] for i in range(3)))
faces = []
for j in range(RINGS - 1):
    for k in range(AROUND):
        a, b = j * AROUND + k, j * AROUND + (k + 1) % AROUND
        c, d = a + AROUND, b + AROUND
        seg = 7 if j < 5 else 3
        faces.append((a, b, d, seg))
        faces.append((a, d, c, seg))

out = open(sys.argv[1] if len(sys.argv) > 1 else "tube.ply", "w")
out.write("ply\nformat ascii 1.0\ncomment open tube, written by tools/make_tube.py\n")
out.write(f"element vertex {len(vertices)}\nproperty float x\nproperty float y\nproperty float z\n")
out.write(f"element face {len(faces)}\nproperty list uchar int vertex_indices\nproperty int segment_id\nend_header\n")
for p in vertices:
    out.write("%.6f %.6f %.6f\n" % p)
for a, b, c, seg in faces:
    out.write(f"3 {a} {b} {c} {seg}\n")
