"""Writing the results of a run: the tidy CSV of every value, the summary of
mean and standard deviation per source and measure (and per category) as CSV,
LaTeX (booktabs) and Markdown tables, the plots, and failures.csv.

Means weigh every model alike: the values of one model and source (all its
pairs, or all its segmentations' items) are averaged first, and the mean, the
sample standard deviation and the 95 % confidence interval of the mean
(Student's t, clipped to the range the value can take) are taken over those
per-model means.
"""

import csv
import math
import os
import re

from mora_dataset import programs
from mora_dataset.dataset import WHOLE_DATA_SET

SCORE_COLUMNS = ["model", "category", "source", "reference", "pair", "measure", "value"]
STATS_COLUMNS = ["model", "category", "source", "segmentation", "statistic", "item", "value"]
FAILURE_COLUMNS = ["command", "model", "category", "source", "files", "status", "message"]
WARNING_COLUMNS = ["command", "model", "category", "source", "files", "warnings"]
TRANSFER_COLUMNS = ["model", "category", "source", "segmentation", "from", "mesh", "faces", "faces_without_point",
                    "share_without_point"]
SUMMARY_COLUMNS = ["category", "source", "{key}", "models", "values", "mean", "std", "ci95_low", "ci95_high"]
ALL = WHOLE_DATA_SET

# The range each value can take: the confidence intervals (and the error bars
# drawn from them) are clipped to it. The consistency errors, the Hamming
# distance and its rates, the Rand index measure, the similarities but the
# adjusted Rand index, and an area share lie in [0, 1]; the adjusted Rand
# index in [-1, 1]; the others (the cut discrepancy, the variation of
# information and its entropies, the statistics) are at least 0.
UNIT_RANGE = ("GCE", "LCE", "GCE_area", "LCE_area", "HD", "HD_missing", "HD_false_alarm", "RI",
              "NMI", "NMI_area", "FMI", "FMI_area", "IoU_best", "IoU_best_area", "IoU_matched", "IoU_matched_area",
              "mIoU", "mIoU_area", "accuracy", "accuracy_area", "BF_precision", "BF_recall", "BF", "area")
SIGNED_UNIT_RANGE = ("ARI", "ARI_area")


def value_range(name):
    if name in SIGNED_UNIT_RANGE:
        return (-1.0, 1.0)
    return (0.0, 1.0) if name in UNIT_RANGE else (0.0, math.inf)


# How the tables' column heads and the plots' value axes name a value, where
# its short name could be misread: RI is 1 - Rand index, a dissimilarity.
LABELS = {"RI": "RI (1 \u2212 Rand index, lower is better)"}
LATEX_LABELS = {"RI": "RI (1 $-$ Rand index, lower is better)"}


def label(name):
    return LABELS.get(name, name)


def score_rows(task, result):
    names = [os.path.basename(path) for path in task.get("shown") or task["files"]]
    order = {name: n for n, name in enumerate(programs.MEASURES)}
    records = sorted(result["records"], key=lambda r: (r[0], r[1], order[r[2]]))
    return [[task["model"], task["category"], task["source"], names[j], f"{names[i]} vs {names[j]}",
             measure, value] for i, j, measure, value in records]


def stats_rows(task, result):
    name = os.path.basename((task.get("shown") or task["files"])[0])
    return [[task["model"], task["category"], task["source"], name, statistic, str(item), value]
            for statistic, item, value in result["records"]]


def write_csv(path, columns, rows):
    temporary = path + ".part"
    with open(temporary, "w", newline="") as stream:
        writer = csv.writer(stream, lineterminator="\n")
        writer.writerow(columns)
        writer.writerows(rows)
    os.replace(temporary, path)


def write_failures(path, command, rows):
    """failures.csv holds the failures of the last score run and of the last
    stats run: the rows of the other command are kept."""
    write_command_rows(path, FAILURE_COLUMNS, command, rows)


def write_warnings(path, command, rows):
    """warnings.csv: the tasks of the last score run and of the last stats run
    whose program printed warnings, one row per task with its lines."""
    write_command_rows(path, WARNING_COLUMNS, command, rows)


def write_transfers(path, rows):
    """transfers.csv: every segmentation of the last run that was carried onto
    its model's mesh (from the algorithm's mesh, or from labelled points with
    the faces no point reached); none when there was none."""
    if rows:
        write_csv(path, TRANSFER_COLUMNS, rows)
    elif os.path.isfile(path):
        os.remove(path)


def write_command_rows(path, columns, command, rows):
    kept = []
    if os.path.isfile(path):
        with open(path, newline="") as stream:
            reader = csv.reader(stream)
            header = next(reader, None)
            if header == columns:
                kept = [row for row in reader if row and row[0] != command]
    write_csv(path, columns, sorted(kept + rows, key=lambda row: row[0] != "score"))


def summarise(rows, key_column, names, sources, has_categories):
    """Summary rows [category, source, name, models, values, mean, std] in the
    order of `sources` and `names`; the category is "all" for the whole data
    set, then each category in turn. Also returns the per-model means, keyed by
    (category, source, name), for the box plots."""
    import pandas

    frame = pandas.DataFrame({"model": [row[0] for row in rows], "category": [row[1] for row in rows],
                              "source": [row[2] for row in rows], "name": [row[key_column] for row in rows],
                              "value": [float(row[-1]) for row in rows]})
    parts = [frame.assign(category=ALL)] + ([frame] if has_categories else [])
    frame = pandas.concat(parts, ignore_index=True)
    per_model = frame.groupby(["category", "source", "name", "model"], sort=False)["value"].agg(["mean", "count"])
    overall = per_model.groupby(level=["category", "source", "name"], sort=False).agg(
        models=("mean", "size"), values=("count", "sum"), mean=("mean", "mean"), std=("mean", "std"))
    categories = [ALL] + (sorted(set(frame["category"]) - {ALL}) if has_categories else [])
    model_values = {key: list(part) for key, part in
                    per_model["mean"].groupby(level=["category", "source", "name"], sort=False)}
    summary = []
    for category in categories:
        for source in sources:
            for name in names:
                key = (category, source, name)
                if key not in overall.index:
                    continue
                row = overall.loc[key]
                models, mean, std = int(row["models"]), float(row["mean"]), float(row["std"])
                low, high = confidence_interval(mean, std, models, value_range(name))
                summary.append([category, source, name, models, int(row["values"]), mean, std, low, high])
    return summary, model_values


def confidence_interval(mean, std, count, limits):
    """The 95 % confidence interval of the mean of `count` values of sample
    standard deviation `std` (Student's t), clipped to `limits`; NaN for fewer
    than two values."""
    if count < 2 or math.isnan(std):
        return math.nan, math.nan
    half = student_t_quantile(0.975, count - 1) * std / math.sqrt(count)
    return max(limits[0], mean - half), min(limits[1], mean + half)


def student_t_quantile(probability, freedom):
    """The quantile of Student's t distribution with `freedom` (an integer of
    at least 1) degrees of freedom, for probability > 0.5: the t where the
    distribution's closed form for integer degrees of freedom reaches it,
    found by bisection."""
    target = 2 * probability - 1  # P(|T| < t)

    def central(t):
        theta = math.atan(t / math.sqrt(freedom))
        cos, sin = math.cos(theta), math.sin(theta)
        if freedom % 2:
            total, term = 0.0, cos
            for k in range(1, (freedom - 1) // 2 + 1):
                total += term
                term *= cos * cos * (2 * k) / (2 * k + 1)
            return (2 / math.pi) * (theta + sin * total) if freedom > 1 else 2 * theta / math.pi
        total, term = 0.0, 1.0
        for k in range(1, freedom // 2 + 1):
            total += term
            term *= cos * cos * (2 * k - 1) / (2 * k)
        return sin * total

    low, high = 0.0, 1.0
    while central(high) < target:
        high *= 2
    for _ in range(200):
        middle = (low + high) / 2
        if central(middle) < target:
            low = middle
        else:
            high = middle
        if high - low <= 1e-15 * high:
            break
    return (low + high) / 2


def write_summary_csv(path, key, summary):
    columns = [column.format(key=key) for column in SUMMARY_COLUMNS]
    write_csv(path, columns, [row[:5] + [number(value) for value in row[5:]] for row in summary])


def number(value):
    return "" if math.isnan(value) else unsigned_zero(f"{value:.6g}")


def fixed(value, digits):
    """The value at `digits` decimals; one that rounds to zero is 0 at those
    digits, never "-0.000"."""
    return unsigned_zero(f"{value:.{digits}f}")


def unsigned_zero(text):
    return text[1:] if text.startswith("-") and not text.strip("-0.") else text


def table_cells(summary, names, digits, plus_minus):
    """Rows of (category, source, [cell per name]) in summary order."""
    cells, order = {}, []
    for category, source, name, _, _, mean, std, _, _ in summary:
        if (category, source) not in cells:
            cells[(category, source)] = {}
            order.append((category, source))
        text = fixed(mean, digits)
        if not math.isnan(std):
            text += plus_minus + fixed(std, digits)
        cells[(category, source)][name] = text
    return [(category, source, [cells[(category, source)].get(name, "") for name in names])
            for category, source in order]


LATEX_SPECIAL = {"\\": r"\textbackslash{}", "&": r"\&", "%": r"\%", "$": r"\$", "#": r"\#",
                 "_": r"\_", "{": r"\{", "}": r"\}", "~": r"\textasciitilde{}", "^": r"\textasciicircum{}"}


def latex_escape(text):
    return "".join(LATEX_SPECIAL.get(char, char) for char in text)


def write_latex(path, summary, names, digits, has_categories, caption_key):
    rows = table_cells(summary, names, digits, r" \pm ")
    lead = ["Category", "Source"] if has_categories else ["Source"]
    lines = [f"% mean $\\pm$ standard deviation over the models, per source and {caption_key}",
             r"% needs \usepackage{booktabs}",
             r"\begin{tabular}{" + "l" * len(lead) + "r" * len(names) + "}",
             r"\toprule",
             " & ".join(lead + [LATEX_LABELS.get(name, latex_escape(name)) for name in names]) + r" \\",
             r"\midrule"]
    previous = None
    for category, source, cells in rows:
        if has_categories and previous is not None and category != previous:
            lines.append(r"\midrule")
        previous = category
        head = ([latex_escape(category)] if has_categories else []) + [latex_escape(source)]
        lines.append(" & ".join(head + [f"${cell}$" if cell else "" for cell in cells]) + r" \\")
    lines += [r"\bottomrule", r"\end{tabular}"]
    write_text(path, "\n".join(lines) + "\n")


def write_markdown(path, summary, names, digits, has_categories):
    rows = table_cells(summary, names, digits, " ± ")
    lead = ["Category", "Source"] if has_categories else ["Source"]
    lines = ["| " + " | ".join(lead + [markdown_escape(label(name)) for name in names]) + " |",
             "|" + "|".join([" --- "] * len(lead) + [" ---: "] * len(names)) + "|"]
    for category, source, cells in rows:
        head = ([category] if has_categories else []) + [source]
        lines.append("| " + " | ".join([markdown_escape(text) for text in head] + cells) + " |")
    write_text(path, "\n".join(lines) + "\n")


def markdown_escape(text):
    return text.replace("|", r"\|")


def write_text(path, text):
    temporary = path + ".part"
    with open(temporary, "w") as stream:
        stream.write(text)
    os.replace(temporary, path)


# Plots: labels are plain text (a "$" in a name is a dollar sign), fonts are
# embedded in PDF files as TrueType, and no figure grows past PLOT_WIDTH by
# ROWS_PER_PAGE rows: more groups than fit wrap onto further rows, and rows
# past a page go to further files <stem>_p2, <stem>_p3, ...
PLOT_STYLE = {"text.parse_math": False, "text.usetex": False, "pdf.fonttype": 42, "ps.fonttype": 42,
              "axes.formatter.useoffset": False, "font.size": 8}
PLOT_WIDTH = 10.0           # inches, at most
PLOT_MARGIN = 1.0           # inches beside the slots of a row
SLOT_WIDTH = 0.32           # inches per box or bar
ROW_HEIGHT = 2.6            # inches per row of boxes or bars
ROWS_PER_PAGE = 3
LEGEND_HEIGHT = 0.35        # inches above the rows for the sources' legend
LABEL_CHARACTERS = 24       # longer labels are shortened with "…"
# A plot's file, or the ".part" file of one whose drawing was interrupted.
PLOT_NAME = re.compile(r"(?P<name>.+)_(bars|boxes)(_p[0-9]+)?\.(png|pdf)(\.part)?")


def remove_plots(folder, prefix, names):
    """Removes the plots an earlier run of the command drew (of any of
    `names`, with `prefix`), so that the folder holds those of this run only;
    other files are left."""
    if not os.path.isdir(folder):
        return
    for entry in os.listdir(folder):
        found = PLOT_NAME.fullmatch(entry)
        path = os.path.join(folder, entry)
        if found and found["name"].startswith(prefix) and found["name"][len(prefix):] in names \
                and (os.path.islink(path) or os.path.isfile(path)):
            os.remove(path)
    if not os.listdir(folder):
        os.rmdir(folder)


def write_plots(folder, prefix, summary, model_values, names, sources, has_categories):
    """Per name: <prefix><name>_bars (one bar per source, the mean over the
    models with its 95 % confidence interval as error bar) and
    <prefix><name>_boxes (the per-model means, one box per source within each
    category, the per-model means drawn as points over it), each as PNG and
    PDF. Returns the paths written and the plots that failed, as (path,
    error) pairs: a plot that fails leaves no file and the others are drawn."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    written, failed = [], []
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as error:
        return [], [(folder, error)]
    categories = [ALL] + (sorted({row[0] for row in summary if row[0] != ALL}) if has_categories else [])
    shown = categories[1:] if has_categories else categories
    with matplotlib.rc_context(PLOT_STYLE):
        for name in names:
            overall = [row for row in summary if row[0] == ALL and row[2] == name]
            if not overall:
                continue
            present = [row[1] for row in overall]
            colours = {source: plot_colour(plt, sources.index(source)) for source in present}
            for kind in ("bars", "boxes"):
                stem = os.path.join(folder, f"{prefix}{name}_{kind}")
                paths = []
                try:
                    if kind == "bars":
                        draw_bars(plt, stem, name, overall, colours, paths)
                    else:
                        draw_boxes(plt, stem, name, shown, present, model_values, colours, paths)
                    written += paths
                except Exception as error:  # noqa: BLE001 - any fault of one plot is that plot's failure
                    plt.close("all")
                    for path in paths + [stem + ".png.part", stem + ".pdf.part"]:
                        if os.path.isfile(path):
                            os.remove(path)
                    failed.append((stem + ".png", f"{type(error).__name__}: {error}"))
    return written, failed


def plot_colour(plt, index):
    cycle = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    return cycle[index % len(cycle)]


def short(text):
    return text if len(text) <= LABEL_CHARACTERS else text[:LABEL_CHARACTERS - 1] + "\u2026"


def pages(groups, slots):
    """The groups (each of `slots` slots) in rows that fit PLOT_WIDTH, the
    rows in pages of ROWS_PER_PAGE."""
    per_row = max(1, int((PLOT_WIDTH - PLOT_MARGIN) / SLOT_WIDTH) // slots)
    rows = [groups[at:at + per_row] for at in range(0, len(groups), per_row)]
    return [rows[at:at + ROWS_PER_PAGE] for at in range(0, len(rows), ROWS_PER_PAGE)]


def page_stem(stem, page):
    return stem if page == 0 else f"{stem}_p{page + 1}"


def figure_for(plt, rows, slots, legend):
    widest = max(len(row) for row in rows) * slots
    width = min(PLOT_WIDTH, PLOT_MARGIN + SLOT_WIDTH * max(widest, 3))
    height = ROW_HEIGHT * len(rows) + (LEGEND_HEIGHT if legend else 0)
    figure, axes = plt.subplots(len(rows), 1, figsize=(width, height), squeeze=False)
    return figure, [row[0] for row in axes]


def draw_bars(plt, stem, name, overall, colours, paths):
    for page, rows in enumerate(pages(overall, 1)):
        figure, axes = figure_for(plt, rows, 1, False)
        for row, ax in zip(rows, axes):
            means = [entry[5] for entry in row]
            # The interval is clipped to the measure's range; without one (a
            # single model) the bar has no error bar.
            # A mean that rounding put just outside the range gets none.
            below = [0.0 if math.isnan(entry[7]) else max(0.0, entry[5] - entry[7]) for entry in row]
            above = [0.0 if math.isnan(entry[8]) else max(0.0, entry[8] - entry[5]) for entry in row]
            ax.bar(range(len(row)), means, yerr=[below, above], capsize=3,
                   color=[colours[entry[1]] for entry in row], edgecolor="black", linewidth=0.6,
                   error_kw=dict(ecolor="black", elinewidth=0.8))
            ax.set_xticks(range(len(row)), [short(entry[1]) for entry in row],
                          rotation=30 if len(row) > 4 else 0, ha="right" if len(row) > 4 else "center")
            ax.set_xlim(-0.6, max(len(row), 3) - 0.4)
            axis_range(ax, name)
        save(figure, page_stem(stem, page), paths)
        plt.close(figure)


def draw_boxes(plt, stem, name, shown, present, model_values, colours, paths):
    from matplotlib.colors import to_rgb

    slots = len(present) + 1
    for page, rows in enumerate(pages(shown, slots)):
        figure, axes = figure_for(plt, rows, slots, True)
        for row, ax in zip(rows, axes):
            ticks = []
            for c, category in enumerate(row):
                start = c * slots
                for s, source in enumerate(present):
                    values = model_values.get((category, source, name))
                    if not values:
                        continue
                    position = start + s
                    colour = to_rgb(colours[source])
                    light = tuple(0.55 * part + 0.45 for part in colour)
                    # Boxes light, their outline in the source's colour, the
                    # median black over everything, and every model a point.
                    ax.boxplot([values], positions=[position], widths=0.7, patch_artist=True, showfliers=False,
                               boxprops=dict(facecolor=light, edgecolor=colour),
                               whiskerprops=dict(color=colour), capprops=dict(color=colour),
                               medianprops=dict(color="black", linewidth=1.8, zorder=5))
                    offsets = [0.0] if len(values) == 1 else \
                        [-0.2 + 0.4 * k / (len(values) - 1) for k in range(len(values))]
                    ax.scatter([position + offset for offset in offsets], values, s=9, facecolor="white",
                               edgecolor="black", linewidth=0.6, zorder=4)
                ticks.append(start + (len(present) - 1) / 2)
            ax.set_xticks(ticks, [short(category) for category in row],
                          rotation=30 if len(row) > 6 else 0, ha="right" if len(row) > 6 else "center")
            ax.set_xlim(-0.8, max(len(row) * slots, 3) - 1.2)
            axis_range(ax, name)
        handles = [plt.Rectangle((0, 0), 1, 1, facecolor=colours[source], edgecolor="black", linewidth=0.6)
                   for source in present]
        figure.legend(handles, [short(source) for source in present], loc="upper center",
                      ncol=min(len(present), 6), frameon=False)
        save(figure, page_stem(stem, page), paths, top=1 - LEGEND_HEIGHT / figure.get_figheight())
        plt.close(figure)


def axis_range(ax, name):
    """The value axis, named (RI as 1 - Rand index, lower is better); a value
    that cannot be negative gets an axis from 0 and no negative ticks, one
    that can (the adjusted Rand index) the axis its values ask for."""
    ax.set_ylabel(label(name))
    low, high = ax.get_ylim()
    bottom = value_range(name)[0]
    if bottom == 0 and high > bottom:
        ax.set_ylim(bottom=bottom)


def save(figure, stem, paths, top=1.0):
    figure.tight_layout(rect=(0, 0, 1, top))
    for extension, options in ((".png", dict(dpi=150, metadata={"Software": None})),
                               # No creation date: the same results give the same PDF.
                               (".pdf", dict(metadata={"CreationDate": None}))):
        path = stem + extension
        paths.append(path)
        temporary = path + ".part"
        figure.savefig(temporary, format=extension[1:], **options)
        os.replace(temporary, path)
