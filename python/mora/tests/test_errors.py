"""Bad input: each a clear exception with the programs' message, and the
interpreter goes on."""
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import mora
from conftest import program, run

DAMAGED_PLY = ("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
               "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n")

TRIANGLE = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], dtype=np.float64)


@pytest.fixture(scope="module")
def cube(data):
    mesh = mora.load_mesh(data / "cube.off")
    return mesh, mora.read_segmentation(data / "cube_0.seg", mesh)


@pytest.mark.parametrize("make, error, message", [
    (lambda: mora.Mesh(TRIANGLE[:, :2], [[0, 1, 2]]), ValueError, "vertices must have the shape (N, 3)"),
    (lambda: mora.Mesh(TRIANGLE.astype(str), [[0, 1, 2]]), ValueError, "vertices must hold real numbers"),
    (lambda: mora.Mesh(TRIANGLE, [[0, 1]]), ValueError, "faces must have the shape (M, 3)"),
    (lambda: mora.Mesh(TRIANGLE, np.array([[0, 1, 2]], dtype=np.float64)), ValueError, "faces must hold integers"),
    (lambda: mora.Mesh(TRIANGLE, [[0, 1, 3]]), ValueError, "face 0 names vertex 3, outside 0 .. 2"),
    (lambda: mora.Mesh(TRIANGLE, [[0, -1, 2]]), ValueError, "face 0 names vertex -1, outside 0 .. 2"),
    (lambda: mora.Mesh(TRIANGLE, np.zeros((0, 3), dtype=int)), ValueError, "the mesh has no faces"),
    (lambda: mora.Mesh(TRIANGLE, [[0, 0, 1]]), ValueError, "the mesh has no faces"),
    (lambda: mora.load_mesh("no/such/mesh.off"), FileNotFoundError, "Unable to open file no/such/mesh.off"),
], ids=["vertex-shape", "vertex-dtype", "face-shape", "face-dtype", "index-too-large", "index-negative",
        "no-faces", "degenerate-only", "missing-mesh-file"])
def test_bad_meshes(make, error, message):
    with pytest.raises(error) as raised:
        make()
    assert message in str(raised.value)


@pytest.mark.parametrize("name, message", [
    ("mesh.abc", "Unable to read file {path} (unrecognized extension: .abc)"),
    ("mesh", "Filename {path} has no extension (e.g., .ply)"),
    ("empty.off", "No faces in file {path}"),
])
def test_mesh_files_that_name_no_reader_or_hold_no_faces(tmp_path, name, message):
    path = tmp_path / name
    path.write_text("OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n")
    with pytest.raises(ValueError) as raised:
        mora.load_mesh(path)
    assert str(raised.value) == message.format(path=path)


@pytest.mark.parametrize("call, message", [
    (lambda m, l: mora.score(m, l[:-1], l), "holds 11 labels for a mesh of 12 faces"),
    (lambda m, l: mora.score(m, l, l.astype(float)), "must hold integers, not dtype float64"),
    (lambda m, l: mora.score(m, l, l.astype(bool)), "must hold integers, not dtype bool"),
    (lambda m, l: mora.score(m, l, l.reshape(3, 4)), "must be one-dimensional"),
    (lambda m, l: mora.score_all(m, [l, l, l[:5]]), "holds 5 labels for a mesh of 12 faces"),
    (lambda m, l: mora.segment_stats(m, np.append(l, 0)), "holds 13 labels for a mesh of 12 faces"),
    (lambda m, l: mora.transfer(m, l[1:], m), "holds 11 labels for a mesh of 12 faces"),
], ids=["short", "float", "bool", "2-d", "score_all", "segment_stats", "transfer"])
def test_bad_labels(cube, call, message):
    mesh, labels = cube
    with pytest.raises(ValueError) as raised:
        call(mesh, labels)
    assert message in str(raised.value)


def test_segment_files_that_cannot_be_read(cube, tmp_path):
    mesh, _ = cube
    with pytest.raises(FileNotFoundError) as raised:
        mora.read_segmentation(tmp_path / "missing.seg", mesh)
    assert str(raised.value.strerror) == f"Cannot read seg info from {tmp_path / 'missing.seg'}"
    short = tmp_path / "short.seg"
    short.write_text("0\n" * 11)
    with pytest.raises(ValueError, match="^Input error!"):
        mora.read_segmentation(short, mesh)
    (tmp_path / "decimal.seg").write_text("0 0 4.5 0 0 0 0 0 0 0 0 0\n")
    with pytest.raises(ValueError, match="^Input error!"):
        mora.read_segmentation(tmp_path / "decimal.seg", mesh)


def test_a_damaged_ply_file_raises_the_readers_message_where_the_program_ends(data, tmp_path):
    damaged = tmp_path / "damaged.ply"
    damaged.write_text(DAMAGED_PLY)
    (tmp_path / "one.seg").write_text("0\n")
    status, _, err = run([program("regionTidy"), damaged, tmp_path / "one.seg", tmp_path / "out.seg", damaged])
    assert status == 255
    with pytest.raises(ValueError) as raised:
        mora.load_mesh(damaged)
    said = [line for line in err.splitlines() if not line.startswith("MORA ")]
    assert said and str(raised.value).splitlines()[:len(said)] == said


def test_the_interpreter_goes_on_after_every_failure(data, tmp_path):
    damaged = tmp_path / "damaged.ply"
    damaged.write_text(DAMAGED_PLY)
    script = textwrap.dedent(f"""
        import mora
        for call in (lambda: mora.load_mesh({str(damaged)!r}), lambda: mora.load_mesh("missing.off"),
                     lambda: mora.read_segmentation("missing.seg", mora.load_mesh({str(data / 'cube.off')!r}))):
            try:
                call()
            except (ValueError, OSError) as error:
                print(type(error).__name__)
        print("still here")
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert (done.returncode, done.stdout, done.stderr) == (0, "ValueError\nFileNotFoundError\nFileNotFoundError\nstill here\n", "")


def test_refused_faces_are_recreated_with_a_warning_as_the_readers_do(tmp_path):
    # Two triangles running along the edge 0-1 the same way: the second is
    # refused and re-created on three new vertices, as an OFF file gives it.
    vertices = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, -1, 0]], dtype=np.float64)
    faces = np.array([[0, 1, 2], [0, 1, 3]])
    with pytest.warns(UserWarning, match="1 faces were refused"):
        mesh = mora.Mesh(vertices, faces)
    off = tmp_path / "two.off"
    off.write_text("OFF\n4 2 0\n" + "".join("%g %g %g\n" % tuple(v) for v in vertices) +
                   "".join("3 %d %d %d\n" % tuple(f) for f in faces))
    from_file = mora.load_mesh(off)
    np.testing.assert_array_equal(mesh.faces, from_file.faces)
    np.testing.assert_array_equal(mesh.vertices, from_file.vertices)
    assert mesh.faces.tolist() == [[0, 1, 2], [4, 5, 6]]


def test_arrays_handed_out_are_read_only_and_not_copied_again(cube):
    mesh, _ = cube
    assert mesh.vertices is mesh.vertices and mesh.faces is mesh.faces
    with pytest.raises(ValueError):
        mesh.vertices[0, 0] = 5


def test_none_for_a_mesh_is_a_type_error(data):
    # Each call in an interpreter of its own: one that ends it shows as its
    # exit status instead of ending the test run.
    calls = ["mora.score(None, labels, labels)", "mora.score_all(None, [labels, labels])",
             "mora.segment_stats(None, labels)", "mora.transfer(None, labels, mesh)",
             "mora.transfer(mesh, labels, None)", f"mora.read_segmentation({str(data / 'cube_0.seg')!r}, None)"]
    for call in calls:
        script = textwrap.dedent(f"""
            import mora
            mesh = mora.load_mesh({str(data / 'cube.off')!r})
            labels = mora.read_segmentation({str(data / 'cube_0.seg')!r}, mesh)
            try:
                {call}
            except TypeError:
                print("TypeError")
        """)
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
        assert (done.returncode, done.stdout) == (0, "TypeError\n"), call
