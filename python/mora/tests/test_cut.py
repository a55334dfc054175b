"""mora.cut against cutPainter's cut: a session log replayed by the program
(which gives the file of the interactive session that wrote the log) and
the same loops given to mora.cut give the same labels."""
import numpy as np
import pytest

import mora
from conftest import program, run

CHAIR = "chairs_15.off"
CHAIR_SEG = "chairs_15_0.seg"


def replayed(data, tmp_path, mesh, seg, log_lines):
    log = tmp_path / "session.log"
    log.write_text("".join(line + "\n" for line in log_lines))
    args = [program("cutPainter"), data / mesh, tmp_path / "out.seg", "-replay", log]
    if seg:
        args += ["-seg", data / seg]
    status, out, err = run(args)
    assert (status, out, err) == (0, "", "")
    return np.array([int(x) for x in (tmp_path / "out.seg").read_text().split()], dtype=np.int64)


@pytest.mark.parametrize("mesh, seg, loops", [
    # One leg of the chair's legs label (four pieces): only that leg is cut.
    (CHAIR, CHAIR_SEG, [[155, 152, 389]]),
    # Two loops of two records, on two of the legs: the one with more path
    # vertices beside it is cut.
    (CHAIR, CHAIR_SEG, [[155, 152, 389], [465, 663, 147]]),
    # The tube's ids from its PLY file, a loop of ring edges around it.
    ("tube.ply", None, [[24, 28, 32]]),
    # Four anchors around spot's ear (the README's example), placed in loop
    # order, where the tool puts each new one too.
    ("spot.off", "spot_1.seg", [[312, 1580, 409, 1239]]),
])
def test_cut_equals_cutpainters_cut(data, tmp_path, mesh, seg, loops):
    log = []
    for k, loop in enumerate(loops):
        if k:
            log.append("Up")
        log += ["a %d" % v for v in loop]
    expected = replayed(data, tmp_path, mesh, seg, log + ["c"])
    m = mora.load_mesh(data / mesh)
    labels = mora.read_segmentation(data / seg, m) if seg else replayed(data, tmp_path, mesh, None, [])
    got = mora.cut(m, labels, loops)
    assert got.dtype == np.int64
    assert np.array_equal(got, expected)
    assert not np.array_equal(got, labels)


def test_a_loop_in_any_order_of_its_anchors_cuts_alike(data):
    m = mora.load_mesh(data / CHAIR)
    labels = mora.read_segmentation(data / CHAIR_SEG, m)
    first = mora.cut(m, labels, [[155, 152, 389]])
    assert np.array_equal(mora.cut(m, labels, [np.array([389, 152, 155])]), first)
    # The new label is the smallest above every label in use.
    assert sorted(set(first.tolist())) == [0, 1, 2, 3]
    big = labels + 5000000000
    assert np.array_equal(mora.cut(m, big, [[155, 152, 389]]), first + 5000000000)


@pytest.mark.parametrize("loops, message", [
    ([[155, 152]], "Segment is not split by cut"),
    ([[]], "No segment selected: no loop has a path"),
    ([[155, 152, 155]], "anchor_loops[0] holds vertex 155 twice"),
    ([[155, 688]], "anchor_loops[0][1] = 688 is not a vertex of the mesh (0 to 687)"),
    ([[155, 152.5]], "anchor_loops[0] must hold integers, not dtype float64"),
])
def test_loops_that_cut_nothing_are_value_errors(data, loops, message):
    m = mora.load_mesh(data / CHAIR)
    labels = mora.read_segmentation(data / CHAIR_SEG, m)
    with pytest.raises(ValueError) as raised:
        mora.cut(m, labels, loops)
    assert str(raised.value) == message


@pytest.mark.parametrize("call, message", [
    (lambda m, l: mora.cut(None, l, [[155, 152, 389]]), "mesh must be a mora.Mesh, not NoneType"),
    (lambda m, l: mora.cut(m, None, [[155, 152, 389]]), "labels must be an array of integers, not NoneType"),
    (lambda m, l: mora.cut(m, l, None), "anchor_loops must be a sequence of loops of vertex indices, not NoneType"),
    (lambda m, l: mora.cut(m, l, "155"), "anchor_loops must be a sequence of loops of vertex indices, not str"),
])
def test_arguments_of_the_wrong_type_are_type_errors(data, call, message):
    m = mora.load_mesh(data / CHAIR)
    labels = mora.read_segmentation(data / CHAIR_SEG, m)
    with pytest.raises(TypeError) as raised:
        call(m, labels)
    assert str(raised.value) == message
