"""How mora-dataset reads a data set: the folder layouts, the names a segment
file may have, manifests and category files, on copies of the shipped data
set of tests/data/dataset run end to end through the command."""

import filecmp
import os
import shutil

import pytest

from conftest import DATASET, TEST_DATA, read_csv

RESULT_FILES = ["scores.csv", "summary.csv", "summary.tex", "summary.md", "failures.csv"]
CUBE = os.path.join(TEST_DATA, "cube.off")
CUBE_SEG = os.path.join(TEST_DATA, "cube_0.seg")
SUGGESTION = ("put each model's files in a folder of its own, segs/<source>/<model>/<k>.seg, "
              "or list them in a manifest\n")


def add_cube_model(root, name, human_files):
    """A 12-face model `name` beside the others, with its human files."""
    shutil.copy(CUBE, root / "meshes" / f"{name}.off")
    for relative in human_files:
        (root / "segs" / relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(CUBE_SEG, root / "segs" / relative)


def nest(root):
    """segs/<source>/<model>_<k>.seg and <model>.seg become
    segs/<source>/<model>/<k>.seg (the algorithms' one file is 0.seg)."""
    for source in os.listdir(root / "segs"):
        folder = root / "segs" / source
        for name in sorted(os.listdir(folder)):
            stem = name[:-4]
            model, k = (stem.rsplit("_", 1) if source == "human" else (stem, "0"))
            (folder / model).mkdir(exist_ok=True)
            os.rename(folder / name, folder / model / f"{k}.seg")


def spot_and_spot_1(root):
    # spot_1.seg is spot's second human file, and would be a file of spot_1;
    # spot_1_0.seg fits both as well.
    add_cube_model(root, "spot_1", ["human/spot_1_0.seg"])


def both_layouts(root):
    (root / "segs" / "human" / "spot").mkdir()
    shutil.copy(root / "segs" / "human" / "spot_0.seg", root / "segs" / "human" / "spot" / "0.seg")


@pytest.mark.parametrize("change, stderr", [
    (spot_and_spot_1, "mora-dataset: error: segment files whose names fit more than one model:\n"
                      "  segs/human/spot_1.seg: spot, spot_1\n"
                      "  segs/human/spot_1_0.seg: spot, spot_1\n" + SUGGESTION),
    (both_layouts, "mora-dataset: error: model spot has segment files both in segs/human/spot/ and beside it "
                   "in segs/human/: keep one of the two\n"),
], ids=["spot-and-spot_1", "both-layouts"])
def test_data_sets_whose_files_fit_no_one_model_are_refused(tool, dataset_copy, tmp_path, change, stderr):
    change(dataset_copy)
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out))
    assert (finished.returncode, finished.stderr) == (2, stderr)
    assert not out.exists()


def test_a_folder_per_model_gives_the_same_scores(tool, shipped_scores, dataset_copy, tmp_path):
    # The layout that the refusal above suggests: spot and spot_1 side by side.
    nest(dataset_copy)
    add_cube_model(dataset_copy, "spot_1", ["human/spot_1/0.seg", "human/spot_1/1.seg", "sdf5/spot_1/0.seg",
                                            "sdf8/spot_1/0.seg"])
    (dataset_copy / "categories.csv").write_text((dataset_copy / "categories.csv").read_text() + "spot_1,box\n")
    (dataset_copy / "segs" / "sdf5" / "chair").mkdir()
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    assert finished.stderr == (
        "mora-dataset: warning: segs/sdf5/chair/ is named after no model of meshes/; left out\n"
        "mora-dataset score: 40 tasks, 0 complete, running 40 on the local engine\n"
        f"mora-dataset report: {out}/report/index.html\n"
        f"mora-dataset score: all 40 tasks complete; results in {out}\n")
    # File names in the results are those of the folder per model.
    names = {}
    for source in ("human", "sdf5", "sdf8"):
        for name in os.listdir(os.path.join(DATASET, "segs", source)):
            stem = name[:-4]
            names[name] = f"{stem.rsplit('_', 1)[1]}.seg" if source == "human" else "0.seg"
    flat = [[r[0], r[1], r[2], names[r[3]], " vs ".join(names[n] for n in r[4].split(" vs ")), r[5], r[6]]
            for r in read_csv(shipped_scores / "scores.csv")[1:]]
    nested = read_csv(out / "scores.csv")[1:]
    assert [r for r in nested if r[0] != "spot_1"] == flat
    cube = [r for r in nested if r[0] == "spot_1"]
    assert len(cube) == 5 * 9
    assert {(r[1], r[2], r[3], r[4]) for r in cube} == {
        ("box", "sdf5", "0.seg", "0.seg vs 0.seg"), ("box", "sdf5", "1.seg", "0.seg vs 1.seg"),
        ("box", "sdf8", "0.seg", "0.seg vs 0.seg"), ("box", "sdf8", "1.seg", "0.seg vs 1.seg"),
        ("box", "human", "1.seg", "0.seg vs 1.seg")}


def manifest_text(base):
    lines = ["model,mesh,source,segmentation,category"]
    categories = dict(row for row in read_csv(os.path.join(DATASET, "categories.csv"))[1:])
    root = os.path.relpath(DATASET, base)
    for source in ("human", "sdf5", "sdf8"):
        for name in sorted(os.listdir(os.path.join(DATASET, "segs", source))):
            model = name[:-4] if source != "human" else name[:-6]
            lines.append(f"{model},{root}/meshes/{model}.off,{source},{root}/segs/{source}/{name},{categories[model]}")
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("form", ["manifest", "categories"])
def test_a_byte_order_mark_is_no_part_of_the_first_column(tool, shipped_scores, dataset_copy, tmp_path, form):
    if form == "manifest":
        given = tmp_path / "manifest.csv"
        given.write_text("\ufeff" + manifest_text(tmp_path), encoding="utf-8")
    else:
        given = dataset_copy
        categories = dataset_copy / "categories.csv"
        categories.write_text("\ufeff" + categories.read_text(), encoding="utf-8")
    out = tmp_path / "out"
    finished = tool("score", str(given), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    assert "warning" not in finished.stderr
    for name in RESULT_FILES:
        assert filecmp.cmp(shipped_scores / name, out / name, shallow=False), name


def test_a_manifest_in_another_encoding_is_refused(tool, tmp_path):
    manifest = tmp_path / "manifest.csv"
    manifest.write_bytes(manifest_text(tmp_path).replace("spot,", "sp\xf6t,", 1).encode("latin-1"))
    finished = tool("score", str(manifest), "--out", str(tmp_path / "out"))
    assert (finished.returncode, finished.stderr) == (
        2, f"mora-dataset: error: {manifest} is not UTF-8 text; save it as UTF-8\n")


def categories_fifo(root, tmp_path):
    os.remove(root / "categories.csv")
    os.mkfifo(root / "categories.csv")
    return [], f"{root}/categories.csv is a named pipe, not a regular file"


def categories_link_to_fifo(root, tmp_path):
    os.mkfifo(tmp_path / "pipe")
    os.remove(root / "categories.csv")
    os.symlink(tmp_path / "pipe", root / "categories.csv")
    return [], f"{root}/categories.csv is a link to {tmp_path}/pipe, a named pipe, not a regular file"


def categories_option_fifo(root, tmp_path):
    os.mkfifo(tmp_path / "pipe")
    return ["--categories", str(tmp_path / "pipe")], f"{tmp_path}/pipe is a named pipe, not a regular file"


def categories_dangling(root, tmp_path):
    os.remove(root / "categories.csv")
    os.symlink(tmp_path / "none.csv", root / "categories.csv")
    return [], f"cannot read {root}/categories.csv: No such file or directory"


def categories_option_missing(root, tmp_path):
    return ["--categories", str(tmp_path / "none.csv")], f"cannot read {tmp_path}/none.csv: No such file or directory"


def manifest_fifo(root, tmp_path):
    os.mkfifo(tmp_path / "manifest.csv")
    return None, f"{tmp_path}/manifest.csv is a named pipe, not a regular file"


@pytest.mark.parametrize("change", [categories_fifo, categories_link_to_fifo, categories_option_fifo,
                                    categories_dangling, categories_option_missing, manifest_fifo],
                         ids=lambda change: change.__name__)
def test_a_data_set_file_that_cannot_be_read_is_refused_at_once(tool, dataset_copy, tmp_path, change):
    """A category file or manifest that is a named pipe would block the run
    for ever, one that is missing ended it in a traceback."""
    extra, message = change(dataset_copy, tmp_path)
    given = [str(tmp_path / "manifest.csv")] if extra is None else [str(dataset_copy)] + extra
    finished = tool("score", *given, "--out", str(tmp_path / "out"), "--no-plots", timeout=60)
    assert (finished.returncode, finished.stdout, finished.stderr) == (2, "", f"mora-dataset: error: {message}\n")
    assert not (tmp_path / "out").exists()
