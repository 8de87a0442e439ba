#!/usr/bin/env python3
"""Shows the screens as a caller would see them and checks the door's fields on them.

    python3 share/art/preview.py [--check] [--values|--bare] [lot4.dat ...]

Each screen is rendered by tmux in an 80 x 25 pane from the bytes the door would send:
the clear, the screen file's lines joined without line ends, the console's line end, then
the door's values at their rows and columns in their colours. --check renders every file
twice (bare and with values) and fails when a field cell is drawn on, a value is not where
it belongs, or the art touches rows 22 to 25.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep share/ free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art  # noqa: E402
from canvas import ESC, sgr  # noqa: E402

SHARE = make_art.SHARE
PROMPTS = {"enter": " Press <ENTER> to Continue ",
           "enter_or_exit": " Press <ENTER> to Continue or <E> to Exit "}
LBULL = b"\r\n\r\nThere were no PRIZE WINNINGS tickets drawn last night. Pick\r\n" \
        b"your ticket numbers again today and maybe you'll be a winner\r\n" \
        b"in tonight's drawing!\r\n"
STATUS = ["Openning data file(s)....", "Generating the winning numbers....",
          "Winning numbers generated!", "Checking LOTTO tickets for winner(s)....",
          "Total winning tickets: 3 ", "Maintenance complete....updating statistics....",
          "Generating bulletins....", "No tickets purchased today!"]


def display(row, col, text, fg, bg=0):
    return f"{ESC}[{row};{col}f{sgr(fg, bg)}{text}{ESC}[0m".encode("cp437")


def door_stream(cv, with_values):
    data = open(os.path.join(SHARE, cv.name), "rb").read()
    joined = b"".join(data.split(b"\r\n"))
    out = f"{ESC}[1;37;40m{ESC}[2J{ESC}[1;1H".encode() + joined + b"\r\n"
    if with_values:
        for row, col, width, fg, bg, sample in cv.fields:
            if width:
                out += display(row, col, " " * width, fg, bg)
            out += display(row, col, sample, fg, bg)
        if cv.prompt:
            text = PROMPTS[cv.prompt]
            out += display(23, (80 - len(text)) // 2, text, 12)
    return out


def nightly_stream(with_values):
    out = f"{ESC}[0;37;40m{ESC}[2J{ESC}[1;1H".encode()
    out += open(os.path.join(SHARE, "lottom1.dat"), "rb").read()
    if with_values:
        for n, text in enumerate(STATUS[:7], start=10):
            out += display(n, 2, text, 14, 3) + b"\r\n"
    return out


def bulletin_stream(name):
    return f"{ESC}[0m{ESC}[2J{ESC}[1;1H".encode() + open(os.path.join(SHARE, name), "rb").read() + LBULL


def render(stream):
    """Returns (rows of (char, bg) cells, plain lines, cursor row) as tmux shows them."""
    utf8 = subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], input=stream,
                          capture_output=True, check=True).stdout
    with tempfile.TemporaryDirectory() as tmp:
        screen = os.path.join(tmp, "screen")
        conf = os.path.join(tmp, "tmux.conf")
        open(screen, "wb").write(utf8)
        open(conf, "w").write("set -g status off\n")
        sock = os.path.join(tmp, "sock")
        tmux = ["tmux", "-u", "-S", sock, "-f", conf]
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25",
                               f"stty -onlcr; sleep 0.3; cat {screen}; sleep 30"], check=True,
                       env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
        time.sleep(1.0)
        styled = subprocess.run(tmux + ["capture-pane", "-p", "-e", "-N", "-S", "0", "-E", "24"],
                                capture_output=True, check=True, text=True).stdout
        cursor = subprocess.run(tmux + ["display", "-p", "#{cursor_y}"],
                                capture_output=True, check=True, text=True).stdout
        subprocess.run(tmux + ["kill-server"], check=False)
    cells, bg = [], 0
    for line in styled.split("\n")[:25]:
        row, bg = parse_line(line, bg)
        cells.append(row)
    cells += [[] for _ in range(25 - len(cells))]
    plain = ["".join(ch for ch, _ in row).rstrip() for row in cells]
    return cells, plain, int(cursor) + 1


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_line(line, bg):
    """Splits one captured line into (char, background) cells; 0 is black or default.
    tmux carries the attributes over from the line before."""
    cells, pos = [], 0
    for m in list(SGR.finditer(line)) + [None]:
        end = m.start() if m else len(line)
        cells += [(ch, bg) for ch in line[pos:end]]
        if m is None:
            break
        pos = m.end()
        params = [int(p) if p else 0 for p in m.group(1).split(";")]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0 or p == 49:
                bg = 0
            elif 40 <= p <= 47:
                bg = p - 40
            elif 100 <= p <= 107:
                bg = p - 100
            elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                if p == 48:
                    bg = params[i + 2] % 8
                i += 2
            i += 1
    return cells, bg


def cell(cells, row, col):
    line = cells[row - 1]
    return line[col - 1] if col - 1 < len(line) else (" ", 0)


def show(title, plain):
    print(f"--- {title}")
    print("    " + "".join(str(c // 10 % 10) if c % 10 == 0 else " " for c in range(1, 81)))
    print("    " + "".join(str(c % 10) for c in range(1, 81)))
    for r, line in enumerate(plain, start=1):
        print(f"{r:>2}  {line}")


def check_door(cv):
    problems = []
    bare, plain, cursor = render(door_stream(cv, False))
    for (row, col), why in sorted(cv.reserved.items()):
        if cell(bare, row, col) != (" ", 0):
            problems.append(f"{cv.name}: {why} cell {row},{col} shows {cell(bare, row, col)}")
    if cursor >= 23:
        problems.append(f"{cv.name}: the cursor ends on row {cursor}")
    lines = open(os.path.join(SHARE, cv.name), "rb").read().split(b"\r\n")[:-1]
    if len(lines) > 22:
        problems.append(f"{cv.name}: {len(lines)} lines")
    shown, plain_values, _ = render(door_stream(cv, True))
    for row, col, width, fg, bg, sample in cv.fields:
        got = plain_values[row - 1][col - 1:col - 1 + len(sample)]
        if got != sample.rstrip()[:len(got)] or len(got) < len(sample.rstrip()):
            problems.append(f"{cv.name}: value {sample!r} at {row},{col} shows {got!r}")
    for r in (24, 25):
        if plain[r - 1]:
            problems.append(f"{cv.name}: row {r} is drawn on")
    return problems, plain, plain_values


def check_nightly():
    cv, rows = make_art.nightly()
    problems = []
    bare, plain, _ = render(nightly_stream(False))
    for (row, col), why in sorted(cv.reserved.items()):
        if cell(bare, row, col) != (" ", 0):
            problems.append(f"lottom1.dat: {why} cell {row},{col} shows {cell(bare, row, col)}")
    if rows > 23:
        problems.append(f"lottom1.dat: {rows} lines")
    _, plain_values, _ = render(nightly_stream(True))
    return problems, plain, plain_values


def main(argv):
    check = "--check" in argv
    values = "--bare" not in argv
    names = [a for a in argv if not a.startswith("--")]
    problems = []
    for cv in make_art.door_screens():
        if names and cv.name not in names:
            continue
        found, bare, shown = check_door(cv)
        problems += found
        if not check:
            show(cv.name, shown if values else bare)
    if not names or "lottom1.dat" in names:
        found, bare, shown = check_nightly()
        problems += found
        if not check:
            show("lottom1.dat", shown if values else bare)
    for name in ("lottoc.dat", "lottom.dat"):
        if not check and (not names or name in names):
            show(name, render(bulletin_stream(name))[1])
    for p in problems:
        print("PROBLEM:", p)
    if check:
        print("all fields clear and in place" if not problems else f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
