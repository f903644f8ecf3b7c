#!/usr/bin/python3
"""What a frame of TEZMO's page costs in its own JavaScript and WebAssembly, beside the bench's
floor page: headless Chromium on SwiftShader, the CPU as it is, each page's frame callback
called CALLS times in a row with WebGL's calls (those web_bench.py counts as WebGL's) stubbed
out, so that what is timed is the page's own code and nothing WebGL or the GPU does. Between two calls the caches are either
left warm or emptied (COLD_BYTES written, a byte in each 64), as a frame's code and data are
after the 16 ms the browser spends elsewhere between frames. Prints each page's median over
ROUNDS fresh loads, taken in turn, of the fastest of BATCHES runs of CALLS calls, in
microseconds a frame.

    web_frame_cost.py PAGE-FOLDER

The stubs make the pictures wrong: this times code, it draws nothing worth looking at.
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_harness  # noqa: E402  (the browser, as the tests start it)
import web_bench  # noqa: E402  (the floor page, laid out and served as the benchmark does)

ROUNDS = 4
CALLS = 300
BATCHES = 3            # of CALLS calls a load, the fastest kept: the machine's other work only adds
COLD_BYTES = 96 << 20  # more than the processor's last cache
WARM_UP = 1.0          # s of frames as the browser runs them, after loading

# Keeps the last frame callback each page asks for.
HOOK = """
(() => {
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => { window.tezmoLastFrame = callback; return request(callback); };
})();
"""

# The WebGL calls the benchmark counts as WebGL's (`names`, the context's and the vertex array
# extension's), stubbed out; then the frame callback called `calls` times, after writing
# `coldBytes` between calls (none: warm); the mean in microseconds.
CALL_FRAMES = """
const [calls, coldBytes, names] = arguments;
if (!window.tezmoStubbed) {
  window.tezmoStubbed = true;
  const stub = function() {};
  const arrays = document.createElement('canvas').getContext('webgl').getExtension('OES_vertex_array_object');
  for (const prototype of [WebGLRenderingContext.prototype, Object.getPrototypeOf(arrays)])
    for (const name of names)
      if (name in prototype) prototype[name] = stub;
}
const frame = window.tezmoLastFrame;
const cold = coldBytes ? new Uint8Array(coldBytes) : null;
let total = 0;
for (let i = 0; i < calls; ++i) {
  if (cold)
    for (let k = i & 63; k < cold.length; k += 64) cold[k]++;
  const start = performance.now();
  frame(start);
  total += performance.now() - start;
}
return 1000 * total / calls;
"""


def main():
    page = os.path.abspath(sys.argv[1])
    with web_bench.served("tezmo-frame-cost-", lambda root: web_bench.lay_out_floor(page, root)) as (root, address):
        web_bench.capture(address, root)
        pages = {"TEZMO": address + "tezmo/", "floor": address + "floor/floor.html"}
        costs = {(name, cold): [] for name in pages for cold in (0, COLD_BYTES)}
        stubbed = sorted(web_bench.WEBGL_CALLS)
        browser = web_bench.browser_at_view()
        try:
            browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": HOOK})
            order = list(pages)
            for _ in range(ROUNDS):
                for name in order:
                    browser.get(pages[name])
                    assert page_harness.wait_until(lambda: browser.execute_script("return !!window.tezmoLastFrame"))
                    time.sleep(WARM_UP)
                    browser.execute_script(CALL_FRAMES, CALLS, 0, stubbed)  # so that the code is optimised
                    for cold in (0, COLD_BYTES):
                        costs[name, cold].append(min(browser.execute_script(CALL_FRAMES, CALLS, cold, stubbed)
                                                     for _ in range(BATCHES)))
                order.reverse()
        finally:
            browser.quit()
    print("A frame's own JavaScript and WebAssembly, WebGL's calls stubbed out, µs, median of %d loads:" % ROUNDS)
    print("  %-8s%-14s%s" % ("", "caches warm", "caches emptied between frames"))
    for name in pages:
        print("  %-8s%-14.1f%.1f" % (name, statistics.median(costs[name, 0]), statistics.median(costs[name, COLD_BYTES])))


if __name__ == "__main__":
    main()
