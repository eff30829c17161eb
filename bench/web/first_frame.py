#!/usr/bin/python3
"""First frame of the page in headless Chromium, served from 127.0.0.1: the
milliseconds from the start of the navigation to the end of the game's first
frame (the page's own clock, performance.now(), read when the frame loop
reports it). Each run is a first visit: a fresh browser profile, no cache, no
service worker. Prints one line per run and the median; exit 1 when the
median is over the target.

    bench/web/first_frame.py [--site build/web] [--runs 5] [--target-ms 1500]
"""

import argparse
import os
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import pagecases  # noqa: E402,F401  (hands over to Debian's python when needed)
import devtools  # noqa: E402


def one_run(site_url):
    with devtools.Browser() as browser:
        page = browser.page()
        page.phone()
        page.go(site_url)
        _, line = page.wait_console(lambda l: l.startswith("first_frame ms="), 60, what="the first frame")
        return float(re.match(r"first_frame ms=([0-9.]+)", line).group(1))


def main():
    root = os.path.abspath(os.path.join(HERE, "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default=os.environ.get("OSTRA_WEB_SITE") or os.path.join(root, "build", "web"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--target-ms", type=float, default=1500)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "ostra.js")):
        print("first_frame: no site in %s (scripts/web build makes it)" % args.site, file=sys.stderr)
        return 2
    times = []
    with devtools.Site(args.site) as site:
        for i in range(args.runs):
            times.append(one_run(site.url))
            print("run %d: first frame at %.0f ms" % (i + 1, times[-1]))
    median = statistics.median(times)
    print("first_frame_ms median=%.0f min=%.0f max=%.0f runs=%d target=%.0f" % (
        median, min(times), max(times), len(times), args.target_ms))
    return 0 if median <= args.target_ms else 1


if __name__ == "__main__":
    sys.exit(main())
