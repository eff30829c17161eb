#!/usr/bin/env python3
"""The WebAssembly build under Node plays like the desktop binary.

Each run plays the same input (a hazard level and its script, a debug run over
the shipped pack, autoplay with random swipes) in the desktop headless runner
and in build-web's ostra-node.js, each with a fresh data folder, and compares
the two traces event by event: the same events in the same order, with the
same fields; numbers (positions, forces, times) within 1e-4. Log lines are
left aside (their wording may differ between the two standard libraries).

    trace_parity.py --desktop BIN --node JS --source DIR [--group NAME]
"""
import argparse
import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

TOLERANCE = 1e-4

HAZARDS = ["enemy", "hammer", "key_door", "proximity_spike", "saw_blade", "timed_spike"]


def runs(source):
    hazards = os.path.join(source, "tests", "scripts", "hazards")
    out = {"hazards": [], "debug": [], "autoplay": []}
    for level in HAZARDS:
        for script in sorted(os.listdir(hazards)):
            if script.startswith(level + "_") and script.endswith(".txt"):
                out["hazards"].append((script[:-4], ["--level", os.path.join(hazards, level + ".json"), "--script",
                                                     os.path.join(hazards, script)]))
    out["debug"].append(("three-attempts", ["--script", os.path.join(source, "tests", "debug", "three-attempts.txt")]))
    # Half of the attempts by random swipes: deaths, ragdolls and restarts,
    # over the first twenty levels of the pack.
    out["autoplay"].append(("autoplay-random", ["--autoplay", "--random", "0.5", "--levels", "20", "--seed", "11",
                                                "--seconds", "600"]))
    return out


def trace_of(command, args, work, name):
    data = os.path.join(work, name + "-data")
    trace = os.path.join(work, name + ".ndjson")
    os.makedirs(data)
    cmd = command + ["--headless", "--data-dir", data, "--trace", trace] + args
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=900)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited with {done.returncode}:\n{done.stderr[-2000:]}")
    events = []
    with open(trace) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            event = json.loads(line)
            if event.get("ev") != "log":
                events.append((number, event))
    return events


def difference(a, b, path="$"):
    """Where two trace values differ, or None."""
    if isinstance(a, bool) or isinstance(b, bool):
        return None if a is b else f"{path}: {json.dumps(a)} against {json.dumps(b)}"
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        if math.isclose(a, b, rel_tol=0.0, abs_tol=TOLERANCE) or (a == b):
            return None
        return f"{path}: {a!r} against {b!r}"
    if type(a) is not type(b):
        return f"{path}: {json.dumps(a)} against {json.dumps(b)}"
    if isinstance(a, dict):
        if a.keys() != b.keys():
            return f"{path}: fields {sorted(a)} against {sorted(b)}"
        for k in a:
            d = difference(a[k], b[k], f"{path}.{k}")
            if d:
                return d
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return f"{path}: {len(a)} items against {len(b)}"
        for i, (x, y) in enumerate(zip(a, b)):
            d = difference(x, y, f"{path}[{i}]")
            if d:
                return d
        return None
    return None if a == b else f"{path}: {json.dumps(a)} against {json.dumps(b)}"


def compare(name, desktop, node):
    """An empty string when the traces agree, else what differs first."""
    for (ln_d, d), (ln_n, n) in zip(desktop, node):
        diff = difference(d, n)
        if diff:
            return (f"{name}: desktop line {ln_d} and node line {ln_n} differ at {diff}\n"
                    f"  desktop: {json.dumps(d)}\n  node:    {json.dumps(n)}")
    if len(desktop) != len(node):
        shorter, longer, which = (desktop, node, "node") if len(desktop) < len(node) else (node, desktop, "desktop")
        extra = longer[len(shorter)][1]
        return f"{name}: {len(desktop)} events on the desktop, {len(node)} under node; {which} goes on with {json.dumps(extra)}"
    return ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", required=True, help="the desktop ostra binary")
    parser.add_argument("--node", required=True, help="build-web's ostra-node.js")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--group", choices=["hazards", "debug", "autoplay"], action="append")
    args = parser.parse_args()
    for path in (args.desktop, args.node):
        if not os.path.isfile(path):
            print(f"missing {path}: build it first", file=sys.stderr)
            return 2
    all_runs = runs(args.source)
    chosen = [r for g in (args.group or all_runs.keys()) for r in all_runs[g]]
    desktop_cmd = [args.desktop]
    node_cmd = ["node", args.node]
    failures = []
    with tempfile.TemporaryDirectory(prefix="ostra-parity-") as work:
        def one(run):
            name, run_args = run
            try:
                d = trace_of(desktop_cmd, run_args, work, name + "-desktop")
                n = trace_of(node_cmd, run_args, work, name + "-node")
            except (RuntimeError, subprocess.TimeoutExpired, ValueError) as e:
                return f"{name}: {e}"
            if len(d) < 5:
                return f"{name}: only {len(d)} events: the run did not play"
            return compare(name, d, n) or f"ok {name}: {len(d)} events alike"

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for result in pool.map(one, chosen):
                print(result, flush=True)
                if not result.startswith("ok "):
                    failures.append(result)
    if failures:
        print(f"{len(failures)} of {len(chosen)} runs differ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
