"""The Python face of mora-dataset: the runs of the command line as functions
that return the results as pandas DataFrames.

    import mora_dataset
    scores = mora_dataset.score("tests/data/dataset", "results", measures=["RI", "CD"], jobs=4)
    results = mora_dataset.load("results")     # .scores, .summary, .stats, ... of a finished run

Every long option of the command line is a keyword, "-" written "_"
(jobs=4, sbatch_arg=["--partition=cpu"], strict=True, task_timeout=60);
plots=False and progress=True stand for --no-plots and for the counts of
done, running and pending tasks while the run waits. The functions write the
same files as the command, and hold the output folder's lock as it does; a
run with failures returns what completed, warns with the command's closing
line, and gives the failures and warnings of the run in the DataFrame's
attrs["failures"] and attrs["warnings"]. With engine="slurm", detach=True the
function returns None once the job is submitted (or, with no task to run, the
results at once), and collect(out) waits for the job and returns what the run
would have returned. Errors the command ends with
status 2 for raise: DataSetError, EngineError (a folder another run holds
too), MissingPackageError, and ValueError for a bad option; an interrupt
(Ctrl-C) stops what the run started, cancels its Slurm job and raises
KeyboardInterrupt.
"""

import os
import warnings
from dataclasses import dataclass
from typing import Optional

from mora_dataset import cli, runs

# The columns that hold numbers, per result file; the others are text.
NUMBERS = {"scores.csv": {"value": float}, "stats.csv": {"item": int, "value": float},
           "summary.csv": {"models": int, "values": int}, "stats_summary.csv": {"models": int, "values": int}}
FLOATS = ("mean", "std", "ci95_low", "ci95_high")


def score(dataset, out, engine="local", measures=None, **options):
    """regionScore over the data set (a folder or a manifest) into `out`:
    the tidy scores (model, category, source, reference, pair, measure,
    value), as in scores.csv."""
    return run_command("score", dataset, out, engine, "measures", measures, options)


def stats(dataset, out, engine="local", statistics=None, **options):
    """regionStats over the data set into `out`: the tidy statistics (model,
    category, source, segmentation, statistic, item, value), as in stats.csv."""
    return run_command("stats", dataset, out, engine, "statistics", statistics, options)


def run_command(command, dataset, out, engine, choice_option, choice, options):
    words = [command, f"--out={os.fspath(out)}", f"--engine={engine}"]
    if choice is not None:
        words.append(f"--{choice_option}=" + (choice if isinstance(choice, str) else ",".join(choice)))
    options = dict(options)
    if not options.pop("plots", True):
        words.append("--no-plots")
    if not options.pop("progress", False):
        words.append("--no-progress")
    for key, value in options.items():
        option = "--" + key.replace("_", "-")
        if value is None or value is False:
            continue
        if value is True:
            words.append(option)
        elif isinstance(value, (list, tuple)):
            words += [f"{option}={os.fspath(item) if isinstance(item, os.PathLike) else item}" for item in value]
        else:
            words.append(f"{option}={os.fspath(value) if isinstance(value, os.PathLike) else value}")
    args = cli.parse_args(words + ["--", os.fspath(dataset)], cli.RaisingParser)
    status = runs.run(args)
    if args.detach and runs.detached_job(out):
        return None
    return gathered(command, out, status, 4)


def collect(out, progress=False):
    """Waits for the detached run in `out` (score or stats with
    detach=True) and gathers its results as a run that waited does; returns
    what that run would have returned."""
    command, status = runs.collect_run(out, progress)
    return gathered(command, out, status, 3)


def gathered(command, out, status, stacklevel):
    """The DataFrame of a run of `command` that has gathered its results in
    `out` and ended with `status`; a failed run warns at the caller's line
    (`stacklevel` frames up)."""
    results = load(out)
    frame = results.scores if command == "score" else results.stats
    for name in ("failures", "warnings"):
        table = getattr(results, name)
        frame.attrs[name] = table[table["command"] == command].reset_index(drop=True)
    if status:
        failed = len(frame.attrs["failures"])
        warnings.warn(f"mora-dataset {command}: {failed} failed; see {os.path.join(os.path.abspath(out), 'failures.csv')}",
                      UserWarning, stacklevel=stacklevel)
    return frame


@dataclass
class Results:
    """The result files of a run as DataFrames; None where a run of that
    command has not written them."""
    scores: Optional[object] = None
    summary: Optional[object] = None
    stats: Optional[object] = None
    stats_summary: Optional[object] = None
    failures: Optional[object] = None
    warnings: Optional[object] = None


def load(out):
    """The results of a finished run in `out`, as the run wrote them."""
    runs.check_packages(plots=False)
    import pandas

    found = {}
    for name in ("scores", "summary", "stats", "stats_summary", "failures", "warnings"):
        path = os.path.join(os.fspath(out), name + ".csv")
        if not os.path.isfile(path):
            continue
        frame = pandas.read_csv(path, dtype=str, keep_default_na=False)
        for column, kind in NUMBERS.get(name + ".csv", {}).items():
            frame[column] = frame[column].astype(kind)
        for column in FLOATS:
            if column in frame.columns:
                frame[column] = frame[column].replace("", "nan").astype(float)
        found[name] = frame
    if not found:
        raise FileNotFoundError(f"no results of mora-dataset in {out}")
    return Results(**found)
