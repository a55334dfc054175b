"""What mora-dataset knows of regionScore, regionStats and regionTidy: their
command lines, how each one ends a complete run, and the layout of their
result files.

Both programs read a group of segment files named <id>_<i>.seg from one folder;
a task gives them such a group made of symlinks to the data set's own files.
"""

import os
import re

GROUP_ID = "m"
# The file a transfer writes: the carried labels, one per face of the
# model's mesh.
CARRIED = "labels.seg"
UNREACHED_LINE = re.compile(r"^  # Faces without a point = (\d+) of (\d+) \(", re.MULTILINE)

# regionScore's measures by option (without the "-"): its result file's
# extension, the measure names of one record, lines per pair. The .HD file has
# a second line per pair that reads the pair from the second segmentation's
# side; the first line (the first file's side) is taken.
SCORE_FILES = {
    "CE": ("CE", ("GCE", "LCE", "GCE_area", "LCE_area"), 1),
    "HD": ("HD", ("HD", "HD_missing", "HD_false_alarm"), 2),
    "RI": ("RI", ("RI",), 1),
    "CD": ("CD", ("CD",), 1),
    "ARI": ("ARI", ("ARI", "ARI_area"), 1),
    "VI": ("VI", ("VI", "H_A_given_B", "H_B_given_A", "VI_area", "H_A_given_B_area", "H_B_given_A_area"), 1),
    "NMI": ("NMI", ("NMI", "NMI_area"), 1),
    "FMI": ("FMI", ("FMI", "FMI_area"), 1),
    "IoU": ("IoU", ("IoU_best", "IoU_best_area", "IoU_matched", "IoU_matched_area"), 1),
    "semantic": ("mIoU", ("mIoU", "mIoU_area", "accuracy", "accuracy_area"), 1),
    "BF": ("BF", ("BF_precision", "BF_recall", "BF"), 1),
}
SCORE_MEASURE_OPTIONS = tuple(SCORE_FILES)
# regionScore's own choice when no measure is named.
DEFAULT_SCORE_MEASURES = ("CE", "HD", "RI", "CD")
# The similarities, higher is better (1 for labellings that group the faces
# alike, FMI but where no pair of faces lies together); every other measure
# is a dissimilarity, lower is better (0 for those).
HIGHER_IS_BETTER = frozenset(("ARI", "ARI_area", "NMI", "NMI_area", "FMI", "FMI_area", "IoU_best", "IoU_best_area",
                              "IoU_matched", "IoU_matched_area", "mIoU", "mIoU_area", "accuracy", "accuracy_area",
                              "BF_precision", "BF_recall", "BF"))


def measure_names(options):
    """The measures regionScore writes for the options (without the "-")."""
    return tuple(name for option in options for name in SCORE_FILES[option][1])


MEASURES = measure_names(SCORE_FILES)

# regionStats' statistics: option, and the files it writes with the name each
# file's values get in stats.csv and how many numbers one of its lines holds.
STATISTICS = {
    "area": ("-area", ((".area", ("area",)), (".areaRatio", ("areaRatio",)))),
    "numSegments": ("-numSegments", ((".nseg", ("segments", "segments_nontrivial")),)),
    "length": ("-length", ((".length", ("length",)), (".lengthRatio", ("lengthRatio",)))),
    "angle": ("-angle", ((".angleOnCut", ("angleOnCut",)), (".angleNotOnCut", ("angleNotOnCut",)))),
}
DEFAULT_STATISTICS = ("area", "numSegments", "length")
STATISTIC_NAMES = tuple(name for key in STATISTICS for _, names in STATISTICS[key][1] for name in names)
# A segment's area and a cut's length divided by the mean of its
# segmentation's: the values of one segmentation average to 1 by
# construction, so their means are 1 for every source and say nothing. They
# stay in stats.csv and are left out of the summaries, tables and plots.
MEAN_ONE_STATISTICS = ("areaRatio", "lengthRatio")
SUMMARISED_STATISTIC_NAMES = tuple(name for name in STATISTIC_NAMES if name not in MEAN_ONE_STATISTICS)

STATS_BANNER = f"Statistics for model {GROUP_ID} is acquired!"


class ResultError(Exception):
    """A result file that is missing or not what the program writes."""


def group_file(group, i):
    return os.path.join(group, f"{GROUP_ID}_{i}.seg")


def score_command(program, mesh, group, out, count, measures):
    return [program, mesh, group, out, GROUP_ID, str(count)] + ["-" + option for option in measures]


def score_run_complete(status, stdout, stderr):
    # regionScore ends a complete run with status 0, and with status 1 when
    # a result file cannot be written in full (after trying every file).
    return status == 0


def read_score_results(out, count, measures):
    """Reads the records of the `count` segmentations' pairs (i < j in pair
    order): a list of (i, j, measure, value text) with the value as written."""
    pairs = [(i, j) for i in range(count) for j in range(i + 1, count)]
    records = []
    for option in measures:
        extension, names, lines_per_pair = SCORE_FILES[option]
        lines = read_lines(os.path.join(out, f"{GROUP_ID}.{extension}"))
        if len(lines) != len(pairs) * lines_per_pair:
            raise ResultError(f"{GROUP_ID}.{extension} holds {len(lines)} lines, expected {len(pairs) * lines_per_pair}")
        for p, (i, j) in enumerate(pairs):
            values = numbers(lines[p * lines_per_pair], len(names), f"{GROUP_ID}.{extension}")
            records.extend((i, j, name, value) for name, value in zip(names, values))
    return records


def tidy_command(program, task, out):
    """regionTidy carrying the task's segmentation onto the model's mesh
    (task["mesh"]) as it is, into `out`: from the algorithm's mesh, or from
    labelled points (with -v, which reports the faces that no point
    reached)."""
    carry = task["carry"]
    if carry["from"] == "points":
        labels = ["-labels", carry["labels"]] if carry.get("labels") else []
        return [program, "-points", task["shown"][0], *labels, out, task["mesh"], "-keepSegments", "-v"]
    return [program, carry["mesh"], task["shown"][0], out, task["mesh"], "-keepSegments"]


def tidy_run_complete(status, stdout, stderr):
    return status == 0


def unreached_faces(stdout):
    """(faces that no point reached, faces) from regionTidy -points -v, or
    None."""
    found = UNREACHED_LINE.search(stdout)
    return (int(found.group(1)), int(found.group(2))) if found else None


def stats_command(program, mesh, group, out, statistics):
    command = [program, mesh, "-id", GROUP_ID, "-nFilesIn", "1", "-dirIn", group, "-dirStat", out]
    return command + [STATISTICS[name][0] for name in statistics]


def stats_run_complete(status, stdout, stderr):
    # regionStats ends every run with status 1, a complete one too: only the
    # closing banner tells it from a failed load, and a statistic that could not
    # write its file says so on standard error while the run goes on.
    return status == 1 and STATS_BANNER in stdout and "Cannot" not in stderr


def read_stats_results(out, statistics):
    """Reads the statistics files of one segmentation: a list of (statistic,
    item, value text), item counting the lines of the statistic's file."""
    records = []
    for key in statistics:
        for ext, names in STATISTICS[key][1]:
            lines = read_lines(os.path.join(out, GROUP_ID + ext))
            for item, line in enumerate(lines):
                values = numbers(line, len(names), GROUP_ID + ext)
                records.extend((name, item, value) for name, value in zip(names, values))
    return records


def read_lines(path):
    if not os.path.isfile(path):
        raise ResultError(f"no result file {os.path.basename(path)}")
    with open(path) as stream:
        return [line for line in stream.read().split("\n") if line.strip()]


def numbers(line, count, name):
    words = line.split()
    if len(words) != count:
        raise ResultError(f"{name}: a line of {len(words)} numbers, expected {count}: {line!r}")
    for word in words:
        try:
            float(word)
        except ValueError:
            raise ResultError(f"{name}: not a number: {word!r}") from None
    return words
