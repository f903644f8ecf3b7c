#!/usr/bin/python3
"""TEZMO's page in a browser engine, driven with real input events, set against the Linux
build's own frames; and the page's lighting, case by case, against colours worked out by hand
from OpenGL's lighting equation. The engines: Debian's Chromium (headless, on SwiftShader,
through chromedriver), Firefox ESR (over WebDriver BiDi) and WebKitGTK (its MiniBrowser,
through WebKitWebDriver); the last two on a private Xvfb, since they have WebGL only with an X
display.

    test_page.py [--engine chromium|firefox|webkit] PAGE-FOLDER LINUX-BUILD-FOLDER WEB-BUILD-FOLDER [TEST ...]

WEB-BUILD-FOLDER is emscripten's build, where the lighting cases' program is. The page is
served from its folder on 127.0.0.1, its frames held back and stepped one at a time (see
page_harness.py); input comes in between frames, as it does on the desktop.
"""
import base64
import collections
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from PIL import Image

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.command import Command

import page_harness
from page_harness import CLOCK, STEPPING, InEngine, Page, Picture, lit_share, program_started, wait_until


# Differences between SwiftShader's pictures and Mesa's: the same triangles, lit the same
# way, rasterised and rounded by two renderers. A pixel counts as the same within LEVELS of
# 255 on every channel; at least SAME of the pixels must be.
LEVELS = 2
SAME = 0.9995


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


# The views, beside the desktop window's 800 x 600, whose frames are set against the Linux build's
# window of that size: a laptop's, and a phone's held upright (at a ratio of 1: the Linux build's
# private X server is 1280 x 1024). MiniBrowser keeps its window, with its toolbar, wider than a
# phone's view.
COMPARED_VIEWS = {"chromium": [(1280, 800), (390, 844)], "firefox": [(1280, 800), (390, 844)], "webkit": [(1280, 800)]}


class TheFramesAreTheDesktops(Page):
    def view_of(self, width, height):
        """The view made width x height, its drawing buffer that size before the next frame."""
        self.set_view(width, height)
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "const c = document.getElementById('canvas'); return [c.width, c.height]") == [width, height]),
            "the drawing buffer is not %d x %d" % (width, height))

    def assert_frames_match(self, linux, seen):
        for frame, picture in seen.items():
            with self.subTest(frame=frame, size=(picture.width, picture.height)):
                desktop = Picture.from_ppm(os.path.join(linux, "frame-%d.ppm" % frame))
                share = same_share(picture, desktop)
                print("frame %d at %d x %d: %.5f of the pixels within %d levels, largest difference %d"
                      % (frame, picture.width, picture.height, share, LEVELS, largest_difference(picture, desktop)),
                      file=sys.stderr)
                self.assertGreaterEqual(share, SAME, "frame %d: %.4f of the pixels within %d levels"
                                        % (frame, share, LEVELS))

    def test_both_cameras_and_a_resize_match_the_linux_build(self):
        # In a view of the desktop window's 800 x 600: overview frames 1 and 140, "Sleduj torus"
        # chosen by clicks, follow frames 141 and 200, "Pohyb teles" by press, drag and release
        # with the window made 500 x 400, frames 201, 300.
        linux = self.linux_frames("1:picture 140:picture 140:menu=1 141:picture 200:picture 200:menu=0 "
                                  "200:reshape=500x400 201:picture 300:picture 300:key=27")
        self.view_of(800, 600)
        seen = {1: self.step(1), 140: self.step(139)}
        self.choose_by_clicks(1)
        seen[141] = self.step(1)
        seen[200] = self.step(59)
        self.choose_by_dragging(0)
        self.view_of(500, 400)
        seen[201] = self.step(1)
        seen[300] = self.step(99)
        self.assert_frames_match(linux, seen)
        self.assertTrue(seen[141].middle_is_lit(), "the follow camera does not show the torus in front")
        self.assertFalse(seen[201].middle_is_lit(), "the overview did not come back")

    def test_a_laptops_view_and_a_phones_upright_view_match_the_linux_builds_window_of_that_size(self):
        # The page's window is the view from its first frame on; the desktop's is made that size
        # after its first frame. Overview frame 140, then "Sleduj torus" chosen by clicks, frame 141.
        for width, height in COMPARED_VIEWS[self.settings.engine]:
            with self.subTest(view=(width, height)):
                linux = self.linux_frames("1:resize=%dx%d 140:picture 140:menu=1 141:picture 141:key=27"
                                          % (width, height))
                self.view_of(width, height)
                self.browser.get(self.address)
                self.assertTrue(program_started(self.browser), "the program did not start")
                seen = {140: self.step(140)}
                self.choose_by_clicks(1)  # in the picture's middle
                seen[141] = self.step(1)
                self.assert_frames_match(linux, seen)
                self.assertTrue(seen[141].middle_is_lit(), "the follow camera does not show the torus in front")


# The views the page is tried in: CSS pixels, the device pixel ratio, and whether the view is a
# phone's or a tablet's (a mobile viewport, which only Chromium's DevTools protocol emulates).
VIEWS = {
    "chromium": [(1280, 800, 1, False), (1920, 1080, 1, False), (1024, 1366, 2, True), (390, 844, 3, True)],
    "firefox": [(1280, 800, 1, False)],
    "webkit": [(1280, 800, 1, False)],
}

# Where the page's words are, in CSS pixels: each box shown of its line along the bottom and its
# status along the top.
WORDS = """
return [...document.querySelectorAll('#about, #state > *')].filter(e => !e.hidden && e.textContent)
  .map(e => { const r = e.getBoundingClientRect(); return [e.id, r.left, r.top, r.right, r.bottom]; });
"""


# WebGL's viewport and draw calls, in the order the page makes them.
RECORD_VIEWPORTS = """
window.tezmoCalls = [];
for (const name of ['viewport', 'drawElements', 'drawArrays']) {
  const call = WebGLRenderingContext.prototype[name];
  WebGLRenderingContext.prototype[name] = function(...args) {
    tezmoCalls.push(name === 'viewport' ? args : 'draw');
    return call.apply(this, args);
  };
}"""


class TheWindowIsTheView(Page):
    """The page's window is the browser's view, as a maximised window is the screen: the canvas
    covers it at every size, its drawing buffer the view's device pixels, the program reshaped to
    that before its first frame; the words a visitor reads along the view's edges, clear of the
    picture's middle."""

    def show_in(self, width, height, ratio, mobile):
        if mobile:
            self.needs("phone")
            self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True})
        else:
            self.set_view(width, height, ratio)

    def test_the_canvas_covers_the_view_at_every_size_and_the_words_leave_its_middle_free(self):
        recording = self.serve(self.settings.page, STEPPING + RECORD_VIEWPORTS)
        for width, height, ratio, mobile in VIEWS[self.settings.engine]:
            with self.subTest(view=(width, height), ratio=ratio):
                self.show_in(width, height, ratio, mobile)
                self.browser.get(recording)
                self.assertTrue(program_started(self.browser), "the program did not start")
                box, view, buffer = self.browser.execute_script(
                    "const c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
                    "const gl = c.getContext('webgl'), v = document.documentElement;"
                    "return [[r.left, r.top, r.width, r.height], [v.clientWidth, v.clientHeight],"
                    " [c.width, c.height, gl.drawingBufferWidth, gl.drawingBufferHeight]]")
                self.assertEqual(view, [width, height])
                self.assertEqual(box, [0, 0, width, height], "the canvas does not cover the view")
                self.assertEqual(buffer, [width * ratio, height * ratio] * 2, "the drawing buffer is not the device's pixels")
                picture = self.step(1)
                self.assertEqual([picture.width, picture.height], [width * ratio, height * ratio])
                calls = self.browser.execute_script("return tezmoCalls")
                self.assertIn("draw", calls, "nothing drawn")
                viewports = [call for call in calls[:calls.index("draw")] if call != "draw"]
                self.assertEqual(viewports[-1:], [[0, 0, width * ratio, height * ratio]],
                                 "the program was not reshaped to the view before its first draw")
                self.assertGreater(picture.lit_share(), 0.01, "nothing drawn")
                # The words: in the view, none of them in its middle half each way.
                ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()  # the status and its button too
                self.assertEqual(self.ended(), "TEZMO has ended.")
                words = self.browser.execute_script(WORDS)
                self.assertEqual(sorted(name for name, *_ in words), ["about", "message", "restart"])
                for name, left, top, right, bottom in words:
                    self.assertTrue(0 <= left and right <= width and 0 <= top and bottom <= height,
                                    "#%s out of the view: %s" % (name, (left, top, right, bottom)))
                    self.assertFalse(left < 3 * width / 4 and right > width / 4 and top < 3 * height / 4
                                     and bottom > height / 4, "#%s in the picture's middle: %s"
                                     % (name, (left, top, right, bottom)))
                self.assertEqual(self.browser.execute_script("return document.documentElement.scrollWidth"), width)

    def test_the_words_say_what_it_is_and_how_to_use_it(self):
        about = self.browser.find_element(By.ID, "about")
        text = about.text
        for words in ("TEZMO", "teapot", "sphere", "torus", "Right button or long press", "Pohyb těles",
                      "Sleduj torus", "Exit", "Escape"):
            self.assertIn(words, text)
        # The program's own labels, named as the program's, in their own language.
        self.assertEqual(self.browser.execute_script(
            "return [...document.querySelectorAll('#about p [lang]')].map(e => [e.textContent, e.lang])"),
            [["Pohyb těles", "cs"], ["Sleduj torus", "cs"]])
        if self.can("accessibility tree"):
            nodes = self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
            read = " ".join(str(node.get("name", {}).get("value", "")) for node in nodes if not node.get("ignored"))
            self.assertIn("Right button or long press", read, "a screen reader does not reach the words")

    def test_a_link_to_it_shows_a_preview(self):
        tags = self.browser.execute_script(
            "return Object.fromEntries([...document.querySelectorAll('meta[property], meta[name=theme-color]')]"
            ".map(m => [m.getAttribute('property') || m.name, m.content]))")
        self.assertEqual(tags["og:title"], "TEZMO")
        self.assertTrue(tags["og:description"])
        self.assertEqual(tags["theme-color"], "#000000")
        with urllib.request.urlopen(urllib.parse.urljoin(self.address, tags["og:image"])) as response:
            image = Image.open(io.BytesIO(response.read()))
        self.assertEqual([image.format, image.width, image.height],
                         ["JPEG", int(tags["og:image:width"]), int(tags["og:image:height"])])
        self.assertEqual(tags["og:image:type"], "image/jpeg")
        self.assertGreaterEqual((image.width, image.height), (1200, 630))
        self.assertGreater(Picture(image).lit_share(), 0.01, "the preview is not a picture of the program")
        # Nothing the page draws with: the page never loads it.
        loaded = self.browser.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertFalse([name for name in loaded if name.endswith((".jpg", ".webp"))], loaded)


class ThePageBehavesAsTheWindow(Page):
    def test_title_place_size_and_the_files_it_loads(self):
        self.assertEqual(self.browser.title, "TEZMO")
        box, view = self.browser.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect(), v = document.documentElement;"
            "return [[r.left, r.top, r.width, r.height], [0, 0, v.clientWidth, v.clientHeight]]")
        self.assertEqual(box, view, "the canvas is not the view")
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
        self.assertEqual(self.browser.execute_script(
            "return ['menu', 'message'].map(id => document.getElementById(id).getAttribute('role'))"),
            ["menu", "status"])
        # The page's policy: nothing but its own files, its scripts neither inline nor eval'd.
        policy = self.browser.execute_script(
            "return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        directives = {part.split()[0]: part.split()[1:] for part in policy.split(";") if part.strip()}
        self.assertEqual(directives.get("default-src"), ["'none'"], policy)
        self.assertEqual(directives.get("script-src"), ["'self'", "'wasm-unsafe-eval'"], policy)
        for name in ("base-uri", "form-action"):
            self.assertEqual(directives.get(name), ["'none'"], policy)
        for sources in directives.values():
            self.assertFalse({"'unsafe-inline'", "'unsafe-eval'", "*", "http:", "https:"} & set(sources), policy)
        self.assertEqual([entry.get_attribute("role") for entry in
                          self.browser.find_elements(By.CSS_SELECTOR, "#menu > div")], ["menuitem"] * 3)
        # The page's GLUT is its own (glut.js and its libraries) alone: none of emscripten's own came along.
        self.assertEqual(self.browser.execute_script("return [typeof GLUT, typeof Browser]"),
                         ["undefined", "undefined"])

    def test_a_change_of_the_height_alone_reshapes(self):
        self.step(1)
        for width, height in ((1000, 500), (1000, 800)):
            self.set_view(width, height)
            wanted = [width, height]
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
            "const c = document.getElementById('canvas'); return c && c.width === 2000 && c.height === 1600")))
        picture = self.step(1)
        self.assertEqual((picture.width, picture.height), (2000, 1600))
        self.assertGreater(picture.lit_share(), 0.01)
        # The picture takes the same room on the page as at a ratio of 1: the view.
        self.assertEqual(self.browser.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect(); return [r.width, r.height]"),
            [1000, 800])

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

    def highlighted_entry(self):
        return self.browser.execute_script(
            "const entry = document.querySelector('#menu > div.highlighted');"
            "return entry && entry === document.activeElement ? entry.textContent : null")

    def press_context_menu_key(self):
        """The context-menu key where the driver has one, Shift+F10 where it has not."""
        if not self.can("context-menu key"):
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
        self.assertEqual(self.highlighted_entry(), "Pohyb těles")
        ActionChains(self.browser).send_keys(Keys.ARROW_DOWN).perform()
        self.assertEqual(self.highlighted_entry(), "Sleduj torus")
        ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        self.assertFalse(self.menu_open())
        self.assertTrue(self.step(1).middle_is_lit(), "Enter did not choose the follow camera")
        # The context-menu key; Up from the first goes round to the last, and back.
        self.press_context_menu_key()
        self.assertTrue(self.menu_open(), "the context-menu key opened no menu")
        for expected in ("Exit", "Sleduj torus", "Pohyb těles"):
            ActionChains(self.browser).send_keys(Keys.ARROW_UP).perform()
            self.assertEqual(self.highlighted_entry(), expected)
        ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        self.assertFalse(self.step(1).middle_is_lit(), "the overview did not come back")
        # Escape, with the menu open too, ends TEZMO.
        self.press_context_menu_key()
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
        self.assertEqual(self.ended(), "TEZMO has ended.")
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
        self.assertTrue(program_started(self.browser), "the program did not start")
        self.browser.execute_script("tezmoStep(5)")
        ActionChains(self.browser).move_to_element(self.canvas()).click().send_keys(Keys.ESCAPE).perform()
        self.assertTrue(wait_until(lambda: self.ended() == "TEZMO has ended."),
                        "Escape did not reach the program in the frame")
        self.browser.switch_to.default_content()

    def test_escape_ends_it(self):
        self.step(5)
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
        self.assertEqual(self.ended(), "TEZMO has ended.")
        last = self.step(1)
        self.assertEqual(self.step(10).rgb, last.rgb, "a frame was drawn after the end")
        # Reloading starts it again, from its first frame.
        self.browser.refresh()
        self.assertTrue(program_started(self.browser))
        self.assertFalse(self.ended())
        self.assertGreater(self.step(1).lit_share(), 0.01)

    def test_control_and_left_bracket_ends_it_as_escape_does(self):
        self.step(5)
        ActionChains(self.browser).key_down(Keys.CONTROL).send_keys("[").key_up(Keys.CONTROL).perform()
        self.assertEqual(self.ended(), "TEZMO has ended.")
        last = self.step(1)
        self.assertEqual(self.step(10).rgb, last.rgb, "a frame was drawn after the end")

    def test_exit_ends_it(self):
        self.step(5)
        self.choose_by_clicks(2)
        self.assertEqual(self.ended(), "TEZMO has ended.")

    def test_a_lost_context_comes_back_and_the_animation_goes_on(self):
        # Given back at once: nothing to say, then or after the page's patience of 3 s.
        self.browser.execute_script(
            "const lose = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');"
            "lose.loseContext(); setTimeout(() => lose.restoreContext(), 0);")
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "return !document.getElementById('canvas').getContext('webgl').isContextLost()")))
        self.step(1)
        time.sleep(3.5)
        self.assertEqual(self.ended(), "", "a message for a context given back at once")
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
        # Twice, since the page must notice the second as it did the first. Where the browser
        # tells of it, the buffer follows before the next frame; elsewhere the frames of a moment
        # find it, as a person moving a window waits for it.
        self.needs("pixel ratio")
        self.set_view(1000, 800, 1)
        self.assertTrue(wait_until(lambda: self.step(1).width == 1000))
        time.sleep(0.5)  # any event of the first override has come by now
        frames = 0 if self.can("ratio told") else 1
        for scale, size in ((2, (2000, 1600)), (1.5, (1500, 1200))):
            with self.subTest(scale=scale):
                self.set_view(1000, 800, scale)
                self.assertTrue(wait_until(lambda: self.browser.execute_script(
                    "tezmoStep(arguments[0]); const c = document.getElementById('canvas'); return [c.width, c.height]",
                    frames) == list(size)), "the buffer stayed %s" % self.browser.execute_script(
                    "const c = document.getElementById('canvas'); return [c.width, c.height]"))
                picture = self.step(1)
                self.assertEqual((picture.width, picture.height), size)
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


class ForEveryone(Page):
    """What assistive technology and people with scripts off meet."""

    def test_targets_languages_and_the_status_from_the_start(self):
        self.step(1)
        ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
        entries = self.browser.execute_script(
            "return [...document.querySelectorAll('#menu > div')].map(e => [e.textContent, e.lang,"
            " e.getBoundingClientRect().height])")
        # WCAG 2.2's 2.5.8: targets at least 24 CSS pixels tall, one right below the other.
        self.assertTrue(all(height >= 24 for _, _, height in entries), entries)
        # 3.1.2: each label says its language, the page's words being English or Czech.
        self.assertEqual([(label, language) for label, language, _ in entries],
                         [("Pohyb těles", "cs"), ("Sleduj torus", "cs"), ("Exit", "en")])
        self.assertEqual(self.browser.execute_script("return document.documentElement.lang"), "en")
        ActionChains(self.browser).send_keys(Keys.ARROW_DOWN).send_keys(Keys.ENTER).perform()
        # The status is in the accessibility tree before it has anything to say.
        self.assertEqual(self.browser.execute_script(
            "const m = document.getElementById('message');"
            "return [m.getAttribute('role'), m.hidden, getComputedStyle(m).display !== 'none', m.textContent]"),
            ["status", False, True, ""])
        if self.can("accessibility tree"):
            nodes = self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
            statuses = [node for node in nodes if node.get("role", {}).get("value") == "status"]
            self.assertEqual([node.get("ignored") for node in statuses], [False])

    def test_with_scripts_off_it_says_it_needs_them(self):
        self.needs("no scripts")
        self.browser.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        self.browser.get(self.address)
        document = self.browser.execute_cdp_cmd("DOM.getDocument", {"depth": -1})
        body = self.browser.execute_cdp_cmd("DOM.querySelector", {"nodeId": document["root"]["nodeId"],
                                                                  "selector": "noscript p"})
        self.assertNotEqual(body["nodeId"], 0, "no line for a browser with scripts off")
        text = self.browser.execute_cdp_cmd("DOM.getOuterHTML", {"nodeId": body["nodeId"]})["outerHTML"]
        self.assertIn("TEZMO needs JavaScript", text)
        nodes = self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        self.assertTrue(any("TEZMO needs JavaScript" in str(node.get("name", {}).get("value", ""))
                            for node in nodes if not node.get("ignored")), "the line is not shown")
        self.browser.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
        self.browser.get(self.address)
        self.assertTrue(program_started(self.browser))


class OnAPhone(Page):
    """A mobile viewport as the DevTools protocol's device metrics make it: the layout viewport
    is the screen's, and the page is shown zoomed out if its content is wider."""

    def setUp(self):
        self.needs("phone")
        super().setUp()

    def hold(self, width, height, ratio=3):
        """The phone held so that its screen is width x height CSS pixels."""
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary", "angle": 0} if height > width else
                                 {"type": "landscapePrimary", "angle": 90}})

    def shown(self):
        return self.browser.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect(), c = document.getElementById('canvas');"
            "return [r.width, r.height, visualViewport.scale, innerWidth, innerHeight, c.width, c.height]")

    def test_a_turn_either_way_gives_the_picture_the_views_size_at_scale_1(self):
        # The picture the view's size; the drawing buffer 3 x that.
        for before, after in (((844, 390), (390, 844)), ((390, 844), (844, 390)), ((960, 600), (600, 960))):
            with self.subTest(loaded=before, turned=after):
                self.hold(*before)
                self.browser.get(self.address)
                self.assertTrue(program_started(self.browser))
                self.step(1)
                self.hold(*after)
                width, height = after
                wanted = [width, height, 1, width, height, 3 * width, 3 * height]
                self.assertTrue(wait_until(lambda: self.step(1) and self.shown() == wanted),
                                "picture, scale, view and buffer %s, not %s" % (self.shown(), wanted))
                self.assertGreater(self.step(1).lit_share(), 0.01)

    def test_an_open_menu_stays_within_the_view_after_a_turn_and_chooses(self):
        self.hold(390, 844)
        self.browser.get(self.address)
        self.assertTrue(program_started(self.browser))
        self.step(1)
        ActionChains(self.browser).move_to_element_with_offset(self.canvas(), 300 - 195, 550 - 300) \
            .context_click().perform()
        self.assertTrue(self.menu_open())
        self.hold(844, 390)
        self.assertTrue(wait_until(lambda: self.browser.execute_script("return innerHeight") == 390))
        outside = lambda: self.browser.execute_script(
            "return [...document.querySelectorAll('#menu > div')].map(e => e.getBoundingClientRect())"
            ".filter(r => r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight).length")
        self.assertTrue(wait_until(lambda: outside() == 0), "entries outside the view after the turn")
        self.assertTrue(self.menu_open())
        ActionChains(self.browser).move_to_element(self.menu_entry(1)).click().perform()
        self.assertFalse(self.menu_open(), "a click on an entry did not choose it")
        self.assertTrue(self.step(1).middle_is_lit(), "the camera does not follow the torus")

    def test_text_and_picture_fit_a_320_px_wide_phone(self):
        self.hold(320, 568, 2)
        self.browser.get(self.address)
        self.assertTrue(program_started(self.browser))
        self.step(1)
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
        self.assertTrue(self.ended())
        fits = self.browser.execute_script(
            "const m = document.getElementById('message').getBoundingClientRect();"
            "const c = document.getElementById('canvas').getBoundingClientRect();"
            "return [document.documentElement.scrollWidth, m.left >= 0 && m.right <= 320, c.width, visualViewport.scale]")
        self.assertEqual(fits, [320, True, 320, 1])


def colour_of(text):
    """A computed CSS colour, rgb(r, g, b) or rgba(r, g, b, a), as (r, g, b)."""
    return tuple(int(float(part)) for part in text[text.index("(") + 1:text.index(")")].split(",")[:3])


def contrast(a, b):
    """WCAG 2's contrast ratio of two sRGB colours, from their relative luminance."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in colour]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


class TheMenuCanBeSeen(Page):
    """The menu's entries in the pixels shown, in the page's colours and in forced colours (high
    contrast), light and dark: each label stands out from its background by WCAG's 4.5:1, and the
    entry the keyboard is on stands apart from the others; the page's words and its button too."""

    def setUp(self):
        self.needs("forced colours")
        super().setUp()

    def seen(self, element, with_colours=False):
        """The element's most common colour in a screenshot of it (its background) and the
        contrast of the pixel that stands out most from it (its text); with_colours, every colour
        in it too."""
        box = self.browser.execute_script(
            "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height]", element)
        shot = self.browser.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": {
            "x": box[0], "y": box[1], "width": box[2], "height": box[3], "scale": 1}})
        picture = Picture.from_png(base64.b64decode(shot["data"]))
        counts = collections.Counter(picture.pixel(x, y) for x in range(picture.width)
                                     for y in range(picture.height))
        background = counts.most_common(1)[0][0]
        most = max(contrast(background, colour) for colour in counts)
        return (background, most, set(counts)) if with_colours else (background, most)

    def entries_seen(self):
        """For each entry, its background and its text's contrast."""
        return [self.seen(entry) for entry in self.browser.find_elements(By.CSS_SELECTOR, "#menu > div")]

    def emulate(self, forced, scheme):
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "forced-colors", "value": "active" if forced else "none"},
            {"name": "prefers-color-scheme", "value": scheme}]})
        self.assertEqual(self.browser.execute_script("return matchMedia('(forced-colors: active)').matches"),
                         forced)

    def test_labels_stand_out_and_the_entry_the_keyboard_is_on_stands_apart(self):
        self.step(1)
        for forced, scheme in ((False, "light"), (True, "light"), (True, "dark")):
            with self.subTest(forced_colours=forced, scheme=scheme):
                self.emulate(forced, scheme)
                ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
                for highlighted in (0, 1, 2):
                    seen = self.entries_seen()
                    backgrounds = [background for background, _ in seen]
                    others = [colour for index, colour in enumerate(backgrounds) if index != highlighted]
                    self.assertNotIn(backgrounds[highlighted], others,
                                     "entry %d highlighted: %s" % (highlighted, backgrounds))
                    for index, (_, ratio) in enumerate(seen):
                        self.assertGreaterEqual(ratio, 4.5, "entry %d's label against its background" % index)
                    ActionChains(self.browser).send_keys(Keys.ARROW_DOWN).perform()
                ActionChains(self.browser).move_to_element_with_offset(self.canvas(), -300, -200).click().perform()
                self.assertFalse(self.menu_open())

    def test_the_words_and_the_button_stand_out(self):
        # Each piece of text in its own colour (the program's labels and the keys are brighter than
        # the line they are in): that colour is in its pixels, and stands out from its background;
        # in English, and in Czech, switched to by the control of the page's language.
        self.step(1)
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
        pieces = ("#about p", "#about b", "#about kbd", "#message", "#restart", "#language")
        for language, ended, control in (("en", "TEZMO has ended.", "Česky"), ("cs", "TEZMO skončilo.", "English")):
            if language == "cs":
                self.emulate(False, "light")
                ActionChains(self.browser).move_to_element(self.browser.find_element(By.ID, "language")).click().perform()
            self.assertEqual(self.browser.execute_script(
                "return [document.documentElement.lang, document.getElementById('language').textContent]"),
                [language, control])
            self.assertEqual(self.ended(), ended)
            self.check_pieces(pieces, language)

    def check_pieces(self, pieces, language):
        for forced, scheme in ((False, "light"), (True, "light"), (True, "dark")):
            with self.subTest(language=language, forced_colours=forced, scheme=scheme):
                self.emulate(forced, scheme)
                for piece in pieces:
                    element = self.browser.find_element(By.CSS_SELECTOR, piece)
                    colour = colour_of(self.browser.execute_script("return getComputedStyle(arguments[0]).color", element))
                    background, _, colours = self.seen(element, with_colours=True)
                    self.assertIn(colour, colours, "%s is not drawn in its colour %s" % (piece, colour))
                    self.assertGreaterEqual(contrast(background, colour), 4.5,
                                            "%s's text %s against its background %s" % (piece, colour, background))


class Touching:
    """Touch events on the page, a finger at a time or several at once."""

    fingers_down = 0

    def enable_touch(self, fingers):
        if self.settings.engine == "chromium":
            self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": fingers})

    def touch(self, kind, *points):
        """The DevTools protocol's touch events: every finger on the screen, at each change."""
        if self.settings.engine == "chromium":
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



class OnATouchScreen(Touching, Page):
    """Touch, with the page's clock in the test's hands (see page_harness.CLOCK): a long press is
    half a second held still, as phones' own are, on the page's clock, whatever the machine's load."""
    preload = STEPPING + CLOCK

    def setUp(self):
        self.needs("touch")
        super().setUp()

    def advance(self, ms):
        self.browser.execute_script("tezmoAdvance(arguments[0])", ms)

    def test_long_press_opens_the_menu_at_half_a_second_and_a_tap_chooses(self):
        self.enable_touch(1)
        self.step(1)
        # A press let go a moment short of half a second does nothing, then or later.
        self.touch("touchStart", (400, 300))
        self.advance(499)
        self.touch("touchEnd")
        self.advance(10000)
        self.assertFalse(self.menu_open(), "a press of 499 ms opened the menu")
        # Held still, or within a few pixels, the menu opens at half a second, not a moment
        # before; lifting the finger leaves it open, and a tap on an entry chooses it.
        self.touch("touchStart", (400, 300))
        self.advance(250)
        self.touch("touchMove", (403, 302))
        self.advance(249)
        self.assertFalse(self.menu_open(), "the menu opened after 499 ms")
        self.advance(1)
        self.assertTrue(self.menu_open(), "half a second held opened no menu")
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
        self.advance(500)
        self.assertTrue(self.menu_open(), "a long press opened no menu")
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
                    self.advance(40)
                self.advance(10000)  # far longer than a long press
                self.assertFalse(self.menu_open(), name + " opened the menu")
                if events[-1][0] != "touchCancel":
                    self.touch("touchEnd")


class EndedAndStartedAgain(Touching, Page):
    """After Escape the page says TEZMO has ended and offers a button that starts it again: a
    new run of the program from its first frame, as the desktop program started again, reached
    by a click, by the keyboard (it has the keyboard once the program ends, and Tab reaches it
    again after a click elsewhere) and by a touch."""

    def restart_button(self):
        """Whether it is shown, whether it has the keyboard, and its label."""
        return self.browser.execute_script(
            "const b = document.getElementById('restart'), r = b.getBoundingClientRect();"
            "return [!b.hidden && r.width > 0 && r.height > 0, document.activeElement === b, b.textContent]")

    def middle_of(self, element_id):
        return self.browser.execute_script(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2]", element_id)

    def press(self, way):
        if way == "click":
            ActionChains(self.browser).move_to_element(self.browser.find_element(By.ID, "restart")).click().perform()
        elif way == "Enter":
            ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        elif way == "Tab, then space":
            # A click on the picture takes the keyboard from the button, as a person's would.
            ActionChains(self.browser).move_to_element(self.canvas()).click().perform()
            self.assertFalse(self.restart_button()[1], "the click left the keyboard on the button")
            ActionChains(self.browser).send_keys(Keys.TAB).perform()
            self.assertTrue(self.restart_button()[1], "Tab did not reach the button")
            ActionChains(self.browser).send_keys(" ").perform()
        else:
            self.enable_touch(1)
            self.touch("touchStart", self.middle_of("restart"))
            self.touch("touchEnd")

    def test_the_button_starts_a_new_run_from_the_first_frame(self):
        first = Picture.from_ppm(os.path.join(self.linux_frames("1:picture 1:key=27"), "frame-1.ppm"))
        self.set_view(800, 600)
        for way, needs in (("click", None), ("Enter", "keys press buttons"),
                           ("Tab, then space", "keys press buttons"), ("touch", "touch")):
            with self.subTest(way):
                if needs:
                    self.needs(needs)
                self.assertTrue(wait_until(lambda: self.browser.execute_script(
                    "return document.getElementById('canvas').width") == 800))
                self.assertFalse(self.restart_button()[0], "the button is offered while TEZMO runs")
                self.step(5)
                ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
                self.assertEqual(self.ended(), "TEZMO has ended.")
                self.assertEqual(self.restart_button(), [True, True, "Start TEZMO again"])
                self.browser.execute_script("window.tezmoLastRun = true")  # gone with the page's new run
                self.press(way)
                self.assertTrue(wait_until(lambda: self.browser.execute_script(
                    "return !window.tezmoLastRun && document.getElementById('menu').children.length === 3")),
                    "no new run of the program")
                self.assertEqual(self.ended(), "")
                self.assertFalse(self.restart_button()[0], "the button is still offered")
                picture = self.step(1)
                share = same_share(picture, first)
                self.assertGreaterEqual(share, SAME, "the new run's first frame is not the program's first")

    def test_a_program_that_cannot_draw_offers_no_new_run(self):
        # Without WebGL a new run would fail the same way: the page says why, and no more.
        browser = self.open_browser(without_webgl=True)
        browser.get(self.address)
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return document.getElementById('message').textContent !== ''")))
        self.assertTrue(browser.execute_script("return document.getElementById('restart').hidden"))


MAKE_WORKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "offline", "make-worker")


def page_with_program(test, program):
    """A copy of the page in a folder of its own, removed when the test ends, with one of the
    tests' own programs (tests/web/PROGRAM.cpp, built with the page's layer) in TEZMO's place."""
    folder = os.path.join(tempfile.mkdtemp(prefix="tezmo-%s-" % program), "page")
    test.addCleanup(shutil.rmtree, os.path.dirname(folder))
    shutil.copytree(test.settings.page, folder)
    shutil.copy(os.path.join(test.settings.web_build, "tests", "web", program + ".js"), os.path.join(folder, "tezmo.js"))
    subprocess.run([MAKE_WORKER, folder], check=True)
    return folder

# What GLUT hands a program's keyboard routine: the ASCII character a key makes (GLUT's
# glutKeyboardFunc), with the Latin-1 characters beyond it that X's keyboards make. The keys GLUT
# hands to glutSpecialFunc instead (the function keys, the arrows, Page Up and Down, Home, End,
# Insert) and a modifier pressed alone make no call of the keyboard routine. Each row: what is
# pressed, and the characters the program receives.
KEYS = [("a letter", "q", [113]), ("a capital, with Shift", "Q", [81]), ("a digit", "7", [55]),
        *((what, text, [ord(c) for c in text]) for what, text in (  # ASCII's own codes
            ("punctuation", ",./;'[]\\-=`"), ("punctuation with Shift", "<>?:\"{}|_+~!@#$%^&*()"))),
        ("a Latin-1 letter", "é", [0xE9]),
        ("space", Keys.SPACE, [32]), ("Enter", Keys.ENTER, [13]), ("Return", Keys.RETURN, [13]),
        ("Tab", Keys.TAB, [9]), ("Backspace", Keys.BACKSPACE, [8]), ("Delete", Keys.DELETE, [127]),
        ("the keypad's digits and signs", [Keys.NUMPAD0, Keys.NUMPAD9, Keys.ADD, Keys.SUBTRACT, Keys.MULTIPLY,
                                           Keys.DIVIDE, Keys.DECIMAL], [48, 57, 43, 45, 42, 47, 46]),
        ("the function keys", [getattr(Keys, "F%d" % n) for n in range(1, 13)], []),
        ("the arrows", [Keys.LEFT, Keys.UP, Keys.RIGHT, Keys.DOWN], []),
        ("Page Up, Page Down, Home, End, Insert", [Keys.PAGE_UP, Keys.PAGE_DOWN, Keys.HOME, Keys.END, Keys.INSERT], []),
        ("Shift, Control and Alt alone", [Keys.SHIFT, Keys.CONTROL, Keys.ALT], []),
        # Last, since it ends the program.
        ("Escape", Keys.ESCAPE, [27])]

# What GLUT hands a program's keyboard routine for a key pressed with Control, as freeglut on X11
# hands it: the character of Xlib's XLookupString, whose control rule (libX11's KeyBind.c) turns
# the characters '@' to '~' and space into the control characters 0 to 31 (their low five bits),
# the digits 2 to 8 into 0, 27 to 31 and 127, '/' into 31, and leaves every other character as
# it is. Each row: the keys pressed, one after another, with Control held, and Shift or not (held
# as a person holds it: a driver left to add Shift for a character drops it under Control), and
# the characters the program receives. Keys a browser keeps for itself (Ctrl+W, Ctrl+T,
# Ctrl+Tab...) are left out; the rows that give 27 are in CONTROL_ESCAPES, as 27 ends the program.
CONTROL_KEYS = [("letters", "acxz", False, [1, 3, 24, 26]), ("a capital", "z", True, [26]),
                ("@, Shift and 2", "2", True, [0]), ("] and \\, of the rule's own row", "]\\", False, [29, 28]),
                ("^ and _, Shift and 6, Shift and -", "6-", True, [30, 31]),
                ("`, of the small letters' row", "`", False, [0]), ("| } ~, with Shift", "\\]`", True, [28, 29, 30]),
                ("space", Keys.SPACE, False, [0]), ("the digits 2, 4 to 8", "245678", False, [0, 28, 29, 30, 31, 127]),
                ("/", "/", False, [31]), ("the digits the rule leaves, 0, 1 and 9", "019", False, [48, 49, 57]),
                ("characters below @ the rule leaves", ",.;", False, [44, 46, 59]), ("?, Shift and /", "/", True, [63]),
                ("Enter, Backspace and Delete, left", [Keys.ENTER, Keys.BACKSPACE, Keys.DELETE], False, [13, 8, 127])]
CONTROL_ESCAPES = [("[", "[", False), ("{, Shift and [", "[", True), ("the digit 3", "3", False)]


class WhatAProgramReceives(InEngine):
    """A program of the tests' own on the page's GLUT, in a copy of the page in its place
    (tests/web/input_cases.cpp): each key as its keyboard routine receives it, and nothing at
    all once it has ended."""

    def open_program(self):
        folder = page_with_program(self, "input_cases")
        browser = self.open_browser()
        browser.get(self.serve(folder, STEPPING))
        self.assertTrue(program_started(browser), "the program did not start")
        browser.execute_script("tezmoStep(2)")
        self.assertEqual([kind for kind, *_ in self.calls(browser)], ["reshape"])
        return browser

    def calls(self, browser):
        return browser.execute_script("return window.tezmoCalls || []")

    def keys_received(self, browser, keys):
        """The characters the keyboard routine receives while these keys are pressed, one after another."""
        before = len(self.calls(browser))
        ActionChains(browser).send_keys(*keys).perform()
        return [call[1] for call in self.calls(browser)[before:]]

    def test_each_key_as_glut_hands_it(self):
        browser = self.open_program()
        for what, keys, wanted in KEYS:
            with self.subTest(what):
                self.assertEqual(self.keys_received(browser, keys), wanted)
        self.assert_quiet_console(browser)

    def keys_received_with_control(self, browser, keys, shift):
        """The characters the keyboard routine receives while these keys are pressed with Control
        held, and Shift if asked."""
        before = len(self.calls(browser))
        actions = ActionChains(browser).key_down(Keys.CONTROL)
        if shift:
            actions.key_down(Keys.SHIFT)
        actions.send_keys(*keys)
        if shift:
            actions.key_up(Keys.SHIFT)
        actions.key_up(Keys.CONTROL).perform()
        return [call[1] for call in self.calls(browser)[before:]]

    def test_each_key_with_control_as_freeglut_on_x11_hands_it(self):
        browser = self.open_program()
        for what, keys, shift, wanted in CONTROL_KEYS:
            with self.subTest(what):
                self.assertEqual(self.keys_received_with_control(browser, keys, shift), wanted)
        self.assertEqual(self.keys_received(browser, "q"), [113], "a key with Control ended it")
        self.assert_quiet_console(browser)
        for what, key, shift in CONTROL_ESCAPES:
            with self.subTest(what):
                browser = self.open_program()
                self.assertEqual(self.keys_received_with_control(browser, key, shift), [27])
                self.assertEqual(self.keys_received(browser, "q"), [], "27 did not end it")
                self.assert_quiet_console(browser)

    def test_once_it_has_ended_no_input_reaches_it(self):
        # The program calls exit(0) right after it keeps the call that ends it.
        endings = {"by Escape": (lambda browser: ActionChains(browser).send_keys(Keys.ESCAPE).perform(), ["key", 27]),
                   "by the menu's entry": (self.choose_end, ["menu", 3])}
        for ending, (end, last) in endings.items():
            with self.subTest(ending):
                browser = self.open_program()
                end(browser)
                self.assertEqual(self.calls(browser)[-1][:2], last)
                calls, frames = self.calls(browser), browser.execute_script("return tezmoFrames")
                browser.execute_script(
                    "window.tezmoMenuOpened = false;"
                    "new MutationObserver(() => tezmoMenuOpened = tezmoMenuOpened || !document.getElementById('menu')"
                    ".hidden).observe(document.getElementById('menu'), { attributes: true });")
                # Keys, the menu's keys, the right and middle buttons where the picture was, a
                # long press there, and a new size of the view. Enter and space are left out:
                # they may be a control of the page's own after the end.
                ActionChains(browser).send_keys("a", Keys.ESCAPE, Keys.ARROW_DOWN, "q").perform()
                ActionChains(browser).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
                for button in (MouseButton.RIGHT, MouseButton.MIDDLE):
                    actions = ActionBuilder(browser)
                    actions.pointer_action.move_to_location(200, 150)
                    actions.pointer_action.click(button=button)
                    actions.perform()
                if self.can("touch") and self.settings.engine == "chromium":
                    browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
                    browser.execute_cdp_cmd("Input.dispatchTouchEvent",
                                            {"type": "touchStart", "touchPoints": [{"x": 200, "y": 150}]})
                    time.sleep(0.7)  # longer than a long press
                    browser.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
                page_harness.set_view(self.settings.engine, browser, 700, 500)
                self.assertTrue(wait_until(lambda: browser.execute_script("return innerWidth") == 700))
                browser.execute_script("tezmoStep(5)")
                self.assertEqual(self.calls(browser), calls, "a routine of the program's ran after its end")
                self.assertEqual(browser.execute_script("return tezmoFrames"), frames, "a frame was drawn after the end")
                self.assertFalse(browser.execute_script("return tezmoMenuOpened"), "the menu opened after the end")
                self.assert_quiet_console(browser)

    def choose_end(self, browser):
        canvas = browser.find_element(By.ID, "canvas")
        ActionChains(browser).move_to_element(canvas).context_click().perform()
        entry = browser.find_elements(By.CSS_SELECTOR, "#menu > div")[2]
        ActionChains(browser).move_to_element(entry).click().perform()


def lighting_case(normal=(0, 0, 1), scale=(1, 1, 1), light=(0, 0, 1, 0), light_ambient=(0, 0, 0),
                  light_diffuse=(1, 1, 1), light_specular=(1, 1, 1), ambient=(0, 0, 0), diffuse=(0, 0, 0, 1),
                  specular=(0, 0, 0), emission=(0, 0, 0), shininess=0, face="front", lighting=True,
                  colour=(1, 1, 1, 1), second_light=(0, 0, 1, 0), second_diffuse=(0, 0, 0), spread=False):
    """One case as tests/web/lighting_cases.cpp reads it: a triangle facing the eye, its normal and
    the model-view's scale, one light and the diffuse part of a second, the material of one face,
    lighting on or off; spread, the triangle's corners are 70,000 vertices apart."""
    faces = {"front": 1, "back": 2, "both": 3}
    return [*normal, *scale, *light, *light_ambient, *light_diffuse, *light_specular, *ambient, *diffuse,
            *specular, *emission, shininess, faces[face], 1 if lighting else 0, *colour, *second_light,
            *second_diffuse, 1 if spread else 0]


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
    ("two lights add: n.L = 1/2 of the first's white on (0.8, 0.6, 0.4), and the second's (0.25, 0.5, 0.25)"
     " square on",
     lighting_case(light=(0, ROOT3, 1, 0), diffuse=(0.8, 0.6, 0.4, 1), second_diffuse=(0.25, 0.5, 0.25)),
     (0.6, 0.6, 0.3)),
    ("the second case's triangle, its corners 70,000 vertices apart: 32-bit indices or their fallback",
     lighting_case(light=(0, ROOT3, 1, 0), diffuse=(0.8, 0.6, 0.4, 1), spread=True), (0.4, 0.3, 0.2)),
    # Each term on its own, in colours that tell the channels apart.
    ("the scene's ambient alone: 0.2 x (0.5, 0.25, 1)",
     lighting_case(light_diffuse=(0, 0, 0), light_specular=(0, 0, 0), ambient=(0.5, 0.25, 1)), (0.1, 0.05, 0.2)),
    ("the light's ambient, coloured, on the scene's: (0.2 + (0.5, 1, 0.25)) x (0.4, 0.4, 0.8)",
     lighting_case(light_ambient=(0.5, 1, 0.25), light_diffuse=(0, 0, 0), light_specular=(0, 0, 0),
                   ambient=(0.4, 0.4, 0.8)), (0.28, 0.48, 0.36)),
    ("diffuse alone, square on: the light's (1, 0.5, 0.25) x the material's (0.4, 0.8, 0.8)",
     lighting_case(light_diffuse=(1, 0.5, 0.25), diffuse=(0.4, 0.8, 0.8, 1)), (0.4, 0.4, 0.2)),
    ("specular alone: (cos 30)^2 = 0.75 of the light's (0.5, 1, 1) x the material's (0.8, 0.4, 0.8)",
     lighting_case(light=(0, ROOT3, 1, 0), light_specular=(0.5, 1, 1), specular=(0.8, 0.4, 0.8), shininess=2),
     (0.3, 0.3, 0.6)),
    ("specular alone, a shininess of 4: (cos 30)^4 = 0.5625 of 0.8",
     lighting_case(light=(0, ROOT3, 1, 0), specular=(0.8, 0.8, 0.8), shininess=4), (0.45, 0.45, 0.45)),
    ("emission alone", lighting_case(light_diffuse=(0, 0, 0), light_specular=(0, 0, 0), emission=(0.1, 0.3, 0.5)),
     (0.1, 0.3, 0.5)),
    ("the second light alone, the first dark: n.L = 1/2 of (0.5, 0.25, 1) on 0.8",
     lighting_case(light_diffuse=(0, 0, 0), light_specular=(0, 0, 0), diffuse=(0.8, 0.8, 0.8, 1),
                   second_light=(0, ROOT3, 1, 0), second_diffuse=(0.5, 0.25, 1)), (0.2, 0.1, 0.4)),
    ("the second light alone and positional, 4 above the middle: n.L = 4/5 of (0.5, 1, 0.25)",
     lighting_case(light_diffuse=(0, 0, 0), light_specular=(0, 0, 0), diffuse=(1, 1, 1, 1),
                   second_light=(0, 0, 4, 1), second_diffuse=(0.5, 1, 0.25)), (0.4, 0.8, 0.2)),
]
# Pixels each way, as lighting_cases.cpp draws them, in a row along the window's bottom edge (its
# viewports count from there), below a row of the clear colour. The window is the view.
CELL = 20
CLEAR_COLOUR = (0.2, 0.4, 0.6)  # lighting_cases.cpp's
# WebGL 1 without the extensions the layer uses when they are there: 32-bit indices and vertex
# array objects.
WITHOUT_EXTENSIONS = """
    const getExtension = WebGLRenderingContext.prototype.getExtension;
    WebGLRenderingContext.prototype.getExtension = function(name) {
      return ['OES_element_index_uint', 'OES_vertex_array_object'].includes(name) ? null : getExtension.call(this, name);
    };"""


class TheLightingIsOpenGLs(InEngine):
    """The layer's lighting in the page's own vertex shader, case by case."""

    def open_cases(self, preload="", ratio=1):
        folder = tempfile.mkdtemp(prefix="tezmo-lighting-")
        self.addCleanup(shutil.rmtree, folder)
        here = os.path.dirname(os.path.abspath(__file__))
        shutil.copy(os.path.join(here, "lighting_cases.html"), folder)
        shutil.copy(os.path.join(here, "..", "..", "web", "page", "page.js"), folder)
        shutil.copy(os.path.join(self.settings.web_build, "tests", "web", "lighting_cases.js"), folder)  # its WebAssembly inside
        cases = "window.tezmoCases = %s;" % [values for _, values, _ in LIGHTING_CASES]
        address = self.serve(folder, STEPPING + cases + preload)
        browser = self.open_browser()
        if ratio != 1:
            page_harness.set_view(self.settings.engine, browser, 1000, 800, ratio)
        browser.get(address + "lighting_cases.html")
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "const c = document.getElementById('canvas'); return c.width === arguments[0] * innerWidth", ratio)))
        return browser

    def test_every_case_has_the_colour_worked_by_hand(self):
        # The first frame uploads each cell's geometry right before it draws it; the second draws
        # them all from what WebGL holds.
        for extensions, preload in (("with WebGL's extensions", ""), ("without them", WITHOUT_EXTENSIONS)):
            browser = self.open_cases(preload)
            for frame in (1, 2):
                width, height, text = browser.execute_script("tezmoStep(1); return tezmoPicture();")
                picture = Picture.from_webgl(width, height, text)
                bottom = picture.height  # rows from the top
                cells = [(what, index * CELL + CELL // 2, bottom - CELL // 2, expected)
                         for index, (what, _, expected) in enumerate(LIGHTING_CASES)]
                above = [("the clear colour above the cells", CELL // 2, bottom - CELL - CELL // 2, CLEAR_COLOUR)]
                for what, x, y, expected in above + cells:
                    with self.subTest(what, extensions=extensions, frame=frame):
                        seen = picture.pixel(x, y)
                        wanted = tuple(round(255 * value) for value in expected)
                        self.assertTrue(all(abs(a - b) <= LEVELS for a, b in zip(seen, wanted)),
                                        "%s: %s, not %s" % (what, seen, wanted))
            self.assert_quiet_console(browser)

    def test_the_pointer_is_in_the_windows_pixels(self):
        # The window's size is in device pixels; GLUT's pointer must be in the same.
        self.needs("pixel ratio")
        browser = self.open_cases(ratio=2)
        canvas = browser.find_element(By.ID, "canvas")
        box = browser.execute_script(
            "const r = arguments[0].getBoundingClientRect(); return [r.width, r.height]", canvas)
        ActionChains(browser).move_to_element_with_offset(canvas, 30 - box[0] // 2, 10 - box[1] // 2) \
            .send_keys("a").perform()
        self.assertTrue(wait_until(lambda: browser.execute_script("return window.tezmoKey") is not None))
        self.assertEqual(browser.execute_script("return tezmoKey"), [ord("a"), 60, 20])


# A WebGL draw that throws once the page's tezmoBreak is set, counting its throws.
THROWS = """
    window.tezmoThrows = 0;
    const draw = WebGLRenderingContext.prototype.drawElements;
    WebGLRenderingContext.prototype.drawElements = function(...args) {
      if (window.tezmoBreak) { ++tezmoThrows; throw new Error('drawing failed'); }
      return draw.apply(this, args);
    };"""


class OnAnError(InEngine):
    """An exception inside the program's frame, other than its exit: the page's own frames run."""

    def test_it_ends_the_program_once_and_says_so(self):
        address = self.serve(self.settings.page, THROWS)
        browser = self.open_browser()
        browser.get(address)
        self.assertTrue(program_started(browser))
        browser.execute_script("tezmoBreak = true")
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return document.getElementById('message').textContent !== ''")))
        time.sleep(0.5)  # thirty frames' time: none of them may run the program again
        self.assertEqual(browser.find_element(By.ID, "message").text,
                         "TEZMO stopped on an error.")
        self.assertEqual(browser.execute_script("return tezmoThrows"), 1)
        if self.can("console"):
            # Once, as an uncaught error: Chromium writes "Uncaught Error: ...", Firefox "Error: ...".
            errors = page_harness.console_of(browser)
            self.assertEqual(len(errors), 1, errors)
            self.assertRegex(errors[0], r"(Uncaught )?Error: drawing failed")


class OutOfMemory(InEngine):
    """A program that runs out of its WebAssembly memory (tests/web/memory_cases.cpp), its heap or
    its stack: it stops there, the page says so and offers to start again, and the error goes on
    to the browser naming what ran out, rather than the program writing past its memory's end."""

    # Each key, and the error as the engines name it: Chromium "memory access out of bounds",
    # Firefox "index out of bounds".
    CASES = {"the heap": ("h", r"Aborted\(OOM\)"), "the stack": ("s", r"(memory access|index) out of bounds")}

    def test_it_stops_the_program_and_says_so(self):
        for what, (key, error) in self.CASES.items():
            with self.subTest(what):
                folder = page_with_program(self, "memory_cases")
                browser = self.open_browser()
                browser.get(self.serve(folder))
                self.assertTrue(wait_until(lambda: browser.execute_script("return window.tezmoFrames > 2")))
                ActionChains(browser).send_keys(key).perform()
                self.assertTrue(wait_until(lambda: browser.execute_script(
                    "return document.getElementById('message').textContent !== ''")))
                frames = browser.execute_script("return tezmoFrames")
                time.sleep(0.5)  # thirty frames' time: none of them may run the program again
                self.assertEqual(browser.execute_script("return tezmoFrames"), frames)
                self.assertEqual(browser.find_element(By.ID, "message").text, "TEZMO stopped on an error.")
                self.assertTrue(browser.find_element(By.ID, "restart").is_displayed())
                if self.can("console"):
                    errors = [entry for entry in page_harness.console_of(browser) if "Error" in entry]
                    self.assertEqual(len(errors), 1, errors)
                    self.assertRegex(errors[0], error)


class AShaderTheDriverRejects(InEngine):
    """The driver rejects a shader, as old phones' do: the page says what failed, the driver's
    log goes to the console, and nothing is drawn on the broken pipeline."""

    # Each case breaks the source the page hands the driver, as the driver's compiler sees it.
    CASES = {
        "vertex shader": "kind === 'vertex' ? text.replace('void main() {', 'void main() { undeclared = 1.0;') : text",
        "fragment shader": "kind === 'fragment' ? text.replace('gl_FragColor = colour', 'gl_FragColor = colours') : text",
        # A varying the fragment shader reads that the vertex shader never writes: each compiles,
        # the two do not link.
        "shader program": "kind === 'fragment' ? text.replace('varying vec4 colour;', 'varying vec4 colour, unfed;')"
                          ".replace('gl_FragColor = colour', 'gl_FragColor = colour + unfed') : text",
    }

    # The page's shaders broken as the case says, its draws counted.
    BREAKS = """
        window.tezmoDraws = 0;
        const source = WebGLRenderingContext.prototype.shaderSource;
        WebGLRenderingContext.prototype.shaderSource = function(shader, text) {
          const kind = this.getShaderParameter(shader, this.SHADER_TYPE) === this.VERTEX_SHADER ?
                       'vertex' : 'fragment';
          return source.call(this, shader, %s);
        };
        for (const name of ['drawElements', 'drawArrays']) {
          const draw = WebGLRenderingContext.prototype[name];
          WebGLRenderingContext.prototype[name] = function(...args) {
            ++tezmoDraws;
            return draw.apply(this, args);
          };
        }"""

    def test_it_says_which_and_draws_nothing(self):
        for what, breaking in self.CASES.items():
            with self.subTest(what):
                address = self.serve(self.settings.page, self.BREAKS % breaking)
                browser = self.open_browser()
                browser.get(address)
                self.assertTrue(wait_until(lambda: browser.execute_script(
                    "return document.getElementById('message').textContent !== ''")), "the page said nothing")
                self.assertEqual(browser.find_element(By.ID, "message").text,
                                 "TEZMO cannot draw here: the browser's WebGL rejected its %s." % what)
                time.sleep(0.5)  # thirty frames' time: none may draw
                self.assertEqual(browser.execute_script("return tezmoDraws"), 0)
                if self.can("console"):
                    errors = [line for line in page_harness.console_of(browser) if "TEZMO: WebGL rejected" in line]
                    self.assertEqual(len(errors), 1, page_harness.console_of(browser))
                    self.assertIn("TEZMO: WebGL rejected its %s: " % what, errors[0])
                    # The driver's own log follows, never empty.
                    self.assertRegex(errors[0], r"rejected its [a-z ]+: \S")


class FromItsFolder(InEngine):
    """The page opened as a file, from the folder its zip unpacks to: nothing is fetched, since
    the program's WebAssembly is inside tezmo.js, and it draws."""

    def test_it_runs_from_a_file_address(self):
        browser = self.open_browser()
        browser.get("file://" + os.path.join(self.settings.page, "index.html"))
        self.assertTrue(program_started(browser), "the program did not start")
        lit = lit_share(browser)
        started, message = browser.execute_script(
            "return [location.protocol, document.getElementById('message').textContent]")
        self.assertEqual((started, message), ("file:", ""))
        self.assertGreater(lit, 0.01, "nothing drawn")
        self.assert_quiet_console(browser)


class WithoutWebgl(InEngine):
    def test_it_says_so(self):
        browser = self.open_browser(without_webgl=True)
        browser.get(self.serve(self.settings.page))
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return document.getElementById('message').textContent !== ''")))
        self.assertIn("needs WebGL", browser.find_element(By.ID, "message").text)
        self.assert_quiet_console(browser)


if __name__ == "__main__":
    page_harness.main()
