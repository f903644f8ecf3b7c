#!/usr/bin/python3
"""TEZMO's page as an app: installable from its web app manifest, and kept by its service worker
(offline.js) so that, opened once, it draws with the network gone, one release whole at a time;
and where a browser runs no service worker, drawing as before with nothing on the console.

    test_offline.py [--engine chromium|firefox|webkit] PAGE-FOLDER LINUX-BUILD-FOLDER WEB-BUILD-FOLDER [TEST ...]

The page is served from a folder below the server's root, as it may be anywhere. The network
goes away as it does for a person: the server is stopped, and in Chromium the DevTools
protocol's network emulation is offline as well. What needs the DevTools protocol (the
browser's installability check, its network emulation, a script before the page's own in a page
that comes from the worker, a browser started again on the same profile) is Chromium's alone.
"""
import hashlib
import io
import json
import os
import shutil
import subprocess
import tempfile
import urllib.parse
import urllib.request

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import page_harness
from page_harness import wait_until
from test_page import LEVELS, SAME, same_share

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_WORKER = os.path.join(HERE, "..", "..", "web", "offline", "make-worker")
WORKER = "offline.js"  # the service worker: the browser keeps it itself, so it is not in its own list
FOLDER = "apps/tezmo/"  # where below the server's root the page is served

UNABLE = {
    "devtools": "only Chromium's DevTools protocol checks installability, emulates the network, puts a "
                "script into a page the worker serves and starts a browser again on the same profile",
    "service workers": "this engine runs no service worker for the page here",
    "no service workers": "MiniBrowser has no switch that turns service workers off",
}

# Each file's SHA-256, as the page reads it with fetch(): from wherever the browser takes it.
SERVED = """
const names = arguments[0];
const hex = buffer => Array.from(new Uint8Array(buffer), byte => byte.toString(16).padStart(2, '0')).join('');
return Promise.all(names.map(name => fetch(name)
  .then(response => response.ok ? response.arrayBuffer() : Promise.reject(response.status))
  .then(body => crypto.subtle.digest('SHA-256', body)).then(hex, error => 'not served: ' + error)));
"""

# Everything in the origin's caches: each entry's address and its body's SHA-256.
CACHED = """
const hex = buffer => Array.from(new Uint8Array(buffer), byte => byte.toString(16).padStart(2, '0')).join('');
return caches.keys().then(names => Promise.all(names.map(name => caches.open(name).then(cache =>
  cache.keys().then(requests => Promise.all(requests.map(request => cache.match(request)
    .then(response => response.arrayBuffer()).then(body => crypto.subtle.digest('SHA-256', body))
    .then(digest => [request.url, hex(digest)])))))))).then(lists => [].concat(...lists));
"""

WORKER_STATE = """
return navigator.serviceWorker.getRegistration().then(registration => registration ? {
  installing: registration.installing ? registration.installing.state : null,
  waiting: registration.waiting ? registration.waiting.state : null,
  active: registration.active ? registration.active.state : null} : null);
"""

# Text files marked as another release's, each in its own kind of comment.
MARKS = {"index.html": "<!-- %s -->\n", "page.css": "/* %s */\n", "page.js": "// %s\n", "tezmo.js": "\n// %s\n"}


def digests(folder):
    """Each of the page's own files in the folder, the worker aside: its SHA-256."""
    result = {}
    for name in sorted(os.listdir(folder)):
        if name != WORKER:
            with open(os.path.join(folder, name), "rb") as file:
                result[name] = hashlib.sha256(file.read()).hexdigest()
    return result


def make_release(page, into, mark):
    """A copy of the page's folder, its text files marked as release `mark`, with its own worker."""
    shutil.copytree(page, into)
    for name, comment in MARKS.items():
        with open(os.path.join(into, name), "a") as file:
            file.write(comment % ("release " + mark))
    subprocess.run([MAKE_WORKER, into], check=True)
    return into


def png_size(body):
    """A PNG's width and height, from its header chunk (the PNG standard's IHDR)."""
    assert body[:8] == b"\x89PNG\r\n\x1a\n" and body[12:16] == b"IHDR", "not a PNG"
    return int.from_bytes(body[16:20], "big"), int.from_bytes(body[20:24], "big")


def colour_of(text):
    """A CSS colour, #rgb, #rrggbb or rgb(r, g, b), as (r, g, b)."""
    text = text.strip().lower()
    if text.startswith("#"):
        digits = text[1:] if len(text) == 7 else "".join(2 * c for c in text[1:4])
        return tuple(int(digits[i:i + 2], 16) for i in (0, 2, 4))
    return tuple(int(float(part)) for part in text[text.index("(") + 1:text.index(")")].split(",")[:3])


class Recording(page_harness.QuietHandler):
    """The page's server, keeping the paths asked for, and telling the browser how long it may
    keep each file in its own cache."""
    asked = None
    caching = None

    def do_GET(self):
        self.asked.append(urllib.parse.urlsplit(self.path).path)
        super().do_GET()

    def end_headers(self):
        self.send_header("Cache-Control", self.caching)
        super().end_headers()


class AsAnApp(page_harness.InEngine):
    # Nothing in the browser's own cache, so that what comes with the network gone is the
    # worker's copy.
    caching = "no-store"

    def setUp(self):
        self.start_server()

    def start_server(self, folder=FOLDER):
        """A server of its own for the page, its root with the page's folder (a link, which can
        be pointed at another release) below it."""
        self.root = tempfile.mkdtemp(prefix="tezmo-offline-")
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, os.path.dirname(folder.rstrip("/"))), exist_ok=True)
        self.link = os.path.join(self.root, folder.rstrip("/"))
        os.symlink(self.settings.page, self.link)
        self.asked = []
        handler = type("Handler", (Recording,), {"asked": self.asked, "caching": self.caching})
        self.server = server = page_harness.serve(self.root, handler_class=handler)
        self.stopped = False
        self.addCleanup(lambda: self.stopped or self.stop_server())
        self.folder = folder
        self.address = "http://127.0.0.1:%d/%s" % (server.server_address[1], folder)

    def stop_server(self):
        self.stopped = True
        self.server.shutdown()
        self.server.server_close()

    def serve_release(self, folder):
        """The page's folder on the server is another release's from now on, at once."""
        new_link = self.link + ".new"
        os.symlink(folder, new_link)
        os.replace(new_link, self.link)

    def needs_devtools(self):
        if self.settings.engine != "chromium":
            self.skipTest(UNABLE["devtools"])

    def open_page(self, browser):
        browser.get(self.address)
        self.assertTrue(self.started(browser), "the program did not start")

    def started(self, browser):
        return wait_until(lambda: browser.execute_script(
            "const m = document.getElementById('menu'); return m !== null && m.children.length === 3"))

    def worker_state(self, browser):
        return browser.execute_script(WORKER_STATE)

    def wait_for_the_worker(self, browser):
        """Until the page's worker has kept its release, as the browser says when it is active."""
        if not browser.execute_script("return !!navigator.serviceWorker"):
            self.skipTest(UNABLE["service workers"])
        state = lambda: (self.worker_state(browser) or {}).get("active")
        self.assertTrue(wait_until(lambda: state() == "activated"), "no worker active: %s"
                        % self.worker_state(browser))

    def wait_for_the_new_worker(self, browser, files):
        """Until the server has been asked for each of these files, the new worker among them,
        and no worker is installing, waiting or taking over."""
        paths = {"/" + self.folder + name for name in files}
        state = lambda: self.worker_state(browser)
        settled = {"installing": None, "waiting": None, "active": "activated"}
        self.assertTrue(wait_until(lambda: paths <= set(self.asked) and state() == settled, 2 * page_harness.PATIENCE),
                        "no new worker tried: %s, the server asked for %s" % (state(), self.asked))

    def go_offline(self, browser):
        self.stop_server()
        if self.settings.engine == "chromium":
            browser.execute_cdp_cmd("Network.enable", {})
            browser.execute_cdp_cmd("Network.clearBrowserCache", {})  # what comes is the worker's
            browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def served(self, browser, files):
        return dict(zip(files, browser.execute_script(SERVED, list(files))))

    def cached(self, browser):
        return sorted(tuple(entry) for entry in browser.execute_script(CACHED))

    def as_cached(self, files):
        """What the caches hold when they hold these files and nothing else."""
        return sorted((self.address + name, digest) for name, digest in files.items())

    def assert_console_empty(self, browser):
        if self.can("console"):
            self.assertEqual(page_harness.console_of(browser), [])


class Installable(AsAnApp):
    def test_the_browser_finds_no_installability_error_and_the_manifest_fits_the_page(self):
        self.needs_devtools()
        browser = self.open_browser()
        # Under two folders, so that the manifest can name neither.
        for folder in (FOLDER, "another/"):
            with self.subTest(folder=folder):
                if folder != self.folder:
                    self.stop_server()
                    self.start_server(folder)
                self.open_page(browser)
                self.check_the_manifest(browser)
                self.wait_for_the_worker(browser)  # before its server goes
        self.assert_console_empty(browser)

    def check_the_manifest(self, browser):
        self.assertEqual(browser.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])
        answer = browser.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(answer["errors"], [])
        manifest, where = json.loads(answer["data"]), answer["url"]
        self.assertEqual((manifest["name"], manifest["short_name"]), ("TEZMO", "TEZMO"))
        self.assertTrue(manifest["description"])
        # Without the browser's bars, as the manifest standard's display modes say.
        self.assertIn(manifest["display"], ("standalone", "fullscreen"))
        # start_url and scope are taken relative to the manifest's address: the folder it is in,
        # wherever that is.
        for member in ("start_url", "scope"):
            with self.subTest(member):
                self.assertEqual(urllib.parse.urljoin(where, manifest[member]), self.address)
        background = colour_of(browser.execute_script(
            "return getComputedStyle(document.body).backgroundColor"))
        for member in ("background_color", "theme_color"):
            with self.subTest(member):
                self.assertEqual(colour_of(manifest[member]), background)
        # Icons of 192 and 512 pixels for any use, and a maskable one; each the PNG it says.
        icons = manifest["icons"]
        self.assertEqual(sorted((icon["sizes"], icon.get("purpose", "any")) for icon in icons),
                         [("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")])
        for icon in icons:
            with self.subTest(icon["src"]):
                with urllib.request.urlopen(urllib.parse.urljoin(where, icon["src"])) as response:
                    self.assertEqual(response.status, 200)
                    width, height = png_size(response.read())
                self.assertEqual("%dx%d" % (width, height), icon["sizes"])
                self.assertEqual(icon["type"], "image/png")
        # The install dialog's screenshots, one wide and one narrow, pictures of the program each
        # of the size and kind it says, within the sizes Chromium shows (320 to 3840 pixels each
        # way, the longer side at most 2.3 times the shorter).
        screenshots = manifest["screenshots"]
        self.assertEqual(sorted(shot["form_factor"] for shot in screenshots), ["narrow", "wide"])
        for shot in screenshots:
            with self.subTest(shot["src"]):
                with urllib.request.urlopen(urllib.parse.urljoin(where, shot["src"])) as response:
                    image = Image.open(io.BytesIO(response.read()))
                self.assertEqual(("%dx%d" % image.size, "image/" + image.format.lower()), (shot["sizes"], shot["type"]))
                self.assertIn(shot["type"], ("image/webp", "image/jpeg"))
                self.assertTrue(all(320 <= side <= 3840 for side in image.size) and max(image.size) <= 2.3 * min(image.size))
                self.assertEqual(image.width > image.height, shot["form_factor"] == "wide")
                self.assertTrue(shot.get("label"))
                self.assertGreater(page_harness.Picture(image).lit_share(), 0.01, "not a picture of the program")


class Offline(AsAnApp):
    def test_opened_once_it_draws_with_the_network_gone(self):
        browser = self.open_browser()
        if self.settings.engine == "chromium":
            linux = self.linux_frames("1:picture 140:picture 140:key=27")
            page_harness.set_view("chromium", browser, 800, 600)  # the desktop window's size
        self.open_page(browser)
        self.wait_for_the_worker(browser)
        self.go_offline(browser)
        if self.settings.engine == "chromium":
            # The test's frame-stepping script, put into the page however it comes.
            browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": page_harness.STEPPING})
        browser.refresh()
        self.assertTrue(self.started(browser), "the program did not start offline")
        # Every one of the page's files comes, as it is in the folder.
        files = digests(self.settings.page)
        self.assertEqual(self.served(browser, files), files)
        if self.settings.engine == "chromium":
            for frame, steps in ((1, 1), (140, 139)):
                with self.subTest(frame=frame):
                    width, height, text = browser.execute_script(
                        "tezmoStep(arguments[0]); return tezmoPicture();", steps)
                    picture = page_harness.Picture.from_webgl(width, height, text)
                    desktop = page_harness.Picture.from_ppm(os.path.join(linux, "frame-%d.ppm" % frame))
                    share = same_share(picture, desktop)
                    self.assertGreaterEqual(share, SAME, "frame %d: %.4f of the pixels within %d levels"
                                            % (frame, share, LEVELS))
        else:
            self.assertGreater(page_harness.lit_share(browser), 0.01, "nothing drawn")
        self.assert_console_empty(browser)

    def test_the_language_chosen_is_kept_offline(self):
        # Chosen on line, by the control along the bottom edge, in a browser that asks for English.
        browser = self.open_browser()
        self.open_page(browser)
        self.wait_for_the_worker(browser)
        language = lambda: browser.execute_script(
            "return [document.documentElement.lang, document.getElementById('language').textContent,"
            " document.getElementById('restart').textContent]")
        self.assertEqual(language(), ["en", "Česky", "Start TEZMO again"])
        ActionChains(browser).move_to_element(browser.find_element(By.ID, "language")).click().perform()
        self.assertEqual(language(), ["cs", "English", "Spustit TEZMO znovu"])
        self.go_offline(browser)
        browser.refresh()
        self.assertTrue(self.started(browser), "the program did not start offline")
        self.assertEqual(language(), ["cs", "English", "Spustit TEZMO znovu"])
        self.assert_console_empty(browser)

    def test_it_draws_offline_after_the_browser_is_started_again(self):
        self.needs_devtools()
        profile = tempfile.mkdtemp(prefix="tezmo-profile-")
        self.addCleanup(shutil.rmtree, profile, True)
        browser = page_harness.chromium("--user-data-dir=" + profile)
        try:
            self.open_page(browser)
            self.wait_for_the_worker(browser)
        finally:
            browser.quit()
        self.stop_server()
        browser = page_harness.chromium("--user-data-dir=" + profile)
        self.addCleanup(browser.quit)
        self.go_offline(browser)
        self.open_page(browser)
        self.assertGreater(page_harness.lit_share(browser), 0.01, "nothing drawn")
        self.assert_console_empty(browser)


class ANewRelease(AsAnApp):
    # As many a static host: the browser may keep each file ten minutes, and so still have the
    # old release's when the new one is served.
    caching = "max-age=600"

    def test_replaces_the_old_whole(self):
        new = make_release(self.settings.page, os.path.join(self.root, "release-2"), "2")
        browser = self.open_browser()
        self.open_page(browser)
        self.wait_for_the_worker(browser)
        self.assertEqual(self.cached(browser), self.as_cached(digests(self.settings.page)))
        # Served now, and the page reloaded on line: the new release is taken in the background.
        del self.asked[:]
        self.serve_release(new)
        browser.refresh()
        self.assertTrue(self.started(browser))
        self.wait_for_the_new_worker(browser, [WORKER, *digests(new)])
        self.assertEqual(self.cached(browser), self.as_cached(digests(new)))
        self.go_offline(browser)
        browser.refresh()
        self.assertTrue(self.started(browser), "the program did not start offline")
        files = digests(new)
        self.assertEqual(self.served(browser, files), files)
        self.assertGreater(page_harness.lit_share(browser), 0.01, "nothing drawn")
        self.assert_console_empty(browser)

    def test_a_failed_download_keeps_the_old_release(self):
        # The file each case spoils in the new release, and how.
        cases = {
            "a file missing": ("NOTICE-freeglut.txt", os.remove),
            "a file of the old release left beside the new ones":
                ("page.css", lambda path: shutil.copy(os.path.join(self.settings.page, "page.css"), path)),
        }
        old = digests(self.settings.page)
        for mark, (case, (spoiled, spoil)) in enumerate(cases.items(), start=2):
            with self.subTest(case):
                if not self.stopped:
                    self.stop_server()
                self.start_server()  # the old release, on a server of its own
                browser = page_harness.open_browser(self.settings)
                try:
                    self.open_page(browser)
                    self.wait_for_the_worker(browser)
                    broken = make_release(self.settings.page, os.path.join(self.root, "release-%d" % mark), str(mark))
                    spoil(os.path.join(broken, spoiled))
                    del self.asked[:]
                    self.serve_release(broken)
                    browser.refresh()
                    self.assertTrue(self.started(browser))
                    # A worker may give up at the first file that fails (WebKitGTK asks for no
                    # more), so only that one must have been asked for.
                    self.wait_for_the_new_worker(browser, [WORKER, spoiled])
                    self.assertEqual(self.worker_state(browser), {"installing": None, "waiting": None,
                                                                  "active": "activated"})
                    self.assertEqual(self.cached(browser), self.as_cached(old))
                    # Off line, the old release whole.
                    self.go_offline(browser)
                    browser.refresh()
                    self.assertTrue(self.started(browser), "the program did not start offline")
                    self.assertEqual(self.served(browser, old), old)
                    self.assert_console_empty(browser)
                finally:
                    browser.quit()


class TwoCopiesOnOneServer(AsAnApp):
    """Two copies of the page installed from two folders of one origin, one inside the other's
    folder: each keeps its own release, whole, and the other's stays."""

    def test_each_draws_its_own_release_offline(self):
        outer = make_release(self.settings.page, os.path.join(self.root, "release-outer"), "outer")
        inner = make_release(self.settings.page, os.path.join(self.root, "release-inner"), "inner")
        files = {self.address: digests(outer), self.address + "old/": digests(inner)}
        os.symlink(inner, os.path.join(outer, "old"))
        self.serve_release(outer)
        browser = self.open_browser()
        # The inner copy first, so that the outer one's worker comes to be active after it.
        for address in reversed(list(files)):
            browser.get(address)
            self.assertTrue(self.started(browser), "the program did not start at " + address)
            self.wait_for_the_worker(browser)
            self.assertEqual(browser.execute_script(
                "return navigator.serviceWorker.getRegistration().then(r => r.scope)"), address)
        self.assertEqual(self.cached(browser), sorted((address + name, digest) for address, copy in files.items()
                                                      for name, digest in copy.items()))
        self.go_offline(browser)
        for address, copy in files.items():
            with self.subTest(address=address):
                browser.get(address)
                self.assertTrue(self.started(browser), "the program did not start offline")
                self.assertEqual(self.served(browser, copy), copy)
                self.assertGreater(page_harness.lit_share(browser), 0.01, "nothing drawn")
        self.assert_console_empty(browser)


class WithoutServiceWorkers(AsAnApp):
    """A browser that runs none for the page draws it as before, with nothing on the console."""

    def test_it_draws_as_before(self):
        if self.settings.engine == "chromium":
            # Plain HTTP on another host's name is no secure context: no service workers there.
            browser = page_harness.chromium("--host-resolver-rules=MAP tezmo.test 127.0.0.1")
            address = self.address.replace("127.0.0.1", "tezmo.test")
        elif self.settings.engine == "firefox":
            browser = page_harness.Firefox(self.settings.display, {"dom.serviceWorkers.enabled": False})
            page_harness.set_view(self.settings.engine, browser, 1000, 800)
            address = self.address
        else:
            self.skipTest(UNABLE["no service workers"])
        self.addCleanup(browser.quit)
        browser.get(address)
        self.assertTrue(self.started(browser), "the program did not start")
        self.assertFalse(browser.execute_script("return !!navigator.serviceWorker"))
        self.assertGreater(page_harness.lit_share(browser), 0.01, "nothing drawn")
        self.assert_console_empty(browser)


if __name__ == "__main__":
    page_harness.main()
