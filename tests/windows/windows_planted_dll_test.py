#!/usr/bin/python3
"""A GLU32.dll planted beside tezmo.exe, as a browser may have left one in the Downloads folder
the zip is unpacked into, run under wine on a private X server. A stand-in GLU32.dll, built here
by mingw-w64, marks and ends any process that loads it. First the stand-in is shown to work: a
small program that links GLU32 as the loader sees it, beside it, is ended by it. Then tezmo.exe
beside it loads GLU32 from System32 alone: it draws its frames (so it has GLU32's
gluPerspective), ends with status 0 on Escape, and the stand-in never ran. What wine cannot show is Windows' own loader; the header test reads what it acts on.

    windows_planted_dll_test.py TEZMO.EXE
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import ImageGrab

EXE = sys.argv[1]
PATIENCE = 60.0  # seconds wine may take for any one step, its first start in a fresh prefix included
MINGW = "x86_64-w64-mingw32-gcc-win32"
PLANTED_EXIT_STATUS = 66

STAND_IN = r"""
#include <windows.h>
/* Whatever process loads this leaves GLU32.dll.ran beside it and ends with status 66. */
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH + 8];
        DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
        lstrcpyA(path + length, ".ran");
        CloseHandle(CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
        ExitProcess(66);
    }
    return TRUE;
}
__declspec(dllexport) void WINAPI gluPerspective(double fovy, double aspect, double zNear, double zFar)
{
    (void)fovy, (void)aspect, (void)zNear, (void)zFar;
}
"""

# A program that imports GLU32 as tezmo.exe did before it delay-loaded it.
PROBE = r"""
__declspec(dllimport) void __stdcall gluPerspective(double, double, double, double);
int main(void) { gluPerspective(45.0, 1.0, 1.0, 10.0); return 0; }
"""


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def end(process):
    """Ends a process that a failed test left running, and closes its pipes."""
    if process.poll() is None:
        process.kill()
    process.communicate()


def wait_for(condition, what):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError(f"{what} did not happen within {PATIENCE} s")


class PlantedGlu32(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="tezmo-planted-"))
        cls.folder = cls.scratch / "Downloads"
        cls.folder.mkdir()
        (cls.scratch / "stand-in.c").write_text(STAND_IN)
        (cls.scratch / "probe.c").write_text(PROBE)
        subprocess.run([MINGW, "-shared", "-o", cls.folder / "GLU32.dll", cls.scratch / "stand-in.c"], check=True)
        subprocess.run([MINGW, "-o", cls.folder / "probe.exe", cls.scratch / "probe.c", cls.folder / "GLU32.dll"],
                       check=True)
        shutil.copy(EXE, cls.folder / "tezmo.exe")
        cls.mark = cls.folder / "GLU32.dll.ran"

        read, write = os.pipe()
        cls.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                       "-nolisten", "tcp"], pass_fds=(write,),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as ready:  # Xvfb writes its display's number once it takes connections
            number = ready.readline().strip()
        cls.environment = dict(os.environ, DISPLAY=":" + number, WINEPREFIX=str(cls.scratch / "prefix"),
                               WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        for command in (["wineboot", "--init"], ["wineserver", "--wait"]):
            subprocess.run(command, env=cls.environment, check=True, timeout=10 * PATIENCE,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "--kill"], env=cls.environment)
        cls.server.terminate()
        cls.server.wait()
        shutil.rmtree(cls.scratch)

    def tearDown(self):
        subprocess.run(["wineserver", "--kill"], env=self.environment)
        self.mark.unlink(missing_ok=True)

    def start(self, program):
        # As Windows starts it: from a command prompt, without wine's DISPLAY in its environment.
        started = subprocess.Popen(["wine", "cmd", "/c", "set", "DISPLAY=&&", windows_path(program)],
                                cwd=self.folder, env=self.environment,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(end, started)
        return started

    def xdotool(self, *words):
        return subprocess.run(["xdotool", *words], env=self.environment, capture_output=True, text=True).stdout

    def test_wine_runs_the_stand_in_inside_a_program_that_imports_glu32(self):
        probe = self.start(self.folder / "probe.exe")
        probe.communicate(timeout=PATIENCE)
        self.assertEqual(probe.returncode, PLANTED_EXIT_STATUS)
        self.assertTrue(self.mark.exists())

    def test_tezmo_exe_beside_it_takes_glu32_from_system32_and_runs(self):
        program = self.start(self.folder / "tezmo.exe")

        def window():
            self.assertIsNone(program.poll(), "tezmo.exe ended: the stand-in ran inside it"
                              if self.mark.exists() else "tezmo.exe ended")
            return self.xdotool("search", "--onlyvisible", "--name", "^TEZMO$").split()
        shown = wait_for(window, "tezmo.exe's window")[0]

        def drawn():
            self.assertIsNone(program.poll(), "tezmo.exe ended")
            place = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", shown).split())
            x, y, width, height = (int(place[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
            picture = ImageGrab.grab(bbox=(x, y, x + width, y + height), xdisplay=self.environment["DISPLAY"])
            lit = sum(1 for pixel in picture.convert("L").getdata() if pixel > 0)
            return (x + width // 2, y + height // 2) if lit > width * height // 200 else None
        middle = wait_for(drawn, "a frame of the bodies")

        # Under wine the window takes the keyboard once clicked (docs/windows.md).
        self.xdotool("mousemove", str(middle[0]), str(middle[1]), "click", "1")
        self.xdotool("key", "Escape")
        program.communicate(timeout=PATIENCE)
        self.assertEqual(program.returncode, 0)
        self.assertFalse(self.mark.exists(), "the stand-in GLU32.dll ran")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
