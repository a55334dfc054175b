#!/usr/bin/env python3
"""Writes the small point files of tests/data/points/: the seeds of the fuzz
targets of the point-file readers (fuzz_points_npy, fuzz_points_ply), which
lib/mesh/tests/PointFilesTest.cpp also reads with their counts.

    python3 tests/data/tools/make_point_seeds.py tests/data/points

The points are the corners of the unit cube of tests/data/cube.off (8) and
of a tetrahedron (4), labelled 0 to 3 by corner.
- .npy: every kind of array the reader takes: float64, float32, integers
  of 1, 2 and 8 bytes, little- and big-endian, C and Fortran order, format
  versions 1.0, 2.0 and 3.0.
- .ply: the corners as a vertex element with a label property, in ASCII
  and both binary byte orders, of several number types, with and without a
  face element and other elements around it.
"""
import os
import struct
import sys
from io import BytesIO

import numpy as np

CUBE = np.array([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)], dtype=float)
TETRAHEDRON = np.array([(0.5, 0.5, 1), (0, 0, 0), (1, 0, 0), (0.5, 1, 0)], dtype=float)
CUBE_FACES = [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4), (1, 2, 6), (1, 6, 5),
              (2, 3, 7), (2, 7, 6), (3, 0, 4), (3, 4, 7)]

# name: (points, dtype, Fortran order, format version)
NPY = {
    "cube_f8": (CUBE, "<f8", False, (1, 0)),
    "cube_f4_fortran": (CUBE, "<f4", True, (1, 0)),
    "cube_i2_big_endian": (CUBE, ">i2", False, (1, 0)),
    "tetrahedron_f8_big_endian_fortran": (TETRAHEDRON * 4, ">f8", True, (2, 0)),
    "tetrahedron_u1_version3": (TETRAHEDRON * 2, "|u1", False, (3, 0)),
    "tetrahedron_i8": (TETRAHEDRON * 2, "<i8", False, (1, 0)),
}


def npy(points, dtype, fortran, version):
    array = np.asarray(points, dtype=dtype)
    array = np.asfortranarray(array) if fortran else np.ascontiguousarray(array)
    out = BytesIO()
    np.lib.format.write_array(out, array, version=version)
    return out.getvalue()


PLY_TYPES = {"char": "b", "uchar": "B", "short": "h", "ushort": "H", "int": "i", "uint": "I", "float": "f",
             "double": "d"}


def ply(points, form, coordinate, label, faces=(), extra=False):
    """The points as a PLY vertex element x, y, z (of type coordinate) and
    label (of type label), in the form ascii, binary_little_endian or
    binary_big_endian; faces after it, an element of another kind before it
    when extra."""
    header = ["ply", "format %s 1.0" % form, "comment points for the fuzz targets"]
    if extra:
        header += ["element camera 1", "property float focal", "property uchar id"]
    header += ["element vertex %d" % len(points)] + ["property %s %s" % (coordinate, axis) for axis in "xyz"]
    header += ["property %s label" % label]
    if faces:
        header += ["element face %d" % len(faces), "property list uchar int vertex_indices"]
    header.append("end_header")
    body = b""
    if form == "ascii":
        lines = ["35 7"] if extra else []
        lines += ["%s %s %s %d" % (*("%g" % c for c in p), k % 4) for k, p in enumerate(points)]
        lines += ["3 %d %d %d" % f for f in faces]
        body = ("\n".join(lines) + "\n").encode()
    else:
        order = "<" if form == "binary_little_endian" else ">"
        if extra:
            body += struct.pack(order + "fB", 35, 7)
        for k, p in enumerate(points):
            body += struct.pack(order + PLY_TYPES[coordinate] * 3 + PLY_TYPES[label], *p, k % 4)
        for f in faces:
            body += struct.pack(order + "B3i", 3, *f)
    return ("\n".join(header) + "\n").encode() + body


PLY = {
    "cube_ascii_with_faces": (CUBE, "ascii", "float", "int", CUBE_FACES, False),
    "cube_binary_little_endian": (CUBE, "binary_little_endian", "float", "uchar", (), False),
    "cube_binary_big_endian_with_faces": (CUBE, "binary_big_endian", "double", "short", CUBE_FACES, True),
    "tetrahedron_ascii_after_a_camera": (TETRAHEDRON, "ascii", "double", "uint", (), True),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, args in NPY.items():
        with open(os.path.join(folder, name + ".npy"), "wb") as stream:
            stream.write(npy(*args))
    for name, args in PLY.items():
        with open(os.path.join(folder, name + ".ply"), "wb") as stream:
            stream.write(ply(*args))


if __name__ == "__main__":
    main()
