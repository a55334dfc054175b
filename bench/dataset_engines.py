"""The Slurm engine of mora-dataset against the programs' own run times and
against the local engine, on a one-node Slurm started here (the tests' own
cluster: munged, slurmctld and slurmd as root in a scratch folder, with
CPUS CPUs and no pinning, so that its jobs have the cores the local engine
has).

  dataset_engines.py ROOT DATA CORES BUILD TINY

(1) mora-dataset score --engine slurm with the default grouping on the data
set DATA: the engine's wall time over the programs' own run times (summed
over the tasks, as timed around each program in the same run) divided by the
cores; target <= 1.5. (2) The 1,000 tiny tasks of TINY (200 copies of a 12-face
cube) with the default grouping against --engine local --jobs CORES: the
whole commands' wall times; target <= 2. Best of three runs each, side by
side. Every Slurm run starts on an idle cluster: before the first, one job
waits for the controller's first scheduling pass (about 3 s after it starts,
whatever is queued), and before each the queue is empty and has been for 3 s
(right after a job has ended, this Slurm starts the next one's elements 2 s
later than on an idle node: 2.9 s against 0.9 s for an array of `date`).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

root, data, cores, build, tiny = sys.argv[1:6]
cores = int(cores)
sys.path.insert(0, os.path.join(root, "python", "mora_dataset", "tests"))
from slurm_cluster import OneNodeSlurm  # noqa: E402

LAUNCHER = os.path.join(root, "python", "mora_dataset", "mora-dataset")


def idle(cluster):
    while cluster.command("squeue", "-h").stdout.strip():
        time.sleep(0.1)
    time.sleep(3)


def run(dataset, out, *words, env):
    shutil.rmtree(out, ignore_errors=True)
    start = time.perf_counter()
    finished = subprocess.run(["/usr/bin/python3", LAUNCHER, "score", dataset, "--out", out, "--no-progress", "--no-report",
                               "--bin", build, *words], env=env, capture_output=True, text=True)
    whole = time.perf_counter() - start
    if finished.returncode != 0:
        sys.exit(f"mora-dataset failed:\n{finished.stderr}")
    with open(os.path.join(out, "work", "score-timing.json")) as stream:
        timing = json.load(stream)
    return timing, whole, len(os.listdir(os.path.join(out, "work", "slurm", "logs"))) \
        if "slurm" in words else 0


missing = OneNodeSlurm(tempfile.gettempdir()).missing()
if missing or os.geteuid() != 0:
    print(f"slurm engine: skipped (needs root and Debian's slurm-wlm and munge; missing: {', '.join(missing)})")
    sys.exit(0)
base = tempfile.mkdtemp(prefix="mora-bench-slurm-")
cluster = OneNodeSlurm(base, cpus=cores, cores=None)
try:
    cluster.start()
    env = cluster.environment
    warm = cluster.command("sbatch", "--parsable", "--wait", "-o", "/dev/null", "--wrap", "true")
    if warm.returncode != 0:
        sys.exit(f"the warm-up job failed: {warm.stderr}")
    # Slurm's own part: how long this node takes to start an array of
    # `date` after sbatch, on an idle queue (it varies from run to run).
    latencies = []
    for n in range(3):
        idle(cluster)
        start = time.time()
        job = cluster.command("sbatch", "--parsable", f"--array=0-{cores - 1}", "-o", f"{base}/date_%a.out",
                              "--wrap", "date +%s.%N").stdout.strip()
        while cluster.command("squeue", "-h", "-j", job).stdout.strip():
            time.sleep(0.05)
        latencies.append(max(float(open(f"{base}/date_{e}.out").read()) for e in range(cores)) - start)
    print("Slurm's own start of an array of `date` on this node: "
          + ", ".join(f"{latency:.2f} s" for latency in latencies), flush=True)
    work = os.path.join(base, "out")
    best = None
    for n in (1, 2, 3):
        idle(cluster)
        timing, whole, elements = run(data, work, "--engine", "slurm", "--no-plots", env=env)
        floor = timing["program_seconds"] / cores
        ratio = timing["engine_seconds"] / floor
        print(f"slurm run {n}: {timing['tasks']} tasks in {elements} array elements on {cores} CPUs: engine "
              f"{timing['engine_seconds']:.2f} s, programs' own {timing['program_seconds']:.2f} s "
              f"(/ {cores} = {floor:.2f} s), ratio {ratio:.3f}; whole command {whole:.2f} s", flush=True)
        best = ratio if best is None else min(best, ratio)
    print(f"slurm engine wall / (programs' own time / cores), best of 3: {best:.3f} (target <= 1.5)")

    local_best = slurm_best = None
    for n in (1, 2, 3):
        _, local, _ = run(tiny, work, "--engine", "local", "--jobs", str(cores), "--no-plots", env=env)
        idle(cluster)
        _, slurm, elements = run(tiny, work, "--engine", "slurm", "--no-plots", env=env)
        print(f"tiny run {n}: 1000 tasks: local engine {local:.2f} s, slurm engine {slurm:.2f} s "
              f"({elements} array elements), ratio {slurm / local:.3f}", flush=True)
        local_best = local if local_best is None else min(local_best, local)
        slurm_best = slurm if slurm_best is None else min(slurm_best, slurm)
    print(f"1000 tiny tasks, slurm engine (default grouping) / local engine, best of 3 each: "
          f"{slurm_best / local_best:.3f} (target <= 2)")
finally:
    cluster.stop()
    shutil.rmtree(base, ignore_errors=True)
