#!/usr/bin/env python3
"""The real tovi-chat under its own Xvfb, tovi-bot bridged to a fake model.

The fake OpenAI-compatible server answers every sentence with three lines;
tovi-bot runs with --upstream pointing at it; the client is started, a
sentence is typed, and the screenshot must show the user's bubble and, on
the left, a bot bubble tall enough for three lines, while the fake server
must have received the sentence. Exit 0 passed, 1 failed, 77 skipped.

  end_to_end_model.py --client PATH --bot PATH --model-server PATH --host HOST:PORT
"""
import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import end_to_end as e2e  # noqa: E402  (the project's window-driving helpers)

ANSWER = "第一行：模型在此\n第二行\n第三行"
SENTENCE = "hello model"


def bubble_rows(img, colour, x0, y0, x1, y1):
    """Rows in the box holding at least 20 pixels of the colour."""
    return sum(1 for y in range(y0, y1) if img.count(colour, x0, y, x1, y + 1) >= 20)


class ModelRun(e2e.Run):
    def start_model(self):
        self.model = subprocess.Popen([self.args.model_server, ANSWER], stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
        self.procs.append(self.model)
        line = self.model.stdout.readline()
        if "listening on " not in line:
            raise RuntimeError("fake model server did not start: " + self.model.stderr.read())
        return line.split("listening on ", 1)[1].strip()

    def start_bridged_bot(self, port, upstream):
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.dir, "cache"))
        bot = subprocess.Popen([self.args.bot, "--port", str(port), "--upstream", upstream,
                                "--model", "fake-model", "--timeout", "5"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.procs.append(bot)
        if "listening" not in bot.stdout.readline():
            raise RuntimeError("tovi-bot did not start: " + bot.stderr.read())


def scenario(run, port):
    run.start_x()
    upstream = run.start_model()
    run.start_bridged_bot(port, upstream)
    run.start_client()
    wid = run.wait_window()
    time.sleep(0.5)
    x, y, w, h = run.geometry(wid)
    run.x("windowfocus", "--sync", wid)
    run.x("type", "--delay", "30", SENTENCE)
    run.x("key", "Return")
    left = (x + 40, y + 42, x + 400, y + 430)
    answered = lambda i: (i.count(e2e.OWN_BUBBLE, x + 300, y + 42, x + 540, y + 430) > 400 and
                          bubble_rows(i, e2e.OTHER_BUBBLE, *left) > 60)
    img = run.wait_for("after-sentence", answered)
    run.check("user bubble on the right",
              img.count(e2e.OWN_BUBBLE, x + 300, y + 42, x + 540, y + 430) > 400)
    rows = bubble_rows(img, e2e.OTHER_BUBBLE, *left)
    # One line of text makes a bubble of about 40 rows; three lines need more than 60.
    run.check("the model's three-line answer drawn as a bot bubble on the left", rows > 60,
              "%d rows of bubble" % rows)
    run.check("the bot bubble has text drawn in it",
              img.dark(left[0], left[1], left[2], left[3]) > 100)

    run.model.terminate()
    out, _ = run.model.communicate(timeout=5)
    bodies = [json.loads(line.split(" ", 2)[2]) for line in out.splitlines()
              if line.startswith("POST /v1/chat/completions ")]
    run.check("the model server received one completion request", len(bodies) == 1, out)
    if bodies:
        messages = bodies[0].get("messages", [])
        run.check("the request carries the model and the typed sentence last",
                  bodies[0].get("model") == "fake-model" and messages and
                  messages[-1] == {"role": "user", "content": SENTENCE}, bodies[0])
    run.check("client still running", run.client.poll() is None)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--client", required=True)
    ap.add_argument("--bot", required=True)
    ap.add_argument("--model-server", required=True)
    ap.add_argument("--host", required=True)
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool", "import", "convert"):
        if e2e.shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return e2e.SKIP
    host, _, port = args.host.rpartition(":")
    if host not in ("127.0.0.1", "localhost") or not port.isdigit():
        print("skipped: the client is built for %s, not a local port" % args.host)
        return e2e.SKIP
    port = int(port)
    if not e2e.port_free(port):
        print("skipped: port %d is taken, the local bot cannot listen there" % port)
        return e2e.SKIP
    run = ModelRun(args)
    try:
        scenario(run, port)
    except (RuntimeError, subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
        run.check("client starts and the model's answer is shown", False, e)
    finally:
        run.stop()
    if run.failed:
        print("screenshots and the client's log are in " + run.dir)
        return 1
    e2e.shutil.rmtree(run.dir, ignore_errors=True)
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
