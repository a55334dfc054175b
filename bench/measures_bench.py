"""The measures beyond the first four, on the 1,310,720-face icosphere, in
one run, each time the best of five (the machine is shared):
  (a) mora.score of every count and area partition measure (all but CD and
      BF: 28 values) / scikit-learn's adjusted_rand_score alone on the same
      labels (one value), target <= 1.0;
printed with a check that the values agree with scikit-learn's.
  measures_bench.py <mesh> <segment file> <segment file>"""
import sys
import time

from sklearn.metrics import adjusted_rand_score

import mora

PARTITION = ["CE", "HD", "RI", "ARI", "VI", "NMI", "FMI", "IoU", "semantic"]


def best(call, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main(mesh_path, first, second):
    mesh = mora.load_mesh(mesh_path)
    a, b = mora.read_segmentation(first, mesh), mora.read_segmentation(second, mesh)
    scores = mora.score(mesh, a, b, measures=PARTITION)
    assert abs(scores["ARI"] - adjusted_rand_score(b, a)) < 1e-12, (scores["ARI"], adjusted_rand_score(b, a))
    ours = best(lambda: mora.score(mesh, a, b, measures=PARTITION))
    theirs = best(lambda: adjusted_rand_score(b, a))
    print(f"{len(a)} faces: mora.score of {len(scores)} values ({', '.join(PARTITION)}) {ours:.3f} s, "
          f"adjusted_rand_score {theirs:.3f} s")
    print(f"(a) mora.score of every partition measure / adjusted_rand_score: {ours / theirs:.3f} (target <= 1.0)")


if __name__ == "__main__":
    main(*sys.argv[1:])
