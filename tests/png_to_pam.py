#!/usr/bin/python3
"""Decodes a PNG file with PIL, independently of the program's own reader, into a PAM file of
RGBA pixels (netpbm's format: a short text header, then the bytes), for the window tests.

    png_to_pam.py PICTURE.png OUTPUT.pam
"""
import sys

from PIL import Image

with Image.open(sys.argv[1]) as picture:
    rgba = picture.convert("RGBA")
    with open(sys.argv[2], "wb") as out:
        out.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % rgba.size)
        out.write(rgba.tobytes())
