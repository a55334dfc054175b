"""The command line of mora-dataset.

  mora-dataset score DATASET --out OUT [options]   the measures of every algorithm
                                                   segmentation against every human one,
                                                   and the report OUT/report/index.html
  mora-dataset stats DATASET --out OUT [options]   regionStats per model and source
  mora-dataset collect OUT                         gathers a detached Slurm run
  mora-dataset status OUT                          where each task of OUT is
  mora-dataset report OUT [options]                the report of the score run in OUT

Exit status: 0 when every task is complete (or a detached job is submitted),
1 when some failed (they are listed in OUT/failures.csv) or pictures of the
report could not be drawn, 2 for a bad command
line, a data set that cannot be read, a missing Python package, an engine that
cannot start or an output folder another run holds; 128 + the signal's number
when an interrupt stopped the run.

The command line is a thin layer over the runs (mora_dataset.runs) that the
Python functions of the package (mora_dataset.score, .stats, .collect) start
too.
"""

import argparse
import json
import os
import sys

from mora_dataset import __version__, engines, pages, programs, runs
from mora_dataset.dataset import DataSetError

DESCRIPTION = """Runs regionScore and regionStats over every model of a data set, on this machine's
cores, with GNU parallel or as a Slurm job array, and gathers the results into
tidy CSV files, summary tables (CSV, LaTeX, Markdown) and plots. A rerun in
the same --out folder skips the tasks whose results are complete."""


def usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


class RaisingParser(argparse.ArgumentParser):
    """A parser whose errors raise ValueError instead of ending the process,
    for the Python functions; options are never abbreviated there."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **dict(kwargs, allow_abbrev=False))

    def error(self, message):
        raise ValueError(message)


def parse_args(argv, parser_class=argparse.ArgumentParser):
    parser = parser_class(prog="mora-dataset", description=DESCRIPTION,
                          formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", action="version", version=f"mora-dataset {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="{score,stats,collect,status,report}")
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("dataset", help="data set folder (meshes/, segs/<source>/, categories.csv; an algorithm's "
                                        "own meshes/<source>/, labelled points/<source>/) or manifest CSV (model, "
                                        "mesh, source, segmentation[, category][, labels])")
    common.add_argument("--out", required=True, help="output folder (created; a rerun resumes in it; not in DATASET's "
                                                     "meshes/, segs/ or points/)")
    common.add_argument("--engine", choices=engines.ENGINES, default="local")
    common.add_argument("--jobs", type=int, default=usable_cores(),
                        help="tasks run at once by the local and parallel engines (default: the cores)")
    common.add_argument("--threads", default="1",
                        help="MORA_THREADS of every program run (default 1: the engine spreads the tasks)")
    common.add_argument("--human", default="human", help="the source of the reference segmentations")
    common.add_argument("--categories", help="CSV of model, category (default: DATASET/categories.csv)")
    common.add_argument("--bin", help="folder of regionScore, regionStats, regionTidy and regionRender (default: "
                                      "$MORA_REGIONSCORE, $MORA_REGIONSTATS, $MORA_REGIONTIDY and $MORA_REGIONRENDER, "
                                      "then beside mora-dataset, then PATH)")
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
    common.add_argument("--no-progress", action="store_true",
                        help="no counts of done, running and pending tasks while the run waits")
    common.add_argument("--strict", action="store_true",
                        help="a task whose program printed a warning fails (listed in failures.csv too)")
    score = commands.add_parser("score", parents=[common], help="regionScore: algorithms against the human "
                                                                "segmentations, and human against human")
    score.add_argument("--measures", default=",".join(programs.DEFAULT_SCORE_MEASURES),
                       help=f"regionScore measures to compute, of {','.join(programs.SCORE_MEASURE_OPTIONS)}, "
                            f"or all for every one (default {','.join(programs.DEFAULT_SCORE_MEASURES)})")
    score.add_argument("--no-report", action="store_true", help="write no report (OUT/report/) at the end")
    report = commands.add_parser("report", help="the report of the score run in OUT: OUT/report/index.html, "
                                                "pages that a browser opens from the file system")
    for command in (score, report):
        command.add_argument("--sort-by", metavar="MEASURE",
                             help="the measure whose worst models the report lists first, one the run "
                                  f"scores (of {','.join(programs.MEASURES)}; default RI, or the first scored "
                                  "without it)")
    report.add_argument("out", help="the --out folder of a score run")
    report.add_argument("--jobs", type=int, default=usable_cores(), help="pictures drawn at once (default: the cores)")
    report.add_argument("--bin", help="folder of regionRender (default: $MORA_REGIONRENDER, then beside "
                                      "mora-dataset, then PATH)")
    report.add_argument("--no-progress", action="store_true")
    stats = commands.add_parser("stats", parents=[common], help="regionStats per model and source")
    stats.add_argument("--statistics", default=",".join(programs.DEFAULT_STATISTICS),
                       help=f"regionStats statistics (of {','.join(programs.STATISTICS)}; "
                            f"default {','.join(programs.DEFAULT_STATISTICS)})")
    collect = commands.add_parser("collect", help="waits for a detached Slurm run and gathers its results")
    collect.add_argument("out", help="the output folder of the detached run")
    collect.add_argument("--no-progress", action="store_true",
                         help="no counts of done, running and pending tasks while it waits")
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
    if not args.out:
        # An unset variable: the working folder is no output folder.
        commands.choices[args.command].error(
            f"{'--out' if args.command in ('score', 'stats') else 'OUT'} names no folder (an empty name)")
    if args.command in ("collect", "status"):
        return args
    # A refused option is shown with its command's usage, as argparse shows
    # the options it refuses itself.
    command = commands.choices[args.command]
    if args.command in ("score", "report") and args.sort_by is not None and args.sort_by not in programs.MEASURES:
        command.error(f"--sort-by: choose from {','.join(programs.MEASURES)}")
    if args.command == "report":
        if args.jobs < 1:
            command.error("--jobs must be at least 1")
        return args
    if args.command == "score":
        args.selected = split_choice(command, args.measures, programs.SCORE_MEASURE_OPTIONS, "--measures",
                                     every="all")
        if args.sort_by is not None and args.sort_by not in programs.measure_names(args.selected):
            command.error(f"--sort-by {args.sort_by}: not one of the measures scored "
                         f"({','.join(programs.measure_names(args.selected))}); add it to --measures")
    elif args.command == "stats":
        args.selected = split_choice(command, args.statistics, tuple(programs.STATISTICS), "--statistics")
    if args.jobs < 1:
        command.error("--jobs must be at least 1")
    if args.digits < 0:
        command.error("--digits must be at least 0")
    if not args.poll > 0:
        command.error("--poll must be more than 0 seconds")
    if args.array_size is not None and args.array_size < 1:
        command.error("--array-size must be at least 1")
    if args.task_timeout is not None and not args.task_timeout > 0:
        command.error("--task-timeout must be more than 0 seconds")
    if args.detach and (args.engine != "slurm" or args.wait):
        command.error("--detach needs --engine slurm and no --wait")
    return args


def split_choice(parser, text, choices, option, every=None):
    """The choices named in the comma-separated text, in the order of
    `choices`; the word `every`, when given, names all of them."""
    chosen = [word.strip() for word in text.split(",") if word.strip()]
    if every is not None and every in chosen:
        return list(choices)
    wrong = [word for word in chosen if word not in choices]
    if wrong or not chosen:
        parser.error(f"{option}: choose from {','.join(choices)}" + (f", or {every}" if every else ""))
    return [choice for choice in choices if choice in chosen]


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
            return runs.collect_run(args.out, not args.no_progress)[1]
        if args.command == "status":
            return runs.show_status(os.path.abspath(args.out))
        if args.command == "report":
            return runs.run_report(args)
        return runs.run(args)
    except (DataSetError, engines.EngineError, runs.MissingPackageError, pages.ReportError) as error:
        print(f"mora-dataset: error: {error}", file=sys.stderr)
        return 2
    except KeyboardInterrupt as interrupt:
        print(runs.interrupt_message(interrupt), file=sys.stderr)
        return runs.interrupt_status()
