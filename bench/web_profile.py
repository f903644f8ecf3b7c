#!/usr/bin/python3
"""Where a frame of TEZMO's page spends the main thread's time, function by function: headless
Chromium on SwiftShader, the CPU slowed RATE times, sampled every 50 microseconds for SECONDS.
Each sample inside the frame's callback counts for the function it was in (its self time) and,
as a second table, for each of GLUT's shapes, the layer's entry points and WebGL's calls it was
under. Give the page's folder a tezmo.js linked with emscripten's --profiling-funcs, so that the
WebAssembly's functions have their names.

    web_profile.py PAGE-FOLDER [RATE]
"""
import collections
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_harness  # noqa: E402  (the browser, as the tests start it)
import web_bench  # noqa: E402  (the profile, sampled as the benchmark samples it)

SECONDS = 12.0
# Functions whose whole time (with all they call) is worth a line of its own.
UNDER = ("glutSolidTeapot", "glutSolidSphere", "glutSolidTorus", "fghGenerateSphere", "fghGenerateTorus",
         "glDrawElements", "glDrawArrays", "cacheAddDraw", "cacheFlush", "glFlush",
         "glEnableClientState", "glDisableClientState", "drawFrame", "fghCircleTable", "emmalloc_free", "emmalloc_malloc",
         "clear", "_tezmoWebglRun", "wasm-to-js")


def main():
    page, rate = os.path.abspath(sys.argv[1]), float(sys.argv[2]) if len(sys.argv) > 2 else 4
    server = page_harness.serve(page)
    browser = page_harness.chromium()
    try:
        profile = web_bench.sampled_profile(browser, "http://127.0.0.1:%d/" % server.server_address[1], rate, SECONDS)
    finally:
        browser.quit()
        server.shutdown()
        server.server_close()
    nodes = {node["id"]: node for node in profile["nodes"]}
    parent = {child: node["id"] for node in profile["nodes"] for child in node.get("children", [])}

    def stack(node):
        names = []
        while node in nodes:
            names.append(nodes[node]["callFrame"]["functionName"] or "(anonymous)")
            node = parent.get(node)
        return names

    own, under, total = collections.Counter(), collections.Counter(), 0
    for sample in profile["samples"]:
        names = stack(sample)
        if "frame" not in names:
            continue
        total += 1
        own[names[0]] += 1
        for name in set(names) & set(UNDER):
            under[name] += 1
    print("%d samples inside the frame's callback at %g x slower" % (total, rate))
    print("self time, the 40 largest:")
    for name, count in own.most_common(40):
        print("  %5.1f %%  %s" % (100 * count / total, name))
    print("with all they call:")
    for name, count in under.most_common():
        print("  %5.1f %%  %s" % (100 * count / total, name))


if __name__ == "__main__":
    main()
