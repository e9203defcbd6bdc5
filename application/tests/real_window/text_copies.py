#!/usr/bin/env python3
"""Counts the whole copies of a text in a core file, for test_no_plaintext_left.py, in
each form in which the program or Qt may hold it: its 8-bit codes (the text is ASCII),
UTF-16 (a QString), UTF-32 (shaping buffers) and an edit box's undo history, which keeps
one 16-byte command per typed character with the character at its third byte.

    text_copies.py CORE TEXT

Prints one line: "8-bit N, UTF-16 N, UTF-32 N, undo commands N".
"""
import mmap
import re
import sys


def undo_commands(text):
    # A command: its type in the first bytes, the character (UTF-16), then three ints.
    record = b"".join(b"(?s:..)" + re.escape(c.encode("utf-16-le")) + b"(?s:.{12})" for c in text)
    return re.compile(record)


def copies(core, text):
    """The count of each form of `text` in the core file `core`, by form."""
    # Mapped, not read: a sanitized program's core is larger than the memory at hand.
    with open(core, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as memory:
        forms = {
            "8-bit": re.compile(re.escape(text.encode("latin-1"))),
            "UTF-16": re.compile(re.escape(text.encode("utf-16-le"))),
            "UTF-32": re.compile(re.escape(text.encode("utf-32-le"))),
            "undo commands": undo_commands(text),
        }
        return {name: len(pattern.findall(memory)) for name, pattern in forms.items()}


def main():
    core, text = sys.argv[1], sys.argv[2]
    print(", ".join(f"{name} {count}" for name, count in copies(core, text).items()))


if __name__ == "__main__":
    main()
