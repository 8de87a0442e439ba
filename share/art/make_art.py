#!/usr/bin/env python3
"""Builds the default screens and sample configuration of Q&Z Lotto! into share/.

    python3 share/art/make_art.py        # rewrite every file
    python3 share/art/preview.py --check # render them in tmux and check the fields

Door screens (lot1.dat .. lot10.dat) place every row themselves with ESC[row;colH, because
the door joins a screen's lines without line ends and sends them as one block. Cells where
the door writes a value are reserved on the canvas and stay blank on black.
"""

import os
import sys

sys.dont_write_bytecode = True  # keep share/ free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import Canvas, encode_lines, encode_positioned  # noqa: E402

SHARE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Colours (PC text colours).
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)

# 5-pixel-high glyphs of the logo, '#' set.
GLYPHS = {
    "Q": [".###.", "#...#", "#...#", "#..#.", ".##.#"],
    "&": [".#...", "#.#..", ".#..#", "#.##.", ".##.#"],
    "Z": ["#####", "...#.", "..#..", ".#...", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", ".###."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "!": ["##", "##", "##", "..", "##"],
}


def bitmap(word, top_margin=0):
    rows = [""] * 5
    for i, ch in enumerate(word):
        for r in range(5):
            rows[r] += ("." if i else "") + GLYPHS[ch][r]
    blank = "." * len(rows[0])
    return [blank] * top_margin + rows


# --- pieces shared by the screens ------------------------------------------------------

def band(cv, title, width=80):
    """The blue title band with the logo, rows 1 to 4."""
    for r in (1, 2, 3):
        cv.fill(r, 1, width, " ", GREY, BLUE)
    cv.fill(4, 1, width, "▀", BLUE, BLACK)
    cv.pixels(1, 3, bitmap("Q&Z", top_margin=1), LCYAN)
    cv.pixels(1, 24, bitmap("LOTTO!", top_margin=1), YELLOW)
    cv.right(2, width - 2, title, WHITE, BLUE)


def door_screen(name, title):
    cv = Canvas(name)
    band(cv, title)
    cv.reserve(22, 1, 80, "the row of the hidden key prompt")
    cv.reserve(23, 1, 80, "the row of the Press ENTER prompt")
    cv.prompt = None
    return cv


def rich(cv, row, col, text, fg=GREY, hi=WHITE):
    """Writes text in which {...} stretches are highlighted."""
    c = col
    colour = fg
    for part in text.replace("}", "{").split("{"):
        cv.put(row, c, part, colour)
        c += len(part)
        colour = hi if colour == fg else fg


def keycap(cv, row, col, key, fg=WHITE, cap=CYAN):
    """A key letter as a little rounded cap: three cells."""
    cv.put(row, col, "▐", cap)
    cv.put(row, col + 1, key, fg, cap)
    cv.put(row, col + 2, "▌", cap)


def heading(cv, row, col, text):
    cv.put(row, col, text, YELLOW)
    start = col + len(text) + 1
    cv.fill(row, start, 78 - start + 1, "─", BROWN)


# --- the door's screens ----------------------------------------------------------------

def opening():
    cv = door_screen("lot1.dat", "WELCOME")
    cv.prompt = "enter"
    cv.centre(6, "Welcome to Q&Z Lotto!", YELLOW)
    cv.centre(7, "the daily lotto game of this board", GREY)
    rich(cv, 9, 12, "Buy your tickets today: {ten numbers} each. Tonight {six} are drawn,", GREY)
    rich(cv, 10, 12, "and a ticket that matches {4}, {5} or {6} of them wins a prize!", GREY)

    cv.box(11, 10, 21, 72, CYAN, style="double", title="THE GAME SO FAR", title_fg=LCYAN)
    cv.leader(13, 14, "Visits to the game", 55, WHITE)
    cv.field(13, 57, 11, BROWN, BLACK, " 42", "the visits total")
    cv.put(14, 16, "callers who came to play, this visit included", CYAN)
    cv.leader(16, 14, "Tickets sold", 58, WHITE)
    cv.field(16, 60, 11, BROWN, BLACK, " 187", "the tickets total")
    cv.put(17, 16, "tickets bought by every player since the start", CYAN)
    cv.leader(20, 14, "Big winners (4 to 6 matches)", 56, WHITE)
    cv.field(20, 58, 11, BROWN, BLACK, " 3", "the big winners total")
    return cv


def already_played():
    cv = door_screen("lot2.dat", "SEE YOU TOMORROW")
    cv.prompt = "enter"
    # A crescent moon between a few stars.
    moon = []
    for y in range(16):
        line = ""
        for x in range(16):
            inside = (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.2 ** 2
            bite = (x - 11.0) ** 2 + (y - 5.5) ** 2 <= 6.0 ** 2
            line += "#" if inside and not bite else "."
        moon.append(line)
    cv.pixels(7, 8, moon, YELLOW)
    for row, col, ch, fg in [(6, 3, "·", GREY), (6, 21, "*", WHITE), (8, 25, "·", DARK),
                             (10, 3, "∙", WHITE), (12, 24, "+", GREY), (15, 5, "·", DARK),
                             (16, 20, "*", GREY), (18, 10, "∙", WHITE), (19, 25, "·", GREY),
                             (20, 3, "+", DARK), (17, 27, "·", WHITE)]:
        cv.put(row, col, ch, fg)

    cv.put(7, 32, "You have already played today!", YELLOW)
    cv.fill(8, 32, 30, "─", BROWN)
    cv.put(10, 32, "Each caller may enter the lotto once a day.", GREY)
    cv.put(11, 32, "Tickets you bought are in tonight's draw.", GREY)
    rich(cv, 13, 32, "Tonight {six numbers} will be drawn. Come back", GREY)
    cv.put(14, 32, "tomorrow to see whether your tickets won,", GREY)
    cv.put(15, 32, "and to buy new ones for the next drawing!", GREY)
    cv.put(18, 32, "Good luck, and sleep well.", LCYAN)
    return cv


def results():
    cv = door_screen("lot3.dat", "LAST NIGHT'S DRAW")
    cv.centre(6, "The numbers drawn last night", YELLOW)
    cv.centre(7, "in the order they came out of the drum", GREY)

    cv.put(10, 2, "Winning numbers", WHITE)
    rings = [LBLUE, LGREEN, LCYAN, LMAGENTA, YELLOW, WHITE]
    samples = [" 40", " 3", " 17", " 22", " 9", " 35"]
    for i, col in enumerate((19, 26, 33, 40, 47, 54)):
        ring = rings[i]
        # A blank inside the right border: a two-digit number must not touch it.
        cv.fill(9, col - 1, 6, "▄", ring)
        cv.put(10, col - 1, "█", ring)
        cv.put(10, col + 4, "█", ring)
        cv.fill(11, col - 1, 6, "▀", ring)
        cv.field(10, col, 3, LRED, BLACK, samples[i], f"winning number {i + 1}")
        cv.reserve(10, col + 3, 1, f"the blank after winning number {i + 1}")

    counts = [" 12", " 9", " 5", " 2", " 1", " 0", " 0"]
    for m in range(7):
        row = 12 + m
        label = f"Tickets matching {m} number{'' if m == 1 else 's'}"
        cv.leader(row, 18, label, 49, WHITE if m >= 4 else GREY)
        cv.field(row, 51, 6, LRED, BLACK, counts[m], f"the count of {m} matches")
    cv.put(16, 58, "« prize", YELLOW)
    cv.put(17, 58, "« prize", YELLOW)
    cv.put(18, 58, "« jackpot!", YELLOW)
    cv.centred_field(20, WHITE, "Would you like to see a list of winners? <Y/N>", "the list question")
    cv.centre(21, "the list names every ticket that matched 1 to 6 numbers", CYAN)
    return cv


def menu():
    cv = door_screen("lot4.dat", "MAIN MENU")
    keys = [
        (5, 5, "P", "Pick your own ten numbers"), (5, 43, "V", "View last night's results"),
        (6, 5, "C", "Computer quick pick"), (6, 43, "W", "Winners of the past week"),
        (7, 5, "S", "See the prizes on offer"), (7, 43, "H", "Help: how to play"),
        (8, 5, "R", "Redraw this screen"), (8, 43, "Q", "Quit back to the BBS"),
    ]
    for row, col, key, what in keys:
        keycap(cv, row, col, key)
        cv.put(row, col + 4, what, GREY)
    cv.fill(9, 3, 76, "─", DARK)

    # Three values in white on light grey, each five cells, framed by half blocks.
    for row, label, col, sample, why in [
            (10, "Numbers run from 1 to", 47, " 49", "the high number"),
            (11, "Tickets you may buy each day", 60, " 5", "the allowance"),
            (12, "Tickets left today", 37, " 4", "the tickets left")]:
        cv.leader(row, 5, label, col - 3, LCYAN)
        cv.put(row, col - 1, "▐", GREY)
        cv.field(row, col, 5, WHITE, GREY, sample, why)
        cv.put(row, col + 5, "▌", GREY)
    cv.put(12, 45, "P and C work while any are left", DARK)
    cv.fill(13, 3, 76, "─", DARK)

    # How it works, to the left of the ticket.
    cv.put(14, 2, "HOW IT WORKS", YELLOW)
    for row, text in [(15, "Fill a ticket with P or"), (16, "C, then keep it. Six"),
                      (17, "numbers are drawn each"), (18, "night: match 4, 5 or 6"),
                      (19, "of them to win a prize!")]:
        cv.put(row, 2, text, GREY)
    cv.reserve(20, 13, 5, "a cleared field")
    cv.put(21, 2, "Good luck!", YELLOW)

    # The ticket (two columns of five slots) and the question that keeps it.
    cv.put(14, 28, "┌" + "─" * 29 + "┬" + "─" * 19 + "┐", CYAN)
    cv.centre(14, " YOUR TICKET ", LCYAN, left=28, right=58)
    cv.centre(14, " KEEP IT? ", LCYAN, left=58, right=78)
    cv.put(15, 28, "│", CYAN)
    cv.centre(15, "ten different numbers", GREY, left=29, right=57)
    cv.put(15, 58, "│", CYAN)
    cv.centre(15, "after number 10", GREY, left=59, right=77)
    cv.put(15, 78, "│", CYAN)
    cv.put(16, 28, "├" + "─" * 15 + "┬" + "─" * 13 + "┤", CYAN)
    cv.put(16, 78, "│", CYAN)
    for k in range(1, 11):
        row = 16 + k if k <= 5 else 11 + k
        marker = 37 if k <= 5 else 53
        cv.put(row, marker - 4, f"{k:>2}.", WHITE)
        cv.field(row, marker, 4, GREY, BLACK, f"> {k * 4 + 3}", f"ticket slot {k}")
    for row in range(17, 22):
        for col in (28, 44, 58, 78):
            cv.put(row, col, "│", CYAN)
    cv.put(17, 60, "Keep this ticket?", LCYAN)
    cv.put(19, 60, "Y/N", LGREEN)
    cv.field(19, 64, 2, WHITE, BLACK, ">Y", "the keep-it answer")
    cv.put(20, 60, "N throws it away,", DARK)
    cv.put(21, 60, "other keys buy it", DARK)
    return cv


def prizes():
    cv = door_screen("lot5.dat", "THE PRIZES")
    cv.prompt = "enter"
    cv.centre(6, "What your tickets can win", YELLOW)
    cv.centre(7, "match 4, 5 or 6 of the six numbers drawn tonight", GREY)
    lines = SYSOP_CFG[:6]
    for top, label, fg, ornament in [(9, "MATCH 4 NUMBERS", LCYAN, CYAN),
                                     (13, "MATCH 5 NUMBERS", LGREEN, GREEN),
                                     (17, "MATCH ALL 6 · THE JACKPOT", YELLOW, BROWN)]:
        text = f"  {label}  "
        col = cv.centre(top, text, fg)
        cv.fill(top, col - 14, 14, "═", ornament)
        cv.fill(top, col + len(text), 14, "═", ornament)
        first = (top - 9) // 2
        cv.centred_field(top + 1, WHITE, lines[first], f"prize line {first + 1}")
        cv.centred_field(top + 2, WHITE, lines[first + 1], f"prize line {first + 2}")
    cv.centre(21, "the prizes are offered by your sysop", CYAN)
    return cv


def help_page(n, body):
    cv = door_screen(f"lot{5 + n}.dat", f"HOW TO PLAY  {n}/3")
    cv.prompt = "enter" if n == 3 else "enter_or_exit"
    body(cv)
    return cv


def help_game(cv):
    heading(cv, 6, 3, "THE GAME")
    cv.put(7, 3, "Q&Z Lotto! is a lotto game with a drawing every night. You buy tickets", GREY)
    cv.put(8, 3, "during the day; at night six winning numbers are drawn, and the next", GREY)
    cv.put(9, 3, "day you can see how well your tickets did.", GREY)
    heading(cv, 11, 3, "A TICKET")
    rich(cv, 12, 3, "A ticket holds {ten different numbers}, each from {1} up to the {high number}")
    cv.put(13, 3, "shown on the menu; a number may appear only once on a ticket. Fill in", GREY)
    rich(cv, 14, 3, "the numbers yourself with {P}, or let the computer choose them with {C}.")
    heading(cv, 16, 3, "HOW MANY TICKETS")
    rich(cv, 17, 3, "Each day you may buy up to your {allowance} of tickets (shown on the menu),")
    rich(cv, 18, 3, "and you may enter the game {once a day}. Buy all the tickets you want")
    cv.put(19, 3, "before you quit: once you have left, the game waits for you until", GREY)
    cv.put(20, 3, "tomorrow.", GREY)


def help_drawing(cv):
    heading(cv, 6, 3, "THE DRAWING")
    rich(cv, 7, 3, "Every night {six different winning numbers} are drawn, from 1 up to the")
    cv.put(8, 3, "high number. Then every ticket of the day is checked: how many of its", GREY)
    cv.put(9, 3, "ten numbers are among the six?", GREY)
    heading(cv, 11, 3, "THE PRIZES")
    rich(cv, 12, 3, "Match {4}, {5} or {6} numbers and you win the prize that your sysop offers")
    rich(cv, 13, 3, "for that many matches. Press {S} on the menu to see them. Six matches is")
    cv.put(14, 3, "the jackpot!", GREY)
    heading(cv, 16, 3, "THE RESULTS")
    rich(cv, 17, 3, "The day after, press {V} for last night's numbers and how many tickets")
    cv.put(18, 3, "matched, with a list of every ticket that matched at least one number.", GREY)
    rich(cv, 19, 3, "Press {W} for the prize winners of the last seven nights.")
    col = 23
    for number, bg in [(3, BLUE), (14, GREEN), (15, CYAN), (22, RED), (35, MAGENTA), (41, BROWN)]:
        cv.put(21, col, "▐", bg)
        cv.put(21, col + 1, f"{number:>2}", WHITE, bg)
        cv.put(21, col + 3, "▌", bg)
        col += 6


def help_keys(cv):
    heading(cv, 6, 3, "THE MENU KEYS")
    keys = [
        (8, "P", "Pick your own numbers: type each one, Enter after a single digit;"),
        (9, None, "a wrong or repeated number is simply asked for again."),
        (10, "C", "Computer quick pick: ten different numbers in a moment."),
        (11, "V", "View last night's winning numbers and how many tickets matched."),
        (12, "W", "Winners of the week: the prize winners of the last seven nights."),
        (13, "S", "See the prizes for 4, 5 and 6 matches."),
        (14, "H", "Help: these three pages."),
        (15, "R", "Redraw the menu screen."),
        (16, "Q", "Quit back to the BBS."),
    ]
    for row, key, text in keys:
        if key:
            keycap(cv, row, 4, key)
        cv.put(row, 9, text, GREY)
    heading(cv, 18, 3, "KEEPING A TICKET")
    rich(cv, 19, 3, "When all ten numbers are in, you are asked to keep the ticket: {N} throws")
    rich(cv, 20, 3, "it away, any other key buys it. {P} and {C} work while you have tickets left.")


def week():
    cv = door_screen("lot9.dat", "WINNERS OF THE WEEK")
    cv.centre(6, "The prize winners of the last seven nights", YELLOW)
    cv.centre(7, "every ticket that matched 4, 5 or 6 numbers, newest night first", GREY)
    cv.centred_field(10, WHITE, "Would you like to see a list from the last 7 days? <Y/N>",
                     "the week question")
    shades = [YELLOW, LCYAN, LCYAN, CYAN, CYAN, DARK, DARK]
    for k in range(7):
        left = 3 + 11 * k
        cv.box(12, left, 16, left + 9, shades[k])
        cv.centre(13, str(k + 1), WHITE if k < 3 else GREY, left=left + 1, right=left + 8)
        words = ("last", "night") if k == 0 else ("nights", "ago")
        cv.centre(14, words[0], GREY, left=left + 1, right=left + 8)
        cv.centre(15, words[1], GREY, left=left + 1, right=left + 8)
    cv.centre(18, "Each night of the list starts with its date, then its winners.", GREY)
    cv.centre(20, "Y shows the list, N takes you back to the menu", CYAN)
    return cv


def leaving():
    cv = door_screen("lot10.dat", "LEAVING SO SOON?")
    cv.centre(6, "You still have tickets left to buy!", YELLOW)
    cv.centre(7, "You may enter the game once a day, so the tickets you do not buy", GREY)
    cv.centre(8, "now are gone for today.", GREY)
    cv.centred_field(10, WHITE, "Are you sure you want to quit? (Y/N)", "the quit question")
    cv.centre(12, "Y leaves the game, N takes you back to the menu", CYAN)
    cv.centred_field(14, WHITE, "Check back tomorrow to see if you won!", "the goodbye message")
    # The door's farewell follows on rows 15 to 18: its title, a blank row, the BBS reloading
    # and the line end after it, each centred on a width the art cannot know.
    for row in range(15, 19):
        cv.reserve(row, 1, 80, "the farewell")
    cv.box(19, 8, 21, 73, BLUE, title="TIP", title_fg=LBLUE)
    rich(cv, 20, 12, "No ideas? Press {C} and the computer picks all ten numbers.", GREY)
    return cv


# --- the nightly backdrop and the bulletin headers ---------------------------------------

def nightly():
    cv = Canvas("lottom1.dat")
    band(cv, "NIGHTLY DRAWING", width=79)
    cv.put(6, 3, "The nightly drawing is running: six numbers are drawn and every ticket", GREY)
    cv.put(7, 3, "of the day is checked against them. This takes only a moment.", GREY)
    cv.box(9, 1, 18, 64, CYAN, title="PROGRESS", title_fg=LCYAN)
    cv.reserve(10, 2, 62, "the status lines")
    for row in range(11, 18):
        cv.reserve(row, 2, 62, "the status lines")
    for i, bg in enumerate([BLUE, GREEN, CYAN, RED, MAGENTA, BROWN]):
        row, col = 11 + 2 * (i // 2), 67 + 6 * (i % 2)
        cv.put(row, col, "▐", bg)
        cv.put(row, col + 1, " ? ", WHITE, bg)
        cv.put(row, col + 4, "▌", bg)
    cv.put(17, 67, "tonight's six", DARK)
    cv.put(20, 3, "Then come the results, the winners lists, the bulletins and the", GREY)
    cv.put(21, 3, "list of the week.", GREY)
    cv.status_rows = (10, 17)
    return cv, 21


def colour_bulletin():
    cv = Canvas("lottoc.dat")
    band(cv, "LOTTO NEWS", width=79)
    cv.put(6, 3, "News from last night's drawing", YELLOW)
    cv.fill(7, 3, 30, "─", BROWN)
    rich(cv, 8, 3, "Play Q&Z Lotto! in the doors menu: {ten numbers} a ticket, {six} drawn")
    rich(cv, 9, 3, "every night, and {4}, {5} or {6} matches win a prize.")
    return cv, 9


def mono_bulletin():
    cv = Canvas("lottom.dat")
    cv.fill(1, 2, 77, "=")
    for r in range(5):
        col = 3
        for word in ("Q&Z", "LOTTO!"):
            for ch in word:
                cv.put(2 + r, col, GLYPHS[ch][r].replace("#", ch).replace(".", " "))
                col += len(GLYPHS[ch][0]) + 1
            col += 2
    cv.right(4, 77, "LOTTO NEWS")
    cv.fill(7, 2, 77, "=")
    cv.put(9, 3, "News from last night's drawing")
    cv.fill(10, 3, 30, "-")
    cv.put(11, 3, "Play Q&Z Lotto! in the doors menu: ten numbers a ticket, six drawn")
    cv.put(12, 3, "every night, and 4, 5 or 6 matches win a prize.")
    return cv, 12


DOOR_SCREENS = [opening, already_played, results, menu, prizes,
                lambda: help_page(1, help_game), lambda: help_page(2, help_drawing),
                lambda: help_page(3, help_keys), week, leaving]


def door_screens():
    return [build() for build in DOOR_SCREENS]


# --- sample configuration ------------------------------------------------------------------

def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("ascii")


SYSOP_CFG = [
    "15 extra minutes online today",
    "and your name on the week's winners list",
    "A week of double time online",
    "plus a bigger download allowance",
    "A free month of upgraded access",
    "and a place in the hall of fame!",
    "bulletins/lotto.ans",
    "bulletins/lotto.asc",
    "49",
    "5",
]

DOOR_CFG = [
    "/home/bbs/node1/DOOR.SYS",
    "The Harbour Light BBS",
    "Alex",
    "Morgan",
]

SPECIAL_USR = [
    '"ALEX MORGAN",10',
    '"KIM LEE",2',
]


def outputs():
    files = {}
    for cv in door_screens():
        files[cv.name] = encode_positioned(cv)
    cv, rows = nightly()
    files[cv.name] = encode_lines(cv, rows)
    cv, rows = colour_bulletin()
    files[cv.name] = encode_lines(cv, rows)
    cv, rows = mono_bulletin()
    files[cv.name] = encode_lines(cv, rows, colour=False)
    files["sysop.cfg"] = crlf(SYSOP_CFG)
    files["qzlotto.cfg"] = crlf(DOOR_CFG)
    files["special.usr"] = crlf(SPECIAL_USR)
    return files


def main():
    for name, data in outputs().items():
        with open(os.path.join(SHARE, name), "wb") as f:
            f.write(data)
        print(f"{name:12} {len(data):6} bytes")


if __name__ == "__main__":
    main()
