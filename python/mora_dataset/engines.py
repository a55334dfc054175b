"""The engines that run a task list: `local` (a process pool on this machine),
`parallel` (GNU parallel, also over several machines) and `slurm` (one job
array through sbatch). Each runs the pending tasks, given by their indices in
the run's task file, through `run_task`; the results land in the tasks'
folders, so the engines differ only in who starts the workers.

An engine is started, waited for with `finished(timeout)`, and stopped with
`stop()` when the run is interrupted: then no worker and no program it started
is left running (a Slurm job is cancelled). Nothing that a user or a data set
names reaches a command template or a file name pattern: GNU parallel's
command is fixed words that take the paths from the environment, and Slurm's
log pattern is escaped.
"""

import collections
import json
import math
import os
import re
import selectors
import shlex
import signal
import subprocess
import sys
import time

from mora_dataset import tasks as tasklist

ENGINES = ("local", "parallel", "slurm")
PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mora-dataset")
# Array elements run at least ELEMENT_SECONDS[0] of expected work (Slurm takes
# a second or more to start and end each one) and at most ELEMENT_SECONDS[1]
# (a lost or cancelled element costs no more than that, and short elements
# fit the gaps of a busy cluster); between the two, as many elements as the
# partition has CPUs.
ELEMENT_SECONDS = (5.0, 600.0)
# How long a stopped engine's workers, or a cancelled job, may take to end.
STOP_SECONDS = 60.0
# How often a polled Slurm run looks at the ends of its tasks.
SCAN_SECONDS = 0.25


class EngineError(Exception):
    """An engine that cannot be started (a missing command, a refused job)."""


def write_task_file(path, work, task_list, threads, run_id, **about):
    """The task file of a run; `about` adds what a later step wants to know
    of the run (its data set and human source, for the report)."""
    temporary = path + ".part"
    with open(temporary, "w") as stream:
        json.dump(dict(about, work=work, threads=str(threads), run=run_id, tasks=task_list), stream)
    os.replace(temporary, path)


def load_task_file(path):
    with open(path) as stream:
        return json.load(stream)


def ended_with_runner():
    """The `preexec_fn` of a process the runner starts to work for it (a
    worker, GNU parallel): SIGTERM reaches it when the runner ends, as it
    does on an interrupt, so that a runner killed outright (SIGKILL, its
    machine's out-of-memory killer) leaves none of its work running. Linux
    only (PR_SET_PDEATHSIG); elsewhere None. The C library is loaded here,
    before the fork: the child calls it and nothing else."""
    prctl = linux_prctl()
    if prctl is None:
        return None
    runner = os.getpid()

    def child():
        prctl(1, int(signal.SIGTERM), 0, 0, 0)  # PR_SET_PDEATHSIG
        if os.getppid() != runner:  # the runner ended before the call
            os.kill(os.getpid(), signal.SIGTERM)
    return child


def worker_command(task_file):
    """The command that runs tasks of `task_file` named by the words after it."""
    return [sys.executable, LAUNCHER, "_task", task_file]


def run_indices(task_file, indices):
    """Runs the tasks of the given indices one after another (the worker of
    the parallel and slurm engines)."""
    tasklist.end_with_worker()
    data = load_task_file(task_file)
    for index in indices:
        task = data["tasks"][index]
        result = tasklist.run_task_guarded(data["work"], task, data["threads"], data["run"])
        print(f"{task['id']}: {result['status']}", flush=True)


def unended_notes(work, run_id, task_list, pending):
    """A note for each pending task that did not end in this run."""
    return {i: "no result: the worker running the task ended before it" for i in pending
            if tasklist.run_state(work, task_list[i], run_id) not in ("done", "failed")}


def run_stream(task_file):
    """The worker of the local engine: runs the task of each index read from
    standard input and writes the index back once the task has ended."""
    tasklist.end_with_worker()
    data = load_task_file(task_file)
    for line in sys.stdin:
        index = int(line)
        tasklist.run_task_guarded(data["work"], data["tasks"][index], data["threads"], data["run"])
        sys.stdout.write(f"{index}\n")
        sys.stdout.flush()


class Local:
    """`jobs` worker processes on this machine, each given the next pending
    task as it ends one. They share nothing but pipes with this process
    (multiprocessing's pool could hang for ever in terminate() when a worker
    ended while it held the pool's queue, as one does at Ctrl-C), and a worker
    that ends early is seen: its task has no result, and another worker
    takes its place."""

    def __init__(self, task_file, pending, jobs, keep_fds=()):
        self.task_file, self.pending, self.jobs, self.keep_fds = task_file, pending, jobs, keep_fds
        self.workers = {}

    def start(self):
        self.queue = collections.deque(self.pending)
        self.selector = selectors.DefaultSelector()
        for _ in range(self.jobs):
            self.spawn()

    def spawn(self):
        # The workers hold the lock of the output folder as long as they run.
        worker = subprocess.Popen(worker_command(self.task_file) + ["--stream"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, pass_fds=self.keep_fds, preexec_fn=ended_with_runner())
        self.workers[worker] = None
        self.selector.register(worker.stdout, selectors.EVENT_READ, worker)
        self.feed(worker)

    def feed(self, worker):
        if self.queue:
            self.workers[worker] = self.queue.popleft()
            try:
                worker.stdin.write(b"%d\n" % self.workers[worker])
                worker.stdin.flush()
                return
            except BrokenPipeError:
                pass  # it has ended: its end is read next
        else:
            self.workers[worker] = None
        try:
            worker.stdin.close()
        except BrokenPipeError:
            pass

    def finished(self, timeout):
        end = time.monotonic() + timeout
        while self.workers:
            for key, _ in self.selector.select(max(0.0, end - time.monotonic())):
                worker = key.data
                if worker.stdout.readline():
                    self.feed(worker)
                    continue
                self.selector.unregister(worker.stdout)
                worker.stdout.close()
                worker.wait()
                lost = self.workers.pop(worker)
                if lost is not None and self.queue:
                    self.spawn()
            if time.monotonic() >= end:
                return not self.workers
        return True

    def stop(self):
        # SIGTERM to each worker, which kills its program first.
        for worker in self.workers:
            if worker.poll() is None:
                worker.send_signal(signal.SIGTERM)
        for worker in self.workers:
            try:
                worker.wait(STOP_SECONDS)
            except subprocess.TimeoutExpired:
                worker.kill()
                worker.wait()
        return ""

    def notes(self, work, run_id, task_list):
        return unended_notes(work, run_id, task_list, self.pending)


class Parallel:
    """GNU parallel starts one worker per task; with --sshloginfile the tasks
    spread over those machines, which must see the same paths (a shared file
    system) and have the programs at the same place. The command template is
    fixed: the worker's paths come from the environment (passed on to other
    machines with --env), quoted by the shell, never read by parallel."""

    VARIABLES = ("MORA_DATASET_PYTHON", "MORA_DATASET_LAUNCHER", "MORA_DATASET_TASKS")

    def __init__(self, task_file, pending, jobs, work, sshloginfile=None, keep_fds=()):
        self.task_file, self.pending, self.jobs, self.work = task_file, pending, jobs, work
        self.sshloginfile, self.keep_fds = sshloginfile, keep_fds

    def start(self):
        command = ["parallel", "--will-cite", "--halt", "never", "--jobs", str(self.jobs),
                   "--joblog", os.path.join(self.work, "parallel.log")]
        if self.sshloginfile:
            command += ["--sshloginfile", self.sshloginfile]
            for name in self.VARIABLES:
                command += ["--env", name]
        command += ['"$MORA_DATASET_PYTHON" "$MORA_DATASET_LAUNCHER" _task "$MORA_DATASET_TASKS" {}']
        environment = dict(os.environ, MORA_DATASET_PYTHON=sys.executable, MORA_DATASET_LAUNCHER=LAUNCHER,
                           MORA_DATASET_TASKS=self.task_file)
        adopt_orphans()
        try:
            # The workers hold the lock of the output folder as long as they run.
            # parallel ends its workers at the SIGTERM of the runner's end.
            self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True,
                                            env=environment, pass_fds=self.keep_fds,
                                            preexec_fn=ended_with_runner())
        except FileNotFoundError:
            raise EngineError("GNU parallel is not installed (Debian: parallel)") from None
        self.process.stdin.write("".join(f"{i}\n" for i in self.pending))
        self.process.stdin.close()

    def finished(self, timeout):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return False
        # parallel's status counts the failed workers; task failures are told
        # by the tasks' own results, a worker that died leaves its task
        # without one.
        if self.process.returncode == 255:
            raise EngineError(f"GNU parallel ended with status {self.process.returncode}")
        return True

    def stop(self):
        # parallel ends its workers with its termination sequence (TERM, then
        # KILL), and each worker kills its program first; but parallel may end
        # before a worker it has just started (each in a process group of its
        # own), which is then a child of this process (see start) and killed.
        if not hasattr(self, "process"):
            return ""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(STOP_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        end_orphans()
        return ""

    def notes(self, work, run_id, task_list):
        return unended_notes(work, run_id, task_list, self.pending)


def linux_prctl():
    """The C library's prctl, or None where there is none."""
    try:
        import ctypes
        return ctypes.CDLL(None, use_errno=True).prctl
    except (OSError, AttributeError):
        return None


def adopt_orphans():
    """Makes this process the parent of its descendants whose parent ends
    first (Linux's child subreaper); elsewhere a no-op."""
    prctl = linux_prctl()
    if prctl is not None:
        prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER


def end_orphans():
    """Kills and reaps the children of this process that it did not start
    itself (the orphans adopt_orphans gave it), until none is left."""
    for _ in range(100):
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid:
            continue
        children = []
        for name in os.listdir("/proc") if os.path.isdir("/proc") else []:
            try:
                with open(f"/proc/{name}/stat") as stream:
                    fields = stream.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            if name.isdigit() and int(fields[1]) == os.getpid():
                children.append(int(name))
        if not children:
            return
        for pid in children:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.05)


def slurm_max_array_size():
    try:
        text = subprocess.run(["scontrol", "show", "config"], capture_output=True, text=True).stdout
    except FileNotFoundError:
        raise EngineError("Slurm is not installed (Debian: slurm-wlm)") from None
    found = re.search(r"^MaxArraySize\s*=\s*(\d+)", text, re.MULTILINE)
    return int(found.group(1)) if found else 1001


def sbatch_partition(sbatch_args):
    """The partition that --sbatch-arg names, or None for the default one."""
    for n, word in enumerate(sbatch_args):
        if word.startswith("--partition="):
            return word.split("=", 1)[1]
        if word in ("-p", "--partition") and n + 1 < len(sbatch_args):
            return sbatch_args[n + 1]
        if word.startswith("-p") and not word.startswith("--"):
            return word[2:]
    return None


def slurm_cpus(partition=None):
    """The CPUs of the partition (all its nodes, busy or not), at least 1."""
    command = ["sinfo", "-h", "-o", "%P %C"] + (["-p", partition] if partition else [])
    try:
        lines = subprocess.run(command, capture_output=True, text=True).stdout.splitlines()
    except FileNotFoundError:
        raise EngineError("Slurm is not installed (Debian: slurm-wlm)") from None
    total = default = 0
    for line in lines:
        words = line.split()
        counts = words[1].split("/") if len(words) == 2 else []
        if len(counts) == 4 and counts[3].isdigit():
            total += int(counts[3])
            if words[0].endswith("*"):
                default = int(counts[3])
    return max(1, default if partition is None and default else total)


def element_count(expected, cpus, max_array_size, array_size=None):
    """How many array elements run the tasks of the given expected seconds:
    `array_size` if given, else enough that each runs about the total over the
    CPUs, but no less than ELEMENT_SECONDS[0] and no more than
    ELEMENT_SECONDS[1]; never more than the tasks nor than MaxArraySize."""
    limit = max(1, min(len(expected), max_array_size))
    if array_size:
        return min(limit, array_size)
    total = sum(expected)
    length = min(max(total / cpus, ELEMENT_SECONDS[0]), ELEMENT_SECONDS[1])
    return max(1, min(limit, math.ceil(total / length)))


def group_tasks(pending, expected, count):
    """Splits the pending tasks, in their order, into at most `count` runs of
    about equal expected time (a model's tasks stay together, which keeps its
    mesh in one node's cache). Empty groups are left out."""
    total = sum(expected) or 1.0
    groups = [[] for _ in range(count)]
    before = 0.0
    for index, seconds in zip(pending, expected):
        groups[min(count - 1, int((before + seconds / 2) / total * count))].append(index)
        before += seconds
    return [group for group in groups if group]


def keep_with_transfers(groups, tasks):
    """Moves every task that reads the labels of a transfer into the group
    of that transfer, after it (a group's tasks run one after another), so
    that no element waits for another."""
    where = {tasks[i]["id"]: e for e, group in enumerate(groups) for i in group}
    moved = [[] for _ in groups]
    for e, group in enumerate(groups):
        for i in group:
            target = e
            for transfer in tasks[i].get("after", ()):
                target = where.get(transfer["id"], target)
            moved[target].append(i)
    return [group for group in moved if group]


def slurm_queued(jobs):
    """Whether any of the jobs is still in Slurm's queue (pending, running or
    ending); None when squeue cannot tell, with the reason."""
    try:
        queued = subprocess.run(["squeue", "-h", "-j", ",".join(jobs), "-o", "%i"], capture_output=True, text=True)
    except FileNotFoundError:
        return None, "squeue is not installed"
    if queued.returncode == 0:
        return bool(queued.stdout.strip()), ""
    # A job the controller no longer knows has ended: its record is purged a
    # while after the end, or the controller lost its state.
    if "Invalid job id" in queued.stderr:
        return False, ""
    return None, queued.stderr.strip()


class Slurm:
    """One job array; element e runs the tasks of group e (`group_tasks`),
    one after another. Polls squeue every `poll` seconds, or waits in
    sbatch --wait."""

    def __init__(self, task_file, pending, work, folder, sbatch_args=(), wait=False, poll=2.0, array_size=None,
                 job=None):
        self.task_file, self.pending, self.work, self.folder = task_file, pending, work, folder
        self.sbatch_args, self.wait, self.poll, self.array_size = list(sbatch_args), wait, poll, array_size
        data = load_task_file(task_file)
        self.run_id, self.tasks = data["run"], data["tasks"]
        self.expected = [self.tasks[i].get("expected", 1.0) for i in pending]
        self.elements_file = os.path.join(folder, "elements.json")
        self.logs = os.path.join(work, "slurm", "logs")
        self.job, self.submitted, self.next_poll = job, None, 0.0
        self.unended = list(pending)

    def submit(self):
        """Submits the array (with interrupts held back until the job id is
        known, so that an interrupt always finds it to cancel); returns the
        job id."""
        from mora_dataset.runs import signals_held  # the runs module imports this one
        os.makedirs(self.logs, exist_ok=True)
        count = element_count(self.expected, slurm_cpus(sbatch_partition(self.sbatch_args)),
                              slurm_max_array_size(), self.array_size)
        groups = keep_with_transfers(group_tasks(self.pending, self.expected, count), self.tasks)
        with open(self.elements_file, "w") as stream:
            json.dump(groups, stream)
        wrap = shlex.join(worker_command(self.task_file) + ["--element-list", self.elements_file])
        # %A and %a are Slurm's; a "%" of the folder is written "%%". A
        # backslash anywhere turns all patterns off, so then the element's
        # shell opens its log itself.
        if "\\" in self.logs:
            output = "/dev/null"
            wrap = (f'exec >>{shlex.quote(self.logs)}/"$SLURM_ARRAY_JOB_ID"_"$SLURM_ARRAY_TASK_ID".out 2>&1\n'
                    + wrap)
        else:
            output = self.logs.replace("%", "%%") + "/%A_%a.out"
        command = ["sbatch", "--parsable", f"--array=0-{len(groups) - 1}", "--job-name=mora-dataset",
                   f"--output={output}", f"--chdir={self.work}", *self.sbatch_args]
        if self.wait:
            command.append("--wait")
        command += ["--wrap", wrap]
        with signals_held():
            try:
                # In a session of its own, so that Ctrl-C on the terminal
                # reaches this run only, which cancels the job.
                self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                                start_new_session=True)
            except FileNotFoundError:
                raise EngineError("Slurm is not installed (Debian: slurm-wlm)") from None
            if self.wait:
                # sbatch --wait prints the job id at once and returns when every
                # element has ended; its status is the highest of the elements'.
                self.job = self.process.stdout.readline().strip().split(";")[0]
                if not self.job:
                    _, errors = self.process.communicate()
                    raise EngineError(f"sbatch refused the job: {errors.strip()}")
            else:
                output, errors = self.process.communicate()
                self.job = output.strip().split(";")[0]
                if self.process.returncode != 0 or not self.job:
                    raise EngineError(f"sbatch refused the job: {errors.strip()}")
        self.submitted = time.time()
        return self.job

    def start(self):
        self.submit()

    def finished(self, timeout):
        if self.wait:
            try:
                self.process.communicate(timeout=timeout)
            except subprocess.TimeoutExpired:
                return False
            return True
        # Polled: the run has ended when every task has (their ends are
        # files, looked at often: it costs the controller nothing) or the
        # job has left the queue (squeue every `poll` seconds).
        end = time.monotonic() + timeout
        while True:
            self.unended = [i for i in self.unended
                            if tasklist.run_state(self.work, self.tasks[i], self.run_id) not in ("done", "failed")]
            if not self.unended:
                return True
            if time.monotonic() >= self.next_poll:
                self.next_poll = time.monotonic() + self.poll
                if slurm_queued([self.job])[0] is False:
                    return True
            now = time.monotonic()
            if now >= end:
                return False
            time.sleep(max(0.0, min(SCAN_SECONDS, end - now, self.next_poll - now)))

    def stop(self):
        """Cancels the job and waits for it to leave the queue; returns what
        was done, for the interrupt's message."""
        from mora_dataset.runs import signals_held
        if not self.job:
            return ""
        with signals_held():
            subprocess.run(["scancel", self.job], capture_output=True)
        end = time.monotonic() + STOP_SECONDS
        queued = True
        try:
            while time.monotonic() < end:
                queued, _ = slurm_queued([self.job])
                if queued is False:
                    break
                time.sleep(0.2)
        except KeyboardInterrupt:
            pass  # a second interrupt stops the waiting
        if self.wait and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.left_queue = queued is False
        done = f"cancelled Slurm job {self.job}, which this run submitted"
        return done if self.left_queue else done + " (still ending; the output folder stays locked until it has)"

    def notes(self, work, run_id, task_list):
        """A note per task that did not end in this run (an element that was
        cancelled, timed out or lost its node), naming its Slurm state and log."""
        with open(self.elements_file) as stream:
            groups = json.load(stream)
        notes, states = {}, None
        for e, indices in enumerate(groups):
            for i in indices:
                if tasklist.run_state(work, task_list[i], run_id) not in ("done", "failed"):
                    states = slurm_element_states(self.job) if states is None else states
                    log = os.path.join(self.logs, f"{self.job}_{e}.out")
                    notes[i] = (f"no result from Slurm job {self.job}_{e} (state {states.get(e, 'unknown')}; "
                                f"log {log}{': ' + tail(log) if tail(log) else ''})")
        return notes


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
