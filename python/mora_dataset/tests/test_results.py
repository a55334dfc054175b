"""What mora-dataset makes of its tasks' results: warnings.csv and --strict,
the tables, the plots, the output folder after reruns, the package check and
the Python functions, end to end on copies of the shipped data set."""

import csv
import filecmp
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import warnings

import pytest

from conftest import DATASET, HERE, LAUNCHER, TEST_DATA, read_csv

sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))
import mora_dataset  # noqa: E402
from mora_dataset import messages, report  # noqa: E402

MODELS = ["blub_open", "hand", "human_woman", "penguin", "spot"]
MEASURES = ["GCE", "LCE", "GCE_area", "LCE_area", "HD", "HD_missing", "HD_false_alarm", "RI", "CD"]
SOURCE_ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
RI_LABEL = "RI (1 \u2212 Rand index, lower is better)"


def write_rows(path, rows):
    with open(path, "w", newline="") as stream:
        csv.writer(stream, lineterminator="\n").writerows(rows)


def test_warnings_are_listed_and_fail_under_strict(tool, dataset_copy, tmp_path):
    # The hand mesh announces a face more than it holds; sdf5's hand file
    # holds three ids more than the mesh has faces.
    mesh = dataset_copy / "meshes" / "hand.off"
    lines = mesh.read_text().splitlines(keepends=True)
    mesh.write_text(lines[0] + "810 1603 0\n" + "".join(lines[2:]))
    seg = dataset_copy / "segs" / "sdf5" / "hand.seg"
    seg.write_text(seg.read_text() + "1\n2\n3\n")
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert (finished.returncode, finished.stderr.splitlines()[-1]) == (
        0, f"mora-dataset score: all 35 tasks complete, 7 with warnings (see {out}/warnings.csv); results in {out}")
    announce = f"OFF file {mesh} announces 810 vertices and 1603 faces, but holds 810 vertices and 1602 faces"
    humans = [dataset_copy / "segs" / "human" / f"hand_{k}.seg" for k in range(3)]
    sdf8 = dataset_copy / "segs" / "sdf8" / "hand.seg"
    more = f"Segment file {seg} holds more ids than the 1602 faces of the mesh {mesh}: the rest is ignored"
    expected = [["command", "model", "category", "source", "files", "warnings"]]
    expected += [["score", "hand", "body", "sdf5", f"{seg} {human}", f"{announce}; {more}"] for human in humans]
    expected += [["score", "hand", "body", "sdf8", f"{sdf8} {human}", announce] for human in humans]
    expected += [["score", "hand", "body", "human", " ".join(map(str, humans)), announce]]
    assert read_csv(out / "warnings.csv") == expected
    assert len([row for row in read_csv(out / "scores.csv") if row[0] == "hand"]) == (6 + 3) * 9

    # --strict fails the same results without running a task again.
    strict = tool("score", str(dataset_copy), "--out", str(out), "--no-plots", "--strict")
    assert (strict.returncode, strict.stderr.splitlines()[-1]) == (
        1, f"mora-dataset score: 7 failed (of 35 tasks); see {out}/failures.csv; 7 had warnings, "
           f"see {out}/warnings.csv")
    assert (out / "work" / "score-ran.txt").read_text() == ""
    assert read_csv(out / "failures.csv") == [report.FAILURE_COLUMNS] + [
        row[:5] + ["0", "warnings (--strict): " + row[5]] for row in expected[1:]]
    assert read_csv(out / "warnings.csv") == expected
    assert not [row for row in read_csv(out / "scores.csv") if row[0] == "hand"]


def spoil_hand(dataset):
    """The hand mesh of `dataset` announces a face more than it holds, and
    sdf5's hand file holds three ids more than the mesh has faces."""
    mesh = dataset / "meshes" / "hand.off"
    lines = mesh.read_text().splitlines(keepends=True)
    mesh.write_text(lines[0] + "810 1603 0\n" + "".join(lines[2:]))
    seg = dataset / "segs" / "sdf5" / "hand.seg"
    seg.write_text(seg.read_text() + "1\n2\n3\n")


@pytest.mark.parametrize("where", ["run folder", "task folder"])
def test_stored_results_without_warnings_have_them_from_their_stderr(tool, dataset_copy, tmp_path, where):
    # Results of runners that kept no warnings in result.json: with the
    # program's files in the folder of the run that made them, or (before
    # runs had folders of their own) in the task's folder itself.
    spoil_hand(dataset_copy)
    out = tmp_path / "out"
    assert tool("score", str(dataset_copy), "--out", str(out), "--no-plots", "--measures", "RI").returncode == 0
    expected = read_csv(out / "warnings.csv")
    assert len(expected) == 8
    for folder, _, names in os.walk(out / "work" / "tasks"):
        if "result.json" not in names:
            continue
        path = os.path.join(folder, "result.json")
        with open(path) as stream:
            result = json.load(stream)
        del result["warnings"]
        if where == "task folder":
            for name in ("stdout.txt", "stderr.txt"):
                os.rename(os.path.join(folder, result["run"], name), os.path.join(folder, name))
            shutil.rmtree(os.path.join(folder, result.pop("run")))
        with open(path, "w") as stream:
            json.dump(result, stream)
    again = tool("score", str(dataset_copy), "--out", str(out), "--no-plots", "--measures", "RI", "--strict")
    assert again.returncode == 1
    assert "mora-dataset score: 35 tasks, 35 complete, running 0 on the local engine" in again.stderr
    assert read_csv(out / "warnings.csv") == expected
    assert [row[6] for row in read_csv(out / "failures.csv")[1:]] == \
        ["warnings (--strict): " + row[5] for row in expected[1:]]


def test_a_collected_run_gathers_as_a_waited_one(tool, slurm, dataset_copy, tmp_path):
    # --strict and the plots of a detached run, collected in a folder that
    # holds an earlier run's plots and a stats run's failure.
    waited, out = tmp_path / "waited", tmp_path / "out"
    (dataset_copy / "segs" / "sdf8" / "spot.seg").rename(tmp_path / "spot.seg")
    assert tool("score", str(dataset_copy), "--out", str(out), "--measures", "CD").returncode == 1
    assert tool("stats", str(dataset_copy), "--out", str(out), "--statistics", "numSegments",
                "--no-plots").returncode == 1
    (tmp_path / "spot.seg").rename(dataset_copy / "segs" / "sdf8" / "spot.seg")
    spoil_hand(dataset_copy)
    finished = tool("score", str(dataset_copy), "--out", str(waited), "--engine", "slurm", "--wait", "--strict",
                    "--measures", "RI", env=slurm.environment)
    assert finished.returncode == 1, finished.stderr
    detached = tool("score", str(dataset_copy), "--out", str(out), "--engine", "slurm", "--detach", "--strict",
                    "--measures", "RI", env=slurm.environment)
    assert detached.returncode == 0, detached.stderr
    collected = tool("collect", str(out), "--no-progress", env=slurm.environment)
    assert (collected.returncode, collected.stderr.splitlines()[-1]) == (
        1, f"mora-dataset score: 7 failed (of 35 tasks); see {out}/failures.csv; 7 had warnings, "
           f"see {out}/warnings.csv")
    for name in ("scores.csv", "summary.csv", "summary.tex", "summary.md", "warnings.csv"):
        assert filecmp.cmp(waited / name, out / name, shallow=False), name
    missing = ["stats", "spot", "animal", "sdf8", "", "", "no segmentation of source 'sdf8' for this model"]
    assert read_csv(out / "failures.csv") == read_csv(waited / "failures.csv") + [missing]
    assert plot_files(out) == plot_files(waited) == ["RI_bars.pdf", "RI_bars.png", "RI_boxes.pdf", "RI_boxes.png"]
    assert len((out / "work" / "score-ran.txt").read_text().split()) == 35


def test_a_face_the_reader_leaves_out_is_a_warning_of_every_task_of_its_model(tool, dataset_copy, tmp_path):
    # Face 100 of hand.off made degenerate: its segment ids are skipped, and
    # every task reading the mesh says so.
    mesh = dataset_copy / "meshes" / "hand.off"
    lines = mesh.read_text().splitlines(keepends=True)
    _, a, b, _ = lines[2 + 810 + 100].split()
    lines[2 + 810 + 100] = f"3 {a} {a} {b}\n"
    mesh.write_text("".join(lines))
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots", "--measures", "RI")
    assert (finished.returncode, finished.stderr.splitlines()[-1]) == (
        0, f"mora-dataset score: all 35 tasks complete, 7 with warnings (see {out}/warnings.csv); results in {out}")
    left_out = (f"Mesh file {mesh}: 1 of its 1602 faces is left out (corners not three different vertices): "
                "position 100, counted from 0; its segment id is skipped")
    rows = read_csv(out / "warnings.csv")[1:]
    assert [(row[1], row[5]) for row in rows] == [("hand", left_out)] * 7


def test_every_warning_of_the_library_is_known():
    # The warning texts of lib/ and apps/, their printf conventions filled in.
    found = []
    for folder in ("lib", "apps"):
        for root, _, files in os.walk(os.path.join(SOURCE_ROOT, folder)):
            if os.sep + "tests" in root:
                continue
            for name in files:
                if name.endswith(".cpp"):
                    text = open(os.path.join(root, name)).read()
                    # The report sink, when one is named, comes first.
                    found += re.findall(r'ReportWarning\(\s*(?:[*\w.>-]+,\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+)', text)
                    found += re.findall(
                        r'PrintMessage\((?:stderr|[*\w.>-]+,\s*ReportStream::error),\s*("Warning:(?:[^"\\]|\\.)*")', text)
    assert len(found) >= 10
    for literal in found:
        format_text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', literal)).replace('\\"', '"').replace("\\n", "")
        # "%s" alone reports a text a function makes: the one of the
        # programs' thread setting (UnusableThreadSettingWarning), below.
        if format_text == "%s":
            continue
        sample = re.sub(r"%l*d", "7", format_text).replace("%s", "x")
        assert messages.is_known(sample), sample
    assert messages.is_known("MORA_THREADS is 'x', not a positive whole number: it is ignored and the 7 hardware "
                             "threads are used")


def same_as_reference(root):
    """A data set of one reference file per model (source ref) and an
    algorithm that is the same file (source same), without categories."""
    root.mkdir()
    os.symlink(os.path.join(DATASET, "meshes"), root / "meshes")
    for source in ("ref", "same"):
        (root / "segs" / source).mkdir(parents=True)
        for model in MODELS:
            shutil.copy(os.path.join(DATASET, "segs", "human", f"{model}_0.seg"), root / "segs" / source / f"{model}.seg")


def test_a_file_without_a_cut_is_a_cut_discrepancy_warning_of_its_tasks(tool, dataset_copy, tmp_path):
    # sdf5's hand file made one segment: its cut discrepancy with each human
    # file is 0 by the formula alone, and each of its three tasks says so.
    seg = dataset_copy / "segs" / "sdf5" / "hand.seg"
    seg.write_text("0\n" * 1602)
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots", "--measures", "CD")
    assert (finished.returncode, finished.stderr.splitlines()[-1]) == (
        0, f"mora-dataset score: all 35 tasks complete, 3 with warnings (see {out}/warnings.csv); results in {out}")
    human = dataset_copy / "segs" / "human"
    rows = read_csv(out / "warnings.csv")[1:]
    assert [(row[1], row[3], row[5]) for row in rows] == [
        ("hand", "sdf5", f"Cut discrepancy of {seg} and {human / f'hand_{i}.seg'}: {seg} has no cut (no edge lies "
                         "between two of its segments), so the score is 0") for i in range(3)]
    assert {row[6] for row in read_csv(out / "scores.csv")[1:] if row[:3] == ["hand", "body", "sdf5"]} == {"0"}


def test_tables_show_no_negative_zero(tool, tmp_path):
    # Equal labellings score 0, or a rounding error either side of it.
    same_as_reference(tmp_path / "data")
    out = tmp_path / "out"
    finished = tool("score", str(tmp_path / "data"), "--out", str(out), "--human", "ref")
    assert (finished.returncode, finished.stderr) == (0, (
        "mora-dataset: warning: 5 models have one 'ref' segmentation, so no human-against-human baseline: "
        f"{', '.join(MODELS)}\n"
        "mora-dataset score: 5 tasks, 0 complete, running 5 on the local engine\n"
        f"mora-dataset report: {out}/report/index.html\n"
        f"mora-dataset score: all 5 tasks complete; results in {out}\n"))
    assert (out / "summary.md").read_text() == (
        "| Source | " + " | ".join(MEASURES).replace("RI", RI_LABEL) + " |\n|" + " --- |" + " ---: |" * 9 + "\n"
        "| same |" + " 0.000 ± 0.000 |" * 9 + "\n")
    assert (out / "summary.tex").read_text().splitlines()[6] == "same" + r" & $0.000 \pm 0.000$" * 9 + r" \\"
    for name in ("summary.csv", "scores.csv"):
        assert not re.search(r"(^|,)-0(\.0*)?(,|$)", (out / name).read_text(), re.MULTILINE), name
    text = pdf_text(out / "plots" / "HD_boxes.pdf")
    assert "-0.0" not in text and "\u22120.0" not in text


EVERY_MEASURE = MEASURES + [
    "ARI", "ARI_area", "VI", "H_A_given_B", "H_B_given_A", "VI_area", "H_A_given_B_area", "H_B_given_A_area",
    "NMI", "NMI_area", "FMI", "FMI_area", "IoU_best", "IoU_best_area", "IoU_matched", "IoU_matched_area",
    "mIoU", "mIoU_area", "accuracy", "accuracy_area", "BF_precision", "BF_recall", "BF"]


def test_all_measures_land_in_the_scores_the_tables_and_the_plots(tool, region_score, tmp_path):
    out = tmp_path / "out"
    finished = tool("score", DATASET, "--out", str(out), "--measures", "all")
    assert finished.returncode == 0, finished.stderr
    rows = read_csv(out / "scores.csv")
    assert len(rows) == 1 + (5 * 2 * 3 + 5 * 3) * len(EVERY_MEASURE)
    # One task's values are those of regionScore -all on its two files.
    group = tmp_path / "group"
    group.mkdir()
    shutil.copy(os.path.join(DATASET, "segs", "sdf5", "hand.seg"), group / "g_0.seg")
    shutil.copy(os.path.join(DATASET, "segs", "human", "hand_1.seg"), group / "g_1.seg")
    subprocess.run([region_score, os.path.join(DATASET, "meshes", "hand.off"), group, group, "g", "2", "-all"],
                   check=True)
    written = []
    for extension in ("CE", "HD", "RI", "CD", "ARI", "VI", "NMI", "FMI", "IoU", "mIoU", "BF"):
        written += (group / f"g.{extension}").read_text().splitlines()[0].split("\t")
    task = [row for row in rows if row[:5] == ["hand", "body", "sdf5", "hand_1.seg", "hand.seg vs hand_1.seg"]]
    assert [row[5] for row in task] == EVERY_MEASURE
    assert [row[6] for row in task] == written
    # The summary tables have a column and the plots a pair of pictures for
    # every measure, RI under its label beside the new ones; the adjusted
    # Rand index may go below 0, the others not.
    assert (out / "summary.md").read_text().splitlines()[0] == \
        "| Category | Source | " + " | ".join(RI_LABEL if name == "RI" else name for name in EVERY_MEASURE) + " |"
    assert plot_files(out) == sorted(f"{name}_{kind}.{ext}" for name in EVERY_MEASURE
                                     for kind in ("bars", "boxes") for ext in ("pdf", "png"))
    assert report.value_range("ARI") == (-1.0, 1.0) and report.value_range("VI") == (0.0, float("inf"))
    assert report.value_range("BF") == report.value_range("IoU_matched_area") == (0.0, 1.0)


def test_the_confidence_interval_is_students_and_clipped(tool, tmp_path):
    stats = pytest.importorskip("scipy.stats")
    out = tmp_path / "out"
    assert tool("score", DATASET, "--out", str(out), "--no-plots", "--measures", "HD,CD").returncode == 0
    rows = read_csv(out / "summary.csv")
    assert rows[0] == ["category", "source", "measure", "models", "values", "mean", "std", "ci95_low", "ci95_high"]
    for row in rows[1:]:
        models, mean, std = int(row[3]), float(row[5]), float(row[6])
        half = stats.t.ppf(0.975, models - 1) * std / models ** 0.5
        high = 1.0 if row[2].startswith("HD") else float("inf")
        assert float(row[7]) == pytest.approx(max(0.0, mean - half), rel=1e-5, abs=1e-6), row
        assert float(row[8]) == pytest.approx(min(high, mean + half), rel=1e-5), row
    # CD of the humans on the animals: mean 0.09, the interval reaching below 0.
    assert [row[7] for row in rows if row[:3] == ["animal", "human", "CD"]] == ["0"]
    for freedom in (1, 2, 3, 4, 9, 29, 200, 5000):
        assert report.student_t_quantile(0.975, freedom) == pytest.approx(stats.t.ppf(0.975, freedom), rel=1e-9)


def pdf_text(path):
    return subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True, check=True).stdout


def png_size(path):
    data = open(path, "rb").read(24)
    return struct.unpack(">II", data[16:24])


def test_plots_are_fit_for_a_paper(tool, dataset_copy, tmp_path):
    if not shutil.which("pdffonts"):
        pytest.fail("pdffonts and pdftotext are missing (Debian: poppler-utils)")
    os.rename(dataset_copy / "segs" / "sdf5", dataset_copy / "segs" / "$\\bad$")
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--measures", "RI")
    assert finished.returncode == 0, finished.stderr
    assert sorted(os.listdir(out / "plots")) == ["RI_bars.pdf", "RI_bars.png", "RI_boxes.pdf", "RI_boxes.png"]
    for kind in ("bars", "boxes"):
        pdf = out / "plots" / f"RI_{kind}.pdf"
        fonts = subprocess.run(["pdffonts", str(pdf)], capture_output=True, text=True, check=True).stdout
        assert "Type 3" not in fonts and "TrueType" in fonts, fonts
        # The source's name as it is, and no title: ticks, axis label, legend.
        words = sorted(word for word in pdf_text(pdf).split() if not re.fullmatch(r"[0-9.]+", word))
        assert words == sorted(["$\\bad$", "sdf8", "human"] + RI_LABEL.split() + (["animal", "body"] if kind == "boxes" else []))


def test_many_categories_wrap_and_split_into_bounded_figures(tool, tmp_path):
    # 600 models of one category each: the cube, its one segment file as the
    # reference and as an algorithm.
    rows = [["model", "mesh", "source", "segmentation", "category"]]
    for m in range(600):
        for source in ("human", "algo"):
            rows.append([f"m{m:03d}", os.path.join(TEST_DATA, "cube.off"), source,
                         os.path.join(TEST_DATA, "cube_0.seg"), f"category {m:03d}"])
    write_rows(tmp_path / "manifest.csv", rows)
    out = tmp_path / "out"
    finished = tool("score", str(tmp_path / "manifest.csv"), "--out", str(out), "--measures", "RI", "--jobs", "6")
    assert finished.returncode == 0, finished.stderr
    assert finished.stderr.splitlines()[0] == (
        "mora-dataset: warning: 600 models have one 'human' segmentation, so no human-against-human baseline: "
        "m000, m001, m002, m003, m004 and 595 more")
    # 14 categories of one box (and a gap) a row, 3 rows a page: 15 pages.
    pages = ["RI_boxes"] + [f"RI_boxes_p{page}" for page in range(2, 16)]
    assert sorted(os.listdir(out / "plots")) == sorted(f"{stem}.{ext}" for stem in ["RI_bars"] + pages
                                                       for ext in ("png", "pdf"))
    for name in os.listdir(out / "plots"):
        if name.endswith(".png"):
            width, height = png_size(out / "plots" / name)
            assert width <= 1500 and height <= 1250, (name, width, height)
    # The last page holds one row: categories 588 to 599.
    assert png_size(out / "plots" / "RI_boxes_p15.png") == (1302, 442)


def test_a_failing_plot_is_a_failure_of_the_run(tool, tmp_path):
    out = tmp_path / "out"
    (out / "plots" / "RI_boxes.png").mkdir(parents=True)
    write_rows(out / "failures.csv", [report.FAILURE_COLUMNS, ["score", "spot", "", "sdf5", "", "", "old"]])
    finished = tool("score", DATASET, "--out", str(out), "--measures", "RI,CD")
    assert (finished.returncode, finished.stderr.splitlines()[-1]) == (
        1, f"mora-dataset score: 1 failed (of 35 tasks); see {out}/failures.csv")
    plots = out / "plots"
    assert read_csv(out / "failures.csv") == [report.FAILURE_COLUMNS, [
        "score", "", "", "", "plots/RI_boxes.png", "",
        f"cannot draw the plot: IsADirectoryError: [Errno 21] Is a directory: '{plots}/RI_boxes.png.part' -> "
        f"'{plots}/RI_boxes.png'"]]
    assert sorted(os.listdir(plots)) == ["CD_bars.pdf", "CD_bars.png", "CD_boxes.pdf", "CD_boxes.png",
                                         "RI_bars.pdf", "RI_bars.png", "RI_boxes.png"]
    assert len(read_csv(out / "scores.csv")) == 1 + (5 * 2 * 3 + 5 * 3) * 2


def plot_files(out):
    return sorted(os.listdir(out / "plots")) if (out / "plots").is_dir() else []


def test_the_output_folder_holds_what_the_last_run_made(tool, dataset_copy, tmp_path):
    out = tmp_path / "out"
    kept = dataset_copy / "sdf8-spot.seg"
    os.rename(dataset_copy / "segs" / "sdf8" / "spot.seg", kept)
    assert tool("score", str(dataset_copy), "--out", str(out)).returncode == 1
    assert tool("stats", str(dataset_copy), "--out", str(out), "--statistics", "numSegments").returncode == 1
    stats_plots = [f"stats_{name}_{kind}.{ext}" for name in ("segments", "segments_nontrivial")
                   for kind in ("bars", "boxes") for ext in ("pdf", "png")]
    assert plot_files(out) == sorted(f"{name}_{kind}.{ext}" for name in MEASURES for kind in ("bars", "boxes")
                                     for ext in ("pdf", "png")) + stats_plots
    (out / "plots" / "notes.txt").write_text("mine\n")
    # A plot the run was drawing when it was interrupted.
    (out / "plots" / "CD_boxes.pdf.part").write_bytes(b"%PDF-1.4 cut short")
    os.rename(kept, dataset_copy / "segs" / "sdf8" / "spot.seg")
    finished = tool("score", str(dataset_copy), "--out", str(out), "--measures", "RI")
    assert finished.returncode == 0, finished.stderr
    assert plot_files(out) == ["RI_bars.pdf", "RI_bars.png", "RI_boxes.pdf", "RI_boxes.png", "notes.txt"] + stats_plots
    missing = ["stats", "spot", "animal", "sdf8", "", "", "no segmentation of source 'sdf8' for this model"]
    # The stats run's failure stands until stats runs again.
    assert read_csv(out / "failures.csv") == [report.FAILURE_COLUMNS, missing]
    assert read_csv(out / "warnings.csv") == [report.WARNING_COLUMNS]
    assert tool("score", str(dataset_copy), "--out", str(out), "--measures", "RI", "--no-plots").returncode == 0
    assert plot_files(out) == ["notes.txt"] + stats_plots


@pytest.mark.parametrize("options, missing", [
    ([], "missing Python packages: pandas (Debian: python3-pandas), matplotlib (Debian: python3-matplotlib)"),
    (["--no-plots"], "missing Python package: pandas (Debian: python3-pandas)"),
])
def test_missing_python_packages_are_named_before_anything_runs(region_score, tmp_path, options, missing):
    # -S: without the site folders, where Debian's packages are.
    out = tmp_path / "out"
    finished = subprocess.run([sys.executable, "-S", LAUNCHER, "score", DATASET, "--out", str(out), *options],
                              capture_output=True, text=True, env=dict(os.environ, MORA_REGIONSCORE=region_score))
    assert (finished.returncode, finished.stdout, finished.stderr) == (2, "", f"mora-dataset: error: {missing}\n")
    assert not out.exists()


def test_the_python_functions_write_what_the_command_writes(tool, tmp_path):
    import pandas

    command_out, python_out = tmp_path / "command", tmp_path / "python"
    for command, choice in (("score", ["--measures", "RI,CD"]), ("stats", ["--statistics", "numSegments"])):
        assert tool(command, DATASET, "--out", str(command_out), "--no-plots", *choice).returncode == 0
    scores = mora_dataset.score(DATASET, python_out, measures=["RI", "CD"], jobs=4, plots=False)
    stats = mora_dataset.stats(DATASET, python_out, statistics="numSegments", jobs=4, plots=False)
    for name in ("scores.csv", "summary.csv", "summary.md", "summary.tex", "stats.csv", "stats_summary.csv",
                 "failures.csv", "warnings.csv"):
        assert filecmp.cmp(command_out / name, python_out / name, shallow=False), name
    loaded = mora_dataset.load(command_out)
    pandas.testing.assert_frame_equal(scores, loaded.scores)
    pandas.testing.assert_frame_equal(stats, loaded.stats)
    assert list(scores.columns) == report.SCORE_COLUMNS and scores["value"].dtype == float
    assert scores.loc[0].tolist() == ["blub_open", "animal", "sdf5", "blub_open_0.seg",
                                      "blub_open.seg vs blub_open_0.seg", "RI",
                                      float(read_csv(command_out / "scores.csv")[1][6])]
    assert loaded.summary["models"].tolist()[:3] == [5, 5, 5]
    assert scores.attrs["failures"].empty and scores.attrs["warnings"].empty


def test_the_python_functions_raise_what_the_command_ends_with_status_2(dataset_copy, tmp_path):
    out = tmp_path / "out"
    for call, error, text in (
            (lambda: mora_dataset.score(tmp_path / "nowhere", out), mora_dataset.DataSetError,
             f"no data set folder or manifest at {tmp_path}/nowhere"),
            (lambda: mora_dataset.score(DATASET, out, measures=["RI", "XX"]), ValueError,
             "--measures: choose from CE,HD,RI,CD,ARI,VI,NMI,FMI,IoU,semantic,BF, or all"),
            (lambda: mora_dataset.score(DATASET, out, job=2), ValueError, "unrecognized arguments: --job=2"),
            (lambda: mora_dataset.load(out), FileNotFoundError, f"no results of mora-dataset in {out}")):
        with pytest.raises(error) as raised:
            call()
        assert str(raised.value) == text
    # A run with failures returns what completed and warns.
    (dataset_copy / "segs" / "sdf8" / "spot.seg").unlink()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        scores = mora_dataset.score(dataset_copy, out, measures="RI", plots=False, jobs=4)
    assert [str(warning.message) for warning in caught] == [f"mora-dataset score: 1 failed; see {out}/failures.csv"]
    assert scores.attrs["failures"]["message"].tolist() == ["no segmentation of source 'sdf8' for this model"]
    assert len(scores) == 5 * 3 + 4 * 3 + 5 * 3


def test_the_python_functions_take_the_execution_options(tmp_path):
    # 300 human files of one model: a baseline of 44,850 pairs, seconds of
    # regionScore, past a limit of 0.3 s.
    rows = [["model", "mesh", "source", "segmentation"]]
    rows += [["human_woman", os.path.join(DATASET, "meshes", "human_woman.off"), "human",
              os.path.join(DATASET, "segs", "human", f"human_woman_{k % 3}.seg")] for k in range(300)]
    write_rows(tmp_path / "manifest.csv", rows)
    out = tmp_path / "out"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        scores = mora_dataset.score(tmp_path / "manifest.csv", out, task_timeout=0.3, plots=False, jobs=4)
    assert [str(warning.message) for warning in caught] == [f"mora-dataset score: 1 failed; see {out}/failures.csv"]
    assert scores.empty
    assert scores.attrs["failures"][["status", "message"]].values.tolist() == [
        ["timeout", "did not end within its time limit of 0.3 s (--task-timeout) and was killed"]]
    with pytest.raises(ValueError) as raised:
        mora_dataset.score(DATASET, out, detach=True)
    assert str(raised.value) == "--detach needs --engine slurm and no --wait"


def test_a_detached_run_from_python_holds_the_folder_until_collected(tool, slurm, monkeypatch, tmp_path):
    monkeypatch.setenv("SLURM_CONF", slurm.conf)
    command_out, out = tmp_path / "command", tmp_path / "out"
    assert tool("score", DATASET, "--out", str(command_out), "--measures", "RI", "--no-plots").returncode == 0
    # Held, so that it is still queued when the second run comes; submitted
    # from a thread of the caller, where no signal can be handled.
    submitted = []
    thread = threading.Thread(target=lambda: submitted.append(mora_dataset.score(
        DATASET, out, engine="slurm", detach=True, measures="RI", plots=False, sbatch_arg=["--begin=now+3600"])))
    thread.start()
    thread.join()
    assert submitted == [None]
    jobs = slurm.command("squeue", "-h", "-o", "%A %Z").stdout.split("\n")
    job = [line.split(" ")[0] for line in jobs if line.endswith(f" {out}/work")]
    assert len(job) == 1
    with pytest.raises(mora_dataset.EngineError) as raised:
        mora_dataset.stats(DATASET, out, plots=False)
    assert str(raised.value) == (f"{out} is in use by Slurm job {job[0]} of a detached mora-dataset score run; "
                                 f"mora-dataset collect {out} gathers it, scancel {job[0]} cancels it")
    assert slurm.command("scontrol", "update", f"JobId={job[0]}", "StartTime=now").returncode == 0
    scores = mora_dataset.collect(out)
    for name in ("scores.csv", "summary.csv", "failures.csv", "warnings.csv"):
        assert filecmp.cmp(command_out / name, out / name, shallow=False), name
    import pandas
    pandas.testing.assert_frame_equal(scores, mora_dataset.load(command_out).scores)
    assert scores.attrs["failures"].empty
    # The folder is free again; with no task to submit, detach=True gathers at once.
    again = mora_dataset.score(DATASET, out, engine="slurm", detach=True, measures="RI", plots=False)
    pandas.testing.assert_frame_equal(again, scores)
    assert not mora_dataset.stats(DATASET, out, statistics="numSegments", plots=False, jobs=4).empty


def test_the_readme_synopsis_names_each_command_once_in_the_order_of_help(tool):
    # A merge once left two rows of the Install table in it and lost the
    # score line.
    with open(os.path.join(SOURCE_ROOT, "README.md"), encoding="utf-8") as readme:
        section = readme.read().split("## Data-set runs: mora-dataset\n", 1)[1]
    lines = section.split("```\n", 2)[1].splitlines()
    assert all(line.startswith("mora-dataset ") for line in lines), lines
    commands = re.search(r"\{([a-z,]+)\}", tool("--help").stdout).group(1).split(",")
    assert [line.split()[1] for line in lines] == commands


def test_the_readme_python_example_runs_as_written_from_a_source_tree(region_score, tmp_path):
    # In a folder laid out as the source tree with its build folder "build",
    # without the programs named in the environment, as a user runs it.
    with open(os.path.join(SOURCE_ROOT, "README.md"), encoding="utf-8") as readme:
        section = readme.read().split("### From Python\n", 1)[1]
    example = section.split("```python\n", 1)[1].split("```\n", 1)[0]
    build = os.path.dirname(os.path.dirname(os.path.dirname(region_score)))
    os.makedirs(tmp_path / "tests")
    os.symlink(os.path.join(SOURCE_ROOT, "python"), tmp_path / "python")
    os.symlink(os.path.dirname(DATASET), tmp_path / "tests" / "data")
    os.symlink(build, tmp_path / "build")
    environment = {name: value for name, value in os.environ.items() if not name.startswith("MORA_REGION")}
    run = subprocess.run([sys.executable, "-c", example], capture_output=True, text=True, cwd=tmp_path,
                         env=dict(environment, PYTHONPATH="python", MORA_THREADS="1"))
    assert run.returncode == 0, run.stderr
    printed = [line[2:] for line in example.splitlines() if line.startswith("# ")]
    assert run.stdout.splitlines() == printed
