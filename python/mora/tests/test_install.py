"""cmake --install puts the module where python3 finds it."""
import os
import pathlib
import re
import subprocess
import sys

import pytest


def test_the_installed_module_lies_on_python3s_path_and_imports(tmp_path, data):
    build = os.environ.get("MORA_BUILD_DIR")
    if not build:
        pytest.skip("MORA_BUILD_DIR is not set (run the tests through ctest)")
    prefix = re.search(r"^CMAKE_INSTALL_PREFIX:PATH=(.*)$", (pathlib.Path(build) / "CMakeCache.txt").read_text(),
                       re.M).group(1)
    destination = pathlib.Path(prefix) / os.environ["MORA_PYTHON_INSTALL_DIR"]
    done = subprocess.run(["cmake", "--install", build], env={**os.environ, "DESTDIR": str(tmp_path)},
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    staged = tmp_path / destination.relative_to("/")
    assert [p.name for p in staged.glob("mora.*.so")], list(tmp_path.rglob("*"))

    # Without PYTHONPATH, python3 searches the destination itself.
    plain = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    path = subprocess.run([sys.executable, "-c", "import sys; print('\\n'.join(sys.path))"], env=plain,
                          capture_output=True, text=True).stdout.splitlines()
    assert str(destination) in path

    script = (f"import mora; m = mora.load_mesh({str(data / 'cube.off')!r}); "
              f"print(mora.score(m, mora.read_segmentation({str(data / 'cube_0.seg')!r}, m), [0] * 6 + [1] * 6)['RI'])")
    done = subprocess.run([sys.executable, "-c", script], env={**plain, "PYTHONPATH": str(staged)},
                          capture_output=True, text=True)
    assert (done.returncode, done.stderr) == (0, "")
    assert float(done.stdout) == pytest.approx(1 - (2 * 15) / 66)
