#!/usr/bin/env python3
"""Start to first frame and resident memory of the real client, the Linux
build beside the Windows build under wine, on one private Xvfb.

For each client: copy it alone into a fresh folder, start it from "/" (the
wine prefix is made beforehand and not timed), and take screenshots until
the blue caption shows; the time from just before the start to that
screenshot is "start to first frame" (the screenshot's own cost, about
50 ms, included). One second later the client process's VmRSS is read (under
wine: the program's own process; wineserver's memory is given apart).

  start_run.py --display :70 --runs 5 CLIENT...
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

CAPTION = (0x00, 0x88, 0xFF)


def caption_shown(env):
    """The blue caption (580 x 40 of it at least) is somewhere on the screen."""
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, capture_output=True).stdout
    if not ppm.startswith(b"P6"):
        return False
    return ppm.count(bytes(CAPTION)) > 0.8 * 580 * 40


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def pids_running(path):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    if path.encode() in f.read():
                        found.append(int(entry))
            except OSError:
                pass
    return found


def prefix_of(pid):
    """The WINEPREFIX a process was started with (only this run's wineserver counts)."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            for item in f.read().split(b"\0"):
                if item.startswith(b"WINEPREFIX="):
                    return item[len(b"WINEPREFIX="):].decode(errors="replace")
    except OSError:
        pass
    return None


def one_run(client, env):
    folder = tempfile.mkdtemp(prefix="tovi-start-")
    app = os.path.join(folder, os.path.basename(client))
    shutil.copy2(client, app)
    wine = client.endswith(".exe")
    run_env = dict(env)
    if wine:
        run_env.update(WINEPREFIX=os.path.join(folder, "prefix"), WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["wineboot", "-i"], env=run_env, capture_output=True, timeout=300)
        subprocess.run(["wineserver", "-w"], env=run_env, timeout=120)
    start = time.monotonic()
    proc = subprocess.Popen(["wine", app] if wine else [app], cwd="/", env=run_env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    frame = None
    while time.monotonic() - start < 60:
        if caption_shown(run_env):
            frame = time.monotonic() - start
            break
    time.sleep(1.0)
    rss = rss_kb(proc.pid)
    server = 0
    if wine:
        rss = max((rss_kb(p) for p in pids_running(app)), default=0)
        server = sum(rss_kb(p) for p in pids_running("wineserver")
                     if prefix_of(p) == run_env["WINEPREFIX"])
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if wine:
        subprocess.run(["wineserver", "-k"], env=run_env, timeout=30)
    shutil.rmtree(folder, ignore_errors=True)
    return frame, rss, server


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--display", default=":70")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("clients", nargs="+")
    args = ap.parse_args()
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, DISPLAY=args.display)
    env.pop("SDL_VIDEODRIVER", None)
    try:
        for client in args.clients:
            runs = [one_run(client, env) for _ in range(args.runs)]
            frames = [r[0] for r in runs if r[0] is not None] or [float("nan")]
            print("%s: start to first frame median %.0f ms (min %.0f, max %.0f, %d of %d runs);"
                  " VmRSS after start median %.0f MB; wineserver %.0f MB" % (
                      os.path.basename(client), 1000 * statistics.median(frames), 1000 * min(frames),
                      1000 * max(frames), len(frames), len(runs),
                      statistics.median(r[1] for r in runs) / 1024,
                      statistics.median(r[2] for r in runs) / 1024))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
