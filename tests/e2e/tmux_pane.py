# SPDX-License-Identifier: GPL-3.0-or-later
"""A detached tmux session of one pane, driven like a user at a terminal.

Each pane gets its own tmux server (its own socket name and an empty
configuration), so tests can run in parallel and a stray user configuration
cannot change the status line, the terminal type or the key bindings. The
screen is read back with capture-pane, colours included, and parsed into
rows of text and per-cell colours. Every wait is a polling loop with a
deadline, because the machine running the tests may be heavily loaded.
"""

import os
import re
import shutil
import subprocess
import time

POLL_INTERVAL = 0.05


class ScreenTimeout(AssertionError):
    """A wait ran out; the message carries the last screen seen."""


def tmux_available():
    return shutil.which("tmux") is not None


# A colour is None (the terminal's default), ("idx", n) for a palette entry,
# or ("rgb", r, g, b) for a direct colour.
def _sgr_colour(params, i):
    """Reads the colour after a 38 or 48 code; returns (colour, next index)."""
    if i < len(params) and params[i] == 5 and i + 1 < len(params):
        return ("idx", params[i + 1]), i + 2
    if i < len(params) and params[i] == 2 and i + 3 < len(params):
        return ("rgb", params[i + 1], params[i + 2], params[i + 3]), i + 4
    return None, len(params)


def _apply_sgr(style, text):
    fg, bg = style
    params = [int(p) if p.isdigit() else 0 for p in re.split("[;:]", text)] if text else [0]
    i = 0
    while i < len(params):
        p = params[i]
        i += 1
        if p == 0:
            fg, bg = None, None
        elif 30 <= p <= 37:
            fg = ("idx", p - 30)
        elif 90 <= p <= 97:
            fg = ("idx", p - 90 + 8)
        elif p == 39:
            fg = None
        elif 40 <= p <= 47:
            bg = ("idx", p - 40)
        elif 100 <= p <= 107:
            bg = ("idx", p - 100 + 8)
        elif p == 49:
            bg = None
        elif p == 38:
            fg, i = _sgr_colour(params, i)
        elif p == 48:
            bg, i = _sgr_colour(params, i)
    return fg, bg


_ESCAPE = re.compile(r"\x1b\[([0-9;:?]*)([@-~])|\x1b[^\[]")


def parse_capture(raw, width, height):
    """Turns capture-pane -e output into (rows of text, rows of (fg, bg)).

    tmux carries the colour state from one captured line to the next and
    leaves out trailing blanks, so the state runs over the whole capture and
    short rows are padded with blanks of unknown colour.
    """
    style = (None, None)
    rows, styles = [], []
    for line in raw.split("\n")[:height]:
        text, cells = [], []
        pos = 0
        for m in _ESCAPE.finditer(line):
            for ch in line[pos:m.start()]:
                text.append(ch)
                cells.append(style)
            if m.group(2) == "m":
                style = _apply_sgr(style, m.group(1))
            pos = m.end()
        for ch in line[pos:]:
            text.append(ch)
            cells.append(style)
        text += [" "] * (width - len(text))
        cells += [("?", "?")] * (width - len(cells))
        rows.append("".join(text))
        styles.append(cells)
    while len(rows) < height:
        rows.append(" " * width)
        styles.append([("?", "?")] * width)
    return rows, styles


class Snapshot:
    """One capture of the pane: rows and columns count from 1, as on the screen."""

    def __init__(self, rows, styles, cursor_row, cursor_col, cursor_visible):
        self.rows = rows
        self.styles = styles
        self.cursor_row = cursor_row
        self.cursor_col = cursor_col
        self.cursor_visible = cursor_visible

    @property
    def height(self):
        return len(self.rows)

    def row(self, n):
        return self.rows[n - 1]

    def text(self, row, col, length):
        return self.rows[row - 1][col - 1:col - 1 + length]

    def fg(self, row, col):
        return self.styles[row - 1][col - 1][0]

    def bg(self, row, col):
        return self.styles[row - 1][col - 1][1]

    def find(self, needle):
        """The (row, column) of the first occurrence of needle, or None."""
        for n, line in enumerate(self.rows, start=1):
            col = line.find(needle)
            if col >= 0:
                return n, col + 1
        return None

    def dump(self):
        cursor = "visible" if self.cursor_visible else "hidden"
        lines = [f"cursor row {self.cursor_row} col {self.cursor_col} ({cursor})"]
        lines += [f"{n:2}|{line.rstrip()}" for n, line in enumerate(self.rows, start=1)]
        return "\n".join(lines)


class TmuxPane:
    """A tmux server with one detached session of one pane."""

    def __init__(self, socket_name, workdir, width, height, env):
        self.socket = socket_name
        self.workdir = workdir
        self.width = width
        self.height = height
        self.env = env
        self.config = os.path.join(workdir, "tmux.conf")
        self.socket_path = None
        self.last = None

    def tmux(self, *args, check=True):
        cmd = ["tmux", "-u", "-L", self.socket, "-f", self.config, *args]
        done = subprocess.run(cmd, env=self.env, capture_output=True, text=True,
                              encoding="utf-8", errors="replace", timeout=30)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} failed: {done.stderr.strip()}")
        return done.stdout

    def start(self, command):
        with open(self.config, "w", encoding="ascii") as conf:
            conf.write("set -g status off\n")
            conf.write("set -g default-terminal tmux-256color\n")
            conf.write("set -g history-limit 2000\n")
            conf.write("set -g exit-empty on\n")
        self.tmux("new-session", "-d", "-s", "t", "-x", str(self.width), "-y", str(self.height),
                  "-c", self.workdir, command)
        self.socket_path = self.query("#{socket_path}")

    def kill(self):
        self.tmux("kill-server", check=False)
        # The server leaves its socket behind; it belongs to this test alone.
        if self.socket_path:
            try:
                os.unlink(self.socket_path)
            except OSError:
                pass

    def send_text(self, text):
        """Types the characters of text literally."""
        self.tmux("send-keys", "-t", "t", "-l", text)

    def send_bytes(self, data):
        """Sends raw bytes to the program, as a terminal with another
        character set (or line noise) would; they arrive together."""
        self.tmux("send-keys", "-t", "t", "-H", *(f"{b:02x}" for b in data))

    def clear_history(self):
        self.tmux("clear-history", "-t", "t")

    def send_key(self, *keys):
        """Presses named keys such as Enter, Escape or C-c."""
        self.tmux("send-keys", "-t", "t", *keys)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def query(self, fmt):
        return self.tmux("display-message", "-p", "-t", "t", fmt).strip()

    def pane_pid(self):
        return int(self.query("#{pane_pid}"))

    def bell_flag(self):
        return self.query("#{window_bell_flag}") == "1"

    def snapshot(self):
        # One command list, so the server answers both parts from the same
        # state of the pane: the cursor cannot belong to a later draw than
        # the text.
        out = self.tmux("display-message", "-p", "-t", "t",
                        "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y} #{cursor_flag}",
                        ";", "capture-pane", "-p", "-e", "-t", "t")
        info, _, raw = out.partition("\n")
        width, height, cx, cy, visible = (int(v) for v in info.split())
        rows, styles = parse_capture(raw, width, height)
        self.last = Snapshot(rows, styles, cy + 1, cx + 1, visible == 1)
        return self.last

    def history(self):
        """The pane's scrollback and screen as plain text lines."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-", "-E", "-", "-t", "t").split("\n")

    def wait_for(self, predicate, what, timeout=20.0):
        """Polls the screen until predicate(snapshot) is true; returns that snapshot."""
        def check(snap):
            if not predicate(snap):
                raise AssertionError("the screen does not show it")
        return self.wait_until(check, what, timeout)

    def wait_until(self, check, what, timeout=20.0):
        """Polls the screen until check(snapshot) raises no AssertionError.

        A terminal may show a draw half done, so a screen is judged only
        once it has settled into the expected state or the time is up; the
        last complaint of the check then explains the failure.
        """
        deadline = time.monotonic() + timeout
        while True:
            snap = self.snapshot()
            try:
                check(snap)
                return snap
            except AssertionError as complaint:
                if time.monotonic() > deadline:
                    raise ScreenTimeout(f"timed out after {timeout:.0f} s waiting for {what}: "
                                        f"{complaint}\nlast screen:\n{snap.dump()}") from None
            # A bounded wait for a state: look at the screen again shortly.
            time.sleep(POLL_INTERVAL)

    def wait_for_history(self, predicate, what, timeout=20.0):
        """Polls the scrollback until predicate(lines) is true; returns the lines."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.history()
            if predicate(lines):
                return lines
            if time.monotonic() > deadline:
                shown = "\n".join(f"  |{line}" for line in lines if line.strip())
                raise ScreenTimeout(f"timed out after {timeout:.0f} s waiting for {what}\n"
                                    f"scrollback:\n{shown}")
            # A bounded wait for a state: look at the scrollback again shortly.
            time.sleep(POLL_INTERVAL)
