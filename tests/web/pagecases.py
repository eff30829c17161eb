"""The game's page in headless Chromium at a phone's viewport, played by
dispatched touches and checked through the trace in the console. Each
tests/web/test_*.py runs one case (CTest runs them in the web build):

    python3 tests/web/pagecases.py [--site build/web] [--levels-tool PATH] [CASE...]

Cases: play, hidden, offline, storage-refused, query, debug-panel (all by default).
The site is $OSTRA_WEB_SITE or build/web. The level solutions come from the
level tool (fewest swipes), so the tests follow the pack as it changes: the
desktop tool of the sanitizer or release tree, or the web build's under Node.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

try:
    import websocket  # noqa: F401
except ImportError:
    # Debian's python3-websocket belongs to Debian's python; another python3
    # first on the path (pyenv, say) hands over to it.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
from devtools import Failure  # noqa: E402

ROOT = os.environ.get("OSTRA_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def levels_tool():
    """The level tool as a command: the desktop one, else the web build's under Node."""
    for tree in ("build-dev", "build"):
        path = os.path.join(ROOT, tree, "bin", "ostra-levels")
        if os.access(path, os.X_OK):
            return [path]
    web = os.path.join(os.environ.get("OSTRA_WEB_BUILD") or os.path.join(ROOT, "build-web"), "bin", "ostra-levels.js")
    if os.path.exists(web) and shutil.which("node"):
        return ["node", web]
    return None


class Levels:
    """Fewest-swipe solutions of the shipped levels, by level name."""

    def __init__(self, tool):
        self.tool = tool  # a command, as a list
        self.cache = {}

    def solution(self, name):
        if name in self.cache:
            return self.cache[name]
        folder = os.path.join(ROOT, "assets", "levels")
        for f in sorted(os.listdir(folder)):
            out = subprocess.run(self.tool + ["solve", os.path.join(folder, f)], capture_output=True, text=True).stdout
            lines = out.splitlines()
            if lines and lines[0].strip() == name:
                moves = re.findall(r"^\s*\d+\.\s+(Up|Down|Left|Right)\b", out, re.M)
                if not moves:
                    raise Failure("the level tool found no solution for %s:\n%s" % (name, out))
                self.cache[name] = moves
                return moves
        raise Failure("no level file in assets/levels is named %r" % name)


def data_name():
    return "t" + uuid.uuid4().hex[:12]  # a store of the test's own in the browser's profile


def started(page, start=0, timeout=30):
    """Waits for a level to start; returns (console index, level_chosen event)."""
    i, chosen = page.wait_event("level_chosen", start, timeout)
    page.wait_event("level_state", i, timeout, state="Started")
    return i, chosen


def solve(page, levels, chosen, start):
    """Swipes the level through by touch; returns the console index of its completion."""
    for direction in levels.solution(chosen["name"]):
        for _ in range(20):
            before = len(page.console)
            page.swipe(direction)
            _, answer = page.wait_console(lambda line: '"ev":"move"' in line or '"ev":"move_refused"' in line,
                                          10, before, "the player's answer to a swipe %s" % direction)
            if '"ev":"move"' in answer:
                break
            time.sleep(0.2)  # still sliding or cooling down: swipe again
        else:
            raise Failure("the player kept refusing the swipe %s" % direction)
        moved = page.trace(before)
        move = next(e for e in moved if e["ev"] == "move")
        if move["dir"] != direction:
            raise Failure("a swipe %s by touch moved %s" % (direction, move["dir"]))
    i, _ = page.wait_event("level_state", start, 15, state="Completed")
    return i


def next_button(page):
    """Where the Next button of the completed screen is, in CSS pixels: below
    the middle of the screen by 330 of the 1080 x 1920 reference units; the
    canvas scales them by between width/1080 and height/1920, and the point
    taken lies on the 150-unit high button for either."""
    w, h = devtools.PHONE["width"], devtools.PHONE["height"]
    scale = (w / 1080 + h / 1920) / 2
    return w / 2, h / 2 + 330 * scale


def tap_next(page, start):
    x, y = next_button(page)
    for _ in range(8):
        before = len(page.console)
        page.tap(x, y)
        try:
            return page.wait_event("transition", before, 2, phase="out_start")[0]
        except Failure:
            continue  # the button pops in after the result: tap again
    raise Failure("tapping the Next button at (%d, %d) CSS px started no transition" % (x, y))


def not_blank(page):
    shot = page.screenshot()
    colours = devtools.distinct_colours(shot)
    if colours < 12:
        raise Failure("the canvas looks blank: %d colours in a %dx%d screenshot" % (colours, shot[0], shot[1]))
    return shot


# --- Cases -----------------------------------------------------------------------

# What the Vibration API is given for each haptic kind: the Android pattern's
# durations, without its leading wait.
VIBRATIONS = {"Selection": [30], "LightImpact": [4], "MediumImpact": [30], "HeavyImpact": [40],
              "Success": [30, 30, 70, 70, 50], "Warning": [5], "Failure": [40, 40, 60]}
RECORD_VIBRATIONS = ("window.__vibrations = [];"
                     "Navigator.prototype.vibrate = function(p) { window.__vibrations.push(p); return true; };")


def check_vibrations(page):
    # The page runs on meanwhile: the trace read after the calls holds theirs,
    # and perhaps a few later ones.
    given = page.evaluate("window.__vibrations")
    page.pump(0.5)
    kinds = [e["kind"] for e in page.trace() if e["ev"] == "haptic"]
    wanted = [VIBRATIONS[k] for k in kinds]
    if not given:
        raise Failure("the levels played without one vibration")
    if given != wanted[:len(given)] or len(wanted) > len(given) + 2:
        raise Failure("the Vibration API was given %s for the haptics %s" % (given, kinds))


def case_play(args, levels):
    """A level is completed by touch, Next (tapped by touch) brings the next
    one, and the progress survives a reload made right after a completion.
    Each haptic reaches the Vibration API with the Android durations."""
    with devtools.Site(args.site) as site, devtools.Browser() as browser:
        page = browser.page()
        page.phone()
        page.send("Page.addScriptToEvaluateOnNewDocument", source=RECORD_VIBRATIONS)
        url = site.url + "?trace=1&data=" + data_name()
        page.go(url)
        i, first = started(page)
        not_blank(page)
        first_number = first["number"]
        done = solve(page, levels, first, i)
        audio = page.evaluate("Module.ostraAudioStates()")
        if not audio or any(state != "running" for state in audio):
            raise Failure("the sound is not on after the first touches: %s" % audio)
        out = tap_next(page, done)
        i, second = started(page, out)
        if second["number"] != first_number + 1:
            raise Failure("Next brought level %s after level %s" % (second["number"], first_number))
        solve(page, levels, second, i)
        check_vibrations(page)
        # At once, as a player closing the tab would.
        page.reload()
        _, again = started(page)
        if again["number"] != second["number"] + 1:
            raise Failure("after a reload right after level %s was completed, level %s is chosen" % (
                second["number"], again["number"]))
        not_blank(page)
        if page.exceptions:
            raise Failure("the page threw: %s" % page.exceptions)


def case_offline(args, levels):
    """After one visit the game starts with the network gone."""
    site = devtools.Site(args.site)
    with devtools.Browser() as browser:
        try:
            page = browser.page()
            page.phone()
            page.go(site.url + "?trace=1")
            started(page)
            cached = page.evaluate(
                "navigator.serviceWorker.ready.then(() => caches.open('ostra-v1'))"
                ".then(c => c.keys()).then(k => k.map(r => new URL(r.url).pathname))")
            for name in ("/ostra.js", "/ostra.wasm", "/ostra.data"):
                if name not in cached:
                    raise Failure("the offline copy lacks %s: %s" % (name, cached))
        finally:
            site.stop()  # the server is gone for good...
        page.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                  uploadThroughput=-1)  # ...and the network with it
        page.reload()
        started(page)
        not_blank(page)


def case_storage_refused(args, levels):
    """A browser that refuses storage: the page says so, the game shows its
    save notice at the first write that is not kept, and plays on."""
    with devtools.Site(args.site) as site, devtools.Browser() as browser:
        page = browser.page()
        page.phone()
        page.send("Page.addScriptToEvaluateOnNewDocument", source=(
            "Object.defineProperty(window, 'indexedDB', {get() {"
            " throw new DOMException('The user denied permission to access the database.', 'SecurityError'); }});"))
        page.go(site.url + "?trace=1&data=" + data_name())
        i, chosen = started(page)
        notice = page.evaluate("document.getElementById('notice').textContent")
        if "progress will not be saved" not in notice:
            raise Failure("the page gives no notice of the refused storage: %r" % notice)
        page.wait_event("panel", 0, 10, name="SaveNoticeUI", show=True)
        solve(page, levels, chosen, i)


def canvas_size(page):
    return page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")


def case_query(args, levels):
    """?level= plays a level file beside the page as the test level; a bad
    value is refused with a message on the page and the game does not start.
    The canvas draws at the device's resolution, and follows a rotation."""
    overlay = tempfile.mkdtemp(prefix="ostra-web-levels-")
    try:
        first = sorted(os.listdir(os.path.join(ROOT, "assets", "levels")))[0]
        shutil.copy(os.path.join(ROOT, "assets", "levels", first), os.path.join(overlay, "probe.json"))
        with devtools.Site(args.site, overlay=[overlay]) as site, devtools.Browser() as browser:
            page = browser.page()
            page.phone()
            page.go(site.url + "?trace=1&seed=7&level=probe.json&data=" + data_name())
            _, chosen = started(page)
            if chosen["test"] is not True:
                raise Failure("?level= did not play the file as the test level: %s" % chosen)
            w, h, dpr = devtools.PHONE["width"], devtools.PHONE["height"], devtools.PHONE["deviceScaleFactor"]
            for width, height in [(w, h), (h, w), (w, h)]:
                page.phone(width, height)
                # The page hears of the new size at its next frame, which a
                # loaded machine may take a while to reach.
                deadline = time.time() + 15
                while canvas_size(page) != [width * dpr, height * dpr] and time.time() < deadline:
                    page.pump(0.5)
                if canvas_size(page) != [width * dpr, height * dpr]:
                    raise Failure("at %dx%d CSS px the canvas is %s device px" % (width, height, canvas_size(page)))
                not_blank(page)
            for query, words in [("seed=x1", "seed must be"), ("dpi=0", "dpi must be"), ("data=../x", "data must be"),
                                 ("level=missing.json", "could not be loaded"), ("colour=1", "Unknown page parameter"),
                                 ("seed=1&seed=2", "given 2 times")]:
                page.go(site.url + "?trace=1&" + query)
                page.pump(1.5)
                notice = page.evaluate("document.getElementById('notice').textContent")
                if words not in notice:
                    raise Failure("?%s: the page says %r, not %r" % (query, notice, words))
                if page.trace():
                    raise Failure("?%s: the game started all the same" % query)
    finally:
        shutil.rmtree(overlay, ignore_errors=True)


def case_hidden(args, levels):
    """While the page is hidden the game runs no frame (its time stands
    still), and once shown it runs on."""
    with devtools.Site(args.site) as site, devtools.Browser() as browser:
        page = browser.page()
        page.phone()
        page.go(site.url + "?trace=1&data=" + data_name())
        started(page)

        def visibility(hidden):
            page.evaluate("Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});"
                          "Object.defineProperty(document, 'visibilityState', {configurable: true,"
                          " get: () => '%s'}); document.dispatchEvent(new Event('visibilitychange'))" % (
                              "true" if hidden else "false", "hidden" if hidden else "visible"))

        def frames_over(seconds):
            before = page.evaluate("Module.ostraFrames()")
            page.pump(seconds)
            return page.evaluate("Module.ostraFrames()") - before

        if frames_over(3) < 1:
            raise Failure("no frame ran in 3 s while the page was visible")
        visibility(True)
        page.pump(0.5)  # a frame under way when the page hid
        hidden = frames_over(5)
        if hidden > 0:
            raise Failure("%d frames ran while the page was hidden" % hidden)
        # Hidden, a swipe is not taken either: the game sees it only once shown.
        before = len(page.console)
        page.swipe("Down")
        page.pump(1)
        if page.trace(before):
            raise Failure("the game ran while hidden: %s" % page.trace(before)[:3])
        visibility(False)
        if frames_over(3) < 1:
            raise Failure("no frame ran in 3 s once the page was shown again")


def panel_share(page):
    """The share of the screen in the debug panel's flat greys."""
    width, height, rows, channels = page.screenshot()
    grey = total = 0
    for row in rows:
        for x in range(width):
            r, g, b = row[x * channels:x * channels + 3]
            total += 1
            grey += max(r, g, b) - min(r, g, b) <= 6 and max(r, g, b) < 60
    return grey / total


def case_debug_panel(args, levels):
    """A three-finger tap opens the debug panel, a finger works its buttons,
    and the back-quote key shuts it."""
    with devtools.Site(args.site) as site, devtools.Browser() as browser:
        page = browser.page()
        page.phone()
        page.go(site.url + "?trace=1&data=" + data_name())
        _, first = started(page)
        page.pump(1)
        closed = panel_share(page)
        page.tap(120, 300, fingers=3)
        page.pump(1)
        opened = panel_share(page)
        if opened < closed + 0.1:
            raise Failure("a three-finger tap showed no panel (%.2f of the screen in its greys, %.2f before)" % (
                opened, closed))
        # The panel's second button, NextLevel: its first section opens below
        # the title bar, at the panel's default place and size.
        before = len(page.console)
        page.tap(195, 114)
        _, chosen = page.wait_event("level_chosen", before, 20)
        if chosen["number"] != first["number"] + 1:
            raise Failure("NextLevel tapped on the panel chose level %s after %s" % (chosen["number"], first["number"]))
        for kind in ("keyDown", "keyUp"):
            page.send("Input.dispatchKeyEvent", type=kind, key="`", code="Backquote", windowsVirtualKeyCode=192)
        page.pump(1)
        shut = panel_share(page)
        if shut > closed + 0.05:
            raise Failure("the back-quote key left the panel open (%.2f, %.2f before it opened)" % (shut, closed))


CASES = {"play": case_play, "hidden": case_hidden, "offline": case_offline, "storage-refused": case_storage_refused,
         "query": case_query, "debug-panel": case_debug_panel}


def run(names):
    """Runs the named cases; the exit status of a test (0 passed, 1 failed, 2 could not run)."""
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default=os.environ.get("OSTRA_WEB_SITE") or os.path.join(ROOT, "build", "web"))
    parser.add_argument("--levels-tool", help="the level tool (default: found in the build trees)")
    parser.add_argument("cases", nargs="*", default=names)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")) or not os.path.isfile(os.path.join(args.site, "ostra.js")):
        print("no site in %s (scripts/web build makes it)" % args.site, file=sys.stderr)
        return 2
    tool = [args.levels_tool] if args.levels_tool else levels_tool()
    if not tool:
        print("no level tool: build the desktop tree (cmake --preset dev) or the web build", file=sys.stderr)
        return 2
    levels = Levels(tool)
    failed = 0
    for name in args.cases:
        if name not in CASES:
            print("unknown case %r; there are %s" % (name, ", ".join(CASES)), file=sys.stderr)
            return 2
        t = time.time()
        try:
            CASES[name](args, levels)
            print("ok   %s (%.1f s)" % (name, time.time() - t))
        except Failure as e:
            failed += 1
            print("FAIL %s: %s" % (name, e))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(run(list(CASES)))
