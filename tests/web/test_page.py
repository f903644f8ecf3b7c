#!/usr/bin/python3
"""TEZMO's page in a browser engine, driven with real input events, set against the Linux
build's own frames; and the page's lighting, case by case, against colours worked out by hand
from OpenGL's lighting equation. The engines: Debian's Chromium (headless, on SwiftShader,
through chromedriver), Firefox ESR (over WebDriver BiDi) and WebKitGTK (its MiniBrowser,
through WebKitWebDriver); the last two on a private Xvfb, since they have WebGL only with an X
display.

    test_page.py [--engine chromium|firefox|webkit] PAGE-FOLDER LINUX-BUILD-FOLDER WEB-BUILD-FOLDER [TEST ...]

WEB-BUILD-FOLDER is emscripten's build, where the lighting cases' program is.

The page is served from its folder on 127.0.0.1. To compare exact frames, the server puts a
script of the test's into the page before the page's own: it holds back requestAnimationFrame,
so that the test steps the page one frame at a time, and reads the picture in the same step,
before the browser shows it and clears it. Input comes in between frames, as it does on the
desktop. What a driver cannot do (emulate touch or a pixel ratio, read the console) is skipped
in that engine, saying why.
"""
import base64
import functools
import http.server
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import warnings

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.command import Command

from bidi_firefox import Firefox

PAGE = LINUX_BUILD = WEB_BUILD = None  # the folders the command line names
ENGINE = "chromium"
DISPLAY = None  # the private X server of Firefox and WebKitGTK

# What each engine's driver gives beyond W3C WebDriver's actions and scripts: "console" (the
# page's console messages and uncaught errors), "pixel ratio" (emulating another device pixel
# ratio), "touch" (touch events), "touch cancel" (a touch the browser cancels), "context-menu
# key" (a key W3C WebDriver has no code for),
# "no webgl" (a browser started without WebGL).
ABLE = {
    "chromium": {"console", "pixel ratio", "touch", "touch cancel", "context-menu key", "no webgl"},
    "firefox": {"console", "pixel ratio", "touch", "no webgl"},
    "webkit": {"no webgl"},
}
UNABLE = {
    "console": "WebKitWebDriver gives no console messages",
    "pixel ratio": "WebKitWebDriver cannot emulate a device pixel ratio",
    "touch": "WebKitWebDriver sends a touch pointer's actions as mouse events, without touch events",
    "touch cancel": "W3C actions cannot make the browser cancel a touch",
    "context-menu key": "W3C WebDriver's keys have no context-menu key",
}
PATIENCE = 20  # seconds any one condition may take to come true

# Differences between SwiftShader's pictures and Mesa's: the same triangles, lit the same
# way, rasterised and rounded by two renderers. A pixel counts as the same within LEVELS of
# 255 on every channel; at least SAME of the pixels must be.
LEVELS = 2
SAME = 0.9995

STEPPING = """
(() => {
  const waiting = [];
  window.requestAnimationFrame = callback => waiting.push(callback);
  window.cancelAnimationFrame = () => {};
  window.tezmoStep = frames => {
    for (let i = 0; i < frames; ++i) waiting.splice(0).forEach(callback => callback(performance.now()));
  };
  window.tezmoPicture = () => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl');
    const pixels = new Uint8Array(canvas.width * canvas.height * 4);
    gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    let text = '';
    for (let i = 0; i < pixels.length; i += 32768)
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 32768));
    return [canvas.width, canvas.height, btoa(text)];
  };
})();
"""


class Picture:
    """RGB rows from the top."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(path):
        with open(path, "rb") as file:
            data = file.read()
        magic, width, height, maximum, pixels = data.split(maxsplit=4)
        assert magic == b"P6" and maximum == b"255"
        return Picture(int(width), int(height), pixels)

    @staticmethod
    def from_webgl(width, height, text):
        rgba = base64.b64decode(text)
        rows = [rgba[row * width * 4:(row + 1) * width * 4] for row in range(height)]
        rgb = bytearray()
        for row in reversed(rows):  # WebGL counts rows from the bottom
            for i in range(0, len(row), 4):
                rgb += row[i:i + 3]
        return Picture(width, height, bytes(rgb))

    def lit_share(self):
        return sum(1 for i in range(0, len(self.rgb), 3) if sum(self.rgb[i:i + 3]) > 30) / (len(self.rgb) // 3)

    def middle_is_lit(self):
        x, y = self.width // 2, self.height // 2
        i = (y * self.width + x) * 3
        return sum(self.rgb[i:i + 3]) > 30


def same_share(a, b):
    """The share of pixels within LEVELS on every channel."""
    assert (a.width, a.height) == (b.width, b.height), f"{a.width}x{a.height} against {b.width}x{b.height}"
    same = 0
    for i in range(0, len(a.rgb), 3):
        if all(abs(a.rgb[i + c] - b.rgb[i + c]) <= LEVELS for c in range(3)):
            same += 1
    return same / (len(a.rgb) // 3)


def largest_difference(a, b):
    return max(abs(x - y) for x, y in zip(a.rgb, b.rgb))


def wait_until(condition, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


# ---- The Linux build's frames ------------------------------------------------------------

def linux_frames(script):
    """Runs build/tezmo with the frame probe on a private Xvfb; the probe's folder."""
    folder = tempfile.mkdtemp(prefix="tezmo-web-linux-")
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 1)
        if not chunk:
            break
        number += chunk
    os.close(read)
    try:
        environment = dict(os.environ, DISPLAY=":" + number.decode().strip(),
                           LD_PRELOAD=os.path.join(LINUX_BUILD, "tests", "libframe_probe.so"),
                           FRAME_PROBE_DIR=folder, FRAME_PROBE_SCRIPT=script)
        program = subprocess.run([os.path.join(LINUX_BUILD, "tezmo")], env=environment,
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


def serve(folder, preload="", handler_class=QuietHandler):
    handler = functools.partial(type("Handler", (handler_class,), {"preload": preload}), directory=folder)
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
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
    import inspect
    from selenium.webdriver.webkitgtk.service import Service as WebKitGTKService
    if "service" in inspect.signature(webdriver.WebKitGTK).parameters:
        return webdriver.WebKitGTK(service=WebKitGTKService(driver), options=options)
    with warnings.catch_warnings():  # Selenium 4.8's WebKitGTK driver warns of its own desired capabilities
        warnings.simplefilter("ignore", DeprecationWarning)
        return webdriver.WebKitGTK(executable_path=driver, options=options)


def multiarch():
    return subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True,
                          check=True).stdout.strip()


def open_browser(without_webgl=False):
    """The engine under test, its view 1000 x 800 (Chromium's window is that already)."""
    if ENGINE == "chromium":
        return chromium(*(("--disable-webgl", "--disable-3d-apis") if without_webgl else ()))
    if ENGINE == "firefox":
        browser = Firefox(DISPLAY, {"webgl.disabled": without_webgl})
    else:
        browser = webkit(*(("--enable-webgl=false",) if without_webgl else ()))
    set_view(browser, 1000, 800)
    return browser


def set_view(browser, width, height, ratio=1):
    """Makes the page's view width x height CSS pixels, at this device pixel ratio."""
    if ENGINE == "chromium":
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
    elif ENGINE == "firefox":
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


def console_of(browser):
    return [entry["message"] for entry in browser.get_log("browser")]


class InEngine(unittest.TestCase):
    def needs(self, ability):
        if ability not in ABLE[ENGINE]:
            self.skipTest(UNABLE[ability])

    def serve(self, folder, preload=""):
        """The folder on 127.0.0.1 for this test alone; its address."""
        server = serve(folder, preload)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://127.0.0.1:%d/" % server.server_address[1]

    def open_browser(self, without_webgl=False):
        """The engine under test, for this test alone."""
        browser = open_browser(without_webgl)
        self.addCleanup(browser.quit)
        return browser


class Page(InEngine):
    """One browser for each test, the page loaded with its frames held back."""

    @classmethod
    def setUpClass(cls):
        cls.server = serve(PAGE, STEPPING)
        cls.address = "http://127.0.0.1:%d/" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.browser = self.open_browser()
        self.browser.get(self.address)
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "return document.getElementById('menu').children.length") == 3), "the program did not start")

    def tearDown(self):
        # The console stays empty: nothing printed, no WebGL error, no uncaught exception.
        if "console" in ABLE[ENGINE]:
            self.assertEqual(console_of(self.browser), [])

    def set_view(self, width, height, ratio=1):
        if ratio != 1:
            self.needs("pixel ratio")
        set_view(self.browser, width, height, ratio)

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
            "const m = document.getElementById('message'); return !m.hidden && m.textContent")


class TheFramesAreTheDesktops(Page):
    def test_both_cameras_and_a_resize_match_the_linux_build(self):
        # Overview frames 1 and 140, "Sleduj torus" chosen by clicks, follow frames 141 and 200,
        # "Pohyb teles" by press, drag and release with the window made 500 x 400, frames 201, 300.
        linux = linux_frames("1:picture 140:picture 140:menu=1 141:picture 200:picture 200:menu=0 "
                             "200:reshape=500x400 201:picture 300:picture 300:key=27")
        self.addCleanup(shutil.rmtree, linux)
        seen = {1: self.step(1), 140: self.step(139)}
        self.choose_by_clicks(1)
        seen[141] = self.step(1)
        seen[200] = self.step(59)
        self.choose_by_dragging(0)
        self.set_view(500, 400)
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "return document.getElementById('canvas').width") == 500))
        seen[201] = self.step(1)
        seen[300] = self.step(99)
        for frame, picture in seen.items():
            with self.subTest(frame=frame):
                desktop = Picture.from_ppm(os.path.join(linux, "frame-%d.ppm" % frame))
                share = same_share(picture, desktop)
                print("frame %d: %.5f of the pixels within %d levels, largest difference %d"
                      % (frame, share, LEVELS, largest_difference(picture, desktop)), file=sys.stderr)
                self.assertGreaterEqual(share, SAME, "frame %d: %.4f of the pixels within %d levels"
                                        % (frame, share, LEVELS))
        self.assertTrue(seen[141].middle_is_lit(), "the follow camera does not show the torus in front")
        self.assertFalse(seen[201].middle_is_lit(), "the overview did not come back")


class ThePageBehavesAsTheWindow(Page):
    def test_title_place_size_and_the_files_it_loads(self):
        self.assertEqual(self.browser.title, "TEZMO")
        box = self.browser.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height]")
        self.assertEqual(box, [0, 0, 800, 600])
        origin = self.address.rstrip("/")
        loaded = self.browser.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertTrue(all(name.startswith(origin) for name in loaded), loaded)
        # The program's WebAssembly is inside tezmo.js, so that the page also runs from its folder.
        self.assertIn(origin + "/tezmo.js", loaded)
        self.assertNotIn(origin + "/tezmo.wasm", loaded)
        self.assertEqual(self.browser.execute_script(
            "return document.querySelector('link[rel=icon]').href"), origin + "/tezmo.png")
        # A person may zoom; the picture and the menu say what they are.
        viewport = self.browser.execute_script("return document.querySelector('meta[name=viewport]').content")
        self.assertNotIn("user-scalable=no", viewport)
        self.assertNotIn("maximum-scale", viewport)
        self.assertTrue(self.canvas().get_attribute("aria-label").startswith("TEZMO"))
        self.assertEqual(self.canvas().get_attribute("role"), "img")
        self.assertEqual([entry.get_attribute("role") for entry in
                          self.browser.find_elements(By.CSS_SELECTOR, "#menu > div")], ["menuitem"] * 3)
        # The page's GLUT is glut.js alone: none of emscripten's own came along.
        self.assertEqual(self.browser.execute_script("return [typeof GLUT, typeof Browser]"),
                         ["undefined", "undefined"])

    def test_a_change_of_the_height_alone_reshapes(self):
        self.step(1)
        for width, height in ((1000, 500), (1000, 800)):
            self.set_view(width, height)
            wanted = [min(width, 800), min(height, 600)]
            self.assertTrue(wait_until(lambda: self.browser.execute_script(
                "const c = document.getElementById('canvas'); return [c.width, c.height]") == wanted),
                "the drawing buffer is not %d x %d" % tuple(wanted))
            picture = self.step(1)
            self.assertEqual([picture.width, picture.height], wanted)
            viewport = self.browser.execute_script(
                "return [...document.getElementById('canvas').getContext('webgl').getParameter(0x0BA2)]")
            self.assertEqual(viewport, [0, 0] + wanted, "the program was not reshaped")

    def test_sharp_on_a_high_density_screen(self):
        self.set_view(1000, 800, 2)
        self.browser.get(self.address)
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "const c = document.getElementById('canvas'); return c && c.width === 1600 && c.height === 1200")))
        picture = self.step(1)
        self.assertEqual((picture.width, picture.height), (1600, 1200))
        self.assertGreater(picture.lit_share(), 0.01)

    def test_menu_labels_and_other_buttons_and_keys(self):
        self.step(1)
        labels = [entry.get_attribute("textContent") for entry in
                  self.browser.find_elements(By.CSS_SELECTOR, "#menu > div")]
        self.assertEqual(labels, ["Pohyb těles", "Sleduj torus", "Exit"])
        before = self.step(1)
        for button in ("left", "middle"):
            actions = ActionBuilder(self.browser)
            actions.pointer_action.move_to(self.canvas(), 0, 0)
            actions.pointer_action.click(button=MouseButton.LEFT if button == "left" else MouseButton.MIDDLE)
            actions.perform()
            self.assertFalse(self.menu_open(), button + " button opened a menu")
        # The page never takes a key from the browser: its own shortcuts keep working.
        self.browser.execute_script(
            "window.tezmoPrevented = [];"
            "window.addEventListener('keydown', e => tezmoPrevented.push(e.defaultPrevented));")
        keys = ActionChains(self.browser)
        for key in ("q", Keys.ENTER, " ", Keys.F1, Keys.UP, Keys.TAB, Keys.BACKSPACE, Keys.F5):
            keys.send_keys(key)
        keys.key_down(Keys.CONTROL).send_keys("+").key_up(Keys.CONTROL).perform()
        self.assertNotIn(True, self.browser.execute_script("return tezmoPrevented"))
        self.assertFalse(self.ended(), "a key other than Escape ended it")
        after = self.step(1)
        self.assertFalse(after.middle_is_lit(), "the camera changed")
        self.assertNotEqual(after.rgb, before.rgb, "the animation stopped")
        # A right click opens the menu, and not the browser's own; a click elsewhere closes it and
        # chooses nothing.
        self.browser.execute_script(
            "window.tezmoContextMenus = [];"
            "window.addEventListener('contextmenu', e => tezmoContextMenus.push(e.defaultPrevented));")
        ActionChains(self.browser).move_to_element(self.canvas()).context_click().perform()
        self.assertTrue(self.menu_open())
        self.assertEqual(self.browser.execute_script("return tezmoContextMenus"), [True],
                         "the browser's own context menu was let through")
        ActionChains(self.browser).move_to_element_with_offset(self.canvas(), 300, 250).click().perform()
        self.assertFalse(self.menu_open())
        self.assertFalse(self.step(1).middle_is_lit())

    def lit_entry(self):
        return self.browser.execute_script(
            "const lit = document.querySelector('#menu > div.lit');"
            "return lit && lit === document.activeElement ? lit.textContent : null")

    def press_context_menu_key(self):
        """The context-menu key where the driver has one, Shift+F10 where it has not."""
        if "context-menu key" not in ABLE[ENGINE]:
            ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
            return
        for kind in ("rawKeyDown", "keyUp"):
            self.browser.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": "ContextMenu", "code": "ContextMenu", "windowsVirtualKeyCode": 93})

    def test_the_keyboard_opens_the_menu_and_chooses_in_it(self):
        self.step(1)
        # Shift+F10, Down, Enter: the second entry.
        ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
        self.assertTrue(self.menu_open(), "Shift+F10 opened no menu")
        self.assertEqual(self.lit_entry(), "Pohyb těles")
        ActionChains(self.browser).send_keys(Keys.ARROW_DOWN).perform()
        self.assertEqual(self.lit_entry(), "Sleduj torus")
        ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        self.assertFalse(self.menu_open())
        self.assertTrue(self.step(1).middle_is_lit(), "Enter did not choose the follow camera")
        # The context-menu key; Up from the first goes round to the last, and back.
        self.press_context_menu_key()
        self.assertTrue(self.menu_open(), "the context-menu key opened no menu")
        for expected in ("Exit", "Sleduj torus", "Pohyb těles"):
            ActionChains(self.browser).send_keys(Keys.ARROW_UP).perform()
            self.assertEqual(self.lit_entry(), expected)
        ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        self.assertFalse(self.step(1).middle_is_lit(), "the overview did not come back")
        # Escape, with the menu open too, ends TEZMO.
        self.press_context_menu_key()
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
        self.assertEqual(self.ended(), "TEZMO has ended. Reload the page to start it again.")
        self.assertFalse(self.menu_open())

    def test_keys_reach_it_in_another_sites_frame_after_a_click(self):
        # Another site (another port is another origin) shows the page in an iframe.
        host = tempfile.mkdtemp(prefix="tezmo-host-")
        self.addCleanup(shutil.rmtree, host)
        with open(os.path.join(host, "index.html"), "w") as file:
            file.write('<!doctype html><title>another site</title><link rel="icon" href="data:,">'
                       '<p>TEZMO, embedded:</p>'
                       '<iframe src="%s" width="820" height="620"></iframe>' % self.address)
        self.browser.get(self.serve(host).replace("127.0.0.1", "localhost"))
        frame = self.browser.find_element(By.TAG_NAME, "iframe")
        self.browser.switch_to.frame(frame)
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "return document.getElementById('menu').children.length") == 3), "the program did not start")
        self.browser.execute_script("tezmoStep(5)")
        ActionChains(self.browser).move_to_element(self.canvas()).click().send_keys(Keys.ESCAPE).perform()
        self.assertTrue(wait_until(lambda: self.ended() == "TEZMO has ended. Reload the page to start it again."),
                        "Escape did not reach the program in the frame")
        self.browser.switch_to.default_content()

    def test_escape_ends_it(self):
        self.step(5)
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
        self.assertEqual(self.ended(), "TEZMO has ended. Reload the page to start it again.")
        last = self.step(1)
        self.assertEqual(self.step(10).rgb, last.rgb, "a frame was drawn after the end")
        # Reloading starts it again, from its first frame.
        self.browser.refresh()
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "return document.getElementById('menu').children.length") == 3))
        self.assertFalse(self.ended())
        self.assertGreater(self.step(1).lit_share(), 0.01)

    def test_exit_ends_it(self):
        self.step(5)
        self.choose_by_clicks(2)
        self.assertEqual(self.ended(), "TEZMO has ended. Reload the page to start it again.")

    def test_a_lost_context_comes_back_and_the_animation_goes_on(self):
        before = self.step(10)
        self.browser.execute_script(
            "window.tezmoContext = document.getElementById('canvas').getContext('webgl')"
            ".getExtension('WEBGL_lose_context'); tezmoContext.loseContext();")
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "return document.getElementById('canvas').getContext('webgl').isContextLost()")))
        # Not given back within a few seconds: the page says so, and draws again when it comes.
        self.browser.execute_script("tezmoStep(5)")
        self.assertTrue(wait_until(lambda: "WebGL context is lost" in (self.ended() or "")),
                        "the page said nothing of the lost context")
        self.browser.execute_script("tezmoContext.restoreContext();")
        self.assertTrue(wait_until(lambda: not self.browser.execute_script(
            "return document.getElementById('canvas').getContext('webgl').isContextLost()")))
        after = self.step(3)
        self.assertGreater(after.lit_share(), 0.01, "nothing drawn after the context came back")
        self.assertNotEqual(after.rgb, before.rgb)
        self.assertFalse(self.ended())

    def test_a_new_pixel_ratio_alone_gives_a_sharp_drawing_buffer(self):
        # As when the window moves to a screen of another scale: only the ratio changes, and the
        # DevTools protocol's emulation of that sends no event at all.
        self.needs("pixel ratio")
        for scale in (1, 2):
            self.set_view(1000, 800, scale)
            if scale == 1:
                self.assertTrue(wait_until(lambda: self.step(1).width == 800))
                time.sleep(0.5)  # any event of the first override has come by now
        picture = self.step(1)
        self.assertEqual((picture.width, picture.height), (1600, 1200))
        self.assertGreater(picture.lit_share(), 0.01)

    def test_the_menu_opens_within_the_view_near_its_edges(self):
        self.set_view(800, 600)
        self.step(1)
        for x, y in ((795, 595), (795, 5), (5, 595), (400, 300)):
            with self.subTest(at=(x, y)):
                ActionChains(self.browser).move_to_element_with_offset(self.canvas(), x - 400, y - 300) \
                    .context_click().perform()
                self.assertTrue(self.menu_open())
                outside = self.browser.execute_script(
                    "return [...document.querySelectorAll('#menu > div')].map(e => e.getBoundingClientRect())"
                    ".filter(r => r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight).length")
                self.assertEqual(outside, 0, "entries outside the view")
                ActionChains(self.browser).move_to_element_with_offset(self.canvas(), -300, -200).click().perform()
                self.assertFalse(self.menu_open())


class OnATouchScreen(Page):
    def setUp(self):
        self.needs("touch")
        super().setUp()

    fingers_down = 0

    def enable_touch(self, fingers):
        if ENGINE == "chromium":
            self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": fingers})

    def touch(self, kind, *points):
        """The DevTools protocol's touch events: every finger on the screen, at each change."""
        if ENGINE == "chromium":
            self.browser.execute_cdp_cmd("Input.dispatchTouchEvent",
                                         {"type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})
            return
        # Elsewhere, as W3C actions of one touch pointer for each finger, which stay down from
        # one call to the next.
        if kind == "touchCancel":
            self.needs("touch cancel")
        fingers = []
        for finger, (x, y) in enumerate(points if kind != "touchEnd" else [(0, 0)] * self.fingers_down):
            move = {"type": "pointerMove", "x": round(x), "y": round(y), "duration": 0}
            if kind == "touchEnd":
                steps = [{"type": "pointerUp", "button": 0}]
            elif kind == "touchStart" and finger >= self.fingers_down:
                steps = [move, {"type": "pointerDown", "button": 0}]
            elif kind == "touchStart":
                steps = [{"type": "pause", "duration": 0}] * 2
            else:
                steps = [move]
            fingers.append({"type": "pointer", "id": "finger %d" % finger, "parameters": {"pointerType": "touch"},
                            "actions": steps})
        self.fingers_down = 0 if kind == "touchEnd" else max(self.fingers_down, len(points))
        self.browser.execute(Command.W3C_ACTIONS, {"actions": fingers})

    def test_long_press_opens_the_menu_and_a_tap_chooses(self):
        self.enable_touch(1)
        self.step(1)
        # A short tap does nothing.
        self.touch("touchStart", (400, 300))
        self.touch("touchEnd")
        time.sleep(0.7)  # longer than a long press: the short tap must not open it late
        self.assertFalse(self.menu_open())
        # Half a second held opens the menu; a tap on an entry chooses it.
        self.touch("touchStart", (400, 300))
        self.assertTrue(wait_until(self.menu_open, 2.0), "a long press opened no menu")
        self.touch("touchEnd")
        self.assertTrue(self.menu_open())
        entry = self.browser.execute_script(
            "const r = document.querySelectorAll('#menu > div')[1].getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2]")
        self.touch("touchStart", entry)
        self.touch("touchEnd")
        self.assertFalse(self.menu_open())
        self.assertTrue(self.step(1).middle_is_lit(), "the camera does not follow the torus")
        self.assertEqual(self.browser.execute_script("return [scrollX, scrollY]"), [0, 0])

    def test_a_tap_beside_the_open_menu_closes_it_and_chooses_nothing(self):
        self.enable_touch(2)
        self.step(1)
        self.touch("touchStart", (400, 300))
        self.assertTrue(wait_until(self.menu_open, 2.0), "a long press opened no menu")
        self.touch("touchEnd")
        self.assertTrue(self.menu_open(), "lifting the finger that opened it closed it")
        self.touch("touchStart", (100, 100))
        self.touch("touchEnd")
        self.assertFalse(self.menu_open(), "a tap on the picture left the menu open")
        self.assertFalse(self.step(1).middle_is_lit(), "the tap chose the follow camera")

    def test_a_second_finger_a_slow_swipe_and_a_cancelled_touch_open_no_menu(self):
        self.enable_touch(2)
        self.step(1)
        gestures = {
            "two fingers held": [("touchStart", [(400, 300)]), ("touchStart", [(400, 300), (500, 300)])],
            "a slow swipe": [("touchStart", [(400, 300)])] + [("touchMove", [(400 + 5 * i, 300)]) for i in range(1, 11)],
            "a touch the browser cancels": [("touchStart", [(400, 300)]), ("touchCancel", [])],
        }
        for name, events in gestures.items():
            with self.subTest(name):
                if events[-1][0] == "touchCancel":
                    self.needs("touch cancel")
                for kind, points in events:
                    self.touch(kind, *points)
                    time.sleep(0.05)
                time.sleep(0.8)  # longer than a long press
                self.assertFalse(self.menu_open(), name + " opened the menu")
                if events[-1][0] != "touchCancel":
                    self.touch("touchEnd")


def lighting_case(normal=(0, 0, 1), scale=(1, 1, 1), light=(0, 0, 1, 0), light_ambient=(0, 0, 0),
                  light_diffuse=(1, 1, 1), light_specular=(1, 1, 1), ambient=(0, 0, 0), diffuse=(0, 0, 0, 1),
                  specular=(0, 0, 0), emission=(0, 0, 0), shininess=0, face="front", lighting=True,
                  colour=(1, 1, 1, 1)):
    """One case as tests/web/lighting_cases.cpp reads it: a triangle facing the eye, its normal and
    the model-view's scale, one light, the material of one face, lighting on or off."""
    faces = {"front": 1, "back": 2, "both": 3}
    return [*normal, *scale, *light, *light_ambient, *light_diffuse, *light_specular, *ambient, *diffuse,
            *specular, *emission, shininess, faces[face], 1 if lighting else 0, *colour]


ROOT3 = 3 ** 0.5

# Each colour is worked from OpenGL 1.1's lighting equation by hand: emission + the material's
# ambient times the scene's 0.2 + for the light, ambient x ambient + (n.L) diffuse x diffuse + (n.h)^s
# specular x specular, where L points to the light, h halves the angle between L and the eye's
# direction +z, and the diffuse and specular terms count only where n.L > 0, the specular only
# where n.h > 0. Directional lights unless said.
LIGHTING_CASES = [
    ("ambient alone: 0.2 of the scene's and 0.5 of the light's, 0.7 x (0.4, 0.2, 0.8)",
     lighting_case(light_ambient=(0.5, 0.5, 0.5), light_diffuse=(0, 0, 0), light_specular=(0, 0, 0),
                   ambient=(0.4, 0.2, 0.8)), (0.28, 0.14, 0.56)),
    ("diffuse, the light 60 degrees off the normal (given unnormalised): n.L = 1/2",
     lighting_case(light=(0, ROOT3, 1, 0), diffuse=(0.8, 0.6, 0.4, 1)), (0.4, 0.3, 0.2)),
    ("the light behind the surface: neither diffuse nor specular",
     lighting_case(light=(0, 1, -0.2, 0), diffuse=(0.8, 0.8, 0.8, 1), specular=(1, 1, 1), shininess=1), (0, 0, 0)),
    ("facing away from the eye, n.L = 0.6 but n.h = -0.2/sqrt 2: no highlight, and no power of a negative",
     lighting_case(normal=(0, 0.6, -0.8), light=(0, 1, 0, 0), diffuse=(0.5, 0.5, 0.5, 1), specular=(1, 1, 1),
                   shininess=2), (0.3, 0.3, 0.3)),
    ("highlight for a viewer far along +z: h at 30 degrees, (cos 30)^2 = 0.75 of (0, 0.4, 0.4), n.L = 1/2",
     lighting_case(light=(0, ROOT3, 1, 0), diffuse=(0.4, 0, 0.4, 1), specular=(0, 0.4, 0.4), shininess=2),
     (0.2, 0.3, 0.5)),
    ("a positional light 4 above the middle, corners 3 out: n.L = 4/5, (n.h)^2 = 1.8^2 / 3.6 = 0.9",
     lighting_case(light=(0, 0, 4, 1), diffuse=(1, 0.5, 0.25, 1), specular=(0, 0, 0.5), shininess=2),
     (0.8, 0.4, 0.65)),
    ("a shininess of 0: the highlight is the whole specular wherever n.h > 0",
     lighting_case(light=(0, ROOT3, 1, 0), specular=(0.3, 0.3, 0.3)), (0.3, 0.3, 0.3)),
    ("emission and the scene's ambient: (0.1, 0.2, 0.3) + 0.2 x 0.5",
     lighting_case(light_diffuse=(0, 0, 0), light_specular=(0, 0, 0), ambient=(0.5, 0.5, 0.5),
                   emission=(0.1, 0.2, 0.3)), (0.2, 0.3, 0.4)),
    ("each channel clamped on its own: red 0.9 + 0.5 stops at 1",
     lighting_case(diffuse=(0.5, 0.5, 0, 1), emission=(0.9, 0, 0)), (1, 0.5, 0)),
    ("a model-view scaled by 2 halves the normal, and OpenGL does not make it whole again",
     lighting_case(scale=(2, 2, 2), diffuse=(0.8, 0.8, 0.8, 1)), (0.4, 0.4, 0.4)),
    ("a model-view flattened to half its depth doubles a normal along z",
     lighting_case(scale=(1, 1, 0.5), diffuse=(0.25, 0.25, 0.25, 1)), (0.5, 0.5, 0.5)),
    ("the back material lights nothing: the front's first ambient 0.2 x 0.2 and diffuse 0.8",
     lighting_case(face="back", diffuse=(1, 0, 0, 1)), (0.84, 0.84, 0.84)),
    ("front and back at once set the front",
     lighting_case(face="both", diffuse=(1, 0, 0, 1)), (1, 0, 0)),
    ("unlit: the current colour",
     lighting_case(lighting=False, colour=(0.2, 0.4, 0.6, 1), diffuse=(1, 1, 1, 1)), (0.2, 0.4, 0.6)),
]
CELL = 20  # pixels each way, as lighting_cases.cpp draws them


class TheLightingIsOpenGLs(InEngine):
    """The layer's lighting in the page's own vertex shader, case by case."""

    def test_every_case_has_the_colour_worked_by_hand(self):
        folder = tempfile.mkdtemp(prefix="tezmo-lighting-")
        self.addCleanup(shutil.rmtree, folder)
        here = os.path.dirname(os.path.abspath(__file__))
        shutil.copy(os.path.join(here, "lighting_cases.html"), folder)
        shutil.copy(os.path.join(here, "..", "..", "web", "page", "page.js"), folder)
        shutil.copy(os.path.join(WEB_BUILD, "tests", "web", "lighting_cases.js"), folder)  # its WebAssembly inside
        cases = "window.tezmoCases = %s;" % [values for _, values, _ in LIGHTING_CASES]
        address = self.serve(folder, STEPPING + cases)
        browser = self.open_browser()
        browser.get(address + "lighting_cases.html")
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return document.getElementById('canvas').width") == CELL * len(LIGHTING_CASES)))
        width, height, text = browser.execute_script("tezmoStep(1); return tezmoPicture();")
        picture = Picture.from_webgl(width, height, text)
        for index, (what, _, expected) in enumerate(LIGHTING_CASES):
            with self.subTest(what):
                i = ((CELL // 2) * picture.width + index * CELL + CELL // 2) * 3
                seen = tuple(picture.rgb[i:i + 3])
                wanted = tuple(round(255 * value) for value in expected)
                self.assertTrue(all(abs(a - b) <= LEVELS for a, b in zip(seen, wanted)),
                                "%s: %s, not %s" % (what, seen, wanted))
        if "console" in ABLE[ENGINE]:
            self.assertEqual(console_of(browser), [])


class OnAnError(InEngine):
    """An exception inside the program's frame, other than its exit: the page's own frames run."""

    def test_it_ends_the_program_once_and_says_so(self):
        address = self.serve(PAGE, """
            window.tezmoThrows = 0;
            const draw = WebGLRenderingContext.prototype.drawElements;
            WebGLRenderingContext.prototype.drawElements = function(...args) {
              if (window.tezmoBreak) { ++tezmoThrows; throw new Error('drawing failed'); }
              return draw.apply(this, args);
            };""")
        browser = self.open_browser()
        browser.get(address)
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return document.getElementById('menu').children.length") == 3))
        browser.execute_script("tezmoBreak = true")
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return !document.getElementById('message').hidden")))
        time.sleep(0.5)  # thirty frames' time: none of them may run the program again
        self.assertEqual(browser.find_element(By.ID, "message").text,
                         "TEZMO stopped on an error. Reload the page to start it again.")
        self.assertEqual(browser.execute_script("return tezmoThrows"), 1)
        if "console" in ABLE[ENGINE]:
            # Once, as an uncaught error: Chromium writes "Uncaught Error: ...", Firefox "Error: ...".
            errors = console_of(browser)
            self.assertEqual(len(errors), 1, errors)
            self.assertRegex(errors[0], r"(Uncaught )?Error: drawing failed")


class FromItsFolder(InEngine):
    """The page opened as a file, from the folder its zip unpacks to: nothing is fetched, since
    the program's WebAssembly is inside tezmo.js, and it draws."""

    def test_it_runs_from_a_file_address(self):
        browser = self.open_browser()
        browser.get("file://" + os.path.join(PAGE, "index.html"))
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return document.getElementById('menu').children.length") == 3), "the program did not start")
        # Read in a frame callback after the page's own, before the frame is shown.
        started, message, lit = browser.execute_script("""
            return new Promise(done => requestAnimationFrame(() => {
              const canvas = document.getElementById('canvas'), gl = canvas.getContext('webgl');
              const pixels = new Uint8Array(4 * canvas.width * canvas.height);
              gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
              let lit = 0;
              for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 30) ++lit;
              const message = document.getElementById('message');
              done([location.protocol, message.hidden ? '' : message.textContent, lit / (canvas.width * canvas.height)]);
            }));""")
        self.assertEqual((started, message), ("file:", ""))
        self.assertGreater(lit, 0.01, "nothing drawn")
        if "console" in ABLE[ENGINE]:
            self.assertEqual(console_of(browser), [])


class WithoutWebgl(InEngine):
    def test_it_says_so(self):
        browser = self.open_browser(without_webgl=True)
        browser.get(self.serve(PAGE))
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "const m = document.getElementById('message'); return !m.hidden")))
        self.assertIn("needs WebGL", browser.find_element(By.ID, "message").text)
        if "console" in ABLE[ENGINE]:
            self.assertEqual(console_of(browser), [])


def start_display():
    """A private Xvfb for the engines that need an X display; its name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        return server, ":" + numbers.readline().strip()


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if arguments[:1] == ["--engine"]:
        ENGINE, arguments = arguments[1], arguments[2:]
    assert ENGINE in ABLE, "no engine " + ENGINE
    PAGE, LINUX_BUILD, WEB_BUILD = (os.path.abspath(folder) for folder in arguments[:3])
    x_server = None
    if ENGINE != "chromium":
        x_server, DISPLAY = start_display()
        os.environ["DISPLAY"] = DISPLAY
    print("engine: " + ENGINE, file=sys.stderr)
    result = unittest.main(argv=sys.argv[:1] + arguments[3:], exit=False, verbosity=2).result
    if x_server:
        x_server.terminate()
        x_server.wait()
    # A test with several failed subtests is one failed test.
    failed = {getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors}
    skipped = {getattr(test, "test_case", test).id() for test, _ in result.skipped} - failed
    print("%s: %d passed, %d skipped in part or whole, %d failed"
          % (ENGINE, result.testsRun - len(failed) - len(skipped), len(skipped), len(failed)))
    sys.exit(1 if failed or not result.testsRun else 0)
