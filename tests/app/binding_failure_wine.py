#!/usr/bin/env python3
"""The binding's refusals on Windows, run under wine: a program built with the
client's binding (binding_probe.exe) is copied into a fresh folder beside no
library, a damaged one, a folder of that name, or one that lacks an operation.
Each time it must end with exit code 2 and one line on standard error that
names what is wrong. The display is taken away, so that the message box with
the same words cannot wait for a click.

  binding_failure_wine.py PROBE PARTIAL_LIBRARY
"""
import os
import shutil
import subprocess
import sys
import tempfile

LIBRARY = "libexdui.dll"


def run(folder):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    wine = os.environ.get("TOVI_WINE", "wine")
    done = subprocess.run([wine, os.path.join(folder, "binding_probe.exe")], cwd=folder,
                          env=env, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace"), \
        done.stderr.decode("utf-8", "replace")


def main():
    probe, partial = sys.argv[1], sys.argv[2]
    cases = [
        # name, how to lay the folder out, what the one line must name
        ("no library", lambda d: None, LIBRARY),
        ("damaged library", lambda d: open(os.path.join(d, LIBRARY), "wb").write(
            b"MZ" + b"\x00" * 200), LIBRARY),
        ("a folder in its place", lambda d: os.mkdir(os.path.join(d, LIBRARY)), LIBRARY),
        ("an operation missing",
         lambda d: shutil.copyfile(partial, os.path.join(d, LIBRARY)), "Ex_WndCreate"),
    ]
    failures = 0
    for name, lay_out, must_name in cases:
        with tempfile.TemporaryDirectory(prefix="tovi-binding-") as folder:
            shutil.copyfile(probe, os.path.join(folder, "binding_probe.exe"))
            lay_out(folder)
            code, out, err = run(folder)
            lines = err.splitlines()
            problems = []
            if code != 2:
                problems.append("exit code %d, not 2" % code)
            if len(lines) != 1:
                problems.append("%d lines on standard error, not 1" % len(lines))
            elif must_name not in lines[0] or not lines[0].startswith("tovi-chat: "):
                problems.append("the line does not name %s" % must_name)
            if out:
                problems.append("standard output not empty")
            verdict = "ok" if not problems else "FAILED: " + "; ".join(problems)
            print("%s: %s\n    %s" % (name, verdict, err.strip()))
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
