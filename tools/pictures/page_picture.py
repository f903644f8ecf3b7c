#!/usr/bin/python3
"""The README's picture of the page: TEZMO in headless Chromium at 800 x 600, frame 140, its menu
opened by a right click with the pointer on "Sleduj torus".

    page_picture.py PAGE-FOLDER PICTURE.png
"""
import os
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import page_harness  # noqa: E402  (the server, the browser and the frame stepping the tests use)


def main(page, picture):
    server = page_harness.serve(os.path.abspath(page))
    browser = page_harness.chromium()
    try:
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 800, "height": 600, "deviceScaleFactor": 1, "mobile": False})
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": page_harness.STEPPING})
        browser.get("http://127.0.0.1:%d/" % server.server_address[1])
        page_harness.program_started(browser)
        browser.execute_script("tezmoStep(140)")
        canvas = browser.find_element(By.ID, "canvas")
        ActionChains(browser).move_to_element_with_offset(canvas, -40, -20).context_click().perform()
        entry = browser.find_elements(By.CSS_SELECTOR, "#menu > div")[1]
        ActionChains(browser).move_to_element(entry).perform()
        browser.save_screenshot(picture)
    finally:
        browser.quit()
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main(*sys.argv[1:3])
