"""The page in WebKit: WebKitGTK's browser through its WebDriver (Selenium), full screen in a
window of a private X server, the site served by tools/web's own server. The cases of
firefox_cases.cjs, read back with the same probes (page_probes.js): the typical run on a desktop
window and on a phone's 390x844 screen, the six values typed, a key for the splash and one for
the end; the dialogue reads as on the desktop, the splash and the finished plot equal
dampplot-png's pictures, and on the phone nothing lies outside the viewport's width at any
phase. Run with Debian's own interpreter, which has Selenium.

    webkit_cases.py --site DIR --png-tool PATH --desktop PATH --work DIR CASE
"""

import argparse
import base64
import glob
import json
import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools"))

from selenium import webdriver  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import product_texts  # noqa: E402
import serve_site  # noqa: E402
from xserver import XServer  # noqa: E402

with open(os.path.join(HERE, "page_probes.js"), encoding="utf-8") as _source:
    PROBES = _source.read()
# The browser WebKitGTK's WebDriver starts; full screen, it has no toolbar, so the window's size
# is the viewport's.
BROWSER = "/usr/lib/*/webkit2gtk-4.*/MiniBrowser"
TYPICAL = ["0", "10", "2", "0.5", "0", "3"]
PROMPTS = product_texts.TEXTS["value_prompts"]
DESKTOP = (1000, 700)
PHONE = (390, 844)
STEP_TIMEOUT = 10.0
CURVES_TIMEOUT = 40.0  # the three curves take about 8.4 s, far longer on a busy machine
POLL_SECONDS = 0.05
CANVAS_POLL_SECONDS = 0.1
SCRIPT_TIMEOUT = 30.0
TOOL_TIMEOUT = 30.0


def reference(opts, values, what):
    """dampplot-png's picture of the run with these values: the finished plot or the splash."""
    os.makedirs(opts.work, exist_ok=True)
    path = os.path.join(opts.work, f"reference-{'_'.join(values)}-{what}.png")
    start, end, amplitude, a, b, c = values
    subprocess.run([opts.png_tool, "--start", start, "--end", end, "-A", amplitude, "-a", a,
                    "-b", b, "-c", c, "-o", path, *(["--splash"] if what == "splash" else [])],
                   check=True, timeout=TOOL_TIMEOUT)
    return path


def desktop_rows(opts, values):
    """The desktop program's terminal after the same dialogue (it ends there with "Graph
    Error", having no display)."""
    out = subprocess.run([sys.executable, os.path.join(HERE, "desktop_transcript.py"),
                          opts.desktop, *values], check=True, capture_output=True,
                         timeout=TOOL_TIMEOUT).stdout
    return json.loads(out)["rows"]


class ProbedPage:
    """The page in the browser with the probes loaded, and what a visitor does on it."""

    def __init__(self, driver):
        self.driver = driver

    def probe(self, name, *args):
        # Asynchronous, for the probes that give a Promise: a Promise returned by a synchronous
        # script is not a result WebKit's driver can read.
        result = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "Promise.resolve(window.dampplotProbes[arguments[0]](...arguments[1]))"
            ".then((value) => done({ value }), (error) => done({ error: String(error) }));",
            name, list(args))
        if "error" in result:
            raise RuntimeError(f"probe {name}: {result['error']}")
        return result.get("value")

    def until(self, what, test, timeout=STEP_TIMEOUT, every=POLL_SECONDS):
        """Polls `test` until it gives something other than a false value; fails with `what`
        and the terminal's rows."""
        deadline = time.monotonic() + timeout
        while True:
            value = test()
            if value:
                return value
            if time.monotonic() > deadline:
                break
            time.sleep(every)
        rows = "\n".join(self.probe("rows"))
        raise AssertionError(f"timed out after {timeout} s waiting for {what}; phase "
                             f"{self.probe('phase')}; terminal:\n{rows}\n"
                             f"page errors: {self.probe('errors')}")

    def type(self, keys):
        self.driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea").send_keys(keys)

    def answer(self, index, text, enter=True):
        """Waits for prompt `index` (0..5), types `text`, checks its echo on the row below and,
        unless told not to, ends the line with Enter."""
        def prompt_row():
            found = self.probe("rowReading", PROMPTS[index])
            return found >= 0 and found + 1
        row = self.until(f"the prompt {PROMPTS[index]!r}", prompt_row)
        self.type(text)
        self.until(f"the echo {text!r}", lambda: self.probe("rows")[row] == text)
        if enter:
            self.type(Keys.ENTER)

    def until_mode(self, mode, timeout=STEP_TIMEOUT):
        self.until(f"the page's mode {mode}", lambda: self.probe("phase")["mode"] == mode,
                   timeout)

    def until_canvas(self, png_file, what, timeout):
        with open(png_file, "rb") as picture:
            png = base64.b64encode(picture.read()).decode("ascii")
        diff = {}

        def same():
            diff.update(self.probe("canvasDiff", png))
            return diff["count"] == 0
        try:
            self.until(what, same, timeout, CANVAS_POLL_SECONDS)
        except AssertionError as error:
            raise AssertionError(f"the canvas never showed {what}: {diff.get('count')} pixels "
                                 f"differ, the first {diff.get('first')}\n{error}") from None

    def key(self):
        """A key where the program waits for one (the splash, the end)."""
        ActionChains(self.driver).send_keys(" ").perform()

    def nothing_outside_width(self, phase):
        found = self.probe("outsideWidth")
        assert not found["outside"] and found["scrollWidth"] <= found["width"], (
            f"at {phase}, the page is wider than its {found['width']} px viewport: scrolls to "
            f"{found['scrollWidth']} px; outside: {'; '.join(found['outside']) or 'none'}")


def typical_run(run, opts, at_phase):
    """The typical run from the first prompt to the end; `at_phase(name)` is called at the
    dialogue, the splash, the finished plot and the end. Returns the dialogue's rows and the
    curves' duration."""
    run.answer(0, TYPICAL[0], enter=False)
    at_phase("the first answer typed")
    run.type(Keys.ENTER)
    for i in range(1, len(TYPICAL) - 1):
        run.answer(i, TYPICAL[i])
    run.answer(len(TYPICAL) - 1, TYPICAL[-1], enter=False)
    at_phase("the dialogue typed")
    dialogue = run.probe("rows")
    run.type(Keys.ENTER)

    run.until_mode("graphics")
    run.until("the splash prompt", lambda: run.probe("splashPromptShown"))
    run.until_canvas(reference(opts, TYPICAL, "splash"), "the splash", 2.0)
    at_phase("the splash")
    run.probe("forgetPaints")
    run.key()

    # The canvas is read once the curves are done (the program waits for the key, and nothing
    # has been painted for a second): reading it while they are drawn would slow them.
    def curves_done():
        curves = run.probe("curves")
        return curves and curves["quietMs"] > 1000 and curves
    curves = run.until("the last stroke", curves_done, CURVES_TIMEOUT)
    run.until_canvas(reference(opts, TYPICAL, "plot"), "the plot", 2.0)
    at_phase("the finished plot")
    run.key()
    run.until_mode("ended")
    status = run.probe("phase")["status"]
    assert status == 0, f"exit status {status}"
    at_phase("the end")
    return dialogue, curves


def case_typical_run(run, opts):
    """On a desktop window: the dialogue's rows as the desktop program leaves them."""
    expected = desktop_rows(opts, TYPICAL)
    dialogue, curves = typical_run(run, opts, lambda phase: None)
    # The desktop wrote "Graph Error" below the dialogue; everything above is the dialogue.
    assert expected[20] == product_texts.TEXTS["graph_error"], expected
    assert dialogue[:20] == expected[:20], \
        f"the page's dialogue:\n{dialogue}\nthe desktop's:\n{expected}"
    return curves


def case_phone_layout(run, opts):
    """On a phone's screen: everything within its width, from the dialogue to the end."""
    run.until("the first prompt", lambda: run.probe("rowReading", PROMPTS[0]) >= 0)
    run.nothing_outside_width("the first prompt")
    _, curves = typical_run(run, opts, run.nothing_outside_width)
    return curves


CASES = {
    "typical_run": (case_typical_run, DESKTOP),
    "phone_layout": (case_phone_layout, PHONE),
}


def options():
    parser = argparse.ArgumentParser()
    for name in ("site", "png-tool", "desktop", "work"):
        parser.add_argument(f"--{name}", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    return parser.parse_args()


def start_browser(display, size):
    found = sorted(glob.glob(BROWSER))
    if not found:
        raise RuntimeError(f"no WebKitGTK browser at {BROWSER}")
    browser_options = webdriver.WebKitGTKOptions()
    browser_options.binary_location = found[-1]
    browser_options.add_argument("--automation")
    browser_options.add_argument("--full-screen")
    # The driver and the browser it starts take the display and WebKit's settings from the
    # environment.
    os.environ["DISPLAY"] = display
    # No accelerated compositing: on a private X server it is drawn with OpenGL in Mesa's
    # software rasteriser (a pool of threads in each web process), and with the other browsers
    # busy beside it the web process crashed now and then during the curves. Without it the web
    # process paints the page, the canvas included, itself.
    os.environ["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
    driver = webdriver.WebKitGTK(options=browser_options)
    try:
        driver.set_script_timeout(SCRIPT_TIMEOUT)
        driver.set_window_size(*size)
    except BaseException:
        driver.quit()
        raise
    return driver


def main():
    opts = options()
    check, size = CASES[opts.case]
    started = time.monotonic()
    with XServer() as display:
        server = serve_site.make_server(opts.site, 0, quiet=True)
        serving = threading.Thread(target=server.serve_forever, daemon=True)
        serving.start()
        try:
            driver = start_browser(display.display, size)
            try:
                driver.get(f"http://127.0.0.1:{server.server_address[1]}/")
                driver.execute_script(PROBES)
                run = ProbedPage(driver)
                curves = check(run, opts)
                errors = run.probe("errors")
                assert not errors, f"errors on the page: {errors}"
            finally:
                driver.quit()
        finally:
            server.shutdown()
            server.server_close()
    print(f"{opts.case}: the curves took {curves['ms'] / 1000:.3f} s "
          f"({curves['strokePaints']} paints)")
    print(f"{opts.case}: passed in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
