"""How mora-dataset executes its tasks, on each engine for real (the
session's one-node Slurm, GNU parallel): names that must not reach a command
template, inputs that are no regular files, time limits, task folders,
interrupts, detached runs, the lock on --out and the grouping of many small
tasks into array elements."""

import filecmp
import hashlib
import json
import os
import pty
import re
import signal
import subprocess
import sys
import time

import pytest

from conftest import DATASET, LAUNCHER, TEST_DATA, read_csv

RESULT_FILES = ["scores.csv", "summary.csv", "summary.tex", "summary.md", "failures.csv"]
# Names that GNU parallel's command template ({} {#} and Perl in {= =}) or
# Slurm's file name patterns (%A, %a, %%, and a backslash, which turns the
# patterns off) would take for their own.
HOSTILE = "x {=`touch PWNED`=} {} {#} %A %a %% \\ y"


def link_model(root, name, like="spot", sources=("sdf5", "sdf8")):
    """Model `name` in the layout at `root`: symlinks to the mesh, the three
    human files and the algorithm files of the shipped model `like`."""
    for folder in ["meshes", "segs/human"] + [f"segs/{source}" for source in sources]:
        os.makedirs(root / folder, exist_ok=True)
    os.symlink(os.path.join(DATASET, "meshes", f"{like}.off"), root / "meshes" / f"{name}.off")
    for k in range(3):
        os.symlink(os.path.join(DATASET, "segs", "human", f"{like}_{k}.seg"), root / "segs" / "human" / f"{name}_{k}.seg")
    for source in sources:
        os.symlink(os.path.join(DATASET, "segs", source, f"{like}.seg"), root / "segs" / source / f"{name}.seg")


def renamed_rows(rows, old, new):
    """`rows` of scores.csv with model `old` named `new`, and no category."""
    return [[cell.replace(old, new) for cell in row[:1]] + [""] + [cell.replace(old, new) for cell in row[2:]]
            for row in rows]


def test_no_name_reaches_a_command_template(shipped_scores, tool, slurm, tmp_path):
    # The data set's folder, a model and --out are named with what parallel's
    # template and Slurm's log patterns would expand.
    data = tmp_path / f"data {HOSTILE}"
    model = f"m{HOSTILE.replace(' ', '')}"
    link_model(data, model)
    link_model(data, "hand", like="hand")
    runs = {}
    for engine in ("local", "parallel", "slurm"):
        out = tmp_path / f"out {HOSTILE} {engine}"
        finished = tool("score", str(data), "--out", str(out), "--engine", engine, "--no-plots",
                        env=slurm.environment, cwd=tmp_path)
        assert finished.returncode == 0, (engine, finished.stderr)
        assert finished.stderr.endswith(f"mora-dataset score: all 14 tasks complete; results in {out}\n")
        runs[engine] = out
    assert not [name for _, _, names in os.walk(tmp_path) for name in names if name == "PWNED"]
    for engine in ("parallel", "slurm"):
        for name in RESULT_FILES:
            assert filecmp.cmp(runs["local"] / name, runs[engine] / name, shallow=False), (engine, name)
    rows = read_csv(runs["local"] / "scores.csv")
    expected = read_csv(shipped_scores / "scores.csv")
    assert [row for row in rows[1:] if row[0] == model] == \
        renamed_rows([row for row in expected[1:] if row[0] == "spot"], "spot", model)


def test_inputs_that_are_no_regular_files_fail_their_tasks(tool, tmp_path):
    # A named pipe in the data set, links to one and to a device, and a mesh
    # that is a link to a pipe outside the data set: the programs would wait
    # for a writer for ever.
    data = tmp_path / "data"
    for model in ("spot", "hand", "penguin", "blub_open"):
        link_model(data, model, like=model, sources=("sdf5",))
    outside = tmp_path / "outside.fifo"
    os.mkfifo(outside)
    (data / "segs" / "sdf5" / "spot.seg").unlink()
    os.mkfifo(data / "segs" / "sdf5" / "spot.seg")
    (data / "segs" / "sdf5" / "hand.seg").unlink()
    os.symlink(outside, data / "segs" / "sdf5" / "hand.seg")
    (data / "segs" / "sdf5" / "penguin.seg").unlink()
    os.symlink("/dev/zero", data / "segs" / "sdf5" / "penguin.seg")
    (data / "meshes" / "blub_open.off").unlink()
    os.symlink(outside, data / "meshes" / "blub_open.off")
    out = tmp_path / "out"
    finished = tool("score", str(data), "--out", str(out), "--no-plots", timeout=120)
    assert finished.returncode == 1
    assert "mora-dataset score: 13 failed (of 16 tasks)" in finished.stderr
    seg = data / "segs" / "sdf5"
    mesh = data / "meshes" / "blub_open.off"
    reasons = {
        "spot": f"{seg}/spot.seg is a named pipe, not a regular file; the task was not run",
        "hand": f"{seg}/hand.seg is a link to {outside}, a named pipe, not a regular file; the task was not run",
        "penguin": f"{seg}/penguin.seg is a link to /dev/zero, a character device, not a regular file; "
                   "the task was not run",
        "blub_open": f"the mesh {mesh} is a link to {outside}, a named pipe, not a regular file; the task was not run",
    }
    failures = read_csv(out / "failures.csv")[1:]
    assert sorted((row[1], row[3], row[5], row[6]) for row in failures) == sorted(
        [(model, "sdf5", "", reason) for model, reason in reasons.items() for _ in range(3)]
        + [("blub_open", "human", "", reasons["blub_open"])])


@pytest.mark.parametrize("engine", ["local", "parallel", "slurm"])
def test_a_task_past_its_time_limit_is_killed_and_failed(tool, slurm, tmp_path, engine):
    # 300 human files of one model make a baseline of 44,850 pairs: seconds
    # of regionScore, past a limit of 0.3 s.
    lines = ["model,mesh,source,segmentation"]
    for k in range(300):
        lines.append(f"human_woman,{DATASET}/meshes/human_woman.off,human,{DATASET}/segs/human/human_woman_{k % 3}.seg")
    manifest = tmp_path / "manifest.csv"
    manifest.write_text("\n".join(lines) + "\n")
    out = tmp_path / "out"
    finished = tool("score", str(manifest), "--out", str(out), "--no-plots", "--task-timeout", "0.3",
                    "--engine", engine, "--poll", "0.2", env=slurm.environment)
    assert finished.returncode == 1
    failures = read_csv(out / "failures.csv")[1:]
    assert [row[:4] + row[5:] for row in failures] == [
        ["score", "human_woman", "", "human", "timeout",
         "did not end within its time limit of 0.3 s (--task-timeout) and was killed"]]
    assert not our_processes(out)


def test_task_folders_are_unique_by_construction(shipped_scores, tool, tmp_path):
    # "a b" becomes a_b in a folder name; folders named with a shortened
    # digest of it, or the full one, must still be others.
    digest = hashlib.sha1(b"a b").hexdigest()
    models = ["a b", f"a_b-{digest[:8]}", f"a_b-{digest}"]
    data = tmp_path / "data"
    for model in models:
        link_model(data, model)
    out = tmp_path / "out"
    finished = tool("score", str(data), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    assert "all 21 tasks complete" in finished.stderr
    rows = read_csv(out / "scores.csv")[1:]
    spot = [row for row in read_csv(shipped_scores / "scores.csv")[1:] if row[0] == "spot"]
    for model in models:
        assert [row for row in rows if row[0] == model] == renamed_rows(spot, "spot", model)


def our_processes(out):
    """Processes working in `out` or started with a path in it."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            cwd = os.readlink(f"/proc/{pid}/cwd")
            with open(f"/proc/{pid}/cmdline", "rb") as stream:
                words = stream.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if cwd.startswith(str(out)) or any(str(out) in word for word in words):
            found.append((pid, cwd, words))
    return found


def start(region_score, region_stats, *words, env=None, stderr=subprocess.PIPE):
    """Starts mora-dataset in a session of its own, as a shell starts a
    command: a signal to its process group is Ctrl-C on its terminal."""
    environment = dict(env or os.environ, MORA_REGIONSCORE=region_score, MORA_REGIONSTATS=region_stats)
    return subprocess.Popen([sys.executable, LAUNCHER, *words], env=environment, stderr=stderr, text=True,
                            start_new_session=True)


def our_jobs(cluster, out):
    """The ids of the jobs in the queue that run in `out`."""
    listed = cluster.command("squeue", "-h", "-o", "%A %Z").stdout.split("\n")
    return sorted({line.split(" ", 1)[0] for line in listed
                   if line.strip() and line.split(" ", 1)[1].startswith(str(out))})


def wait_for(condition, seconds=60, what="the condition"):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    pytest.fail(f"no {what} after {seconds} s")


@pytest.mark.parametrize("signal_number, words", [(signal.SIGINT, []), (signal.SIGTERM, ["--wait"])])
def test_an_interrupt_cancels_the_jobs_of_the_run(shipped_scores, tool, slurm, region_score, region_stats, tmp_path,
                                                  signal_number, words):
    out = tmp_path / "out"
    # Held for an hour, the job is still waiting when the run is interrupted.
    running = start(region_score, region_stats, "score", DATASET, "--out", str(out), "--engine", "slurm",
                    "--no-plots", "--no-progress", "--poll", "0.2", "--sbatch-arg=--begin=now+3600", *words,
                    env=slurm.environment)
    jobs = wait_for(lambda: our_jobs(slurm, out), what="job in the queue")
    # The run holds --out: a second one is refused, naming the process.
    second = tool("stats", DATASET, "--out", str(out), env=slurm.environment)
    assert second.returncode == 2
    assert re.fullmatch(rf"mora-dataset: error: {re.escape(str(out))} is in use by mora-dataset score "
                        rf"\(process {running.pid} on [^ ]+ since [-0-9: ]+\); wait for it to end\n", second.stderr), \
        second.stderr
    running.send_signal(signal_number)
    _, errors = running.communicate(timeout=120)
    assert running.returncode == 128 + signal_number
    assert errors.endswith(f"mora-dataset: interrupted; cancelled Slurm job {jobs[0]}, which this run submitted; "
                           "a rerun resumes with the tasks not complete\n"), errors
    assert slurm.command("squeue", "-h", "-j", jobs[0]).stdout == ""
    assert (out / "work" / "score-ran.txt").read_text() == ""
    assert os.listdir(out / "work" / "runs") == []
    finished = tool("score", DATASET, "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    for name in RESULT_FILES:
        assert filecmp.cmp(shipped_scores / name, out / name, shallow=False), name


def tiny_dataset(root, models=200):
    """A data set of `models` copies of the 12-face cube, two human and two
    algorithm segmentations each: 5 tasks a model."""
    for folder in ("meshes", "segs/human", "segs/a", "segs/b"):
        os.makedirs(root / folder)
    labellings = ["0\n" * 12, "0\n" * 6 + "1\n" * 6, "0\n1\n" * 6, "0\n0\n1\n1\n2\n2\n" * 2]
    for m in range(models):
        os.symlink(os.path.join(TEST_DATA, "cube.off"), root / "meshes" / f"c{m}.off")
        (root / "segs" / "human" / f"c{m}_0.seg").write_text(labellings[0])
        (root / "segs" / "human" / f"c{m}_1.seg").write_text(labellings[1 + m % 3])
        (root / "segs" / "a" / f"c{m}.seg").write_text(labellings[(m + 1) % 4])
        (root / "segs" / "b" / f"c{m}.seg").write_text(labellings[(m + 2) % 4])
    return root


@pytest.fixture(scope="module")
def tiny(tool, tmp_path_factory):
    """The tiny data set of 1,000 tasks and its local run."""
    root = tmp_path_factory.mktemp("tiny")
    data = tiny_dataset(root / "data")
    finished = tool("score", str(data), "--out", str(root / "local"), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    return data, root / "local"


@pytest.mark.parametrize("engine", ["local", "parallel", "slurm"])
@pytest.mark.parametrize("ctrl_c", [False, True], ids=["SIGTERM", "Ctrl-C"])
def test_an_interrupt_stops_the_running_tasks(tiny, tool, slurm, region_score, region_stats, tmp_path, engine,
                                              ctrl_c):
    data, local = tiny
    out = tmp_path / "out"
    extra = ["--array-size", "2"] if engine == "slurm" else ["--jobs", "2"]
    running = start(region_score, region_stats, "score", str(data), "--out", str(out), "--engine", engine,
                    "--no-plots", "--no-progress", "--poll", "0.2", *extra, env=slurm.environment)
    # Some tasks have ended, others run.
    tasks = out / "work" / "tasks" / "score"
    wait_for(lambda: len([1 for folder, _, names in os.walk(tasks) if "result.json" in names]) >= 20,
             what="results")
    # SIGTERM to the run alone, or SIGINT to it and to the workers and
    # programs in its process group.
    if ctrl_c:
        os.killpg(running.pid, signal.SIGINT)
    else:
        running.send_signal(signal.SIGTERM)
    _, errors = running.communicate(timeout=120)
    assert running.returncode == 128 + (signal.SIGINT if ctrl_c else signal.SIGTERM), errors
    assert errors.endswith("a rerun resumes with the tasks not complete\n"), errors
    assert not our_processes(out)
    if engine == "slurm":
        assert not our_jobs(slurm, out)
    ran = (out / "work" / "score-ran.txt").read_text().split()
    results = sorted(os.path.relpath(folder, out / "work" / "tasks")
                     for folder, _, names in os.walk(out / "work" / "tasks") if "result.json" in names)
    assert sorted(ran) == results and 20 <= len(ran) < 1000
    finished = tool("score", str(data), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    assert f"1000 tasks, {len(ran)} complete, running {1000 - len(ran)}" in finished.stderr
    assert filecmp.cmp(local / "scores.csv", out / "scores.csv", shallow=False)


@pytest.mark.parametrize("engine", ["local", "parallel"])
def test_a_runner_killed_outright_leaves_no_worker_running(tiny, tool, slurm, region_score, region_stats, tmp_path,
                                                           engine):
    # SIGKILL: the runner can stop nothing itself; its workers (GNU parallel
    # and the tasks it starts) end with it, and a rerun resumes.
    data, local = tiny
    out = tmp_path / "out"
    running = start(region_score, region_stats, "score", str(data), "--out", str(out), "--engine", engine,
                    "--no-plots", "--no-progress", "--jobs", "2")
    tasks = out / "work" / "tasks" / "score"
    wait_for(lambda: len([1 for folder, _, names in os.walk(tasks) if "result.json" in names]) >= 20,
             what="results")
    running.kill()
    running.wait()
    wait_for(lambda: not our_processes(out), seconds=30, what="end of the workers")
    done = len([1 for folder, _, names in os.walk(tasks) if "result.json" in names])
    assert done < 1000
    finished = tool("score", str(data), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    assert f"1000 tasks, {done} complete, running {1000 - done}" in finished.stderr
    assert filecmp.cmp(local / "scores.csv", out / "scores.csv", shallow=False)


def test_the_job_of_a_runner_killed_outright_holds_the_folder(tool, slurm, region_score, region_stats, tmp_path):
    # The job goes on without its runner: a rerun names it, not the process
    # that has ended.
    out = tmp_path / "out"
    running = start(region_score, region_stats, "score", DATASET, "--out", str(out), "--engine", "slurm",
                    "--no-plots", "--no-progress", "--sbatch-arg=--begin=now+3600", env=slurm.environment)
    job = wait_for(lambda: our_jobs(slurm, out), what="job in the queue")[0]
    running.kill()
    running.wait()
    refused = tool("score", DATASET, "--out", str(out), env=slurm.environment)
    assert refused.returncode == 2
    assert refused.stderr == (f"mora-dataset: error: {out} is in use by Slurm job {job} of a mora-dataset score "
                              f"run whose process {running.pid} has ended; scancel {job} cancels it, or try again "
                              "once it has left the queue\n")
    status = tool("status", str(out), env=slurm.environment)
    assert status.stdout.splitlines()[0] == (
        f"mora-dataset score: run on the slurm engine that ended without gathering its results, its Slurm job {job} "
        "still queued: 35 tasks, 0 done, 0 failed, 0 running, 35 pending")
    assert slurm.command("scancel", job).returncode == 0
    wait_for(lambda: not our_jobs(slurm, out), what="cancelled job to leave the queue")
    finished = tool("score", DATASET, "--out", str(out), "--no-plots", env=slurm.environment)
    assert finished.returncode == 0, finished.stderr


def test_a_result_in_place_ends_its_task_for_the_run(tool, tmp_path):
    # A worker ended (an interrupt, SIGKILL) between putting a task's result
    # in place and marking the task's run folder ended: the task has run,
    # and is counted so (in <command>-ran.txt, the counts and the polling).
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    from mora_dataset import tasks as tasklist
    out = tmp_path / "out"
    finished = tool("score", DATASET, "--out", str(out), "--no-plots", "--measures", "RI")
    assert finished.returncode == 0, finished.stderr
    work = str(out / "work")
    task = json.loads((out / "work" / "score-tasks.json").read_text())["tasks"][0]
    run = tasklist.read_result(work, task)["run"]
    os.remove(os.path.join(tasklist.task_folder(work, task), run, tasklist.ENDED))
    assert tasklist.run_state(work, task, run) == "done"
    assert tasklist.run_state(work, task, "another-run") == "pending"


def test_a_detached_run_is_collected_later(tool, slurm, tmp_path):
    waited = tmp_path / "waited"
    finished = tool("score", DATASET, "--out", str(waited), "--engine", "slurm", "--wait", env=slurm.environment)
    assert finished.returncode == 0, finished.stderr

    out = tmp_path / "out"
    # Held, so that it is still queued while the lock and the status are looked at.
    detached = tool("score", DATASET, "--out", str(out), "--engine", "slurm", "--detach",
                    "--sbatch-arg=--begin=now+3600", env=slurm.environment, timeout=30)
    assert detached.returncode == 0, detached.stderr
    job = our_jobs(slurm, out)
    assert len(job) == 1
    job = job[0]
    assert detached.stderr.splitlines()[-1] == (
        f"mora-dataset score: submitted Slurm job {job} for 35 tasks; mora-dataset status {out} shows how "
        f"far it is, mora-dataset collect {out} gathers the results")
    refused = tool("score", DATASET, "--out", str(out), env=slurm.environment)
    assert refused.returncode == 2
    assert refused.stderr == (f"mora-dataset: error: {out} is in use by Slurm job {job} of a detached "
                              f"mora-dataset score run; mora-dataset collect {out} gathers it, scancel {job} "
                              "cancels it\n")
    status = tool("status", str(out), env=slurm.environment)
    assert status.returncode == 0, status.stderr
    lines = status.stdout.splitlines()
    assert lines[0] == f"mora-dataset score: detached run on the slurm engine, Slurm job {job}: " \
                       "35 tasks, 0 done, 0 failed, 0 running, 35 pending"
    assert len(lines) == 36 and all(line.startswith("pending\tscore/") for line in lines[1:])
    assert "pending\tscore/blub_open/sdf5/0-0" in lines

    assert slurm.command("scontrol", "update", f"JobId={job}", "StartTime=now").returncode == 0
    collected = tool("collect", str(out), "--no-progress", env=slurm.environment)
    assert collected.returncode == 0, collected.stderr
    assert collected.stderr.endswith(f"mora-dataset score: all 35 tasks complete; results in {out}\n")
    for name in RESULT_FILES:
        assert filecmp.cmp(waited / name, out / name, shallow=False), name
    assert len((out / "work" / "score-ran.txt").read_text().split()) == 35
    assert os.listdir(out / "work" / "runs") == []
    status = tool("status", str(out), env=slurm.environment)
    assert status.stdout.splitlines()[0] == "mora-dataset score: no run in progress; the last one's " \
                                            "35 tasks: 35 done, 0 failed, 0 pending"
    again = tool("collect", str(out), env=slurm.environment)
    assert again.returncode == 2
    assert again.stderr == f"mora-dataset: error: no detached run to collect in {out}\n"


def test_many_small_tasks_share_array_elements(tiny, slurm, region_score, region_stats, tmp_path):
    data, local = tiny
    out = tmp_path / "out"
    # On a terminal, the counts of done, running and pending tasks while waiting.
    master, slave = pty.openpty()
    running = start(region_score, region_stats, "score", str(data), "--out", str(out), "--engine", "slurm",
                    "--no-plots", "--poll", "0.5", env=slurm.environment, stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        try:
            piece = os.read(master, 4096)
        except OSError:
            break
        if not piece:
            break
        shown += piece
    os.close(master)
    assert running.wait(timeout=600) == 0, shown
    shown = shown.decode()
    assert re.search(r"\rmora-dataset score: \d+ of 1000 done \(0 failed\), \d+ running, \d+ pending", shown), shown
    # The one-segment files have no cut: their cut discrepancy with a cut file warns.
    assert shown.endswith(f"mora-dataset score: all 1000 tasks complete, 600 with warnings (see {out}/warnings.csv); "
                          f"results in {out}\r\n"), shown
    # Elements of several tasks, as many as the node's 4 CPUs can run at once.
    logs = os.listdir(out / "work" / "slurm" / "logs")
    assert 2 <= len(logs) <= 4, logs
    assert filecmp.cmp(local / "scores.csv", out / "scores.csv", shallow=False)


def test_array_elements_stay_within_the_clusters_limit(tool, slurm, tmp_path):
    out = tmp_path / "out"
    for command in ("score", "stats", "stats"):
        finished = tool(command, DATASET, "--out", str(out), "--engine", "slurm", "--array-size", "50",
                        "--no-plots", env=slurm.environment)
        assert finished.returncode == 0, finished.stderr
    # MaxArraySize=5 on the tests' cluster; the logs of the last run of each
    # command are kept, the run's own files are gone.
    logs = sorted(os.listdir(out / "work" / "slurm" / "logs"))
    assert len(logs) == 10, logs
    assert len({log.split("_")[0] for log in logs}) == 2
    assert os.listdir(out / "work" / "runs") == []
    assert sorted(os.listdir(out / "work" / "slurm")) == ["jobs.json", "logs"]


@pytest.mark.parametrize("words, message", [
    (["--task-timeout", "0"], "--task-timeout must be more than 0 seconds"),
    (["--engine", "slurm", "--array-size", "0"], "--array-size must be at least 1"),
    (["--detach"], "--detach needs --engine slurm and no --wait"),
    (["--engine", "slurm", "--detach", "--wait"], "--detach needs --engine slurm and no --wait"),
])
def test_refused_execution_options(tool, tmp_path, words, message):
    finished = tool("score", DATASET, "--out", str(tmp_path / "out"), *words)
    assert finished.returncode == 2
    assert finished.stderr.startswith("usage: mora-dataset score [-h] --out OUT"), finished.stderr
    assert finished.stderr.endswith(f"mora-dataset score: error: {message}\n"), finished.stderr
    assert not (tmp_path / "out").exists()
