#!/usr/bin/python3
"""Lighthouse's accessibility, best-practices and SEO audits of TEZMO's page, served from its
folder on 127.0.0.1 and loaded in Debian's headless Chromium. Each score must be 100; what
falls short is named.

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


def main():
    page, lighthouse = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    server = page_harness.serve(page)
    folder = tempfile.mkdtemp(prefix="tezmo-lighthouse-")
    try:
        report = os.path.join(folder, "report.json")
        flags = "--headless=new --use-angle=swiftshader --enable-unsafe-swiftshader --no-first-run"
        if os.geteuid() == 0:
            flags += " --no-sandbox"  # Chromium will not start as root without it
        subprocess.run([lighthouse, "http://127.0.0.1:%d/" % server.server_address[1], "--quiet",
                        "--only-categories=" + ",".join(CATEGORIES), "--output=json", "--output-path=" + report,
                        "--chrome-path=" + (shutil.which("chromium") or "/usr/bin/chromium"),
                        "--chrome-flags=" + flags], check=True, env=dict(os.environ, CHROME_PATH=""))
        with open(report) as file:
            result = json.load(file)
    finally:
        server.shutdown()
        server.server_close()
        shutil.rmtree(folder)
    scores = {name: round(100 * result["categories"][name]["score"]) for name in CATEGORIES}
    print("Lighthouse %s: %s" % (result["lighthouseVersion"],
                                ", ".join("%s %d" % (result["categories"][name]["title"], scores[name])
                                          for name in CATEGORIES)))
    short = [audit for audit in result["audits"].values()
             if audit.get("scoreDisplayMode") in ("binary", "numeric") and audit.get("score") is not None
             and audit["score"] < 1]
    for audit in short:
        print("  short of it: %s (%s)" % (audit["title"], audit.get("explanation") or audit["id"]))
    sys.exit(0 if all(score == 100 for score in scores.values()) else 1)


main()
