"""The report of a score run: OUT/report/, one folder of HTML pages that a
browser opens from the file system, with no network.

index.html holds the summary tables (one per category, sorted by a click on
a column's head, the best algorithm of every measure marked), the plots, and
the models, worst first for the chosen measure, each linked to a page of its
own: every segmentation of the model drawn by regionRender, the human ones
beside the algorithms', the disagreement map of every algorithm file with
the first human file, the scores of every pair, and an interactive 3D view
(three.js, when it was installed with mora-dataset; without it the page says
so and shows the rest).

The report is made from what the run left in OUT (work/score-tasks.json,
scores.csv, summary.csv, plots/) and written as OUT/report.part, which then
replaces OUT/report whole.
"""

import base64
import concurrent.futures
import csv
import html
import json
import math
import multiprocessing
import os
import shutil
import subprocess
import sys

from mora_dataset import programs, report, tasks as tasklist

REPORT = "report"
WEB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web")
# The pictures: one view from the corner +x +y +z, boundaries drawn.
PICTURE_SIZE = "320x240"
THREE_LICENCE = "MIT"


class ReportError(Exception):
    """A folder that holds no score run to report."""


def find_threejs():
    """three.min.js and its folder (LICENSE, VERSION beside it): $MORA_THREEJS,
    else share/mora/three of the installed tree; None when there is none."""
    candidates = []
    if os.environ.get("MORA_THREEJS") is not None:
        candidates.append(os.environ["MORA_THREEJS"])
    else:
        share = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        candidates.append(os.path.join(share, "three", "three.min.js"))
    for path in candidates:
        if path and os.path.isfile(path):
            return path
    return None


def threejs_version(path):
    try:
        with open(os.path.join(os.path.dirname(path), "VERSION")) as stream:
            return stream.read().strip()
    except OSError:
        return "of unknown version"


class Segmentation:
    """One segment file of a model: its source, the file drawn (its labels
    on the model's mesh: the data set's file, or the labels a transfer
    carried onto the mesh), the data set's file, where its picture goes, and
    whether it is a human one. `carried`: "mesh" or "points" when the labels
    were carried from the algorithm's own mesh or from labelled points."""

    def __init__(self, index, source, path, human, shown=None, carried=None):
        self.index, self.source, self.path, self.human = index, source, path, human
        self.shown, self.carried = shown or path, carried
        self.name = os.path.basename(self.shown)
        self.label = f"{source}: {self.name}"
        self.picture = f"seg{index}.png"
        self.map = None if human else f"map{index}.png"
        self.share = None
        self.drawn = self.mapped = False  # the picture and the map were drawn


class Model:
    def __init__(self, name, category, mesh):
        self.name, self.category, self.mesh = name, category, mesh
        self.folder = tasklist.safe_name(name)
        self.segmentations = []
        self.pairs = {}   # (source, scored name, reference name) -> {measure: value}
        self.order_value = math.nan
        self.viewed = []  # the positions of the segmentations its 3D view holds

    def humans(self):
        return [s for s in self.segmentations if s.human]

    def algorithms(self):
        return [s for s in self.segmentations if not s.human]


def read_run(out, run=None, dataset=None):
    """The models of the run in OUT, in the order of its tasks, with their
    segmentations and scores; the human source's name; the data set. The
    tasks and human source are `run` when given, else those of OUT's task
    file."""
    task_file = os.path.join(out, "work", "score-tasks.json")
    if (run is None and not os.path.isfile(task_file)) or not os.path.isfile(os.path.join(out, "scores.csv")):
        raise ReportError(f"no score run in {out} (run mora-dataset score with --out {out} first)")
    if run is None:
        with open(task_file) as stream:
            data = json.load(stream)
    else:
        data = dict(tasks=run[0], human=run[1], dataset=dataset)
    human = data.get("human", "human")
    models, humans, algorithms = {}, {}, {}
    for task in data["tasks"]:
        if task["kind"] != "score":
            continue  # a transfer: the score tasks name the labels it carries
        model = models.setdefault(task["model"], Model(task["model"], task["category"], task["mesh"]))
        if task["source"] == human:
            humans[model.name] = list(task["files"])
            continue
        (scored, reference), shown = task["files"], tasklist.shown_files(task)[0]
        humans.setdefault(model.name, [])
        if reference not in humans[model.name]:
            humans[model.name].append(reference)
        files = algorithms.setdefault(model.name, {}).setdefault(task["source"], {})
        if scored not in files:
            carried = [transfer["carry"]["from"] for transfer in task.get("after", ())
                       if transfer.get("output") == scored]
            files[scored] = (shown, (carried or [None])[0])
    for model in models.values():
        for path in humans.get(model.name, []):
            model.segmentations.append(Segmentation(len(model.segmentations), human, path, True))
        for source, files in algorithms.get(model.name, {}).items():
            for path, (shown, carried) in files.items():
                model.segmentations.append(Segmentation(len(model.segmentations), source, path, False, shown,
                                                        carried))
    with open(os.path.join(out, "scores.csv"), newline="") as stream:
        reader = csv.reader(stream)
        next(reader, None)
        for name, _, source, reference, pair, measure, value in reader:
            if name in models:
                scored = pair.split(" vs ")[0]
                models[name].pairs.setdefault((source, scored, reference), {})[measure] = float(value)
    summary = []
    path = os.path.join(out, "summary.csv")
    if os.path.isfile(path):
        with open(path, newline="") as stream:
            reader = csv.reader(stream)
            next(reader, None)
            summary = [row for row in reader]
    return list(models.values()), human, data.get("dataset", ""), summary


def mean(values):
    values = [v for v in values if not math.isnan(v)]
    return sum(values) / len(values) if values else math.nan


def source_value(model, source, measure):
    """The model's mean of the measure over the pairs of the source."""
    return mean([values[measure] for (s, _, _), values in model.pairs.items() if s == source and measure in values])


def render_jobs(models, folder, scratch):
    """The regionRender lines of the models' pictures: every segmentation in
    its colours (with a PLY file whose face colours the 3D view takes), and
    every algorithm file's disagreement with the first human file. A picture
    whose files are not all regular files (a pipe would keep regionRender
    waiting for ever) is left out: the reason, by picture path."""
    lines, skipped = [], {}

    def add(model, words, inputs):
        why = tasklist.irregular_input(dict(mesh=model.mesh, files=inputs))
        uncarried = [s for s in model.segmentations if s.carried and s.path in inputs and not os.path.isfile(s.path)]
        if uncarried:
            why = f"the labels of {uncarried[0].shown} were not carried onto the model's mesh (see failures.csv)"
        if any(character in word for word in words for character in "\t\n\r"):
            why = "a file name holds a tab or a line break, which a list of regionRender runs cannot"
        if why:
            skipped[words[2]] = why
        else:
            lines.append((model, words))

    for model in models:
        pictures = os.path.join(folder, "models", model.folder)
        os.makedirs(pictures, exist_ok=True)
        humans = model.humans()
        for s in model.segmentations:
            add(model, [model.mesh, s.path, os.path.join(pictures, s.picture), "-cuts",
                        "-ply", os.path.join(scratch, f"{model.folder}-{s.index}.ply")], [s.path])
            if not s.human and humans:
                add(model, [model.mesh, humans[0].path, os.path.join(pictures, s.map), "-compare", s.path],
                    [humans[0].path, s.path])
    return lines, skipped


def run_render(region_render, lines, list_path):
    """Runs regionRender over the lines; returns the shares it printed, by
    picture, and its messages."""
    with open(list_path, "w") as stream:
        for _, words in lines:
            stream.write("\t".join(words) + "\n")
    finished = subprocess.run([region_render, "-jobs", list_path, "-views", "1", "-size", PICTURE_SIZE],
                              capture_output=True, text=True, env=dict(os.environ, MORA_THREADS="1"))
    shares = {}
    for line in finished.stdout.splitlines():
        share, _, picture = line.partition("\t")
        if picture:
            shares[picture] = float(share)
    return shares, finished.stderr


PLY_FACE = None


def read_ply(path):
    """Vertices, faces, face colours and segment ids of a PLY file
    regionRender wrote."""
    import numpy

    global PLY_FACE
    if PLY_FACE is None:
        PLY_FACE = numpy.dtype([("n", "u1"), ("corners", "<i4", 3), ("rgb", "u1", 3), ("id", "<i4")])
    with open(path, "rb") as stream:
        data = stream.read()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    header = data[:end].decode("ascii").split("\n")
    nvertices = int(next(line for line in header if line.startswith("element vertex")).split()[2])
    nfaces = int(next(line for line in header if line.startswith("element face")).split()[2])
    vertices = numpy.frombuffer(data, dtype="<f4", count=3 * nvertices, offset=end)
    faces = numpy.frombuffer(data, dtype=PLY_FACE, count=nfaces, offset=end + 12 * nvertices)
    return vertices, faces["corners"], faces["rgb"], faces["id"]


def packed(values):
    """The smallest unsigned type that holds the values, and their base64."""
    import numpy

    largest = int(values.max()) if values.size else 0
    kind = "u8" if largest < 1 << 8 else "u16" if largest < 1 << 16 else "u32"
    array = values.astype({"u8": "u1", "u16": "<u2", "u32": "<u4"}[kind])
    return kind, base64.b64encode(array.tobytes()).decode()


def write_view_data(model, folder, scratch):
    """models/<model>/view.js: the model's geometry and, for every
    segmentation regionRender wrote a PLY file of, its faces' colours as a
    palette (a colour per segment) and each face's place in it (the PLY files
    are removed). The positions of the segmentations it holds; none, and no
    file, when there is no PLY file."""
    import numpy

    geometry, segmentations, held = None, [], []
    for s in model.segmentations:
        path = os.path.join(scratch, f"{model.folder}-{s.index}.ply")
        if not os.path.isfile(path):
            continue
        vertices, faces, rgb, ids = read_ply(path)
        if geometry is None:
            kind, text = packed(faces.reshape(-1))
            geometry = {"vertices": base64.b64encode(vertices.astype("<f4").tobytes()).decode(),
                        "faces": text, "faceType": kind}
        # Every face of a segment has the segment's colour.
        _, first, place = numpy.unique(ids, return_index=True, return_inverse=True)
        kind, text = packed(place)
        segmentations.append({"name": s.label, "palette": rgb[first].tolist(), "colours": text, "colourType": kind})
        held.append(s.index)
        os.remove(path)
    if geometry is None:
        return []
    data = dict(geometry, segmentations=segmentations)
    with open(os.path.join(folder, "models", model.folder, "view.js"), "w") as stream:
        stream.write("window.moraViewData = " + json.dumps(data, separators=(",", ":")) + ";\n")
    return held


def draw_chunk(chunk, folder, scratch, region_render, k):
    """The pictures and 3D data of a chunk of models, in one regionRender
    run: the problems, as (model, text, files drawn) triples, the shares of
    the maps, and the segmentations each model's 3D view holds."""
    lines, skipped = render_jobs(chunk, folder, scratch)
    shares, messages = run_render(region_render, lines, os.path.join(scratch, f"list{k}.txt")) if lines else ({}, "")
    problems, views = [], {}
    for model in chunk:
        pictures = os.path.join(folder, "models", model.folder)
        for s in model.segmentations:
            picture = os.path.join(pictures, s.picture)
            if not os.path.isfile(picture):
                why = skipped.get(picture) or message_about(messages, [s.path])
                problems.append((model.name, f"no picture of {s.label}: {why}", [model.mesh, s.shown]))
            mapped = s.map and os.path.join(pictures, s.map)
            if mapped and not os.path.isfile(mapped):
                files = [model.humans()[0].path, s.path]
                why = skipped.get(mapped) or message_about(messages, files)
                problems.append((model.name, f"no disagreement map of {s.label}: {why}",
                                 [model.mesh, model.humans()[0].path, s.shown]))
        views[model.name] = write_view_data(model, folder, scratch)
    return problems, shares, views


def draw_pictures(models, folder, region_render, jobs, progress):
    """All the models' pictures and 3D data, the models spread over `jobs`
    processes, each running regionRender over a chunk of them at a time;
    the problems, as (model, text, files drawn) triples."""
    scratch = os.path.join(folder, "work")
    os.makedirs(scratch, exist_ok=True)
    # Chunks of models in order, a few per job, so that big and small
    # models even out.
    count = max(1, min(len(models), jobs * 4))
    chunks = [models[k::count] for k in range(count)]
    problems, shares, views = [], {}, {}
    finished = 0
    context = multiprocessing.get_context("spawn" if sys.platform == "darwin" else "fork")
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs, mp_context=context) as pool:
        futures = [pool.submit(draw_chunk, chunk, folder, scratch, region_render, k) for k, chunk in enumerate(chunks)]
        for k, future in enumerate(futures):
            found, drawn, held = future.result()
            problems += found
            shares.update(drawn)
            views.update(held)
            finished += len(chunks[k])
            if progress:
                # In place on the terminal.
                sys.stderr.write(f"\rmora-dataset report: {finished} of {len(models)} models drawn\x1b[K")
                sys.stderr.flush()
    if progress:
        sys.stderr.write("\n")
    for model in models:
        pictures = os.path.join(folder, "models", model.folder)
        model.viewed = views.get(model.name, [])
        for s in model.segmentations:
            s.share = shares.get(os.path.join(pictures, s.map)) if s.map else None
            s.drawn = os.path.isfile(os.path.join(pictures, s.picture))
            s.mapped = bool(s.map) and os.path.isfile(os.path.join(pictures, s.map))
    shutil.rmtree(scratch, ignore_errors=True)
    return problems


def message_about(messages, paths):
    """regionRender's lines about the files, once each."""
    lines = list(dict.fromkeys(line for line in messages.splitlines() if any(path in line for path in paths)))
    return "; ".join(lines) if lines else (messages.strip().splitlines() or ["regionRender drew nothing"])[-1]


def escape(text):
    return html.escape(str(text), quote=True)


def number_cell(value, best=False, digits=4):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return '<td data-value=""></td>'
    css = ' class="best" title="the best of the algorithms"' if best else ""
    return f'<td data-value="{value!r}"{css}>{report.unsigned_zero(f"{value:.{digits}f}")}</td>'


def page(title, body, depth, threejs=False):
    up = "../" * depth
    scripts = (f'<script src="{up}three/three.min.js"></script>\n' if threejs else "") + \
        f'<script src="{up}report.js"></script>\n'
    return (f"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>{escape(title)}</title>\n"
            f"<link rel=\"stylesheet\" href=\"{up}report.css\">\n{scripts}</head>\n<body>\n{body}</body>\n</html>\n")


def measure_head(measure):
    """A column head naming a measure; the page's style marks which way is
    better (an arrow before the name)."""
    better = "higher" if measure in programs.HIGHER_IS_BETTER else "lower"
    # Long names may break after an underscore, so that many columns fit.
    name = escape(measure).replace("_", "_<wbr>")
    return f'<th data-better="{better}" title="{better} is better">{name}</th>'


DIRECTIONS = ("\u2193 marks a dissimilarity, lower is better (0 for identical segmentations), \u2191 a similarity, "
              "higher is better (1 for identical segmentations).")


def summary_tables(summary, human):
    """One sortable table per category: a row per source, a column per
    measure, the algorithms' best mean of each measure marked (the lowest
    of a dissimilarity, the highest of a similarity)."""
    measures = [m for m in programs.MEASURES if any(row[2] == m for row in summary)]
    parts = []
    categories = []
    for row in summary:
        if row[0] not in categories:
            categories.append(row[0])
    for category in categories:
        rows = [row for row in summary if row[0] == category]
        sources = []
        for row in rows:
            if row[1] not in sources:
                sources.append(row[1])
        cell = {(row[1], row[2]): row for row in rows}
        best = {}
        for measure in measures:
            values = [(float(cell[(s, measure)][5]), s) for s in sources
                      if s != human and (s, measure) in cell and cell[(s, measure)][5]]
            if values:
                best[measure] = (max if measure in programs.HIGHER_IS_BETTER else min)(values)[1]
        heading = "the whole data set" if category == report.ALL else f"category {category}"
        lines = [f"<h3>{escape(heading)}</h3>",
                 f'<table class="sortable summary" data-category="{escape(category)}">',
                 "<thead><tr><th class=\"text\">source</th><th>models</th>" +
                 "".join(measure_head(m) for m in measures) + "</tr></thead>", "<tbody>"]
        for source in sources:
            models = next((cell[(source, m)][3] for m in measures if (source, m) in cell), "")
            css = ' class="baseline"' if source == human else ""
            tds = []
            for measure in measures:
                row = cell.get((source, measure))
                if not row or not row[5]:
                    tds.append('<td data-value=""></td>')
                    continue
                value, std = float(row[5]), row[6]
                # The deviation under the mean, so that many columns fit.
                spread = f'<span class="std">± {report.unsigned_zero(f"{float(std):.3f}")}</span>' if std else ""
                mark = ' class="best" title="the best of the algorithms"' if best.get(measure) == source else ""
                tds.append(f'<td data-value="{value!r}"{mark}>{report.unsigned_zero(f"{value:.3f}")}{spread}</td>')
            lines.append(f'<tr{css}><td class="text">{escape(source)}</td><td data-value="{escape(models)}">'
                         f'{escape(models)}</td>' + "".join(tds) + "</tr>")
        lines += ["</tbody>", "</table>"]
        parts.append('<div class="wide">' + "\n".join(lines) + "</div>")
    return "\n".join(parts), measures


def index_page(models, human, dataset, summary, plots, measure, problems, three):
    tables, measures = summary_tables(summary, human)
    sources = []
    for model in models:
        for s in model.algorithms():
            if s.source not in sources:
                sources.append(s.source)
    body = ["<h1>mora-dataset report</h1>",
            f'<p class="note">{len(models)} models of {escape(dataset) if dataset else "the data set"}; '
            f'algorithms: {escape(", ".join(sources)) or "none"}; human segmentations: {escape(human)}. '
            f"{DIRECTIONS} Means weigh every model alike, ± the standard deviation over the models.</p>",
            "<h2>Summary</h2>",
            "<p class=\"note\">Click a column's head to sort by it. The best algorithm of each measure is marked; "
            f"the {escape(human)} row is the human segmentations against each other.</p>",
            tables or "<p>No scores.</p>"]
    first = "lowest" if measure in programs.HIGHER_IS_BETTER else "highest"
    body += [f"<h2>Models, worst first by {escape(measure)}</h2>",
             f"<p class=\"note\">Each model's {escape(measure)}: the mean over its pairs of each source; the models "
             f"are listed by the mean over the algorithms, {first} first. Click a model for its page.</p>",
             '<div class="wide"><table class="sortable models">',
             "<thead><tr><th class=\"text\">model</th><th class=\"text\">category</th>" +
             f"<th>algorithms' {escape(measure)}</th>" +
             "".join(f"<th>{escape(s)}</th>" for s in sources + [human]) + "</tr></thead>", "<tbody>"]
    for model in models:
        body.append(f'<tr><td class="text"><a href="models/{escape(model.folder)}/index.html">{escape(model.name)}'
                    f'</a></td><td class="text">{escape(model.category)}</td>' + number_cell(model.order_value) +
                    "".join(number_cell(source_value(model, s, measure)) for s in sources + [human]) + "</tr>")
    body += ["</tbody>", "</table></div>"]
    if plots:
        body.append("<h2>Plots</h2>\n<div class=\"plots\">")
        for path, caption in plots:
            body.append(f'<figure><img src="{escape(path)}" alt="{escape(caption)}">'
                        f"<figcaption>{escape(caption)}</figcaption></figure>")
        body.append("</div>")
    if problems:
        body.append("<h2>Problems</h2>\n<ul class=\"problems\">")
        body += [f"<li>{escape(name) + ': ' if name else ''}{escape(text)}</li>" for name, text, _ in problems]
        body.append("</ul>")
    body.append(footer(three))
    return page("mora-dataset report", "\n".join(body) + "\n", 0)


def footer(three):
    if three:
        return (f"<footer>The 3D views are drawn with three.js {escape(three)} ({THREE_LICENCE} licence, "
                "<a href=\"three/LICENSE\">three/LICENSE</a>); the pictures by regionRender.</footer>")
    return ("<footer>The pictures are drawn by regionRender. The 3D views are left out: three.js was not installed "
            "with mora-dataset.</footer>")


def picture(name, text, drawn):
    """A picture, or where it would be, saying why it is not."""
    if drawn:
        return f'<img src="{escape(name)}" alt="{escape(text)}" width="320" height="240">'
    return '<div class="missing">no picture (see Problems below)</div>'


def model_page(model, human, measure, measures, three, problems):
    humans, algorithms = model.humans(), model.algorithms()
    body = ['<p><a href="../../index.html">&larr; all models</a></p>',
            f"<h1>{escape(model.name)}</h1>",
            f'<p class="note">Category {escape(model.category or "none")}; mesh '
            f'<span title="{escape(model.mesh)}">{escape(os.path.basename(model.mesh))}</span>.</p>',
            "<h2>Segmentations</h2>"]
    for s in model.segmentations:
        caption = escape(s.label)
        if s.carried:
            caption += "<br>" + ("carried from its own mesh" if s.carried == "mesh" else "carried from labelled points")
        if not s.human:
            values = [(m, mean([v[m] for (src, scored, _), v in model.pairs.items()
                                if src == s.source and scored == s.name and m in v])) for m in measures]
            caption += "<br>" + ", ".join(f"{escape(m)} {report.unsigned_zero(f'{v:.3f}')}"
                                          for m, v in values if not math.isnan(v))
        body.append(f"<figure>{picture(s.picture, s.label, s.drawn)}<figcaption>{caption}</figcaption></figure>")
    if algorithms and humans:
        body.append(f"<h2>Where each algorithm disagrees with {escape(humans[0].label)}</h2>")
        body.append("<p class=\"note\">After pairing the segments of the two one to one for the most shared area; "
                    "red faces disagree.</p>")
        for s in algorithms:
            share = "" if s.share is None else f"<br>disagreeing share of the area: {report.number(s.share)}"
            body.append(f"<figure>{picture(s.map, 'disagreement of ' + s.label, s.mapped)}"
                        f"<figcaption>{escape(s.label)}{share}</figcaption></figure>")
    body += ["<h2>Scores of every pair</h2>", f'<p class="note">{DIRECTIONS}</p>',
             '<div class="wide"><table class="sortable pairs">',
             "<thead><tr><th class=\"text\">source</th><th class=\"text\">pair</th>" +
             "".join(measure_head(m) for m in measures) + "</tr></thead>", "<tbody>"]
    for (source, scored, reference), values in model.pairs.items():
        css = ' class="baseline"' if source == human else ""
        body.append(f'<tr{css}><td class="text">{escape(source)}</td><td class="text">{escape(scored)} vs '
                    f'{escape(reference)}</td>' + "".join(number_cell(values.get(m)) for m in measures) + "</tr>")
    body += ["</tbody>", "</table></div>", "<h2>3D view</h2>"]
    missing = ("The 3D view needs three.js, which was not installed with mora-dataset; the pictures above show "
               "the model.")
    options = "".join(f'<option value="{k}">{escape(model.segmentations[index].label)}</option>'
                      for k, index in enumerate(model.viewed))
    body.append(f'<div id="view3d" data-missing="{escape(missing)}">'
                f'<div class="controls">Segmentation: <select>{options}</select> (drag to turn, wheel to zoom)</div>'
                '<canvas width="640" height="480"></canvas><p class="view-note note" hidden></p></div>')
    if three and model.viewed:
        body.append('<script src="view.js"></script>')
    if problems:
        body.append("<h2>Problems</h2>\n<ul class=\"problems\">" +
                    "".join(f"<li>{escape(text)}</li>" for text in problems) + "</ul>")
    body.append(footer(three).replace('href="three/', 'href="../../three/'))
    return page(f"{model.name}: mora-dataset report", "\n".join(body) + "\n", 2,
                threejs=bool(three and model.viewed))


def plot_list(out, measures):
    """The plots of the run, bars then boxes per measure, with captions."""
    found = []
    folder = os.path.join(out, "plots")
    for measure in measures:
        for kind, caption in (("bars", f"{measure}: the mean over the models per source, with the 95 % confidence "
                                       "interval of the mean"),
                              ("boxes", f"{measure}: the models' means per category and source, each model a "
                                        "point")):
            page_number = 1
            while True:
                name = f"{measure}_{kind}{'' if page_number == 1 else f'_p{page_number}'}.png"
                if not os.path.isfile(os.path.join(folder, name)):
                    break
                found.append((name, caption + ("" if page_number == 1 else f" (part {page_number})")))
                page_number += 1
    return found


def write_report(out, region_render, measure=None, jobs=1, progress=False, run=None, dataset=None):
    """Writes OUT/report of the score run in OUT (`run`: its task list and
    human source, when they are not yet in OUT's task file; `dataset`: how
    the data set was named); returns the problems (model, text, files
    drawn). Raises ReportError when OUT holds no score run."""
    out = os.path.abspath(out)
    models, human, dataset, summary = read_run(out, run, dataset)
    present = [m for m in programs.MEASURES if any(m in v for model in models for v in model.pairs.values())]
    if measure is None:
        measure = "RI" if "RI" in present else (present[0] if present else "RI")
    elif present and measure not in present:
        raise ReportError(f"the score run in {out} has no {measure} scores (it has {','.join(present)}); "
                          "score it with the measure, or choose another --sort-by")
    for model in models:
        model.order_value = mean([source_value(model, s, measure) for s in {a.source for a in model.algorithms()}])
    # Worst first (the highest of a dissimilarity, the lowest of a
    # similarity); models without a value last, in name order.
    sign = 1 if measure in programs.HIGHER_IS_BETTER else -1
    models.sort(key=lambda m: (math.isnan(m.order_value), 0 if math.isnan(m.order_value) else sign * m.order_value))

    folder = os.path.join(out, REPORT + ".part")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "models"))
    for name in ("report.css", "report.js"):
        shutil.copy(os.path.join(WEB, name), folder)
    threejs = find_threejs()
    three = None
    if threejs:
        os.makedirs(os.path.join(folder, "three"))
        shutil.copy(threejs, os.path.join(folder, "three", "three.min.js"))
        licence = os.path.join(os.path.dirname(threejs), "LICENSE")
        if os.path.isfile(licence):
            shutil.copy(licence, os.path.join(folder, "three", "LICENSE"))
        three = threejs_version(threejs)
    plots = plot_list(out, present)
    if plots:
        os.makedirs(os.path.join(folder, "plots"))
        for name, _ in plots:
            shutil.copy(os.path.join(out, "plots", name), os.path.join(folder, "plots", name))
    plots = [(f"plots/{name}", caption) for name, caption in plots]

    problems = []
    if region_render:
        problems = draw_pictures(models, folder, region_render, jobs, progress)
    else:
        problems = [("", "no pictures: regionRender was not found (give --bin or set MORA_REGIONRENDER)", [])]
        for model in models:
            os.makedirs(os.path.join(folder, "models", model.folder), exist_ok=True)
    by_model = {}
    for name, text, _ in problems:
        by_model.setdefault(name, []).append(text)
    for model in models:
        with open(os.path.join(folder, "models", model.folder, "index.html"), "w") as stream:
            stream.write(model_page(model, human, measure, present, three, by_model.get(model.name, [])))
    with open(os.path.join(folder, "index.html"), "w") as stream:
        stream.write(index_page(models, human, dataset, summary, plots, measure, problems, three))
    final = os.path.join(out, REPORT)
    if os.path.isdir(final) and not os.path.islink(final):
        shutil.rmtree(final)
    elif os.path.lexists(final):
        os.remove(final)
    os.replace(folder, final)
    return problems
