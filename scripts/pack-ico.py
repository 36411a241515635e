#!/usr/bin/env python3
"""Packs square PNG pictures into one Windows icon file (.ico), each picture
kept as PNG, as Windows Vista and later read them.
    scripts/pack-ico.py OUT.ico PICTURE.png...
"""
import struct
import sys


def png_size(data):
    # The IHDR chunk follows the 8-byte signature: length, type, width, height.
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pictures = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        if width != height or width > 256:
            sys.exit(f"{name}: {width}x{height}; an icon's pictures are square, 256 pixels at most")
        pictures.append((width, data))
    pictures.sort(key=lambda picture: picture[0])
    # The directory: reserved, type 1 (icon), count; then an entry of 16
    # bytes per picture, where a size of 256 is written as 0.
    out = bytearray(struct.pack("<HHH", 0, 1, len(pictures)))
    offset = 6 + 16 * len(pictures)
    for width, data in pictures:
        side = width % 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in pictures:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
