#!/usr/bin/python3
"""Reads the pixels of the X screen ($DISPLAY) through xwd, for the real-window tests.

  screen.py box R G B        left, top, width and height of the pixels of that colour
  screen.py edge R G B N     left and top of the leftmost column of at least N pixels of that colour
  screen.py colours X,Y ...  the colour of each point, one "R G B" a line
  screen.py doubled X Y W H  whether that rectangle is made of 2 x 2 blocks of one colour,
                             as a picture drawn small and then enlarged is
  screen.py contrast X Y W H  the contrast of that rectangle's text with its background: in
                             the row where it is highest, the ratio, the background (the
                             row's commonest colour) and the colour that stands out from it
                             most, as "RATIO R,G,B R,G,B"
  screen.py digest X Y W H   a digest of that rectangle's pixels, to compare two pictures
  screen.py png FILE         the screen as a PNG picture, for a failure's report
"""
import collections
import hashlib
import struct
import subprocess
import sys
import zlib


class Screen:
    """One picture of the root window in 24-bit colour, each pixel 3 or 4 bytes."""

    def __init__(self):
        data = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
        header = struct.unpack(">25I", data[:100])
        header_size, depth, width, height = header[0], header[3], header[4], header[5]
        byte_order, bits_per_pixel, bytes_per_line, colours = header[7], header[11], header[12], header[19]
        if depth != 24 or bits_per_pixel not in (24, 32) or byte_order != 0:
            raise SystemExit(f"xwd gave depth {depth}, {bits_per_pixel} bits a pixel, byte order {byte_order}")
        start = header_size + 12 * colours
        self.width, self.height, self.stride, self.size = width, height, bytes_per_line, bits_per_pixel // 8
        self.pixels = data[start:start + bytes_per_line * height]

    def colour(self, x, y):
        offset = y * self.stride + self.size * x
        blue, green, red = self.pixels[offset:offset + 3]
        return red, green, blue

    def box(self, red, green, blue):
        wanted = bytes((blue, green, red))
        left, top, right, bottom = self.width, self.height, -1, -1
        for y in range(self.height):
            row = self.pixels[y * self.stride:y * self.stride + self.size * self.width]
            first = self._find(row, wanted, 0, 1)
            if first < 0:
                continue
            last = self._find(row, wanted, len(row) - self.size, -1)
            left, right = min(left, first // self.size), max(right, last // self.size)
            top, bottom = min(top, y), y
        return (left, top, right - left + 1, bottom - top + 1) if right >= 0 else None

    def edge(self, red, green, blue, length):
        box = self.box(red, green, blue)
        if box is None:
            return None
        left, top, width, height = box
        for x in range(left, left + width):
            channels = [self.pixels[self.size * x + i::self.stride][top:top + height] for i in range(3)]
            run = 0
            for y, pixel in enumerate(zip(*channels)):
                run = run + 1 if pixel == (blue, green, red) else 0
                if run == length:
                    return x, top + y - length + 1
        return None

    def doubled(self, left, top, width, height):
        return all(self.colour(x, y) == self.colour(x - x % 2, y - y % 2)
                   for y in range(top, top + height) for x in range(left, left + width))

    def region(self, left, top, width, height):
        return [self.colour(x, y) for y in range(top, top + height) for x in range(left, left + width)]

    def contrast(self, left, top, width, height):
        # Row by row, as a button's face is shaded from top to bottom: the commonest
        # colour of a row is what lies behind the strokes that cross it.
        best = None
        for y in range(top, top + height):
            pixels = self.region(left, y, width, 1)
            background = collections.Counter(pixels).most_common(1)[0][0]
            text = max(set(pixels), key=lambda colour: contrast_ratio(colour, background))
            found = contrast_ratio(text, background), background, text
            best = found if best is None or found[0] > best[0] else best
        return best

    def digest(self, left, top, width, height):
        return hashlib.sha256(bytes(channel for pixel in self.region(left, top, width, height)
                                    for channel in pixel)).hexdigest()

    def _find(self, row, wanted, start, step):
        # A pixel's three colour bytes, at a pixel boundary.
        finder = row.find if step > 0 else row.rfind
        position = start
        while True:
            found = finder(wanted, position, len(row)) if step > 0 else finder(wanted, 0, position + 3)
            if found < 0 or found % self.size == 0:
                return found
            position = found + 1 if step > 0 else found - 1

    def png(self, path):
        rows = bytearray()
        for y in range(self.height):
            pixels = self.pixels[y * self.stride:y * self.stride + self.size * self.width]
            row = bytearray(3 * self.width)
            row[0::3], row[1::3], row[2::3] = pixels[2::self.size], pixels[1::self.size], pixels[0::self.size]
            rows += b"\0" + row

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows)))
                      + chunk(b"IEND", b""))


def contrast_ratio(a, b):
    """The contrast of two colours by their relative luminance, as the web's accessibility
    guidelines measure it: 1 (the same) to 21 (black on white)."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in colour]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def main(command, *arguments):
    screen = Screen()
    if command == "box":
        found = screen.box(*map(int, arguments))
        if found is None:
            raise SystemExit(1)
        print(*found)
    elif command == "edge":
        found = screen.edge(*map(int, arguments))
        if found is None:
            raise SystemExit(1)
        print(*found)
    elif command == "colours":
        for point in arguments:
            print(*screen.colour(*map(int, point.split(","))))
    elif command == "doubled":
        raise SystemExit(0 if screen.doubled(*map(int, arguments)) else 1)
    elif command == "contrast":
        ratio, background, text = screen.contrast(*map(int, arguments))
        print(f"{ratio:.2f}", ",".join(map(str, background)), ",".join(map(str, text)))
    elif command == "digest":
        print(screen.digest(*map(int, arguments)))
    elif command == "png":
        screen.png(arguments[0])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(*sys.argv[1:])
