"""Finds the longest run of a text's characters that a running program holds, in each
form in which the program or Qt may hold it: its 8-bit codes (the text is ASCII),
UTF-16 (a QString), UTF-32 (shaping buffers), an edit box's undo history (one 16-byte
command per character, the character at its third byte; typed characters in their
order, a removed selection in reverse), and the glyph numbers of the window's faces,
16-bit (the font's own) and 32-bit (a text layout's glyph arrays).

Reads the program's writable and anonymous memory through /proc/PID/mem, which writes
nothing to disk; a program's read-only mappings (code, fonts) cannot hold what it
was given. Refuses (Unreadable) a program whose memory is not all its own: one run by a
sanitizer, whose shadow memory spans terabytes, or one with more than MAX_BYTES to
read. A run shorter than the block it is found by (BLOCK characters) may go unseen, so
0 stands for anything shorter than that: every run of 2 * BLOCK - 1 or more is found.
"""
import re

BLOCK = 5  # every run of 2 * BLOCK - 1 characters or more holds an aligned block
MAX_BYTES = 2 << 30
SANITIZERS = re.compile(r"lib(asan|tsan|msan|hwasan|lsan)[.-]")


class Unreadable(Exception):
    """The program's memory is not to be read whole."""


class Form:
    """A form: each character as `width` bytes at every `stride` bytes, from `value`."""

    def __init__(self, name, width, stride, value, reverse=False):
        self.name, self.width, self.stride, self.value, self.reverse = name, width, stride, value, reverse

    def encode(self, character):
        return self.value(character).to_bytes(self.width, "little")

    def block_pattern(self, characters):
        gap = self.stride - self.width
        parts = [re.escape(self.encode(c)) for c in characters]
        if gap == 0:
            return re.compile(b"".join(parts))
        return re.compile((b"(?s:.{%d})" % gap).join(parts))


def glyph_numbers(path):
    from fontTools.ttLib import TTFont  # only where a face is named

    font = TTFont(path, lazy=True)
    cmap = font.getBestCmap()
    return lambda character: font.getGlyphID(cmap[ord(character)])


def forms(fonts):
    found = [
        Form("8-bit", 1, 1, ord),
        Form("UTF-16", 2, 2, ord),
        Form("UTF-32", 4, 4, ord),
        Form("undo commands", 2, 16, ord),
        Form("undo commands reversed", 2, 16, ord, reverse=True),
    ]
    for number, path in enumerate(fonts, 1):
        glyph = glyph_numbers(path)
        found += [Form(f"glyphs{number} 16-bit", 2, 2, glyph), Form(f"glyphs{number} 32-bit", 4, 4, glyph)]
    return found


def regions(pid):
    """The program's memory that it may have written, as (start, end)."""
    with open(f"/proc/{pid}/maps") as maps:
        lines = maps.read().splitlines()
    kept = []
    for line in lines:
        fields = line.split(maxsplit=5)
        path = fields[5] if len(fields) > 5 else ""
        if SANITIZERS.search(path):
            raise Unreadable(f"the program runs a sanitizer ({path}), whose shadow memory is not to be read")
        perms = fields[1]
        if perms[0] != "r" or path in ("[vvar]", "[vsyscall]"):
            continue
        if "w" in perms or not path or path.startswith("["):
            start, end = (int(address, 16) for address in fields[0].split("-"))
            kept.append((start, end))
    total = sum(end - start for start, end in kept)
    if total > MAX_BYTES:
        raise Unreadable(f"{total} bytes to read, over the {MAX_BYTES} this reads")
    return kept


def read_memory(pid):
    chunks = []
    with open(f"/proc/{pid}/mem", "rb", buffering=0) as memory:
        for start, end in regions(pid):
            memory.seek(start)
            try:
                chunks.append(memory.read(end - start))
            except OSError:  # a mapping that went since the list was read
                pass
    return chunks


def longest_run(chunks, text, form):
    characters = text[::-1] if form.reverse else text
    expected = [form.encode(c) for c in characters]
    longest = 0
    for block in range(0, len(characters) - BLOCK + 1, BLOCK):
        pattern = form.block_pattern(characters[block : block + BLOCK])
        for chunk in chunks:
            for hit in pattern.finditer(chunk):
                at = hit.start()
                after = BLOCK
                while block + after < len(characters):
                    place = at + after * form.stride
                    if chunk[place : place + form.width] != expected[block + after]:
                        break
                    after += 1
                before = 0
                while block - before > 0:
                    place = at - (before + 1) * form.stride
                    if place < 0 or chunk[place : place + form.width] != expected[block - before - 1]:
                        break
                    before += 1
                longest = max(longest, before + after)
    return longest


def longest_runs(pid, text, fonts=()):
    """The longest run of `text` that the program `pid` holds, by form."""
    chunks = read_memory(pid)
    return {form.name: longest_run(chunks, text, form) for form in forms(fonts)}
