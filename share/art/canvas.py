"""A small 80 x 23 cell canvas for the game's CP437 screens, and its encoders.

Every cell holds a character and a PC colour pair (foreground 0-15, background 0-7).
Cells the door writes its own values into are reserved: drawing over one is an error,
so a label can never cover a field.
"""

ESC = "\x1b"
ROWS = 23
COLS = 80

# PC colour number -> ANSI colour digit (PC 1 is blue, ANSI 4 is blue, ...).
_ANSI_DIGIT = [0, 4, 2, 6, 1, 5, 3, 7]
BLANK = (" ", 7, 0)


def sgr(fg, bg):
    """Full attribute set: always starts from a reset, so nothing leaks from before."""
    bold = "1;" if fg >= 8 else ""
    return f"{ESC}[0;{bold}3{_ANSI_DIGIT[fg % 8]};4{_ANSI_DIGIT[bg % 8]}m"


class Canvas:
    def __init__(self, name):
        self.name = name
        self.grid = [[BLANK] * (COLS + 1) for _ in range(ROWS + 1)]
        self.reserved = {}
        self.fields = []  # (row, col, width, fg, bg, sample): what the door writes, for previews

    # --- reservations -------------------------------------------------------------
    def reserve(self, row, col, width, why):
        for c in range(col, col + width):
            if self.grid[row][c] != BLANK:
                raise ValueError(f"{self.name}: {why} at {row},{c} is already drawn on")
            self.reserved[(row, c)] = why

    def field(self, row, col, width, fg, bg, sample, why):
        """A cell range the door blanks and writes a value into."""
        self.reserve(row, col, width, why)
        self.fields.append((row, col, width, fg, bg, sample))

    def centred_field(self, row, fg, sample, why):
        """A whole row kept free for a text the door centres on it."""
        self.reserve(row, 1, COLS, why)
        col = max(1, (COLS - len(sample)) // 2) if COLS - len(sample) >= 2 else 1
        self.fields.append((row, col, 0, fg, 0, sample))

    # --- drawing -------------------------------------------------------------------
    def put(self, row, col, text, fg=7, bg=0):
        if not 1 <= row <= ROWS:
            raise ValueError(f"{self.name}: row {row} is outside the screen")
        for i, ch in enumerate(text):
            c = col + i
            if not 1 <= c <= COLS:
                raise ValueError(f"{self.name}: {text!r} runs past column {COLS} on row {row}")
            if (row, c) in self.reserved:
                raise ValueError(
                    f"{self.name}: {text!r} at {row},{col} covers {self.reserved[(row, c)]}")
            self.grid[row][c] = (ch, fg, bg)

    def centre(self, row, text, fg=7, bg=0, left=1, right=COLS):
        col = left + (right - left + 1 - len(text)) // 2
        self.put(row, col, text, fg, bg)
        return col

    def right(self, row, last_col, text, fg=7, bg=0):
        self.put(row, last_col - len(text) + 1, text, fg, bg)

    def fill(self, row, col, width, ch, fg=7, bg=0):
        self.put(row, col, ch * width, fg, bg)

    def leader(self, row, col, label, last_col, fg, lead_fg=8, dot="."):
        """A label followed by dot leaders that end at last_col."""
        self.put(row, col, label, fg)
        start = col + len(label) + 1
        if last_col >= start:
            self.fill(row, start, last_col - start + 1, dot, lead_fg)

    def box(self, top, left, bottom, right, fg, bg=0, style="single", title=None, title_fg=None):
        h, v, tl, tr, bl, br = {
            "single": "─│┌┐└┘",
            "double": "═║╔╗╚╝",
            "heavy": "═│╒╕╘╛",
        }[style]
        self.put(top, left, tl + h * (right - left - 1) + tr, fg, bg)
        for r in range(top + 1, bottom):
            self.put(r, left, v, fg, bg)
            self.put(r, right, v, fg, bg)
        if bottom > top:
            self.put(bottom, left, bl + h * (right - left - 1) + br, fg, bg)
        if title:
            self.centre(top, f" {title} ", title_fg if title_fg is not None else fg, bg, left, right)

    def pixels(self, row, col, bitmap, fg):
        """Draws a bitmap ('#' set) two pixel rows per text row with half blocks,
        keeping the background already in each cell."""
        height = len(bitmap)
        for pr in range(0, height, 2):
            top = bitmap[pr]
            bottom = bitmap[pr + 1] if pr + 1 < height else ""
            for i in range(max(len(top), len(bottom))):
                t = i < len(top) and top[i] == "#"
                b = i < len(bottom) and bottom[i] == "#"
                if not (t or b):
                    continue
                ch = "█" if t and b else ("▀" if t else "▄")
                r, c = row + pr // 2, col + i
                self.put(r, c, ch, fg, self.grid[r][c][2])

    def row_text(self, row):
        return "".join(self.grid[row][c][0] for c in range(1, COLS + 1)).rstrip()

    def used_rows(self):
        return [r for r in range(1, ROWS + 1)
                if any(not _is_blank(self.grid[r][c]) for c in range(1, COLS + 1))]


def _is_blank(cell):
    return cell[0] == " " and cell[2] == 0


def _cp437(text, where):
    data = text.encode("cp437")
    for b in data:
        if b < 32 and b not in (27,) or b in (127, 255):
            raise ValueError(f"{where}: byte {b} would upset a reader or the line")
    return data


def encode_positioned(canvas):
    """One file line per drawn row; each line places itself with ESC[row;colH, runs of
    black blanks become cursor-forward moves. The door joins the lines without line ends
    and sends them as one block."""
    lines = []
    cur = None
    for r in range(1, ROWS + 1):
        cells = canvas.grid[r]
        drawn = [c for c in range(1, COLS + 1) if not _is_blank(cells[c])]
        if not drawn:
            continue
        first, last = drawn[0], drawn[-1]
        out = [f"{ESC}[{r};{first}H"]
        c = first
        while c <= last:
            ch, fg, bg = cells[c]
            if _is_blank(cells[c]):
                n = 1
                while c + n <= last and _is_blank(cells[c + n]):
                    n += 1
                out.append(f"{ESC}[C" if n == 1 else f"{ESC}[{n}C")
                c += n
                continue
            if ch == " " and cur is not None and cur[1] == bg:
                pass  # a blank only shows its background
            elif cur != (fg, bg):
                out.append(sgr(fg, bg))
                cur = (fg, bg)
            out.append(ch)
            c += 1
        lines.append("".join(out))
    lines[-1] += f"{ESC}[0m{ESC}[1;1H"
    if len(lines) > 22:
        raise ValueError(f"{canvas.name}: {len(lines)} lines; at most 22 keep the prompt row still")
    if not any(any(f"{ESC}[{k}" in line.upper() for k in "ABCDS") for line in lines):
        raise ValueError(f"{canvas.name}: no cursor movement, it would be shown as plain text")
    return b"".join(_cp437(line, canvas.name) + b"\r\n" for line in lines)


def encode_lines(canvas, rows, colour=True):
    """Plain CR LF lines written one after another (no cursor positioning): for the
    nightly backdrop and the bulletin headers. Each line ends in the default colours."""
    out = b""
    for r in range(1, rows + 1):
        cells = canvas.grid[r]
        drawn = [c for c in range(1, COLS + 1) if not _is_blank(cells[c])]
        last = drawn[-1] if drawn else 0
        if last >= COLS:
            raise ValueError(f"{canvas.name}: row {r} reaches column 80 and would wrap")
        parts = []
        cur = None
        for c in range(1, last + 1):
            ch, fg, bg = cells[c]
            if not colour:
                if bg != 0:
                    raise ValueError(f"{canvas.name}: a plain file has no colours")
                parts.append(ch)
                continue
            if _is_blank(cells[c]):
                if cur is not None and cur[1] != 0:
                    parts.append(f"{ESC}[0m")
                    cur = None
            elif not (ch == " " and cur is not None and cur[1] == bg) and cur != (fg, bg):
                parts.append(sgr(fg, bg))
                cur = (fg, bg)
            parts.append(ch)
        if cur is not None:
            parts.append(f"{ESC}[0m")
        line = "".join(parts)
        if not colour and ESC in line:
            raise ValueError(f"{canvas.name}: escape in a plain file")
        out += _cp437(line, canvas.name) + b"\r\n"
    return out
