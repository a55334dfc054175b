#!/usr/bin/env python3
"""Writes the convex hull of every segment of a segmented OFF mesh with
qhull's qconvex (Debian package qhull-bin), in the layout regionStats
-convexity reads:

    make_hulls.py mesh.off mesh.seg outdir

outdir/AreaVol.txt gets one line "k area volume" per segment k (segments in
order of first appearance of their ids in face order), and outdir/k.off the
hull of segment k as qconvex writes it ("qconvex Qt o": every point of the
segment, then the hull's triangles). A segment whose points span no volume
gets "-1 -1" and no hull file. Area and volume are qconvex's own ("FS").
"""
import os
import subprocess
import sys


def read_off(path):
    words = open(path).read().split()
    assert words[0] == "OFF"
    nv, nf = int(words[1]), int(words[2])
    at = 4
    points = []
    for _ in range(nv):
        points.append(words[at:at + 3])
        at += 3
    faces = []
    for _ in range(nf):
        n = int(words[at])
        faces.append([int(w) for w in words[at + 1:at + 1 + n]])
        at += 1 + n
    return points, faces


def qconvex(options, text):
    return subprocess.run(["qconvex"] + options, input=text, capture_output=True, text=True)


def main():
    mesh, seg, outdir = sys.argv[1:4]
    points, faces = read_off(mesh)
    ids = [int(w) for w in open(seg).read().split()][:len(faces)]
    order, members = [], {}
    for face, id_ in zip(faces, ids):
        if id_ not in members:
            members[id_] = []
            order.append(id_)
        members[id_].append(face)
    os.makedirs(outdir, exist_ok=True)
    lines = []
    for k, id_ in enumerate(order):
        used = sorted({v for face in members[id_] for v in face})
        text = "3\n%d\n" % len(used) + "".join(" ".join(points[v]) + "\n" for v in used)
        summary = qconvex(["FS"], text)
        hull = qconvex(["Qt", "o"], text)
        if summary.returncode != 0 or hull.returncode != 0:
            lines.append("%d -1 -1\n" % k)
            continue
        area, volume = summary.stdout.split()[-2:]
        lines.append("%d %s %s\n" % (k, area, volume))
        body = hull.stdout.split("\n", 2)  # dimension, counts, the rest
        nv, nf, _ = body[1].split()
        with open(os.path.join(outdir, "%d.off" % k), "w") as out:
            out.write("OFF\n%s %s 0\n%s" % (nv, nf, body[2]))
    with open(os.path.join(outdir, "AreaVol.txt"), "w") as out:
        out.writelines(lines)


if __name__ == "__main__":
    main()
