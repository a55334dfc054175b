"""The library's warnings that change numbers come out as UserWarnings of
the caller's line, each once per call, with the programs' texts."""
import warnings

import numpy as np
import pytest

import mora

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
