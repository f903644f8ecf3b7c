#!/usr/bin/python3
"""tezmo.exe's resources, read back from the file by icoutils' wrestool, as Windows finds them:
the icon group freeglut and Explorer take, the version Properties -> Details shows, and the
manifest Windows runs the program by.

    windows_resources_test.py TEZMO.EXE SOURCE-FOLDER
"""
import io
import pathlib
import re
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

from PIL import Image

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
    def test_the_first_icon_group_is_glut_icon_and_holds_the_pictures_at_four_sizes(self):
        self.assertEqual(listed(RT_GROUP_ICON)[:1], ["GLUT_ICON"])
        icon = Image.open(io.BytesIO(wrestool("--extract", f"--type={RT_GROUP_ICON}", "--name=GLUT_ICON")))
        self.assertEqual(sorted(icon.info["sizes"]), [(16, 16), (32, 32), (48, 48), (256, 256)])
        for size in (16, 32, 48, 256):
            with self.subTest(size=size):
                shown = icon.ico.getimage((size, size)).convert("RGBA")
                with Image.open(f"{SOURCE}/packaging/icons/tezmo-{size}.png") as picture:
                    self.assertEqual(shown.tobytes(), picture.convert("RGBA").tobytes())
        self.assertEqual(len(listed(RT_ICON)), 4)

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
        self.assertIn("TEZMO", strings["FileDescription"])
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
