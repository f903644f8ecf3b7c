#!/usr/bin/python3
"""The figures in the docs that would drift with the tree: each release file they name carries
the version the tree has (CMakeLists.txt's project() and debian/changelog's newest entry), and
their prose counts no tests, a number that changes with every test added. Pasted output of a
tool (a fenced block) is a record of one run and is not read.

    docs_figures_test.py SOURCE-FOLDER
"""
import pathlib
import re
import sys
import unittest

SOURCE = pathlib.Path(sys.argv[1])
DOCS = ["README.md", "CONTRIBUTING.md", "packaging/README", *sorted(
    str(page.relative_to(SOURCE)) for page in (SOURCE / "docs").glob("*.md"))]


def prose_lines(name):
    """(line number, line) of a document, outside its fenced blocks."""
    fenced = False
    for number, line in enumerate((SOURCE / name).read_text(encoding="utf-8").splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
        elif not fenced:
            yield number, line


def every_line(name):
    return enumerate((SOURCE / name).read_text(encoding="utf-8").splitlines(), 1)


class ReleaseFileNames(unittest.TestCase):
    def test_carry_the_trees_version(self):
        cmake = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
        version = re.search(r"^project\(tezmo VERSION ([0-9.]+)", cmake, re.M).group(1)
        changelog = (SOURCE / "debian/changelog").read_text(encoding="utf-8").splitlines()[0]
        debian = re.match(r"tezmo \(([^)]+)\)", changelog).group(1)
        repacked = debian.rsplit("-", 1)[0]
        # tezmo-1.0.0.tar.gz, tezmo-1.0.0-web.zip; tezmo_1.0.0+ds-1_amd64.deb, tezmo_1.0.0+ds.orig...
        upstream_name = re.compile(r"tezmo-\d+\.\d+[0-9.]*")
        debian_name = re.compile(r"tezmo_\d+\.\d+[0-9A-Za-z.+~-]*")
        wrong = []
        for name in DOCS:
            for number, line in every_line(name):
                for found in upstream_name.findall(line):
                    found = found.rstrip(".")
                    if found != f"tezmo-{version}":
                        wrong.append(f"{name}:{number}: {found}")
                for found in debian_name.findall(line):
                    found = found.rstrip(".")
                    if not (found == f"tezmo_{debian}" or found.startswith(f"tezmo_{debian}.")
                            or found.startswith(f"tezmo_{repacked}.orig.")):
                        wrong.append(f"{name}:{number}: {found}")
        self.assertEqual(wrong, [], f"not version {version} (Debian {debian})")


class Prose(unittest.TestCase):
    def test_counts_no_tests(self):
        count = re.compile(r"\b\d+ (?:[a-z-]+ )?tests?\b")
        found = [f"{name}:{number}: {match.group(0)}"
                 for name in DOCS for number, line in prose_lines(name) for match in count.finditer(line)]
        self.assertEqual(found, [], "say what the tests are, not how many: ctest -N counts them")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
