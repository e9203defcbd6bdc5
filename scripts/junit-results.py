#!/usr/bin/env python3
"""Sums up the JUnit files that ctest writes (--output-junit), for the result file of
each architecture of scripts/test-architectures.sh: one KEY=VALUE line each for the
tests run, the tests passed and the written example key file's test, then a line for
each failure with the first line of its output that says what failed.

    junit-results.py JUNIT_FILE...
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# The core's test whose outputs are fixed bytes: the same on every machine or not.
EXAMPLE = "ProcessingCommandTest.AWrittenExampleGivesTheSameBytesOnEveryMachine"
# The lines of a test's output that say what failed, GoogleTest's, QTest's and ctest's.
SAYS_WHY = re.compile(r"FAIL|Failure|Expected|Which is|error|Timeout")


def why(case):
    """The line of a failed test's output that says why, or its first, or its status."""
    output = [line.strip() for line in (case.findtext("system-out") or "").splitlines()]
    said = [line for line in output if SAYS_WHY.search(line)]
    return (said or [line for line in output if line] or [case.get("status", "")])[0]


def main(paths):
    run = passed = 0
    failures = []
    example = "not run"
    for path in paths:
        for case in ElementTree.parse(path).iter("testcase"):
            run += 1
            ok = case.get("status") == "run"
            if case.get("name") == EXAMPLE:
                example = "passed" if ok else "FAILED"
            if ok:
                passed += 1
            else:
                failures.append(f'{case.get("name")} ("{why(case)[:160]}")')
    print(f"run={run}")
    print(f"passed={passed}")
    print(f"example={example}")
    for failure in failures:
        print(f"failure={failure}")


if __name__ == "__main__":
    main(sys.argv[1:])
