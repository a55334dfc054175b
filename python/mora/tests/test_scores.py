"""score and score_all against regionScore's result files and scikit-learn."""
import itertools

import numpy as np
import pytest
from sklearn.metrics import rand_score

import mora
from conftest import lines, program, run, written

SEGMENTATIONS = ["spot_0.seg", "spot_1.seg", "spot_2.seg"]


@pytest.fixture(scope="module")
def spot(data):
    mesh = mora.load_mesh(data / "spot.off")
    return mesh, [mora.read_segmentation(data / name, mesh) for name in SEGMENTATIONS]


# regionScore's result files, with the columns of one line; the .HD file has
# a second line per pair with the two rates swapped.
FILES = {
    "CE": ("GCE", "LCE", "GCE_area", "LCE_area"),
    "HD": ("HD", "HD_missing", "HD_false_alarm"),
    "RI": ("RI",),
    "CD": ("CD",),
    "ARI": ("ARI", "ARI_area"),
    "VI": ("VI", "H_A_given_B", "H_B_given_A", "VI_area", "H_A_given_B_area", "H_B_given_A_area"),
    "NMI": ("NMI", "NMI_area"),
    "FMI": ("FMI", "FMI_area"),
    "IoU": ("IoU_best", "IoU_best_area", "IoU_matched", "IoU_matched_area"),
    "mIoU": ("mIoU", "mIoU_area", "accuracy", "accuracy_area"),
    "BF": ("BF_precision", "BF_recall", "BF"),
}
FIRST_FOUR = {"GCE", "LCE", "GCE_area", "LCE_area", "HD", "HD_missing", "HD_false_alarm", "RI", "CD"}


@pytest.fixture(scope="module")
def program_results(data, tmp_path_factory):
    out = tmp_path_factory.mktemp("score")
    status, _, err = run([program("regionScore"), data / "spot.off", data, out, "spot", len(SEGMENTATIONS), "-all"])
    assert (status, err) == (0, "")
    return {ext: lines(out / f"spot.{ext}") for ext in FILES}


def file_lines(scores):
    """The lines regionScore writes for one pair, by file."""
    def row(*names):
        return "\t".join(written(scores[n]) for n in names)
    lines = {ext: [row(*names)] for ext, names in FILES.items()}
    lines["HD"].append(row("HD", "HD_false_alarm", "HD_missing"))
    return lines


def test_score_and_score_all_equal_the_result_files_to_the_digits_written(spot, program_results):
    mesh, labels = spot
    all_pairs = mora.score_all(mesh, labels)
    pairs = list(itertools.combinations(range(len(labels)), 2))
    assert list(all_pairs) == pairs
    expected = {ext: [] for ext in program_results}
    for i, j in pairs:
        scores = mora.score(mesh, labels[i], labels[j])
        assert list(scores) == [name for names in FILES.values() for name in names]
        assert all_pairs[(i, j)] == scores
        for ext, text in file_lines(scores).items():
            expected[ext] += text
    assert expected == program_results


@pytest.mark.parametrize("measures, keys", [
    (["CE", "HD", "RI", "CD"], FIRST_FOUR),
    ("ARI", {"ARI", "ARI_area"}),
    (("semantic", "BF"), set(FILES["mIoU"] + FILES["BF"])),
    (["VI", "all"], {name for names in FILES.values() for name in names}),
], ids=["first-four", "one-name", "two-names", "all"])
def test_measures_selects_the_values_by_regionScores_option_names(spot, measures, keys):
    mesh, labels = spot
    scores = mora.score(mesh, labels[0], labels[1], measures=measures)
    assert set(scores) == keys
    every = mora.score(mesh, labels[0], labels[1])
    assert scores == {key: every[key] for key in keys}
    assert mora.score_all(mesh, labels[:2], measures=measures) == {(0, 1): scores}


def test_a_tolerance_of_a_tenth_of_the_diagonal_finds_more_of_the_cuts(spot):
    mesh, labels = spot
    near = mora.score(mesh, labels[0], labels[1], measures="BF")
    far = mora.score(mesh, labels[0], labels[1], measures="BF", bf_tol=0.1)
    assert near["BF"] < far["BF"] <= 1
    assert far == mora.score(mesh, labels[0], labels[1], bf_tol=0.1, measures=["BF"])


def test_rand_index_is_one_minus_scikit_learns_rand_score(spot):
    mesh, labels = spot
    for a, b in itertools.combinations(labels, 2):
        assert mora.score(mesh, a, b)["RI"] == pytest.approx(1 - rand_score(a, b), rel=1e-12, abs=1e-15)


def test_a_mesh_made_from_a_files_arrays_scores_as_the_file(spot):
    mesh, labels = spot
    copy = mora.Mesh(mesh.vertices, mesh.faces)
    np.testing.assert_array_equal(copy.vertices, mesh.vertices)
    np.testing.assert_array_equal(copy.faces, mesh.faces)
    assert mora.score(copy, labels[0], labels[2]) == mora.score(mesh, labels[0], labels[2])
    assert mora.segment_stats(copy, labels[1])["length"].tolist() == mora.segment_stats(mesh, labels[1])["length"].tolist()


@pytest.mark.parametrize("relabel", [
    lambda l: l.astype(np.int32),
    lambda l: l.astype(np.uint16),
    lambda l: l * 1000 - 7,                       # sparse and negative
    lambda l: (l.astype(np.int64) << 40) + 3,     # beyond the segment files' id range
    lambda l: 13 - l,                             # another order of first appearance
], ids=["int32", "uint16", "sparse-negative", "int64-large", "reversed"])
def test_any_integer_labels_that_group_the_faces_alike_score_alike(spot, relabel):
    mesh, labels = spot
    assert mora.score(mesh, relabel(labels[0]), relabel(labels[1])) == mora.score(mesh, labels[0], labels[1])


def test_identical_labelings_score_exactly_zero_and_one_and_a_single_segment_has_no_cut(spot):
    # Each shipped segmentation against itself and against itself renumbered:
    # exactly 0 on every dissimilarity and 1 on every similarity (the Hamming
    # distance once came out as -7e-16, the Rand index measure as -9e-17).
    mesh, labels = spot
    dissimilar = set(FILES["CE"] + FILES["HD"] + FILES["RI"] + FILES["CD"] + FILES["VI"])
    for label in labels:
        for other, same_ids in ((label, True), (13 - 2 * label, False)):
            same = mora.score(mesh, other, label)
            for key, value in same.items():
                if key in dissimilar:
                    assert value == 0, key
                elif key in FILES["mIoU"] and not same_ids:
                    assert value == 0, key  # as classes the renumbered ids share nothing
                else:
                    assert value == 1, key
    one = mora.score(mesh, np.zeros(len(labels[0]), dtype=np.int64), labels[0])
    assert one["CD"] == 0 and one["HD_missing"] == 0
