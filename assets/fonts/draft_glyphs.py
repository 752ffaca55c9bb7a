#!/usr/bin/python3
"""One-off draft of the font sources (ascii.txt, initial.txt, medial.txt, final.txt).

This wrote the first version of the glyph files; they were then checked and mended by hand, and the
committed .txt files are the source of truth. Running it again overwrites the hand work, so it writes into
the directory given as its argument (default: draft/ beside this script).

- ASCII 21h..7Fh comes from the console font FullGreek-VGA16.psf.gz of Debian's console-setup-linux
  (MIT/X11-style licence, see README.md): the glyphs for U+0021..U+007E and the house U+2302 for 7Fh.
- The jamo are drawn here from strokes (bars, posts, diagonals and rings) into the boxes of each glyph set.
"""
import gzip
import os
import sys

W = 16
INITIALS = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
VOWELS = "ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"
FINALS = "ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁ_ㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ"
CLUSTERS = {"ㄲ": "ㄱㄱ", "ㄸ": "ㄷㄷ", "ㅃ": "ㅂㅂ", "ㅆ": "ㅅㅅ", "ㅉ": "ㅈㅈ", "ㄳ": "ㄱㅅ", "ㄵ": "ㄴㅈ",
            "ㄶ": "ㄴㅎ", "ㄺ": "ㄹㄱ", "ㄻ": "ㄹㅁ", "ㄼ": "ㄹㅂ", "ㄽ": "ㄹㅅ", "ㄾ": "ㄹㅌ", "ㄿ": "ㄹㅍ",
            "ㅀ": "ㄹㅎ", "ㅄ": "ㅂㅅ"}


class Glyph:
    def __init__(self, width=W):
        self.width = width
        self.px = [[False] * width for _ in range(16)]

    def dot(self, x, y):
        self.px[y][x] = True

    def h(self, y, x0, x1):
        for x in range(x0, x1 + 1):
            self.dot(x, y)

    def v(self, x, y0, y1):
        for y in range(y0, y1 + 1):
            self.dot(x, y)

    def line(self, x0, y0, x1, y1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def ring(self, x0, y0, x1, y1):
        r = 2 if min(x1 - x0, y1 - y0) >= 6 else 1
        self.h(y0, x0 + r, x1 - r)
        self.h(y1, x0 + r, x1 - r)
        self.v(x0, y0 + r, y1 - r)
        self.v(x1, y0 + r, y1 - r)
        if r == 2:
            for x, y in ((x0 + 1, y0 + 1), (x1 - 1, y0 + 1), (x0 + 1, y1 - 1), (x1 - 1, y1 - 1)):
                self.dot(x, y)

    def rows(self):
        return ["".join("#" if p else "." for p in row) for row in self.px]


def siot(g, x0, y0, x1, y1):
    w = x1 - x0 + 1
    left, right = x0 + (w - 1) // 2, x0 + w // 2
    g.line(left, y0, x0, y1)
    g.line(right, y0, x1, y1)


def consonant(g, c, x0, y0, x1, y1):
    """Draws consonant c into the inclusive box."""
    if c in CLUSTERS:
        w = x1 - x0 + 1
        half = (w - 1) // 2
        a, b = CLUSTERS[c]
        consonant(g, a, x0, y0, x0 + half - 1, y1)
        consonant(g, b, x1 - half + 1, y0, x1, y1)
        return
    h = y1 - y0 + 1
    mid = y0 + (h - 1) // 2
    cl, cr = x0 + (x1 - x0) // 2, x0 + (x1 - x0 + 1) // 2
    if c == "ㄱ":
        g.h(y0, x0, x1); g.v(x1, y0, y1)
    elif c == "ㄴ":
        g.v(x0, y0, y1); g.h(y1, x0, x1)
    elif c == "ㄷ":
        g.h(y0, x0, x1); g.v(x0, y0, y1); g.h(y1, x0, x1)
    elif c == "ㄹ":
        g.h(y0, x0, x1); g.v(x1, y0, mid); g.h(mid, x0, x1); g.v(x0, mid, y1); g.h(y1, x0, x1)
    elif c == "ㅁ":
        g.h(y0, x0, x1); g.h(y1, x0, x1); g.v(x0, y0, y1); g.v(x1, y0, y1)
    elif c == "ㅂ":
        g.v(x0, y0, y1); g.v(x1, y0, y1); g.h(mid, x0, x1); g.h(y1, x0, x1)
    elif c == "ㅅ":
        siot(g, x0, y0, x1, y1)
    elif c == "ㅇ":
        g.ring(x0, y0, x1, y1)
    elif c == "ㅈ":
        g.h(y0, x0, x1); siot(g, x0, y0 + 1, x1, y1)
    elif c == "ㅊ":
        g.h(y0, cl, cr); g.h(y0 + 1, x0, x1); siot(g, x0, y0 + 2, x1, y1)
    elif c == "ㅋ":
        g.h(y0, x0, x1); g.v(x1, y0, y1); g.h(y0 + h // 2, x0, x1)
    elif c == "ㅌ":
        g.h(y0, x0, x1); g.h(mid, x0, x1); g.h(y1, x0, x1); g.v(x0, y0, y1)
    elif c == "ㅍ":
        g.h(y0, x0, x1); g.h(y1, x0, x1)
        inset = max(1, (x1 - x0 + 1) // 4)
        g.v(x0 + inset, y0, y1); g.v(x1 - inset, y0, y1)
    elif c == "ㅎ" and h >= 10:
        # Tall: a two-row tick, the bar, a gap, then a round ring.
        g.v(cl, y0, y0 + 1); g.h(y0 + 2, x0, x1); g.ring(x0, y0 + 4, x1, y1)
    elif c == "ㅎ":
        g.h(y0, cl, cr); g.h(y0 + 1, x0, x1); g.ring(x0 + 1, y0 + 2, x1 - 1, y1)
    else:
        raise ValueError(c)


TALL = "ㄹㅊㅌㅎ"
# Initial boxes (x0, y0, x1, y1) per set; sets 4 and 5 are one row taller for the letters that need it.
INITIAL_BOX = [(0, 2, 8, 12), (2, 2, 12, 8), (0, 2, 8, 8), (0, 1, 8, 7), (2, 1, 12, 4), (0, 1, 8, 4)]


def initial_glyph(s, c):
    g = Glyph()
    x0, y0, x1, y1 = INITIAL_BOX[s]
    if s >= 4 and c in TALL:
        y1 += 1
    consonant(g, c, x0, y0, x1, y1)
    return g


def vertical(g, v, top, bottom, tick_rows):
    """The right-hand part of a vowel: ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅣ."""
    if v == "ㅏ":
        g.v(11, top, bottom); [g.h(r, 12, 13) for r in tick_rows[:1]]
    elif v == "ㅑ":
        g.v(11, top, bottom); [g.h(r, 12, 13) for r in tick_rows[1:]]
    elif v == "ㅐ":
        g.v(10, top, bottom); g.v(14, top, bottom); [g.h(r, 11, 12) for r in tick_rows[:1]]
    elif v == "ㅒ":
        g.v(10, top, bottom); g.v(14, top, bottom); [g.h(r, 11, 12) for r in tick_rows[1:]]
    elif v == "ㅓ":
        g.v(12, top, bottom); [g.h(r, 10, 11) for r in tick_rows[:1]]
    elif v == "ㅕ":
        g.v(12, top, bottom); [g.h(r, 10, 11) for r in tick_rows[1:]]
    elif v == "ㅔ":
        g.v(12, top, bottom); g.v(14, top, bottom); [g.h(r, 10, 11) for r in tick_rows[:1]]
    elif v == "ㅖ":
        g.v(12, top, bottom); g.v(14, top, bottom); [g.h(r, 10, 11) for r in tick_rows[1:]]
    elif v == "ㅣ":
        g.v(11, top, bottom)
    else:
        raise ValueError(v)


def horizontal(g, v, x0, x1, bar_up, bar_down, bottom):
    """The lower part of a vowel: ㅗ ㅛ ㅜ ㅠ ㅡ (bar_up: the bar of ㅗ ㅛ ㅡ, bar_down: of ㅜ ㅠ)."""
    c = (x0 + x1) // 2
    q1, q2 = x0 + (x1 - x0) // 4 + 1, x1 - (x1 - x0) // 4 - 1
    if v == "ㅗ":
        g.h(bar_up, x0, x1); g.v(c, bar_down, bar_up - 1)
    elif v == "ㅛ":
        g.h(bar_up, x0, x1); g.v(q1, bar_down, bar_up - 1); g.v(q2, bar_down, bar_up - 1)
    elif v == "ㅜ":
        g.h(bar_down, x0, x1); g.v(c, bar_down + 1, bottom)
    elif v == "ㅠ":
        g.h(bar_down, x0, x1); g.v(q1, bar_down + 1, bottom); g.v(q2, bar_down + 1, bottom)
    elif v == "ㅡ":
        g.h(bar_up, x0, x1)
    else:
        raise ValueError(v)


COMPOUND = {"ㅘ": ("ㅗ", "ㅏ"), "ㅙ": ("ㅗ", "ㅐ"), "ㅚ": ("ㅗ", "ㅣ"), "ㅝ": ("ㅜ", "ㅓ"), "ㅞ": ("ㅜ", "ㅔ"),
            "ㅟ": ("ㅜ", "ㅣ"), "ㅢ": ("ㅡ", "ㅣ")}


def medial_glyph(s, v):
    g = Glyph()
    if s == 0:
        top, bottom, ticks = 1, 13, [7, 5, 9]
        bar_up, bar_down, low = 12, 10, 13
    else:
        top, bottom, ticks = 1, 7, [4, 3, 5]
        bar_up, bar_down, low = 7, 6, 7
    if v in COMPOUND:
        lower, right = COMPOUND[v]
        vertical(g, right, top, bottom, ticks)
        end = 8 if right in "ㅐㅔ" else 9
        horizontal(g, lower, 1, end, bar_up, bar_down, low)
        if lower == "ㅡ":
            g.px = [[False] * W for _ in range(16)]
            vertical(g, right, top, bottom, ticks)
            g.h(bar_up - (1 if s == 0 else 0), 1, 9)
    elif v in "ㅗㅛㅜㅠㅡ":
        horizontal(g, v, 1, 14, bar_up, bar_down, low)
        if v == "ㅡ" and s == 0:
            g.px = [[False] * W for _ in range(16)]
            g.h(11, 1, 14)
    else:
        vertical(g, v, top, bottom, ticks)
    return g


def final_glyph(c):
    g = Glyph()
    if c == "_":
        return g
    if c in CLUSTERS:
        a, b = CLUSTERS[c]
        consonant(g, a, 1, 9, 6, 13)
        consonant(g, b, 9, 9, 14, 13)
    else:
        consonant(g, c, 3, 9, 12, 13)
    return g


def psf_ascii(path):
    data = gzip.open(path).read()
    assert data[0:2] == b"\x36\x04"
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    table = data[4 + count * height:]
    by_char = {}
    pos = 0
    for i in range(count):
        while True:
            u = table[pos] | table[pos + 1] << 8
            pos += 2
            if u == 0xFFFF:
                break
            if u != 0xFFFE:
                by_char.setdefault(u, glyphs[i])
    result = []
    for code in range(0x21, 0x80):
        bits = by_char[code if code < 0x7F else 0x2302]
        g = Glyph(8)
        for y, byte in enumerate(bits):
            for x in range(8):
                if byte & (0x80 >> x):
                    g.dot(x, y)
        result.append(g)
    return result


def write(path, header, entries):
    with open(path, "w", encoding="utf-8") as f:
        f.write(header)
        for label, g in entries:
            f.write(f"\n: {label}\n")
            f.write("\n".join(g.rows()) + "\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "draft")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "initial.txt"), "; initial consonants: 6 sets x 19 glyphs, 16 x 16\n",
          [(f"{s} {c}", initial_glyph(s, c)) for s in range(6) for c in INITIALS])
    write(os.path.join(out, "medial.txt"), "; vowels: 2 sets x 21 glyphs, 16 x 16\n",
          [(f"{s} {v}", medial_glyph(s, v)) for s in range(2) for v in VOWELS])
    write(os.path.join(out, "final.txt"), "; final consonants: 28 slots, 16 x 16\n",
          [((c if c != "_" else "(blank)"), final_glyph(c)) for c in FINALS])
    ascii_glyphs = psf_ascii("/usr/share/consolefonts/FullGreek-VGA16.psf.gz")
    write(os.path.join(out, "ascii.txt"), "; ASCII 21h..7Fh: 95 glyphs, 8 x 16\n",
          [(f"{0x21 + i:02X} {chr(0x21 + i) if 0x21 + i < 0x7F else 'house'}", g) for i, g in enumerate(ascii_glyphs)])


if __name__ == "__main__":
    main()
