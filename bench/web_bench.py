#!/usr/bin/python3
"""TEZMO's page in headless Chromium on SwiftShader: frames per second, the main thread's time
in each frame's callback (the program's frame and its WebGL calls), and the time from the
start of loading the page to the end of its first frame, over several loads. The page is
served from its folder on 127.0.0.1, as `make serve-web` serves it.

    web_bench.py PAGE-FOLDER [LOADS]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import test_page  # noqa: E402  (the server and the browser, as the tests start them)

TIMING = """
(() => {
  const request = window.requestAnimationFrame.bind(window);
  window.tezmoBusy = [];
  window.tezmoFirstFrameEnd = 0;
  window.requestAnimationFrame = callback => request(time => {
    const start = performance.now();
    callback(time);
    const end = performance.now();
    tezmoBusy.push(end - start);
    if (!tezmoFirstFrameEnd) tezmoFirstFrameEnd = end;
  });
})();
"""
SECONDS = 5    # of frames counted in each load
TARGET_RATE = 60
TARGET_BUSY = 4.0    # ms of main-thread time per frame
TARGET_FIRST = 1000  # ms from loading to the first frame


def main():
    page = os.path.abspath(sys.argv[1])
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    server = test_page.serve(page)
    address = "http://127.0.0.1:%d/" % server.server_address[1]
    rates, busy, first, fetched = [], [], [], []
    for _ in range(loads):
        browser = test_page.chromium()
        try:
            browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TIMING})
            browser.get(address)
            test_page.wait_until(lambda: browser.execute_script("return tezmoFirstFrameEnd > 0"))
            start = browser.execute_script("return tezmoBusy.length")
            time.sleep(SECONDS)
            times = browser.execute_script("return tezmoBusy")[start:]
            rates.append(len(times) / SECONDS)
            busy.extend(times)
            first.append(browser.execute_script("return tezmoFirstFrameEnd"))
            fetched.append(browser.execute_script(
                "return performance.getEntriesByName(new URL('tezmo.wasm', location).href)[0].responseEnd"))
        finally:
            browser.quit()
    server.shutdown()
    server.server_close()

    busy.sort()
    median_busy = statistics.median(busy)
    p95_busy = busy[int(len(busy) * 0.95)]
    print("TEZMO's page in headless Chromium (SwiftShader): %d loads of %d s, median (min .. max)" % (loads, SECONDS))
    print("  frames/s                        %.0f (%.0f .. %.0f)" % (statistics.median(rates), min(rates), max(rates)))
    print("  main thread per frame, ms       %.2f median, %.2f at the 95th percentile" % (median_busy, p95_busy))
    print("  loading to first frame, ms      %.0f (%.0f .. %.0f); tezmo.wasm arrived at %.0f ms"
          % (statistics.median(first), min(first), max(first), statistics.median(fetched)))
    short = []
    if statistics.median(rates) < TARGET_RATE - 2:
        short.append("below the display's %d frames a second: %.2f ms of the %.1f ms between frames go to the "
                     "page's own callback, the rest to the browser's compositing and SwiftShader"
                     % (TARGET_RATE, median_busy, 1000 / statistics.median(rates)))
    if median_busy > TARGET_BUSY:
        short.append("more than %.0f ms of main-thread time a frame: the program's frame, its lighting of "
                     "every vertex and the WebGL upload, all inside the callback" % TARGET_BUSY)
    if statistics.median(first) > TARGET_FIRST:
        short.append("first frame later than %d ms: %.0f ms until tezmo.wasm arrived, %.0f ms more to "
                     "compile it, start the program and draw" % (TARGET_FIRST, statistics.median(fetched),
                                                       statistics.median(first) - statistics.median(fetched)))
    for line in short or ["within the targets: %d frames/s, at most %.0f ms a frame, first frame within %d ms"
                          % (TARGET_RATE, TARGET_BUSY, TARGET_FIRST)]:
        print("  " + line)


if __name__ == "__main__":
    main()
