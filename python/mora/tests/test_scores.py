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


@pytest.fixture(scope="module")
def program_results(data, tmp_path_factory):
    out = tmp_path_factory.mktemp("score")
    status, _, err = run([program("regionScore"), data / "spot.off", data, out, "spot", len(SEGMENTATIONS)])
    assert (status, err) == (0, "")
    return {ext: lines(out / f"spot.{ext}") for ext in ("CE", "HD", "RI", "CD")}


def file_lines(scores):
    """The lines regionScore writes for one pair, by file."""
    def row(*names):
        return "\t".join(written(scores[n]) for n in names)
    return {
        "CE": [row("GCE", "LCE", "GCE_area", "LCE_area")],
        "HD": [row("HD", "HD_missing", "HD_false_alarm"), row("HD", "HD_false_alarm", "HD_missing")],
        "RI": [row("RI")],
        "CD": [row("CD")],
    }


def test_score_and_score_all_equal_the_result_files_to_the_digits_written(spot, program_results):
    mesh, labels = spot
    all_pairs = mora.score_all(mesh, labels)
    pairs = list(itertools.combinations(range(len(labels)), 2))
    assert list(all_pairs) == pairs
    expected = {ext: [] for ext in program_results}
    for i, j in pairs:
        scores = mora.score(mesh, labels[i], labels[j])
        assert set(scores) == {"GCE", "LCE", "GCE_area", "LCE_area", "HD", "HD_missing", "HD_false_alarm", "RI", "CD"}
        assert all_pairs[(i, j)] == scores
        for ext, text in file_lines(scores).items():
            expected[ext] += text
    assert expected == program_results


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


def test_identical_labelings_score_zero_and_a_single_segment_has_no_cut(spot):
    mesh, labels = spot
    same = mora.score(mesh, labels[1], labels[1])
    assert same["GCE"] == same["LCE"] == same["CD"] == 0
    assert same["RI"] == pytest.approx(0, abs=1e-12) and same["HD"] == pytest.approx(0, abs=1e-12)
    one = mora.score(mesh, np.zeros(len(labels[0]), dtype=np.int64), labels[0])
    assert one["CD"] == 0 and one["HD_missing"] == pytest.approx(0, abs=1e-12)
