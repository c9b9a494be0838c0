#!/usr/bin/env python3
"""Serves the web page (build-web/page/) as it is meant to be served.

  tools/serve_web.py [--port N] [--host ADDR] [--log] [PAGE_DIR]

Defaults: port 8000, host 127.0.0.1, PAGE_DIR build-web/page. Prints the page's address
on its first line. Every file has a brotli (.br) and a gzip (.gz) copy beside it, made
by tools/web.sh: a browser that accepts one gets it with the matching Content-Encoding
(brotli first), the others the plain file; each with its own Content-Type. Files named
with their build (?v=...) never change, so browsers may keep them for a year; the page,
its worker and its manifest are checked again on every load, so a new build is seen.
A service worker needs a secure origin: 127.0.0.1 and localhost count as one, any other
address needs HTTPS in front of this server."""
import argparse
import mimetypes
import os
import sys
import threading
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".json": "application/json"}
ENCODINGS = ((".br", "br"), (".gz", "gzip"))
LOG_LOCK = threading.Lock()


class PageHandler(SimpleHTTPRequestHandler):
    def do_GET(self):
        self.send_page(body=True)

    def do_HEAD(self):
        self.send_page(body=False)

    def send_page(self, body):
        parts = urlsplit(self.path)
        name = unquote(parts.path).lstrip("/") or "index.html"
        root = os.path.realpath(self.directory)
        file = os.path.realpath(os.path.join(root, name))
        if not file.startswith(root + os.sep) or not os.path.isfile(file) or file.endswith((".br", ".gz")):
            self.send_error(404)
            return
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        served, encoding = file, None
        for suffix, coding in ENCODINGS:
            if coding in accepted and os.path.isfile(file + suffix):
                served, encoding = file + suffix, coding
                break
        ext = os.path.splitext(file)[1]
        with open(served, "rb") as f:
            content = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext) or mimetypes.guess_type(file)[0] or "application/octet-stream")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(content)))
        versioned = parts.query.startswith("v=")
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if versioned else "no-cache")
        self.end_headers()
        if body:
            self.wfile.write(content)
        if self.server.log_sent:
            with LOG_LOCK:  # one whole line a file, though files are sent in parallel
                sys.stdout.write(f"sent {len(content)} {encoding or 'identity'} {self.path}\n")
                sys.stdout.flush()

    def log_message(self, *args):
        pass  # quiet: a page load is a dozen requests


def main():
    ap = argparse.ArgumentParser(description="Serves the web page with its compressed copies.")
    ap.add_argument("--port", type=int, default=8000, help="port (0: any free one; default 8000)")
    ap.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    ap.add_argument("--log", action="store_true", help="print a line for every file sent: 'sent BYTES ENCODING PATH'")
    ap.add_argument("dir", nargs="?", default="build-web/page", help="the page's folder (default build-web/page)")
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve_web: no index.html in {args.dir}: build the page with tools/web.sh")
    handler = lambda *a, **kw: PageHandler(*a, directory=args.dir, **kw)
    server = ThreadingHTTPServer((args.host, args.port), handler)
    server.log_sent = args.log
    host, port = server.server_address[:2]
    print(f"serving http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
