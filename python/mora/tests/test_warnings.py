"""The library's warnings that change numbers come out as UserWarnings of
the caller's line, each once per call, with the programs' texts."""
import os
import warnings

import numpy as np
import pytest
import scipy.sparse
import scipy.sparse.csgraph

import mora
from conftest import python

# Two triangles running along the edge 0-1 the same way: the mesh refuses
# the second, which is re-created on three new vertices.
TWO = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, -1, 0]], dtype=np.float64), [[0, 1, 2], [0, 1, 3]]


def more_ids(folder, data):
    (folder / "more.seg").write_text("0\n" * 13)
    mesh = mora.load_mesh(data / "cube.off")
    return (lambda: mora.read_segmentation(folder / "more.seg", mesh),
            [f"Segment file {folder / 'more.seg'} holds more ids than the 12 faces of the mesh {data / 'cube.off'}: "
             "the rest is ignored"])


def fewer_faces(folder, data):
    lines = (data / "cube.off").read_text().splitlines()
    (folder / "cube.off").write_text("\n".join(["OFF", "8 13 0"] + lines[2:]) + "\n")
    return (lambda: mora.load_mesh(folder / "cube.off"),
            [f"OFF file {folder / 'cube.off'} announces 8 vertices and 13 faces, but holds 8 vertices and 12 faces"])


def not_finite_file(folder, data):
    lines = (data / "cube.off").read_text().splitlines()
    (folder / "cube.off").write_text("\n".join(lines[:2] + ["nan 0 0", "0 inf 0"] + lines[4:]) + "\n")
    return (lambda: mora.load_mesh(folder / "cube.off"),
            [f"2 vertices of {folder / 'cube.off'} have coordinates that are not finite numbers"])


def not_finite_arrays(folder, data):
    vertices = TWO[0].copy()
    vertices[3, 2] = np.nan
    return (lambda: mora.Mesh(vertices, [[0, 1, 2], [1, 0, 3]]),
            ["1 vertices of the mesh made from arrays have coordinates that are not finite numbers"])


def cube_with_a_face_left_out(folder, data):
    """cube.off with its face 3 (counted from 0) made degenerate."""
    lines = (data / "cube.off").read_text().splitlines()
    lines[10 + 3] = "3 4 4 7"
    (folder / "cube.off").write_text("\n".join(lines) + "\n")
    return folder / "cube.off"


def left_out_face(folder, data):
    path = cube_with_a_face_left_out(folder, data)
    return (lambda: mora.load_mesh(path),
            [f"Mesh file {path}: 1 of its 12 faces is left out (corners not three different vertices): position 3, "
             "counted from 0; its segment id is skipped"])


def more_ids_than_described(folder, data):
    path = cube_with_a_face_left_out(folder, data)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the face left out, said by load_mesh
        mesh = mora.load_mesh(path)
    (folder / "more.seg").write_text("0\n" * 13)
    return (lambda: mora.read_segmentation(folder / "more.seg", mesh),
            [f"Segment file {folder / 'more.seg'} holds more ids than the 12 faces the mesh {path} describes "
             "(11 read, 1 left out): the rest is ignored"])


def refused_arrays(folder, data):
    return (lambda: mora.Mesh(*TWO),
            ["1 faces were refused by the mesh (a third face on an edge, or a second one running along it the same "
             "way) and re-created on three new vertices each"])


@pytest.mark.parametrize("case", [more_ids, fewer_faces, not_finite_file, not_finite_arrays, refused_arrays,
                                  left_out_face, more_ids_than_described],
                         ids=["more-ids", "fewer-faces-than-announced", "not-finite-file", "not-finite-arrays",
                              "refused-faces", "face-left-out", "more-ids-than-described-faces"])
def test_each_warning_comes_once_per_call_from_the_callers_line(tmp_path, data, case):
    call, texts = case(tmp_path, data)
    for _ in range(2):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            call()
        assert [(w.category, str(w.message)) for w in caught] == [(UserWarning, text) for text in texts]
        # The lambda's line is the one that called the module.
        assert {(w.filename, w.lineno) for w in caught} == {(__file__, call.__code__.co_firstlineno)}
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning) as raised:
            call()
    assert str(raised.value) == texts[0]


def teapot(data):
    """The teapot (four parts: body, lid, handle, spout, connected by no
    edge), its two segmentations, and the part of every face."""
    mesh = mora.load_mesh(data / "teapot.off")
    faces = np.asarray(mesh.faces)
    # Each corner joined to the next.
    graph = scipy.sparse.coo_matrix((np.ones(faces.size), (faces.ravel(), np.roll(faces, 1, axis=1).ravel())),
                                    shape=(len(mesh.vertices),) * 2)
    _, part = scipy.sparse.csgraph.connected_components(graph, directed=False)
    labels = [mora.read_segmentation(data / f"teapot_{i}.seg", mesh) for i in (0, 1)]
    return mesh, labels, part[faces[:, 0]]


NO_CUT = "Cut discrepancy of {a} and {b}: {x} has no cut (no edge lies between two of its segments), so the score is 0"
LEFT_OUT = ("Cut discrepancy of {a} and {b}: {} of the {} vertices on the cut of {a} and {} of the {} on the cut of {b} "
            "lie on parts of the mesh that the other cut does not reach: they are left out of the mean")
APART = ("Cut discrepancy of {a} and {b}: no vertex on either cut is reached from the other cut (they lie on parts of "
         "the mesh that do not meet), so the score is 0")
PRED_TRUE = {"a": "labels_pred", "b": "labels_true"}


# Each: the call on the teapot (its mesh, the two segmentations and the
# part of every face), the cut discrepancy it gives, and its warnings.
# Of the teapot's parts, teapot_0.seg cuts all but one (107 vertices on
# its cut), teapot_1.seg all four (107 of its 341 on that one).
CUT_DISCREPANCY_CASES = {
    "some vertices on parts the other does not cut": (
        lambda m, s, part: mora.score(m, s[0], s[1], measures="CD")["CD"], 0.6805375877026636,
        [LEFT_OUT.format(0, 107, 107, 341, **PRED_TRUE)]),
    "the same from the metrics, the other way": (
        lambda m, s, part: mora.metrics.cut_discrepancy(m, s[0], s[1]), 0.6805375877026636,
        [LEFT_OUT.format(107, 341, 0, 107, **PRED_TRUE)]),
    "one segment against a segmentation": (
        lambda m, s, part: mora.metrics.cut_discrepancy(m, s[1], np.zeros(len(part), dtype=np.int64)), 0,
        [NO_CUT.format(x="labels_pred", **PRED_TRUE)]),
    "cuts on parts that do not meet": (
        lambda m, s, part: mora.score(m, np.where(part == 0, s[0], -1 - part), np.where(part == 1, s[1], -1 - part),
                                      measures=["CD", "RI"])["CD"], 0, [APART.format(**PRED_TRUE)]),
    "every pair of three, named by their places": (
        lambda m, s, part: [v["CD"] for v in mora.score_all(m, [s[0], s[1], part * 0], measures="CD").values()],
        [0.6805375877026636, 0, 0],
        [LEFT_OUT.format(0, 107, 107, 341, a="labelings[0]", b="labelings[1]"),
         NO_CUT.format(a="labelings[0]", b="labelings[2]", x="labelings[2]"),
         NO_CUT.format(a="labelings[1]", b="labelings[2]", x="labelings[2]")]),
    "both in one segment: equal, empty cuts": (
        lambda m, s, part: mora.metrics.cut_discrepancy(m, part * 0, part * 0 + 3), 0, []),
}


@pytest.mark.parametrize("case", list(CUT_DISCREPANCY_CASES))
def test_the_cut_discrepancy_leaves_out_what_the_other_cut_cannot_reach_and_says_so(data, case):
    mesh, labels, part = teapot(data)
    call, value, texts = CUT_DISCREPANCY_CASES[case]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert call(mesh, labels, part) == pytest.approx(value, rel=1e-14, abs=0)
    assert [(w.category, str(w.message)) for w in caught] == [(UserWarning, text) for text in texts]


@pytest.mark.parametrize("setting, warned", [("abc", True), ("0", True), ("3x", True), ("", True), ("2", False)])
def test_an_unusable_thread_setting_is_said_once_at_import(setting, warned):
    script = ("import os, warnings\n"
              "os.environ['MORA_THREADS'] = %r\n"
              "with warnings.catch_warnings(record=True) as caught:\n"
              "    warnings.simplefilter('always')\n"
              "    import mora\n"
              "print([str(w.message) for w in caught if w.category is UserWarning])\n" % setting)
    status, out, err = python(script)
    assert status == 0, err
    expected = ["MORA_THREADS is '%s', not a positive whole number: it is ignored and the %d hardware threads "
                "are used" % (setting, os.cpu_count())] if warned else []
    assert out == "%r\n" % expected
