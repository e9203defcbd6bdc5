#!/usr/bin/python3
"""Reads the pixels of the X screen ($DISPLAY), for the real-window tests. It grabs the
screen once and answers each query from that one picture, in order, so that the answers
of one call show one moment:

  screen.py QUERY ARGUMENT... [QUERY ARGUMENT...]...

  colours X,Y ...            the colour of each point, one "R G B" a line
  contrast X Y W H ...       for each rectangle, a line with the contrast of its text with
                             its background: in the row where it is highest, the ratio,
                             the background (the row's commonest colour) and the colour
                             that stands out from it most, as "RATIO R,G,B R,G,B"
  digest X Y W H             a digest of that rectangle's pixels, to compare two pictures
  doubled X Y W H            "yes" if that rectangle is made of 2 x 2 blocks of one colour,
                             as a picture drawn small and then enlarged is, else "no"
  edge R G B N               left and top of the leftmost column of at least N pixels of
                             that colour
  png FILE                   the screen as a PNG picture, for a failure's report

Where edge finds nothing, it prints nothing and the script ends there, with status 1.
"""
import collections
import hashlib
import os
import sys

from PIL import Image, ImageChops, ImageGrab


class Screen:
    """One picture of the root window, in RGB."""

    def __init__(self):
        # The display named, never a default: with none, Pillow may take a picture of
        # the caller's desktop through some screenshot program.
        self.image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"])

    def colour(self, x, y):
        return self.image.getpixel((x, y))

    def _mask(self, colour):
        # 255 where a pixel is that colour, 0 elsewhere: no channel differs from it.
        difference = ImageChops.difference(self.image, Image.new("RGB", self.image.size, colour))
        red, green, blue = difference.split()
        return ImageChops.lighter(ImageChops.lighter(red, green), blue).point(lambda value: 255 if value == 0 else 0)

    def edge(self, red, green, blue, length):
        mask = self._mask((red, green, blue))
        found = mask.getbbox()  # the box round every pixel of that colour
        if found is None:
            return None
        left, top, right, bottom = found
        # Turned on its side, each column of the box is a row of bytes.
        columns = mask.crop(found).transpose(Image.Transpose.TRANSPOSE).tobytes()
        height, run = bottom - top, b"\xff" * length
        for x in range(right - left):
            start = columns.find(run, x * height, (x + 1) * height)
            if start >= 0:
                return left + x, top + start - x * height
        return None

    def doubled(self, left, top, width, height):
        pixels = self.image.load()
        return all(pixels[x, y] == pixels[x - x % 2, y - y % 2]
                   for y in range(top, top + height) for x in range(left, left + width))

    def region(self, left, top, width, height):
        return self.image.crop((left, top, left + width, top + height))

    def contrast(self, left, top, width, height):
        # Row by row, as a button's face is shaded from top to bottom: the commonest
        # colour of a row is what lies behind the strokes that cross it.
        best = None
        for y in range(top, top + height):
            pixels = list(self.region(left, y, width, 1).getdata())
            background = collections.Counter(pixels).most_common(1)[0][0]
            text = max(set(pixels), key=lambda colour: contrast_ratio(colour, background))
            found = contrast_ratio(text, background), background, text
            best = found if best is None or found[0] > best[0] else best
        return best

    def digest(self, left, top, width, height):
        return hashlib.sha256(self.region(left, top, width, height).tobytes()).hexdigest()

    def png(self, path):
        self.image.save(path, format="PNG")


def contrast_ratio(a, b):
    """The contrast of two colours by their relative luminance, as the web's accessibility
    guidelines measure it: 1 (the same) to 21 (black on white)."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in colour]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def numbers(values, size):
    """The numbers of a query, taken size at a time."""
    found = list(map(int, values))
    if not found or len(found) % size:
        raise SystemExit(__doc__)
    return [found[i:i + size] for i in range(0, len(found), size)]


def answer(screen, query, arguments):
    """The lines that answer one query, or None where edge finds nothing."""
    if query == "png":
        if len(arguments) != 1:
            raise SystemExit(__doc__)
        screen.png(arguments[0])
        return []
    if query == "colours":
        return [" ".join(map(str, screen.colour(*numbers(point.split(","), 2)[0]))) for point in arguments]
    if query == "contrast":
        return [f"{ratio:.2f} {','.join(map(str, background))} {','.join(map(str, text))}"
                for ratio, background, text in (screen.contrast(*rectangle) for rectangle in numbers(arguments, 4))]
    only = numbers(arguments, 4)  # digest and doubled: X Y W H; edge: R G B N
    if len(only) != 1:
        raise SystemExit(__doc__)
    found = getattr(screen, query)(*only[0])
    if query == "digest":
        return [found]
    if query == "doubled":
        return ["yes" if found else "no"]
    return None if found is None else [" ".join(map(str, found))]


QUERIES = ("colours", "contrast", "digest", "doubled", "edge", "png")


def main(arguments):
    if not arguments or arguments[0] not in QUERIES:
        raise SystemExit(__doc__)
    queries = []
    for argument in arguments:
        if argument in QUERIES:
            queries.append((argument, []))
        else:
            queries[-1][1].append(argument)
    screen = Screen()
    for query, values in queries:
        lines = answer(screen, query, values)
        if lines is None:
            raise SystemExit(1)
        for line in lines:
            print(line, flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
