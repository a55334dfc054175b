"""A run of mora-dataset: the data set read, its tasks run on an engine, and
the results gathered into OUT. The command line and the Python functions of
the package both come here with the settings of a parsed command line.
"""

import importlib
import json
import os
import shutil
import sys
import time

from mora_dataset import engines, messages, pages, programs, report
from mora_dataset import tasks as tasklist
from mora_dataset.dataset import DataSetError, read_dataset

PROGRAM_ENVIRONMENT = {"regionScore": "MORA_REGIONSCORE", "regionStats": "MORA_REGIONSTATS",
                       "regionRender": "MORA_REGIONRENDER"}
# The Python packages a run needs, with the Debian package of each; matplotlib
# only when it draws plots.
PACKAGES = (("pandas", "python3-pandas"), ("matplotlib", "python3-matplotlib"))
# At most this many model names in a summary line about models.
NAMES_SHOWN = 5


class MissingPackageError(ImportError):
    """A Python package that a run needs is not installed."""


def check_packages(plots):
    """Imports the packages a run needs before anything runs."""
    missing = []
    for module, package in PACKAGES:
        if module == "matplotlib" and not plots:
            continue
        try:
            importlib.import_module(module)
        except ImportError:
            missing.append(f"{module} (Debian: {package})")
    if missing:
        raise MissingPackageError(f"missing Python package{'s' if len(missing) > 1 else ''}: {', '.join(missing)}")


def find_program(name, folder):
    """The program's path: in --bin (also as a build tree's apps/<name>/<name>),
    from its environment variable, beside the launcher, or on PATH."""
    candidates = []
    if folder:
        candidates += [os.path.join(folder, name), os.path.join(folder, "apps", name, name)]
    elif os.environ.get(PROGRAM_ENVIRONMENT[name]):
        candidates.append(os.environ[PROGRAM_ENVIRONMENT[name]])
    else:
        candidates.append(os.path.join(os.path.dirname(os.path.realpath(sys.argv[0])), name))
        candidates.append(shutil.which(name) or "")
    for candidate in candidates:
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return os.path.abspath(candidate)
    raise DataSetError(f"cannot find the program {name} (give --bin or set {PROGRAM_ENVIRONMENT[name]})")


def missing_rows(dataset, command):
    """Failures that are no task: a model without the segmentations a run needs."""
    rows = []
    for model in dataset.models.values():
        if command == "score":
            if not dataset.segs[dataset.human].get(model.name):
                rows.append([command, model.name, model.category, dataset.human, "", "",
                             f"no segmentation of the reference source '{dataset.human}'; the model is not scored"])
                continue
            sources = dataset.algorithm_sources()
        else:
            sources = list(dataset.segs)
        for source in sources:
            if not dataset.segs[source].get(model.name):
                rows.append([command, model.name, model.category, source, "", "",
                             f"no segmentation of source '{source}' for this model"])
    return rows


def names_line(names):
    shown = ", ".join(names[:NAMES_SHOWN])
    return shown + (f" and {len(names) - NAMES_SHOWN} more" if len(names) > NAMES_SHOWN else "")


def warn(text):
    print(f"mora-dataset: warning: {text}", file=sys.stderr)


def run(args):
    """Runs the command of `args` (the settings of a parsed command line);
    returns the exit status: 0 when every task is complete, 1 when some
    failed. Raises DataSetError, EngineError or MissingPackageError for what
    is status 2 on the command line."""
    check_packages(not args.no_plots)
    dataset = read_dataset(args.dataset, args.human, args.categories)
    for warning in dataset.warnings:
        warn(warning)
    out = os.path.abspath(args.out)
    work = os.path.join(out, "work")
    os.makedirs(work, exist_ok=True)
    if args.command == "score":
        alone = [model for model in dataset.models if len(dataset.segs[dataset.human].get(model, [])) == 1]
        if len(alone) == 1:
            warn(f"model {alone[0]} has one '{dataset.human}' segmentation, so no human-against-human baseline")
        elif alone:
            warn(f"{len(alone)} models have one '{dataset.human}' segmentation, so no human-against-human "
                 f"baseline: {names_line(alone)}")
        program = find_program("regionScore", args.bin)
        task_list = tasklist.score_tasks(dataset, program, args.selected)
    else:
        program = find_program("regionStats", args.bin)
        task_list = tasklist.stats_tasks(dataset, program, args.selected)
    task_file = os.path.join(work, f"{args.command}-tasks.json")
    engines.write_task_file(task_file, work, task_list, args.threads, human=dataset.human,
                            dataset=args.dataset)
    pending = [i for i, task in enumerate(task_list) if not tasklist.is_complete(work, task)]
    print(f"mora-dataset {args.command}: {len(task_list)} tasks, {len(task_list) - len(pending)} complete, "
          f"running {len(pending)} on the {args.engine} engine", file=sys.stderr, flush=True)
    report.write_text(os.path.join(work, f"{args.command}-ran.txt"),
                      "".join(task_list[i]["id"] + "\n" for i in pending))
    notes = {}
    progress = not args.no_progress and sys.stderr.isatty()
    start = time.perf_counter()
    if pending:
        if args.engine == "local":
            engines.run_local(task_file, pending, min(args.jobs, len(pending)), progress)
        elif args.engine == "parallel":
            engines.run_parallel(task_file, pending, args.jobs, progress, args.sshloginfile, work)
        else:
            _, notes = engines.run_slurm(task_file, pending, progress, work, args.sbatch_arg,
                                         args.wait, args.poll, args.array_size)
    engine_seconds = time.perf_counter() - start
    failures, warned = write_results(args, dataset, out, work, task_list, notes)
    if args.command == "score" and not args.no_report:
        # A picture of the report that could not be drawn fails the run, as a
        # plot that cannot be drawn does, unless a failed task already tells
        # of its files.
        failed_files = {path for row in failures for path in row[4].split()}
        problems = [problem for problem in make_report(out, args) if not failed_files.intersection(problem[2])]
        if problems:
            failures += [["score", name, "", "", os.path.join(pages.REPORT, "index.html"), "", f"report: {text}"]
                         for name, text, _ in problems]
            report.write_failures(os.path.join(out, "failures.csv"), "score", failures)
    status = closing_line(args.command, out, len(task_list), failures, warned)
    # How long the engine took against the programs' own run times, for
    # judging the runner's overhead.
    program_seconds = 0.0
    for i in pending:
        result = tasklist.read_result(work, task_list[i])
        program_seconds += result["seconds"] if result else 0.0
    timing = dict(engine=args.engine, tasks=len(pending), jobs=args.jobs, engine_seconds=engine_seconds,
                  program_seconds=program_seconds, total_seconds=time.perf_counter() - start)
    report.write_text(os.path.join(work, f"{args.command}-timing.json"), json.dumps(timing, indent=1) + "\n")
    return status


def make_report(out, args):
    """Writes OUT/report after a score run, or for the report command;
    returns the pictures that could not be drawn, as (model, text, files)
    triples. Without regionRender the report has no pictures, which a
    warning says."""
    try:
        region_render = find_program("regionRender", args.bin)
    except DataSetError as error:
        warn(f"the report has no pictures: {error}")
        region_render = None
    start = time.perf_counter()
    problems = pages.write_report(out, region_render, args.sort_by, args.jobs,
                                  not args.no_progress and sys.stderr.isatty())
    if not pages.find_threejs():
        warn("the report has no 3D views: three.js was not installed with mora-dataset")
    problems = [problem for problem in problems if region_render]
    print(f"mora-dataset report: {os.path.join(out, pages.REPORT, 'index.html')}"
          f"{f' ({len(problems)} problems, listed there)' if problems else ''}", file=sys.stderr)
    report.write_text(os.path.join(out, "work", "report-timing.json"),
                      json.dumps(dict(seconds=time.perf_counter() - start), indent=1) + "\n")
    return problems


def run_report(args):
    """The report command: OUT/report of the score run in OUT. Exit status 0,
    or 1 when pictures or views could not be made."""
    return 1 if make_report(os.path.abspath(args.out), args) else 0


def task_warnings(work, task, result):
    """The warnings of a complete task; a result written before they were
    kept in it has them from the program's standard error in its folder."""
    if "warnings" in result:
        return result["warnings"]
    try:
        with open(os.path.join(tasklist.task_folder(work, task), "stderr.txt"), errors="replace") as stream:
            stderr = stream.read()
    except OSError:
        return []
    return messages.program_warnings(stderr, task["files"], lambda i: programs.group_file("group", i))


def write_results(args, dataset, out, work, task_list, notes):
    """Gathers the tasks' results into OUT. The files of the command are all
    rewritten: the value CSV, failures.csv and warnings.csv first, so that a
    fault further on leaves them telling this run; then the summaries and
    tables; then the plots, each of which may fail alone and is then a
    failure of the run. Returns the failures' rows and the rows of the
    tasks with warnings."""
    rows, failures, warned = [], missing_rows(dataset, args.command), []
    for i, task in enumerate(task_list):
        result = tasklist.read_result(work, task)
        files = " ".join(task["files"])
        if result is not None and result["status"] == "ok" and result["key"] == tasklist.task_key(task):
            lines = task_warnings(work, task, result)
            if lines:
                warned.append([args.command, task["model"], task["category"], task["source"], files,
                               "; ".join(lines)])
                if args.strict:
                    failures.append([args.command, task["model"], task["category"], task["source"], files,
                                     str(result["exit"]), "warnings (--strict): " + "; ".join(lines)])
                    continue
            rows += (report.score_rows if args.command == "score" else report.stats_rows)(task, result)
            continue
        if i in notes or result is None:
            message, status = notes.get(i, "no result (the task did not run)"), ""
        else:
            message, status = result["message"], "" if result["exit"] is None else str(result["exit"])
        failures.append([args.command, task["model"], task["category"], task["source"], files, status, message])
    sources = dataset.algorithm_sources() + [dataset.human]
    if args.command == "score":
        report.write_csv(os.path.join(out, "scores.csv"), report.SCORE_COLUMNS, rows)
        names, key_column, key, prefix, stem = programs.MEASURES, 5, "measure", "", "summary"
    else:
        report.write_csv(os.path.join(out, "stats.csv"), report.STATS_COLUMNS, rows)
        names, key_column, key, prefix, stem = programs.STATISTIC_NAMES, 4, "statistic", "stats_", "stats_summary"
    report.write_failures(os.path.join(out, "failures.csv"), args.command, failures)
    report.write_warnings(os.path.join(out, "warnings.csv"), args.command, warned)
    summary, model_values = report.summarise(rows, key_column, names, sources, dataset.has_categories) \
        if rows else ([], {})
    report.write_summary_csv(os.path.join(out, stem + ".csv"), key, summary)
    present = [name for name in names if any(row[2] == name for row in summary)]
    report.write_latex(os.path.join(out, stem + ".tex"), summary, present, args.digits,
                       dataset.has_categories, key)
    report.write_markdown(os.path.join(out, stem + ".md"), summary, present, args.digits, dataset.has_categories)
    plots = os.path.join(out, "plots")
    report.remove_plots(plots, prefix, names)
    if not args.no_plots and summary:
        _, plot_failures = report.write_plots(plots, prefix, summary, model_values, present, sources,
                                              dataset.has_categories)
        if plot_failures:
            failures += [[args.command, "", "", "", os.path.relpath(path, out), "", f"cannot draw the plot: {error}"]
                         for path, error in plot_failures]
            report.write_failures(os.path.join(out, "failures.csv"), args.command, failures)
    return failures, warned


def closing_line(command, out, tasks, failures, warned):
    """Prints the run's last line; returns its exit status."""
    also = f"; {len(warned)} had warnings, see {os.path.join(out, 'warnings.csv')}" if warned else ""
    if failures:
        print(f"mora-dataset {command}: {len(failures)} failed (of {tasks} tasks); "
              f"see {os.path.join(out, 'failures.csv')}{also}", file=sys.stderr)
        return 1
    with_warnings = f", {len(warned)} with warnings (see {os.path.join(out, 'warnings.csv')})" if warned else ""
    print(f"mora-dataset {command}: all {tasks} tasks complete{with_warnings}; results in {out}", file=sys.stderr)
    return 0
