#!/usr/bin/env python3
"""regionHulls: makes the convex-hull folders that regionStats -convexity reads.

For every segment file dirIn/id_<i>.seg of a mesh it writes the folder
dirHull/id_<i>/ with AreaVol.txt, one line "k area volume" per segment k in
segment order, and k.off, the convex hull of segment k with its triangles
facing inwards (the side regionStats casts its rays from). The hulls, their
areas and volumes are qhull's (qconvex, Debian package qhull-bin). A segment
whose points span no volume (too few points, or all in one plane) gets the
line "k -1 -1" and no hull file; regionStats leaves such segments out.

The points come from regionHullPoints, which reads the mesh and the segment
file through the library: every mesh format and every segment-file rule of
the other programs holds here too.
"""
import ctypes
import errno
import os
import shutil
import subprocess
import sys
import tempfile

VERSION = "@PROJECT_VERSION@"
# The helper's place relative to this script once installed.
HELPER_FROM_BINDIR = "@MORA_HULLS_HELPER_FROM_BINDIR@"

USAGE = "Usage: regionHulls fnMesh -id id -nFilesIn N -dirIn nameDirIn -dirHull nameDirHull [-v]\n"
HELP = USAGE + """\
Makes, for every segmentation nameDirIn/id_<i>.seg (i = 0 .. N-1) of the mesh
fnMesh, the folder nameDirHull/id_<i>/ that regionStats -convexity nameDirHull
reads: AreaVol.txt, one line "k area volume" per segment k in segment order,
and k.off, the convex hull of segment k, its triangles facing inwards. Hulls,
areas and volumes are made by qconvex (qhull). A segment whose points span no
volume gets "k -1 -1" and no hull file (named on standard error). Each
folder is made under a temporary name and replaces the earlier one only when
complete: a failed run leaves the earlier folder as it was.
  -id id            model id: names the segment files and the hull folders
  -nFilesIn N       the number of segment files
  -dirIn dir        the directory of the segment files
  -dirHull dir      the directory the hull folders are written to (made if missing)
  -v                progress reports on standard output
  -h, --help        print this help and exit
  --version         print the version and exit
Exit status: 0 when every folder is written; 1 for a wrong or missing
argument, a mesh or segment file that cannot be read, qconvex missing or
failing, or a file that cannot be written.
"""

VALUE_OPTIONS = {"-id": "model_id", "-nFilesIn": "count", "-dirIn": "dir_in", "-dirHull": "dir_hull"}

# qconvex's exit statuses for input that spans no volume: too few points
# (input error) and a flat initial simplex (singular input).
NO_VOLUME_STATUSES = (1, 2)


class Failure(Exception):
    """A failure the command reports on standard error before it exits with 1."""


class SegmentFileFailure(Failure):
    """A segment file that could not be opened or read: the reader has said
    why, so nothing is added (as regionStats adds nothing)."""


# regionHullPoints' status for a segment file that failed while its mesh read.
SEGMENT_FILE_FAILED = 3


def build_path(directory, name):
    """directory, "/" unless it already ends with one, then name."""
    return directory + ("" if directory.endswith("/") else "/") + name


def standard_option(argv):
    """The first help or version word that is no option's value, or None."""
    i = 0
    while i < len(argv):
        if argv[i] in ("-h", "--help", "--version"):
            return argv[i]
        i += 2 if argv[i] in VALUE_OPTIONS else 1
    return None


def parse_args(argv):
    """The settings of the command line; help, version and usage exit here."""
    asked = standard_option(argv)
    if asked:
        sys.stdout.write(("regionHulls %s\n" % VERSION) if asked == "--version" else HELP)
        sys.exit(0)
    if not argv:
        sys.stdout.write(USAGE)
        sys.exit(0)
    settings = {"mesh": None, "model_id": None, "count": None, "dir_in": None, "dir_hull": None, "verbose": False}
    i = 0
    while i < len(argv):
        word = argv[i]
        if word == "-v":
            settings["verbose"] = True
        elif word in VALUE_OPTIONS:
            if i + 1 >= len(argv):
                raise Failure("Missing value after %s" % word)
            settings[VALUE_OPTIONS[word]] = argv[i + 1]
            i += 1
        elif word.startswith("-") or settings["mesh"] is not None:
            raise Failure("Invalid program argument: %s" % word)
        else:
            settings["mesh"] = word
        i += 1
    if settings["mesh"] is None:
        raise Failure("Please give the mesh file!")
    for key, option in (("model_id", "-id"), ("count", "-nFilesIn"), ("dir_in", "-dirIn"), ("dir_hull", "-dirHull")):
        if not settings[key]:
            raise Failure("Please give %s!" % option)
    if not settings["count"].isdigit() or int(settings["count"]) <= 0:
        raise Failure("-nFilesIn needs a positive count, not %s" % settings["count"])
    settings["count"] = int(settings["count"])
    return settings


def find_helper():
    """regionHullPoints beside this script (build tree), in the installed
    helper folder, or on the search path."""
    here = os.path.dirname(os.path.realpath(__file__))
    for candidate in (os.path.join(here, "regionHullPoints"),
                      os.path.normpath(os.path.join(here, HELPER_FROM_BINDIR, "regionHullPoints"))):
        if os.access(candidate, os.X_OK):
            return candidate
    found = shutil.which("regionHullPoints")
    if not found:
        raise Failure("Cannot find regionHullPoints (it is installed with regionHulls)")
    return found


def segment_points(helper, mesh, segment_file):
    """The point list of every segment, in segment order, as text lines."""
    run = subprocess.run([helper, mesh, segment_file], capture_output=True, text=True)
    # The library's own reports (warnings on suspect input among them); on a
    # failure also those it prints on standard output.
    sys.stderr.write(run.stderr if run.returncode == 0 else run.stdout + run.stderr)
    if run.returncode == SEGMENT_FILE_FAILED:
        raise SegmentFileFailure()  # the helper has said why
    if run.returncode != 0:
        raise Failure("Cannot read mesh %s with segment file %s" % (mesh, segment_file))
    lines = run.stdout.splitlines()
    segments = []
    at = 0
    while at < len(lines):
        count = int(lines[at].split()[2])  # "segment <index> <count>"
        segments.append(lines[at + 1:at + 1 + count])
        at += 1 + count
    return segments


def qconvex(options, points):
    """qconvex's run on the points (lines "x y z")."""
    text = "3\n%d\n%s\n" % (len(points), "\n".join(points))
    try:
        return subprocess.run(["qconvex"] + options, input=text, capture_output=True, text=True)
    except FileNotFoundError:
        raise Failure("Cannot run qconvex: please install qhull (Debian package qhull-bin)")


def inward_triangles(vertices, triangles):
    """The triangles with their corners ordered so that each normal, by the
    right-hand rule, points into the hull. qconvex already writes them so;
    this keeps the files right whatever order a qhull release chooses."""
    used = sorted({v for t in triangles for v in t})
    centre = [sum(vertices[v][axis] for v in used) / len(used) for axis in range(3)]
    result = []
    for a, b, c in triangles:
        p, q, r = vertices[a], vertices[b], vertices[c]
        u = [q[k] - p[k] for k in range(3)]
        w = [r[k] - p[k] for k in range(3)]
        normal = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
        towards_centre = sum(normal[k] * (centre[k] - p[k]) for k in range(3))
        result.append((a, b, c) if towards_centre >= 0 else (a, c, b))
    return result


def hull_off(qconvex_output):
    """The OFF text of qconvex's "Qt o" output: its vertex lines as written,
    its triangles facing inwards."""
    lines = qconvex_output.splitlines()
    nv, nf = (int(w) for w in lines[1].split()[:2])
    vertex_lines = lines[2:2 + nv]
    vertices = [tuple(float(w) for w in line.split()) for line in vertex_lines]
    triangles = []
    for line in lines[2 + nv:2 + nv + nf]:
        words = line.split()
        if words[0] != "3":
            raise Failure("qconvex wrote a face that is no triangle: %s" % line)
        triangles.append(tuple(int(w) for w in words[1:4]))
    faces = ["3 %d %d %d" % t for t in inward_triangles(vertices, triangles)]
    return "OFF\n%d %d 0\n%s\n%s\n" % (nv, nf, "\n".join(vertex_lines), "\n".join(faces))


def make_hull(points):
    """(area text, volume text, OFF text) of the points' hull, or None when
    the points span no volume."""
    # Fewer than four distinct points span no volume; qconvex would end with
    # an internal error on points that all coincide.
    if len({tuple(float(w) for w in point.split()) for point in points}) < 4:
        return None
    summary = qconvex(["FS"], points)
    if summary.returncode in NO_VOLUME_STATUSES:
        return None
    if summary.returncode != 0:
        raise Failure("qconvex failed: %s" % summary.stderr.strip())
    hull = qconvex(["Qt", "o"], points)
    if hull.returncode != 0:
        raise Failure("qconvex failed: %s" % hull.stderr.strip())
    area, volume = summary.stdout.split()[-2:]
    return area, volume, hull_off(hull.stdout)


def write_file(path, text, shown):
    """Writes the file and makes sure it reached the disk; `shown` is the path
    named in a failure (the file's place in the finished folder)."""
    try:
        with open(path, "w") as out:
            out.write(text)
            out.flush()
            os.fsync(out.fileno())
    except OSError as error:
        raise Failure("Cannot write %s: %s" % (shown, error.strerror))


# renameat2's flag that swaps two paths in one step (Linux 3.15, glibc 2.28).
AT_FDCWD = -100
RENAME_EXCHANGE = 2


def exchange(first, second):
    """Swaps the two folders in one step; False where the system cannot."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        renameat2 = libc.renameat2
    except (OSError, AttributeError):
        return False
    if renameat2(AT_FDCWD, os.fsencode(first), AT_FDCWD, os.fsencode(second), RENAME_EXCHANGE) == 0:
        return True
    code = ctypes.get_errno()
    if code in (errno.ENOSYS, errno.EINVAL, errno.EPERM):
        return False
    raise OSError(code, os.strerror(code), second)


def put_in_place(made, folder):
    """Moves the finished folder `made` to `folder`, whose earlier content it
    replaces whole: the old folder is swapped out in one step where the system
    can, else renamed aside first; it is removed once the new one is there."""
    if not os.path.lexists(folder):
        os.rename(made, folder)
        return
    if not exchange(made, folder):
        aside = made + ".old"
        os.rename(folder, aside)
        try:
            os.rename(made, folder)
        except OSError:
            os.rename(aside, folder)
            raise
        made = aside
    shutil.rmtree(made, ignore_errors=True)


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def make_hull_folder(helper, settings, i):
    """Makes the hull folder of segment file i under a temporary name beside
    it and renames it into place once complete: a run that fails (a full
    disk, qconvex failing) leaves the earlier folder as it was."""
    name = "%s_%d" % (settings["model_id"], i)
    segment_file = build_path(settings["dir_in"], name + ".seg")
    folder = build_path(settings["dir_hull"], name)
    segments = segment_points(helper, settings["mesh"], segment_file)
    # A folder that is a symbolic link keeps its link: the folder it names is
    # replaced.
    target = os.path.realpath(folder) if os.path.islink(folder) else folder
    try:
        os.makedirs(settings["dir_hull"], exist_ok=True)
        made = tempfile.mkdtemp(prefix=".%s." % os.path.basename(target), suffix=".part",
                                dir=os.path.dirname(target) or ".")
        os.chmod(made, 0o777 & ~current_umask())
    except OSError as error:
        raise Failure("Cannot make the folder %s: %s" % (folder, error.strerror))
    try:
        records, flat = [], []
        for k, points in enumerate(segments):
            hull = make_hull(points)
            if hull is None:
                records.append("%d -1 -1\n" % k)
                flat.append(str(k))
                continue
            area, volume, off = hull
            records.append("%d %s %s\n" % (k, area, volume))
            write_file(os.path.join(made, "%d.off" % k), off, build_path(folder, "%d.off" % k))
        write_file(os.path.join(made, "AreaVol.txt"), "".join(records), build_path(folder, "AreaVol.txt"))
        try:
            put_in_place(made, target)
        except OSError as error:
            raise Failure("Cannot replace the folder %s: %s" % (folder, error.strerror))
    except Failure as failure:
        shutil.rmtree(made, ignore_errors=True)
        raise Failure("%s; %s is left as it was" % (failure, folder))
    if flat:
        sys.stderr.write("Segments of %s whose points span no volume, marked -1 -1: %s\n" % (name, " ".join(flat)))
    if settings["verbose"]:
        print("%s: %d hulls in %s" % (name, len(segments) - len(flat), folder))


def main(argv):
    try:
        settings = parse_args(argv)
        helper = find_helper()
        for i in range(settings["count"]):
            make_hull_folder(helper, settings, i)
    except SegmentFileFailure:
        return 1
    except Failure as failure:
        sys.stderr.write("%s\n" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
