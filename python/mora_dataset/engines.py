"""The engines that run a task list: `local` (a process pool on this machine),
`parallel` (GNU parallel, also over several machines) and `slurm` (one job
array through sbatch). Each runs the pending tasks, given by their indices in
the task file, through `run_task`; the results land in the tasks' folders, so
the engines differ only in who starts the workers.
"""

import json
import multiprocessing
import os
import re
import shlex
import subprocess
import sys
import time

from mora_dataset import tasks as tasklist

try:
    from tqdm import tqdm
except ImportError:  # the bar is a convenience; runs go on without it
    tqdm = None

ENGINES = ("local", "parallel", "slurm")
PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mora-dataset")


class EngineError(Exception):
    """An engine that cannot be started (a missing command, a refused job)."""


def write_task_file(path, work, task_list, threads, **about):
    """The task file of a run; `about` adds what a later step wants to know
    of the run (its data set and human source, for the report)."""
    temporary = path + ".part"
    with open(temporary, "w") as stream:
        json.dump(dict(about, work=work, threads=str(threads), tasks=task_list), stream)
    os.replace(temporary, path)


def load_task_file(path):
    with open(path) as stream:
        return json.load(stream)


def worker_command(task_file):
    """The command that runs tasks of `task_file` named by the words after it."""
    return [sys.executable, LAUNCHER, "_task", task_file]


def run_indices(task_file, indices):
    """Runs the tasks of the given indices one after another (the worker of
    the parallel and slurm engines)."""
    data = load_task_file(task_file)
    for index in indices:
        task = data["tasks"][index]
        result = tasklist.run_task_guarded(data["work"], task, data["threads"])
        print(f"{task['id']}: {result['status']}", flush=True)


def progress_bar(total, enabled, unit="task"):
    if tqdm is None or not enabled:
        return None
    return tqdm(total=total, unit=unit, file=sys.stderr, dynamic_ncols=True)


_pool_data = None


def _pool_start(task_file):
    global _pool_data
    _pool_data = load_task_file(task_file)


def _pool_run(index):
    tasklist.run_task_guarded(_pool_data["work"], _pool_data["tasks"][index], _pool_data["threads"])
    return index


def run_local(task_file, pending, jobs, progress):
    bar = progress_bar(len(pending), progress)
    with multiprocessing.get_context("fork").Pool(jobs, _pool_start, (task_file,)) as pool:
        for _ in pool.imap_unordered(_pool_run, pending):
            if bar:
                bar.update()
    if bar:
        bar.close()


def run_parallel(task_file, pending, jobs, progress, sshloginfile=None, work=None):
    """GNU parallel starts one worker per task; with --sshloginfile the tasks
    spread over those machines, which must see the same paths (a shared file
    system) and have the programs at the same place."""
    command = ["parallel", "--will-cite", "--halt", "never", "--jobs", str(jobs),
               "--joblog", os.path.join(work, "parallel.log")]
    if sshloginfile:
        command += ["--sshloginfile", sshloginfile]
    if progress:
        command += ["--bar"]
    command += [shlex.join(worker_command(task_file)) + " {}"]
    try:
        process = subprocess.run(command, input="".join(f"{i}\n" for i in pending), text=True,
                                 stdout=subprocess.DEVNULL)
    except FileNotFoundError:
        raise EngineError("GNU parallel is not installed (Debian: parallel)") from None
    # parallel's status counts the failed workers; task failures are told by
    # the tasks' own results, a worker that died leaves its task without one.
    if process.returncode == 255:
        raise EngineError(f"GNU parallel ended with status {process.returncode}")


def slurm_max_array_size():
    try:
        text = subprocess.run(["scontrol", "show", "config"], capture_output=True, text=True).stdout
    except FileNotFoundError:
        raise EngineError("Slurm is not installed (Debian: slurm-wlm)") from None
    found = re.search(r"^MaxArraySize\s*=\s*(\d+)", text, re.MULTILINE)
    return int(found.group(1)) if found else 1001


def run_slurm(task_file, pending, progress, work, sbatch_args=(), wait=False, poll=2.0, array_size=None):
    """One job array: element e runs the pending tasks e, e + E, e + 2E, ...
    (E elements: one per task, at most `array_size` and the cluster's
    MaxArraySize). Returns a note per task
    left without a result (an element that was cancelled, timed out or lost
    its node), naming its Slurm state and log."""
    folder = os.path.join(work, "slurm")
    os.makedirs(os.path.join(folder, "logs"), exist_ok=True)
    elements = max(1, min(len(pending), slurm_max_array_size(), array_size or len(pending)))
    list_file = os.path.join(folder, f"pending-{os.getpid()}-{int(time.time())}.json")
    with open(list_file, "w") as stream:
        json.dump([pending[e::elements] for e in range(elements)], stream)
    wrap = shlex.join(worker_command(task_file) + ["--element-list", list_file])
    command = ["sbatch", "--parsable", f"--array=0-{elements - 1}", "--job-name=mora-dataset",
               f"--output={folder}/logs/%A_%a.out", f"--chdir={work}", *sbatch_args]
    if wait:
        command.append("--wait")
    command += ["--wrap", wrap]
    try:
        submitted = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    except FileNotFoundError:
        raise EngineError("Slurm is not installed (Debian: slurm-wlm)") from None
    bar = progress_bar(len(pending), progress)
    if wait:
        # sbatch --wait prints the job id at once and returns when every
        # element has ended; its status is the highest of the elements'.
        job = submitted.stdout.readline().strip().split(";")[0]
        _, errors = submitted.communicate()
        if not job:
            raise EngineError(f"sbatch refused the job: {errors.strip()}")
    else:
        output, errors = submitted.communicate()
        job = output.strip().split(";")[0]
        if submitted.returncode != 0 or not job:
            raise EngineError(f"sbatch refused the job: {errors.strip()}")
        data = load_task_file(task_file)
        while True:
            queued = subprocess.run(["squeue", "-h", "-j", job, "-o", "%i"], capture_output=True, text=True)
            if bar:
                done = sum(1 for i in pending if tasklist.read_result(work, data["tasks"][i]) is not None)
                bar.update(done - bar.n)
            if queued.returncode == 0 and not queued.stdout.strip():
                break
            # A job the controller no longer knows has ended: its record is
            # purged a while after the end, or the controller lost its state.
            if queued.returncode != 0 and "Invalid job id" in queued.stderr:
                break
            time.sleep(poll)
    if bar:
        bar.update(len(pending) - bar.n)
        bar.close()
    states = slurm_element_states(job)
    with open(os.path.join(folder, f"{job}.state.txt"), "w") as stream:
        stream.write("\n".join(f"{e} {state}" for e, state in sorted(states.items())) + "\n")
    data = load_task_file(task_file)
    with open(list_file) as stream:
        element_tasks = json.load(stream)
    notes = {}
    for e, indices in enumerate(element_tasks):
        for i in indices:
            result = tasklist.read_result(work, data["tasks"][i])
            if result is None or result.get("key") != tasklist.task_key(data["tasks"][i]):
                log = os.path.join(folder, "logs", f"{job}_{e}.out")
                notes[i] = (f"no result from Slurm job {job}_{e} (state {states.get(e, 'unknown')}; "
                            f"log {log}{': ' + tail(log) if tail(log) else ''})")
    return job, notes


def slurm_element_states(job):
    """The state of each array element, as `scontrol show job` keeps it for a
    while after the job has ended."""
    text = subprocess.run(["scontrol", "-o", "show", "job", job], capture_output=True, text=True).stdout
    states = {}
    for line in text.splitlines():
        element = re.search(r"\bArrayTaskId=(\S+)", line)
        state = re.search(r"\bJobState=(\S+)", line)
        if not element or not state:
            continue
        for part in element.group(1).split("%")[0].split(","):
            ends = part.split("-")
            if all(end.isdigit() for end in ends):
                for e in range(int(ends[0]), int(ends[-1]) + 1):
                    states[e] = state.group(1)
    return states


def tail(path, lines=3):
    try:
        with open(path, errors="replace") as stream:
            return " / ".join(line.strip() for line in stream.read().splitlines()[-lines:] if line.strip())
    except OSError:
        return ""
