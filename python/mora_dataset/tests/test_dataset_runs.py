"""End-to-end runs of mora-dataset on the small data set of tests/data/dataset
(five CC0 / CC BY meshes in two categories, three human-like segmentations and
two algorithm ones per model), with each engine for real."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pytest

from conftest import DATASET, LAUNCHER, read_csv
from slurm_cluster import OneNodeSlurm

MEASURES = ["GCE", "LCE", "GCE_area", "LCE_area", "HD", "HD_missing", "HD_false_alarm", "RI", "CD"]
MODELS = ["blub_open", "hand", "human_woman", "penguin", "spot"]
RESULT_FILES = ["scores.csv", "summary.csv", "summary.tex", "summary.md", "failures.csv"]
STATS_FILES = ["stats.csv", "stats_summary.csv", "stats_summary.tex", "stats_summary.md"]


def region_score_records(program, mesh, files, folder):
    """What regionScore itself writes for the group `files` (copied under the
    names it reads): {(i, j): {measure: value text}}."""
    os.makedirs(folder / "in")
    os.makedirs(folder / "out")
    for i, path in enumerate(files):
        shutil.copy(path, folder / "in" / f"g_{i}.seg")
    subprocess.run([program, mesh, folder / "in", folder / "out", "g", str(len(files))], check=True)
    pairs = [(i, j) for i in range(len(files)) for j in range(i + 1, len(files))]
    records = {pair: {} for pair in pairs}
    layout = {"CE": (MEASURES[0:4], 1), "HD": (MEASURES[4:7], 2), "RI": (["RI"], 1), "CD": (["CD"], 1)}
    for ext, (names, step) in layout.items():
        lines = (folder / "out" / f"g.{ext}").read_text().splitlines()
        assert len(lines) == len(pairs) * step
        for p, pair in enumerate(pairs):
            records[pair].update(zip(names, lines[p * step].split("\t")))
    return records


def mesh_of(model):
    return os.path.join(DATASET, "meshes", f"{model}.off")


@pytest.fixture(scope="module")
def local_run(tool, tmp_path_factory):
    out = tmp_path_factory.mktemp("local")
    score = tool("score", DATASET, "--out", str(out), "--jobs", "4")
    assert score.returncode == 0, score.stderr
    stats = tool("stats", DATASET, "--out", str(out), "--jobs", "4")
    assert stats.returncode == 0, stats.stderr
    return out


def test_scores_are_the_values_regionScore_writes(local_run, region_score, tmp_path):
    rows = read_csv(local_run / "scores.csv")
    assert rows[0] == ["model", "category", "source", "reference", "pair", "measure", "value"]
    table = {(r[0], r[2], r[4], r[5]): r for r in rows[1:]}
    assert len(table) == len(rows) - 1
    # 5 models: 2 algorithms x 3 human files, and 3 human pairs, 9 measures each.
    assert len(rows) - 1 == 5 * (2 * 3 + 3) * 9
    categories = {"blub_open": "animal", "penguin": "animal", "spot": "animal",
                  "hand": "body", "human_woman": "body"}
    for model in MODELS:
        humans = [os.path.join(DATASET, "segs", "human", f"{model}_{k}.seg") for k in range(3)]
        expected = {}
        for source in ("sdf5", "sdf8"):
            scored = os.path.join(DATASET, "segs", source, f"{model}.seg")
            for k, human in enumerate(humans):
                values = region_score_records(region_score, mesh_of(model), [scored, human],
                                              tmp_path / f"{model}-{source}-{k}")[(0, 1)]
                for measure, value in values.items():
                    expected[(model, source, f"{model}.seg vs {model}_{k}.seg", measure)] = (f"{model}_{k}.seg", value)
        baseline = region_score_records(region_score, mesh_of(model), humans, tmp_path / f"{model}-human")
        for (i, j), values in baseline.items():
            for measure, value in values.items():
                expected[(model, "human", f"{model}_{i}.seg vs {model}_{j}.seg", measure)] = (f"{model}_{j}.seg", value)
        for key, (reference, value) in expected.items():
            assert table[key] == [key[0], categories[model], key[1], reference, key[2], key[3], value], key


def test_stats_are_the_values_regionStats_writes(local_run, region_stats, tmp_path):
    rows = read_csv(local_run / "stats.csv")
    assert rows[0] == ["model", "category", "source", "segmentation", "statistic", "item", "value"]
    for model, source, name in (("spot", "human", "spot_2.seg"), ("hand", "sdf8", "hand.seg")):
        folder = tmp_path / f"{model}-{source}"
        os.makedirs(folder / "in")
        os.makedirs(folder / "out")
        shutil.copy(os.path.join(DATASET, "segs", source, name), folder / "in" / "g_0.seg")
        finished = subprocess.run([region_stats, mesh_of(model), "-id", "g", "-nFilesIn", "1", "-dirIn",
                                   folder / "in", "-dirStat", folder / "out", "-area", "-numSegments", "-length"],
                                  capture_output=True)
        assert finished.returncode == 1  # regionStats' ordinary end
        expected = []
        for ext, names in ((".area", ["area"]), (".areaRatio", ["areaRatio"]),
                           (".nseg", ["segments", "segments_nontrivial"]),
                           (".length", ["length"]), (".lengthRatio", ["lengthRatio"])):
            for item, line in enumerate((folder / "out" / f"g{ext}").read_text().splitlines()):
                expected += [[name, str(item), value] for name, value in zip(names, line.split("\t"))]
        got = [r[4:] for r in rows[1:] if r[0] == model and r[2] == source and r[3] == name]
        assert got == expected


def test_summary_is_the_mean_over_models_of_per_model_means(local_run):
    rows = read_csv(local_run / "scores.csv")[1:]
    summary = {(r[0], r[1], r[2]): r for r in read_csv(local_run / "summary.csv")[1:]}
    for category, models in (("all", MODELS), ("body", ["hand", "human_woman"])):
        per_model = []
        for model in models:
            values = [float(r[6]) for r in rows if r[0] == model and r[2] == "sdf5" and r[5] == "RI"]
            assert len(values) == 3
            per_model.append(sum(values) / 3)
        mean = sum(per_model) / len(per_model)
        std = (sum((m - mean) ** 2 for m in per_model) / (len(per_model) - 1)) ** 0.5
        row = summary[(category, "sdf5", "RI")]
        assert row[3:5] == [str(len(models)), str(3 * len(models))]
        assert float(row[5]) == pytest.approx(mean, rel=1e-5)
        assert float(row[6]) == pytest.approx(std, rel=1e-5)
    # Sources in the tables: the algorithms, then the human baseline.
    assert [key[1] for key in summary if key[0] == "all" and key[2] == "GCE"] == ["sdf5", "sdf8", "human"]
    latex = (local_run / "summary.tex").read_text()
    for piece in (r"\toprule", r"\midrule", r"\bottomrule", r"Category & Source & GCE & LCE & GCE\_area"):
        assert piece in latex
    row = summary[("animal", "human", "HD_missing")]
    line = next(line for line in latex.splitlines() if line.startswith("animal & human & "))
    assert line.split(" & ")[2 + MEASURES.index("HD_missing")] == f"${float(row[5]):.3f} \\pm {float(row[6]):.3f}$"
    # RI is named for what it is in the tables' heads (in LaTeX with a math
    # minus), and keeps its short name in the CSV files.
    assert r" & HD\_false\_alarm & RI (1 $-$ Rand index, lower is better) & CD \\" in latex
    markdown = (local_run / "summary.md").read_text().splitlines()
    assert markdown[0] == "| Category | Source | " + " | ".join(MEASURES).replace(
        "RI", "RI (1 \u2212 Rand index, lower is better)") + " |"
    assert len(markdown) == 2 + 3 * 3  # all, animal, body; two algorithms and the humans each


def test_ratios_to_the_mean_stay_in_stats_csv_and_out_of_the_summaries(local_run):
    # A segment's area and a cut's length over its segmentation's mean
    # average to 1 in every segmentation: their summary would be 1 everywhere.
    rows = read_csv(local_run / "stats.csv")[1:]
    for name in ("areaRatio", "lengthRatio"):
        groups = {}
        for r in rows:
            if r[4] == name:
                groups.setdefault((r[0], r[2], r[3]), []).append(float(r[6]))
        assert len(groups) == 5 * (2 + 3)
        for values in groups.values():
            assert sum(values) / len(values) == pytest.approx(1, abs=1e-5)
    names = ["area", "segments", "segments_nontrivial", "length"]
    assert sorted({r[2] for r in read_csv(local_run / "stats_summary.csv")[1:]}) == sorted(names)
    assert (local_run / "stats_summary.md").read_text().splitlines()[0] == \
        "| Category | Source | " + " | ".join(names) + " |"
    assert not [f for f in os.listdir(local_run / "plots") if "Ratio" in f]


def test_plots_are_valid_png_and_pdf(local_run):
    for name in MEASURES + ["stats_segments", "stats_length"]:
        for kind in ("bars", "boxes"):
            stem = local_run / "plots" / f"{name}_{kind}"
            png = (stem.parent / (stem.name + ".png")).read_bytes()
            assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR", stem
            assert png[-12:-4] == b"\x00\x00\x00\x00IEND", stem
            pdf = (stem.parent / (stem.name + ".pdf")).read_bytes()
            assert pdf.startswith(b"%PDF-") and pdf.rstrip().endswith(b"%%EOF"), stem


def test_every_engine_gives_the_same_files(local_run, tool, slurm, tmp_path):
    for engine, extra in (("parallel", ["--jobs", "4"]), ("slurm", ["--array-size", "4", "--poll", "0.3"]),
                          ("slurm", ["--array-size", "3", "--wait"])):
        out = tmp_path / f"{engine}{len(extra)}"
        for command in ("score", "stats"):
            finished = tool(command, DATASET, "--out", str(out), "--engine", engine, "--no-plots", *extra,
                            env=slurm.environment)
            assert finished.returncode == 0, finished.stderr
            assert f"running {35 if command == 'score' else 25} on the {engine} engine" in finished.stderr
        for name in RESULT_FILES + STATS_FILES:
            assert filecmp.cmp(local_run / name, out / name, shallow=False), (engine, name)
    logs = os.listdir(out / "work" / "slurm" / "logs")
    assert len(logs) == 6  # three array elements for each command


def task_results(out):
    found = {}
    for folder, _, files in os.walk(out / "work" / "tasks"):
        if "result.json" in files:
            path = os.path.join(folder, "result.json")
            found[os.path.relpath(folder, out / "work" / "tasks")] = os.stat(path).st_mtime_ns
    return found


def test_a_rerun_runs_exactly_the_tasks_without_complete_results(local_run, tool, tmp_path):
    out = tmp_path / "out"
    shutil.copytree(local_run, out, symlinks=True)
    before = task_results(out)
    assert len(before) == 35 + 25
    removed = ["score/spot/sdf8/0-2", "score/hand/human/baseline", "stats/penguin/sdf5/0"]
    for task in removed[:2]:
        os.remove(out / "work" / "tasks" / task / "result.json")
    shutil.rmtree(out / "work" / "tasks" / removed[2])
    # A result cut short by a crash counts as missing too.
    truncated = out / "work" / "tasks" / "score" / "blub_open" / "sdf5" / "0-1" / "result.json"
    truncated.write_text(truncated.read_text()[:40])
    for command in ("score", "stats"):
        finished = tool(command, DATASET, "--out", str(out), "--no-plots")
        assert finished.returncode == 0, finished.stderr
    ran = sorted((out / "work" / "score-ran.txt").read_text().split() +
                 (out / "work" / "stats-ran.txt").read_text().split())
    assert ran == sorted(removed + ["score/blub_open/sdf5/0-1"])
    after = task_results(out)
    assert {task for task in after if after[task] != before.get(task)} == set(ran)
    for name in RESULT_FILES + STATS_FILES:
        assert filecmp.cmp(local_run / name, out / name, shallow=False), name


def test_a_changed_input_reruns_its_tasks(tool, dataset_copy, tmp_path):
    out = tmp_path / "out"
    assert tool("score", str(dataset_copy), "--out", str(out), "--no-plots").returncode == 0
    changed = dataset_copy / "segs" / "human" / "hand_1.seg"
    changed.write_text(changed.read_text())  # same ids, a new modification time
    os.utime(changed, ns=(0, 1_000_000_000))
    assert tool("score", str(dataset_copy), "--out", str(out), "--no-plots").returncode == 0
    ran = (out / "work" / "score-ran.txt").read_text().split()
    assert ran == ["score/hand/sdf5/0-1", "score/hand/sdf8/0-1", "score/hand/human/baseline"]


def test_failures_are_listed_and_the_other_models_complete(tool, dataset_copy, tmp_path):
    corrupt = dataset_copy / "segs" / "sdf5" / "hand.seg"
    corrupt.write_text("".join(corrupt.read_text().splitlines(keepends=True)[:100]))
    (dataset_copy / "segs" / "sdf8" / "spot.seg").unlink()
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out))
    assert finished.returncode == 1
    assert f"mora-dataset score: 4 failed (of 32 tasks); see {out}/failures.csv" in finished.stderr
    failures = read_csv(out / "failures.csv")
    assert failures[0] == ["command", "model", "category", "source", "files", "status", "message"]
    assert failures[1] == ["score", "spot", "animal", "sdf8", "", "",
                           "no segmentation of source 'sdf8' for this model"]
    for k, row in enumerate(failures[2:]):
        human = dataset_copy / "segs" / "human" / f"hand_{k}.seg"
        mesh = dataset_copy / "meshes" / "hand.off"
        assert row == ["score", "hand", "body", "sdf5", f"{corrupt} {human}", "1",
                       f"Input error!; Segment file {corrupt} holds 100 ids, but the mesh {mesh} has 1602 faces"]
    assert len(failures) == 5
    rows = read_csv(out / "scores.csv")[1:]
    assert len(rows) == (5 * 9 - 3 - 3) * 9
    assert not [r for r in rows if r[0] == "hand" and r[2] == "sdf5"]
    assert len([r for r in rows if r[0] == "hand" and r[2] == "sdf8"]) == 3 * 9
    assert os.path.isfile(out / "plots" / "RI_bars.png")

    # regionStats' failures land beside them; repairing the file and rerunning
    # clears the score failures and keeps the stats ones.
    finished = tool("stats", str(dataset_copy), "--out", str(out), "--no-plots")
    assert finished.returncode == 1
    stats_failures = [row for row in read_csv(out / "failures.csv")[1:] if row[0] == "stats"]
    mesh = dataset_copy / "meshes" / "hand.off"
    assert stats_failures == [
        ["stats", "spot", "animal", "sdf8", "", "", "no segmentation of source 'sdf8' for this model"],
        ["stats", "hand", "body", "sdf5", str(corrupt), "1",
         f"Input error!; Segment file {corrupt} holds 100 ids, but the mesh {mesh} has 1602 faces"]]
    shutil.copy(os.path.join(DATASET, "segs", "sdf5", "hand.seg"), corrupt)
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert finished.returncode == 1  # spot has no sdf8 segmentation still
    assert (out / "work" / "score-ran.txt").read_text().split() == [f"score/hand/sdf5/0-{k}" for k in range(3)]
    assert [row[0] for row in read_csv(out / "failures.csv")[1:]] == ["score", "stats", "stats"]


def test_a_manifest_gives_the_same_scores(local_run, tool, tmp_path):
    lines = ["model,mesh,source,segmentation,category"]
    categories = dict(row for row in read_csv(os.path.join(DATASET, "categories.csv"))[1:])
    for source in ("human", "sdf5", "sdf8"):
        for name in sorted(os.listdir(os.path.join(DATASET, "segs", source))):
            model = name[:-4] if source != "human" else name[:-6]
            # Paths relative to the manifest's folder.
            root = os.path.relpath(DATASET, tmp_path)
            lines.append(f"{model},{root}/meshes/{model}.off,{source},{root}/segs/{source}/{name},"
                         f"{categories[model]}")
    manifest = tmp_path / "manifest.csv"
    manifest.write_text("\n".join(lines) + "\n")
    out = tmp_path / "out"
    finished = tool("score", str(manifest), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    for name in RESULT_FILES:
        assert filecmp.cmp(local_run / name, out / name, shallow=False), name


@pytest.mark.parametrize("words, message", [
    (["score", "{data}/nowhere", "--out", "{out}"], "mora-dataset: error: no data set folder or manifest at {data}/nowhere"),
    (["score", "{data}", "--out", "{out}", "--human", "experts"],
     "mora-dataset: error: no segmentations of the reference source 'experts' in {data}"),
    (["score", "{data}", "--out", "{out}", "--measures", "CE,XX"],
     "mora-dataset score: error: --measures: choose from CE,HD,RI,CD,ARI,VI,NMI,FMI,IoU,semantic,BF, or all"),
    (["stats", "{data}", "--out", "{out}", "--statistics", "convexity"],
     "mora-dataset stats: error: --statistics: choose from area,numSegments,length,angle"),
    (["score", "{data}", "--out", "{out}", "--digits", "-1"], "mora-dataset score: error: --digits must be at least 0"),
    (["score", "{data}", "--out", "{out}", "--engine", "slurm", "--poll", "0"], "mora-dataset score: error: --poll must be more than 0 seconds"),
    # An empty --out (an unset variable) would be the working folder.
    (["score", "{data}", "--out", ""], "mora-dataset score: error: --out names no folder (an empty name)"),
    (["status", ""], "mora-dataset status: error: OUT names no folder (an empty name)"),
    (["collect", ""], "mora-dataset collect: error: OUT names no folder (an empty name)"),
    (["stats", "{data}", "--out", "{file}"], "mora-dataset: error: the output folder {file} is a file"),
    (["score", "{data}", "--out", "{file}/out"],
     "mora-dataset: error: cannot make the output folder {file}/out: Not a directory"),
])
def test_refused_command_lines(tool, tmp_path, words, message):
    fill = dict(data=DATASET, out=tmp_path / "out", file=tmp_path / "file")
    (tmp_path / "file").write_text("not a folder\n")
    finished = tool(*[word.format(**fill) for word in words], cwd=tmp_path)
    assert finished.returncode == 2
    assert message.format(**fill) + "\n" in finished.stderr, finished.stderr
    assert sorted(os.listdir(tmp_path)) == ["file"]


@pytest.mark.parametrize("row, column", [
    ("spot,meshes/spot.off,human", "segmentation"),  # a row cut short
    ("spot,,human,segs/human/spot_0.seg", "mesh"),
    (",meshes/spot.off,human,segs/human/spot_0.seg", "model"),
])
def test_a_manifest_row_without_a_value_is_refused(tool, tmp_path, row, column):
    manifest = tmp_path / "manifest.csv"
    manifest.write_text(f"model,mesh,source,segmentation\nspot,meshes/spot.off,human,segs/human/spot_1.seg\n{row}\n")
    finished = tool("score", str(manifest), "--out", str(tmp_path / "out"))
    assert finished.returncode == 2
    assert f"mora-dataset: error: {manifest} line 3: no {column}\n" in finished.stderr


@pytest.mark.parametrize("header, message", [
    ("model,mesh,source\n", "lacks the column(s) segmentation; its header reads model,mesh,source"),
    # Saved with semicolons or tabs, as spreadsheets of some locales do.
    ("Model;Mesh;Source;Segmentation\n", "lacks the column(s) model, mesh, source, segmentation; its header reads "
                                          "Model;Mesh;Source;Segmentation (columns are separated by commas)"),
    ("model\tmesh\tsource\tsegmentation\n", "lacks the column(s) model, mesh, source, segmentation; its header "
                                              "reads model\tmesh\tsource\tsegmentation (columns are separated by "
                                              "commas)"),
    ("", "is empty"),
])
def test_a_manifest_without_its_columns_is_refused(tool, tmp_path, header, message):
    manifest = tmp_path / "manifest.csv"
    manifest.write_text(header)
    finished = tool("score", str(manifest), "--out", str(tmp_path / "out"))
    assert finished.returncode == 2
    assert finished.stderr == f"mora-dataset: error: manifest {manifest} {message}\n"


@pytest.mark.parametrize("inside", ["segs/results", "meshes/results", "points", "segs"])
def test_an_output_folder_where_the_data_set_is_read_is_refused(tool, dataset_copy, inside):
    # A rerun would read it as a source of segmentations, meshes or points.
    out = dataset_copy / inside
    finished = tool("score", str(dataset_copy), "--out", str(out))
    assert finished.returncode == 2
    folder = inside.split("/")[0]
    assert finished.stderr.endswith(
        f"mora-dataset: error: the output folder {out} is in the data set's {folder}/ folder, where a rerun would "
        "read it as part of the data set\n"), finished.stderr
    assert not os.path.exists(out / "work")


def test_a_category_named_like_the_whole_data_set_is_refused(tool, tmp_path):
    # The summaries call the whole data set "all": a category of that name
    # would be merged into it.
    categories = tmp_path / "categories.csv"
    categories.write_text("model,category\nspot,all\nhand,body\n")
    finished = tool("score", DATASET, "--out", str(tmp_path / "out"), "--categories", str(categories))
    assert finished.returncode == 2
    assert (f"mora-dataset: error: {categories}: model spot has the category 'all', the name the summaries "
            "give the whole data set") in finished.stderr
    assert not (tmp_path / "out").exists()


def start_held_slurm_run(cluster, out, region_score, region_stats):
    """Starts a polled score run on the slurm engine whose job is held for an
    hour; returns the running process and the job ids once it is queued."""
    environment = dict(cluster.environment, MORA_REGIONSCORE=region_score, MORA_REGIONSTATS=region_stats)
    running = subprocess.Popen([sys.executable, LAUNCHER, "score", DATASET, "--out", str(out), "--engine", "slurm",
                                "--no-plots", "--no-progress", "--array-size", "5", "--poll", "0.2",
                                "--sbatch-arg=--begin=now+3600"],
                               env=environment, stderr=subprocess.PIPE, text=True)
    for _ in range(200):
        jobs = cluster.command("squeue", "-h", "-n", "mora-dataset", "-o", "%A").stdout.split()
        if jobs:
            break
        time.sleep(0.1)
    assert jobs, "the job was not submitted"
    return running, jobs


def test_a_cancelled_slurm_job_is_reported_and_resumed(local_run, tool, slurm, region_score, region_stats,
                                                       tmp_path):
    out = tmp_path / "out"
    # Held until an hour from now, the job is cancelled while it waits.
    running, jobs = start_held_slurm_run(slurm, out, region_score, region_stats)
    slurm.command("scancel", jobs[0])
    _, errors = running.communicate(timeout=120)
    assert running.returncode == 1
    assert "mora-dataset score: 35 failed (of 35 tasks)" in errors
    failures = read_csv(out / "failures.csv")[1:]
    assert len(failures) == 35
    log = out / "work" / "slurm" / "logs"
    assert failures[0][6] == f"no result from Slurm job {jobs[0]}_0 (state CANCELLED; log {log}/{jobs[0]}_0.out)"
    finished = tool("score", DATASET, "--out", str(out), "--engine", "slurm", "--no-plots", "--array-size", "5",
                    "--poll", "0.3", env=slurm.environment)
    assert finished.returncode == 0, finished.stderr
    for name in RESULT_FILES:
        assert filecmp.cmp(local_run / name, out / name, shallow=False), name


def test_a_job_the_controller_forgot_ends_the_polling(region_score, region_stats, tmp_path):
    # squeue refuses a job id it no longer knows (a job record purged after the
    # job ended, or a controller restarted on a cleared state): the job has
    # ended, and its tasks without a result are reported.
    # munged wants every folder above its socket open to all, as /tmp is.
    base = tempfile.mkdtemp(prefix="mora-slurm-")
    cluster = OneNodeSlurm(base)
    out = tmp_path / "out"
    running = None
    try:
        cluster.start()
        running, jobs = start_held_slurm_run(cluster, out, region_score, region_stats)
        cluster.restart_controller_forgetting_jobs()
        _, errors = running.communicate(timeout=30)
        assert running.returncode == 1
        assert "mora-dataset score: 35 failed (of 35 tasks)" in errors
        failures = read_csv(out / "failures.csv")[1:]
        log = out / "work" / "slurm" / "logs"
        assert failures[0][6] == f"no result from Slurm job {jobs[0]}_0 (state unknown; log {log}/{jobs[0]}_0.out)"
    finally:
        if running and running.poll() is None:
            running.kill()
            running.wait()
        cluster.stop()
        shutil.rmtree(base, ignore_errors=True)
