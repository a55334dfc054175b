"""A run of mora-dataset in an output folder: the data set read, its tasks
run on an engine, and their results gathered into OUT. The command line and
the Python functions of the package both come here: `run` with the settings of
a parsed command line, `collect_run` for a detached run, `show_status`.

- Before anything else, the Python packages a run needs are checked.
- One run at a time: OUT/work/lock is held (flock) by the running process and
  by the workers it starts, and names what holds it; a detached Slurm run's
  job ids stay in it until the job has left the queue.
- Each run has an id and a folder of its own, OUT/work/runs/<id>: its task list
  and the task groups of its Slurm elements. The folder goes once the run has
  been gathered, and the task list is kept as OUT/work/<command>-tasks.json.
- While waiting, the counts of done, running and pending tasks: refreshed in
  place on a terminal, one line a minute otherwise.
- An interrupt (Ctrl-C, SIGTERM, SIGHUP) stops what the run started (its
  workers and programs; its Slurm job is cancelled) and says so.
- `--detach` submits the Slurm job and returns; `collect` waits for it and
  gathers its results, `status` shows where each task is.
- Gathering (`write_results`) turns the tasks' results into the files of OUT:
  a waited run and a collected one write the same.
"""

import argparse
import contextlib
import fcntl
import importlib
import json
import os
import secrets
import shutil
import signal
import socket
import sys
import threading
import time

from mora_dataset import engines, messages, pages, programs, report
from mora_dataset import tasks as tasklist
from mora_dataset.dataset import DataSet, DataSetError, Model, check_output_folder, read_dataset

PROGRAM_ENVIRONMENT = {"regionScore": "MORA_REGIONSCORE", "regionStats": "MORA_REGIONSTATS",
                       "regionTidy": "MORA_REGIONTIDY", "regionRender": "MORA_REGIONRENDER"}
# The Python packages a run needs, with the Debian package of each; matplotlib
# only when it draws plots.
PACKAGES = (("pandas", "python3-pandas"), ("matplotlib", "python3-matplotlib"))
# At most this many model names in a summary line about models.
NAMES_SHOWN = 5
LOCK = "lock"
RUNS = "runs"
PROGRESS_LINE_SECONDS = 60.0
INTERRUPTING = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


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
    returns the exit status: 0 when every task is complete (or, detached,
    once the job is submitted), 1 when some failed. Raises DataSetError,
    EngineError (Busy for an output folder another run holds) or
    MissingPackageError for what is status 2 on the command line, and
    KeyboardInterrupt once an interrupt has stopped what the run started."""
    check_packages(not args.no_plots)
    out = os.path.abspath(args.out)
    check_output_folder(args.dataset, out)
    dataset = read_dataset(args.dataset, args.human, args.categories)
    for warning in dataset.warnings:
        warn(warning)
    if args.command == "score":
        alone = [model for model in dataset.models if len(dataset.segs[dataset.human].get(model, [])) == 1]
        if len(alone) == 1:
            warn(f"model {alone[0]} has one '{dataset.human}' segmentation, so no human-against-human baseline")
        elif alone:
            warn(f"{len(alone)} models have one '{dataset.human}' segmentation, so no human-against-human "
                 f"baseline: {names_line(alone)}")
        program = find_program("regionScore", args.bin)
    else:
        program = find_program("regionStats", args.bin)
    # Segmentations that are not on the model's mesh are carried onto it by
    # regionTidy first.
    tidy = find_program("regionTidy", args.bin) if dataset.carried else None
    make = tasklist.score_tasks if args.command == "score" else tasklist.stats_tasks
    task_list = make(dataset, program, args.selected, os.path.join(out, "work"), tidy)
    # One run at a time in OUT; the engine, the waiting and the interrupts.
    with OutputLock(out, args.command) as lock:
        return execute(lock, args, dataset, task_list, gathering(out))


def collect_run(out, progress=False):
    """Waits for the detached run in `out` and gathers its results as a run
    that waited does; returns its command and the exit status."""
    out = os.path.abspath(os.fspath(out))
    if not os.path.isdir(os.path.join(out, "work")):
        raise engines.EngineError(f"no detached run to collect in {out}")
    with OutputLock(out, "collect", collecting=True) as lock:
        return collect(lock, progress, gathering(out))


def detached_job(out):
    """The Slurm job of the detached run in `out` that is not collected yet,
    or None (a run with --detach that had no task to submit gathered its
    results at once)."""
    try:
        with open(os.path.join(os.fspath(out), "work", LOCK)) as stream:
            text = stream.read()
        record = json.loads(text) if text.strip() else {}
    except (OSError, ValueError):
        return None
    return (record.get("jobs") or [None])[0] if record.get("state") == "detached" else None


def gathering(out):
    """The `gather` of execute and collect: write_results into `out`."""
    work = os.path.join(out, "work")
    return lambda settings, dataset, task_list, notes: write_results(settings, dataset, out, work, task_list, notes)


class Busy(engines.EngineError):
    """An output folder that another run holds."""


# The signal that ended the run, for its exit status (128 + the number).
_interrupt = [signal.SIGINT]


def _interrupted(signum, frame):
    _interrupt[0] = signum
    raise KeyboardInterrupt


def catch_interrupts():
    """SIGTERM and SIGHUP interrupt the run as Ctrl-C does."""
    for number in INTERRUPTING:
        signal.signal(number, _interrupted)


def interrupt_status():
    return 128 + _interrupt[0]


@contextlib.contextmanager
def signals_held():
    """Holds interrupts back until the block has ended (a job submitted and
    its id read); a second one interrupts at once. Outside the main thread
    (the Python functions called from a thread of their caller), where
    signals cannot be handled, it holds nothing back."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    arrived = []

    def hold(signum, frame):
        if arrived:
            _interrupted(signum, frame)
        arrived.append(signum)
    previous = {number: signal.signal(number, hold) for number in INTERRUPTING}
    try:
        yield
    finally:
        for number, handler in previous.items():
            signal.signal(number, handler)
        if arrived:
            _interrupt[0] = arrived[0]
            raise KeyboardInterrupt


class Interrupted(KeyboardInterrupt):
    """An interrupt, with what the run did about it and what comes next."""

    def __init__(self, done, then="a rerun resumes with the tasks not complete"):
        super().__init__(done)
        self.done, self.then = done, then


def interrupt_message(interrupt):
    done = getattr(interrupt, "done", "")
    then = getattr(interrupt, "then", "a rerun resumes with the tasks not complete")
    return f"mora-dataset: interrupted; {done + '; ' if done else ''}{then}"


class OutputLock:
    """The lock of an output folder, taken with `with`. `collecting` takes
    the folder from a detached run whose job still runs."""

    def __init__(self, out, command, collecting=False):
        self.out, self.work = out, os.path.join(out, "work")
        self.command, self.collecting = command, collecting
        self.path = os.path.join(self.work, LOCK)
        self.kept = None
        self.previous = {}

    def __enter__(self):
        if os.path.exists(self.out) and not os.path.isdir(self.out):
            raise engines.EngineError(f"the output folder {self.out} is a file")
        try:
            os.makedirs(self.work, exist_ok=True)
        except OSError as error:
            raise engines.EngineError(f"cannot make the output folder {self.out}: {error.strerror}") from None
        self.fd = os.open(self.path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o644)
        try:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            record = self.read()
            os.close(self.fd)
            raise Busy(describe_holder(self.out, record)) from None
        self.previous = self.read()
        jobs = self.previous.get("jobs") or []
        if jobs and not (self.collecting and self.previous.get("state") == "detached"):
            queued, reason = engines.slurm_queued(jobs)
            if queued is not False:
                os.close(self.fd)
                # The lock was free: the run that submitted the job has ended.
                raise Busy(describe_holder(self.out, self.previous, reason, runner_ended=True))
        self.write(command=self.command, pid=os.getpid(), host=socket.gethostname(),
                   since=time.strftime("%Y-%m-%d %H:%M:%S"), state="running", jobs=jobs if self.collecting else [],
                   run=self.previous.get("run") if self.collecting else None)
        if self.collecting:
            # Until the run is gathered, the folder stays the detached run's.
            self.kept = dict(self.previous)
        return self

    def read(self):
        try:
            text = os.pread(self.fd, 1 << 20, 0).decode()
            return json.loads(text) if text.strip() else {}
        except (OSError, ValueError):
            return {}

    def write(self, **record):
        self.record = record
        data = json.dumps(record).encode()
        os.pwrite(self.fd, data, 0)
        os.ftruncate(self.fd, len(data))

    def update(self, **fields):
        self.write(**dict(self.record, **fields))

    def keep(self, **fields):
        """Leaves the record (with `fields`) for the next run to find."""
        self.kept = dict(self.record, **fields)

    def __exit__(self, *exception):
        if self.kept:
            self.write(**self.kept)
        else:
            os.ftruncate(self.fd, 0)
        os.close(self.fd)
        return False


def describe_holder(out, record, reason="", runner_ended=False):
    """What holds the output folder, for the message that refuses a run:
    `runner_ended` when the process in `record` no longer holds the lock."""
    command = record.get("command", "")
    jobs = " ".join(record.get("jobs") or [])
    unsure = f" (squeue cannot tell whether it still runs: {reason})" if reason else ""
    if jobs and record.get("state") == "detached":
        return (f"{out} is in use by Slurm job {jobs} of a detached mora-dataset {command} run{unsure}; "
                f"mora-dataset collect {out} gathers it, scancel {jobs} cancels it")
    if jobs and record.get("state") == "ending":
        return (f"{out} is in use by Slurm job {jobs} of an interrupted mora-dataset {command} run, still "
                f"ending{unsure}; try again once it has left the queue")
    if jobs and runner_ended:
        return (f"{out} is in use by Slurm job {jobs} of a mora-dataset {command} run whose process "
                f"{record.get('pid')} has ended{unsure}; scancel {jobs} cancels it, or try again once it has left "
                "the queue")
    if record.get("pid"):
        return (f"{out} is in use by mora-dataset {command} (process {record['pid']} on {record.get('host')} "
                f"since {record.get('since')}); wait for it to end")
    return f"{out} is in use by another mora-dataset run"


def new_run_id():
    return f"{time.strftime('%Y%m%d-%H%M%S')}-{os.getpid()}-{secrets.token_hex(2)}"


def clear_runs(work, previous):
    """Removes the folders of earlier runs (none runs: the lock is ours), and
    the files an older runner left in work/slurm. A detached run never
    collected is named: its finished tasks count as complete for this run."""
    folder = os.path.join(work, RUNS)
    if previous.get("state") == "detached" and os.path.isdir(os.path.join(folder, previous.get("run") or "-")):
        print(f"mora-dataset: warning: the detached {previous.get('command')} run of Slurm job "
              f"{' '.join(previous.get('jobs') or [])} was never collected; its finished tasks count as complete",
              file=sys.stderr)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    slurm = os.path.join(work, "slurm")
    if os.path.isdir(slurm):
        for name in os.listdir(slurm):
            if name.startswith("pending-") or name.endswith(".state.txt"):
                os.remove(os.path.join(slurm, name))


def settings_of(args):
    """What gathering the results needs of the command line."""
    return dict(command=args.command, digits=args.digits, no_plots=args.no_plots, strict=args.strict,
                engine=args.engine, jobs=args.jobs, poll=args.poll, dataset=args.dataset, bin=args.bin,
                no_report=getattr(args, "no_report", True), sort_by=getattr(args, "sort_by", None),
                no_progress=args.no_progress)


def dataset_record(dataset):
    return dict(models=[[m.name, m.mesh, m.category] for m in dataset.models.values()], segs=dataset.segs,
                human=dataset.human, has_categories=dataset.has_categories, carried=dataset.carried)


def dataset_of(record):
    models = {name: Model(name, mesh, category) for name, mesh, category in record["models"]}
    return DataSet(models, record["segs"], record["human"], record["has_categories"],
                   carried=record.get("carried", {}))


class Progress:
    """done/running/pending counts of the run's tasks while it waits."""

    def __init__(self, command, total, enabled):
        self.command, self.total = command, total
        self.tty = enabled and sys.stderr.isatty()
        self.enabled = enabled
        self.start = self.last = time.monotonic()
        self.shown = False

    def due(self):
        return self.tty or (self.enabled and time.monotonic() - self.last >= PROGRESS_LINE_SECONDS)

    def show(self, counts):
        text = (f"mora-dataset {self.command}: {counts['done'] + counts['failed']} of {self.total} done "
                f"({counts['failed']} failed), {counts['running']} running, {counts['pending']} pending")
        if self.tty:
            sys.stderr.write("\r" + text + "\x1b[K")
            self.shown = True
        else:
            minutes = round((time.monotonic() - self.start) / 60)
            sys.stderr.write(f"{text} after {minutes} min\n")
            self.last = time.monotonic()
        sys.stderr.flush()

    def close(self):
        if self.shown:
            sys.stderr.write("\n")
            sys.stderr.flush()


def count_states(work, run_id, task_list, pending):
    counts = dict(done=0, failed=0, running=0, pending=0)
    for i in pending:
        counts[tasklist.run_state(work, task_list[i], run_id)] += 1
    return counts


def wait(engine, progress, interval, work, run_id, task_list, pending):
    while not engine.finished(interval):
        if progress.due():
            progress.show(count_states(work, run_id, task_list, pending))
    progress.close()


def make_engine(args, task_file, pending, work, folder, lock):
    if args.engine == "local":
        return engines.Local(task_file, pending, min(args.jobs, len(pending)), keep_fds=(lock.fd,))
    if args.engine == "parallel":
        return engines.Parallel(task_file, pending, args.jobs, work, args.sshloginfile, keep_fds=(lock.fd,))
    return engines.Slurm(task_file, pending, work, folder, args.sbatch_arg, args.wait, args.poll, args.array_size)


def execute(lock, args, dataset, task_list, gather):
    """Runs the pending tasks of `task_list` on the engine of the command line
    and gathers the results with `gather(settings, dataset, task_list, notes)`;
    returns the exit status. A detached run returns once its job is
    submitted."""
    work = lock.work
    clear_runs(work, lock.previous)
    run_id = new_run_id()
    folder = os.path.join(work, RUNS, run_id)
    os.makedirs(folder)
    tasklist.plan_tasks(task_list, args.task_timeout)
    pending = tasklist.pending_tasks(work, task_list)
    task_file = os.path.join(folder, "tasks.json")
    engines.write_task_file(task_file, work, task_list, args.threads, run_id, human=dataset.human,
                            dataset=args.dataset)
    record = dict(run=run_id, settings=settings_of(args), dataset=dataset_record(dataset), pending=pending,
                  started=time.time(), job=None)
    write_record(folder, record)
    lock.update(run=run_id, engine=args.engine)
    print(f"mora-dataset {args.command}: {len(task_list)} tasks, {len(task_list) - len(pending)} complete, "
          f"running {len(pending)} on the {args.engine} engine", file=sys.stderr, flush=True)
    notes = {}
    start = time.perf_counter()
    if pending:
        engine = make_engine(args, task_file, pending, work, folder, lock)
        try:
            engine.start()
            if args.engine == "slurm":
                lock.update(jobs=[engine.job])
                record.update(job=engine.job, submitted=engine.submitted)
                write_record(folder, record)
            if args.detach:
                lock.keep(state="detached", pid=None)
                print(f"mora-dataset {args.command}: submitted Slurm job {engine.job} for {len(pending)} tasks; "
                      f"mora-dataset status {lock.out} shows how far it is, mora-dataset collect {lock.out} "
                      "gathers the results", file=sys.stderr)
                return 0
            wait(engine, Progress(args.command, len(pending), not args.no_progress),
                 args.poll if args.engine == "slurm" else 1.0, work, run_id, task_list, pending)
        except KeyboardInterrupt:
            done = engine.stop()
            if not getattr(engine, "left_queue", True):
                lock.keep(state="ending", pid=None)
            finish(lock, args.command, folder, record, task_list, None, engine)
            raise Interrupted(done) from None
        notes = engine.notes(work, run_id, task_list)
    engine_seconds = time.perf_counter() - start
    status = gather(argparse.Namespace(**record["settings"]), dataset, task_list, notes)
    finish(lock, args.command, folder, record, task_list, engine_seconds, engine if pending else None)
    return status


def write_record(folder, record):
    report.write_text(os.path.join(folder, "run.json"), json.dumps(record) + "\n")


def finish(lock, command, folder, record, task_list, engine_seconds, engine):
    """What a run leaves once it has ended: the tasks that ran to their end
    (complete or failed) in <command>-ran.txt, the timing of the engine, the
    task list, and the Slurm logs of the last job of each command."""
    work, run_id, pending = lock.work, record["run"], record["pending"]
    ended = [i for i in pending if tasklist.run_state(work, task_list[i], run_id) in ("done", "failed")]
    report.write_text(os.path.join(work, f"{command}-ran.txt"), "".join(task_list[i]["id"] + "\n" for i in ended))
    if engine_seconds is not None:
        # How long the engine took against the programs' own run times, for
        # judging the runner's overhead.
        program_seconds = 0.0
        for i in ended:
            result = tasklist.read_result(work, task_list[i])
            if result and result.get("run") == run_id:
                program_seconds += result["seconds"]
        settings = record["settings"]
        timing = dict(engine=settings["engine"], tasks=len(pending), jobs=settings["jobs"],
                      engine_seconds=engine_seconds, program_seconds=program_seconds)
        report.write_text(os.path.join(work, f"{command}-timing.json"), json.dumps(timing, indent=1) + "\n")
    if getattr(engine, "job", None):
        keep_last_logs(work, command, engine.job)
    os.replace(os.path.join(folder, "tasks.json"), os.path.join(work, f"{command}-tasks.json"))
    if not lock.kept:
        shutil.rmtree(folder, ignore_errors=True)


def keep_last_logs(work, command, job):
    """Keeps the element logs of the last job of each command only."""
    slurm = os.path.join(work, "slurm")
    path = os.path.join(slurm, "jobs.json")
    try:
        with open(path) as stream:
            last = json.load(stream)
    except (OSError, ValueError):
        last = {}
    last[command] = job
    report.write_text(path, json.dumps(last) + "\n")
    logs = os.path.join(slurm, "logs")
    for name in os.listdir(logs):
        if name.split("_")[0] not in last.values():
            os.remove(os.path.join(logs, name))


def load_run(work, run_id):
    folder = os.path.join(work, RUNS, run_id or "-")
    with open(os.path.join(folder, "run.json")) as stream:
        record = json.load(stream)
    data = engines.load_task_file(os.path.join(folder, "tasks.json"))
    return folder, record, data["tasks"]


def collect(lock, progress, gather):
    """Waits for the detached run's job and gathers its results with the
    settings of its command line; returns its command and the exit status."""
    previous = lock.previous
    if previous.get("state") != "detached":
        raise engines.EngineError(f"no detached run to collect in {lock.out}")
    try:
        folder, record, task_list = load_run(lock.work, previous.get("run"))
    except (OSError, ValueError):
        raise engines.EngineError(f"no detached run to collect in {lock.out}") from None
    # A run detached by a runner that kept no --strict ran without it.
    settings = argparse.Namespace(**dict(dict(strict=False), **record["settings"]))
    check_packages(not settings.no_plots)
    engine = engines.Slurm(os.path.join(folder, "tasks.json"), record["pending"], lock.work, folder,
                           poll=settings.poll, job=record["job"])
    try:
        wait(engine, Progress(settings.command, len(record["pending"]), progress), settings.poll, lock.work,
             record["run"], task_list, record["pending"])
    except KeyboardInterrupt:
        raise Interrupted(f"Slurm job {record['job']} goes on", f"mora-dataset collect {lock.out} gathers it later") \
            from None
    notes = engine.notes(lock.work, record["run"], task_list)
    status = gather(settings, dataset_of(record["dataset"]), task_list, notes)
    lock.kept = None
    finish(lock, settings.command, folder, record, task_list, time.time() - record["submitted"], engine)
    return settings.command, status


def lock_is_held(path):
    """Whether a live process holds the lock file."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
    except OSError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


def show_status(out):
    """Prints where each task of the output folder is: of the run in
    progress, or of the last run of each command."""
    work = os.path.join(out, "work")
    if not os.path.isdir(work):
        raise engines.EngineError(f"no mora-dataset output in {out}")
    try:
        with open(os.path.join(work, LOCK)) as stream:
            text = stream.read()
        record = json.loads(text) if text.strip() else {}
    except (OSError, ValueError):
        record = {}
    alive = lock_is_held(os.path.join(work, LOCK))
    lines = []
    try:
        folder, run, task_list = load_run(work, record.get("run"))
    except (OSError, ValueError):
        run = None
    if run is not None:
        settings = run["settings"]
        jobs = record.get("jobs") or []
        queued = engines.slurm_queued(jobs)[0] if jobs else False
        if record.get("state") == "detached":
            kind = f"detached run on the slurm engine, Slurm job {' '.join(jobs)}"
            kind += "" if queued is not False else " (ended; not collected yet)"
        elif alive:
            kind = f"run of process {record.get('pid')} on the {settings['engine']} engine"
        else:
            kind = f"run on the {settings['engine']} engine that ended without gathering its results"
            kind += f", its Slurm job {' '.join(jobs)} still queued" if queued else ""
        pending = set(run["pending"])
        states = [tasklist.run_state(work, task, run["run"]) if i in pending else "done"
                  for i, task in enumerate(task_list)]
        lines.append(f"mora-dataset {settings['command']}: {kind}: {len(task_list)} tasks, "
                     + ", ".join(f"{states.count(state)} {state}" for state in ("done", "failed", "running", "pending")))
        lines += [f"{state}\t{task['id']}" for state, task in zip(states, task_list)]
    else:
        for command in ("score", "stats"):
            try:
                task_list = engines.load_task_file(os.path.join(work, f"{command}-tasks.json"))["tasks"]
            except (OSError, ValueError):
                continue
            states = []
            for task in task_list:
                result = tasklist.read_result(work, task)
                if result is None or result.get("key") != tasklist.task_key(task):
                    states.append("pending")
                else:
                    states.append("done" if result.get("status") == "ok" else "failed")
            lines.append(f"mora-dataset {command}: no run in progress; the last one's {len(task_list)} tasks: "
                         + ", ".join(f"{states.count(state)} {state}" for state in ("done", "failed", "pending")))
            lines += [f"{state}\t{task['id']}" for state, task in zip(states, task_list)]
        if not lines:
            lines.append(f"mora-dataset: no run in {out} yet")
    try:
        sys.stdout.write("\n".join(lines) + "\n")
        sys.stdout.flush()
    except BrokenPipeError:
        # A reader that stops early (status OUT | head) ends the listing.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    return 0


def task_warnings(work, task, result):
    """The warnings of a complete task; a result written before they were
    kept in it has them from the program's standard error, in the folder of
    the run that made it."""
    if "warnings" in result:
        return result["warnings"]
    try:
        with open(os.path.join(tasklist.run_folder(work, task, result), "stderr.txt"), errors="replace") as stream:
            stderr = stream.read()
    except OSError:
        return []
    return messages.program_warnings(stderr, task["files"], lambda i: programs.group_file("group", i))


def transfer_row(task, result):
    """The row of transfers.csv of a transfer that completed."""
    record = result["transferred_from"]
    if record["from"] == "mesh":
        return [task["model"], task["category"], task["source"], record["segmentation"], "mesh", record["mesh"],
                "", "", ""]
    return [task["model"], task["category"], task["source"], record["segmentation"], "points", "",
            str(record["faces"]), str(record["faces_without_point"]), "%.6g" % record["share_without_point"]]


def write_results(args, dataset, out, work, task_list, notes):
    """Gathers the tasks' results into OUT. The files of the command are all
    rewritten: the value CSV, failures.csv and warnings.csv first, so that a
    fault further on leaves them telling this run; then the summaries and
    tables; then the plots, each of which may fail alone and is then a
    failure of the run."""
    rows, failures, warned, transfers = [], missing_rows(dataset, args.command), [], []
    for i, task in enumerate(task_list):
        result = tasklist.read_result(work, task)
        files = " ".join(tasklist.shown_files(task))
        if result is not None and result["status"] == "ok" and result["key"] == tasklist.task_key(task):
            lines = task_warnings(work, task, result)
            if lines:
                warned.append([args.command, task["model"], task["category"], task["source"], files,
                               "; ".join(lines)])
                if args.strict:
                    failures.append([args.command, task["model"], task["category"], task["source"], files,
                                     str(result["exit"]), "warnings (--strict): " + "; ".join(lines)])
                    continue
            if task["kind"] == "transfer":
                transfers.append(transfer_row(task, result))
            else:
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
        drawn_before = names
    else:
        report.write_csv(os.path.join(out, "stats.csv"), report.STATS_COLUMNS, rows)
        names, key_column, key, prefix, stem = (programs.SUMMARISED_STATISTIC_NAMES, 4, "statistic", "stats_",
                                                "stats_summary")
        # An earlier run may have drawn every statistic.
        drawn_before = programs.STATISTIC_NAMES
    report.write_failures(os.path.join(out, "failures.csv"), args.command, failures)
    report.write_warnings(os.path.join(out, "warnings.csv"), args.command, warned)
    report.write_transfers(os.path.join(out, "transfers.csv"), transfers)
    summary, model_values = report.summarise(rows, key_column, names, sources, dataset.has_categories) \
        if rows else ([], {})
    report.write_summary_csv(os.path.join(out, stem + ".csv"), key, summary)
    present = [name for name in names if any(row[2] == name for row in summary)]
    report.write_latex(os.path.join(out, stem + ".tex"), summary, present, args.digits,
                       dataset.has_categories, key)
    report.write_markdown(os.path.join(out, stem + ".md"), summary, present, args.digits, dataset.has_categories)
    plots = os.path.join(out, "plots")
    report.remove_plots(plots, prefix, drawn_before)
    if not args.no_plots and summary:
        _, plot_failures = report.write_plots(plots, prefix, summary, model_values, present, sources,
                                              dataset.has_categories)
        if plot_failures:
            failures += [[args.command, "", "", "", os.path.relpath(path, out), "", f"cannot draw the plot: {error}"]
                         for path, error in plot_failures]
            report.write_failures(os.path.join(out, "failures.csv"), args.command, failures)
    if args.command == "score" and not getattr(args, "no_report", True):
        # A picture of the report that could not be drawn fails the run, as a
        # plot that cannot be drawn does, unless a failed task already tells
        # of its files.
        failed_files = {path for row in failures for path in row[4].split()}
        problems = [problem for problem in make_report(out, args, (task_list, dataset.human))
                    if not failed_files.intersection(problem[2])]
        if problems:
            failures += [["score", name, "", "", os.path.join(pages.REPORT, "index.html"), "", f"report: {text}"]
                         for name, text, _ in problems]
            report.write_failures(os.path.join(out, "failures.csv"), "score", failures)
    unreached_line(args.command, out, transfers)
    return closing_line(args.command, out, len(task_list), failures, warned)


def unreached_line(command, out, transfers):
    """Says how many point files left faces that no point reached, when any
    did: their labels come from the point closest to their centroids."""
    left = [row for row in transfers if row[4] == "points" and int(row[7]) > 0]
    if not left:
        return
    worst = max(left, key=lambda row: float(row[8]))
    print(f"mora-dataset {command}: {len(left)} of {sum(row[4] == 'points' for row in transfers)} point files left "
          f"faces that no point reached, which took the label of the point closest to them (at most "
          f"{100 * float(worst[8]):.2f} % of the faces, model {worst[0]} of {worst[2]}); see "
          f"{os.path.join(out, 'transfers.csv')}", file=sys.stderr)


def make_report(out, args, run=None):
    """Writes OUT/report after a score run (`run`: its task list and human
    source), or for the report command (from OUT's files); returns the
    pictures that could not be drawn, as (model, text, files) triples.
    Without regionRender the report has no pictures, which a warning says."""
    try:
        region_render = find_program("regionRender", getattr(args, "bin", None))
    except DataSetError as error:
        warn(f"the report has no pictures: {error}")
        region_render = None
    start = time.perf_counter()
    problems = pages.write_report(out, region_render, getattr(args, "sort_by", None), args.jobs,
                                  not args.no_progress and sys.stderr.isatty(), run, getattr(args, "dataset", None))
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
    or 1 when pictures could not be drawn."""
    return 1 if make_report(os.path.abspath(args.out), args) else 0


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
