#!/usr/bin/python3
"""tezmo.exe's resources, read back from the file by icoutils' wrestool, as Windows finds them:
the icon group freeglut and Explorer take, the version Properties -> Details shows, and the
manifest Windows runs the program by. And the file itself, read by its PE headers: stripped,
with no time stamp, naming tezmo.exe.debug beside it, which GDB finds and reads.

    windows_resources_test.py TEZMO.EXE SOURCE-FOLDER
"""
import io
import pathlib
import re
import struct
import subprocess
import sys
import unittest
import zlib
import xml.etree.ElementTree as ElementTree

from PIL import Image

from pe_file import pe_file

EXE, SOURCE = sys.argv[1], sys.argv[2]
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def wrestool(*arguments):
    return subprocess.run(["wrestool", *arguments, EXE], check=True, capture_output=True).stdout


def listed(kind):
    """The names of the resources of this type, in the file's own order."""
    names = []
    for line in wrestool("--list").decode().splitlines():
        found = re.match(r"--type=(\d+) --name=(\S+)", line)
        if found and int(found[1]) == kind:
            names.append(found[2].strip("'"))
    return names


def version_blocks(data, at=0):
    """VS_VERSIONINFO's tree: (key, value bytes, is text, children) from offset `at`."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = data[value_at:value_at + value_size]
    children, child = [], (value_at + value_size + 3) & ~3
    while child < end:
        block = version_blocks(data, child)
        children.append(block)
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value, is_text, children


class Resources(unittest.TestCase):
    def test_the_first_icon_group_is_glut_icon_and_holds_packaging_icons_at_windows_sizes(self):
        # Windows asks for 16 and 32 pixels at 100 %, 20, 24, 40, 48 and 64 at 125 to 250 %, and
        # 256 for Explorer's large views: every one 32 bits a pixel, with alpha.
        sizes = [16, 20, 24, 32, 40, 48, 64, 256]
        self.assertEqual(listed(RT_GROUP_ICON)[:1], ["GLUT_ICON"])
        group = wrestool("--extract", "--raw", f"--type={RT_GROUP_ICON}", "--name=GLUT_ICON")
        reserved, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual((reserved, kind), (0, 1), "GRPICONDIR of an icon")
        entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
        self.assertEqual([entry[0] or 256 for entry in entries], sizes)
        self.assertEqual(sorted(listed(RT_ICON), key=int), [str(entry[7]) for entry in entries])
        icon = Image.open(io.BytesIO(wrestool("--extract", f"--type={RT_GROUP_ICON}", "--name=GLUT_ICON")))
        for size, (width, height, colours, _, planes, bits, length, name) in zip(sizes, entries):
            with self.subTest(size=size):
                self.assertEqual((width or 256, height or 256, colours, planes, bits), (size, size, 0, 1, 32))
                image = wrestool("--extract", "--raw", f"--type={RT_ICON}", f"--name={name}")
                self.assertEqual(len(image), length)
                with Image.open(f"{SOURCE}/packaging/icons/tezmo-{size}.png") as picture:
                    expected = picture.convert("RGBA")
                if size == 256:
                    # A PNG, as Windows keeps its large icons: 8 bits a channel, RGBA (type 6).
                    self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n")
                    self.assertEqual(image[12:16] + image[24:26], b"IHDR\x08\x06")
                else:
                    # BITMAPINFOHEADER: twice the height for the mask, 32 bits, uncompressed; the
                    # mask (1 bit a pixel, rows padded to 4 bytes, bottom row first) set exactly
                    # where the picture is wholly transparent.
                    header = struct.unpack_from("<IiiHHI", image)
                    self.assertEqual(header, (40, size, 2 * size, 1, 32, 0))
                    stride = (size + 31) // 32 * 4
                    mask = image[40 + 4 * size * size:]
                    self.assertEqual(len(mask), stride * size)
                    alpha = expected.getchannel("A").load()
                    wrong = [(x, y) for y in range(size) for x in range(size)
                             if bool(mask[(size - 1 - y) * stride + x // 8] & 0x80 >> x % 8) != (alpha[x, y] == 0)]
                    self.assertEqual(wrong, [], "mask bits unlike the picture's transparency")
                shown = icon.ico.getimage((size, size)).convert("RGBA")
                self.assertEqual(shown.tobytes(), expected.tobytes(), "pixels unlike packaging/icons'")

    def test_the_version_is_the_projects_with_its_names_and_copyright(self):
        project = pathlib.Path(SOURCE, "CMakeLists.txt").read_text()
        version = re.search(r"project\(tezmo VERSION (\d+)\.(\d+)\.(\d+)", project).groups()
        copyright_line = next(line for line in pathlib.Path(SOURCE, "LICENSE").read_text().splitlines()
                              if line.startswith("Copyright "))
        self.assertEqual(listed(RT_VERSION), ["1"])
        key, fixed, _, children = version_blocks(wrestool("--extract", "--raw", f"--type={RT_VERSION}"))
        self.assertEqual(key, "VS_VERSION_INFO")
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        major, minor, patch = (int(part) for part in version)
        for ms, ls in ((file_ms, file_ls), (product_ms, product_ls)):
            self.assertEqual((ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), (major, minor, patch, 0))
        file_type = struct.unpack_from("<I", fixed, 36)[0]
        self.assertEqual(file_type, 1, "VFT_APP")

        blocks = {block[0]: block for block in children}
        (table,) = blocks["StringFileInfo"][3]
        self.assertEqual(table[0].upper(), "040904B0")
        strings = {name: value.decode("utf-16-le").rstrip("\0") for name, value, _, _ in table[3]}
        dotted = ".".join(version)
        self.assertEqual(strings["ProductName"], "TEZMO")
        self.assertEqual(strings["FileVersion"], dotted)
        self.assertEqual(strings["ProductVersion"], dotted)
        self.assertEqual(strings["LegalCopyright"], copyright_line)
        self.assertEqual(strings["OriginalFilename"], "tezmo.exe")
        self.assertEqual(strings["FileDescription"], "TEZMO", "the name Task Manager shows")
        (translation,) = blocks["VarFileInfo"][3]
        self.assertEqual(struct.unpack("<HH", translation[1]), (0x0409, 1200))

    def test_the_manifest_runs_it_as_the_user_on_windows_10_and_11_aware_of_each_monitors_scale(self):
        self.assertEqual(listed(RT_MANIFEST), ["1"], "CREATEPROCESS_MANIFEST_RESOURCE_ID")
        manifest = ElementTree.fromstring(wrestool("--extract", "--raw", f"--type={RT_MANIFEST}", "--name=1"))
        v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
        compatibility = "{urn:schemas-microsoft-com:compatibility.v1}"
        settings_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
        settings_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
        self.assertEqual(manifest.tag, f"{v1}assembly")
        levels = manifest.findall(f"{v3}trustInfo/{v3}security/{v3}requestedPrivileges/{v3}requestedExecutionLevel")
        self.assertEqual([level.get("level") for level in levels], ["asInvoker"])
        systems = manifest.findall(f"{compatibility}compatibility/{compatibility}application/{compatibility}supportedOS")
        self.assertEqual([system.get("Id") for system in systems], ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])
        settings = f"{v3}application/{v3}windowsSettings/"
        self.assertEqual(manifest.findtext(f"{settings}{settings_2005}dpiAware"), "true/pm")
        awareness = manifest.findtext(f"{settings}{settings_2016}dpiAwareness")
        self.assertEqual([word.strip() for word in awareness.split(",")][0], "PerMonitorV2")


class TheFile(unittest.TestCase):
    def test_it_is_stripped_without_a_time_stamp_and_names_its_debug_file(self):
        exe = pe_file(EXE)
        self.assertEqual(exe["stamp"], 0, "a time stamp in the header: the release would differ by the hour")
        self.assertEqual(exe["symbols"], 0, "symbols left in it")
        self.assertEqual([name for name in exe["sections"] if name.startswith((".debug", ".zdebug"))], [])
        # GNU's debuglink: the debug file's name, NUL, padding to 4 bytes, its CRC-32 (zlib's).
        link = exe["sections"][".gnu_debuglink"][2]
        name = b"tezmo.exe.debug\0"
        name += b"\0" * (-len(name) % 4)
        debug = pe_file(EXE + ".debug")
        self.assertEqual(link, name + struct.pack("<I", zlib.crc32(debug["bytes"])))

        self.assertEqual(debug["stamp"], 0)
        self.assertIn(".debug_info", debug["sections"])
        # It describes this very file: every section Windows loads at the same place and size.
        for section, (address, size, _) in exe["sections"].items():
            if section != ".gnu_debuglink":
                with self.subTest(section=section):
                    self.assertEqual(debug["sections"].get(section, (None, None))[:2], (address, size))

    def test_gdb_finds_the_programs_own_lines_through_it(self):
        # As a person debugging it would: GDB given the .exe alone.
        shown = subprocess.run(["gdb", "-nx", "-batch", "-ex", "info line drawFrame", EXE],
                               capture_output=True, text=True, timeout=120).stdout
        self.assertRegex(shown, r'Line \d+ of "scene/frame_renderer\.cpp" starts at address')


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
