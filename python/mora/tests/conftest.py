"""Paths of the test data and of the built programs, given by CTest."""
import os
import pathlib
import subprocess
import sys

import pytest

DATA = pathlib.Path(os.environ.get("MORA_TEST_DATA", pathlib.Path(__file__).resolve().parents[3] / "tests" / "data"))


def program(name):
    path = os.environ.get(name.upper())
    if not path:
        pytest.skip(f"{name.upper()} is not set (run the tests through ctest)")
    return path


def run(args, **kwargs):
    """Runs a built program; its exit status, standard output and standard error."""
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    return done.returncode, done.stdout, done.stderr


def lines(path):
    return pathlib.Path(path).read_text().splitlines()


def written(value):
    """A number as the programs write it: the stream's default format, 6 digits."""
    return "%g" % value


@pytest.fixture(scope="session")
def data():
    return DATA


def python(script, timeout=600):
    """Runs a script in a fresh interpreter with the module's environment
    (and the sanitizer runtime of a sanitized build): its exit status,
    standard output and standard error. A fault in the module ends that
    interpreter, not the tests; a script still running after timeout
    seconds is stopped and raises subprocess.TimeoutExpired."""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stdout, done.stderr
