#!/usr/bin/python3
"""tezmo.exe's hardening, read from the file by its PE headers as the PE format defines them:
the loader brings only Windows' known DLLs, which it always takes from System32, and the
program delay-loads the others (GLU32, OPENGL32, WINMM) after its entry point has narrowed the
DLL search to System32; ASLR, DEP and Terminal-Server awareness; and the stack protector and
fortify's checks in the program and in freeglut, from a libssp linked into the .exe.

    windows_hardening_test.py TEZMO.EXE
"""
import pathlib
import struct
import subprocess
import sys
import unittest

from pe_file import pe_file

EXE = sys.argv[1]
BUILD = pathlib.Path(EXE).parent
IMPORT_DIRECTORY = 1
IMAGE_BASE = 0x140000000  # ld's for 64-bit programs
# DllCharacteristics
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT, TERMINAL_SERVER_AWARE = 0x20, 0x40, 0x100, 0x8000
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
# Windows' known DLLs (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs) among
# those the program uses: the loader maps them from System32 whatever the search order.
KNOWN_DLLS = {"ADVAPI32.DLL", "GDI32.DLL", "KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL"}


def text_at(exe, rva):
    data, at = exe["bytes"], exe["offset"](rva)
    return data[at:data.index(b"\0", at)].decode()


def functions(exe, names_rva):
    """The functions named by an import name table of 64-bit entries, up to the zero one."""
    named, at = [], exe["offset"](names_rva)
    while True:
        entry = struct.unpack_from("<Q", exe["bytes"], at)[0]
        if entry == 0:
            return named
        named.append(f"#{entry & 0xFFFF}" if entry >> 63 else text_at(exe, (entry & 0x7FFFFFFF) + 2))
        at += 8


def imports(exe):
    """The import directory: each DLL's name, upper case, and the functions taken from it."""
    found, (at, _) = {}, exe["directories"][IMPORT_DIRECTORY]
    while True:
        names_rva, _, _, name_rva, _ = struct.unpack_from("<IIIII", exe["bytes"], exe["offset"](at))
        if name_rva == 0:
            return found
        found[text_at(exe, name_rva).upper()] = functions(exe, names_rva)
        at += 20


def delay_imports(exe, dll):
    """The functions delay-loaded from one DLL: its delay-load descriptor (attributes 1, for RVAs;
    the DLL's name; its module handle; its import address and name tables; ...), found by the
    name's RVA, since ld leaves the delay-import directory of the header empty."""
    data = exe["bytes"]
    rvas = []
    for name in {dll.encode() + b"\0", dll.upper().encode() + b"\0"}:
        at = data.find(name)
        while at >= 0:
            rvas.append(exe["rva"](at))
            at = data.find(name, at + 1)
    for rva in filter(None, rvas):
        descriptor = data.find(struct.pack("<II", 1, rva))
        if descriptor >= 0 and descriptor % 4 == 0:
            _, _, _, _, names_rva = struct.unpack_from("<IIIII", data, descriptor)
            return functions(exe, names_rva)
    return None


def symbols(path):
    """A file's symbols: each name's kind (nm's letter) and address."""
    shown = subprocess.run(["x86_64-w64-mingw32-nm", path], check=True, capture_output=True, text=True).stdout
    return {line.split()[2]: (line.split()[1], int(line.split()[0], 16))
            for line in shown.splitlines() if len(line.split()) == 3}


class TheLoader(unittest.TestCase):
    def test_it_loads_only_known_dlls_and_no_libssp(self):
        loaded = imports(pe_file(EXE))
        self.assertEqual(set(loaded), KNOWN_DLLS,
                         "the loader would look for any other DLL beside the .exe first")

    def test_glu32_opengl32_and_winmm_are_delay_loaded_with_the_calls_the_program_makes(self):
        exe = pe_file(EXE)
        calls = {"GLU32.dll": {"gluPerspective", "gluLookAt"},
                 "OPENGL32.dll": {"glClear", "glLightfv", "glMaterialfv", "wglCreateContext", "wglMakeCurrent"},
                 "WINMM.dll": {"timeGetTime"}}
        for dll, expected in calls.items():
            with self.subTest(dll=dll):
                delayed = delay_imports(exe, dll)
                self.assertIsNotNone(delayed, f"{dll} is not delay-loaded")
                self.assertLessEqual(expected, set(delayed))

    def test_its_entry_point_narrows_the_dll_search_before_the_c_run_time_starts(self):
        exe = pe_file(EXE)
        self.assertIn("SetDefaultDllDirectories", imports(exe)["KERNEL32.DLL"])
        # The debug file holds the symbols the .exe is stripped of.
        named = symbols(EXE + ".debug")
        self.assertEqual(named["tezmoWindowsStart"][0], "T")
        self.assertEqual(named["mainCRTStartup"][0], "T")
        start = named["tezmoWindowsStart"][1]
        self.assertEqual(IMAGE_BASE + exe["entry"], start, "the entry point is not tezmoWindowsStart")
        # What it asks for: System32 alone, the constant pushed into the call's first argument.
        disassembly = subprocess.run(["x86_64-w64-mingw32-objdump", "-d", "--no-show-raw-insn",
                                      f"--start-address={start:#x}", f"--stop-address={start + 64:#x}", EXE],
                                     check=True, capture_output=True, text=True).stdout
        self.assertIn(f"mov    ${LOAD_LIBRARY_SEARCH_SYSTEM32:#x},%ecx", disassembly)


class TheHeader(unittest.TestCase):
    def test_it_has_aslr_dep_and_terminal_server_awareness(self):
        characteristics = pe_file(EXE)["dll_characteristics"]
        for flag, name in ((HIGH_ENTROPY_VA, "high-entropy ASLR"), (DYNAMIC_BASE, "ASLR"), (NX_COMPAT, "DEP"),
                           (TERMINAL_SERVER_AWARE, "Terminal-Server awareness")):
            with self.subTest(flag=name):
                self.assertTrue(characteristics & flag, f"no {name}")


class TheCode(unittest.TestCase):
    def test_the_program_and_freeglut_are_stack_protected_and_fortified_from_a_static_libssp(self):
        # The functions that check the stack's guard and fortify's sizes are in the .exe itself.
        named = symbols(EXE + ".debug")
        for function in ("__stack_chk_fail", "__chk_fail"):
            self.assertEqual(named.get(function, ("",))[0], "T", f"{function} is not linked into the .exe")
        # Which objects check the guard: the program's own with arrays on the stack, and freeglut's.
        for archive in (BUILD / "libtezmo_scene.a", BUILD / "libtezmo_shell.a",
                        BUILD / "freeglut/lib/libfreeglut_static.a"):
            with self.subTest(archive=archive.name):
                needed = subprocess.run(["x86_64-w64-mingw32-nm", "--undefined-only", "--format=just-symbols", archive],
                                        check=True, capture_output=True, text=True).stdout.split()
                self.assertIn("__stack_chk_guard", needed)
        freeglut = subprocess.run(["x86_64-w64-mingw32-nm", "--undefined-only", "--format=just-symbols",
                                   BUILD / "freeglut/lib/libfreeglut_static.a"],
                                  check=True, capture_output=True, text=True).stdout.split()
        self.assertIn("__chk_fail", freeglut, "freeglut has no fortified call")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
