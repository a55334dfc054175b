"""What the functions take: paths of every kind Python has, meshes and
label arrays checked with errors that name the argument, arrays read as
copies, and the version of the programs."""
import os
import pathlib
import shutil
import textwrap

import numpy as np
import pytest

import mora
from conftest import program, python, run

TRIANGLE = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], dtype=np.float64)


class PathLike:
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


@pytest.fixture(scope="module")
def cube(data):
    mesh = mora.load_mesh(data / "cube.off")
    return mesh, mora.read_segmentation(data / "cube_0.seg", mesh)


@pytest.mark.parametrize("form", [str, os.fsencode, pathlib.Path, PathLike, lambda p: PathLike(os.fsencode(p))],
                         ids=["str", "bytes", "pathlib", "PathLike", "PathLike-bytes"])
def test_paths_are_str_bytes_or_path_like(data, form):
    mesh = mora.load_mesh(form(str(data / "spot.off")))
    labels = mora.read_segmentation(form(str(data / "spot_1.seg")), mesh)
    expected = mora.load_mesh(str(data / "spot.off"))
    assert mesh.faces.tolist() == expected.faces.tolist()
    assert labels.tolist() == mora.read_segmentation(str(data / "spot_1.seg"), expected).tolist()


def test_a_bytes_path_that_is_not_utf8_names_its_file(data, tmp_path):
    name = os.fsencode(tmp_path) + b"/cube-\xff.off"
    shutil.copy(data / "cube.off", name)
    assert mora.load_mesh(name).faces.tolist() == mora.load_mesh(data / "cube.off").faces.tolist()
    missing = os.fsencode(tmp_path) + b"/missing-\xff.seg"
    with pytest.raises(FileNotFoundError) as raised:
        mora.read_segmentation(missing, mora.load_mesh(name))
    assert raised.value.filename == os.fsdecode(missing)


@pytest.mark.parametrize("path", ["cube.off\0junk", b"cube.off\0junk", pathlib.Path("cube.off\0junk")],
                         ids=["str", "bytes", "pathlib"])
def test_a_path_holding_a_nul_is_refused_not_cut_short(data, cube, path, monkeypatch):
    # cube.off exists in the working folder: a path cut at the NUL would load it.
    monkeypatch.chdir(data)
    for call in (lambda: mora.load_mesh(path), lambda: mora.read_segmentation(path, cube[0])):
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == "path holds an embedded null byte"


@pytest.mark.parametrize("given", [None, 3, ["cube.off"]], ids=["None", "int", "list"])
def test_a_path_of_another_type_is_a_type_error_naming_it(cube, given):
    for call in (lambda: mora.load_mesh(given), lambda: mora.read_segmentation(given, cube[0])):
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == f"path must be a str, bytes or os.PathLike, not {type(given).__name__}"


MESH_ARGUMENTS = [
    ("mesh", lambda x, m, l, d: mora.score(x, l, l)),
    ("mesh", lambda x, m, l, d: mora.score_all(x, [l, l])),
    ("mesh", lambda x, m, l, d: mora.segment_stats(x, l)),
    ("mesh", lambda x, m, l, d: mora.read_segmentation(d / "cube_0.seg", x)),
    ("source_mesh", lambda x, m, l, d: mora.transfer(x, l, m)),
    ("target_mesh", lambda x, m, l, d: mora.transfer(m, l, x)),
    ("mesh", lambda x, m, l, d: mora.metrics.boundary_f(x, l, l)),
    ("mesh", lambda x, m, l, d: mora.metrics.cut_discrepancy(x, l, l)),
]


@pytest.mark.parametrize("name, call", MESH_ARGUMENTS,
                         ids=["score", "score_all", "segment_stats", "read_segmentation", "transfer-source",
                              "transfer-target", "boundary_f", "cut_discrepancy"])
@pytest.mark.parametrize("given", [None, "cube.off", np.zeros((8, 3))], ids=["None", "str", "array"])
def test_anything_but_a_mesh_where_a_mesh_goes_is_a_type_error_naming_the_argument(data, cube, name, call, given):
    mesh, labels = cube
    with pytest.raises(TypeError) as raised:
        call(given, mesh, labels, data)
    assert str(raised.value) == f"{name} must be a mora.Mesh, not {type(given).__name__}"


def test_every_argument_may_be_given_by_its_name(data):
    mesh = mora.load_mesh(path=data / "spot.off")
    a = mora.read_segmentation(path=data / "spot_0.seg", mesh=mesh)
    b = mora.read_segmentation(data / "spot_2.seg", mesh)
    assert mora.score(mesh=mesh, labels_pred=a, labels_true=b) == mora.score(mesh, a, b)
    assert mora.score_all(mesh=mesh, labelings=(x for x in (a, b))) == {(0, 1): mora.score(mesh, a, b)}
    assert mora.segment_stats(mesh=mesh, labels=a)["nseg"] == mora.segment_stats(mesh, a)["nseg"]
    moved = mora.transfer(source_mesh=mesh, labels=a, target_mesh=mesh, split_parts=False)
    assert moved.tolist() == a.tolist()
    made = mora.Mesh(vertices=mesh.vertices, faces=mesh.faces)
    assert made.faces.tolist() == mesh.faces.tolist()


def test_the_module_version_is_the_programs_version():
    for name in ("regionScore", "regionStats", "regionTidy"):
        status, out, err = run([program(name), "--version"])
        assert (status, out, err) == (0, f"{name} {mora.__version__}\n", "")


def test_the_arrays_handed_out_cannot_be_made_writeable(cube):
    mesh, labels = cube
    before = (mesh.vertices.tolist(), mesh.faces.tolist(), mesh.face_areas.tolist(),
              mora.segment_stats(mesh, labels)["length"].tolist())
    for array in (mesh.vertices, mesh.faces, mesh.face_areas):
        with pytest.raises(ValueError):
            array[(0,) * array.ndim] = 5
        with pytest.raises(ValueError):
            array.flags.writeable = True
        with pytest.raises(ValueError):
            array.view().setflags(write=True)
    assert (mesh.vertices.tolist(), mesh.faces.tolist(), mesh.face_areas.tolist(),
            mora.segment_stats(mesh, labels)["length"].tolist()) == before


def test_unaligned_arrays_read_as_the_aligned_ones(data):
    # In a fresh interpreter, where a sanitized build's report of a load
    # from a misaligned address ends it and comes back in err.
    script = textwrap.dedent(f"""
        import numpy as np
        import mora

        def unaligned(array):
            memory = np.zeros(array.nbytes + 1, dtype=np.uint8)
            copy = np.ndarray(array.shape, array.dtype, memory, offset=1)
            copy[...] = array
            assert not copy.flags.aligned
            return copy

        mesh = mora.load_mesh({str(data / "spot.off")!r})
        a, b = (mora.read_segmentation({str(data)!r} + f"/spot_{{i}}.seg", mesh) for i in (0, 1))
        made = mora.Mesh(unaligned(mesh.vertices), unaligned(mesh.faces))
        assert (made.vertices.tolist(), made.faces.tolist()) == (mesh.vertices.tolist(), mesh.faces.tolist())
        assert mora.score(mesh, unaligned(a), unaligned(b)) == mora.score(mesh, a, b)
        assert mora.score_all(mesh, [unaligned(a), b]) == mora.score_all(mesh, [a, b])
        assert mora.segment_stats(mesh, unaligned(b))["length"].tolist() == mora.segment_stats(mesh, b)["length"].tolist()
        assert mora.transfer(mesh, unaligned(a), mesh).tolist() == mora.transfer(mesh, a, mesh).tolist()
        print("done")
    """)
    status, out, err = python(script)
    assert (status, out, err) == (0, "done\n", ""), err[:3000]


def test_an_array_whose_copy_cannot_be_allocated_raises_memory_error():
    # Views of 2**46 rows that take no memory; their float64 and int64
    # copies would take 1.5 PiB, more than any machine can map.
    rows = 1 << 46
    vertices = np.lib.stride_tricks.as_strided(np.zeros(3, dtype=np.float32), shape=(rows, 3), strides=(0, 4))
    faces = np.lib.stride_tricks.as_strided(np.arange(3, dtype=np.int32), shape=(rows, 3), strides=(0, 4))
    with pytest.raises(MemoryError):
        mora.Mesh(vertices, [[0, 1, 2]])
    with pytest.raises(MemoryError):
        mora.Mesh(TRIANGLE, faces)
