"""What the page's tests stand on: a private Xvfb, the Linux build's frames, a server of the
page's folder on 127.0.0.1, a browser of each engine, the wait for the program to start, frames
stepped one at a time and read back, and the command line that runs a file of tests in one
engine. A file of page tests imports it and ends with `page_harness.main()`:

    TESTS.py [--engine chromium|firefox|webkit] PAGE-FOLDER LINUX-BUILD-FOLDER WEB-BUILD-FOLDER [TEST ...]

WEB-BUILD-FOLDER is emscripten's build, where programs of the tests' own are. main() reads
the command line into one Settings, which every test finds as self.settings.

To compare exact frames, the server puts a script of the test's into the page before the page's
own: STEPPING holds back requestAnimationFrame, so that the test steps the page one frame at a
time, and reads the picture in the same step, before the browser shows it and clears it. What a
driver cannot do (emulate touch or a pixel ratio, read the console) is skipped in that engine,
saying why.
"""
import base64
import dataclasses
import functools
import http.server
import inspect
import io
import os
import re
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import warnings

from PIL import Image

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.by import By

from bidi_firefox import Firefox


@dataclasses.dataclass(frozen=True)
class Settings:
    """What one run of a file of tests is given: the engine under test, the folders the command
    line names, and the private X server Firefox and WebKitGTK draw on (None for Chromium)."""
    engine: str
    page: str
    linux_build: str
    web_build: str
    display: str = None

# What each engine's driver gives beyond W3C WebDriver's actions and scripts: "console" (the
# page's console messages and uncaught errors), "pixel ratio" (emulating another device pixel
# ratio), "touch" (touch events), "touch cancel" (a touch the browser cancels), "context-menu
# key" (a key W3C WebDriver has no code for), "no webgl" (a browser started without WebGL),
# "phone" (a mobile viewport that turns, as the DevTools protocol's device metrics make it),
# "forced colours" (high contrast), "accessibility tree" (the tree a screen reader reads),
# "no scripts" (a page loaded with JavaScript off), "keys press buttons" (Enter and the space
# bar on a focused button click it, as a person's keys do), "ratio told" (an emulated pixel
# ratio reaches the page as a real one does, with a change of the media queries of resolution)
# and "languages" (a browser started asking for languages other than English).
ABLE = {
    "chromium": {"console", "pixel ratio", "touch", "touch cancel", "context-menu key", "no webgl", "phone",
                 "forced colours", "accessibility tree", "no scripts", "keys press buttons", "languages"},
    "firefox": {"console", "pixel ratio", "ratio told", "touch", "no webgl", "languages"},
    "webkit": {"no webgl", "keys press buttons"},
}
UNABLE = {
    "console": "WebKitWebDriver gives no console messages",
    "pixel ratio": "WebKitWebDriver cannot emulate a device pixel ratio",
    "touch": "WebKitWebDriver sends a touch pointer's actions as mouse events, without touch events",
    "touch cancel": "W3C actions cannot make the browser cancel a touch",
    "context-menu key": "W3C WebDriver's keys have no context-menu key",
    "phone": "only Chromium's DevTools protocol emulates a mobile viewport",
    "forced colours": "only Chromium's DevTools protocol turns forced colours on for a page",
    "accessibility tree": "only Chromium's DevTools protocol gives the accessibility tree",
    "no scripts": "only Chromium's DevTools protocol turns a page's scripts off",
    "ratio told": "the DevTools protocol's emulated pixel ratio changes no media query's listeners",
    "languages": "WebKitGTK asks for the languages of the process's locale, which needs a Czech locale "
                 "installed, and MiniBrowser has no switch of its own for them",
    "keys press buttons": "Firefox's WebDriver BiDi key actions reach the page as trusted key events, but a "
                          "focused button takes no click from Enter or the space bar (a plain page's neither)",
}
PATIENCE = 20  # seconds any one condition may take to come true

# A pixel is lit when its red, green and blue together come to more than this, of 3 x 255: the
# clear colour is black, and the dimmest lit surface is well above it.
LIT = 30

# The canvas's drawing buffer as it stands: its width, its height and its RGBA rows from the
# bottom, in base64.
READ_PICTURE = """() => {
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl');
  const pixels = new Uint8Array(canvas.width * canvas.height * 4);
  gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  let text = '';
  for (let i = 0; i < pixels.length; i += 32768)
    text += String.fromCharCode.apply(null, pixels.subarray(i, i + 32768));
  return [canvas.width, canvas.height, btoa(text)];
}"""

STEPPING = """
(() => {
  const waiting = [];
  window.requestAnimationFrame = callback => waiting.push(callback);
  window.cancelAnimationFrame = () => {};
  window.tezmoStep = frames => {
    for (let i = 0; i < frames; ++i) waiting.splice(0).forEach(callback => callback(performance.now()));
  };
  window.tezmoPicture = %s;
})();
""" % READ_PICTURE

# The page's clock in the test's hands: setTimeout's callbacks run when the test moves the clock
# past their time, tezmoAdvance(ms), and not before, however long the test takes.
CLOCK = """
(() => {
  let now = 0, last = 0;
  const timers = new Map();
  window.setTimeout = (callback, delay, ...values) => {
    timers.set(++last, { at: now + Math.max(0, Number(delay) || 0), callback, values });
    return last;
  };
  window.clearTimeout = id => timers.delete(id);
  window.tezmoAdvance = ms => {
    const end = now + ms;
    for (;;) {
      let first = null;
      for (const [id, timer] of timers)
        if (timer.at <= end && (first === null || timer.at < timers.get(first).at)) first = id;
      if (first === null) break;
      const timer = timers.get(first);
      timers.delete(first);
      now = timer.at;
      timer.callback(...timer.values);
    }
    now = end;
  };
})();
"""

# In a page whose frames run freely: the picture read in a frame callback after the page's own,
# before the frame is shown and cleared.
NEXT_PICTURE = "return new Promise(done => requestAnimationFrame(() => done((%s)())));" % READ_PICTURE


def lit_share(browser):
    """The share of lit pixels in the page's next frame."""
    return Picture.from_webgl(*browser.execute_script(NEXT_PICTURE)).lit_share()


class Picture:
    """RGB rows from the top."""

    def __init__(self, image):
        image = image.convert("RGB")
        self.width, self.height, self.rgb = image.width, image.height, image.tobytes()

    @staticmethod
    def from_ppm(path):
        with Image.open(path) as image:
            return Picture(image)

    @staticmethod
    def from_webgl(width, height, text):
        rgba = Image.frombytes("RGBA", (width, height), base64.b64decode(text))
        return Picture(rgba.transpose(Image.Transpose.FLIP_TOP_BOTTOM))  # WebGL counts rows from the bottom

    @staticmethod
    def from_png(data):
        with Image.open(io.BytesIO(data)) as image:
            return Picture(image)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def lit_share(self):
        return sum(1 for i in range(0, len(self.rgb), 3) if sum(self.rgb[i:i + 3]) > LIT) / (len(self.rgb) // 3)

    def middle_is_lit(self):
        return sum(self.pixel(self.width // 2, self.height // 2)) > LIT


def wait_until(condition, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def start_xvfb():
    """A private Xvfb, ready for clients once it has written its display's number; the server
    and the display's name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        return server, ":" + numbers.readline().strip()


# ---- The Linux build's frames ------------------------------------------------------------

def linux_frames(linux_build, script):
    """Runs the Linux build's tezmo with the frame probe on a private Xvfb; the probe's folder."""
    # The loader passes over a preload it cannot find, and the program would then run unended.
    probe = os.path.join(linux_build, "tests", "fixtures", "libframe_probe.so")
    assert os.path.isfile(probe), "no frame probe at " + probe
    folder = tempfile.mkdtemp(prefix="tezmo-web-linux-")
    server, display = start_xvfb()
    try:
        environment = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe,
                           FRAME_PROBE_DIR=folder, FRAME_PROBE_SCRIPT=script)
        program = subprocess.run([os.path.join(linux_build, "tezmo")], env=environment,
                                 timeout=120, capture_output=True)
        assert program.returncode == 0 and not program.stdout and not program.stderr, program
    finally:
        server.terminate()
        server.wait()
    return folder


# ---- The page and the browser ------------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    preload = ""  # the test's script, put into each page before the page's own scripts

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?")[0]
        if self.preload and path == "/tezmo-test.js":
            self.send_body(self.preload.encode(), "text/javascript")
        elif self.preload and path.endswith((".html", "/")):
            name = os.path.join(self.directory, path.lstrip("/") + ("index.html" if path.endswith("/") else ""))
            with open(name, "rb") as file:
                page = file.read()
            self.send_body(page.replace(b"<script ", b'<script src="tezmo-test.js"></script>\n<script ', 1),
                           "text/html")
        else:
            super().do_GET()

    def send_body(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind + "; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class QuietServer(socketserver.ThreadingTCPServer):
    """A browser that leaves a page, or loads it again, may close a connection in the middle of
    an answer: that is no fault of the page's, and goes unreported."""
    daemon_threads = True

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve(folder, preload="", handler_class=QuietHandler):
    handler = functools.partial(type("Handler", (handler_class,), {"preload": preload}), directory=folder)
    server = QuietServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def chromium(*extra):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ("--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--no-first-run", "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1000,800", "--force-device-scale-factor=1") + extra:
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver), options=options)


def webkit(*extra):
    options = webdriver.WebKitGTKOptions()
    options.binary_location = "/usr/lib/%s/webkit2gtk-4.1/MiniBrowser" % multiarch()
    for argument in ("--automation",) + extra:
        options.add_argument(argument)
    driver = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
    # Selenium's WebKitGTK driver takes WebKitWebDriver as a Service in Debian 13's Selenium
    # (4.24) and as its path in Debian 12's (4.8), which has no such argument.
    if "service" in inspect.signature(webdriver.WebKitGTK).parameters:
        from selenium.webdriver.webkitgtk.service import Service as WebKitGTKService
        return webdriver.WebKitGTK(service=WebKitGTKService(driver), options=options)
    with warnings.catch_warnings():  # Selenium 4.8's WebKitGTK driver warns of its own desired capabilities
        warnings.simplefilter("ignore", DeprecationWarning)
        return webdriver.WebKitGTK(executable_path=driver, options=options)


def multiarch():
    return subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True,
                          check=True).stdout.strip()


# The languages a browser asks for unless a test says otherwise: English, whatever this machine's own.
ENGLISH = "en-US,en"


def open_browser(settings, without_webgl=False, languages=ENGLISH):
    """The engine under test, its view 1000 x 800 (Chromium's window is that already), its
    preferred languages these, in turn (as Accept-Language lists them, comma-separated)."""
    if settings.engine == "chromium":
        return chromium("--accept-lang=" + languages,
                        *(("--disable-webgl", "--disable-3d-apis") if without_webgl else ()))
    if settings.engine == "firefox":
        browser = Firefox(settings.display, {"webgl.disabled": without_webgl, "intl.accept_languages": languages})
    else:
        browser = webkit(*(("--enable-webgl=false",) if without_webgl else ()))
    set_view(settings.engine, browser, 1000, 800)
    return browser


def set_view(engine, browser, width, height, ratio=1):
    """Makes the page's view width x height CSS pixels, at this device pixel ratio."""
    if engine == "chromium":
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
    elif engine == "firefox":
        browser.set_view(width, height, ratio)
    else:
        # The window around the view: MiniBrowser's own bars take their share of it.
        for _ in range(5):
            inner = browser.execute_script("return [innerWidth, innerHeight]")
            if inner == [width, height]:
                break
            outer = browser.get_window_size()
            browser.set_window_size(outer["width"] + width - inner[0], outer["height"] + height - inner[1])
            wait_until(lambda: browser.execute_script("return [innerWidth, innerHeight]") != inner, 2)


# A note a driver gives of its own performance, which Chromium passes on as a warning: no error of
# the page's. "(OpenGL, Performance, ...)" is the driver's own kind of message, as GL_KHR_debug names it.
DRIVER_PERFORMANCE_NOTE = re.compile(r"GL Driver Message \(OpenGL, Performance, ")


def console_of(browser):
    """The page's console messages and uncaught errors, but for drivers' performance notes."""
    return [entry["message"] for entry in browser.get_log("browser")
            if not (entry.get("level") == "WARNING" and DRIVER_PERFORMANCE_NOTE.search(entry["message"]))]


def program_started(browser):
    """Whether the program has started in the page: its menu is made once its main has run."""
    return wait_until(lambda: browser.execute_script(
        "const menu = document.getElementById('menu'); return menu !== null && menu.children.length === 3"))


class InEngine(unittest.TestCase):
    settings = None  # the run's, given by main()

    def can(self, ability):
        return ability in ABLE[self.settings.engine]

    def needs(self, ability):
        if not self.can(ability):
            self.skipTest(UNABLE[ability])

    def linux_frames(self, script):
        """The Linux build's frames for this test alone; their folder."""
        folder = linux_frames(self.settings.linux_build, script)
        self.addCleanup(shutil.rmtree, folder)
        return folder

    def serve(self, folder, preload=""):
        """The folder on 127.0.0.1 for this test alone; its address."""
        server = serve(folder, preload)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://127.0.0.1:%d/" % server.server_address[1]

    def open_browser(self, without_webgl=False, languages=ENGLISH):
        """The engine under test, for this test alone."""
        if languages != ENGLISH:
            self.needs("languages")
        browser = open_browser(self.settings, without_webgl, languages)
        self.addCleanup(browser.quit)
        return browser

    def assert_quiet_console(self, browser):
        """Nothing printed, no WebGL error, no uncaught exception, where the engine tells."""
        if self.can("console"):
            self.assertEqual(console_of(browser), [])


class Page(InEngine):
    """One browser for each test, the page loaded with its frames held back, in a browser that
    asks for these languages."""
    preload = STEPPING  # the test's script before the page's own
    languages = ENGLISH

    @classmethod
    def setUpClass(cls):
        cls.server = serve(cls.settings.page, cls.preload)
        cls.address = "http://127.0.0.1:%d/" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.browser = self.open_browser(languages=self.languages)
        self.browser.get(self.address)
        self.assertTrue(program_started(self.browser), "the program did not start")

    def tearDown(self):
        self.assert_quiet_console(self.browser)

    def set_view(self, width, height, ratio=1):
        if ratio != 1:
            self.needs("pixel ratio")
        set_view(self.settings.engine, self.browser, width, height, ratio)

    def step(self, frames):
        """Draws that many frames; the picture of the last."""
        width, height, text = self.browser.execute_script(
            "tezmoStep(arguments[0]); return tezmoPicture();", frames)
        return Picture.from_webgl(width, height, text)

    def canvas(self):
        return self.browser.find_element(By.ID, "canvas")

    def menu_entry(self, index):
        return self.browser.find_elements(By.CSS_SELECTOR, "#menu > div")[index]

    def menu_open(self):
        return self.browser.execute_script("return !document.getElementById('menu').hidden")

    def choose_by_clicks(self, index, at=(400, 300)):
        ActionChains(self.browser).move_to_element_with_offset(self.canvas(), at[0] - 400, at[1] - 300) \
            .context_click().perform()
        self.assertTrue(self.menu_open(), "the right button opened no menu")
        ActionChains(self.browser).move_to_element(self.menu_entry(index)).click().perform()
        self.assertFalse(self.menu_open())

    def choose_by_dragging(self, index):
        actions = ActionBuilder(self.browser)
        actions.pointer_action.move_to(self.canvas(), 0, 0)
        actions.pointer_action.pointer_down(MouseButton.RIGHT)
        actions.perform()
        self.assertTrue(self.menu_open(), "pressing the right button opened no menu")
        actions = ActionBuilder(self.browser)
        actions.pointer_action.move_to(self.menu_entry(index))
        actions.pointer_action.pointer_up(MouseButton.RIGHT)
        actions.perform()
        self.assertFalse(self.menu_open())

    def ended(self):
        return self.browser.execute_script(
            "return document.getElementById('message').textContent")


def main():
    """Runs the tests of the calling file in the engine the command line names."""
    arguments, engine = sys.argv[1:], "chromium"
    if arguments[:1] == ["--engine"]:
        engine, arguments = arguments[1], arguments[2:]
    assert engine in ABLE, "no engine " + engine
    x_server = display = None
    if engine != "chromium":
        x_server, display = start_xvfb()
        os.environ["DISPLAY"] = display
    InEngine.settings = Settings(engine, *(os.path.abspath(folder) for folder in arguments[:3]), display)
    print("engine: " + engine, file=sys.stderr)
    result = unittest.main(module="__main__", argv=sys.argv[:1] + arguments[3:], exit=False, verbosity=2).result
    if x_server:
        x_server.terminate()
        x_server.wait()
    # A test with several failed subtests is one failed test.
    failed = {getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors}
    skipped = {getattr(test, "test_case", test).id() for test, _ in result.skipped} - failed
    print("%s: %d passed, %d skipped in part or whole, %d failed"
          % (engine, result.testsRun - len(failed) - len(skipped), len(skipped), len(failed)))
    sys.exit(1 if failed or not result.testsRun else 0)
