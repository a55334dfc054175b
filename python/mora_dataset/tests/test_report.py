"""The report of a score run (OUT/report/) in a real browser: Debian's
Chromium, headless, opens the pages from the file system. The pages load
with no console error and every picture; the tables sort; the models come
worst first and the best algorithm of each measure is marked; a model's 3D
view draws; without three.js the pages say so and keep their pictures. The
screenshots of the index and of a model page are kept as test artefacts."""

import csv
import math
import os
import re
import shutil

import pytest

import browser
from conftest import DATASET, read_csv

MODELS = ["blub_open", "hand", "human_woman", "penguin", "spot"]
ARTEFACTS = os.environ.get("MORA_TEST_ARTEFACTS")
SCORED = "CE,HD,RI,CD,ARI,IoU"


def built(variable, what):
    path = os.environ.get(variable, "")
    if not path or not os.path.isfile(path):
        # The test command says why it left the 3D view out.
        if variable == "MORA_THREEJS" and os.environ.get("MORA_REPORT_3D_LEFT_OUT"):
            pytest.skip(f"{what} is not part of this build: {os.environ['MORA_REPORT_3D_LEFT_OUT']}")
        pytest.skip(f"{what} is not part of this build ({variable} is empty)")
    return path


@pytest.fixture(scope="module")
def region_render():
    return built("MORA_REGIONRENDER", "regionRender")


@pytest.fixture(scope="module")
def run(tool, region_render, tmp_path_factory):
    """A score run of the shipped data set, with its report: the four
    measures of the default and similarities beside them."""
    out = tmp_path_factory.mktemp("report") / "out"
    finished = tool("score", DATASET, "--out", str(out), "--sort-by", "CD", "--measures", SCORED)
    assert finished.returncode == 0, finished.stderr
    assert f"mora-dataset report: {out}/report/index.html\n" in finished.stderr
    return out


@pytest.fixture(scope="module")
def chromium():
    lacking = browser.missing()
    if lacking:
        pytest.fail(f"the browser tests need {', '.join(lacking)} (Debian packages; the test command installs them)")
    opened = browser.Browser()
    yield opened
    opened.close()


def pages(out):
    report = out / "report"
    return [report / "index.html"] + [report / "models" / model / "index.html" for model in MODELS]


def images_loaded(chromium):
    return chromium.run("return Array.from(document.images).map(i => [i.getAttribute('src'), i.complete && "
                        "i.naturalWidth > 0])")


def test_every_page_opens_without_errors_with_every_picture(run, chromium):
    for page in pages(run):
        assert chromium.open(page) == [], page
        images = images_loaded(chromium)
        assert images, page
        assert [src for src, loaded in images if not loaded] == [], page
    # A model page: every segmentation, then each algorithm's disagreement.
    chromium.open(run / "report" / "models" / "spot" / "index.html")
    assert [src for src, _ in images_loaded(chromium)] == \
        ["seg0.png", "seg1.png", "seg2.png", "seg3.png", "seg4.png", "map3.png", "map4.png"]
    if ARTEFACTS:
        os.makedirs(ARTEFACTS, exist_ok=True)
        chromium.open(run / "report" / "index.html")
        chromium.screenshot(os.path.join(ARTEFACTS, "report-index.png"))
        chromium.open(run / "report" / "models" / "spot" / "index.html")
        chromium.screenshot(os.path.join(ARTEFACTS, "report-model.png"))


def test_the_report_holds_all_it_links(run):
    report = run / "report"
    for page in report.rglob("*.html"):
        text = page.read_text()
        for link in re.findall(r'(?:src|href)="([^"]+)"', text):
            assert "://" not in link and not link.startswith("/"), (page, link)
            assert (page.parent / link).resolve().is_file(), (page, link)


def cell_values(chromium, table, column):
    return chromium.run("return Array.from(arguments[0].tBodies[0].rows).map(r => "
                        "r.cells[arguments[1]].getAttribute('data-value') ?? r.cells[arguments[1]].textContent)",
                        table, column)


def test_sorting_a_column_reorders_the_rows(run, chromium):
    from selenium.webdriver.common.by import By

    chromium.open(run / "report" / "index.html")
    models = chromium.driver.find_element(By.CSS_SELECTOR, "table.models")
    names = lambda: [row.text.split()[0] for row in models.find_elements(By.CSS_SELECTOR, "tbody tr")]
    before = names()
    heads = models.find_elements(By.CSS_SELECTOR, "thead th")
    heads[0].click()
    assert names() == sorted(MODELS)
    heads[0].click()
    assert names() == sorted(MODELS, reverse=True)
    # A column of numbers sorts by value, both ways.
    heads[2].click()
    values = [float(v) for v in cell_values(chromium, models, 2)]
    assert values == sorted(values)
    heads[2].click()
    assert [float(v) for v in cell_values(chromium, models, 2)] == sorted(values, reverse=True)
    assert names() == before  # highest first: the report's own order
    summary = chromium.driver.find_element(By.CSS_SELECTOR, "table.summary")
    rows = lambda: [row.text.split()[0] for row in summary.find_elements(By.CSS_SELECTOR, "tbody tr")]
    assert rows() == ["sdf5", "sdf8", "human"]
    ri = [head.text for head in summary.find_elements(By.CSS_SELECTOR, "thead th")].index("RI")
    summary.find_elements(By.CSS_SELECTOR, "thead th")[ri].click()
    assert rows() == ["sdf5", "sdf8", "human"]   # 0.126, 0.193, 0.232
    summary.find_elements(By.CSS_SELECTOR, "thead th")[ri].click()
    assert rows() == ["human", "sdf8", "sdf5"]


def model_order(out, measure):
    """The models by the mean of the measure over the algorithms, each the
    mean over its pairs, worst first: the highest of a dissimilarity, the
    lowest of a similarity."""
    values = {}
    for row in read_csv(out / "scores.csv")[1:]:
        if row[5] == measure and row[2] != "human":
            values.setdefault(row[0], {}).setdefault(row[2], []).append(float(row[6]))
    mean = lambda xs: sum(xs) / len(xs)
    sign = 1 if measure in SIMILARITIES else -1
    return sorted(MODELS, key=lambda m: sign * mean([mean(v) for v in values[m].values()]))


SIMILARITIES = ("ARI", "ARI_area", "IoU_best", "IoU_best_area", "IoU_matched", "IoU_matched_area")


def test_models_come_worst_first_and_the_best_algorithm_is_marked(run, tool, chromium, tmp_path):
    from selenium.webdriver.common.by import By

    chromium.open(run / "report" / "index.html")
    models = chromium.driver.find_element(By.CSS_SELECTOR, "table.models")
    listed = lambda: [row.text.split()[0] for row in
                      chromium.driver.find_elements(By.CSS_SELECTOR, "table.models tbody tr")]
    assert listed() == model_order(run, "CD")
    body = chromium.driver.find_element(By.TAG_NAME, "body").text
    assert "worst first by CD" in body and "highest first" in body

    # Every head says which way is better; the best mean is the lowest of a
    # dissimilarity and the highest of a similarity.
    summary = read_csv(run / "summary.csv")[1:]
    for table in chromium.driver.find_elements(By.CSS_SELECTOR, "table.summary"):
        category = table.get_attribute("data-category")
        heads = table.find_elements(By.CSS_SELECTOR, "thead th")
        names = [head.text for head in heads]
        assert [head.get_attribute("data-better") for head in heads[2:]] == \
            ["higher" if name in SIMILARITIES else "lower" for name in names[2:]]
        arrows = [chromium.run("return getComputedStyle(arguments[0], '::before').content", head) for head in heads[2:]]
        assert arrows == ['"\u2191\u00a0"' if name in SIMILARITIES else '"\u2193\u00a0"' for name in names[2:]]
        for cell in table.find_elements(By.CSS_SELECTOR, "td.best"):
            row = cell.find_element(By.XPATH, "..")
            column = row.find_elements(By.TAG_NAME, "td").index(cell)
            measure, source = names[column], row.text.split()[0]
            means = {r[1]: float(r[5]) for r in summary if r[0] == category and r[2] == measure and r[1] != "human"}
            best = max if measure in SIMILARITIES else min
            assert means[source] == best(means.values()), (category, measure)
        marked = len(table.find_elements(By.CSS_SELECTOR, "td.best"))
        assert marked == len(names) - 2, category  # one per measure
    assert "ARI" in names and "IoU_matched_area" in names

    # By a similarity, the lowest come first.
    out = tmp_path / "out"
    shutil.copytree(run, out, symlinks=True, ignore=shutil.ignore_patterns("report"))
    finished = tool("report", str(out), "--sort-by", "IoU_matched")
    assert finished.returncode == 0, finished.stderr
    assert chromium.open(out / "report" / "index.html") == []
    assert listed() == model_order(out, "IoU_matched")
    assert listed() != model_order(out, "CD")
    body = chromium.driver.find_element(By.TAG_NAME, "body").text
    assert "worst first by IoU_matched" in body and "lowest first" in body


def canvas_pixels(chromium):
    """The pixels of the 3D view's canvas that are not the white background."""
    return chromium.run("""
        const canvas = document.querySelector('#view3d canvas');
        const copy = document.createElement('canvas');
        copy.width = canvas.width; copy.height = canvas.height;
        const context = copy.getContext('2d');
        context.drawImage(canvas, 0, 0);
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        let drawn = 0;
        for (let i = 0; i < data.length; i += 4)
            if (data[i] < 250 || data[i + 1] < 250 || data[i + 2] < 250) drawn++;
        return drawn;""")


def test_the_3d_view_draws_the_model_and_switches_segmentations(run, chromium):
    built("MORA_THREEJS", "three.js (the report's 3D view)")
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select

    assert (run / "report" / "three" / "three.min.js").is_file()
    assert (run / "report" / "three" / "LICENSE").read_text().startswith("The MIT License")
    assert chromium.open(run / "report" / "models" / "hand" / "index.html") == []
    view = chromium.driver.find_element(By.ID, "view3d")
    assert view.get_attribute("data-drawn") == "1"
    drawn = canvas_pixels(chromium)
    assert drawn > 640 * 480 // 20
    picture = chromium.run("return document.querySelector('#view3d canvas').toDataURL()")
    chooser = Select(view.find_element(By.TAG_NAME, "select"))
    assert [option.text for option in chooser.options] == \
        ["human: hand_0.seg", "human: hand_1.seg", "human: hand_2.seg", "sdf5: hand.seg", "sdf8: hand.seg"]
    chooser.select_by_index(4)
    assert chromium.run("return document.querySelector('#view3d canvas').toDataURL()") != picture
    assert canvas_pixels(chromium) == drawn   # the same faces, in other colours
    assert chromium.errors() == []
    assert "three.js 0.149.0 (MIT licence" in chromium.driver.find_element(By.TAG_NAME, "footer").text


def test_without_threejs_the_pages_say_so_and_keep_their_pictures(run, tool, chromium, tmp_path):
    from selenium.webdriver.common.by import By

    out = tmp_path / "out"
    shutil.copytree(run, out, symlinks=True, ignore=shutil.ignore_patterns("report"))
    finished = tool("report", str(out), env=dict(os.environ, MORA_THREEJS=""))
    assert finished.returncode == 0, finished.stderr
    assert "mora-dataset: warning: the report has no 3D views: three.js was not installed with mora-dataset\n" \
        in finished.stderr
    assert not (out / "report" / "three").exists()
    page = out / "report" / "models" / "penguin" / "index.html"
    assert chromium.open(page) == []
    assert all(loaded for _, loaded in images_loaded(chromium))
    note = chromium.driver.find_element(By.CSS_SELECTOR, "#view3d .view-note")
    assert note.is_displayed()
    assert note.text.startswith("The 3D view needs three.js, which was not installed with mora-dataset")
    assert "three.min.js" not in page.read_text()


def test_report_command_messages_and_statuses(tool, run, tmp_path, dataset_copy):
    empty = tmp_path / "empty"
    empty.mkdir()
    finished = tool("report", str(empty))
    assert (finished.returncode, finished.stderr) == (
        2, f"mora-dataset: error: no score run in {empty} (run mora-dataset score with --out {empty} first)\n")
    finished = tool("report", str(run), "--sort-by", "XX")
    assert finished.returncode == 2 and "--sort-by: choose from GCE,LCE" in finished.stderr
    # A measure the run did not score: an error, before anything is written.
    finished = tool("report", str(run), "--sort-by", "NMI")
    assert (finished.returncode, finished.stderr) == (
        2, f"mora-dataset: error: the score run in {run} has no NMI scores (it has GCE,LCE,GCE_area,LCE_area,HD,"
           "HD_missing,HD_false_alarm,RI,CD,ARI,ARI_area,IoU_best,IoU_best_area,IoU_matched,IoU_matched_area); "
           "score it with the measure, or choose another --sort-by\n")
    finished = tool("score", DATASET, "--out", str(tmp_path / "unsorted"), "--measures", "RI,CD", "--sort-by", "ARI")
    assert finished.returncode == 2
    assert "--sort-by ARI: not one of the measures scored (RI,CD); add it to --measures" in finished.stderr
    assert not (tmp_path / "unsorted").exists()

    # --no-report writes none; without regionRender the report has no
    # pictures, which a warning says.
    out = tmp_path / "out"
    finished = tool("score", DATASET, "--out", str(out), "--no-report", "--measures", "RI", "--no-plots")
    assert finished.returncode == 0 and not (out / "report").exists()
    finished = tool("report", str(out), env=dict(os.environ, MORA_REGIONRENDER=str(tmp_path / "none")))
    assert finished.returncode == 0
    assert "mora-dataset: warning: the report has no pictures: cannot find the program regionRender" in finished.stderr
    assert "no pictures: regionRender was not found" in (out / "report" / "index.html").read_text()

    # A segment file that cannot be drawn: its scores fail and its pictures
    # are problems of the report, which failures.csv leaves to the tasks.
    broken = dataset_copy / "segs" / "sdf8" / "hand.seg"
    broken.write_text("".join(f"{k % 3}\n" for k in range(1000)))
    out = tmp_path / "broken"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert finished.returncode == 1
    assert finished.stderr.splitlines()[-2:] == [
        f"mora-dataset report: {out}/report/index.html (2 problems, listed there)",
        f"mora-dataset score: 3 failed (of 35 tasks); see {out}/failures.csv"]
    assert not [row for row in read_csv(out / "failures.csv") if row[6].startswith("report: ")]
    why = f"Segment file {broken} holds 1000 ids, but the mesh {dataset_copy / 'meshes' / 'hand.off'} has 1602 faces"
    text = (out / "report" / "models" / "hand" / "index.html").read_text()
    assert f"<li>no picture of sdf8: hand.seg: {why}</li><li>no disagreement map of sdf8: hand.seg: {why}</li>" in text
    assert '<option value="3">sdf5: hand.seg</option></select>' in text  # the 3D view leaves sdf8 out


def captions(chromium, page):
    from selenium.webdriver.common.by import By

    assert chromium.open(page) == [], page
    assert all(loaded for _, loaded in images_loaded(chromium)), page
    return [caption.text for caption in chromium.driver.find_elements(By.TAG_NAME, "figcaption")]


def test_labels_carried_onto_the_model_mesh_are_drawn_there(tool, run, chromium, dataset_copy, tmp_path):
    import numpy as np
    from test_other_meshes import read_off, sample_points, subdivide, write_off, write_ply_points, write_seg

    # sdf5's spot on a subdivided copy of its mesh (carried back, its labels
    # are the shipped ones), sdf8's spot as labelled points, and sdf8's hand
    # as a point file without labels, whose transfer fails.
    vertices, faces = read_off(DATASET + "/meshes/spot.off")
    (dataset_copy / "meshes" / "sdf5").mkdir()
    fine, fine_faces = subdivide(vertices, faces)
    write_off(dataset_copy / "meshes" / "sdf5" / "spot.off", fine, fine_faces)
    write_seg(dataset_copy / "segs" / "sdf5" / "spot.seg",
              np.repeat(np.loadtxt(DATASET + "/segs/sdf5/spot.seg", dtype=np.int64), 4))
    points = dataset_copy / "points" / "sdf8"
    points.mkdir(parents=True)
    for model in ("spot", "hand"):
        os.remove(dataset_copy / "segs" / "sdf8" / f"{model}.seg")
    where, face = sample_points(vertices, faces, 8 * len(faces), seed=5)
    write_ply_points(points / "spot.ply", where, np.loadtxt(DATASET + "/segs/sdf8/spot.seg", dtype=np.int64)[face])
    (points / "hand.ply").write_text("ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
                                     "property float y\nproperty float z\nend_header\n0 0 0\n")
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots", "--sort-by", "CD",
                    "--measures", SCORED)
    assert finished.returncode == 1, finished.stderr
    assert f"mora-dataset report: {out}/report/index.html (2 problems, listed there)\n" in finished.stderr
    assert not [row for row in read_csv(out / "failures.csv") if row[6].startswith("report: ")]

    # The page names the data set's files; the carried labels are drawn on
    # the model's mesh: sdf5's are the shipped ones, and so are its pictures
    # and scores.
    spot = out / "report" / "models" / "spot"
    ours, shipped = captions(chromium, spot / "index.html"), captions(chromium, run / "report/models/spot/index.html")
    assert ours[3].split("\n")[:2] == ["sdf5: spot.seg", "carried from its own mesh"]
    assert ours[3].split("\n")[2] == shipped[3].split("\n")[1]
    assert ours[4].split("\n")[:2] == ["sdf8: spot.ply", "carried from labelled points"]
    for name in ("seg3.png", "map3.png"):
        assert (spot / name).read_bytes() == (run / "report/models/spot" / name).read_bytes(), name
    assert ">sdf8: spot.ply</option>" in (spot / "index.html").read_text()
    hand = (out / "report" / "models" / "hand" / "index.html").read_text()
    why = f"the labels of {points}/hand.ply were not carried onto the model&#x27;s mesh (see failures.csv)"
    assert f"<li>no picture of sdf8: hand.ply: {why}</li><li>no disagreement map of sdf8: hand.ply: {why}</li>" in hand

    # The report command reads the same from the run's task file.
    pictures = {name: (spot / name).read_bytes() for name in ("seg4.png", "map4.png")}
    again = tool("report", str(out))
    assert again.returncode == 1, again.stderr
    assert (out / "report" / "models" / "hand" / "index.html").read_text() == hand
    assert {name: (spot / name).read_bytes() for name in pictures} == pictures
