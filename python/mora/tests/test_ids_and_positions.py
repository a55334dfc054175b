"""Segment ids of any int size, faces a reader leaves out and tokens that are
no int id, through the module as through the programs, on spot."""
import numpy as np
import pytest

import mora

SEGMENTATIONS = ["spot_0.seg", "spot_1.seg", "spot_2.seg"]
FACE = 2000  # the face made degenerate, of 5856, counted from 0


def stats_lists(mesh, labels):
    return {name: np.asarray(value).tolist() for name, value in mora.segment_stats(mesh, labels).items()}


def test_large_ids_read_score_and_measure_as_their_renumbered_copy(data, tmp_path):
    mesh = mora.load_mesh(data / "spot.off")
    small = [mora.read_segmentation(data / name, mesh) for name in SEGMENTATIONS]
    for name in SEGMENTATIONS:
        ids = (data / name).read_text().split()
        (tmp_path / name).write_text("".join(f"{int(i) * 1000003 + 2000000}\n" for i in ids))
    large = [mora.read_segmentation(tmp_path / name, mesh) for name in SEGMENTATIONS]
    for s, l in zip(small, large):
        np.testing.assert_array_equal(l, s * 1000003 + 2000000)
    assert len(np.unique(large[2])) == 58
    assert mora.score_all(mesh, large) == mora.score_all(mesh, small)
    assert stats_lists(mesh, large[2]) == stats_lists(mesh, small[2])
    np.testing.assert_array_equal(mora.transfer(mesh, large[2], mesh, split_parts=False), large[2])


@pytest.fixture
def left_and_without(data, tmp_path):
    """spot.off with face FACE made degenerate (left/), and without that face
    and its ids (without/)."""
    mesh = (data / "spot.off").read_text().splitlines(keepends=True)
    line = 2 + 2930 + FACE
    _, a, b, _ = mesh[line].split()
    left, without = list(mesh), list(mesh)
    left[line] = f"3 {a} {a} {b}\n"
    del without[line]
    without[1] = "2930 5855 0\n"
    for folder, lines in (("left", left), ("without", without)):
        (tmp_path / folder).mkdir()
        (tmp_path / folder / "spot.off").write_text("".join(lines))
    for name in SEGMENTATIONS:
        ids = (data / name).read_text().splitlines(keepends=True)
        (tmp_path / "left" / name).write_text("".join(ids))
        (tmp_path / "without" / name).write_text("".join(ids[:FACE] + ids[FACE + 1:]))
    return tmp_path / "left", tmp_path / "without"


def test_a_face_left_out_keeps_every_other_faces_id(left_and_without):
    left, without = left_and_without
    with pytest.warns(UserWarning) as said:
        left_mesh = mora.load_mesh(left / "spot.off")
    assert [str(warning.message) for warning in said] == [
        f"Mesh file {left / 'spot.off'}: 1 of its 5856 faces is left out (corners not three different vertices): "
        f"position {FACE}, counted from 0; its segment id is skipped"]
    without_mesh = mora.load_mesh(without / "spot.off")
    np.testing.assert_array_equal(left_mesh.faces, without_mesh.faces)
    on_left = [mora.read_segmentation(left / name, left_mesh) for name in SEGMENTATIONS]
    on_without = [mora.read_segmentation(without / name, without_mesh) for name in SEGMENTATIONS]
    for l, w in zip(on_left, on_without):
        np.testing.assert_array_equal(l, w)
    assert mora.score_all(left_mesh, on_left) == mora.score_all(without_mesh, on_without)
    assert stats_lists(left_mesh, on_left[1]) == stats_lists(without_mesh, on_without[1])

    # A file of one id per face read is one id short for the mesh file.
    with pytest.raises(ValueError) as raised:
        mora.read_segmentation(without / "spot_0.seg", left_mesh)
    assert str(raised.value) == (f"Input error!\nSegment file {without / 'spot_0.seg'} holds 5855 ids, but the mesh "
                                 f"{left / 'spot.off'} describes 5856 faces (5855 read, 1 left out)")


@pytest.mark.parametrize("line, token, why", [
    (11, "2.5", "'2.5' is not an integer id"),
    (7, "3000000000", "'3000000000' does not fit an int id (-2147483648 to 2147483647)"),
])
def test_a_token_that_is_no_int_id_is_named_with_its_line(data, tmp_path, line, token, why):
    mesh = mora.load_mesh(data / "spot.off")
    ids = (data / "spot_0.seg").read_text().splitlines()
    ids[line - 1] = token
    bad = tmp_path / "bad.seg"
    bad.write_text("\n".join(ids) + "\n")
    with pytest.raises(ValueError) as raised:
        mora.read_segmentation(bad, mesh)
    assert str(raised.value) == f"Input error!\nSegment file {bad}: line {line}: {why}"
