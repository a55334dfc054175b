"""regionHulls end to end: the built command on real meshes and segment files,
its hulls measured by the built regionStats -convexity."""
import os
import subprocess
import sys

import pytest

REGIONHULLS = os.environ["REGIONHULLS"]
REGIONSTATS = os.environ["REGIONSTATS"]
DATA = os.environ["MORA_TEST_DATA"]
VERSION = os.environ["MORA_VERSION"]


def run_hulls(*args):
    return subprocess.run([sys.executable, REGIONHULLS] + list(args), capture_output=True, text=True)


def convexity(mesh, model_id, count, seg_dir, hull_dir, stat_dir):
    os.makedirs(stat_dir, exist_ok=True)
    run = subprocess.run([REGIONSTATS, mesh, "-id", model_id, "-nFilesIn", str(count), "-dirIn", seg_dir,
                          "-dirStat", stat_dir, "-convexity", hull_dir], capture_output=True, text=True)
    assert run.stderr == ""
    with open(os.path.join(stat_dir, model_id + ".convexity")) as result:
        return result.read()


@pytest.mark.parametrize("mesh, model_id, count", [
    ("spot.off", "spot", 1),
    ("cube.off", "cube", 1),
    # The same spot in another format: the points come through the library.
    ("formats/converted/spot_vrml1.wrl", "spot", 1),
])
def test_hulls_give_the_convexity_of_the_shipped_fixtures(tmp_path, mesh, model_id, count):
    hulls = str(tmp_path / "hulls")
    run = run_hulls(os.path.join(DATA, mesh), "-id", model_id, "-nFilesIn", str(count), "-dirIn", DATA,
                    "-dirHull", hulls)
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")
    ours = convexity(os.path.join(DATA, mesh), model_id, count, DATA, hulls, str(tmp_path / "ours"))
    shipped = convexity(os.path.join(DATA, mesh), model_id, count, DATA, os.path.join(DATA, "hulls"),
                        str(tmp_path / "shipped"))
    assert ours == shipped
    assert ours.count("\n") >= 1
    for i in range(count):
        name = "%s_%d/AreaVol.txt" % (model_id, i)
        with open(os.path.join(hulls, name)) as made, open(os.path.join(DATA, "hulls", name)) as fixture:
            assert made.read() == fixture.read()


def write(path, text):
    with open(path, "w") as out:
        out.write(text)


def read_off(path):
    words = open(path).read().split()
    nv, nf = int(words[1]), int(words[2])
    points = [tuple(float(w) for w in words[4 + 3 * i:7 + 3 * i]) for i in range(nv)]
    at = 4 + 3 * nv
    faces = [tuple(int(w) for w in words[at + 4 * i + 1:at + 4 * i + 4]) for i in range(nf)]
    return points, faces


def test_a_flat_segment_gets_no_hull_and_is_named(tmp_path):
    # A tetrahedron (id 7) and, apart from it, a flat square (id 3).
    write(tmp_path / "m.off", "OFF\n8 6 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 5\n1 0 5\n1 1 5\n0 1 5\n"
          "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n3 4 5 6\n3 4 6 7\n")
    write(tmp_path / "m_0.seg", "7 7 7 7 3 3\n")
    run = run_hulls(str(tmp_path / "m.off"), "-id", "m", "-nFilesIn", "1", "-dirIn", str(tmp_path),
                    "-dirHull", str(tmp_path / "h") + "/")
    assert run.returncode == 0
    assert run.stderr == "Segments of m_0 whose points span no volume, marked -1 -1: 1\n"
    folder = tmp_path / "h" / "m_0"
    assert (folder / "AreaVol.txt").read_text() == "0 2.366025403784439 0.1666666666666667\n1 -1 -1\n"
    assert sorted(os.listdir(folder)) == ["0.off", "AreaVol.txt"]
    # Every triangle faces the inside: its normal points at the centroid.
    points, faces = read_off(folder / "0.off")
    assert len(faces) == 4
    centre = [0.25, 0.25, 0.25]
    for a, b, c in faces:
        p, q, r = points[a], points[b], points[c]
        u = [q[k] - p[k] for k in range(3)]
        w = [r[k] - p[k] for k in range(3)]
        n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
        assert sum(n[k] * (centre[k] - p[k]) for k in range(3)) > 0


def test_a_segment_of_coincident_points_gets_no_hull(tmp_path):
    # Beside the tetrahedron, two faces without area whose six vertices all
    # lie at one point: qhull has no width to start from.
    write(tmp_path / "m.off", "OFF\n10 6 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n" + "5 5 5\n" * 6 +
          "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n3 4 5 6\n3 7 8 9\n")
    write(tmp_path / "m_0.seg", "7 7 7 7 2 2\n")
    run = run_hulls(str(tmp_path / "m.off"), "-id", "m", "-nFilesIn", "1", "-dirIn", str(tmp_path),
                    "-dirHull", str(tmp_path / "h"))
    assert (run.returncode, run.stderr) == (0, "Segments of m_0 whose points span no volume, marked -1 -1: 1\n")
    folder = tmp_path / "h" / "m_0"
    assert (folder / "AreaVol.txt").read_text() == "0 2.366025403784439 0.1666666666666667\n1 -1 -1\n"
    assert sorted(os.listdir(folder)) == ["0.off", "AreaVol.txt"]


@pytest.mark.parametrize("args, status, out, err", [
    ([], 0, "Usage: regionHulls fnMesh -id id -nFilesIn N -dirIn nameDirIn -dirHull nameDirHull [-v]\n", ""),
    (["m.off", "-foo"], 1, "", "Invalid program argument: -foo\n"),
    (["m.off", "n.off"], 1, "", "Invalid program argument: n.off\n"),
    (["-id", "m", "-nFilesIn", "1", "-dirIn", ".", "-dirHull", "h"], 1, "", "Please give the mesh file!\n"),
    (["m.off", "-id", "m", "-nFilesIn", "1", "-dirIn", "."], 1, "", "Please give -dirHull!\n"),
    (["m.off", "-id", "m", "-nFilesIn", "0", "-dirIn", ".", "-dirHull", "h"], 1, "",
     "-nFilesIn needs a positive count, not 0\n"),
    (["m.off", "-id", "m", "-nFilesIn", "1", "-dirIn", ".", "-dirHull"], 1, "", "Missing value after -dirHull\n"),
])
def test_argument_errors(tmp_path, args, status, out, err):
    run = subprocess.run([sys.executable, REGIONHULLS] + args, capture_output=True, text=True, cwd=tmp_path)
    assert (run.returncode, run.stdout, run.stderr) == (status, out, err)


def test_a_missing_segment_file_fails_with_the_readers_message(tmp_path):
    run = run_hulls(os.path.join(DATA, "cube.off"), "-id", "cube", "-nFilesIn", "2", "-dirIn", DATA,
                    "-dirHull", str(tmp_path))
    assert run.returncode == 1
    missing = os.path.join(DATA, "cube_1.seg")
    assert run.stdout == ""
    assert run.stderr == ("Cannot read seg info from %s\nCannot read mesh %s with segment file %s\n"
                          % (missing, os.path.join(DATA, "cube.off"), missing))
    # The first segmentation's folder was made before the second failed.
    assert (tmp_path / "cube_0" / "AreaVol.txt").read_text() == "0 6 1\n"


def test_help_and_version(tmp_path):
    for word in ("-h", "--help"):
        run = run_hulls(word)
        assert run.returncode == 0
        assert run.stdout.startswith(
            "Usage: regionHulls fnMesh -id id -nFilesIn N -dirIn nameDirIn -dirHull nameDirHull [-v]\n")
        for option in ("-id", "-nFilesIn", "-dirIn", "-dirHull", "-v", "-h, --help", "--version"):
            assert "\n  %s " % option in run.stdout
    version = run_hulls("m.off", "--version")
    assert (version.returncode, version.stdout, version.stderr) == (0, "regionHulls %s\n" % VERSION, "")
    # A value spelled like help is a value.
    run = run_hulls("m.off", "-id", "-h")
    assert (run.returncode, run.stderr) == (1, "Please give -nFilesIn!\n")
