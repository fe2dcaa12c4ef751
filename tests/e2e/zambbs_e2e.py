#!/usr/bin/env python3
"""End-to-end tests of zambbs in a real terminal: one scenario per run.

    zambbs_e2e.py --zambbs BIN --sample-disc BIN --work-root DIR SCENARIO

Each scenario makes its own folder and its own tmux server, starts the
program from an interactive shell in an 80x25 pane (or another size), types
keys, and reads the screen, its colours, the shell afterwards and the files.
Exit status 0 is a pass, 1 a failure, 77 a skip (no tmux on this machine).
"""

import sys

sys.dont_write_bytecode = True

import argparse  # noqa: E402
import os  # noqa: E402
import select  # noqa: E402
import signal  # noqa: E402
import time  # noqa: E402
import traceback  # noqa: E402

import screen_checks as c  # noqa: E402
import screen_texts as t  # noqa: E402
from tmux_pane import tmux_available  # noqa: E402
from zambbs_session import Session  # noqa: E402

SKIP = 77
SCENARIOS = {}


def scenario(width=80, height=25, records=2):
    def register(fn):
        SCENARIOS[fn.__name__] = (fn, width, height, records)
        return fn
    return register


# ----- steps shared by the scenarios -----------------------------------------

def to_start_screen(s, report_exit=True):
    s.start_program(report_exit)
    return s.pane.wait_for(c.is_start_screen, "the starting-layout prompt")


def to_layout_screen(s, report_exit=True):
    to_start_screen(s, report_exit)
    s.pane.send_key("Enter")
    return s.pane.wait_for(c.is_layout_screen, "the column layout screen")


def to_final_screen(s):
    to_layout_screen(s)
    s.pane.send_key("Enter")
    return s.pane.wait_for(c.is_final_screen, "the final output options screen")


def edit(s, key, text, row, col, width, is_done, what, typo=""):
    """Presses a screen's letter, types a value into its blanked field, ENTER.

    The screens blank `width` cells from `col` of the item's row and read the
    line there, with the cursor showing while the user types. A typo is
    typed first and rubbed out again with Backspace.
    """
    s.pane.send_text(key)
    blank = lambda sn: sn.text(row, col, width).strip() == "" and sn.cursor_visible  # noqa: E731
    snap = s.pane.wait_for(blank, f"{key}: the field on row {row} to be blanked for typing")
    c.expect((snap.cursor_row, snap.cursor_col) == (row, col),
             f"{key}: the cursor should wait at row {row} column {col}", snap)
    if typo:
        s.pane.send_text(typo)
        s.pane.wait_for(lambda sn: sn.text(row, col, len(typo)) == typo,
                        f"the typed {typo!r} to show at row {row} column {col}")
        s.pane.send_key(*["BSpace"] * len(typo))
        snap = s.pane.wait_for(lambda sn: blank(sn) and sn.cursor_col == col,
                               f"Backspace to rub out {typo!r} on row {row}")
    s.pane.send_text(text)
    if text:
        s.pane.wait_for(lambda sn: sn.text(row, col, len(text)) == text,
                        f"the typed {text!r} to show at row {row} column {col}")
    s.pane.send_key("Enter")
    return s.pane.wait_for(is_done, what)


def edit_layout(s, key, text, values, what):
    row = ord(key.upper()) - 61
    return edit(s, key, text, row, 46, 2, lambda sn: c.is_layout_screen(sn, values), what)


def edit_final(s, key, text, values, what):
    row = ord(key.upper()) - 59
    return edit(s, key, text, row, 52, 25, lambda sn: c.is_final_screen(sn, values), what)


def expect_farewell(s, status):
    got = s.wait_for_exit_status()
    c.expect(got == status, f"exit status: want {status}, got {got}", s.pane.snapshot())
    lines = [line.rstrip() for line in s.pane.history()]
    for i, line in enumerate(lines):
        if line == t.FAREWELL[0]:
            c.expect(i > 0 and lines[i - 1] == "" and lines[i + 1] == t.FAREWELL[1],
                     "the farewell should be an empty line and two lines of text",
                     s.pane.snapshot())
            break
    else:
        c.expect(False, "the farewell lines are not in the shell", s.pane.snapshot())
    snap = s.pane.snapshot()
    where = snap.find(t.FAREWELL[0])
    if where is not None:
        c.expect_default_colours(snap, where[0])
        c.expect_default_colours(snap, where[0] + 1)


def settings_lines(s):
    with open(s.path("ZAMBBS.DAT"), "rb") as f:
        data = f.read()
    c.expect(data.endswith(b"\r\n"), f"ZAMBBS.DAT should end with CR LF: {data!r}")
    return data[:-2].split(b"\r\n")


def expect_settings(s, changes=None):
    want = [line.encode("latin-1") for line in t.DEFAULT_SETTINGS_LINES]
    for index, value in (changes or {}).items():
        want[index] = value
    got = settings_lines(s)
    c.expect(got == want, f"ZAMBBS.DAT:\n  want {want}\n  got  {got}")


def output_files(s):
    return sorted(os.listdir(s.path("drives", "C", "TEMP")))


def expect_signal_restores(s, sig):
    to_layout_screen(s, report_exit=False)
    pid = s.program_pid()
    s.send_signal(pid, sig)
    status = s.exit_status_after_signal(pid)
    c.expect(status != 0, f"after {sig.name} the exit status should not be 0")
    s.check_shell_works()
    c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), "a signal must not save the settings")


# ----- scenarios ---------------------------------------------------------------

@scenario()
def start_prompt(s):
    to_start_screen(s)
    snap = s.pane.wait_until(c.expect_start_screen, "the whole starting-layout prompt")
    c.expect(snap.cursor_visible and (snap.cursor_row, snap.cursor_col) == (15, 28),
             "the cursor should show after the prompt, at row 15 column 28", snap)
    for row in (1, 2, 4, 15):
        c.expect_colour(snap, row, c.is_brown, "brown")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_layout_screen, "the column layout screen")
    s.pane.send_text("q")
    expect_farewell(s, 0)


@scenario()
def layout_screen(s):
    to_layout_screen(s)
    snap = s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                             "the whole column layout screen")
    c.expect_at(snap, 18, 1, "QBBLZM35.ZIP")
    c.expect_at(snap, 18, 16, "654123")
    c.expect_at(snap, 18, 24, "11-01-94")
    c.expect_at(snap, 18, 34, "QuibbleZOOM VERSION 3.5 <ZAM>")
    c.expect_at(snap, 19, 32, "| QuibbleZOOM is the BEST utilty package, ")
    c.expect_at(snap, 20, 34, "possibly the ONLY one you need!")
    c.expect(not snap.cursor_visible, "the cursor should be hidden on the layout screen", snap)
    for row in (1, 4, 13, 16, 17, 18, 19, 22, 23):
        c.expect_colour(snap, row, c.is_brown, "brown")


@scenario()
def layout_edit(s):
    to_layout_screen(s)
    values = list(t.DEFAULT_LAYOUT)
    values[0] = 3
    edit(s, "a", "3", 4, 46, 2, lambda sn: c.is_layout_screen(sn, values),
         "the name column to become 3", typo="69")
    snap = s.pane.wait_until(
        lambda sn: c.expect_layout_screen(sn, values, sample=c.default_sample_rows(name_col=3)),
        "the sample with the name in column 3")
    c.expect_at(snap, 18, 1, "  QBBLZM35.ZIP 654123")
    c.expect(not snap.cursor_visible, "the cursor should be hidden again after typing", snap)
    # G puts the one-line description in and takes the title and the long description out.
    values[5], values[6], values[7] = 0, 34, 0
    edit_layout(s, "G", "34", values, "G 34 to show the one-line description and zero F and H")
    main = "  QBBLZM35.ZIP 654123  11-01-94  QuibbleZOOM is the ONE utility program!"
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=[main]),
                      "the sample with the one-line description alone")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    expect_settings(s, {3: b" 3 ", 6: b" 34 ", 7: b" 0 ", 8: b" 0 "})


@scenario()
def ignored_keys(s):
    # Cursor and function keys arrive as escape sequences; none of them, nor
    # a digit or a letter beyond J, may start an edit or change a setting.
    to_layout_screen(s)
    s.pane.send_key("Up", "Down", "Left", "Right", "Home", "End", "PageDown", "F1", "F5", "DC")
    s.pane.send_text("5z")
    values = list(t.DEFAULT_LAYOUT)
    values[9] = 78
    edit_layout(s, "j", "78", values, "the right margin to become 78")
    sample = c.default_sample_rows()
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=sample),
                      "the layout screen with only J changed")
    s.pane.send_text("q")
    expect_farewell(s, 0)
    expect_settings(s, {17: b" 78 "})


@scenario()
def rbbs_start(s):
    to_start_screen(s)
    s.pane.send_text("r")
    s.pane.wait_for(lambda sn: sn.text(15, 28, 1) == "r", "the typed r after the prompt")
    s.pane.send_key("Enter")
    values = list(t.DEFAULT_LAYOUT)
    values[7], values[8] = 3, " "
    main = c.default_sample_rows()[0]
    cont = "  QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!"
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=[main, cont]),
                      "the RBBS layout: H 3, I a blank, one continuation line from column 3")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    expect_settings(s, {1: b" ", 8: b" 3 "})


@scenario()
def overlap_error(s):
    to_layout_screen(s)
    c.expect(not s.pane.bell_flag(), "no bell should have rung yet", s.pane.snapshot())
    snap = edit(s, "A", "69", 4, 46, 2, lambda sn: sn.row(25).startswith(t.OVERLAP_ERROR),
                "the overlap error on row 25")
    shown_at = time.monotonic()
    c.expect_row(snap, 25, t.OVERLAP_ERROR)
    c.expect_colour(snap, 25, c.is_red, "red")
    c.expect_row(snap, 4, t.layout_row(0, 69))
    c.expect(s.pane.bell_flag(), "the error line should ring the bell", snap)
    snap = s.pane.wait_for(lambda sn: c.is_layout_screen(sn) and sn.row(25).strip() == "",
                           "the default layout after the pause", timeout=30)
    paused = time.monotonic() - shown_at
    c.expect(paused > 3.0, f"the error should stay about 5 s, it went after {paused:.1f} s", snap)
    snap = s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                             "the whole default layout screen")
    c.expect_row(snap, 4, t.layout_row(0, 1))
    c.expect_colour(snap, 4, c.is_brown, "brown")


@scenario()
def final_screen(s):
    to_final_screen(s)
    snap = s.pane.wait_until(c.expect_final_screen, "the whole final output options screen")
    for i, value in enumerate(t.DEFAULT_FINAL):
        c.expect_at(snap, 6 + i, 53, value)
    c.expect(not snap.cursor_visible, "the cursor should be hidden on the final screen", snap)
    for row in (1, 4, 6, 11, 15, 16):
        c.expect_colour(snap, row, c.is_brown, "brown")


@scenario()
def full_run(s):
    to_final_screen(s)
    s.pane.send_key("Enter")
    expect_farewell(s, 0)
    names = output_files(s)
    want = sorted([code + ".BBS" for code in t.DIR_CODES] + ["ALLFILES.BBS", "ALLFILES.LST"])
    c.expect(sorted(n.upper() for n in names) == sorted(n.upper() for n in want),
             f"files in C:\\TEMP:\n  want {want}\n  got  {names}")
    joined = b""
    by_upper = {n.upper(): n for n in names}
    for code in t.DIR_CODES:
        with open(s.path("drives", "C", "TEMP", by_upper[(code + ".BBS").upper()]), "rb") as f:
            data = f.read()
        # A catalogue without records gives an empty list.
        c.expect(data == b"" or (data.endswith(b"\r\n") and len(data.split(b"\r\n")[0]) == 79),
                 f"{code}.BBS should start with a 79-character main line: {data[:100]!r}")
        joined += data
    with open(s.path("drives", "C", "TEMP", by_upper["ALLFILES.BBS"]), "rb") as f:
        c.expect(f.read() == joined, "ALLFILES.BBS should be the 39 lists joined in order")
    expect_settings(s)
    s.check_shell_works()


@scenario()
def status_line(s):
    # The list of category 2 is a named pipe: the program stops in its open,
    # right after it has shown the status line for that category, until the
    # test reads the pipe.
    fifo = s.path("drives", "C", "TEMP", "Business.BBS")
    os.mkfifo(fifo)
    to_final_screen(s)
    values = list(t.DEFAULT_FINAL)
    values[7] = "N"
    edit_final(s, "h", "n", values, "no ALLFILES listings (H shows N)")
    s.pane.send_key("Enter")
    status = "Current category: D:\\BBSVEND\\Business.CAT"

    def shows_status(sn):
        c.expect_row(sn, 15, status)
        c.expect_blank_rows(sn, [16])
        for i, value in enumerate(values):
            c.expect_row(sn, 6 + i, t.final_row(i, value))
    snap = s.pane.wait_until(shows_status, "the status line of category 2 on row 15")
    c.expect_colour(snap, 15, c.is_brown, "brown")
    c.expect(not snap.cursor_visible, "the cursor should be hidden during the run", snap)
    data = read_fifo(fifo)
    c.expect(data.endswith(b"\r\n") and len(data.split(b"\r\n")[0]) == 79,
             f"Business.BBS should start with a 79-character main line: {data[:100]!r}")
    expect_farewell(s, 0)
    names = {n.upper() for n in output_files(s)}
    c.expect(names == {(code + ".BBS").upper() for code in t.DIR_CODES},
             f"the 39 lists and no ALLFILES files should be written: {sorted(names)}")


def read_fifo(path, timeout=20.0):
    """Everything the program writes into the named pipe, up to its close."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    chunks = []
    deadline = time.monotonic() + timeout
    try:
        while True:
            c.expect(time.monotonic() < deadline, "the program did not finish writing the pipe")
            ready, _, _ = select.select([fd], [], [], 0.1)
            if not ready:
                continue
            chunk = os.read(fd, 65536)
            if not chunk:
                return b"".join(chunks)
            chunks.append(chunk)
    finally:
        os.close(fd)


@scenario()
def quit_layout(s):
    to_layout_screen(s)
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    expect_settings(s)
    c.expect(output_files(s) == [], f"Q must write no lists: {output_files(s)}")
    s.check_shell_works()


@scenario()
def quit_final(s):
    to_final_screen(s)
    values = list(t.DEFAULT_FINAL)
    values[5] = "C:\\OTHER"
    edit_final(s, "f", "c:\\other", values, "the output directory to show C:\\OTHER")
    s.pane.wait_until(lambda sn: c.expect_final_screen(sn, values), "the whole final screen")
    s.pane.send_text("q")
    expect_farewell(s, 0)
    expect_settings(s, {14: b"C:\\OTHER"})
    c.expect(output_files(s) == [], f"Q must write no lists: {output_files(s)}")
    s.check_shell_works()


@scenario()
def fatal_wrong_drive(s):
    to_final_screen(s)
    values = list(t.DEFAULT_FINAL)
    values[3] = "E:"
    edit_final(s, "D", "e", values, "the drive to show E:")
    s.pane.send_key("Enter")
    status = s.wait_for_exit_status()
    c.expect(status == 1, f"a fatal error should exit with 1, got {status}", s.pane.snapshot())
    lines = [line.rstrip() for line in s.pane.history()]
    c.expect(any(line.startswith("zambbs: Path not found: ") for line in lines),
             "stderr should carry 'zambbs: Path not found: <path>'", s.pane.snapshot())
    report = [line for line in lines if "Path not found" in line
              and not line.startswith("zambbs: ")]
    c.expect(report != [], "the fatal report should be readable in the shell", s.pane.snapshot())
    c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), "a fatal error must not save settings")
    c.expect(output_files(s) == [], f"no list should be written: {output_files(s)}")
    s.check_shell_works()


@scenario(width=100, height=30)
def large_terminal(s):
    to_start_screen(s)
    snap = s.pane.wait_until(c.expect_start_screen, "the whole starting-layout prompt")
    for row in range(1, 31):
        c.expect(snap.text(row, 81, 20).strip() == "" or row > 25,
                 f"row {row} should be blank right of column 80", snap)
    c.expect_blank_rows(snap, range(26, 31))
    s.pane.send_key("Enter")
    snap = s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                             "the whole column layout screen")
    c.expect_blank_rows(snap, range(26, 31))
    c.expect(all(snap.text(row, 81, 20).strip() == "" for row in range(1, 31)),
             "nothing should be drawn right of column 80", snap)
    s.pane.send_text("Q")
    expect_farewell(s, 0)


@scenario(width=70, height=20)
def small_terminal(s):
    s.start_program()
    snap = s.pane.wait_for(lambda sn: sn.find("zambbs; echo") is None
                           and any(r.strip() for r in sn.rows),
                           "a notice that the terminal is too small")
    c.expect(not c.is_start_screen(snap), "the 80x25 screen cannot fit in 70x20", snap)
    s.pane.resize(80, 25)
    s.pane.wait_until(c.expect_start_screen, "the starting-layout prompt after the resize")
    s.pane.send_key("Enter")
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                      "the whole column layout screen")
    s.pane.send_text("Q")
    expect_farewell(s, 0)


@scenario()
def ctrl_c(s):
    to_layout_screen(s, report_exit=False)
    pid = s.program_pid()
    s.pane.send_key("C-c")
    status = s.exit_status_after_signal(pid)
    c.expect(status != 0, "after Ctrl-C the exit status should not be 0")
    s.check_shell_works()
    c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), "Ctrl-C must not save the settings")


@scenario()
def sigterm(s):
    expect_signal_restores(s, signal.SIGTERM)


@scenario()
def sighup(s):
    expect_signal_restores(s, signal.SIGHUP)


@scenario()
def idle_cpu(s):
    tick = os.sysconf("SC_CLK_TCK")

    def expect_idle(where):
        pid = s.program_pid()
        before, start = s.cpu_ticks(pid), time.monotonic()
        time.sleep(2.0)
        used = (s.cpu_ticks(pid) - before) / tick
        elapsed = time.monotonic() - start
        c.expect(used <= 0.1, f"waiting at {where} used {used:.2f} s of CPU in {elapsed:.1f} s")

    to_start_screen(s)
    expect_idle("the starting-layout prompt")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_layout_screen, "the column layout screen")
    expect_idle("the column layout screen")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_final_screen, "the final output options screen")
    expect_idle("the final output options screen")
    s.pane.send_text("Q")
    expect_farewell(s, 0)


@scenario(records=None)
def cp437_text(s):
    # Byte 0x82 is e-acute and 0xB3 the single vertical line in code page 437.
    lines = [line.encode("latin-1") for line in t.DEFAULT_SETTINGS_LINES]
    lines[1] = b"\xb3"
    lines[14] = b"C:\\CAF\x82"
    with open(s.path("ZAMBBS.DAT"), "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))
    values = list(t.DEFAULT_LAYOUT)
    values[8] = "\u2502"
    to_start_screen(s)
    s.pane.send_key("Enter")
    sample = [row.replace("|", "\u2502") for row in c.default_sample_rows()]
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=sample),
                      "the layout screen with a box-drawing line as ContChar")
    s.pane.send_key("Enter")
    final = list(t.DEFAULT_FINAL)
    final[5] = "C:\\CAF\u00e9"
    s.pane.wait_until(lambda sn: c.expect_final_screen(sn, final),
                      "the final screen with e-acute in the output directory")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    got = settings_lines(s)
    c.expect(got == lines, f"ZAMBBS.DAT should keep the bytes:\n  want {lines}\n  got  {got}")


# ----- the driver ---------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", nargs="?")
    parser.add_argument("--zambbs", help="the zambbs binary")
    parser.add_argument("--sample-disc", help="the make_sample_disc binary")
    parser.add_argument("--work-root", default=os.path.join(os.getcwd(), "e2e-work"))
    parser.add_argument("--keep", action="store_true", help="keep the test folder")
    parser.add_argument("--list", action="store_true", help="list the scenarios")
    args = parser.parse_args()
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    if args.scenario not in SCENARIOS:
        print(f"unknown scenario {args.scenario!r}; known: {' '.join(SCENARIOS)}")
        return 1
    if not tmux_available():
        print("SKIP: tmux is not installed")
        return SKIP
    if not args.zambbs or not os.access(args.zambbs, os.X_OK):
        print(f"zambbs binary not found: {args.zambbs}")
        return 1
    fn, width, height, records = SCENARIOS[args.scenario]
    try:
        with Session(args.scenario, args.zambbs, args.sample_disc, args.work_root,
                     width, height, records, args.keep) as session:
            fn(session)
    except AssertionError as failure:
        print(f"FAIL {args.scenario}: {failure}")
        return 1
    except Exception:  # noqa: BLE001 - any other fault fails the scenario with its trace
        traceback.print_exc()
        return 1
    print(f"PASS {args.scenario}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
