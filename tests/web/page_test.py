#!/usr/bin/env python3
"""The page in headless Chromium and the headless host run the same script: the frames they dump must match.

usage: page_test.py SITE_DIR SCRIPT_FILE NATIVE_ZEPLO
SITE_DIR is the browser build's site folder, served on the loopback address from a copy with SCRIPT_FILE beside
it; NATIVE_ZEPLO the desktop build's program, which runs SCRIPT_FILE headless.
"""
import base64
import html.parser
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SEED = "14"
# Machine time in the page is the browser's virtual clock, which runs ahead while the page loads (the page
# ticks then); the script takes about 12 s of it. Once the program has ended nothing is left to wait for, and the
# rest of the budget passes at once.
VIRTUAL_TIME_MS = 3_600_000
DUMP_BYTES = 64_000 + 768


class Captures(html.parser.HTMLParser):
    """The <pre class="capture" data-name="NAME">BASE64</pre> elements of the page."""

    def __init__(self):
        super().__init__()
        self.found = {}
        self.title = ""
        self._name = None
        self._in_title = False
        self._text = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "pre" and attrs.get("class") == "capture":
            self._name = attrs.get("data-name")
            self._text = []
        self._in_title = tag == "title"

    def handle_endtag(self, tag):
        if tag == "pre" and self._name is not None:
            self.found[self._name] = base64.b64decode("".join(self._text))
            self._name = None
        self._in_title = False

    def handle_data(self, data):
        if self._name is not None:
            self._text.append(data)
        if self._in_title:
            self.title += data


def serve(site):
    server = subprocess.Popen(
        [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = server.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
    port = line.split(" port ")[1].split()[0]
    return server, f"http://127.0.0.1:{port}/"


def run_page(site, script_url, profile):
    server, base = serve(site)
    try:
        command = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                   f"--virtual-time-budget={VIRTUAL_TIME_MS}", "--dump-dom",
                   f"{base}index.html?seed={SEED}&mute&script={script_url}"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        page = subprocess.run(command, capture_output=True, text=True, timeout=600, check=True).stdout
    finally:
        server.terminate()
        server.wait()
    parsed = Captures()
    parsed.feed(page)
    return parsed


def main():
    site, script_file, native = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        served = work / "site"
        shutil.copytree(site, served)
        shutil.copy(script_file, served / "test.script")
        page = run_page(served, "test.script", work / "profile")
        (work / "headless").mkdir()
        subprocess.run([native, "--headless", "--mute", "--seed", SEED, "--script", os.path.abspath(script_file)],
                       cwd=work / "headless", check=True, timeout=120)
        expected = sorted(p.name for p in (work / "headless").iterdir())
        failures = []
        if page.title != "zeplo: script done":
            failures.append(f"the page's title is {page.title!r}, not 'zeplo: script done'")
        if sorted(page.found) != expected:
            failures.append(f"the page dumped {sorted(page.found)}, the headless host {expected}")
        for name in expected:
            want = (work / "headless" / name).read_bytes()
            got = page.found.get(name)
            if got is None:
                continue
            if len(got) != DUMP_BYTES or got != want:
                differing = sum(a != b for a, b in zip(got, want)) + abs(len(got) - len(want))
                failures.append(f"{name}: {differing} of {len(want)} bytes differ from the headless host's")
        for failure in failures:
            print("FAIL:", failure)
        if failures:
            return 1
        print(f"the page's {len(expected)} dumps ({', '.join(expected)}) match the headless host's")
        return 0


if __name__ == "__main__":
    sys.exit(main())
