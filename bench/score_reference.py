#!/usr/bin/python3
"""The four measures of regionScore written the way a user of numpy and scipy
would: contingency tables for the consistency error, Hamming distance and Rand
index, scipy's multi-source Dijkstra for the cut distances.

    score_reference.py mesh.off segdir outdir model n
writes outdir/model.CE, .HD, .RI, .CD like regionScore does."""
import sys

import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import dijkstra


def read_off(path):
    with open(path) as f:
        words = f.read().split()
    assert words[0] == "OFF"
    nv, nf = int(words[1]), int(words[2])
    at = 4
    verts = np.array(words[at:at + 3 * nv], dtype=float).reshape(nv, 3)
    at += 3 * nv
    faces = np.array(words[at:at + 4 * nf], dtype=np.int64).reshape(nf, 4)[:, 1:]
    return verts, faces


def main():
    mesh, segdir, outdir, model, n = sys.argv[1:6]
    n = int(n)
    verts, faces = read_off(mesh)
    nv, nf = len(verts), len(faces)
    p0, p1, p2 = verts[faces[:, 0]], verts[faces[:, 1]], verts[faces[:, 2]]
    area = 0.5 * np.linalg.norm(np.cross(p1 - p0, p2 - p0), axis=1)
    total = area.sum()
    centroids = (p0 + p1 + p2) / 3
    centre = (area[:, None] * centroids).sum(0) / total
    size = (area * np.linalg.norm(centroids - centre, axis=1)).sum() / total

    # Undirected edges with the faces on either side.
    half = np.concatenate([faces[:, [0, 1]], faces[:, [1, 2]], faces[:, [2, 0]]])
    half_face = np.tile(np.arange(nf), 3)
    key = np.minimum(half[:, 0], half[:, 1]) * nv + np.maximum(half[:, 0], half[:, 1])
    order = np.argsort(key, kind="stable")
    key, half_face = key[order], half_face[order]
    first = np.flatnonzero(np.r_[True, key[1:] != key[:-1]])
    counts = np.diff(np.r_[first, len(key)])
    edge_a, edge_b = key[first] // nv, key[first] % nv
    interior = first[counts == 2]
    face_l, face_r = half_face[interior], half_face[interior + 1]
    ia, ib = key[interior] // nv, key[interior] % nv
    length = np.linalg.norm(verts[edge_a] - verts[edge_b], axis=1)
    graph = coo_matrix((np.r_[length, length], (np.r_[edge_a, edge_b], np.r_[edge_b, edge_a])), shape=(nv, nv)).tocsr()

    def cut_distances(lab):
        differ = lab[face_l] != lab[face_r]
        cut = np.unique(np.r_[ia[differ], ib[differ]])
        on_cut = np.zeros(nv, bool)
        on_cut[cut] = True
        if not len(cut):
            return on_cut, np.full(nv, np.inf)
        return on_cut, dijkstra(graph, directed=False, indices=cut, min_only=True)

    def cut_discrepancy(a, b):
        on_a, to_a = cut_distances(a)
        on_b, to_b = cut_distances(b)
        d = np.r_[to_a[on_b], to_b[on_a]]
        return d.mean() / size if len(d) and np.isfinite(d).all() else 0

    def tables(a, b):
        shape = (a.max() + 1, b.max() + 1)
        count = coo_matrix((np.ones(nf), (a, b)), shape=shape).tocsr().tocoo()
        overlap = coo_matrix((area, (a, b)), shape=shape).tocsr().tocoo()
        return count, overlap

    def consistency_error(a, b):
        count, overlap = tables(a, b)
        if count.shape[0] in (1, nf) or count.shape[1] in (1, nf):
            return 0, 0, 0, 0
        y = count.data
        ea, eb = 1 - y / np.bincount(a)[count.row], 1 - y / np.bincount(b)[count.col]
        fa = 1 - overlap.data / np.bincount(a, area)[overlap.row]
        fb = 1 - overlap.data / np.bincount(b, area)[overlap.col]
        return (min((y * ea).sum(), (y * eb).sum()) / nf, (y * np.minimum(ea, eb)).sum() / nf,
                min((y * fa).sum(), (y * fb).sum()) / nf, (y * np.minimum(fa, fb)).sum() / nf)

    def hamming_distance(a, b):
        overlap = tables(a, b)[1].tocsr()
        missing = total - overlap.max(axis=0).toarray().sum()
        false_alarm = total - overlap.max(axis=1).toarray().sum()
        return (missing + false_alarm) / (2 * total), missing / total, false_alarm / total

    def rand_index(a, b):
        count = tables(a, b)[0]
        pairs = lambda m: (m * (m - 1) / 2.0).sum()
        disagree = pairs(np.bincount(a)) + pairs(np.bincount(b)) - 2 * pairs(count.data)
        return disagree / (nf * (nf - 1) / 2.0)

    labels = []
    for i in range(n):
        ids = np.loadtxt(f"{segdir}/{model}_{i}.seg", dtype=np.int64, max_rows=nf)
        labels.append(np.unique(ids, return_inverse=True)[1])
    ce, hd, ri, cd = [], [], [], []
    for i in range(n):
        for j in range(i + 1, n):
            a, b = labels[i], labels[j]
            ce.append(consistency_error(a, b))
            hd.append(hamming_distance(a, b))
            ri.append(rand_index(a, b))
            cd.append(cut_discrepancy(a, b))

    fmt = lambda values: "\t".join("%g" % v for v in values) + "\n"
    with open(f"{outdir}/{model}.CE", "w") as f:
        f.writelines(fmt(v) for v in ce)
    with open(f"{outdir}/{model}.HD", "w") as f:
        f.writelines(fmt(v) + fmt((v[0], v[2], v[1])) for v in hd)
    with open(f"{outdir}/{model}.RI", "w") as f:
        f.writelines(fmt((v,)) for v in ri)
    with open(f"{outdir}/{model}.CD", "w") as f:
        f.writelines(fmt((v,)) for v in cd)


if __name__ == "__main__":
    main()
