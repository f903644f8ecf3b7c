#!/usr/bin/python3
"""TEZMO's page in headless Chromium on SwiftShader, beside two peers that only this benchmark
carries: the floor, a hand-written WebGL page of the same scene (the vertices TEZMO's page
uploads, in static buffers, the same shader, three indexed draws: the least any page can do), and
the same scene in three.js. The three run side by side, each in a window and a renderer process
of its own in one browser, with the CPU as it is and slowed 4 and 6 times (the DevTools
protocol's CPU throttling; Lighthouse models a mid-range phone as 4 times slower); for each, the
main thread's time in each frame's callback as the browser's trace gives it, on the thread's own
clock, mean and 95th percentile. Then TEZMO's time from the start of loading to the end of its
first frame, over fresh browsers; each page's memory, its renderer's and the GPU process's, and
its JS heap, over fresh browsers; and the page's size. Each step is told on standard error as it
starts, with the time left; the table goes to standard output.

    web_bench.py PAGE-FOLDER THREE-PACKAGE

THREE-PACKAGE is three.js's npm package folder (node_modules/three). For the times per frame and
the memory the pages are served on 127.0.0.1 as cross-origin isolated, so that performance.now()
counts in 5 microseconds rather than 100 (web_frame_cost.py times frames by it, served as here);
the first frame is timed as a plain static server serves the page, as people host it.
"""
import asyncio
import base64
import contextlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

import websockets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_harness  # noqa: E402  (the browser, as the tests start it)

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web_peers")
ASSEMBLE_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "assemble-page")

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

# What TEZMO's page uploads to WebGL: the shaders, each geometry's vertices and indices in the
# order they are uploaded (each at its first draw), and the uniforms as they stand at each draw of the
# second frame, the first that draws only from buffers WebGL already holds.
CAPTURE = """
(() => {
  const P = WebGLRenderingContext.prototype;
  const capture = window.tezmoCapture = { shaders: [], draws: [], frames: 0 };
  const uploads = [], names = new Map();
  let uniforms = {};
  const wrap = (name, spy) => {
    const real = P[name];
    P[name] = function(...args) { spy.apply(this, args); return real.apply(this, args); };
  };
  wrap('shaderSource', (shader, source) => capture.shaders.push(source));
  wrap('bufferData', function(target, values) {
    if (target === this.ARRAY_BUFFER) uploads.push({ vertices: Array.from(values) });
    else uploads[uploads.length - 1].indices = Array.from(values);
  });
  const getUniformLocation = P.getUniformLocation;
  P.getUniformLocation = function(program, name) {
    const location = getUniformLocation.call(this, program, name);
    names.set(location, name);
    return location;
  };
  const value = (location, v) => { uniforms[names.get(location)] = typeof v === 'number' ? v : Array.from(v); };
  wrap('uniformMatrix4fv', (location, transpose, v) => value(location, v));
  wrap('uniformMatrix3fv', (location, transpose, v) => value(location, v));
  wrap('uniform4fv', value);
  wrap('uniform1f', value);
  wrap('uniform1i', value);
  wrap('drawElements', function(mode, count, type) {
    if (capture.frames === 2) {
      const geometry = uploads[capture.draws.length];
      capture.draws.push({ vertices: geometry.vertices, indices: geometry.indices, count, type,
                           uniforms: Object.assign({ lights: [] }, uniforms) });
    }
  });
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(time => { ++capture.frames; callback(time); });
})();
"""

NAMES = ("TEZMO", "floor", "three.js")  # the pages, in the table's order
RATES = (1, 4, 6)   # CPU slowdowns
ROUNDS = 5          # fresh loads of the three pages at each rate, the three running side by side
WARM_UP = 1.0       # s of frames left out after loading
SECONDS = 10.0      # s of frames measured in a round
PROFILE_SECONDS = 3.0  # s of TEZMO sampled where it missed a target
LOADS = 5           # fresh browsers for the first frame
MEMORY_LOADS = 3    # fresh browsers of each page for its memory, the pages in turn
SETTLE = 3.0        # s of frames after loading before the memory is read
VIEW = (800, 600)   # CSS pixels: TEZMO's page fills the view, which is the size the peers draw
WEBGL_CALLS = {"bindBuffer", "bindVertexArrayOES", "bufferData", "clear", "clearColor", "drawElements", "drawArrays",
               "enable", "disable", "uniform1f", "uniform1i", "uniform4fv", "uniformMatrix3fv", "uniformMatrix4fv",
               "vertexAttribPointer", "viewport"}

# Targets: TEZMO ahead of three.js at every rate, and within 1.2 times the floor's time where the
# CPU is a phone's (4 and 6 times slower); at 6 times slower, the 95th percentile under 4 ms,
# which holds a 120 Hz display's 8.3 ms frame with room; the first frame no later than the page's
# 0.6 s before its geometry went to the GPU; the page's size is web/assemble-page's to count and check.
TARGET_THREE = 1.0
TARGET_FLOOR = 1.2
FLOOR_RATES = (4, 6)
TARGET_P95_AT_6 = 4.0
TARGET_FIRST = 600


class IsolatedHandler(page_harness.QuietHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def serve(folder):
    server = page_harness.serve(folder, handler_class=IsolatedHandler)
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


@contextlib.contextmanager
def served(prefix, lay_out_pages):
    """A fresh folder laid out by lay_out_pages(folder) and served as serve() serves it: (folder,
    address). The server stops and the folder goes at the end."""
    root = tempfile.mkdtemp(prefix=prefix)
    try:
        lay_out_pages(root)
        server, address = serve(root)
        try:
            yield root, address
        finally:
            server.shutdown()
            server.server_close()
    finally:
        shutil.rmtree(root)


def lay_out_floor(page, root):
    """TEZMO's page and the floor in root, as capture() and the pages' addresses expect them."""
    shutil.copytree(page, os.path.join(root, "tezmo"))
    os.makedirs(os.path.join(root, "floor"))
    for name in ("floor.html", "floor.js"):
        shutil.copy(os.path.join(PEERS, name), os.path.join(root, "floor", name))


def lay_out(page, three, root):
    lay_out_floor(page, root)
    os.makedirs(os.path.join(root, "three"))
    for name in ("three.html", "three_scene.js"):
        shutil.copy(os.path.join(PEERS, name), os.path.join(root, "three", name))
    for name in ("three.module.js", "three.core.js"):
        shutil.copy(os.path.join(three, "build", name), os.path.join(root, "three", name))
    shutil.copy(os.path.join(three, "examples", "jsm", "geometries", "TeapotGeometry.js"),
                os.path.join(root, "three", "TeapotGeometry.js"))


def browser_at_view():
    browser = page_harness.chromium()
    page_harness.set_view("chromium", browser, *VIEW)
    return browser


def capture(address, root):
    browser = browser_at_view()
    try:
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": CAPTURE})
        browser.get(address + "tezmo/")
        assert page_harness.wait_until(lambda: browser.execute_script("return tezmoCapture.frames > 2"))
        taken = browser.execute_script("return tezmoCapture")
    finally:
        browser.quit()
    vertex, fragment = taken["shaders"][:2]
    with open(os.path.join(root, "floor", "capture.json"), "w") as file:
        json.dump({"vertexShader": vertex, "fragmentShader": fragment, "draws": taken["draws"]}, file)
    return len(taken["draws"]), sum(draw["count"] for draw in taken["draws"]) // 3


def open_side_by_side(browser, pages):
    """A window of its own for each page, one browser's, each page in its own renderer process: the
    pages run at the same time, each on a main thread of its own. {name: window}"""
    windows = {}
    for name in pages:
        if windows:
            browser.switch_to.new_window("window")
        page_harness.set_view("chromium", browser, *VIEW)
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TIMING})
        windows[name] = browser.current_window_handle
    return windows


class Trace:
    """The browser's own trace, over the DevTools protocol's WebSocket beside the driver's: the
    renderers' main threads' time in each animation frame's callback, as the thread's own clock
    counts it (the trace's thread duration): the time the thread ran the callback, the CPU
    throttling's pauses inside it included (the throttled thread spins through them), and not the
    time the machine's other work held the thread off its processor."""

    def __init__(self, browser):
        address = browser.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen("http://%s/json/version" % address) as answer:
            endpoint = json.load(answer)["webSocketDebuggerUrl"]
        self.loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self.loop)  # websockets looks the loop up for itself
        self.socket = self.run(websockets.connect(endpoint, max_size=None))
        self.last_id = 0

    def run(self, coroutine):
        return self.loop.run_until_complete(coroutine)

    def send(self, method, **params):
        self.last_id += 1
        self.run(self.socket.send(json.dumps({"id": self.last_id, "method": method, "params": params})))
        return self.last_id

    def until(self, wanted):
        while True:
            message = json.loads(self.run(self.socket.recv()))
            if wanted(message):
                return message

    def command(self, method, **params):
        sent = self.send(method, **params)
        return self.until(lambda message: message.get("id") == sent)["result"]

    def start(self):
        self.command("Tracing.start", transferMode="ReturnAsStream",
                     traceConfig={"includedCategories": ["devtools.timeline"], "excludedCategories": ["*"]})

    def stop(self):
        """{frame id: [ms of thread time in each animation frame's callbacks]} since start()."""
        self.send("Tracing.end")
        stream = self.until(lambda message: message.get("method") == "Tracing.tracingComplete")["params"]["stream"]
        chunks = []
        while True:
            read = self.command("IO.read", handle=stream)
            chunks.append(base64.b64decode(read["data"]) if read.get("base64Encoded") else read["data"].encode())
            if read.get("eof"):
                break
        self.command("IO.close", handle=stream)
        trace = json.loads(b"".join(chunks))
        events = [event for event in (trace["traceEvents"] if isinstance(trace, dict) else trace)
                  if event.get("ph") == "X" and event["name"] in ("FireAnimationFrame", "FunctionCall")]
        events.sort(key=lambda event: (event["pid"], event["tid"], event["ts"], event["name"] != "FireAnimationFrame"))
        frames, frame, end = {}, None, 0
        for event in events:  # a frame's event, then the calls inside it
            if event["name"] == "FireAnimationFrame":
                frame, end = frames.setdefault(event["args"]["data"]["frame"], []), event["ts"] + event["dur"]
                frame.append(0.0)
            elif frame is not None and event["ts"] < end and "tdur" in event:
                frame[-1] += event["tdur"] / 1000
        return frames

    def close(self):
        self.run(self.socket.close())
        self.loop.close()


def side_by_side(browser, trace, windows, pages, rate):
    """The pages loaded afresh, each in its window, the CPU slowed `rate` times, then the main
    thread's time in each frame's callback over the same SECONDS for all, from the trace:
    {name: times}, and the frames a second. A window's handle is its page's frame's id."""
    for name, window in windows.items():
        browser.switch_to.window(window)
        browser.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
        browser.get(pages[name])
    for name, window in windows.items():
        browser.switch_to.window(window)
        assert page_harness.wait_until(lambda: browser.execute_script("return tezmoBusy.length > 0")), name
    time.sleep(WARM_UP)
    trace.start()
    time.sleep(SECONDS)
    frames = trace.stop()
    times = {name: frames.get(window, []) for name, window in windows.items()}
    return times, {name: len(times[name]) / SECONDS for name in times}


def processes(browser):
    """This browser's processes: [(pid, its command line's words)]."""
    children, pids = {}, []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as stat:
                children.setdefault(int(stat.read().rsplit(")", 1)[1].split()[1]), []).append(int(entry))
        except (OSError, ValueError):
            continue
    waiting = [browser.service.process.pid]
    while waiting:
        pid = waiting.pop()
        pids.append(pid)
        waiting.extend(children.get(pid, []))
    found = []
    for pid in pids:
        try:
            with open("/proc/%d/cmdline" % pid) as cmdline:  # Chromium rewrites its own, joined by spaces
                found.append((pid, cmdline.read().replace("\0", " ").split()))
        except OSError:
            continue
    return found


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def private_kib(pid):
    """Private_Clean + Private_Dirty, KiB: all of the process's own pages (/proc's smaps_rollup), and
    of them those of Chromium's own program file, which are counted private while no other process
    has touched them (the code the page alone runs), though they are the file's and shared."""
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        whole = sum(int(line.split()[1]) for line in rollup if line.startswith(("Private_Clean", "Private_Dirty")))
    program, inside, path = 0, False, os.readlink("/proc/%d/exe" % pid)
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            if not line.split(" ", 1)[0].endswith(":"):  # a mapping's first line, not one of its fields
                inside = line.rstrip().endswith(" " + path)
            elif inside and line.startswith(("Private_Clean", "Private_Dirty")):
                program += int(line.split()[1])
    return whole, program


def memory(browser):
    """The page's renderer (the busiest of the browser's renderers, the one drawing frames) and the
    GPU process: private memory, KiB, each (all, of it Chromium's own code); the JS heap in use, KiB."""
    found = processes(browser)
    renderers = [pid for pid, words in found if "--type=renderer" in words and "--top-chrome-webui" not in words]
    gpu = [pid for pid, words in found if "--type=gpu-process" in words]
    renderer = max(renderers, key=cpu_ticks)
    heap = browser.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"] / 1024
    return private_kib(renderer), private_kib(gpu[0]), heap


def sampled_profile(browser, url, rate, seconds=PROFILE_SECONDS):
    """DevTools' profile of the page at url, the CPU slowed `rate` times: its main thread sampled
    every 50 microseconds for `seconds`, after WARM_UP."""
    browser.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
    browser.get(url)
    time.sleep(WARM_UP)
    browser.execute_cdp_cmd("Profiler.enable", {})
    browser.execute_cdp_cmd("Profiler.setSamplingInterval", {"interval": 50})
    browser.execute_cdp_cmd("Profiler.start", {})
    time.sleep(seconds)
    return browser.execute_cdp_cmd("Profiler.stop", {})["profile"]


def where_time_goes(browser, url, rate):
    """Shares of the samples taken inside TEZMO's frame callback (glut.js's frame): WebAssembly (the
    program, freeglut's shapes and the layer), WebGL's calls, and the JavaScript between them."""
    profile = sampled_profile(browser, url, rate)
    nodes = {node["id"]: node for node in profile["nodes"]}
    parent = {child: node["id"] for node in profile["nodes"] for child in node.get("children", [])}

    def in_frame(node):
        while node in nodes:
            if nodes[node]["callFrame"]["functionName"] == "frame":
                return True
            node = parent.get(node)
        return False

    shares = {"WebAssembly (the program, freeglut's shapes, the layer)": 0, "WebGL's calls": 0,
              "JavaScript (glut.js and the browser functions it calls, requestAnimationFrame among them)": 0}
    for sample in profile["samples"]:
        if not in_frame(sample):
            continue
        frame = nodes[sample]["callFrame"]
        if frame["url"].startswith("wasm://") or frame["functionName"].startswith("wasm-function"):
            shares["WebAssembly (the program, freeglut's shapes, the layer)"] += 1
        elif frame["functionName"] in WEBGL_CALLS:
            shares["WebGL's calls"] += 1
        else:
            shares["JavaScript (glut.js and the browser functions it calls, requestAnimationFrame among them)"] += 1
    total = sum(shares.values()) or 1
    return ", ".join("%s %.0f %%" % (what, 100 * count / total) for what, count in shares.items())


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def time_left(seconds):
    seconds = max(0, round(seconds))
    return "%d min %02d s" % divmod(seconds, 60) if seconds >= 60 else "%d s" % seconds


def progress(steps):
    """Goes through steps, [(what, its guessed seconds)], telling on standard error as each starts
    which it is, its number and the time left: the guesses left, scaled by how the steps so far
    went against theirs."""
    begun, guessed = time.monotonic(), 0.0
    for number, (what, guess) in enumerate(steps, 1):
        pace = (time.monotonic() - begun) / guessed if guessed else 1.0
        left = pace * sum(seconds for _, seconds in steps[number - 1:])
        print("web_bench: %s, step %d of %d, about %s left" % (what, number, len(steps), time_left(left)),
              file=sys.stderr, flush=True)
        yield what
        guessed += guess


def main():
    page, three = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = NAMES
    steps = ([("TEZMO's uploads taken for the floor", 4)] +
             [("%s side by side, %s, round %d of %d" % (", ".join(names), speed(rate), n, ROUNDS), WARM_UP + SECONDS + 2)
              for rate in RATES for n in range(1, ROUNDS + 1)] +
             [("TEZMO's first frame, fresh browser %d of %d" % (n, LOADS), 2) for n in range(1, LOADS + 1)] +
             [("%s's memory, fresh browser %d of %d" % (name, n, MEMORY_LOADS), SETTLE + 2)
              for n in range(1, MEMORY_LOADS + 1) for name in names])
    step = progress(steps)
    with served("tezmo-web-bench-", lambda root: lay_out(page, three, root)) as (root, address):
        next(step)
        draws, triangles = capture(address, root)
        pages = dict(zip(NAMES, (address + "tezmo/", address + "floor/floor.html", address + "three/three.html")))
        busy = {(name, rate): [] for name in pages for rate in RATES}
        round_means = {(name, rate): [] for name in pages for rate in RATES}
        rates = {name: [] for name in pages}
        browser = browser_at_view()
        try:
            windows = open_side_by_side(browser, pages)
            trace = Trace(browser)
            for rate in RATES:
                for _ in range(ROUNDS):
                    next(step)
                    times, per_second = side_by_side(browser, trace, windows, pages, rate)
                    for name in pages:
                        busy[name, rate].extend(times[name])
                        round_means[name, rate].append(statistics.mean(times[name]))
                        if rate == 1:
                            rates[name].append(per_second[name])
            trace.close()
            first, fetched = [], []
            plain = page_harness.serve(root)
            for _ in range(LOADS):
                next(step)
                fresh = browser_at_view()
                try:
                    fresh.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TIMING})
                    fresh.get("http://127.0.0.1:%d/tezmo/" % plain.server_address[1])
                    assert page_harness.wait_until(lambda: fresh.execute_script("return tezmoFirstFrameEnd > 0"))
                    first.append(fresh.execute_script("return tezmoFirstFrameEnd"))
                    fetched.append(fresh.execute_script(
                        "return performance.getEntriesByName(new URL('tezmo.js', location).href)[0].responseEnd"))
                finally:
                    fresh.quit()
            plain.shutdown()
            plain.server_close()
            held = {name: [] for name in pages}
            for _ in range(MEMORY_LOADS):
                for name in pages:
                    next(step)
                    fresh = browser_at_view()
                    try:
                        fresh.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TIMING})
                        fresh.get(pages[name])
                        assert page_harness.wait_until(lambda: fresh.execute_script("return tezmoBusy.length > 0"))
                        time.sleep(SETTLE)
                        held[name].append(memory(fresh))
                    finally:
                        fresh.quit()

            browser.switch_to.window(windows["TEZMO"])
            report(busy, round_means, rates, first, fetched, held, draws, triangles, page,
                   lambda rate: where_time_goes(browser, pages["TEZMO"], rate))
        finally:
            browser.quit()


def speed(rate):
    return "as it is" if rate == 1 else "%d x slower" % rate


def round_ratios(round_means, rate):
    """TEZMO's mean over the floor's, round by round: the n-th rounds of the two pages ran side by
    side, over the same seconds."""
    return [tezmo / floor for tezmo, floor in zip(round_means["TEZMO", rate], round_means["floor", rate])]


def report(busy, round_means, rates, first, fetched, held, draws, triangles, page, explain):
    names = NAMES
    print("TEZMO's page beside two peers in headless Chromium (SwiftShader): the main thread's time in each")
    print("frame's callback, ms, as the thread's own clock counts it in the browser's trace, mean / 95th")
    print("percentile, %d rounds of %.0f s at each CPU speed, each round the three pages loaded afresh and"
          % (ROUNDS, SECONDS))
    print("running side by side, each in a window and a renderer of its own; the floor is a hand-written")
    print("WebGL page of the same scene. TEZMO's page draws %d geometries (%d triangles) a frame from"
          % (draws, triangles))
    print("WebGL's buffers.")
    print("  %-14s%-16s%-16s%-16s%-18s%s" % ("CPU", *names, "TEZMO / three.js", "TEZMO / floor"))
    missed = []
    for rate in RATES:
        figures = {name: (statistics.mean(busy[name, rate]), percentile(busy[name, rate], 0.95)) for name in names}
        ratio = figures["TEZMO"][0] / figures["three.js"][0]
        floor = figures["TEZMO"][0] / figures["floor"][0]
        label = speed(rate)
        print("  %-14s%-16s%-16s%-16s%-18s%.2f" % (label, *("%.3f / %.3f" % figures[name] for name in names),
                                                   "%.2f" % ratio, floor))
        if ratio >= TARGET_THREE:
            missed.append((rate, "at %s, not ahead of three.js" % label))
        if rate in FLOOR_RATES and floor > TARGET_FLOOR:
            missed.append((rate, "at %s, more than %.1f times the floor's time" % (label, TARGET_FLOOR)))
        if rate == 6 and figures["TEZMO"][1] >= TARGET_P95_AT_6:
            missed.append((rate, "at 6 x slower, a 95th percentile of %.2f ms, not under %.0f ms"
                           % (figures["TEZMO"][1], TARGET_P95_AT_6)))
    # How far the ratio to the floor moves from round to round, which a run's mean over all its
    # rounds narrows but does not remove: the figure above is only as sure as that.
    print("  TEZMO / floor round by round, least .. most (the middle half's): " + ", ".join(
        "%s %.2f .. %.2f (%.2f .. %.2f)" % (speed(rate), ratios[0], ratios[-1], ratios[len(ratios) // 4],
                                            ratios[(3 * len(ratios)) // 4 - 1])
        for rate, ratios in ((rate, sorted(round_ratios(round_means, rate))) for rate in RATES)))
    print("  frames/s as it is: " + ", ".join("%s %.0f" % (name, statistics.median(rates[name])) for name in names))
    print("  TEZMO's first frame, ms after loading began: %.0f (%.0f .. %.0f over %d fresh browsers); tezmo.js "
          "(the program, its WebAssembly inside) arrived at %.0f" % (statistics.median(first), min(first), max(first), len(first), statistics.median(fetched)))
    print("  memory after %.0f s of frames, median of %d fresh browsers of each page, the pages in turn; private"
          % (SETTLE, MEMORY_LOADS))
    print("  (Private_Clean + Private_Dirty), MiB, and of the renderer's the pages of Chromium's own program file:")
    print("    %-10s%-26s%-14s%s" % ("", "renderer (program file)", "GPU process", "JS heap in use, KiB"))
    for name in names:
        renderer, gpu, heap = zip(*held[name])
        print("    %-10s%-26s%-14.1f%.0f" % (name, "%.1f (%.1f)" % (statistics.median(whole for whole, _ in renderer) / 1024,
                                                               statistics.median(code for _, code in renderer) / 1024),
                                           statistics.median(whole for whole, _ in gpu) / 1024, statistics.median(heap)))
    counted = subprocess.run([ASSEMBLE_PAGE, "--count", page], capture_output=True, text=True)
    if not counted.returncode:
        print("  the page's folder: " + counted.stdout.strip().split(": ", 1)[1])
    if statistics.median(first) > TARGET_FIRST:
        missed.append((None, "first frame later than %d ms: %.0f ms until tezmo.js arrived, %.0f ms more to compile "
                       "it, start the program and draw" % (TARGET_FIRST, statistics.median(fetched),
                                                           statistics.median(first) - statistics.median(fetched))))
    if counted.returncode:
        missed.append((None, counted.stderr.strip().split(": ", 1)[1]))
    if not missed:
        print("  within the targets: ahead of three.js at every speed, within %.1f times the floor at %s, the "
              "95th percentile under %.0f ms at 6 x slower, the first frame within %d ms, the page within its limits"
              % (TARGET_FLOOR, " and ".join("%d x slower" % rate for rate in FLOOR_RATES), TARGET_P95_AT_6,
                 TARGET_FIRST))
    explained = set()
    for rate, what in missed:
        print("  missed: " + what)
        if rate and rate not in explained:
            explained.add(rate)
            print("    where TEZMO's time goes there: " + explain(rate))


if __name__ == "__main__":
    main()
