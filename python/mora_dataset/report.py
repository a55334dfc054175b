"""Writing the results of a run: the tidy CSV of every value, the summary of
mean and standard deviation per source and measure (and per category) as CSV,
LaTeX (booktabs) and Markdown tables, the plots, and failures.csv.

Means weigh every model alike: the values of one model and source (all its
pairs, or all its segmentations' items) are averaged first, and the mean and
the sample standard deviation are taken over those per-model means.
"""

import csv
import math
import os

from mora_dataset import programs
from mora_dataset.dataset import WHOLE_DATA_SET

SCORE_COLUMNS = ["model", "category", "source", "reference", "pair", "measure", "value"]
STATS_COLUMNS = ["model", "category", "source", "segmentation", "statistic", "item", "value"]
FAILURE_COLUMNS = ["command", "model", "category", "source", "files", "status", "message"]
SUMMARY_COLUMNS = ["category", "source", "{key}", "models", "values", "mean", "std"]
ALL = WHOLE_DATA_SET


def score_rows(task, result):
    names = [os.path.basename(path) for path in task["files"]]
    order = {name: n for n, name in enumerate(programs.MEASURES)}
    records = sorted(result["records"], key=lambda r: (r[0], r[1], order[r[2]]))
    return [[task["model"], task["category"], task["source"], names[j], f"{names[i]} vs {names[j]}",
             measure, value] for i, j, measure, value in records]


def stats_rows(task, result):
    name = os.path.basename(task["files"][0])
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
    kept = []
    if os.path.isfile(path):
        with open(path, newline="") as stream:
            reader = csv.reader(stream)
            header = next(reader, None)
            if header == FAILURE_COLUMNS:
                kept = [row for row in reader if row and row[0] != command]
    write_csv(path, FAILURE_COLUMNS, sorted(kept + rows, key=lambda row: row[0] != "score"))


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
                summary.append([category, source, name, int(row["models"]), int(row["values"]),
                                float(row["mean"]), float(row["std"])])
    return summary, model_values


def write_summary_csv(path, key, summary):
    columns = [column.format(key=key) for column in SUMMARY_COLUMNS]
    write_csv(path, columns, [row[:5] + [number(row[5]), number(row[6])] for row in summary])


def number(value):
    return "" if math.isnan(value) else f"{value:.6g}"


def table_cells(summary, names, digits, plus_minus):
    """Rows of (category, source, [cell per name]) in summary order."""
    cells, order = {}, []
    for category, source, name, _, _, mean, std in summary:
        if (category, source) not in cells:
            cells[(category, source)] = {}
            order.append((category, source))
        text = f"{mean:.{digits}f}"
        if not math.isnan(std):
            text += plus_minus + f"{std:.{digits}f}"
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
             " & ".join(lead + [latex_escape(name) for name in names]) + r" \\",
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
    lines = ["| " + " | ".join(lead + list(names)) + " |",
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


def write_plots(folder, prefix, summary, model_values, names, sources, has_categories):
    """Per name: <prefix><name>_bars (one bar per source, the mean over the
    models with the standard deviation as error bar) and <prefix><name>_boxes
    (the per-model means, one box per source within each category), each as
    PNG and PDF. Returns the paths written."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    os.makedirs(folder, exist_ok=True)
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    categories = [ALL] + (sorted({row[0] for row in summary if row[0] != ALL}) if has_categories else [])
    written = []
    for name in names:
        overall = [row for row in summary if row[0] == ALL and row[2] == name]
        if not overall:
            continue
        present = [row[1] for row in overall]
        figure, axes = plt.subplots(figsize=(1.2 + 0.9 * len(present), 3.2))
        means = [row[5] for row in overall]
        errors = [0.0 if math.isnan(row[6]) else row[6] for row in overall]
        axes.bar(range(len(present)), means, yerr=errors, capsize=4,
                 color=[colours[sources.index(s) % len(colours)] for s in present])
        axes.set_xticks(range(len(present)), present, rotation=30 if len(present) > 4 else 0)
        axes.set_ylabel(name)
        axes.set_title(f"{name}: mean over models, ± standard deviation", fontsize=9)
        written += save(figure, os.path.join(folder, f"{prefix}{name}_bars"))
        plt.close(figure)

        shown = categories[1:] if has_categories else categories
        figure, axes = plt.subplots(figsize=(1.5 + 0.6 * len(present) * len(shown), 3.4))
        ticks, labels = [], []
        for c, category in enumerate(shown):
            start = c * (len(present) + 1)
            for s, source in enumerate(present):
                values = model_values.get((category, source, name))
                if not values:
                    continue
                boxes = axes.boxplot([values], positions=[start + s], widths=0.7, patch_artist=True)
                boxes["boxes"][0].set_facecolor(colours[sources.index(source) % len(colours)])
            ticks.append(start + (len(present) - 1) / 2)
            labels.append(category)
        axes.set_xticks(ticks, labels)
        axes.set_ylabel(name)
        handles = [plt.Rectangle((0, 0), 1, 1, color=colours[sources.index(s) % len(colours)]) for s in present]
        axes.legend(handles, present, fontsize=7, loc="best")
        axes.set_title(f"{name}: per-model means" + (" by category" if has_categories else ""), fontsize=9)
        written += save(figure, os.path.join(folder, f"{prefix}{name}_boxes"))
        plt.close(figure)
    return written


def save(figure, stem):
    figure.tight_layout()
    paths = [stem + ".png", stem + ".pdf"]
    figure.savefig(paths[0], dpi=150, metadata={"Software": None})
    # No creation date: the same results give the same PDF.
    figure.savefig(paths[1], metadata={"CreationDate": None})
    return paths
