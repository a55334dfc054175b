"""The warnings that regionScore and regionStats print, told apart from their
other output.

The library prints every warning as two lines on standard error: the banner
"MORA WARNING" (with ": <system error>" when one is behind it) and the
warning's text. The PLY reader prints its own as one line starting with
"Warning:". Such a warning means that the numbers of the run may not be
those of the files as the user sees them: ids left over, faces the reader
left out (their segment ids skipped), faces or vertices the file announced
but did not hold, coordinates that are not numbers. KNOWN_WARNINGS lists
the texts the library prints.
"""

import re

BANNER = "MORA WARNING"
PLY_PREFIX = "Warning:"

# Every warning text of the programs' library, as regular expressions over
# the text line (lib/ and apps/ print no others); kept here in one place for
# the README and for the test that checks it against the sources.
KNOWN_WARNINGS = (
    r"Segment file .* holds more ids than the \d+ faces of the mesh .*: the rest is ignored",
    r"Segment file .* holds more ids than the \d+ faces the mesh .* describes \(\d+ read, \d+ left out\): "
    r"the rest is ignored",
    r"Mesh file .*: 1 of its \d+ faces is left out \(corners not three different vertices\): position \d+, "
    r"counted from 0; its segment id is skipped",
    r"Mesh file .*: \d+ of its \d+ faces are left out \(corners not three different vertices\): positions "
    r".+, counted from 0; their segment ids are skipped",
    r"PLY file .*: \d+ face records have a segment_id that is no whole number in the int range \(the first, "
    r"record \d+ counted from 0, has .*\): each was cut to a whole number in it",
    r"MORA_THREADS is '.*', not a positive whole number: it is ignored and the \d+ hardware threads are used",
    r"OFF file .* announces \d+ vertices and \d+ faces, but holds \d+ vertices and \d+ faces",
    r"\d+ vertices of .* have coordinates that are not finite numbers",
    r"STL file .* has \d+ loops without \"endloop\": \d+ of their vertices were dropped",
    r"VRML file .* ends inside a coordIndex list: its last polygon, of \d+ corners, was dropped",
    r"Face lines with more than three corners in file .*: \d+; only the first triangle of each was read, .*",
    r"Warning:  Can't find property '.*' in element '.*'",
    r"Warning:  Property '.*' in element '.*' is .* list",
    r"(Circle|Sphere) transformed by anisotropic transformation",
    r"Unable to invert matrix with zero determinant",
    r"Unable to write segment file .*",
    # cutPainter's, about the files a session writes beside its segment file.
    r"Unable to keep .* as .*~; (the segmentation was not saved|no autosave was written|the session log is not "
    r"written)",
    r"Unable to write the (autosave|session log) .*",
    r".* exists: saving replaces it with this session's segmentation, which starts from .* \(the old file is kept as "
    r".*~\)\. To start from .*, run: cutPainter .* -seg .*",
    r".* is there: a session that did not end saved left its work in it\. To go on from it, run: cutPainter .* -seg "
    r".* \(this session keeps it as .*~ once it autosaves\)",
    r"Session log .* is of a session that started from (-seg .*|the mesh file's segment ids); this replay starts from "
    r"(the mesh file's segment ids|-seg .*)",
    # Of the cut discrepancy, whose score then says less than it seems to.
    r"Cut discrepancy of .* and .*: .* has no cut \(no edge lies between two of its segments\), so the score is 0",
    r"Cut discrepancy of .* and .*: no vertex on either cut is reached from the other cut \(they lie on parts of the "
    r"mesh that do not meet\), so the score is 0",
    r"Cut discrepancy of .* and .*: \d+ of the \d+ vertices on the cut of .* and \d+ of the \d+ on the cut of .* lie "
    r"on parts of the mesh that the other cut does not reach: they are left out of the mean",
    # Of labelled points that regionTidy -points carries onto a mesh.
    r"\d+ points have coordinates that are not finite numbers: they were left out",
    r"\d+ points lie 1000000 or more from every face of the mesh: no face takes their labels as its points' majority",
    r"The \.npy file .* holds more bytes than its array: they were ignored",
    # Said only to the Python module, of the arrays it makes a mesh of.
    r"\d+ faces were refused by the mesh \(a third face on an edge, or a second one running along it the same way\) "
    r"and re-created on three new vertices each",
    r"\d+ faces whose corners are not three different vertices were skipped",
)


def is_known(text):
    return any(re.fullmatch(pattern, text) for pattern in KNOWN_WARNINGS)


def program_warnings(stderr, files, group_name):
    """The warning texts in a program's standard error, in order, with the
    names of the task's symlinks (`group_name(i)`) replaced by the data
    set's files they stand for."""
    lines = stderr.splitlines()
    found = []
    for n, line in enumerate(lines):
        if line == BANNER or line.startswith(BANNER + ": "):
            if n + 1 < len(lines) and lines[n + 1].strip():
                found.append(lines[n + 1].strip())
        elif line.startswith(PLY_PREFIX):
            found.append(line.strip())
    for i in reversed(range(len(files))):
        found = [text.replace(group_name(i), files[i]) for text in found]
    return found
