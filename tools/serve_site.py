#!/usr/bin/env python3
"""Serves the browser page's folder on 127.0.0.1 (tools/web runs it): only the regular files
whose real path is inside the folder, "/" as its index.html; no folder listings, and no link
followed out of the folder. A malformed escape is a bad request (400). A connection idle for
30 s is closed, and at most 64 are served at once: the next waits until one is closed.

    serve_site.py SITE [PORT]    PORT 8000 by default, or a free one if that is taken
"""

import errno
import http.server
import os
import re
import stat
import sys
import threading
import urllib.parse

# A "%" not followed by two hexadecimal digits.
MALFORMED_ESCAPE = re.compile(r"%(?![0-9A-Fa-f]{2})")


def site_file(root, name):
    """The real path of what `name` (a decoded URL path) names in the folder `root` (a real
    path), if that is a regular file inside it; else None."""
    relative = "index.html" if name == "/" else os.path.normpath(name.lstrip("/"))
    try:
        real = os.path.realpath(os.path.join(root, relative))
        inside = real.startswith(root + os.sep)
        return real if inside and stat.S_ISREG(os.stat(real).st_mode) else None
    except (OSError, ValueError):  # missing, a dangling link, a NUL in the name
        return None


def decoded_path(target):
    """The decoded path of a request's target, or None if its escapes are malformed or do not
    spell UTF-8."""
    raw = urllib.parse.urlsplit(target).path
    if MALFORMED_ESCAPE.search(raw):
        return None
    try:
        return urllib.parse.unquote(raw, errors="strict")
    except UnicodeDecodeError:
        return None


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """GET and HEAD of the site's files; everything else of the base handler that looks at the
    file system (listings, the index of a subfolder) is bypassed by send_head."""

    root = None  # the site folder's real path, set by make_server
    quiet = False

    def send_head(self):
        name = decoded_path(self.path)
        if name is None:
            self.send_error(400)
            return None
        real = site_file(self.root, name)
        try:
            content = open(real, "rb") if real is not None else None
        except OSError:  # gone or unreadable since it was looked at
            content = None
        if content is None:
            self.send_error(404)
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(real))
        self.send_header("Content-Length", str(os.fstat(content.fileno()).st_size))
        self.end_headers()
        return content

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if not self.quiet:
            super().log_message(format, *args)


class BoundedServer(http.server.ThreadingHTTPServer):
    """A thread for each connection, but no more than `most_connections` at once: beyond them
    the next connection waits in the listening queue."""

    def __init__(self, address, handler, most_connections):
        self.slots = threading.BoundedSemaphore(most_connections)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def make_server(site, port, quiet=False, idle_seconds=30.0, most_connections=64):
    """A threading server for `site` on 127.0.0.1:`port` (0: a free port)."""
    handler = type("Handler", (SiteHandler,),
                   {"root": os.path.realpath(site), "quiet": quiet, "timeout": idle_seconds})
    return BoundedServer(("127.0.0.1", port), handler, most_connections)


def main():
    site, asked = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else "")
    try:
        server = make_server(site, int(asked or 8000))
    except OSError as error:
        if asked or error.errno != errno.EADDRINUSE:
            sys.exit(f"tools/web: {error}")
        server = make_server(site, 0)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
