#!/usr/bin/env python3
"""The web build's figures (scripts/web bench).

1. Transfer size of a first visit: every file of build/web/ (what the page and
   its service worker fetch on a first visit), gzip-compressed at level 6 as a
   web server sends it. Target: at most 4 MB.
2. A frame of the busiest level in WebAssembly under Node (the headless
   backend, no drawing) against the native headless frame, on this machine in
   the same run. Target: at most 2x.

   Both programs play the same level with the same input, once for SHORT and
   once for LONG seconds of game time; the difference of the processor times
   over the difference of the frame counts is the cost of a frame with
   start-up, loading and compilation taken out. (Node's own threads, the
   compiler's and the collector's, count in its time.) Each pair of runs is repeated and the
   median taken; native and WebAssembly runs alternate so that a busy machine
   slows both alike, and every run is pinned to the same core.
3. The first frame in headless Chromium (bench/web/first_frame.py, the
   page's own figure), when that benchmark is there.
"""
import argparse
import gzip
import os
import resource
import statistics
import subprocess
import sys
import tempfile

BUSIEST = "bench/data/levels/46-last-stand.json"
SCRIPT = """# Moves over the board, then the player's ragdoll; the level stays live.
0.3 swipe Up
1.2 swipe Left
2.1 swipe Up
3.0 swipe Right
4.0 debug KillPlayer
"""
FPS = 60


def transfer_size(site):
    rows = []
    for dirpath, _, files in os.walk(site):
        for name in sorted(files):
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                data = f.read()
            rows.append((os.path.relpath(path, site), len(data), len(gzip.compress(data, 6))))
    return sorted(rows, key=lambda r: -r[2])


def pin():
    """Runs the child on one core, the same for every run: the figure then
    moves less with what else the machine is doing."""
    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})


def timed_run(cmd, seconds, level, script, data_dir):
    """The processor time (user and system) the run took: on a machine shared
    with other work this moves far less than the wall time."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd + ["--headless", "--level", level, "--script", script, "--seconds", str(seconds),
                          "--data-dir", data_dir], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   preexec_fn=pin)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def frame_cost(cmds, level, script, short, long, repeats, work):
    """Median microseconds per frame of each command, by the difference method."""
    costs = {name: [] for name in cmds}
    frames = (long - short) * FPS
    for i in range(repeats):
        for name, cmd in cmds.items():
            data = os.path.join(work, f"{name}-{i}")
            os.makedirs(data + "-s")
            os.makedirs(data + "-l")
            t_short = timed_run(cmd, short, level, script, data + "-s")
            t_long = timed_run(cmd, long, level, script, data + "-l")
            costs[name].append((t_long - t_short) / frames * 1e6)
    return {name: statistics.median(v) for name, v in costs.items()}, costs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    parser.add_argument("--native", help="the desktop ostra (default: the release tree's, built if missing)")
    parser.add_argument("--short", type=int, default=5)
    parser.add_argument("--long", type=int, default=365)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    root = args.root
    site = os.path.join(root, "build", "web")
    node_js = os.path.join(root, "build-web", "bin", "ostra-node.js")
    native = args.native or os.path.join(root, "build", "bin", "ostra")
    if not args.native and not os.path.isfile(native):
        print("web bench: building the release tree's ostra for the native figure", file=sys.stderr)
        subprocess.run(["cmake", "--preset", "release"], cwd=root, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "release", "--target", "ostra"], cwd=root, check=True)
    for path in (site, node_js, native):
        if not os.path.exists(path):
            print(f"web bench: missing {path}", file=sys.stderr)
            return 2

    rows = transfer_size(site)
    total_raw = sum(r[1] for r in rows)
    total_gz = sum(r[2] for r in rows)
    print("First visit, every file of build/web/ (gzip -6):")
    print(f"  {'file':<28} {'bytes':>10} {'gzip':>10}")
    for name, raw, gz in rows:
        print(f"  {name:<28} {raw:>10} {gz:>10}")
    print(f"  {'total':<28} {total_raw:>10} {total_gz:>10}  = {total_gz / 1e6:.2f} MB (target <= 4 MB: "
          f"{'met' if total_gz <= 4e6 else 'NOT MET'})")

    with tempfile.TemporaryDirectory(prefix="ostra-web-bench-") as work:
        script = os.path.join(work, "moves.txt")
        with open(script, "w") as f:
            f.write(SCRIPT)
        level = os.path.join(root, BUSIEST)
        # Every function compiled by the optimising tier at the start, as a page
        # that has played a while runs: the tier-up work then falls out with
        # the start-up in the difference.
        cmds = {"native": [native], "wasm": ["node", "--no-liftoff", node_js]}
        medians, all_costs = frame_cost(cmds, level, script, args.short, args.long, args.repeats, work)
    ratio = medians["wasm"] / medians["native"]
    print(f"Frame of the busiest level ({BUSIEST}), headless, {(args.long - args.short) * FPS} frames "
          f"by difference, median of {args.repeats}:")
    for name in cmds:
        print(f"  {name:<7} {medians[name]:8.1f} us/frame   runs: {', '.join(f'{c:.1f}' for c in all_costs[name])}")
    print(f"  WebAssembly / native: {ratio:.2f}x (target <= 2x: {'met' if ratio <= 2.0 else 'NOT MET'})", flush=True)

    first_frame = os.path.join(root, "bench", "web", "first_frame.py")
    if os.path.isfile(first_frame):
        print("First frame in headless Chromium (bench/web/first_frame.py):", flush=True)
        return subprocess.run([sys.executable, first_frame, "--site", site]).returncode
    return 0


if __name__ == "__main__":
    sys.exit(main())
