"""The task list of a run and the running of one task.

A task is one program run on one group of segment files: regionScore on the
pair (algorithm file, human file k), regionScore on all human files of a model
(the human-against-human baseline), or regionStats on one segment file; or
regionTidy carrying a segmentation that is not on the model's mesh (on the
algorithm's own mesh, or the labels of points) onto it. The tasks that use
the carried labels come after their transfer in the task list and name it
in "after"; they wait for it to end when it runs in the same run (an engine
hands tasks out in list order, and a Slurm element runs a transfer and the
tasks that use it one after another), and fail with its message when it
failed. Every
engine runs the same list through `run_task`. A task has its own folder under
<out>/work/tasks; each run works in a folder of its own inside it (named by the
run's id, so that two runs never share one) and ends by writing result.json in
the task's folder (renamed into place, so a task killed half way leaves no
result); a later run skips every task whose result.json is complete and was
made from the same inputs.
"""

import contextlib
import hashlib
import json
import os
import re
import select
import shutil
import signal
import stat
import subprocess
import time

from mora_dataset import messages, programs
from mora_dataset.dataset import irregular_file

RESULT = "result.json"
# Written in a run's folder of a task once its result is in place: "ok" or
# "failed". Its presence tells a task that ended from one still running.
ENDED = "ended"
NAME_LIMIT = 100
DIGEST_END = re.compile(r"-[0-9a-f]{40}$")


def safe_name(name):
    """A folder name for a model or source, unique by construction: a name of
    letters, digits and ._- that does not start with a dot, is not longer than
    NAME_LIMIT and does not end in "-" and 40 hexadecimal digits is its own
    folder name; any other name is made such a name (other characters become
    "_", the length is cut) and gets "-" and the full SHA-1 of the name. So
    a name kept as it is never meets a changed one, and two changed names meet
    only if their SHA-1 digests do."""
    if re.fullmatch(r"[A-Za-z0-9._-]+", name) and not name.startswith(".") and len(name) <= NAME_LIMIT \
            and not DIGEST_END.search(name):
        return name
    safe = re.sub(r"[^A-Za-z0-9._-]", "_", name).lstrip(".")[:NAME_LIMIT]
    return f"{safe}-{hashlib.sha1(name.encode('utf-8', 'surrogateescape')).hexdigest()}"


class Transfers:
    """The transfer tasks of a task list, made once per carried file, and
    what the tasks that use one name in it."""

    def __init__(self, dataset, work, tidy):
        self.dataset, self.work, self.tidy = dataset, work, tidy
        self.made = {}

    def carried(self, model, source, i, path, tasks):
        """The file a task reads for `path`: the file itself, or (adding its
        transfer task to `tasks` the first time) the carried labels."""
        carry = self.dataset.carried.get(path)
        if carry is None:
            return path, None
        if path not in self.made:
            inputs = [carry["mesh"], path] if carry["from"] == "mesh" else \
                [path] + ([carry["labels"]] if carry.get("labels") else [])
            task = dict(kind="transfer", id=f"transfer/{safe_name(model.name)}/{safe_name(source)}/{i}",
                        model=model.name, category=model.category, mesh=model.mesh, source=source, files=inputs,
                        shown=[path], program=self.tidy, options=["-keepSegments"], carry=dict(carry))
            task["output"] = os.path.join(task_folder(self.work, task), programs.CARRIED)
            self.made[path] = task
            tasks.append(task)
        task = self.made[path]
        return task["output"], task


def with_transfers(base, files, transfers, model, source, indices, tasks):
    """The task of `base` on `files`, read from their carried labels where
    they are carried (indices: each file's position among the source's)."""
    read, after = [], []
    for path, i in zip(files, indices):
        used, transfer = transfers.carried(model, source, i, path, tasks) if i is not None else (path, None)
        read.append(used)
        if transfer:
            after.append(transfer)
    task = dict(base, files=read)
    if after:
        task.update(shown=list(files), after=after)
    return task


def score_tasks(dataset, program, measures, work="", tidy=None):
    tasks = []
    human = dataset.human
    transfers = Transfers(dataset, work, tidy)
    for model in dataset.models.values():
        references = dataset.segs[human].get(model.name, [])
        if not references:
            continue
        base = dict(kind="score", model=model.name, category=model.category, mesh=model.mesh,
                    program=program, options=list(measures))
        folder = f"score/{safe_name(model.name)}"
        for source in dataset.algorithm_sources():
            for a, scored in enumerate(dataset.segs[source].get(model.name, [])):
                for k, reference in enumerate(references):
                    tasks.append(with_transfers(dict(base, id=f"{folder}/{safe_name(source)}/{a}-{k}", source=source),
                                                [scored, reference], transfers, model, source, [a, None], tasks))
        if len(references) >= 2:
            tasks.append(dict(base, id=f"{folder}/{safe_name(human)}/baseline", source=human,
                              files=list(references)))
    return tasks


def stats_tasks(dataset, program, statistics, work="", tidy=None):
    """regionStats on every segmentation, those carried onto the model's mesh
    on their carried labels."""
    tasks = []
    transfers = Transfers(dataset, work, tidy)
    for model in dataset.models.values():
        for source in dataset.segs:
            for i, segmentation in enumerate(dataset.segs[source].get(model.name, [])):
                base = dict(kind="stats", id=f"stats/{safe_name(model.name)}/{safe_name(source)}/{i}",
                            model=model.name, category=model.category, mesh=model.mesh,
                            source=source, program=program, options=list(statistics))
                tasks.append(with_transfers(base, [segmentation], transfers, model, source, [i], tasks))
    return tasks


def shown_files(task):
    """The data set's files a task stands for."""
    return task.get("shown") or task["files"]


def file_identity(path):
    try:
        info = os.stat(path)
        return [path, info.st_size, info.st_mtime_ns]
    except OSError:
        return [path, None, None]


def task_key(task):
    """What a result was made from: the program, the inputs as they are now
    (path, size, modification time) and the options."""
    inputs = [file_identity(task["program"]), file_identity(task["mesh"])]
    inputs += [file_identity(path) for path in task["files"]]
    text = json.dumps([task["kind"], inputs, task["options"]])
    return hashlib.sha1(text.encode()).hexdigest()


# How long a task is expected to take, for its default time limit and for
# grouping tasks into Slurm array elements: a fixed part (the program's start,
# the runner's own files) and a part per byte of the mesh file for each unit of
# work (each segment file read, and for regionScore each pair scored).
# regionScore and regionStats take about 0.3 us a face for each unit on one
# core, and text meshes hold about 40 bytes a face: 1e-8 s a byte is that,
# rounded up. The size of the file, not its header, so that no input is opened
# before the task checks it.
FIXED_SECONDS = 0.02
SECONDS_PER_MESH_BYTE = 1e-8
# The default time limit: five minutes, and a thousand times the expected time
# on top (10 us a byte and unit: 30 minutes for a pair, three units, on a
# 50 MB mesh, which regionScore scores in about a second).
TIME_LIMIT_FLOOR = 300.0
TIME_LIMIT_FACTOR = 1000


def work_units(task):
    files = len(task["files"])
    return files + (files * (files - 1) // 2 if task["kind"] == "score" else 0)


def file_size(path, sizes):
    if path not in sizes:
        try:
            info = os.stat(path)
            sizes[path] = info.st_size if stat.S_ISREG(info.st_mode) else 0
        except OSError:
            sizes[path] = 0
    return sizes[path]


def plan_tasks(task_list, time_limit=None):
    """Gives every task its expected seconds and its time limit (`time_limit`,
    or the default from its mesh's size)."""
    sizes = {}
    for task in task_list:
        if task["kind"] == "transfer":
            # The model's mesh, and the mesh or points carried onto it.
            variable = SECONDS_PER_MESH_BYTE * (file_size(task["mesh"], sizes) + file_size(task["files"][0], sizes))
        else:
            variable = SECONDS_PER_MESH_BYTE * file_size(task["mesh"], sizes) * work_units(task)
        task["expected"] = FIXED_SECONDS + variable
        task["time_limit"] = time_limit or TIME_LIMIT_FLOOR + TIME_LIMIT_FACTOR * variable


def task_folder(work, task):
    return os.path.join(work, "tasks", task["id"])


def run_folder(work, task, result):
    """The folder where the run that made `result` kept the program's files
    (stdout.txt, stderr.txt): its own folder in the task's folder, or the
    task's folder itself for a result of a runner that gave runs no folder of
    their own (such results name no run)."""
    folder = task_folder(work, task)
    return os.path.join(folder, result["run"]) if result.get("run") else folder


def read_result(work, task):
    try:
        with open(os.path.join(task_folder(work, task), RESULT)) as stream:
            return json.load(stream)
    except (OSError, ValueError):
        return None


def pending_tasks(work, task_list):
    """The indices of the tasks to run: those not complete, and those that
    read the labels of a transfer that is not (made again, they change)."""
    ids = {task["id"] for task in task_list if not is_complete(work, task)}
    return [i for i, task in enumerate(task_list)
            if task["id"] in ids or any(transfer["id"] in ids for transfer in task.get("after", ()))]


def is_complete(work, task):
    result = read_result(work, task)
    return result is not None and result.get("status") == "ok" and result.get("key") == task_key(task)


def run_state(work, task, run_id):
    """Where the task is in run `run_id`: "done" or "failed" once it has
    ended, "running" once its folder of the run exists, else "pending". A
    result of the run in place has ended the task, marked or not: its worker
    may have ended between the two (an interrupt or SIGKILL)."""
    attempt = os.path.join(task_folder(work, task), run_id)
    try:
        with open(os.path.join(attempt, ENDED)) as stream:
            return "done" if stream.read().strip() == "ok" else "failed"
    except OSError:
        if not os.path.isdir(attempt):
            return "pending"
    result = read_result(work, task)
    if result is not None and result.get("run") == run_id:
        return "done" if result.get("status") == "ok" else "failed"
    return "running"


def irregular_input(task):
    """Why the task's inputs cannot be read, if one is not a regular file once
    links are followed (a pipe or a device would keep the program waiting or
    reading for ever); None when they all are. A file that cannot be found is
    left to the program, which says so."""
    for label, path in [("the mesh ", task["mesh"])] + [("", path) for path in task["files"]]:
        why = irregular_file(path)
        if why is not None:
            return label + why
    return None


# The program that run_task waits for, so that a signal ending the worker
# ends it too; while it starts, the signal waits until its process is known.
_program = dict(process=None, starting=False, signal=None)
ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def _end_worker(signum, frame=None):
    if _program["starting"]:
        _program["signal"] = signum
        return
    process = _program["process"]
    if process is not None:
        try:
            os.kill(process.pid, signal.SIGKILL)
            os.waitpid(process.pid, 0)
        except OSError:
            pass
    os._exit(128 + signum)


def end_with_worker():
    """In a worker process: a signal that ends the worker (SIGTERM from an
    engine that stops, SIGINT, SIGHUP) first kills the program it waits for,
    so that no program is left running on its own."""
    for number in ENDING_SIGNALS:
        signal.signal(number, _end_worker)


def wait_for(process, limit):
    """Waits at most `limit` seconds for the process to end; whether it did.
    A pidfd (Linux 5.3 and later) wakes at the end itself; Popen's own wait
    with a time limit polls at growing intervals, which made short programs
    look up to twice as long."""
    try:
        descriptor = os.pidfd_open(process.pid)
    except (AttributeError, OSError):
        try:
            process.wait(limit)
            return True
        except subprocess.TimeoutExpired:
            return False
    try:
        poller = select.poll()
        poller.register(descriptor, select.POLLIN)
        end = time.monotonic() + limit
        while not poller.poll(max(0, min(end - time.monotonic(), 86400.0)) * 1000):
            if time.monotonic() >= end:
                return False
    finally:
        os.close(descriptor)
    process.wait()
    return True


def run_program(command, folder, environment, time_limit):
    """Runs the program in `folder` with its output in stdout.txt and
    stderr.txt there; returns (status, stdout, stderr, seconds, timed out)."""
    paths = [os.path.join(folder, "stdout.txt"), os.path.join(folder, "stderr.txt")]
    with open(paths[0], "wb") as stdout, open(paths[1], "wb") as stderr:
        start = time.perf_counter()
        process, status, timed_out = None, None, False
        _program["starting"] = True
        try:
            process = subprocess.Popen(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                       stdout=stdout, stderr=stderr)
        except OSError as error:
            stderr.write(f"cannot run {command[0]}: {error.strerror}".encode())
        finally:
            _program["process"] = process
            _program["starting"] = False
        if _program["signal"] is not None:
            _end_worker(_program["signal"])
        if process is not None:
            try:
                if wait_for(process, time_limit):
                    status = process.returncode
                else:
                    process.kill()
                    process.wait()
                    timed_out = True
            finally:
                _program["process"] = None
        seconds = time.perf_counter() - start
    texts = []
    for path in paths:
        with open(path, "rb") as stream:
            texts.append(decode(stream.read()))
    return status, texts[0], texts[1], seconds, timed_out


def run_task(work, task, threads="1", run_id="run"):
    """Runs one task unless it is complete; returns its result. The run works
    in the folder `run_id` of the task's folder."""
    # A task on carried labels is complete only once its transfers are:
    # their labels may be made again in this run.
    carried, failure = wait_for_transfers(work, task, run_id) if task.get("after") else (None, None)
    if is_complete(work, task):
        return read_result(work, task)
    folder = task_folder(work, task)
    attempt = os.path.join(folder, run_id)
    shutil.rmtree(attempt, ignore_errors=True)
    group, out = os.path.join(attempt, "group"), os.path.join(attempt, "out")
    os.makedirs(group)
    os.makedirs(out)
    result = dict(id=task["id"], key=task_key(task), run=run_id, status="failed", exit=None, seconds=0.0,
                  command=[], message="", records=[], warnings=[])
    refused = irregular_input(task)
    if refused:
        result["message"] = refused + "; the task was not run"
        land_result(folder, attempt, result)
        return result
    if failure:
        result["message"] = failure
        land_result(folder, attempt, result)
        return result
    if carried is not None:
        result["transferred_from"] = carried
    for i, path in enumerate(task["files"]):
        os.symlink(path, programs.group_file(group, i))
    # Relative paths keep the programs' messages short; they are mapped back to
    # the data set's own files below.
    if task["kind"] == "score":
        command = programs.score_command(task["program"], task["mesh"], "group", "out",
                                         len(task["files"]), task["options"])
    elif task["kind"] == "transfer":
        command = programs.tidy_command(task["program"], task, os.path.join("out", programs.CARRIED))
    else:
        command = programs.stats_command(task["program"], task["mesh"], "group", "out", task["options"])
    environment = dict(os.environ, MORA_THREADS=str(threads))
    time_limit = task.get("time_limit") or TIME_LIMIT_FLOOR
    status, stdout, stderr, seconds, timed_out = run_program(command, attempt, environment, time_limit)
    result.update(exit=status, seconds=seconds, command=command,
                  warnings=messages.program_warnings(stderr, task["files"], lambda i: programs.group_file("group", i)))
    complete = {"score": programs.score_run_complete, "stats": programs.stats_run_complete,
                "transfer": programs.tidy_run_complete}[task["kind"]]
    if timed_out:
        result["exit"] = "timeout"
        result["message"] = failure_message(
            task, None, stdout, stderr, "",
            f"did not end within its time limit of {time_limit:g} s (--task-timeout) and was killed")
    elif status is not None and complete(status, stdout, stderr):
        try:
            if task["kind"] == "score":
                result["records"] = programs.read_score_results(out, len(task["files"]), task["options"])
            elif task["kind"] == "transfer":
                result["transferred_from"] = transfer_record(task, out, stdout)
            else:
                result["records"] = programs.read_stats_results(out, task["options"])
            result["status"] = "ok"
        except programs.ResultError as error:
            result["message"] = str(error)
    if result["status"] != "ok" and not timed_out:
        result["message"] = failure_message(task, status, stdout, stderr, result["message"])
    land_result(folder, attempt, result, os.path.join(out, programs.CARRIED) if task["kind"] == "transfer" else None)
    return result


def transfer_record(task, out, stdout):
    """What a transfer's result records of where its labels came from."""
    if not os.path.isfile(os.path.join(out, programs.CARRIED)):
        raise programs.ResultError(f"no result file {programs.CARRIED}")
    carry = task["carry"]
    record = {"from": carry["from"], "segmentation": task["shown"][0], "onto": task["mesh"]}
    if carry["from"] == "mesh":
        record["mesh"] = carry["mesh"]
        return record
    counts = programs.unreached_faces(stdout)
    if counts is None:
        raise programs.ResultError("regionTidy did not say how many faces no point reached")
    record.update(labels=carry.get("labels") or task["shown"][0], faces=counts[1], faces_without_point=counts[0],
                  share_without_point=counts[0] / counts[1] if counts[1] else 0.0)
    return record


# How long a task waits, beyond its transfer's time limit, for a transfer
# of its run that a worker runs, before it takes it as lost.
TRANSFER_WAIT_SLACK = 60.0


def wait_for_transfers(work, task, run_id):
    """Waits for the transfers the task reads the labels of to end; returns
    what they record and None, or None and why the task cannot run."""
    carried = []
    for transfer in task["after"]:
        end = time.monotonic() + (transfer.get("time_limit") or TIME_LIMIT_FLOOR) + TRANSFER_WAIT_SLACK
        while not is_complete(work, transfer) and run_state(work, transfer, run_id) in ("pending", "running") \
                and time.monotonic() < end:
            time.sleep(0.05)
        result = read_result(work, transfer)
        if not is_complete(work, transfer):
            why = result["message"] if result and result.get("key") == task_key(transfer) and result.get("message") \
                else "it did not end"
            return None, (f"not run: the labels of {transfer['shown'][0]} could not be carried onto the model's mesh "
                          f"{transfer['mesh']} ({transfer['id']}): {why}")
        carried.append(result["transferred_from"])
    return carried, None


def land_result(folder, attempt, result, carried=None):
    """Puts the result in place, marks the run's folder ended and removes what
    earlier runs of the task left. A complete result that another run made
    from the same inputs meanwhile is kept. A transfer's labels (`carried`,
    in the run's folder) are put in place before its result, and go when
    it failed. A signal that ends the worker waits until the result and the
    mark are both in place: a result of this run is always one of a task
    that ended in it."""
    held = signal.pthread_sigmask(signal.SIG_BLOCK, ENDING_SIGNALS)
    try:
        _land_result(folder, attempt, result, carried)
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, held)


def _land_result(folder, attempt, result, carried):
    current = None
    try:
        with open(os.path.join(folder, RESULT)) as stream:
            current = json.load(stream)
    except (OSError, ValueError):
        pass
    if not (current and current.get("status") == "ok" and current.get("key") == result["key"]
            and current.get("run") != result["run"]):
        if carried and result["status"] == "ok":
            os.replace(carried, os.path.join(folder, programs.CARRIED))
        elif carried:
            with contextlib.suppress(FileNotFoundError):
                os.remove(os.path.join(folder, programs.CARRIED))
        temporary = os.path.join(attempt, RESULT + ".part")
        with open(temporary, "w") as stream:
            json.dump(result, stream)
        os.replace(temporary, os.path.join(folder, RESULT))
    write_text(os.path.join(attempt, ENDED + ".part"), "ok\n" if result["status"] == "ok" else "failed\n")
    os.replace(os.path.join(attempt, ENDED + ".part"), os.path.join(attempt, ENDED))
    for name in os.listdir(folder):
        if name not in (RESULT, programs.CARRIED, os.path.basename(attempt)):
            path = os.path.join(folder, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                try:
                    os.remove(path)
                except OSError:
                    pass


def run_task_guarded(work, task, threads="1", run_id="run"):
    """`run_task`, with a fault of the runner itself (a full disk, a folder it
    may not write) recorded as the task's failure instead of ending the run."""
    try:
        return run_task(work, task, threads, run_id)
    except Exception as error:  # noqa: BLE001 - any fault here is one task's failure
        result = dict(id=task["id"], key=task_key(task), run=run_id, status="failed", exit=None, seconds=0.0,
                      command=[], message=f"mora-dataset could not run the task: {error}", records=[],
                      warnings=[])
        try:
            folder = task_folder(work, task)
            attempt = os.path.join(folder, run_id)
            os.makedirs(attempt, exist_ok=True)
            with open(os.path.join(folder, RESULT), "w") as stream:
                json.dump(result, stream)
            write_text(os.path.join(attempt, ENDED), "failed\n")
        except OSError:
            pass
        return result


def failure_message(task, status, stdout, stderr, detail, lead=""):
    """The programs' own words on a failure (after `lead`), with the group's
    symlinks named by the files they stand for."""
    lines = [lead] if lead else []
    lines += [line.strip() for line in stderr.splitlines() if line.strip()]
    # Loading failures of segment files are printed on standard output; the
    # names regionStats prints before loading each file are left out.
    # regionTidy's reports of -v (the transfer of points) are left out too.
    lines += [line.strip() for line in stdout.splitlines()
              if line.strip() and not re.fullmatch(rf"{programs.GROUP_ID}_\d+", line.strip())
              and "Statistics for model" not in line and not line.startswith("*****")
              and not line.startswith("Total time")
              and not (task["kind"] == "transfer" and (line.startswith(("  ", "Read ", "Transfered "))))]
    if detail:
        lines.append(detail)
    if status is not None and status < 0:
        lines.append(f"killed by signal {-status}")
    message = "; ".join(lines)
    for i in reversed(range(len(task["files"]))):
        message = message.replace(programs.group_file("group", i), task["files"][i])
    return message


def decode(data):
    return data.decode("utf-8", errors="replace")


def write_text(path, text):
    with open(path, "w") as stream:
        stream.write(text)
