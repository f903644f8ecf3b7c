#!/usr/bin/python3
"""The page's pictures, from the program's own frames in headless Chromium, each at frame 140:

- in DOCS-FOLDER, web.png, the README's picture: the page in an 800 x 600 view, its menu opened
  by a right click with the pointer on "Sleduj torus"; and page-WxH.webp, the page as a person
  sees it in a view of each size the tests try (a laptop, a large screen, a tablet at a pixel
  ratio of 2 and a phone at 3), kept at the view's CSS size so that the files stay small; and
  page-ended-en.webp and page-ended-cs.webp, the page in an 800 x 600 view after Escape, in a
  browser that asks for English and in one that asks for Czech: every kind of its words;
- in PAGE-SOURCE-FOLDER (web/page/), what a link to the page and the app's install dialog show:
  tezmo-preview.jpg, the frame alone at 1200 x 630 (a link preview's picture), and
  tezmo-wide.webp and tezmo-narrow.webp, the page in a 1280 x 800 view and a 390 x 844 phone's
  (the web app manifest's screenshots). The page never loads them: they are not needed to draw.

    page_picture.py PAGE-FOLDER DOCS-FOLDER PAGE-SOURCE-FOLDER
"""
import base64
import io
import os
import sys

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import page_harness  # noqa: E402  (the server, the browser and the frame stepping the tests use)

FRAME = 140
# The views the page's tests try: CSS pixels, the device pixel ratio, and whether it is a phone's
# or a tablet's (a mobile viewport).
VIEWS = [(1280, 800, 1, False), (1920, 1080, 1, False), (1024, 1366, 2, True), (390, 844, 3, True)]
# The web app manifest's screenshots, of two of those views.
SCREENSHOTS = {(1280, 800): "tezmo-wide.webp", (390, 844): "tezmo-narrow.webp"}
WEBP_QUALITY = 75  # of 100: the bodies' edges and the words stay clear, and the files small
JPEG_QUALITY = 80


def open_page(address, width, height, ratio=1, mobile=False, languages=page_harness.ENGLISH):
    """A browser showing the page in a view of that size, at frame FRAME - 1: the next step draws
    FRAME, which is read in that step, before the browser shows it and clears it; the browser
    asks for these languages."""
    browser = page_harness.chromium("--accept-lang=" + languages)
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": page_harness.STEPPING})
    browser.get(address)
    if not page_harness.program_started(browser):
        browser.quit()
        raise SystemExit("page_picture.py: the program did not start in a %d x %d view" % (width, height))
    browser.execute_script("tezmoStep(%d)" % (FRAME - 1))
    return browser


def screenshot(browser, width, height):
    """The page as shown, scaled to its CSS size."""
    shot = Image.open(io.BytesIO(base64.b64decode(browser.get_screenshot_as_base64()))).convert("RGB")
    return shot if shot.size == (width, height) else shot.resize((width, height), Image.LANCZOS)


def main(page, docs, source):
    server = page_harness.serve(os.path.abspath(page))
    address = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        browser = open_page(address, 800, 600)
        browser.execute_script("tezmoStep(1)")
        canvas = browser.find_element(By.ID, "canvas")
        ActionChains(browser).move_to_element_with_offset(canvas, -40, -20).context_click().perform()
        entry = browser.find_elements(By.CSS_SELECTOR, "#menu > div")[1]
        ActionChains(browser).move_to_element(entry).perform()
        browser.save_screenshot(os.path.join(docs, "web.png"))
        browser.quit()

        for width, height, ratio, mobile in VIEWS:
            browser = open_page(address, width, height, ratio, mobile)
            browser.execute_script("tezmoStep(1)")
            shot = screenshot(browser, width, height)
            browser.quit()
            names = [os.path.join(docs, "page-%dx%d.webp" % (width, height))]
            if (width, height) in SCREENSHOTS:
                names.append(os.path.join(source, SCREENSHOTS[width, height]))
            for name in names:
                shot.save(name, quality=WEBP_QUALITY, method=6)

        for language in ("en", "cs"):
            browser = open_page(address, 800, 600, languages=language)
            browser.execute_script("tezmoStep(1)")
            ActionChains(browser).send_keys(Keys.ESCAPE).perform()
            screenshot(browser, 800, 600).save(os.path.join(docs, "page-ended-%s.webp" % language),
                                               quality=WEBP_QUALITY, method=6)
            browser.quit()

        browser = open_page(address, 1200, 630)
        frame = page_harness.Picture.from_webgl(*browser.execute_script("tezmoStep(1); return tezmoPicture()"))
        Image.frombytes("RGB", (frame.width, frame.height), frame.rgb).save(
            os.path.join(source, "tezmo-preview.jpg"), quality=JPEG_QUALITY, optimize=True)
        browser.quit()
    finally:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main(*sys.argv[1:4])
