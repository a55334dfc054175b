"""cmake --install --prefix P puts the module where P's python3 finds it, and
where the README's PYTHONPATH line finds it for any other prefix."""
import os
import subprocess
import sys

import pytest

PLAIN = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}


def installed_module(build, prefix, destdir=None):
    """Installs the build into the prefix (below destdir, if given); the
    module's paths below the prefix."""
    environment = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
    if destdir:
        environment["DESTDIR"] = str(destdir)
    done = subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], env=environment,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    staged = destdir / os.path.relpath(prefix, "/") if destdir else prefix
    return [p.relative_to(staged) for p in staged.rglob("mora.*.so")]


def scores_through(folder, data):
    script = (f"import mora; m = mora.load_mesh({str(data / 'cube.off')!r}); "
              f"print(mora.score(m, mora.read_segmentation({str(data / 'cube_0.seg')!r}, m), [0] * 6 + [1] * 6, measures='RI')['RI'])")
    done = subprocess.run([sys.executable, "-c", script], env={**PLAIN, "PYTHONPATH": str(folder)},
                          capture_output=True, text=True)
    assert (done.returncode, done.stderr) == (0, "")
    assert float(done.stdout) == pytest.approx(1 - (2 * 15) / 66)


@pytest.mark.parametrize("prefix", ["/usr", "/usr/local"])
def test_a_prefix_python3_searches_gets_the_module_on_its_path(tmp_path, data, prefix):
    build = os.environ.get("MORA_BUILD_DIR")
    if not build:
        pytest.skip("MORA_BUILD_DIR is not set (run the tests through ctest)")
    modules = installed_module(build, prefix, tmp_path)
    assert len(modules) == 1, modules
    folder = os.path.join(prefix, modules[0].parent)
    # Debian's /usr gets its own folder, not /usr/local's.
    assert folder == ("/usr/lib/python3/dist-packages" if prefix == "/usr" else
                      "/usr/local/lib/python3.%d/dist-packages" % sys.version_info[1])
    # Without PYTHONPATH, python3 searches the folder itself.
    path = subprocess.run([sys.executable, "-c", "import sys; print('\\n'.join(sys.path))"], env=PLAIN,
                          capture_output=True, text=True).stdout.splitlines()
    assert folder in path
    scores_through(tmp_path / os.path.relpath(folder, "/"), data)


def test_any_other_prefix_gets_the_folder_the_readme_names(tmp_path, data):
    build = os.environ.get("MORA_BUILD_DIR")
    if not build:
        pytest.skip("MORA_BUILD_DIR is not set (run the tests through ctest)")
    prefix = tmp_path / "mora"
    modules = installed_module(build, prefix)
    folder = "lib/python3.%d/site-packages" % sys.version_info[1]
    assert [str(m.parent) for m in modules] == [folder]
    scores_through(prefix / folder, data)
