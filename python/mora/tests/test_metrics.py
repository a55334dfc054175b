"""mora.metrics against scikit-learn, scikit-image and scipy on the shipped
real segmentations and on random labels, the degenerate cases, the _area
values of mora.score, and the arguments' errors."""
import itertools
import math
import re
import warnings

import numpy as np
import pytest
import scipy.sparse
from scipy.optimize import linear_sum_assignment
from skimage.metrics import variation_of_information as skimage_vi
from sklearn import metrics as sk

import mora
import mora.metrics as metrics

PAIR_COUNTING = [
    (metrics.rand_score, sk.rand_score),
    (metrics.adjusted_rand_score, sk.adjusted_rand_score),
    (metrics.fowlkes_mallows_score, sk.fowlkes_mallows_score),
    (metrics.normalized_mutual_info_score, sk.normalized_mutual_info_score),
]
IDS = ["rand", "ari", "fmi", "nmi"]


@pytest.fixture(scope="module")
def models(data):
    """Every shipped mesh with its real segmentations (the data set's
    reference and algorithm files, and those beside the meshes)."""
    found = {}
    dataset = data / "dataset"
    for mesh_path in sorted((dataset / "meshes").glob("*.off")):
        mesh = mora.load_mesh(mesh_path)
        name = mesh_path.stem
        files = sorted((dataset / "segs" / "human").glob(f"{name}_[0-9].seg"))
        files += [dataset / "segs" / source / f"{name}.seg" for source in ("sdf5", "sdf8")]
        found[name] = (mesh, [mora.read_segmentation(path, mesh) for path in files])
    return found


def real_pairs(models):
    for mesh, labels in models.values():
        for a, b in itertools.combinations(labels, 2):
            yield a, b


def random_pairs(count=40, seed=5):
    random = np.random.default_rng(seed)
    for _ in range(count):
        n = int(random.integers(2, 400))
        yield (random.integers(0, random.integers(1, 15), n) * 7 - 3,
               random.integers(0, random.integers(1, 15), n).astype(np.uint8))


# Integer weights whose zeros take segments away: what is left is one
# segment each, or equal labellings.
VANISHING = [([0, 1, 0], [0, 0, 0], [1, 0, 1]), ([0, 1, 2, 2], [5, 5, 6, 7], [1, 1, 0, 2]),
             ([0, 0, 1, 1], [0, 1, 1, 2], [2, 0, 0, 3]), ([0, 1, 2], [0, 1, 1], [0, 0, 4])]


def weighted_cases(models, seed):
    """Labels with integer weights, as samples repeated that often."""
    random = np.random.default_rng(seed)
    for truth, pred in itertools.chain(real_pairs(models), random_pairs()):
        weight = random.integers(0, 4, len(truth))
        yield truth, pred, weight
    for truth, pred, weight in VANISHING:
        yield np.array(truth), np.array(pred), np.array(weight)


@pytest.mark.parametrize("ours, theirs", PAIR_COUNTING, ids=IDS)
def test_pair_counting_and_nmi_equal_scikit_learn_also_with_integer_weights_as_repeats(models, ours, theirs):
    for truth, pred in itertools.chain(real_pairs(models), random_pairs()):
        assert ours(truth, pred) == pytest.approx(theirs(truth, pred), abs=1e-12)
    for truth, pred, weight in weighted_cases(models, 11):
        assert ours(truth, pred, sample_weight=weight) == pytest.approx(
            theirs(np.repeat(truth, weight), np.repeat(pred, weight)), abs=1e-12)


def test_variation_of_information_equals_scikit_images_in_nats(models):
    random = np.random.default_rng(12)
    for truth, pred in itertools.chain(real_pairs(models), random_pairs()):
        # scikit-image takes labels of at least 0, as their places in order.
        _, t = np.unique(truth, return_inverse=True)
        _, p = np.unique(pred, return_inverse=True)
        vi = metrics.variation_of_information(truth, pred)
        # scikit-image: H(pred|true), H(true|pred), in bits.
        expected = skimage_vi(t, p) * math.log(2)
        assert (vi.h_pred_given_true, vi.h_true_given_pred) == pytest.approx(tuple(expected), abs=1e-12)
        assert vi.vi == vi.h_pred_given_true + vi.h_true_given_pred
        # Weighted: scikit-image's VI of the weighted table (which it reads
        # in place of the labels, whose shapes it still compares).
        weight = random.random(len(truth))
        table = scipy.sparse.coo_matrix((weight / weight.sum(), (t, p))).tocsr()
        vi = metrics.variation_of_information(truth, pred, sample_weight=weight)
        assert (vi.h_pred_given_true, vi.h_true_given_pred) == pytest.approx(
            tuple(skimage_vi(t, p, table=table) * math.log(2)), abs=1e-12)
    for truth, pred, weight in weighted_cases(models, 17):
        assert metrics.variation_of_information(truth, pred, sample_weight=weight) == pytest.approx(
            tuple(metrics.variation_of_information(np.repeat(truth, weight), np.repeat(pred, weight))), abs=1e-12)


def iou_table(truth, pred, weight):
    """The dense IoU of every segment of truth (rows) with every one of pred."""
    _, t = np.unique(truth, return_inverse=True)
    _, p = np.unique(pred, return_inverse=True)
    overlap = np.zeros((t.max() + 1, p.max() + 1))
    np.add.at(overlap, (t, p), weight)
    union = overlap.sum(axis=1)[:, None] + overlap.sum(axis=0)[None, :] - overlap
    return np.divide(overlap, union, out=np.zeros_like(overlap), where=union > 0)


def test_part_iou_matched_equals_an_assignment_by_scipy_and_best_the_best_of_each(models):
    random = np.random.default_rng(13)
    for truth, pred in itertools.chain(real_pairs(models), random_pairs()):
        for weight in (None, random.random(len(truth))):
            iou = iou_table(truth, pred, np.ones(len(truth)) if weight is None else weight)
            rows, columns = linear_sum_assignment(iou, maximize=True)
            assert metrics.part_iou(truth, pred, "matched", sample_weight=weight) == pytest.approx(
                iou[rows, columns].sum() / len(iou), abs=1e-12)
            assert metrics.part_iou(truth, pred, sample_weight=weight) == pytest.approx(
                iou.max(axis=1).mean(), abs=1e-12)
    # A segment whose samples all weigh 0 is no segment: as the repeats.
    for truth, pred, weight in weighted_cases(models, 15):
        truth_repeated, pred_repeated = np.repeat(truth, weight), np.repeat(pred, weight)
        for matching in ("best", "matched"):
            assert metrics.part_iou(truth, pred, matching, sample_weight=weight) == pytest.approx(
                metrics.part_iou(truth_repeated, pred_repeated, matching), abs=1e-12)


def test_semantic_iou_equals_scikit_learns_jaccard_and_accuracy(models):
    random = np.random.default_rng(14)
    for truth, pred in itertools.chain(real_pairs(models), random_pairs()):
        weight = random.random(len(truth)) + 0.1
        scores = metrics.semantic_iou(truth, pred, sample_weight=weight)
        ids = sorted(set(truth.tolist()) | set(pred.tolist()))
        assert list(scores.iou) == ids
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            per_id = sk.jaccard_score(truth, pred, labels=ids, average=None, sample_weight=weight)
        assert list(scores.iou.values()) == pytest.approx(list(per_id), abs=1e-12)
        assert scores.miou == pytest.approx(per_id.mean(), abs=1e-12)
        assert scores.accuracy == pytest.approx(sk.accuracy_score(truth, pred, sample_weight=weight), abs=1e-12)
    # Ids whose samples all weigh 0 are not present: as the repeats.
    for truth, pred, weight in weighted_cases(models, 16):
        repeated = metrics.semantic_iou(np.repeat(truth, weight), np.repeat(pred, weight))
        scores = metrics.semantic_iou(truth, pred, sample_weight=weight)
        assert list(scores.iou) == list(repeated.iou)
        assert (scores.miou, scores.accuracy, *scores.iou.values()) == pytest.approx(
            (repeated.miou, repeated.accuracy, *repeated.iou.values()), abs=1e-12)


def test_score_takes_its_values_from_the_metrics_with_areas_as_weights(models):
    # score(mesh, a, b) scores a against the reference b: the metrics of
    # (b, a). The measures of weight ratios take the areas as they are, and
    # give the very numbers; the pair-counting ones take weights as
    # frequencies, so the areas in units of the mean face area.
    for mesh, labels in models.values():
        areas = mesh.face_areas
        assert areas.shape == (len(mesh.faces),) and not areas.flags.writeable
        assert np.all(areas > 0)
        frequencies = areas / areas.mean()
        a, b = labels[0], labels[-1]
        scores = mora.score(mesh, a, b)
        vi, vi_area = metrics.variation_of_information(b, a), metrics.variation_of_information(b, a, sample_weight=areas)
        exact = {
            "VI": vi.vi, "H_A_given_B": vi.h_pred_given_true, "H_B_given_A": vi.h_true_given_pred,
            "VI_area": vi_area.vi, "H_A_given_B_area": vi_area.h_pred_given_true,
            "H_B_given_A_area": vi_area.h_true_given_pred,
            "NMI": metrics.normalized_mutual_info_score(b, a),
            "NMI_area": metrics.normalized_mutual_info_score(b, a, sample_weight=areas),
            "ARI": metrics.adjusted_rand_score(b, a), "FMI": metrics.fowlkes_mallows_score(b, a),
            "IoU_best": metrics.part_iou(b, a), "IoU_best_area": metrics.part_iou(b, a, sample_weight=areas),
            "IoU_matched": metrics.part_iou(b, a, "matched"),
            "IoU_matched_area": metrics.part_iou(b, a, "matched", sample_weight=areas),
            "mIoU": metrics.semantic_iou(b, a).miou, "accuracy": metrics.semantic_iou(b, a).accuracy,
            "mIoU_area": metrics.semantic_iou(b, a, sample_weight=areas).miou,
            "accuracy_area": metrics.semantic_iou(b, a, sample_weight=areas).accuracy,
            "CD": metrics.cut_discrepancy(mesh, b, a),
        }
        exact.update(zip(("GCE", "LCE"), metrics.consistency_error(b, a)))
        exact.update(zip(("GCE_area", "LCE_area"), metrics.consistency_error(b, a, sample_weight=areas)))
        exact.update(zip(("HD", "HD_missing", "HD_false_alarm"), metrics.hamming_distance(b, a, sample_weight=areas)))
        exact.update(zip(("BF_precision", "BF_recall", "BF"), metrics.boundary_f(mesh, b, a)))
        assert {key: scores[key] for key in exact} == exact
        assert scores["ARI_area"] == pytest.approx(
            metrics.adjusted_rand_score(b, a, sample_weight=frequencies), abs=1e-12)
        assert scores["FMI_area"] == pytest.approx(
            metrics.fowlkes_mallows_score(b, a, sample_weight=frequencies), abs=1e-12)
        assert scores["RI"] == pytest.approx(1 - metrics.rand_score(b, a), abs=1e-12)
        # The Hamming distance by count, and its rates swapped with the sides.
        hd = metrics.hamming_distance(b, a)
        assert tuple(metrics.hamming_distance(a, b)) == (hd.hd, hd.false_alarm, hd.missing)


# Each case: labels_true, labels_pred, and the values of rand, ari, fmi,
# nmi, (h_pred_given_true, h_true_given_pred), part_iou best and matched,
# and the semantic miou and accuracy, worked by hand. scikit-learn (and
# scikit-image for VI) give the same wherever they have the measure, also
# the FMI of 0 where no pair lies together in both, equal labellings
# included (every sample alone, one sample, none).
LN2 = math.log(2)
DEGENERATE = {
    "one segment each": ([5, 5, 5, 5], [0, 0, 0, 0], 1, 1, 1, 1, (0, 0), 1, 1, 0, 0),
    "every sample alone in both": ([3, 2, 1, 0], [0, 1, 2, 3], 1, 1, 0, 1, (0, 0), 1, 1, 0, 0),
    "one segment against every sample alone": ([0, 1, 2, 3], [0, 0, 0, 0], 0, 0, 0, 0, (0, 2 * LN2),
                                               0.25, 1 / 16, 1 / 16, 0.25),
    "every sample alone against one segment": ([0, 0, 0, 0], [0, 1, 2, 3], 0, 0, 0, 0, (2 * LN2, 0),
                                               0.25, 0.25, 1 / 16, 0.25),
    "one segment against two": ([0, 0, 1, 1], [0, 0, 0, 0], 1 / 3, 0, 1 / math.sqrt(3), 0, (0, LN2),
                                0.5, 0.25, 0.25, 0.5),
    "one sample": ([9], [7], 1, 1, 0, 1, (0, 0), 1, 1, 0, 0),
    "no sample": ([], [], 1, 1, 0, 1, (0, 0), 1, 1, 1, 1),
}


@pytest.mark.parametrize("case", list(DEGENERATE))
def test_degenerate_cases_take_the_values_of_the_usual_libraries(case):
    truth, pred, rand, ari, fmi, nmi, h, best, matched, miou, accuracy = DEGENERATE[case]
    truth, pred = np.array(truth, dtype=np.int64), np.array(pred, dtype=np.int64)
    ours = {"rand": metrics.rand_score(truth, pred), "ari": metrics.adjusted_rand_score(truth, pred),
            "fmi": metrics.fowlkes_mallows_score(truth, pred),
            "nmi": metrics.normalized_mutual_info_score(truth, pred)}
    assert ours == pytest.approx({"rand": rand, "ari": ari, "fmi": fmi, "nmi": nmi}, abs=1e-15)
    for name, (_, theirs) in zip(IDS, PAIR_COUNTING):
        assert ours[name] == pytest.approx(theirs(truth, pred), abs=1e-15), name
    vi = metrics.variation_of_information(truth, pred)
    assert (vi.h_pred_given_true, vi.h_true_given_pred) == pytest.approx(h, abs=1e-15)
    if len(truth):
        assert tuple(skimage_vi(truth, pred) * math.log(2)) == pytest.approx(h, abs=1e-15)
    assert metrics.part_iou(truth, pred) == pytest.approx(best, abs=1e-15)
    assert metrics.part_iou(truth, pred, "matched") == pytest.approx(matched, abs=1e-15)
    semantic = metrics.semantic_iou(truth, pred)
    assert (semantic.miou, semantic.accuracy) == pytest.approx((miou, accuracy), abs=1e-15)


def test_weights_that_are_all_zero_score_as_equal_labellings():
    zero = np.zeros(4)
    truth, pred = [0, 0, 0, 1], [0, 0, 1, 1]
    for function in (metrics.rand_score, metrics.adjusted_rand_score, metrics.normalized_mutual_info_score,
                     metrics.part_iou):
        assert function(truth, pred, sample_weight=zero) == 1
    # No pair lies together, as without samples.
    assert metrics.fowlkes_mallows_score(truth, pred, sample_weight=zero) == sk.fowlkes_mallows_score([], []) == 0
    assert metrics.variation_of_information(truth, pred, sample_weight=zero) == (0, 0, 0)
    assert metrics.hamming_distance(truth, pred, sample_weight=zero) == (0, 0, 0)


@pytest.fixture(scope="module")
def spot(data):
    mesh = mora.load_mesh(data / "spot.off")
    return mesh, mora.read_segmentation(data / "spot_0.seg", mesh)


@pytest.mark.parametrize("call, error, message", [
    (lambda m, l: metrics.rand_score(l, l[:-1]), ValueError, "labels_true and labels_pred differ in length: 5856 and 5855"),
    (lambda m, l: metrics.adjusted_rand_score(l.astype(float), l), ValueError, "labels_true must hold integers, not dtype float64"),
    (lambda m, l: metrics.fowlkes_mallows_score(l, l.reshape(-1, 2)), ValueError, "labels_pred must be one-dimensional"),
    (lambda m, l: metrics.part_iou(l, l, sample_weight=-np.ones(len(l))), ValueError,
     "sample_weight must hold finite numbers of at least 0"),
    (lambda m, l: metrics.part_iou(l, l, sample_weight=np.full(len(l), np.nan)), ValueError,
     "sample_weight must hold finite numbers of at least 0"),
    (lambda m, l: metrics.semantic_iou(l, l, sample_weight=np.ones(3)), ValueError,
     "sample_weight must hold one weight per label (5856)"),
    (lambda m, l: metrics.consistency_error(l, l, sample_weight=l.astype(str)), ValueError,
     "sample_weight must be an array of real numbers"),
    (lambda m, l: metrics.part_iou(l, l, "hungarian"), ValueError, "matching must be 'best' or 'matched', not 'hungarian'"),
    (lambda m, l: metrics.boundary_f(m, l, l[1:]), ValueError, "labels_pred holds 5855 labels for a mesh of 5856 faces"),
    (lambda m, l: metrics.boundary_f(m, l, l, tol=-1), ValueError, "tol must be a finite number of at least 0"),
    (lambda m, l: mora.score(m, l, l, measures="XYZ"), ValueError,
     "measures: no measure 'XYZ' (choose from CE, HD, RI, CD, ARI, VI, NMI, FMI, IoU, semantic, BF, all)"),
    (lambda m, l: mora.score(m, l, l, measures=[]), ValueError, "measures names no measure"),
    (lambda m, l: mora.score(m, l, l, measures=["RI", 3]), TypeError, "measures[1] must be a str, not int"),
    (lambda m, l: mora.score_all(m, [l, l], measures=3), TypeError, "measures must be a str or an iterable of str, not int"),
    (lambda m, l: mora.score(m, l, l, bf_tol=math.inf), ValueError, "bf_tol must be a finite number of at least 0"),
    (lambda m, l: metrics.rand_score(None, l), TypeError, "labels_true must be an array of integers, not NoneType"),
    (lambda m, l: metrics.semantic_iou(l, None), TypeError, "labels_pred must be an array of integers, not NoneType"),
    (lambda m, l: metrics.part_iou(labels_pred=l, labels_true=l[:3]), ValueError,
     "labels_true and labels_pred differ in length: 3 and 5856"),
    (lambda m, l: metrics.boundary_f(m, labels_pred=l, labels_true=None), TypeError,
     "labels_true must be an array of integers, not NoneType"),
    (lambda m, l: metrics.cut_discrepancy(m, l[1:], l), ValueError,
     "labels_true holds 5855 labels for a mesh of 5856 faces"),
], ids=["length", "dtype", "ndim", "negative-weight", "nan-weight", "weight-length", "weight-dtype", "matching",
        "boundary-length", "tol", "measure-name", "no-measure", "measure-item-type", "measures-type", "bf_tol",
        "true-None", "pred-None", "by-name", "boundary-true-None", "cut-true-length"])
def test_bad_arguments_name_the_argument(spot, call, error, message):
    mesh, labels = spot
    with pytest.raises(error) as raised:
        call(mesh, labels)
    assert str(raised.value) == message


def test_the_examples_of_the_docstrings_give_what_they_say():
    for name in ("rand_score", "adjusted_rand_score", "fowlkes_mallows_score", "normalized_mutual_info_score",
                 "variation_of_information", "consistency_error", "hamming_distance", "part_iou", "semantic_iou"):
        examples = re.findall(r">>> (.*)\n(.*)", getattr(metrics, name).__doc__)
        assert examples, name
        for call, result in examples:
            assert repr(eval(call, {"mora": mora})) == result, call


def test_any_integer_labels_that_group_alike_score_alike_without_a_mesh(data):
    mesh = mora.load_mesh(data / "hand.off")
    labels = mora.read_segmentation(data / "hand_1.seg", mesh)
    other = labels[::-1].copy()
    expected = metrics.variation_of_information(labels, other)
    for relabel in (lambda l: l.astype(np.int8), lambda l: l.astype(np.uint64) + 2**40, lambda l: -5 * l,
                    lambda l: l.tolist()):
        assert metrics.variation_of_information(relabel(labels), relabel(other)) == expected


def test_labels_past_2_40_of_more_than_2_20_distinct_values_are_each_a_segment():
    # Every sample of labels_true a value of its own, past 2^40; labels_pred
    # pairs them under negative values. They score as their renumbered
    # copies, and as scikit-learn scores them: no value is merged with
    # another, none is refused.
    n = (1 << 20) + 1000
    index = np.arange(n, dtype=np.int64)
    truth, pred = (1 << 40) + 3 * index, -(1 << 41) - 5 * (index // 2)
    assert len(np.unique(truth)) > 1 << 20
    small_truth, small_pred = index, index // 2
    for function in (metrics.rand_score, metrics.adjusted_rand_score, metrics.fowlkes_mallows_score,
                     metrics.normalized_mutual_info_score, metrics.variation_of_information,
                     metrics.consistency_error, metrics.hamming_distance, metrics.part_iou):
        assert function(truth, pred) == function(small_truth, small_pred), function.__name__
    # NMI sums a million logarithms in face order, numpy pairwise: they
    # part in the 11th digit.
    for ours, theirs in PAIR_COUNTING:
        assert ours(truth, pred) == pytest.approx(theirs(truth, pred), rel=1e-10, abs=1e-12), ours.__name__
    semantic = metrics.semantic_iou(truth, truth)
    assert (semantic.miou, semantic.accuracy, len(semantic.iou)) == (1, 1, n)
    assert min(semantic.iou) == 1 << 40 and max(semantic.iou) == (1 << 40) + 3 * (n - 1)


# Small numpy and scipy versions of the measures no usual library has, from
# their definitions in the README, to check the module's against.
def contingency(truth, pred, weight):
    """n_ab (rows: segments of pred, A; columns: truth, B) as a dense array."""
    _, t = np.unique(truth, return_inverse=True)
    _, p = np.unique(pred, return_inverse=True)
    table = np.zeros((p.max() + 1, t.max() + 1))
    np.add.at(table, (p, t), weight)
    return table, p, t


def reference_consistency_error(truth, pred, weight):
    table, p, t = contingency(truth, pred, weight)
    both = table[p, t]
    # E(A, B, f) and E(B, A, f): the share of f's segment outside the other's.
    a_b = np.divide(table.sum(axis=1)[p] - both, table.sum(axis=1)[p], out=np.zeros(len(p)),
                    where=table.sum(axis=1)[p] > 0)
    b_a = np.divide(table.sum(axis=0)[t] - both, table.sum(axis=0)[t], out=np.zeros(len(t)),
                    where=table.sum(axis=0)[t] > 0)
    return min(a_b.sum(), b_a.sum()) / len(p), np.minimum(a_b, b_a).sum() / len(p)


def reference_hamming_distance(truth, pred, weight):
    table, _, _ = contingency(truth, pred, weight)
    total = table.sum()
    missing = (table.sum(axis=0) - table.max(axis=0)).sum() / total
    false_alarm = (table.sum(axis=1) - table.max(axis=1)).sum() / total
    return (missing + false_alarm) / 2, missing, false_alarm


class ReferenceCuts:
    """A mesh's edges (each once) with their faces and lengths, and the
    distances along them from a labelling's cut, by scipy's Dijkstra."""

    def __init__(self, mesh):
        self.vertices, faces = np.asarray(mesh.vertices), np.asarray(mesh.faces)
        n = len(self.vertices)
        ends = np.sort(np.concatenate([faces[:, [0, 1]], faces[:, [1, 2]], faces[:, [2, 0]]]), axis=1)
        face = np.tile(np.arange(len(faces)), 3)
        order = np.argsort(ends[:, 0] * n + ends[:, 1], kind="stable")
        ends, face = ends[order], face[order]
        _, first, count = np.unique(ends[:, 0] * n + ends[:, 1], return_index=True, return_counts=True)
        self.edges = ends[first]
        self.length = np.linalg.norm(self.vertices[self.edges[:, 0]] - self.vertices[self.edges[:, 1]], axis=1)
        inner = count == 2
        self.inner, self.left, self.right = inner, face[first[inner]], face[first[inner] + 1]
        self.graph = scipy.sparse.coo_matrix(
            (np.r_[self.length, self.length], (np.r_[self.edges[:, 0], self.edges[:, 1]],
                                               np.r_[self.edges[:, 1], self.edges[:, 0]])), shape=(n, n)).tocsr()
        corners = self.vertices[faces]
        area = np.linalg.norm(np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0]), axis=1) / 2
        centroid = corners.mean(axis=1)
        middle = (centroid * area[:, None]).sum(axis=0) / area.sum()
        self.size = (np.linalg.norm(centroid - middle, axis=1) * area).sum() / area.sum()
        self.diagonal = np.linalg.norm(self.vertices.max(axis=0) - self.vertices.min(axis=0))

    def cut_edges(self, labels):
        cut = np.zeros(len(self.edges), bool)
        cut[self.inner] = labels[self.left] != labels[self.right]
        return cut

    def distances(self, labels):
        vertices = np.unique(self.edges[self.cut_edges(labels)])
        if len(vertices) == 0:
            return vertices, np.full(len(self.vertices), np.inf)
        return vertices, scipy.sparse.csgraph.dijkstra(self.graph, directed=False, indices=vertices, min_only=True)


def reference_cut_discrepancy(cuts, truth, pred):
    on_pred, to_pred = cuts.distances(pred)
    on_truth, to_truth = cuts.distances(truth)
    # Only the vertices the other cut reaches have a distance to it.
    d = np.r_[to_truth[on_pred], to_pred[on_truth]]
    return d[np.isfinite(d)].mean() / cuts.size if np.isfinite(d).any() else 0.0


def reference_boundary_f(cuts, truth, pred, tol=0.01):
    def share(labels, other):
        near = cuts.distances(other)[1][cuts.edges] <= tol * cuts.diagonal
        cut = cuts.cut_edges(labels)
        length = cuts.length[cut].sum()
        return cuts.length[cut & near.all(axis=1)].sum() / length if length > 0 else 0.0
    precision, recall = share(pred, truth), share(truth, pred)
    return precision, recall, 2 * precision * recall / (precision + recall) if precision + recall > 0 else 0.0


# Each: the measure of mora.metrics and its reference, as functions of
# (mesh, its ReferenceCuts, labels_true, labels_pred, face weights or None).
def unit(weight, truth):
    return np.ones(len(truth)) if weight is None else weight


REFERENCES = {
    "GCE, LCE": (lambda mesh, cuts, t, p, w: tuple(metrics.consistency_error(t, p, sample_weight=w)),
                 lambda mesh, cuts, t, p, w: reference_consistency_error(t, p, unit(w, t))),
    "HD, missing, false alarm": (lambda mesh, cuts, t, p, w: tuple(metrics.hamming_distance(t, p, sample_weight=w)),
                                 lambda mesh, cuts, t, p, w: reference_hamming_distance(t, p, unit(w, t))),
    "CD": (lambda mesh, cuts, t, p, w: metrics.cut_discrepancy(mesh, t, p),
           lambda mesh, cuts, t, p, w: reference_cut_discrepancy(cuts, t, p)),
    "BF": (lambda mesh, cuts, t, p, w: tuple(metrics.boundary_f(mesh, t, p)),
           lambda mesh, cuts, t, p, w: reference_boundary_f(cuts, t, p)),
}


@pytest.fixture(scope="module")
def meshes_and_pairs(data, models):
    """Every shipped mesh with pairs of its real segmentations (the
    teapot's four parts too), each pair with the face areas as weights."""
    found = [(mesh, labels) for mesh, labels in models.values()]
    teapot = mora.load_mesh(data / "teapot.off")
    found.append((teapot, [mora.read_segmentation(data / f"teapot_{i}.seg", teapot) for i in (0, 1)]))
    return [(mesh, ReferenceCuts(mesh), labels) for mesh, labels in found]


@pytest.mark.parametrize("measure", list(REFERENCES))
def test_the_measures_no_library_has_equal_small_numpy_versions_of_their_definitions(meshes_and_pairs, measure):
    ours, reference = REFERENCES[measure]
    with warnings.catch_warnings():
        # The teapot's cuts warn of vertices on parts the other cut lacks.
        warnings.simplefilter("ignore", UserWarning)
        for mesh, cuts, labels in meshes_and_pairs:
            for truth, pred in itertools.permutations(labels, 2):
                for weight in (None, mesh.face_areas):
                    assert ours(mesh, cuts, truth, pred, weight) == pytest.approx(
                        reference(mesh, cuts, truth, pred, weight), rel=1e-12, abs=1e-14), measure
def test_plain_lists_are_labels_the_empty_one_too():
    # numpy makes an empty list a float64 array; it holds no value that is
    # not an integer, and scikit-learn takes it.
    for truth, pred in (([0, 0, 1], [1, 1, 0]), ([], [])):
        assert metrics.adjusted_rand_score(truth, pred) == sk.adjusted_rand_score(truth, pred) == 1
        assert metrics.rand_score(truth, pred, sample_weight=[1.0] * len(truth)) == 1
        assert metrics.semantic_iou(truth, pred).accuracy == (1 if not truth else 0)
    with pytest.raises(ValueError, match="^labels_true must hold integers, not dtype float64$"):
        metrics.adjusted_rand_score([0.5], [0])
