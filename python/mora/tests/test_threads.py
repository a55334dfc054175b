"""Calls from several Python threads: the library runs without the GIL and
only reads a mesh, holding no lock of it, so calls on one mesh run side by
side and get one thread's numbers. These also run under ThreadSanitizer
(the test command's python_mora_threads)."""
import subprocess
import textwrap
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import mora
from conftest import python

# A flat grid of 2 * 150 * 150 faces and a thread that keeps rewriting the
# last label of the array handed to the call, small, then far larger. A
# call that scanned the labels for their range and then indexed a table by
# them would index far outside it when the writer changes it in between.
REWRITTEN_LABELS = textwrap.dedent("""
    import threading
    import time
    import numpy as np
    import mora

    n = 150
    i, j = (a.ravel() for a in np.meshgrid(np.arange(n), np.arange(n), indexing="ij"))
    corner = i * (n + 1) + j
    faces = np.r_[np.c_[corner, corner + 1, corner + n + 2], np.c_[corner, corner + n + 2, corner + n + 1]]
    x, y = (a.ravel() for a in np.meshgrid(np.arange(n + 1.0), np.arange(n + 1.0), indexing="ij"))
    mesh = mora.Mesh(np.c_[x, y, np.zeros_like(x)], faces)
    small = np.arange(len(faces)) % 7
    labels = small.copy()
    stop = threading.Event()

    def rewrite():
        while not stop.is_set():
            labels[-1] = 1 << 40
            labels[-1] = 0

    writer = threading.Thread(target=rewrite)
    writer.start()
    # Calls for two seconds: dozens, and a few in the slowest sanitized build.
    end, calls = time.monotonic() + 2, 0
    try:
        while calls < 3 or time.monotonic() < end:
            {call}
            calls += 1
    finally:
        stop.set()
        writer.join()
    print("done")
""")


@pytest.mark.parametrize("call", [
    "mora.score(mesh, labels, small)",
    "mora.segment_stats(mesh, labels)",
    "mora.transfer(mesh, labels, mesh)",
    "mora.metrics.semantic_iou(small, labels, sample_weight=mesh.face_areas)",
    "mora.metrics.boundary_f(mesh, small, labels)",
], ids=["score", "segment_stats", "transfer", "metrics", "boundary_f"])
def test_labels_rewritten_by_another_thread_during_a_call_are_read_once(call):
    status, out, err = python(REWRITTEN_LABELS.format(call=call))
    assert (status, out, err) == (0, "done\n", ""), err[:3000]


def test_transfers_between_two_meshes_in_both_directions_at_once_never_wait_for_each_other(data):
    # Calls that each held both meshes while they ran, taken in the order of
    # the arguments, would soon hold one mesh each and wait for ever: small
    # meshes make many calls, for three seconds on each thread.
    script = textwrap.dedent(f"""
        import threading
        import time
        import mora

        a, b = mora.load_mesh({str(data / "cube.off")!r}), mora.load_mesh({str(data / "cube.off")!r})
        labels = [k % 3 for k in range(12)]
        expected = mora.transfer(a, labels, b).tolist()
        end = time.monotonic() + 3
        differ = []

        def run(source, target):
            calls = 0
            while calls < 3 or time.monotonic() < end:
                if mora.transfer(source, labels, target).tolist() != expected:
                    differ.append(calls)
                calls += 1

        threads = [threading.Thread(target=run, args=(a, b)), threading.Thread(target=run, args=(b, a))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        print(differ)
    """)
    try:
        status, out, err = python(script, timeout=120)
    except subprocess.TimeoutExpired:
        pytest.fail("transfer(a, labels, b) and transfer(b, labels, a) on two threads were still running after 120 s")
    assert (status, out, err) == (0, "[]\n", ""), err[:3000]


def test_threads_scoring_one_mesh_or_several_get_the_numbers_of_one_thread(data):
    mesh = mora.load_mesh(data / "spot.off")
    other = mora.load_mesh(data / "spot.off")
    labels = [mora.read_segmentation(data / f"spot_{i}.seg", mesh) for i in (0, 1, 2)]
    expected = mora.score(mesh, labels[0], labels[2])
    stats = mora.segment_stats(mesh, labels[1])["length"].tolist()
    with ThreadPoolExecutor(8) as pool:
        scores = list(pool.map(lambda k: mora.score(mesh if k % 2 else other, labels[0], labels[2]), range(16)))
        lengths = list(pool.map(lambda k: mora.segment_stats(mesh, labels[1])["length"].tolist(), range(8)))
        # The first call on a fresh mesh makes its graph and search tree while
        # the others wait for them, and every thread reads the arrays.
        fresh = mora.load_mesh(data / "spot.off")
        moved = list(pool.map(lambda k: mora.transfer(fresh, labels[k % 3], mesh).tolist(), range(9)))
        arrays = list(pool.map(lambda k: (fresh.vertices.tolist(), fresh.faces.tolist()), range(8)))
    assert scores == [expected] * 16
    assert lengths == [stats] * 8
    assert moved == [mora.transfer(mesh, labels[k % 3], mesh).tolist() for k in range(9)]
    assert arrays == [(mesh.vertices.tolist(), mesh.faces.tolist())] * 8


def both_threads(call):
    """What call() gives on each of two threads started together."""
    start = threading.Barrier(2)
    results = [None, None]

    def run(k):
        start.wait()
        results[k] = [call() for _ in range(3)]

    threads = [threading.Thread(target=run, args=(k,)) for k in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results


def test_two_threads_on_one_mesh_get_the_numbers_of_one_thread(data):
    mesh = mora.load_mesh(data / "spot.off")
    labels = [mora.read_segmentation(data / f"spot_{i}.seg", mesh) for i in range(3)]
    calls = {
        "score": lambda: mora.score(mesh, labels[0], labels[1]),
        "score_all": lambda: mora.score_all(mesh, labels),
        "segment_stats": lambda: {key: np.asarray(value).tolist()
                                  for key, value in mora.segment_stats(mesh, labels[1]).items()},
        # The source and the target are the one mesh: the transfer reads both.
        "transfer": lambda: mora.transfer(mesh, labels[0], mesh).tolist(),
    }
    for name, call in calls.items():
        alone = call()
        assert both_threads(call) == [[alone] * 3] * 2, name
