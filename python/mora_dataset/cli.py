"""The command line of mora-dataset.

  mora-dataset score DATASET --out OUT [options]   the measures of every algorithm
                                                   segmentation against every human one
  mora-dataset stats DATASET --out OUT [options]   regionStats per model and source
  mora-dataset collect OUT                         gathers a detached Slurm run
  mora-dataset status OUT                          where each task of OUT is

Exit status: 0 when every task is complete, 1 when some failed (they are
listed in OUT/failures.csv), 2 for a bad command line, a data set that cannot
be read or an engine that cannot start.
"""

import argparse
import json
import os
import shutil
import sys

from mora_dataset import __version__, engines, programs, report, runs
from mora_dataset import tasks as tasklist
from mora_dataset.dataset import DataSetError, read_dataset

DESCRIPTION = """Runs regionScore and regionStats over every model of a data set, on this machine's
cores, with GNU parallel or as a Slurm job array, and gathers the results into
tidy CSV files, summary tables (CSV, LaTeX, Markdown) and plots. A rerun in
the same --out folder skips the tasks whose results are complete."""
PROGRAM_ENVIRONMENT = {"regionScore": "MORA_REGIONSCORE", "regionStats": "MORA_REGIONSTATS"}


def usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="mora-dataset", description=DESCRIPTION,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", action="version", version=f"mora-dataset {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="{score,stats,collect,status}")
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("dataset", help="data set folder (meshes/, segs/<source>/, categories.csv) "
                                        "or manifest CSV (model, mesh, source, segmentation[, category])")
    common.add_argument("--out", required=True, help="output folder (created; a rerun resumes in it)")
    common.add_argument("--engine", choices=engines.ENGINES, default="local")
    common.add_argument("--jobs", type=int, default=usable_cores(),
                        help="tasks run at once by the local and parallel engines (default: the cores)")
    common.add_argument("--threads", default="1",
                        help="MORA_THREADS of every program run (default 1: the engine spreads the tasks)")
    common.add_argument("--human", default="human", help="the source of the reference segmentations")
    common.add_argument("--categories", help="CSV of model, category (default: DATASET/categories.csv)")
    common.add_argument("--bin", help="folder of regionScore and regionStats (default: $MORA_REGIONSCORE "
                                      "and $MORA_REGIONSTATS, then beside mora-dataset, then PATH)")
    common.add_argument("--sshloginfile", help="parallel engine: spread the tasks over these machines")
    common.add_argument("--sbatch-arg", action="append", default=[], metavar="ARG",
                        help="slurm engine: an argument for sbatch (repeatable, e.g. --sbatch-arg=--partition=cpu)")
    common.add_argument("--wait", action="store_true", help="slurm engine: wait with sbatch --wait instead of polling")
    common.add_argument("--detach", action="store_true", help="slurm engine: submit the job and return; "
                        "mora-dataset collect OUT gathers the results")
    common.add_argument("--array-size", type=int, help="slurm engine: at most this many array elements, each with "
                        "an equal share of the expected time (default: as many as the partition has CPUs, each "
                        "with at least 5 s and at most 10 min of expected work; never more than the tasks or the "
                        "cluster's MaxArraySize)")
    common.add_argument("--poll", type=float, default=2.0, help="slurm engine: seconds between polls")
    common.add_argument("--task-timeout", type=float, metavar="SECONDS",
                        help="time limit of every task (default: 300 s plus 10 us per byte of the mesh file for "
                             "each segment file and each pair of the task)")
    common.add_argument("--digits", type=int, default=3, help="decimals in the LaTeX and Markdown tables")
    common.add_argument("--no-plots", action="store_true")
    common.add_argument("--no-progress", action="store_true")
    score = commands.add_parser("score", parents=[common], help="regionScore: algorithms against the human "
                                                                "segmentations, and human against human")
    score.add_argument("--measures", default=",".join(programs.SCORE_MEASURE_OPTIONS),
                       help="regionScore measures to compute (default CE,HD,RI,CD)")
    stats = commands.add_parser("stats", parents=[common], help="regionStats per model and source")
    stats.add_argument("--statistics", default=",".join(programs.DEFAULT_STATISTICS),
                       help=f"regionStats statistics (of {','.join(programs.STATISTICS)}; "
                            f"default {','.join(programs.DEFAULT_STATISTICS)})")
    collect = commands.add_parser("collect", help="waits for a detached Slurm run and gathers its results")
    collect.add_argument("out", help="the output folder of the detached run")
    collect.add_argument("--no-progress", action="store_true")
    status = commands.add_parser("status", help="where each task of the run in progress, or of the last runs, is")
    status.add_argument("out", help="an output folder")
    if argv[:1] == ["_task"]:
        # The worker that the parallel and slurm engines start.
        worker = argparse.ArgumentParser(prog="mora-dataset _task")
        worker.add_argument("task_file")
        worker.add_argument("indices", nargs="*", type=int)
        worker.add_argument("--element-list")
        worker.add_argument("--stream", action="store_true", help="the indices come on standard input")
        args = worker.parse_args(argv[1:])
        args.command = "_task"
        return args
    args = parser.parse_args(argv)
    if args.command in ("collect", "status"):
        return args
    if args.command == "score":
        args.selected = split_choice(parser, args.measures, programs.SCORE_MEASURE_OPTIONS, "--measures")
    elif args.command == "stats":
        args.selected = split_choice(parser, args.statistics, tuple(programs.STATISTICS), "--statistics")
    if args.jobs < 1:
        parser.error("--jobs must be at least 1")
    if args.digits < 0:
        parser.error("--digits must be at least 0")
    if not args.poll > 0:
        parser.error("--poll must be more than 0 seconds")
    if args.array_size is not None and args.array_size < 1:
        parser.error("--array-size must be at least 1")
    if args.task_timeout is not None and not args.task_timeout > 0:
        parser.error("--task-timeout must be more than 0 seconds")
    if args.detach and (args.engine != "slurm" or args.wait):
        parser.error("--detach needs --engine slurm and no --wait")
    return args


def split_choice(parser, text, choices, option):
    chosen = [word.strip() for word in text.split(",") if word.strip()]
    wrong = [word for word in chosen if word not in choices]
    if wrong or not chosen:
        parser.error(f"{option}: choose from {','.join(choices)}")
    return [choice for choice in choices if choice in chosen]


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


def run(args):
    dataset = read_dataset(args.dataset, args.human, args.categories)
    for warning in dataset.warnings:
        print(f"mora-dataset: warning: {warning}", file=sys.stderr)
    out = os.path.abspath(args.out)
    work = os.path.join(out, "work")
    if args.command == "score":
        for model in dataset.models:
            if len(dataset.segs[dataset.human].get(model, [])) == 1:
                print(f"mora-dataset: warning: model {model} has one '{dataset.human}' segmentation, "
                      "so no human-against-human baseline", file=sys.stderr)
        program = find_program("regionScore", args.bin)
        task_list = tasklist.score_tasks(dataset, program, args.selected)
    else:
        program = find_program("regionStats", args.bin)
        task_list = tasklist.stats_tasks(dataset, program, args.selected)
    # One run at a time in OUT; the engine, the waiting and the interrupts.
    with runs.OutputLock(out, args.command) as lock:
        return runs.execute(lock, args, dataset, task_list,
                            lambda settings, data, tasks, notes: write_results(settings, data, out, work, tasks, notes))


def collect(args):
    out = os.path.abspath(args.out)
    work = os.path.join(out, "work")
    if not os.path.isdir(work):
        raise engines.EngineError(f"no detached run to collect in {out}")
    with runs.OutputLock(out, "collect", collecting=True) as lock:
        return runs.collect(lock, not args.no_progress,
                            lambda settings, data, tasks, notes: write_results(settings, data, out, work, tasks, notes))


def write_results(args, dataset, out, work, task_list, notes):
    rows, failures = [], missing_rows(dataset, args.command)
    for i, task in enumerate(task_list):
        result = tasklist.read_result(work, task)
        if result is not None and result["status"] == "ok" and result["key"] == tasklist.task_key(task):
            rows += (report.score_rows if args.command == "score" else report.stats_rows)(task, result)
            continue
        if i in notes or result is None:
            message, status = notes.get(i, "no result (the task did not run)"), ""
        else:
            message, status = result["message"], "" if result["exit"] is None else str(result["exit"])
        failures.append([args.command, task["model"], task["category"], task["source"],
                         " ".join(task["files"]), status, message])
    sources = dataset.algorithm_sources() + [dataset.human]
    if args.command == "score":
        report.write_csv(os.path.join(out, "scores.csv"), report.SCORE_COLUMNS, rows)
        names, key_column, key, prefix, stem = programs.MEASURES, 5, "measure", "", "summary"
    else:
        report.write_csv(os.path.join(out, "stats.csv"), report.STATS_COLUMNS, rows)
        names, key_column, key, prefix, stem = programs.STATISTIC_NAMES, 4, "statistic", "stats_", "stats_summary"
    summary, model_values = report.summarise(rows, key_column, names, sources, dataset.has_categories) \
        if rows else ([], {})
    report.write_summary_csv(os.path.join(out, stem + ".csv"), key, summary)
    present = [name for name in names if any(row[2] == name for row in summary)]
    report.write_latex(os.path.join(out, stem + ".tex"), summary, present, args.digits,
                       dataset.has_categories, key)
    report.write_markdown(os.path.join(out, stem + ".md"), summary, present, args.digits, dataset.has_categories)
    if not args.no_plots and summary:
        report.write_plots(os.path.join(out, "plots"), prefix, summary, model_values, present, sources,
                           dataset.has_categories)
    report.write_failures(os.path.join(out, "failures.csv"), args.command, failures)
    if failures:
        print(f"mora-dataset {args.command}: {len(failures)} failed (of {len(task_list)} tasks); "
              f"see {os.path.join(out, 'failures.csv')}", file=sys.stderr)
        return 1
    print(f"mora-dataset {args.command}: all {len(task_list)} tasks complete; results in {out}", file=sys.stderr)
    return 0


def run_worker(args):
    if args.stream:
        engines.run_stream(args.task_file)
        return 0
    indices = list(args.indices)
    if args.element_list:
        with open(args.element_list) as stream:
            indices += json.load(stream)[int(os.environ["SLURM_ARRAY_TASK_ID"])]
    engines.run_indices(args.task_file, indices)
    return 0


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    try:
        if args.command == "_task":
            return run_worker(args)
        runs.catch_interrupts()
        if args.command == "collect":
            return collect(args)
        if args.command == "status":
            return runs.show_status(os.path.abspath(args.out))
        return run(args)
    except (DataSetError, engines.EngineError) as error:
        print(f"mora-dataset: error: {error}", file=sys.stderr)
        return 2
    except KeyboardInterrupt as interrupt:
        print(runs.interrupt_message(interrupt), file=sys.stderr)
        return runs.interrupt_status()
