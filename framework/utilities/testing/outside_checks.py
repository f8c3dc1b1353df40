#!/usr/bin/python3
# Runs the checks of other programs that a test program's tests filed
# (OutsideCheck.h beside this file), one folder a check: the program with its
# arguments, run in that folder with its standard input, and what it wrote held
# against what the test expected. Exits 1 when a check fails or none was filed.
#   outside_checks.py <the program's checks folder>
import difflib
import os
import subprocess
import sys


def read(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as source:
        return source.read()


def judge(rule, code, output, everything):
    word, _, rest = rule.partition(" ")
    lines = output.splitlines()
    if word == "exit":
        if rest == "nonzero":
            return None if code != 0 else "exit code 0, expected another"
        return None if code == int(rest) else "exit code %d, expected %s" % (code, rest)
    if word == "lines":
        return None if len(lines) == int(rest) else "%d lines, expected %s" % (len(lines), rest)
    if word == "line":
        number, _, text = rest.partition(" ")
        index = int(number)
        at = index - 1 if index > 0 else len(lines) + index
        seen = lines[at] if 0 <= at < len(lines) else None
        return None if seen == text else "line %d is %r, expected %r" % (index, seen, text)
    if word in ("equal", "containing"):
        count, _, text = rest.partition(" ")
        found = sum(1 for line in lines if (line == text if word == "equal" else text in line))
        return None if found == int(count) else "%d lines %s %r, expected %s" % (
            found, "equal" if word == "equal" else "contain", text, count)
    if word == "mentions":
        return None if rest in everything else "no mention of %r" % rest
    return "unknown rule %r" % rule


def check(folder):
    command = [argument.decode() for argument in read(folder, "command").split(b"\0")[:-1]]
    try:
        run = subprocess.run(command, cwd=folder, input=read(folder, "stdin") or b"", capture_output=True,
                             timeout=600)
    except (OSError, subprocess.TimeoutExpired) as error:
        return ["cannot run %s: %s" % (command[0], error)], "", ""
    output = run.stdout.decode("utf-8", "replace")
    errors = run.stderr.decode("utf-8", "replace")
    problems = []
    for rule in read(folder, "expect").decode().splitlines():
        problem = judge(rule, run.returncode, output, output + errors)
        if problem:
            problems.append(problem)
    expected = read(folder, "output")
    if expected is not None and output != expected.decode("utf-8", "replace"):
        problems.append("standard output differs:\n" + "".join(difflib.unified_diff(
            expected.decode("utf-8", "replace").splitlines(True), output.splitlines(True), "expected", "written")))
    return problems, output, errors


def main():
    root = os.path.join(sys.argv[1], "checks")
    names = sorted(os.listdir(root)) if os.path.isdir(root) else []
    if not names:
        print("outside checks: none filed in %s (did the program's tests run?)" % root)
        return 1
    failed = 0
    for name in names:
        problems, output, errors = check(os.path.join(root, name))
        if not problems:
            print("ok     %s" % name)
            continue
        failed += 1
        print("FAILED %s" % name)
        for problem in problems:
            print("  " + problem.replace("\n", "\n  "))
        print("  standard output:\n    " + output[:4000].replace("\n", "\n    "))
        if errors:
            print("  standard error:\n    " + errors[:4000].replace("\n", "\n    "))
    print("outside checks: %d of %d passed" % (len(names) - failed, len(names)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
