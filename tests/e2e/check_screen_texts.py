#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the texts that the terminal tests expect (screen_texts.py) against
the program's own: each must stand in a string literal of the program's
sources, so that a text changed in the program and not in the tests (or the
other way round) fails here, by name, rather than as a screen that never
comes in a terminal test.

    check_screen_texts.py SOURCE_DIR
"""

import os
import re
import sys

import screen_texts as t

# The folders of the program whose literals make up its screens and files.
PROGRAM_FOLDERS = ["base", "console", "listing", "screens", "run", "host"]

_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
_ESCAPE = re.compile(r"\\(x[0-9a-fA-F]+|[0-7]{1,3}|.)")
_SIMPLE = {"n": "\n", "r": "\r", "t": "\t", "0": "\0", "\\": "\\", '"': '"', "'": "'", "?": "?"}


def _unescape(body):
    def one(m):
        code = m.group(1)
        if code[0] == "x":
            return chr(int(code[1:], 16))
        if code[0] in "01234567" and code != "0":
            return chr(int(code, 8))
        return _SIMPLE.get(code, code)
    return _ESCAPE.sub(one, body)


def program_literals(source_dir):
    """Every string literal of the program's sources, adjacent literals
    joined as the compiler joins them, by file (relative to source_dir)."""
    literals = {}
    for folder in PROGRAM_FOLDERS:
        for root, _, names in os.walk(os.path.join(source_dir, folder)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="latin-1") as f:
                    code = f.read()
                found = literals.setdefault(os.path.relpath(path, source_dir), [])
                joined, end = None, None
                for m in _LITERAL.finditer(code):
                    text = _unescape(m.group(1))
                    if joined is not None and code[end:m.start()].strip() == "":
                        joined += text
                    else:
                        if joined is not None:
                            found.append(joined)
                        joined = text
                    end = m.end()
                if joined is not None:
                    found.append(joined)
    return literals


def expected_texts():
    """(name, text) for each text of screen_texts.py that the program spells
    out itself."""
    texts = [("BANNER", t.BANNER), ("PROMPT", t.PROMPT), ("SAMPLE_HEADING", t.SAMPLE_HEADING),
             ("RULER", t.RULER), ("OVERLAP_ERROR", t.OVERLAP_ERROR),
             ("FINAL_TITLE", t.FINAL_TITLE)]
    texts += [(f"START_HINTS[{i}]", text) for i, text in enumerate(t.START_HINTS) if text]
    texts += [(f"LAYOUT_LABELS[{i}]", label) for i, (label, _) in enumerate(t.LAYOUT_LABELS)]
    texts += [(f"LAYOUT_HELP[{i}]", text) for i, (_, _, text) in enumerate(t.LAYOUT_HELP)]
    texts += [(f"FINAL_LABELS[{i}]", label) for i, label in enumerate(t.FINAL_LABELS)]
    texts += [(f"FINAL_HELP[{i}]", text) for i, (_, _, text) in enumerate(t.FINAL_HELP)]
    texts += [(f"FAREWELL[{i}]", text) for i, text in enumerate(t.FAREWELL)]
    texts += [(f"DIR_CODES[{i}]", code) for i, code in enumerate(t.DIR_CODES)]
    # The program works out the size in the notice from its minimum; the
    # words on either side are its own.
    size = "80x24"
    if size not in t.TOO_SMALL_NOTICE:
        texts.append(("TOO_SMALL_NOTICE", t.TOO_SMALL_NOTICE))
    else:
        before, after = t.TOO_SMALL_NOTICE.split(size, 1)
        texts += [("TOO_SMALL_NOTICE before the size", before),
                  ("TOO_SMALL_NOTICE after the size", after)]
    return texts


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    by_file = program_literals(sys.argv[1])
    literals = [literal for found in by_file.values() for literal in found]
    missing = [(name, text) for name, text in expected_texts()
               if not any(text in literal for literal in literals)]
    for name, text in missing:
        print(f"screen_texts.{name} is in no string of the program: {text!r}")
    # The DirCodes are the category table's own, in its order.
    table = os.path.join("listing", "category_table.cpp")
    codes = [literal for literal in by_file.get(table, []) if literal in t.DIR_CODES]
    codes = [code for i, code in enumerate(codes) if i == 0 or code != codes[i - 1]]
    if codes != t.DIR_CODES:
        print(f"screen_texts.DIR_CODES are not the category table's, in order: {codes}")
        missing.append(("DIR_CODES", "order"))
    print(f"{len(expected_texts())} texts checked, {len(missing)} not the program's")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
