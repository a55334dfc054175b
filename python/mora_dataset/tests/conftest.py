"""Shared pieces of the mora-dataset tests: the built programs (CTest passes
their paths in MORA_REGIONSCORE and MORA_REGIONSTATS), the small data set of
tests/data/dataset, a runner for the tool, and a one-node Slurm cluster that
the session starts in a scratch folder and stops at its end."""

import os
import shutil
import subprocess
import sys
import tempfile

import pytest

from slurm_cluster import OneNodeSlurm

HERE = os.path.dirname(os.path.abspath(__file__))
LAUNCHER = os.path.join(os.path.dirname(HERE), "mora-dataset")
TEST_DATA = os.environ.get("MORA_TEST_DATA", os.path.join(HERE, "..", "..", "..", "tests", "data"))
DATASET = os.path.abspath(os.path.join(TEST_DATA, "dataset"))


def program(name, variable):
    path = os.environ.get(variable)
    if not path or not os.access(path, os.X_OK):
        pytest.fail(f"{variable} must name the built {name} (CTest sets it)")
    return path


@pytest.fixture(scope="session")
def region_score():
    return program("regionScore", "MORA_REGIONSCORE")


@pytest.fixture(scope="session")
def region_stats():
    return program("regionStats", "MORA_REGIONSTATS")


@pytest.fixture(scope="session")
def region_tidy():
    return program("regionTidy", "MORA_REGIONTIDY")


NO_3D_WARNING = "mora-dataset: warning: the report has no 3D views: three.js was not installed with mora-dataset\n"


@pytest.fixture(scope="session")
def tool(region_score, region_stats, region_tidy):
    """Runs mora-dataset with the given words; returns the finished process."""
    def run(*words, env=None, cwd=None, timeout=600):
        environment = dict(env or os.environ, MORA_REGIONSCORE=region_score, MORA_REGIONSTATS=region_stats,
                           MORA_REGIONTIDY=region_tidy, PYTHONDONTWRITEBYTECODE="1")
        # At most 4 tasks at once unless a test asks otherwise: the machine is shared.
        extra = []
        if words[:1] in (("score",), ("stats",)):
            extra = ["--no-progress"] + ([] if "--jobs" in words else ["--jobs", "4"])
        finished = subprocess.run([sys.executable, LAUNCHER, *words, *extra], capture_output=True,
                                  text=True, env=environment, timeout=timeout, cwd=cwd)
        # Where the test command left the report's 3D view out (no npm
        # registry), the report's warning of it is no part of what the other
        # tests compare; the report's own tests ask for it (MORA_THREEJS set).
        if os.environ.get("MORA_REPORT_3D_LEFT_OUT") and "MORA_THREEJS" not in (env or {}):
            finished.stderr = finished.stderr.replace(NO_3D_WARNING, "")
        return finished
    return run


@pytest.fixture(scope="session")
def shipped_scores(tool, tmp_path_factory):
    """A local score run on the shipped data set, without plots: the output
    folder other runs are compared with (only read)."""
    out = tmp_path_factory.mktemp("shipped-scores")
    finished = tool("score", DATASET, "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    return out


@pytest.fixture
def dataset_copy(tmp_path):
    """A copy of the data set with real files in place of its symlinks, for
    tests that spoil or remove files."""
    target = tmp_path / "dataset"
    shutil.copytree(DATASET, target, symlinks=False)
    return target


@pytest.fixture(scope="session")
def slurm():
    base = tempfile.mkdtemp(prefix="mora-slurm-")
    # A small MaxArraySize, so that the tests see the runner keep within it.
    cluster = OneNodeSlurm(base, max_array_size=5)
    missing = cluster.missing()
    if missing:
        pytest.fail(f"Slurm commands missing: {', '.join(missing)} (Debian: slurm-wlm munge)")
    try:
        cluster.start()
        yield cluster
    finally:
        cluster.stop()
        shutil.rmtree(base, ignore_errors=True)


def read_csv(path):
    import csv
    with open(path, newline="") as stream:
        return list(csv.reader(stream))
