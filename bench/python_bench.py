"""The Python module on the 1,310,720-face icosphere with two seeded
segmentations, against its peers measured side by side in the same run:
  (a) mora.score of the first four measures (nine values) / scikit-learn's
      rand_score alone on the same labels (one value), target <= 1.0;
  (b) mora.Mesh(vertices, faces) from numpy / Open3D's TriangleMesh from the
      same arrays plus its compute_adjacency_list(), target <= 0.5.
Each time is the best of five (the machine is shared).
  python_bench.py <mesh> <segment file> <segment file>"""
import sys
import time

import numpy as np
import open3d as o3d
from sklearn.metrics import rand_score

import mora


def best(call, runs=5, with_release=False):
    """The best time of making the result, or of making and releasing it."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = call()
        made = time.perf_counter()
        del result
        times.append((time.perf_counter() if with_release else made) - start)
    return min(times)


def open3d_mesh(vertices, faces):
    mesh = o3d.geometry.TriangleMesh(o3d.utility.Vector3dVector(vertices), o3d.utility.Vector3iVector(faces))
    mesh.compute_adjacency_list()
    return mesh


def main(mesh_path, first, second):
    mesh = mora.load_mesh(mesh_path)
    a, b = mora.read_segmentation(first, mesh), mora.read_segmentation(second, mesh)
    vertices = np.array(mesh.vertices)
    faces = np.array(mesh.faces)
    faces32 = faces.astype(np.int32)  # Open3D's own index type, given ready
    print(f"{len(faces)} faces, {len(np.unique(a))} and {len(np.unique(b))} segments")

    four = ["CE", "HD", "RI", "CD"]
    scores = mora.score(mesh, a, b, measures=four)
    assert abs(scores["RI"] - (1 - rand_score(a, b))) < 1e-9, (scores["RI"], 1 - rand_score(a, b))
    ours, theirs = best(lambda: mora.score(mesh, a, b, measures=four)), best(lambda: rand_score(a, b))
    print(f"(a) mora.score {ours:.3f} s, rand_score {theirs:.3f} s: ratio {ours / theirs:.3f} (target <= 1.0)")

    ours, theirs = best(lambda: mora.Mesh(vertices, faces)), best(lambda: open3d_mesh(vertices, faces32))
    print(f"(b) mora.Mesh {ours:.3f} s, Open3D TriangleMesh + compute_adjacency_list {theirs:.3f} s: "
          f"ratio {ours / theirs:.3f} (target <= 0.5)")
    ours, theirs = (best(lambda: mora.Mesh(vertices, faces), with_release=True),
                    best(lambda: open3d_mesh(vertices, faces32), with_release=True))
    print(f"    made and released: mora {ours:.3f} s, Open3D {theirs:.3f} s: ratio {ours / theirs:.3f}")


if __name__ == "__main__":
    main(*sys.argv[1:])
