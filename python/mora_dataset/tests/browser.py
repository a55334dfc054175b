"""A real browser for the report's tests: Debian's Chromium, headless,
driven through python3-selenium and chromium-driver, with a fresh profile
and nothing that reaches a network."""

import os
import shutil
import tempfile

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Chromium draws WebGL in software without a GPU; for pages of its own
# (trusted content) it is asked to, instead of falling back with a warning.
FLAGS = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader", "--window-size=1280,1024"]


def missing():
    """What the machine lacks to run the browser, as Debian packages."""
    lacking = []
    try:
        import selenium  # noqa: F401
    except ImportError:
        lacking.append("python3-selenium")
    for path, package in ((CHROMIUM, "chromium"), (CHROMEDRIVER, "chromium-driver")):
        if not os.access(path, os.X_OK):
            lacking.append(package)
    return lacking


class Browser:
    def __init__(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.profile = tempfile.mkdtemp(prefix="mora-chromium-")
        options = webdriver.ChromeOptions()
        for flag in FLAGS + [f"--user-data-dir={self.profile}"]:
            options.add_argument(flag)
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.binary_location = CHROMIUM
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    def open(self, path):
        """Opens the file; returns the console's messages of errors since the
        last call (warnings, such as those of the software WebGL, are not)."""
        self.driver.get("file://" + os.path.abspath(path))
        return self.errors()

    def errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def screenshot(self, path, height=None):
        """A picture of the whole page (its full height, or the given one)."""
        full = height or self.run("return document.documentElement.scrollHeight")
        self.driver.set_window_size(1280, min(max(full, 600), 4000))
        self.driver.save_screenshot(path)
        self.driver.set_window_size(1280, 1024)

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
