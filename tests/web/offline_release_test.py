#!/usr/bin/python3
"""The offline page's release name, as make-worker writes it into offline.js and as the worker
checks it when it installs (run here under node, with the page's files fetched from a folder):
two sets of files whose bytes join to the same bytes, or that differ only in a file's name, are
different releases; the name is the SHA-256 of each file's name, NUL, length in decimal, NUL and
bytes, file after file, worked here by Python's hashlib; and the worker takes its own release's
files and refuses another's.

    offline_release_test.py SOURCE-FOLDER
"""
import hashlib
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

MAKE_WORKER = pathlib.Path(sys.argv[1], "web", "offline", "make-worker")

# The worker's install, run by node: the worker's script in a context of its own, with fetch
# reading the files from FOLDER and a cache that keeps nothing. Prints "installed", or the
# install's error.
INSTALL = r"""
const [worker, folder] = process.argv.slice(1);
const fs = require('fs'), path = require('path'), vm = require('vm');
let installing;
vm.runInNewContext(fs.readFileSync(worker, 'utf8'), {
  location: 'https://tezmo.test/page/', URL, Response, TextEncoder, crypto,
  addEventListener: (kind, listener) => kind === 'install' && listener({ waitUntil: done => { installing = done; } }),
  fetch: async file => new Response(fs.readFileSync(path.join(folder, file))),
  caches: { open: async () => ({ put: async () => {} }) },
});
installing.then(() => console.log('installed'), error => console.log(error.message));
"""

# Two releases' files each (name, bytes), in the order of their names.
PAIRS = {
    "the same bytes, split elsewhere": ([("a", b"xy"), ("b", b"z")], [("a", b"x"), ("b", b"yz")]),
    "a file renamed": ([("a", b"xy"), ("b", b"z")], [("a", b"xy"), ("c", b"z")]),
    "an empty file more": ([("a", b"xyz")], [("a", b"xyz"), ("b", b"")]),
}


def expected_name(files):
    digest = hashlib.sha256()
    for name, data in files:
        digest.update(name.encode() + b"\0" + str(len(data)).encode() + b"\0" + data)
    return digest.hexdigest()


class ReleaseName(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="tezmo-release-")
        self.addCleanup(self.scratch.cleanup)

    def release(self, label, files):
        """A folder of these files with its worker, and the release make-worker named."""
        folder = pathlib.Path(self.scratch.name, label)
        folder.mkdir()
        for name, data in files:
            (folder / name).write_bytes(data)
        subprocess.run([MAKE_WORKER, folder], check=True)
        worker = (folder / "offline.js").read_text()
        return folder, re.match(r"const release = '([0-9a-f]{64})'", worker)[1]

    def install(self, worker_folder, files_folder):
        return subprocess.run(["node", "-e", INSTALL, worker_folder / "offline.js", files_folder],
                              check=True, capture_output=True, text=True).stdout.strip()

    def test_different_files_make_different_releases_that_the_worker_tells_apart(self):
        for case, (first, second) in PAIRS.items():
            with self.subTest(case=case):
                first_folder, first_name = self.release(case + " 1", first)
                second_folder, second_name = self.release(case + " 2", second)
                self.assertEqual(first_name, expected_name(first))
                self.assertEqual(second_name, expected_name(second))
                self.assertNotEqual(first_name, second_name)
                self.assertEqual(self.install(first_folder, first_folder), "installed")
                self.assertEqual(self.install(second_folder, second_folder), "installed")
                # The first release's worker, served the second's files (a server half updated).
                if [name for name, _ in first] == [name for name, _ in second]:
                    self.assertRegex(self.install(first_folder, second_folder), "are not release " + first_name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
