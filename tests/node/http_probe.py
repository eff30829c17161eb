#!/usr/bin/env python3
"""The web build's HTTP probe (the fetch one) against servers on 127.0.0.1.

Any HTTP answer, an error status included, is reachable; a refused
connection and a server that never answers are not, the second one only
after the time limit, with frames running all the while.

    http_probe.py PROBE_JS
"""
import re
import socket
import subprocess
import sys
import threading
import time


def serve(listener, answer):
    """Accepts connections; answers each request with `answer`, or holds it open when None."""
    held = []
    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        held.append(conn)
        conn.settimeout(2)
        try:
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                data += chunk
            if answer is not None:
                conn.sendall(answer)
                conn.close()
        except OSError:
            pass


def server(answer):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    threading.Thread(target=serve, args=(listener, answer), daemon=True).start()
    return listener, f"http://127.0.0.1:{listener.getsockname()[1]}/generate_204"


def closed_url():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return f"http://127.0.0.1:{port}/"


def main():
    probe_js = sys.argv[1]
    error = b"HTTP/1.1 503 Busy\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbusy"
    empty = b"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"
    _, error_url = server(error)
    _, empty_url = server(empty)
    _, silent_url = server(None)
    cases = [
        # name, url, timeout ms, expected output pattern, least and most seconds taken
        ("204 answer", empty_url, 3000, r"^reachable frames=\d+$", 0.0, 2.5),
        ("error status", error_url, 3000, r"^reachable frames=\d+$", 0.0, 2.5),
        ("refused", closed_url(), 3000, r"^unreachable: .+ frames=\d+$", 0.0, 2.5),
        ("no answer", silent_url, 1000, r"^unreachable: no answer within 1000 ms frames=(\d+)$", 0.9, 3.0),
    ]
    failures = 0
    for name, url, timeout, pattern, least, most in cases:
        start = time.monotonic()
        done = subprocess.run(["node", probe_js, url, str(timeout)], capture_output=True, text=True, timeout=30)
        took = time.monotonic() - start
        out = done.stdout.strip()
        match = re.match(pattern, out)
        ok = done.returncode == 0 and match and least <= took <= most
        if ok and match.groups():
            # The frames ran while the request waited: about 60 a second.
            ok = int(match.group(1)) >= 20
        print(f"{'ok' if ok else 'FAIL'} {name}: {out!r} in {took:.2f} s (exit {done.returncode}) {done.stderr.strip()[-500:]}")
        failures += 0 if ok else 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
