#!/usr/bin/env python3
"""Serves the web build's site (build/web/) with the MIME types the game needs.

scripts/web serve [PORT] [--lan] runs this. By default only this machine can
reach it (127.0.0.1); --lan listens on every interface so a phone on the same
network can load the page, and prints the addresses to open there.
"""
import argparse
import functools
import http.server
import socket
import socketserver
import sys

MIME_TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **MIME_TYPES}

    def end_headers(self):
        # The service worker decides what is kept offline; the server always
        # gives the newest files, so a rebuilt site shows on the next load.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.quiet:
            return
        super().log_message(fmt, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    quiet = False


def lan_addresses():
    """The machine's addresses other hosts on its networks can reach."""
    found = set()
    try:
        # A UDP "connection" sends nothing; it only picks the outgoing interface.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))
            found.add(s.getsockname()[0])
    except OSError:
        pass
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="no request log")
    args = parser.parse_args()

    handler = functools.partial(Handler, directory=args.root)
    try:
        server = Server((args.host, args.port), handler)
    except OSError as e:
        print(f"web: cannot listen on {args.host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    server.quiet = args.quiet
    port = server.server_address[1]
    if args.host == "0.0.0.0":
        print(f"web: serving {args.root} on every interface, port {port}", flush=True)
        print(f"web: on this machine: http://localhost:{port}/", flush=True)
        for a in lan_addresses():
            print(f"web: on the network:  http://{a}:{port}/", flush=True)
        print("web: a LAN http address plays, but the browser will not install it or keep it offline "
              "(that needs https or localhost)", flush=True)
    else:
        print(f"web: serving {args.root} at http://{'localhost' if args.host == '127.0.0.1' else args.host}:{port}/",
              flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
