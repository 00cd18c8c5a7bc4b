#!/usr/bin/env python3
"""The transcript scaling run: each size in a fresh process, several times.

Runs bench_transcript_scaling for 1,000, 10,000, 60,000, 70,000 and 100,000
entries (or the sizes given), --repeat processes per size, and prints for each
size the medians over the processes of: AddEntry with relayout and full
repaint (wall and CPU milliseconds, each itself a median of --runs inside the
process), per-entry costs, resident bytes per entry, and whether every process
found the view drawn.

  run_scaling.py --build BUILD_DIR [--repeat 3] [--runs 7] [SIZE ...]
"""
import argparse
import os
import statistics
import subprocess
import sys


def run(build, size, runs):
    out = subprocess.run([os.path.join(build, "bench_transcript_scaling"), str(size), str(runs)],
                         env=dict(os.environ, SDL_VIDEODRIVER="offscreen"), capture_output=True,
                         text=True, timeout=1800).stdout
    return dict(field.split("=", 1) for field in out.split())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("sizes", nargs="*", type=int,
                    default=[1000, 10000, 60000, 70000, 100000])
    args = ap.parse_args()
    print("| entries | AddEntry+relayout ms (CPU) | full repaint ms (CPU) | "
          "µs/entry add / repaint | bytes/entry | drawn |")
    print("|---|---|---|---|---|---|")
    for size in args.sizes:
        results = [run(args.build, size, args.runs) for _ in range(args.repeat)]
        med = lambda key: statistics.median(float(r[key]) for r in results)
        drawn = all(r.get("drawn") == "yes" for r in results)
        print("| %d | %.2f (%.2f) | %.2f (%.2f) | %.3f / %.3f | %.0f | %s |" %
              (size, med("add_ms"), med("add_cpu_ms"), med("repaint_ms"), med("repaint_cpu_ms"),
               med("add_us_per_entry"), med("repaint_us_per_entry"), med("bytes_per_entry"),
               "yes" if drawn else "no"))
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
