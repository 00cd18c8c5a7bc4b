#!/usr/bin/env python3
"""The real turn in the real client: Enter to the frame with both bubbles.

Starts a private Xvfb, tovi-bot on the client's built-in port and a fresh copy
of tovi-chat with libbench_turn_frame_shim.so preloaded. Types a sentence,
then presses Enter once per turn (the input box keeps its text), waiting for
each turn to end. The shim times each turn inside the client, from the moment
the library takes Enter from the event queue to the first frame presented
that shows the turn's bot bubble below its user bubble. The first turns warm
up (fonts, the TLS session, the avatars) and are not counted.

  real_turn_run.py --build BUILD_DIR --port PORT [--display 71]
                   [--warmup 5] [--turns 20]
"""
import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--display", type=int, default=71)
    ap.add_argument("--warmup", type=int, default=5)
    ap.add_argument("--turns", type=int, default=20)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="tovi-bench-turn-")
    procs = []
    try:
        display = ":%d" % args.display
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        env = dict(os.environ, DISPLAY=display)
        env.pop("SDL_VIDEODRIVER", None)
        x = lambda *a: subprocess.run(["xdotool", *a], env=env, capture_output=True, text=True)
        for _ in range(100):
            if x("getdisplaygeometry").returncode == 0:
                break
            time.sleep(0.05)
        bot_log = os.path.join(work, "bot.log")
        bot = subprocess.Popen([os.path.join(build, "tovi-bot"), "--port", str(args.port),
                                "--verbose"],
                               env=dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache")),
                               stdout=open(bot_log, "w"), stderr=subprocess.DEVNULL, text=True)
        procs.append(bot)
        for _ in range(100):
            if "listening" in open(bot_log).read():
                break
            time.sleep(0.05)
        app = os.path.join(work, "app")
        os.makedirs(app)
        shutil.copy2(os.path.join(build, "tovi-chat"), app)
        r, w = os.pipe()
        client_env = dict(env, LD_PRELOAD=os.path.join(build, "libbench_turn_frame_shim.so"),
                          TOVI_BENCH_TURN_FD=str(w))
        client = subprocess.Popen([os.path.join(app, "tovi-chat")], cwd="/", env=client_env,
                                  pass_fds=(w,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(w)
        procs.append(client)
        wid = ""
        for _ in range(100):
            wid = x("search", "--name", "Tovi").stdout.split()
            if wid:
                wid = wid[0]
                break
            time.sleep(0.1)
        time.sleep(1.0)
        x("windowfocus", "--sync", wid)
        x("type", "--delay", "20", "hi")
        time.sleep(0.3)
        reader = os.fdopen(r)
        times = []
        for turn in range(args.warmup + args.turns):
            x("key", "Return")
            ready, _, _ = select.select([reader], [], [], 10.0)
            if not ready:
                print("turn %d: no frame with both bubbles within 10 s" % (turn + 1))
                return 1
            enter, frame = (int(v) for v in reader.readline().split())
            if turn >= args.warmup:
                times.append((frame - enter) / 1e6)
            time.sleep(0.25)  # let the caret blink and the bot's log settle
        entries = 2 * (args.warmup + args.turns)
        print("real_turn_ms median=%.2f min=%.2f max=%.2f turns=%d entries=%d..%d" %
              (statistics.median(times), min(times), max(times), len(times),
               2 * args.warmup + 2, entries))
        print("each_ms=" + ",".join("%.2f" % t for t in times))
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
