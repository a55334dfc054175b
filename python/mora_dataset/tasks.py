"""The task list of a run and the running of one task.

A task is one program run on one group of segment files: regionScore on the
pair (algorithm file, human file k), regionScore on all human files of a model
(the human-against-human baseline), or regionStats on one segment file. Every
engine runs the same list through `run_task`. A task keeps its files in its own
folder under <out>/work/tasks and ends by writing result.json there (renamed
into place, so a task killed half way leaves no result); a later run skips
every task whose result.json is complete and was made from the same inputs.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import time

from mora_dataset import messages, programs

RESULT = "result.json"


def safe_name(name):
    """A folder name for a model or source; names that change get a short hash
    so that two names never share a folder."""
    safe = re.sub(r"[^A-Za-z0-9._-]", "_", name) or "_"
    if safe != name or safe.startswith("."):
        safe = safe.lstrip(".") + "-" + hashlib.sha1(name.encode()).hexdigest()[:8]
    return safe


def score_tasks(dataset, program, measures):
    tasks = []
    human = dataset.human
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
                    tasks.append(dict(base, id=f"{folder}/{safe_name(source)}/{a}-{k}", source=source,
                                      files=[scored, reference]))
        if len(references) >= 2:
            tasks.append(dict(base, id=f"{folder}/{safe_name(human)}/baseline", source=human,
                              files=list(references)))
    return tasks


def stats_tasks(dataset, program, statistics):
    tasks = []
    for model in dataset.models.values():
        for source in dataset.segs:
            for i, segmentation in enumerate(dataset.segs[source].get(model.name, [])):
                tasks.append(dict(kind="stats", id=f"stats/{safe_name(model.name)}/{safe_name(source)}/{i}",
                                  model=model.name, category=model.category, mesh=model.mesh,
                                  source=source, files=[segmentation], program=program,
                                  options=list(statistics)))
    return tasks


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


def task_folder(work, task):
    return os.path.join(work, "tasks", task["id"])


def read_result(work, task):
    try:
        with open(os.path.join(task_folder(work, task), RESULT)) as stream:
            return json.load(stream)
    except (OSError, ValueError):
        return None


def is_complete(work, task):
    result = read_result(work, task)
    return result is not None and result.get("status") == "ok" and result.get("key") == task_key(task)


def run_task(work, task, threads="1"):
    """Runs one task unless it is complete; returns its result."""
    if is_complete(work, task):
        return read_result(work, task)
    folder = task_folder(work, task)
    shutil.rmtree(folder, ignore_errors=True)
    group, out = os.path.join(folder, "group"), os.path.join(folder, "out")
    os.makedirs(group)
    os.makedirs(out)
    for i, path in enumerate(task["files"]):
        os.symlink(path, programs.group_file(group, i))
    # Relative paths keep the programs' messages short; they are mapped back to
    # the data set's own files below.
    if task["kind"] == "score":
        command = programs.score_command(task["program"], task["mesh"], "group", "out",
                                         len(task["files"]), task["options"])
    else:
        command = programs.stats_command(task["program"], task["mesh"], "group", "out", task["options"])
    environment = dict(os.environ, MORA_THREADS=str(threads))
    key = task_key(task)
    start = time.perf_counter()
    try:
        process = subprocess.run(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        status, stdout, stderr = process.returncode, decode(process.stdout), decode(process.stderr)
    except OSError as error:
        status, stdout, stderr = None, "", f"cannot run {task['program']}: {error.strerror}"
    seconds = time.perf_counter() - start
    write_text(os.path.join(folder, "stdout.txt"), stdout)
    write_text(os.path.join(folder, "stderr.txt"), stderr)
    result = dict(id=task["id"], key=key, status="failed", exit=status, seconds=seconds,
                  command=command, message="", records=[],
                  warnings=messages.program_warnings(stderr, task["files"], lambda i: programs.group_file("group", i)))
    complete = (programs.score_run_complete if task["kind"] == "score" else programs.stats_run_complete)
    if status is not None and complete(status, stdout, stderr):
        try:
            if task["kind"] == "score":
                result["records"] = programs.read_score_results(out, len(task["files"]), task["options"])
            else:
                result["records"] = programs.read_stats_results(out, task["options"])
            result["status"] = "ok"
        except programs.ResultError as error:
            result["message"] = str(error)
    if result["status"] != "ok":
        result["message"] = failure_message(task, status, stdout, stderr, result["message"])
    temporary = os.path.join(folder, RESULT + ".part")
    with open(temporary, "w") as stream:
        json.dump(result, stream)
    os.replace(temporary, os.path.join(folder, RESULT))
    return result


def run_task_guarded(work, task, threads="1"):
    """`run_task`, with a fault of the runner itself (a full disk, a folder it
    may not write) recorded as the task's failure instead of ending the run."""
    try:
        return run_task(work, task, threads)
    except Exception as error:  # noqa: BLE001 - any fault here is one task's failure
        result = dict(id=task["id"], key=task_key(task), status="failed", exit=None, seconds=0.0, command=[],
                      message=f"mora-dataset could not run the task: {error}", records=[])
        try:
            folder = task_folder(work, task)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, RESULT), "w") as stream:
                json.dump(result, stream)
        except OSError:
            pass
        return result


def failure_message(task, status, stdout, stderr, detail):
    """The programs' own words on a failure, with the group's symlinks named by
    the files they stand for."""
    lines = [line.strip() for line in stderr.splitlines() if line.strip()]
    # Loading failures of segment files are printed on standard output; the
    # names regionStats prints before loading each file are left out.
    lines += [line.strip() for line in stdout.splitlines()
              if line.strip() and not re.fullmatch(rf"{programs.GROUP_ID}_\d+", line.strip())
              and "Statistics for model" not in line and not line.startswith("*****")
              and not line.startswith("Total time")]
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
