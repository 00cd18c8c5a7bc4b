#!/usr/bin/env python3
"""The start sequence on Windows, run under wine: the real start-up with a
stand-in main window (app_startup_probe.exe, which prints the folder it runs
in and the theme it read) is copied into fresh folders and started from
elsewhere; the carried files must appear beside it as the carried bytes,
files that are there must be left alone, and a folder of either name counts
as present.

  startup_wine.py PROBE CARRIED_LIBRARY CARRIED_THEME
"""
import os
import shutil
import subprocess
import sys
import tempfile

LIBRARY, THEME = "libexdui.dll", "Default.ext"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def windows_path(path):
    # wine shows the build machine's root as drive Z:.
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def main():
    probe, library, theme = sys.argv[1:4]
    carried_library, carried_theme = read(library), read(theme)
    assert carried_theme.startswith(b"EXPK"), "the carried theme is no theme package"
    wine = os.environ.get("TOVI_WINE", "wine")

    def case_both_missing(d, out):
        yield read(os.path.join(d, LIBRARY)) == carried_library, "library written as carried"
        yield read(os.path.join(d, THEME)) == carried_theme, "theme written as carried"
        yield "theme=%d:EXPK" % len(carried_theme) in out, "the written theme is read"
        yield "cwd=%s\n" % windows_path(d) in out, "runs in the program folder"

    def lay_out_different(d):
        write(os.path.join(d, LIBRARY), b"not the carried library")
        write(os.path.join(d, THEME), b"EXPK but another theme")

    def case_different(d, out):
        yield read(os.path.join(d, LIBRARY)) == b"not the carried library", "library untouched"
        yield read(os.path.join(d, THEME)) == b"EXPK but another theme", "theme untouched"
        yield "theme=22:EXPK" in out, "the theme that is there is read"

    def case_library_folder(d, out):
        yield os.path.isdir(os.path.join(d, LIBRARY)), "the library's folder is left"
        yield not os.listdir(os.path.join(d, LIBRARY)), "and left empty"
        yield read(os.path.join(d, THEME)) == carried_theme, "theme written as carried"

    def case_theme_folder(d, out):
        yield os.path.isdir(os.path.join(d, THEME)), "the theme's folder is left"
        yield "theme=0:" in out, "a folder reads as an empty theme"

    cases = [
        ("both missing", lambda d: None, case_both_missing),
        ("different files there", lay_out_different, case_different),
        ("a folder of the library's name", lambda d: os.mkdir(os.path.join(d, LIBRARY)),
         case_library_folder),
        ("a folder of the theme's name", lambda d: os.mkdir(os.path.join(d, THEME)),
         case_theme_folder),
    ]
    failures = 0
    for name, lay_out, check in cases:
        with tempfile.TemporaryDirectory(prefix="tovi-start-") as d, \
                tempfile.TemporaryDirectory(prefix="tovi-elsewhere-") as elsewhere:
            shutil.copyfile(probe, os.path.join(d, "tovi-chat.exe"))
            lay_out(d)
            done = subprocess.run([wine, os.path.join(d, "tovi-chat.exe")], cwd=elsewhere,
                                  capture_output=True, timeout=120)
            out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
            problems = [what for ok, what in check(d, out) if not ok]
            if done.returncode != 0:
                problems.append("exit code %d" % done.returncode)
            print("%s: %s" % (name, "ok" if not problems else "FAILED: " + "; ".join(problems)))
            if problems:
                print("    out: %r\n    err: %r" % (out, done.stderr.decode("utf-8", "replace")))
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
