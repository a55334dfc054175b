"""Part IoU with many segments on the 1,310,720-face icosphere, each time
the best of five (the machine is shared): mora.metrics.part_iou, best and
matched, against scipy's linear_sum_assignment on the dense IoU table of the
same labels (the table built from the labels, then the assignment), with a
check that the matched values agree.
  (a) 2000 segments each side that overlap a few others each (a grid of
      latitude and longitude cells on the sphere against the same grid on
      the sphere turned): the sparse table of a real comparison;
  (b) 2000 random labels each side: a table of about 1.1 million cells
      that hold faces, the matching's worst case;
  (c) the growth of (a) to 128,000 segments each side (scipy's dense table
      would be 131 GB), against the labels' grouping (best) alone.
  iou_bench.py <mesh> [a|b|c ...]"""
import sys
import time

import numpy as np
import scipy.sparse
from scipy.optimize import linear_sum_assignment

import mora
import mora.metrics as metrics


def best(call, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        value = call()
        times.append(time.perf_counter() - start)
    return min(times), value


def grid(points, rows, columns):
    """The latitude-longitude cell of every point: rows x columns cells."""
    polar = np.arccos(np.clip(points[:, 2] / np.linalg.norm(points, axis=1), -1, 1))
    around = np.arctan2(points[:, 1], points[:, 0]) + np.pi
    return (np.minimum((polar / np.pi * rows).astype(np.int64), rows - 1) * columns +
            np.minimum((around / (2 * np.pi) * columns).astype(np.int64), columns - 1))


TURN = (np.array([[0.8, -0.6, 0], [0.6, 0.8, 0], [0, 0, 1]]) @ np.array([[1, 0, 0], [0, 0.6, -0.8], [0, 0.8, 0.6]]))


def scipy_matched(truth, pred):
    _, t = np.unique(truth, return_inverse=True)
    _, p = np.unique(pred, return_inverse=True)
    overlap = scipy.sparse.coo_matrix((np.ones(len(t)), (t, p))).toarray()
    iou = overlap / (overlap.sum(axis=1)[:, None] + overlap.sum(axis=0)[None, :] - overlap)
    rows, columns = linear_sum_assignment(iou, maximize=True)
    return iou[rows, columns].sum() / len(iou)


def compare(name, truth, pred):
    ours_best, _ = best(lambda: metrics.part_iou(truth, pred))
    ours, value = best(lambda: metrics.part_iou(truth, pred, "matched"))
    theirs, expected = best(lambda: scipy_matched(truth, pred), runs=3)
    assert abs(value - expected) < 1e-12, (value, expected)
    cells = len(np.unique(np.unique(truth, return_inverse=True)[1] * (pred.max() + 1) + pred))
    print(f"({name}) {len(np.unique(truth))} x {len(np.unique(pred))} segments, {cells} cells with faces: "
          f"part_iou best {ours_best:.3f} s, matched {ours:.3f} s; scipy's dense assignment {theirs:.3f} s: "
          f"matched / scipy {ours / theirs:.3f}")


def main(mesh_path, *parts):
    parts = parts or ("a", "b", "c")
    mesh = mora.load_mesh(mesh_path)
    centroids = np.asarray(mesh.vertices)[np.asarray(mesh.faces)].mean(axis=1)
    if "a" in parts:
        compare("a", grid(centroids @ TURN.T, 40, 50), grid(centroids, 40, 50))
    if "b" in parts:
        random = np.random.default_rng(1)
        compare("b", random.integers(0, 2000, len(centroids)), random.integers(0, 2000, len(centroids)))
    if "c" in parts:
        for rows, columns in ((40, 50), (80, 100), (160, 200), (320, 400)):
            truth, pred = grid(centroids @ TURN.T, rows, columns), grid(centroids, rows, columns)
            grouping, _ = best(lambda: metrics.part_iou(truth, pred))
            matched, _ = best(lambda: metrics.part_iou(truth, pred, "matched"))
            print(f"(c) {len(np.unique(truth))} x {len(np.unique(pred))} segments: best {grouping:.3f} s, "
                  f"matched {matched:.3f} s, matched / best {matched / grouping:.2f}")


if __name__ == "__main__":
    main(*sys.argv[1:])
