"""A small client of the DevTools protocol for the browser tests: starts
Debian's headless Chromium on a fresh profile, attaches to its page, sends
commands and collects the console, and serves a site folder on 127.0.0.1.

    with Browser() as b:
        page = b.page()
        page.phone()                          # 390x844 CSS px, DPR 3, touch
        page.go("http://127.0.0.1:PORT/?trace=1")
        page.wait_console(lambda line: '"ev":"level_state"' in line)
        page.swipe("Up")
"""

import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request
import zlib

import websocket  # Debian's python3-websocket

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}


class Failure(AssertionError):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


# --- A local server -----------------------------------------------------------

class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{
        ".wasm": "application/wasm", ".js": "text/javascript", ".json": "application/json",
        ".webmanifest": "application/manifest+json", ".data": "application/octet-stream",
    })

    def log_message(self, *args):
        pass

    def translate_path(self, path):
        # Files of the overlay (test levels) first, then the site.
        rel = path.split("?", 1)[0].split("#", 1)[0].lstrip("/")
        for root in self.server.roots:
            candidate = os.path.join(root, rel)
            if rel and os.path.isfile(candidate):
                return candidate
        return os.path.join(self.server.roots[-1], rel)


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Site:
    """Serves `root` (with `overlay` folders in front of it) on 127.0.0.1."""

    def __init__(self, root, overlay=()):
        self.httpd = _Server(("127.0.0.1", 0), _Handler)
        self.httpd.roots = list(overlay) + [root]
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


# --- The browser ----------------------------------------------------------------

class Browser:
    def __init__(self, chromium=None):
        self.chromium = chromium or find_chromium()
        if not self.chromium:
            raise Failure("no chromium on the path (scripts/install-deps installs it)")
        self.profile = tempfile.mkdtemp(prefix="ostra-chromium-")
        args = [
            self.chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-default-apps", "--disable-sync", "--disable-extensions",
            "--disable-features=Translate,MediaRouter,OptimizationHints", "--metrics-recording-only",
            "--mute-audio", "--autoplay-policy=user-gesture-required", "about:blank",
        ]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.port = self._port()

    def _port(self):
        marker = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise Failure("chromium exited at start: " + self.proc.stderr.read().decode(errors="replace")[-2000:])
            if os.path.exists(marker):
                lines = open(marker).read().split()
                if lines:
                    return int(lines[0])
            time.sleep(0.05)
        raise Failure("chromium did not open its DevTools port within 30 s")

    def page(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                return Page(t["webSocketDebuggerUrl"])
        raise Failure("chromium has no page")

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []  # every console line of the current document, in order
        self.exceptions = []
        self.navigating = False
        self.viewport = (PHONE["width"], PHONE["height"])
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Network.enable")

    # One command, its answer; events that arrive meanwhile are kept.
    def send(self, method, timeout=60, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        deadline = time.time() + timeout
        while True:
            message = self._receive(deadline - time.time())
            if message is None:
                raise Failure("no answer to %s within %g s" % (method, timeout))
            if message.get("id") == my_id:
                if "error" in message:
                    raise Failure("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})

    def _receive(self, timeout):
        if timeout <= 0:
            return None
        self.ws.settimeout(timeout)
        try:
            message = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        method = message.get("method")
        if method == "Runtime.executionContextsCleared" and self.navigating:
            # What the page left behind is not the new page's.
            self.console.clear()
            self.exceptions.clear()
            self.navigating = False
        elif method == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.exceptions.append(details.get("exception", {}).get("description") or details.get("text"))
        return message

    def pump(self, seconds):
        """Lets the page run for `seconds`, collecting the console."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            self._receive(deadline - time.time())

    def wait_console(self, match, timeout=30, start=0, what=None):
        """The first console line from index `start` on for which match(line) holds."""
        deadline = time.time() + timeout
        seen = start
        while True:
            while seen < len(self.console):
                if match(self.console[seen]):
                    return seen, self.console[seen]
                seen += 1
            left = deadline - time.time()
            if left <= 0:
                raise Failure("waited %g s for %s; the console's last lines:\n  %s" % (
                    timeout, what or "a console line", "\n  ".join(self.console[-25:])))
            self._receive(min(left, 0.5))

    def trace(self, start=0):
        """The trace events in the console, from line `start` on."""
        out = []
        for line in self.console[start:]:
            if line.startswith("trace {"):
                out.append(json.loads(line[len("trace "):]))
        return out

    def wait_event(self, ev, start=0, timeout=30, **fields):
        def match(line):
            if not line.startswith("trace {"):
                return False
            e = json.loads(line[len("trace "):])
            return e.get("ev") == ev and all(e.get(k) == v for k, v in fields.items())
        index, line = self.wait_console(match, timeout, start, "trace %s %s" % (ev, fields or ""))
        return index, json.loads(line[len("trace "):])

    def evaluate(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise Failure("%s: %s" % (expression, r["exceptionDetails"].get("text")))
        return r["result"].get("value")

    def phone(self, width=PHONE["width"], height=PHONE["height"]):
        """The phone's viewport (turned when width > height), with touch."""
        self.viewport = (width, height)
        self.send("Emulation.setDeviceMetricsOverride", **dict(PHONE, width=width, height=height))
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def go(self, url):
        self._navigate("Page.navigate", url=url)

    def reload(self):
        self._navigate("Page.reload", ignoreCache=False)

    # Returns once the new document has replaced the old one.
    def _navigate(self, method, **params):
        self.navigating = True
        self.send(method, **params)
        deadline = time.time() + 30
        while self.navigating:
            if self._receive(deadline - time.time()) is None and time.time() >= deadline:
                raise Failure("%s: the page was not replaced within 30 s" % method)

    # Touches in CSS pixels, origin top left, as a finger makes them.
    def touch(self, kind, points):
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)])

    def drag(self, x0, y0, x1, y1, steps=6, step_seconds=0.016):
        self.touch("touchStart", [(x0, y0)])
        for i in range(1, steps + 1):
            time.sleep(step_seconds)
            self.touch("touchMove", [(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)])
        time.sleep(step_seconds)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def swipe(self, direction, length=110):
        cx, cy = self.viewport[0] / 2, self.viewport[1] / 2
        dx, dy = {"Up": (0, -1), "Down": (0, 1), "Left": (-1, 0), "Right": (1, 0)}[direction]
        self.drag(cx - dx * length / 2, cy - dy * length / 2, cx + dx * length / 2, cy + dy * length / 2)

    def tap(self, x, y, fingers=1):
        points = [(x + 30 * i, y) for i in range(fingers)]
        self.touch("touchStart", points)
        time.sleep(0.05)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self):
        # A reduced copy of the whole viewport: enough to tell a drawn frame
        # from a blank one, and quick to decode.
        clip = {"x": 0, "y": 0, "width": self.viewport[0], "height": self.viewport[1], "scale": 0.1}
        data = self.send("Page.captureScreenshot", format="png", clip=clip)["data"]
        return decode_png(base64.b64decode(data))

    def close(self):
        self.ws.close()


# --- PNG, enough to read a screenshot ---------------------------------------------

def decode_png(data):
    """(width, height, rows of RGB or RGBA bytes, channels) of an 8-bit PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            if depth != 8 or color not in (2, 6):
                raise Failure("an 8-bit RGB or RGBA PNG was expected")
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows, channels


def distinct_colours(shot, step=7):
    """How many distinct colours a grid of samples of the screenshot holds."""
    width, height, rows, channels = shot
    seen = set()
    for y in range(0, height, step):
        row = rows[y]
        for x in range(0, width, step):
            seen.add(bytes(row[x * channels:x * channels + 3]))
    return len(seen)
