#!/usr/bin/env python3
"""Writes the small files of tests/data/formats/made/: valid meshes in the
formats no other project's test files cover here (RAY, CAT, IFS) and small
OFF files, so that every fuzz target starts from files of its format.

    python3 tests/data/tools/make_format_seeds.py tests/data/formats/made

Three meshes, each in every one of those formats: the unit cube of
tests/data/cube.off (8 vertices, 12 triangles), a square pyramid whose base
is one quadrilateral (5 vertices, 4 triangles and a quad, 6 triangles once
fanned), and a tetrahedron with its corners numbered in another order
(4 vertices, 4 triangles).
"""
import os
import struct
import sys

CUBE = ([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)],
        [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4), (1, 2, 6), (1, 6, 5),
         (2, 3, 7), (2, 7, 6), (3, 0, 4), (3, 4, 7)])
PYRAMID = ([(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0), (1, 1, 1.5)],
           [(0, 3, 2, 1), (0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4)])
TETRAHEDRON = ([(0.5, 0.5, 1), (0, 0, 0), (1, 0, 0), (0.5, 1, 0)],
               [(1, 3, 2), (1, 2, 0), (2, 3, 0), (3, 1, 0)])
MESHES = {"cube": CUBE, "pyramid": PYRAMID, "tetrahedron": TETRAHEDRON}


def triangles(faces):
    """Each polygon as the fan of triangles the readers make of it."""
    return [(f[0], f[k - 1], f[k]) for f in faces for k in range(2, len(f))]


def number(value):
    return ("%g" % value)


def off(name, vertices, faces):
    # The cube as plain as it comes; the others with comments, the counts on
    # the keyword line and a colour after a face's corners.
    if name == "cube":
        lines = ["OFF", "%d %d 0" % (len(vertices), len(faces))]
    else:
        lines = ["# %s, written for the fuzz targets" % name, "OFF %d %d 0" % (len(vertices), len(faces)), ""]
    lines += [" ".join(map(number, v)) for v in vertices]
    for k, f in enumerate(faces):
        line = "%d %s" % (len(f), " ".join(map(str, f)))
        lines.append(line + (" 255 0 0" if name == "pyramid" and k == 0 else ""))
    return ("\n".join(lines) + "\n").encode()


def ray(name, vertices, faces):
    lines = ["#camera 0 0 5  0 0 -1  0 1 0  0.5", "#material 0.1 0.1 0.1  0.5 0.5 0.5  0 0 0  0 0 0  0 0 0  10 1"]
    for k, v in enumerate(vertices):
        # Some vertices with a normal, the others without.
        normal = (0, 0, 1) if k % 2 else (0, 0, 0)
        lines.append("#vertex %s  %s  0 0" % (" ".join(map(number, v)), " ".join(map(number, normal))))
    for k, t in enumerate(triangles(faces)):
        lines.append("#shape_triangle %d %d %d %d" % (k % 3, *t))
    return ("\n".join(lines) + "\n").encode()


def cat(name, vertices, faces):
    lines = ["%s, written for the fuzz targets" % name, "%CORNERS"]
    lines += ["%d %s" % (k + 1, " ".join(map(number, v))) for k, v in enumerate(vertices)]
    lines.append("%PLANES")
    for k, f in enumerate(faces):
        lines += ["%d / /RIGID" % (k + 1), " ".join(str(c + 1) for c in f)]
    lines.append("%EOF")
    return ("\n".join(lines) + "\n").encode()


def ifs(name, vertices, faces):
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<i", len(data)) + data
    out = string("IFS") + struct.pack("<f", 1.0) + string(name) + string("VERTICES")
    out += struct.pack("<I", len(vertices)) + b"".join(struct.pack("<3f", *v) for v in vertices)
    fan = triangles(faces)
    out += string("TRIANGLES") + struct.pack("<I", len(fan)) + b"".join(struct.pack("<3I", *t) for t in fan)
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (vertices, faces) in MESHES.items():
        for extension, write in (("off", off), ("ray", ray), ("cat", cat), ("ifs", ifs)):
            with open(os.path.join(folder, "%s.%s" % (name, extension)), "wb") as stream:
                stream.write(write(name, vertices, faces))


if __name__ == "__main__":
    main()
