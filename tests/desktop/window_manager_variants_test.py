#!/usr/bin/python3
"""The suite runs its window tests a second time under window managers by giving CTest the same
tests again with a prefix ("openbox:", "icewm:") and TEZMO_TEST_WINDOW_MANAGER in their
environment. Nothing in such a test sees a missing variable: without it the test simply runs
bare and passes. So the suite's own record is read back here: every prefixed test must carry
its window manager in its environment and its room's label for that manager, the same test must
also run bare, and every test of the suite must carry exactly one label, its room's.

Usage: window_manager_variants_test.py BUILD-FOLDER"""
import json
import subprocess
import sys
import unittest

BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else "build"
MANAGERS = ("openbox", "icewm")
# The rooms of tests/ and the labels their tests may carry.
ROOM_LABELS = {
    "units": {"units"},
    "web_layer": {"web_layer"},
    "desktop": {"desktop", "desktop-openbox", "desktop-icewm", "desktop-wayland"},
    "windows": {"windows"},
    "docs": {"docs"},
}


def suite():
    """Each test's name, its environment and labels, and the room its folder says it is in."""
    shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=BUILD, check=True,
                           capture_output=True, text=True).stdout
    tests = {}
    for test in json.loads(shown)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        # The test's program, or the script its interpreter runs, lies in its room's folder.
        places = [part for part in test.get("command", []) if "/tests/" in part]
        room = places[0].split("/tests/")[-1].split("/")[0] if places else None
        tests[test["name"]] = (properties.get("ENVIRONMENT", []), properties.get("LABELS", []), room)
    return tests


class WindowManagerVariants(unittest.TestCase):
    tests = suite()

    def test_each_prefixed_test_runs_under_its_window_manager(self):
        for manager in MANAGERS:
            prefixed = [name for name in self.tests if name.startswith(manager + ":")]
            self.assertTrue(prefixed, "no test runs under %s" % manager)
            for name in prefixed:
                environment, labels, _ = self.tests[name]
                with self.subTest(test=name):
                    self.assertIn("TEZMO_TEST_WINDOW_MANAGER=" + manager, environment)
                    self.assertEqual(labels, ["desktop-" + manager])
                    bare = name[len(manager) + 1:]
                    self.assertIn(bare, self.tests, "no bare run beside it")
                    self.assertFalse([v for v in self.tests[bare][0] if v.startswith("TEZMO_TEST_WINDOW_MANAGER=")],
                                     "its bare run names a window manager")

    def test_every_test_carries_one_label_of_its_room(self):
        for name, (_, labels, room) in self.tests.items():
            with self.subTest(test=name):
                self.assertIn(room, ROOM_LABELS, "a test outside the rooms of tests/")
                self.assertEqual(len(labels), 1, labels)
                self.assertIn(labels[0], ROOM_LABELS[room])


if __name__ == "__main__":
    unittest.main(verbosity=2)
