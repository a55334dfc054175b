"""Two Python threads on one mesh: the library only reads the mesh and holds
no lock of it, so the calls run side by side and get one thread's numbers."""
import threading

import numpy as np

import mora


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
