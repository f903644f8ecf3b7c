"""web/emscripten-notices against a small record in Debian's copyright format: the page's notice
keeps what is in the page's program, with every licence it names given in full, and leaves out
the rest of emscripten's source.

    emscripten_notices_test.py PROJECT-ROOT
"""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
TOOL = os.path.join(ROOT, "web", "emscripten-notices")

HEADER = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: emscripten
"""

RECORD = HEADER + """
Files: *
Copyright: 2010-2024 Emscripten authors
License: Expat or NCSA~Mozilla

Files: tests/third_party/freetype/*
Copyright: 1996-2010 FreeType authors
License: FTL or GPL-2

Files:
 system/lib/libc/musl/src/regex/regcomp.c
 system/lib/libc/musl/src/regex/tre.h
Copyright: 2001-2008 Ville Laurikari
License: BSD-2-Clause

Files: src/base64Utils.js
Copyright: none
License: public-domain
 Written inline: this paragraph carries its own text.

Files: system/include/SDL/*
Copyright: 1997-2012 Sam Lantinga
License: Zlib

License: Expat
 The Expat licence's text.

License: NCSA~Mozilla
 The NCSA licence's text, Mozilla's wording.

License: BSD-2-clause
 The BSD 2-clause licence's text.

License: FTL
 The FreeType licence's text.

License: GPL-2
 The GPL's text.

License: Zlib
 The zlib licence's text.
"""


def notice_of(record):
    """The tool's notice for the record, or the tool's failure (status, message)."""
    with tempfile.TemporaryDirectory() as folder:
        source, output = os.path.join(folder, "copyright"), os.path.join(folder, "notice")
        with open(source, "w", encoding="utf-8") as file:
            file.write(record)
        run = subprocess.run(["/usr/bin/python3", TOOL, source, output], capture_output=True, text=True)
        if run.returncode != 0:
            return None, (run.returncode, run.stderr)
        with open(output, encoding="utf-8") as file:
            return file.read(), None


class Notice(unittest.TestCase):
    def test_keeps_the_programs_parts_and_the_licences_they_name(self):
        notice, failure = notice_of(RECORD)
        self.assertIsNone(failure)
        self.assertTrue(notice.startswith(HEADER))
        for kept in ["Files: *", "system/lib/libc/musl/src/regex/regcomp.c", "Files: src/base64Utils.js",
                     " Written inline", "The Expat licence's text.", "NCSA licence's text, Mozilla's",
                     # named "BSD-2-Clause", given as "BSD-2-clause": the format's names ignore case
                     "The BSD 2-clause licence's text."]:
            self.assertIn(kept, notice)
        for left_out in ["freetype", "FreeType", "The GPL's text.", "SDL", "The zlib licence's text."]:
            self.assertNotIn(left_out, notice)

    def test_each_licence_given_once(self):
        notice, _ = notice_of(RECORD + "\nFiles: system/lib/dlmalloc.c\nCopyright: none\nLicense: Expat\n")
        self.assertEqual(notice.count("The Expat licence's text."), 1)

    def test_fails_on_a_licence_named_without_its_text(self):
        cases = {
            "a licence of its own": "License: MPL-2.0",
            "one part of an expression": "License: Expat and MPL-2.0",
        }
        for case, licence in cases.items():
            with self.subTest(case):
                record = RECORD + "\nFiles: system/lib/libcxx/*\nCopyright: LLVM authors\n" + licence + "\n"
                notice, failure = notice_of(record)
                self.assertIsNone(notice)
                self.assertNotEqual(failure[0], 0)
                self.assertIn("MPL-2.0", failure[1])
                self.assertIn("system/lib/libcxx/*", failure[1])


if __name__ == "__main__":
    unittest.main()
