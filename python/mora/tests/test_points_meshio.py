"""transfer_points against regionTidy -points, and meshes to and from
meshio: every format meshio both writes and reads gives the same mesh back,
and the same scores."""
import pathlib
import subprocess
import sys
import warnings

import numpy as np
import pytest

import mora
from conftest import lines, program, run


def sample(mesh, count, seed):
    """Seeded points on the mesh's faces, uniform by area; the face of each."""
    corners = mesh.vertices[mesh.faces]
    area = 0.5 * np.linalg.norm(np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0]), axis=1)
    rng = np.random.default_rng(seed)
    face = rng.choice(len(corners), count, p=area / area.sum())
    u, v = rng.random(count), rng.random(count)
    flip = u + v > 1
    u[flip], v[flip] = 1 - u[flip], 1 - v[flip]
    c = corners[face]
    return c[:, 0] + u[:, None] * (c[:, 1] - c[:, 0]) + v[:, None] * (c[:, 2] - c[:, 0]), face


@pytest.fixture(scope="module")
def spot(data):
    mesh = mora.load_mesh(data / "spot.off")
    return mesh, mora.read_segmentation(data / "spot_1.seg", mesh)


@pytest.mark.parametrize("keep", [True, False], ids=["keepSegments", "split"])
def test_transfer_points_equals_regionTidys_segment_file(spot, data, tmp_path, keep):
    mesh, labels = spot
    points, face = sample(mesh, 3 * len(labels), seed=11)
    np.save(tmp_path / "points.npy", points)
    (tmp_path / "points.seg").write_text("".join(f"{l}\n" for l in labels[face] * 3 + 1))
    out = tmp_path / "out.seg"
    status, stdout, err = run([program("regionTidy"), "-points", tmp_path / "points.npy", "-labels",
                               tmp_path / "points.seg", out, data / "spot.off", "-v"] + (["-keepSegments"] if keep else []))
    assert (status, err) == (0, "")
    result, unreached = mora.transfer_points(points, labels[face] * 3 + 1, mesh, split_parts=not keep,
                                             return_unreached=True)
    assert result.dtype == np.int64 and unreached.dtype == bool
    assert [str(v) for v in result] == lines(out)
    assert f"  # Faces without a point = {unreached.sum()} of {len(labels)} (" in stdout
    # A face that some point lies on has its own label.
    if keep:
        reached = np.unique(face)
        assert not unreached[reached].any()
        np.testing.assert_array_equal(result[reached], labels[reached] * 3 + 1)
        assert (mora.transfer_points(points, labels[face] * 3 + 1, mesh) == result).all()


def test_majority_ties_and_faces_without_a_point():
    # Two triangles: face 0 gets points of labels 7, 7, 2 (7 wins), face 1
    # gets 9 and 4 (a tie: the smaller, 4). A third face far from both
    # points takes the label of the point closest to its centroid.
    mesh = mora.Mesh([[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0], [5, 5, 0], [6, 5, 0], [5, 6, 0]],
                     [[0, 1, 2], [1, 3, 2], [4, 5, 6]])
    points = [[0.1, 0.1, 0], [0.2, 0.1, 0], [0.1, 0.2, 0], [0.9, 0.8, 0], [0.8, 0.9, 0]]
    labels, unreached = mora.transfer_points(points, [7, 7, 2, 9, 4], mesh, return_unreached=True)
    assert labels.tolist() == [7, 4, 9]  # (0.9, 0.8) and (0.8, 0.9) are as close: the first point's
    assert unreached.tolist() == [False, False, True]
    with pytest.warns(UserWarning, match="1 points have coordinates that are not finite numbers: they were left out"):
        assert mora.transfer_points(points + [[np.nan, 0, 0]], [7, 7, 2, 9, 4, 1], mesh).tolist() == [7, 4, 9]


@pytest.mark.parametrize("points, labels, message", [
    ([[0, 0]], [1], "points must have the shape (N, 3)"),
    ([[0, 0, 0]], [1, 2], "labels holds 2 labels for 1 points"),
    ([[0, 0, 0]], [0.5], "labels must hold integers"),
    (np.zeros((0, 3)), np.zeros(0, dtype=int), "points holds no point"),
    ([[np.inf, 0, 0]], [1], "No point with finite coordinates to carry a label from"),
])
def test_bad_points(spot, points, labels, message):
    with pytest.raises(ValueError) as raised, warnings.catch_warnings():
        warnings.simplefilter("ignore")
        mora.transfer_points(points, labels, spot[0])
    assert message in str(raised.value)


meshio = pytest.importorskip("meshio", reason="meshio is not installed (Debian: python3-meshio)")

# Every format meshio writes and reads back with triangles, by extension.
# STL merges equal points (its points come back in another order, the faces
# on them) and, like UGRID, keeps float32 coordinates; the others give the
# mesh back exactly. Left out: TetGen keeps tetrahedra only, WKT is no
# surface format, and this meshio cannot write SU2 (a CellBlock unpacked as
# a pair) nor read back the CGNS it writes.
FORMATS = ["off", "obj", "ply", "vtk", "vtu", "msh", "mesh", "inp", "dat", "bdf", "avs", "mdpa", "post", "xml",
           "vol", "xdmf", "med", "h5m", "hmf", "e", "ugrid", "stl"]


@pytest.mark.parametrize("extension", FORMATS)
def test_a_meshio_round_trip_gives_the_same_scores(spot, data, tmp_path, extension):
    mesh, labels = spot
    other = mora.read_segmentation(data / "spot_2.seg", mesh)
    path = tmp_path / f"spot.{extension}"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # meshio's own notes (PLY's 64-bit indices cast down)
        meshio.write(path, mesh.to_meshio())
        back = mora.Mesh.from_meshio(meshio.read(path))
    assert len(back.faces) == len(mesh.faces)
    if extension in ("stl", "ugrid"):
        # The same triangles (STL's on merged points) at float32 precision.
        np.testing.assert_allclose(back.vertices[back.faces], mesh.vertices[mesh.faces], rtol=0, atol=1e-6)
        return
    np.testing.assert_array_equal(back.faces, mesh.faces)
    np.testing.assert_array_equal(back.vertices, mesh.vertices)
    assert mora.score(back, labels, other) == mora.score(mesh, labels, other)


def test_from_meshio_takes_every_surface_cell_kind():
    points = np.array([[0, 0], [1, 0], [1, 1], [0, 1], [2, 0], [2, 1], [3, 0.5]], dtype=float)
    m = meshio.Mesh(points, [("quad", [[0, 1, 2, 3]]), ("polygon", [[1, 4, 6, 5, 2]]), ("line", [[0, 1]]),
                             ("triangle6", [[2, 5, 6, 0, 1, 3]]), ("tetra", [[0, 1, 2, 3]])])
    with pytest.warns(UserWarning) as said:
        mesh = mora.Mesh.from_meshio(m)
    assert [str(w.message) for w in said] == [
        "from_meshio left out the cells that are no surface polygons: 1 line, 1 tetra",
        "from_meshio took the corners only of the higher-order cells: 1 triangle6"]
    # Fans (first, k-th, (k+1)-th corner), in cell order; points at z = 0.
    assert mesh.faces.tolist() == [[0, 1, 2], [0, 2, 3], [1, 4, 6], [1, 6, 5], [1, 5, 2], [2, 5, 6]]
    assert mesh.vertices[:, 2].tolist()[:7] == [0] * 7
    with pytest.raises(ValueError, match=r"the meshio mesh holds no triangles, quads or polygons \(only 1 line cells\)"):
        mora.Mesh.from_meshio(meshio.Mesh(points, [("line", [[0, 1]])]))
    with pytest.raises(ValueError, match="from_meshio takes a meshio.Mesh"):
        mora.Mesh.from_meshio(points)


def test_the_readme_examples_run_as_written(data, tmp_path):
    # The README's two blocks of the module, in a folder where tests/data is
    # the shipped data, as a user runs them from the source tree.
    readme = (pathlib.Path(__file__).resolve().parents[3] / "README.md").read_text(encoding="utf-8")
    section = readme.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    blocks = [block.split("```\n", 1)[0] for block in section.split("```python\n")[1:]]
    assert len(blocks) == 2
    (tmp_path / "tests").mkdir()
    (tmp_path / "tests" / "data").symlink_to(data)
    done = subprocess.run([sys.executable, "-c", "\n".join(blocks)], capture_output=True, text=True, cwd=tmp_path)
    assert (done.returncode, done.stderr) == (0, "")
    printed = done.stdout.splitlines()
    assert (printed[0], printed[-1]) == ("0.324618 0.108524", "0.408248290463863")
