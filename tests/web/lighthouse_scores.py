#!/usr/bin/python3
"""Lighthouse's accessibility, best-practices and SEO audits of TEZMO's page, served from its
folder on 127.0.0.1 and loaded in Debian's headless Chromium, once asking for English and once
for Czech. Each score must be 100 in both; what falls short is named.

    lighthouse_scores.py PAGE-FOLDER LIGHTHOUSE-COMMAND
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import page_harness

CATEGORIES = ("accessibility", "best-practices", "seo")
# The page's languages, and what the browser asks for to be shown each.
LANGUAGES = [("English", "en-US,en"), ("Czech", "cs")]


class Asked(page_harness.QuietHandler):
    """The page's server, keeping the languages each request for the page asked for."""
    languages = None

    def do_GET(self):
        if self.path.split("?")[0] in ("/", "/index.html"):
            # Accept-Language's tags, in order, without their weights (";q=0.9").
            self.languages.append(",".join(tag.split(";")[0].strip()
                                           for tag in self.headers.get("Accept-Language", "").split(",")))
        super().do_GET()


def scores(page, lighthouse, languages):
    """Lighthouse's report of the page in a browser that asks for these languages."""
    asked = []
    server = page_harness.serve(page, handler_class=type("Handler", (Asked,), {"languages": asked}))
    folder = tempfile.mkdtemp(prefix="tezmo-lighthouse-")
    try:
        report = os.path.join(folder, "report.json")
        flags = ("--headless=new --use-angle=swiftshader --enable-unsafe-swiftshader --no-first-run --accept-lang="
                 + languages)
        if os.geteuid() == 0:
            flags += " --no-sandbox"  # Chromium will not start as root without it
        subprocess.run([lighthouse, "http://127.0.0.1:%d/" % server.server_address[1], "--quiet",
                        "--only-categories=" + ",".join(CATEGORIES), "--output=json", "--output-path=" + report,
                        "--chrome-path=" + (shutil.which("chromium") or "/usr/bin/chromium"),
                        "--chrome-flags=" + flags], check=True, env=dict(os.environ, CHROME_PATH=""))
        # The browser asked for the page in those languages, as navigator.languages tells the page.
        assert asked and set(asked) == {languages}, "the browser asked for %s, not %s" % (asked, languages)
        with open(report) as file:
            return json.load(file)
    finally:
        server.shutdown()
        server.server_close()
        shutil.rmtree(folder)


def main():
    page, lighthouse = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    passed = True
    for name, languages in LANGUAGES:
        result = scores(page, lighthouse, languages)
        scored = {category: round(100 * result["categories"][category]["score"]) for category in CATEGORIES}
        print("Lighthouse %s, the page in %s: %s" % (result["lighthouseVersion"], name, ", ".join(
            "%s %d" % (result["categories"][category]["title"], scored[category]) for category in CATEGORIES)))
        short = [audit for audit in result["audits"].values()
                 if audit.get("scoreDisplayMode") in ("binary", "numeric") and audit.get("score") is not None
                 and audit["score"] < 1]
        for audit in short:
            print("  short of it: %s (%s)" % (audit["title"], audit.get("explanation") or audit["id"]))
        passed = passed and all(score == 100 for score in scored.values())
    sys.exit(0 if passed else 1)


main()
