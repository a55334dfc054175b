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


SEGMENT_FILE_FAULTS = [
    # (case, mesh, content of m_1.seg or None for no file, standard error); m_0.seg is good
    ("missing segment file", "cube.off", None, "Cannot read seg info from ./m_1.seg\n"),
    ("token that is no id", "cube.off", "0\n2.5\n" + "0\n" * 10,
     "Input error!\nSegment file ./m_1.seg: line 2: '2.5' is not an integer id\n"),
    ("too few ids", "cube.off", "0\n0\n",
     "Input error!\nSegment file ./m_1.seg holds 2 ids, but the mesh {mesh} has 12 faces\n"),
    ("missing mesh", "none.off", "0\n" * 12,
     "Unable to open file {mesh}\nCannot read mesh {mesh} with segment file ./m_0.seg\n"),
]


@pytest.mark.parametrize("case, mesh_name, second, err", SEGMENT_FILE_FAULTS, ids=[c[0] for c in SEGMENT_FILE_FAULTS])
def test_a_failing_input_gets_the_readers_messages(tmp_path, case, mesh_name, second, err):
    """A bad segment file gets the reader's messages only, as in regionStats
    ("Cannot read mesh" is for meshes); a bad mesh adds the line naming both."""
    (tmp_path / "m_0.seg").write_text("0\n" * 6 + "1\n" * 6)
    if second is not None:
        (tmp_path / "m_1.seg").write_text(second)
    mesh = os.path.join(DATA, mesh_name)
    run = subprocess.run([sys.executable, REGIONHULLS, mesh, "-id", "m", "-nFilesIn", "2", "-dirIn", ".",
                          "-dirHull", "h"], capture_output=True, text=True, cwd=tmp_path)
    assert (run.returncode, run.stdout, run.stderr) == (1, "", err.format(mesh=mesh))
    # A failure at the second file leaves the first one's hulls made.
    assert (tmp_path / "h" / "m_0" / "AreaVol.txt").exists() == (case != "missing mesh")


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


def folder_files(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}


def segment_dir(tmp_path, source):
    """A folder holding `source` (a shipped segment file of spot) as spot_0.seg."""
    folder = tmp_path / ("in-" + source)
    folder.mkdir()
    os.symlink(os.path.join(DATA, source), folder / "spot_0.seg")
    return str(folder)


def spot_0_hulls(tmp_path):
    """The files of spot_0.seg's hull folder, made in a folder of their own."""
    reference = tmp_path / "reference"
    run = run_hulls(os.path.join(DATA, "spot.off"), "-id", "spot", "-nFilesIn", "1", "-dirIn", DATA,
                    "-dirHull", str(reference))
    assert run.returncode == 0, run.stderr
    return folder_files(reference / "spot_0")


def test_a_rerun_replaces_the_hull_folder_whole(tmp_path):
    hulls = tmp_path / "hulls"
    mesh = os.path.join(DATA, "spot.off")
    first = run_hulls(mesh, "-id", "spot", "-nFilesIn", "1", "-dirIn", segment_dir(tmp_path, "spot_1.seg"),
                      "-dirHull", str(hulls))
    assert first.returncode == 0, first.stderr
    assert len(os.listdir(hulls / "spot_0")) == 1 + 29 - 3  # 29 segments, 3 of them flat
    # Hulls of a segmentation of fewer segments leave none of the earlier ones.
    again = run_hulls(mesh, "-id", "spot", "-nFilesIn", "1", "-dirIn", segment_dir(tmp_path, "spot_0.seg"),
                      "-dirHull", str(hulls))
    assert (again.returncode, again.stderr) == (0, "")
    assert os.listdir(hulls) == ["spot_0"]
    assert folder_files(hulls / "spot_0") == spot_0_hulls(tmp_path)
    assert oct(os.stat(hulls / "spot_0").st_mode & 0o777) == oct(0o777 & ~current_umask())


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


# Runs regionHulls twice on a tmpfs of its own in a private mount namespace:
# the first run makes spot_0's hulls, then the file system is filled but for
# a few pages and a second run, of another segmentation, fails; the hull
# folder is copied out before the namespace ends.
FULL_DISK_SCRIPT = """
set -e
mount -t tmpfs -o size=2m tmpfs "$DISK"
"$PY" "$HULLS" "$MESH" -id spot -nFilesIn 1 -dirIn "$FIRST" -dirHull "$DISK/hulls"
dd if=/dev/zero of="$DISK/fill" bs=4k 2>/dev/null || true
truncate -s -16k "$DISK/fill"
set +e
"$PY" "$HULLS" "$MESH" -id spot -nFilesIn 1 -dirIn "$SECOND" -dirHull "$DISK/hulls" 2>"$KEPT/stderr"
echo $? >"$KEPT/status"
cp -r "$DISK/hulls" "$KEPT/hulls"
"""


def mount_namespace_command():
    """The unshare command that gives a shell a mount namespace of its own
    (as root, or as a user in a user namespace), or None with the reason."""
    for command in (["unshare", "-m"], ["unshare", "-rm"]):
        try:
            probe = subprocess.run(command + ["sh", "-c", "mount -t tmpfs tmpfs /mnt"], capture_output=True,
                                   text=True)
        except FileNotFoundError:
            return None, "unshare is missing (Debian: util-linux)"
        if probe.returncode == 0:
            return command, None
        reason = probe.stderr.strip()
    return None, "no mount namespace with a tmpfs can be made here: " + reason


def test_a_rerun_on_a_full_disk_leaves_the_hull_folder_whole(tmp_path):
    command, reason = mount_namespace_command()
    if command is None:
        pytest.skip(reason)
    disk, kept = tmp_path / "disk", tmp_path / "kept"
    disk.mkdir()
    kept.mkdir()
    environment = dict(os.environ, DISK=str(disk), KEPT=str(kept), PY=sys.executable, HULLS=REGIONHULLS,
                       MESH=os.path.join(DATA, "spot.off"), FIRST=segment_dir(tmp_path, "spot_0.seg"),
                       SECOND=segment_dir(tmp_path, "spot_1.seg"))
    run = subprocess.run(command + ["sh", "-c", FULL_DISK_SCRIPT], env=environment, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert (kept / "status").read_text() == "1\n"
    message = (kept / "stderr").read_text()
    folder = "%s/hulls/spot_0" % disk
    assert message.startswith("Cannot write %s/" % folder), message
    assert message.endswith(": No space left on device; %s is left as it was\n" % folder), message
    assert message.count("\n") == 1
    # The earlier hulls, whole and alone: no part of the failed run is left.
    assert os.listdir(kept / "hulls") == ["spot_0"]
    assert folder_files(kept / "hulls" / "spot_0") == spot_0_hulls(tmp_path)
