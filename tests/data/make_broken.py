#!/usr/bin/env python3
"""Writes the tiny hostile BMP files of tests/data, each named after its defect.

Run it from anywhere; the files land next to this script. They are committed, so the tests never
run this. Every file is a few dozen bytes, except the two that need a 256-entry palette.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(width, height, bit_count, *, signature=b"BM", compression=0, data_offset=54, info_size=40,
           file_size=0, data_size=0):
    file_header = signature + struct.pack("<IHHi", file_size, 0, 0, data_offset)
    info = struct.pack("<iiiHHiiiiII", info_size, width, height, 1, bit_count, compression, data_size, 0, 0, 0, 0)
    return file_header + info


def stride(width, bit_count):
    return (width * bit_count + 31) // 32 * 4


def grey_palette():
    return b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))


def gap_pixel(x, y):
    """The pixels of data-offset-gap.bmp, as (red, green, blue); the test knows the same rule."""
    return (10 * x + 1, 20 * y + 2, x + y + 3)


def rows_24(width, height, pixel):
    """Rows bottom-up, blue-green-red, padded to the stride."""
    data = b""
    for y in reversed(range(height)):
        row = b"".join(struct.pack("<BBB", *reversed(pixel(x, y))) for x in range(width))
        data += row + b"\0" * (stride(width, 24) - len(row))
    return data


def plain(x, y):
    return (200, 100 + x, 50 + y)


def files():
    made = {}

    good = rows_24(2, 2, plain)
    made["bm-lowercase.bmp"] = header(2, 2, 24, signature=b"bm") + good

    # A real run-length stream for 2 x 2: "2 x index 1", end of line, "2 x index 0", end of bitmap.
    rle = bytes([2, 1, 0, 0, 2, 0, 0, 1])
    two_colours = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    made["rle8.bmp"] = header(2, 2, 8, compression=1, data_offset=62, data_size=len(rle)) + two_colours + rle

    made["16-bit.bmp"] = header(2, 2, 16) + b"\xff\x7f" * 2 * 2
    made["32-bit.bmp"] = header(2, 2, 32) + b"\x10\x20\x30\x00" * 4
    sixteen = b"".join(struct.pack("<BBBB", 17 * i, 17 * i, 17 * i, 0) for i in range(16))
    made["4-bit.bmp"] = header(2, 2, 4, data_offset=54 + 64) + sixteen + b"\x0f\x00\x00\x00" * 2
    made["1-bit.bmp"] = header(2, 2, 1, data_offset=62) + two_colours + b"\x80\x00\x00\x00" * 2

    # Black at 0 and white at 255, but entry 128 is red.
    colours = bytearray(grey_palette())
    colours[4 * 128:4 * 128 + 4] = struct.pack("<BBBB", 0, 0, 128, 0)
    made["colour-palette.bmp"] = header(2, 2, 8, data_offset=54 + 1024) + bytes(colours) + b"\x00\x80\x00\x00" * 2

    # 8 x 8 claimed, two rows and a bit present.
    made["truncated.bmp"] = (header(8, 8, 24) + rows_24(8, 8, plain))[:54 + 2 * 24 + 10]

    made["huge-width.bmp"] = header(30000, 30000, 24)
    made["negative-height.bmp"] = header(2, -2, 24) + good
    made["zero-width.bmp"] = header(0, 2, 24) + b"\0" * 8
    made["data-offset-outside.bmp"] = header(2, 2, 24, data_offset=4000) + good
    made["header-cut-short.bmp"] = header(2, 2, 24)[:20]
    made["palette-beyond-end.bmp"] = header(2, 2, 8, info_size=5000) + b"\x00\x80\x00\x00" * 2
    made["empty.bmp"] = b""

    # Valid: ten bytes of 0xEE between the header and the pixel data.
    made["data-offset-gap.bmp"] = header(3, 2, 24, data_offset=64) + b"\xee" * 10 + rows_24(3, 2, gap_pixel)
    # Valid: the last stored row (the top row) ends without its padding byte.
    made["last-row-unpadded.bmp"] = (header(1, 2, 24) + rows_24(1, 2, plain))[:-1]
    return made


def main():
    for name, content in files().items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(content)
        print(f"{name}: {len(content)} bytes")


if __name__ == "__main__":
    main()
