# SPDX-License-Identifier: GPL-3.0-or-later
"""A test folder laid out for zambbs and a shell in a tmux pane to start it from.

The folder holds drives/D (a generated sample disc) and drives/C/TEMP (the
default output directory), since drive X: is the folder drives/X of the
current directory. The pane runs an interactive sh with job control, as a
user would have: the program is typed at the prompt, so Ctrl-C reaches the
program alone, and after it ends the same shell shows whether the terminal
was given back in working order.
"""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import time

from screen_texts import DIR_CODES
from tmux_pane import ScreenTimeout, TmuxPane

PROMPT = "$ "
# The shell outlives a test that is killed from outside (a ctest timeout),
# so the pane's command gives up by itself after this many seconds.
PANE_LIFETIME = 900


class Session:
    def __init__(self, name, zambbs, sample_disc, work_root, width=80, height=25,
                 records=2, keep=False):
        self.name = name
        self.zambbs = os.path.abspath(zambbs)
        self.sample_disc = sample_disc
        self.work_root = work_root
        self.width, self.height = width, height
        self.records = records
        self.keep = keep
        self.dir = None
        self.pane = None
        self.baseline_stty = None

    # ----- set-up and tear-down -------------------------------------------

    def __enter__(self):
        os.makedirs(self.work_root, exist_ok=True)
        self.dir = tempfile.mkdtemp(prefix=f"{self.name}-", dir=self.work_root)
        os.makedirs(self.path("drives", "C", "TEMP"))
        if self.records is not None:
            disc = self.path("drives", "D")
            os.makedirs(disc)
            if self.sample_disc:
                subprocess.run([self.sample_disc, disc, str(self.records), "7"],
                               check=True, capture_output=True, timeout=60)
            else:
                write_small_disc(disc, self.records)
        env = {
            "PATH": f"{os.path.dirname(self.zambbs)}:/usr/local/bin:/usr/bin:/bin",
            "HOME": self.dir,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TERM": "xterm-256color",
        }
        socket = f"zambbs-e2e-{self.name}-{os.getpid()}"
        self.pane = TmuxPane(socket, self.dir, self.width, self.height, env)
        self.pane.start(f"env PS1='{PROMPT}' timeout --foreground {PANE_LIFETIME} sh -i")
        self.wait_for_prompt()
        return self

    def __exit__(self, exc_type, exc, tb):
        report = None
        if self.pane is not None:
            if exc_type is None:
                report = self.sanitizer_report()
            self.pane.kill()
        if exc_type is None and report is None and not self.keep:
            shutil.rmtree(self.dir, ignore_errors=True)
        else:
            print(f"test folder kept: {self.dir}")
        if report is not None:
            raise AssertionError(f"the program reported a sanitizer error:\n{report}")
        return False

    def sanitizer_report(self):
        """The sanitizer's lines in the shell, when a sanitized build complained."""
        lines = self.pane.history()
        hits = [i for i, line in enumerate(lines)
                if "Sanitizer" in line or "runtime error:" in line]
        if not hits:
            return None
        return "\n".join(lines[hits[0]:hits[0] + 20])

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    # ----- the shell ---------------------------------------------------------

    def wait_for_prompt(self, timeout=20.0):
        """Waits until the shell's prompt stands at the cursor."""
        def ready(s):
            line = s.row(s.cursor_row)
            return s.cursor_visible and line[:s.cursor_col - 1].endswith(PROMPT)
        return self.pane.wait_for(ready, "the shell prompt", timeout)

    def shell_command(self, command):
        self.pane.send_text(command)
        self.pane.send_key("Enter")

    def wait_for_line(self, pattern, what, timeout=20.0):
        """Waits for a scrollback line matching the regex; returns the match."""
        rx = re.compile(pattern)
        lines = self.pane.wait_for_history(lambda ls: any(rx.fullmatch(l.rstrip()) for l in ls),
                                           what, timeout)
        return next(m for m in (rx.fullmatch(l.rstrip()) for l in lines) if m)

    def record_stty(self, file_name):
        """Has the shell write `stty -a` into a file; returns its flag lines."""
        # The shell works out the marker, so the typed command never matches it.
        self.shell_command(f"stty -a >{file_name} 2>&1; echo {file_name}-$((20+22))")
        self.wait_for_line(".*" + re.escape(f"{file_name}-42"),
                           f"the shell to run stty ({file_name})")
        with open(self.path(file_name), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        # The first line holds the speed and the window size, which a resize changes.
        return lines[1:]

    def check_shell_works(self):
        """The shell answers a command, and the tty modes are as before the run."""
        self.shell_command("echo works-$((6*7))")
        # Without echo the answer may follow the prompt on the same line.
        self.wait_for_line(r".*works-42", "the shell to answer `echo works-$((6*7))`")
        if self.baseline_stty is not None:
            after = self.record_stty("stty-after.txt")
            if after != self.baseline_stty:
                before_words = set(" ".join(self.baseline_stty).split())
                after_words = set(" ".join(after).split())
                raise AssertionError("terminal modes differ after the run (stty -a): before "
                                     f"{sorted(before_words - after_words)}, after "
                                     f"{sorted(after_words - before_words)}")
        snap = self.pane.snapshot()
        if not snap.cursor_visible:
            raise AssertionError("the cursor is still hidden at the shell prompt\n" + snap.dump())
        if self.pane.query("#{alternate_on}") != "0":
            raise AssertionError("the terminal is still on the alternate screen\n" + snap.dump())

    # ----- the program -------------------------------------------------------

    def start_program(self, report_exit=True, wrapper=""):
        """Types the program's name at the prompt; returns its process id.

        With report_exit the shell prints EXIT=<status> after it ends; a run
        ended by a signal does not get that far in an interactive shell, so
        those tests ask for the status afterwards (exit_status_after_signal).
        A wrapper is a command typed before the program's name (strace).
        """
        self.baseline_stty = self.record_stty("stty-before.txt")
        self.wait_for_prompt()
        command = f"{wrapper} zambbs" if wrapper else "zambbs"
        self.shell_command(f"{command}; echo EXIT=$?" if report_exit else command)
        return poll_until(self.program_pid, "zambbs to start", self.pane)

    def program_pid(self):
        """The pid of the zambbs process under the pane's shell, or None."""
        parents = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
            parents[int(entry)] = (ppid, comm)
        root = self.pane.pane_pid()
        for pid, (_, comm) in parents.items():
            if comm != "zambbs":
                continue
            up = pid
            while up in parents and up > 1:
                up = parents[up][0]
                if up == root:
                    return pid
        return None

    def wait_for_program_end(self, pid, timeout=20.0):
        poll_until(lambda: _state(pid) in ("Z", "gone"), f"zambbs (pid {pid}) to end",
                   self.pane, timeout)

    # ----- the program's system calls, as strace logs them -------------------

    def strace_wrapper(self, *options):
        """A wrapper for start_program: strace with these options, logging
        to strace.log in the test folder (read by strace_log)."""
        _need_strace()
        # LeakSanitizer cannot work under ptrace; the sanitizer build leaves it out.
        return ("env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
                f"strace -o '{self.path('strace.log')}' " + " ".join(options))

    def strace_log(self):
        """What strace has logged so far (it writes each line as it ends,
        and a call that waits shows as a line without its result)."""
        try:
            with open(self.path("strace.log"), encoding="latin-1") as f:
                return f.read()
        except OSError:
            return ""

    def wait_for_strace(self, predicate, what, timeout=20.0):
        """Waits until predicate(log) is true; returns the log."""
        return poll_until(lambda: (lambda log: log if predicate(log) else None)(self.strace_log()),
                          what, self.pane, timeout)

    def wait_until_stopped(self, pid, timeout=20.0):
        """Waits until strace has stopped the program with its injected
        SIGSTOP: strace logs the stop once it holds the program there, so a
        passing stop of the tracer (at every system call) does not count."""
        self.wait_for_strace(lambda log: "--- stopped by SIGSTOP ---" in log,
                             f"zambbs (pid {pid}) to be stopped by strace", timeout)
        poll_until(lambda: _state(pid) in ("T", "t"), f"zambbs (pid {pid}) to be stopped",
                   self.pane, timeout)

    def wait_until_blocked(self, pid, timeout=20.0):
        """Waits until the program waits in the kernel (state S), as it does
        for a key; returns /proc/PID/io as a dict."""
        return self.wait_until_blocked_after_reading(pid, 0, timeout)

    def wait_until_blocked_after_reading(self, pid, rchar, timeout=20.0):
        """Waits until the program has read at least rchar bytes in all and
        then waits in the kernel again; returns /proc/PID/io as a dict. The
        counters are read before the state, so a program seen waiting has done
        all it does with the bytes counted."""
        def probe():
            io = io_counters(pid)
            return io if io is not None and io["rchar"] >= rchar and _state(pid) == "S" else None
        return poll_until(probe, f"zambbs (pid {pid}) to read up to byte {rchar} and wait",
                          self.pane, timeout)

    def wait_for_pending_or_end(self, pid, signal_number, timeout=20.0):
        """Waits until signal_number is pending for the process, or it has ended."""
        bit = 1 << (signal_number - 1)
        poll_until(lambda: _state(pid) in ("Z", "gone") or _pending(pid) & bit,
                   f"signal {signal_number} to reach zambbs (pid {pid})", self.pane, timeout)

    def wait_for_exit_status(self, timeout=30.0):
        """The status printed by `echo EXIT=$?` after the program ended."""
        return int(self.wait_for_line(r"EXIT=(\d+)", "the program to end (EXIT=...)",
                                      timeout).group(1))

    def exit_status_after_signal(self, pid, timeout=20.0):
        self.wait_for_program_end(pid, timeout)
        self.wait_for_prompt()
        self.shell_command("echo STATUS=$?")
        return int(self.wait_for_line(r"STATUS=(\d+)", "the shell to report the status",
                                      timeout).group(1))

    def cpu_ticks(self, pid):
        """utime + stime of the process, in clock ticks."""
        with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])


def catalog_record(name, date, size, title, short, long_text, new=b"N"):
    """One 550-byte catalogue record from its fields, filled out with blanks."""
    record = (name.ljust(8)[:8] + date.ljust(8)[:8] + struct.pack("<d", size)
              + b"E2E Test".ljust(30) + title.ljust(50)[:50] + short.ljust(46)[:46]
              + long_text.ljust(399)[:399] + new[:1])
    assert len(record) == 550
    return record


def write_small_disc(disc, records):
    """A disc of the 39 catalogues with a few records each, for machines
    where the sample disc generator is not built."""
    os.makedirs(os.path.join(disc, "BBSVEND"))
    for index, code in enumerate(DIR_CODES, start=1):
        with open(os.path.join(disc, "BBSVEND", code + ".CAT"), "wb") as f:
            for n in range(records):
                f.write(catalog_record(f"C{index:02}F{n:03}".encode(), b"01/02/95",
                                       1000.0 * (n + 1), f"Program {n} v1.0".encode(),
                                       b"A short line", b"A long description " * 3,
                                       b"Y" if n % 2 else b"N"))


def _need_strace():
    if shutil.which("strace") is None:
        raise AssertionError("this scenario needs strace")


def poll_until(probe, what, pane=None, timeout=20.0):
    """Calls probe until it returns something other than None or False, and
    returns that. The deadline only bounds a hang: it is far above what any
    state waited for here needs on a loaded machine."""
    deadline = time.monotonic() + timeout
    while True:
        got = probe()
        if got is not None and got is not False:
            return got
        if time.monotonic() > deadline:
            shown = "\n" + pane.snapshot().dump() if pane is not None else ""
            raise ScreenTimeout(f"timed out after {timeout:.0f} s waiting for {what}{shown}")
        # A bounded wait for a state: look again shortly.
        time.sleep(0.01)


# ----- reading strace's log ---------------------------------------------------

# A wait of the program's for input that ran out: a poll with a time limit
# (not a look without waiting, a limit of 0) that ended with "Timeout".
_TIMED_OUT_WAIT = re.compile(r"poll\(\[.*?\], \d+, ([1-9]\d*)\)\s*= 0 \(Timeout\)")
# The program's own pause as strace logs it (the call's name; the test waits
# for nothing here).
_PAUSE = re.compile(r"nanosleep\((?:CLOCK_\w+, \d+, )?\{tv_sec=(\d+), tv_nsec=(\d+)\}")


def timed_out_waits(log):
    """The time limits, in ms, of the waits for input in log that ran out."""
    return [int(m.group(1)) for m in _TIMED_OUT_WAIT.finditer(log)]


def pauses_asked(log):
    """The pauses, in seconds, that the program asked the kernel for."""
    return [int(m.group(1)) + int(m.group(2)) / 1e9 for m in _PAUSE.finditer(log)]


def finished_calls(log):
    """The system calls in log that have returned, one line each."""
    return log.split("\n")[:-1]


def call_in_progress(log):
    """The system call the program is in as log ends, or "": strace writes a
    call's line without its result until the call returns."""
    return log.rsplit("\n", 1)[-1]


def io_counters(pid):
    """/proc/PID/io as a dict: rchar and wchar count the bytes the program
    has read and written through system calls, the terminal's included."""
    try:
        with open(f"/proc/{pid}/io", encoding="ascii") as f:
            return {k: int(v) for k, v in (line.split(": ") for line in f.read().splitlines())}
    except OSError:
        return None
def _pending(pid):
    """The signals pending for the process and its thread group, as a mask."""
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)
    except (OSError, KeyError, ValueError):
        return 0


def _state(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "gone"
