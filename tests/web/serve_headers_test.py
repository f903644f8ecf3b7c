#!/usr/bin/python3
"""`make serve-web`'s server (web/serve-page), asked by real HTTP requests for the page's files
and for one it does not have: every answer carries X-Content-Type-Options: nosniff and the
page's own Content-Security-Policy, as its index.html's <meta> element states it, with
frame-ancestors 'self' added; and its scripts and style sheet come with the types that nosniff
makes browsers hold them to.

    serve_headers_test.py SOURCE-FOLDER PAGE-FOLDER
"""
import pathlib
import re
import socket
import subprocess
import sys
import time
import unittest
import urllib.error
import urllib.request

SERVE_PAGE = pathlib.Path(sys.argv[1], "web", "serve-page")
PAGE = pathlib.Path(sys.argv[2])
PATIENCE = 20.0  # seconds the server may take to answer its first request

# What nosniff holds a browser to, by file: scripts must come as JavaScript, style as CSS.
TYPES = {"tezmo.js": "text/javascript", "words.js": "text/javascript", "page.js": "text/javascript",
         "app.js": "text/javascript", "offline.js": "text/javascript", "page.css": "text/css"}


def directives(policy):
    return [directive.strip() for directive in policy.split(";") if directive.strip()]


class ServedHeaders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            cls.port = probe.getsockname()[1]
        cls.server = subprocess.Popen(["/usr/bin/python3", SERVE_PAGE, PAGE, str(cls.port)],
                                      stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + PATIENCE
        while True:
            try:
                urllib.request.urlopen(cls.url("/"), timeout=PATIENCE).close()
                break
            except OSError:
                if time.monotonic() > deadline or cls.server.poll() is not None:
                    raise
                time.sleep(0.2)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()

    @classmethod
    def url(cls, path):
        return f"http://127.0.0.1:{cls.port}{path}"

    def answer(self, path):
        try:
            with urllib.request.urlopen(self.url(path), timeout=PATIENCE) as response:
                return response.status, response.headers
        except urllib.error.HTTPError as error:
            return error.code, error.headers

    def test_every_answer_has_nosniff_and_the_pages_policy_with_frame_ancestors(self):
        meta = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)"',
                         (PAGE / "index.html").read_text())[1]
        expected = directives(meta) + ["frame-ancestors 'self'"]
        paths = ["/", "/index.html"] + ["/" + name for name in TYPES] + ["/tezmo.png", "/not-a-file"]
        for path in paths:
            with self.subTest(path=path):
                status, headers = self.answer(path)
                self.assertEqual(status, 404 if path == "/not-a-file" else 200)
                self.assertEqual(headers.get_all("X-Content-Type-Options"), ["nosniff"])
                policies = headers.get_all("Content-Security-Policy")
                self.assertEqual(len(policies or []), 1)
                self.assertEqual(directives(policies[0]), expected)

    def test_scripts_and_style_come_with_the_types_nosniff_asks_for(self):
        for name, kind in TYPES.items():
            with self.subTest(file=name):
                _, headers = self.answer("/" + name)
                self.assertEqual(headers.get_content_type(), kind)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
