#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of zambbs in a real terminal: one scenario per run.

    zambbs_e2e.py --zambbs BIN [--sample-disc BIN] [--work-root DIR] SCENARIO

Each scenario makes its own folder and its own tmux server, starts the
program from an interactive shell in an 80x25 pane (or another size), types
keys, and reads the screen, its colours, the shell afterwards and the files.
Exit status 0 is a pass, 1 a failure, 77 a skip (no tmux on this machine).
"""

import sys

# The modules beside this script are imported from the source tree, which
# must stay free of byte-code caches.
sys.dont_write_bytecode = True

import argparse  # noqa: E402
import os  # noqa: E402
import traceback  # noqa: E402

import scenarios_run  # noqa: E402,F401 - registers its scenarios
import scenarios_screens  # noqa: E402,F401 - registers its scenarios
import scenarios_terminal  # noqa: E402,F401 - registers its scenarios
from e2e_steps import SCENARIOS  # noqa: E402
from tmux_pane import tmux_available  # noqa: E402
from zambbs_session import Session  # noqa: E402

SKIP = 77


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
