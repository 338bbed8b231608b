#!/usr/bin/env python3
"""tools/web's server against a table of requests (site_requests.json, which the browser tests'
server is held to as well): a site folder with links into it and out of it, a subfolder and a
named pipe; each request's status, and the bytes of what it serves. And against idle
connections: each is closed after the idle time, and however many there are, the threads that
serve them stay bounded while a request is still answered.

serve_site_test.py SERVE_SITE_PY
"""

import http.client
import importlib
import json
import os
import socket
import sys
import tempfile
import threading
import time
import unittest

SERVER_MODULE = None
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site_requests.json")
REQUEST_TIMEOUT = 10.0


def load_server(path):
    """The server's module, imported from its own folder."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    return importlib.import_module(os.path.splitext(os.path.basename(path))[0])


def write_files(folder, files):
    for name, text in files.items():
        target = os.path.join(folder, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as out:
            out.write(text)


def make_fixture(top, table):
    """The site folder of the table under `top`; returns its path."""
    site = os.path.join(top, "site")
    write_files(site, table["site"])
    write_files(os.path.join(top, "outside"), table["outside"])
    for name, target in table["links"].items():
        os.symlink(target, os.path.join(site, name))
    for name in table["pipes"]:
        os.mkfifo(os.path.join(site, name))
    return site


class ServeSiteTest(unittest.TestCase):
    def test_requests(self):
        with open(TABLE, encoding="utf-8") as source:
            table = json.load(source)
        with tempfile.TemporaryDirectory() as top:
            site = make_fixture(top, table)
            server = SERVER_MODULE.make_server(site, 0, quiet=True)
            thread = threading.Thread(target=server.serve_forever, daemon=True)
            thread.start()
            try:
                for target, status, served in table["requests"]:
                    with self.subTest(target=target):
                        connection = http.client.HTTPConnection(
                            "127.0.0.1", server.server_address[1], timeout=REQUEST_TIMEOUT)
                        try:
                            connection.request("GET", target)
                            response = connection.getresponse()
                            body = response.read()
                        finally:
                            connection.close()
                        self.assertEqual(response.status, status)
                        if served is not None:
                            self.assertEqual(body.decode("utf-8"), table["site"][served])
                        else:
                            self.assertNotIn(b"not the site's", body)
            finally:
                server.shutdown()
                server.server_close()
                thread.join(REQUEST_TIMEOUT)

    def test_idle_connections(self):
        idle_seconds, most_threads, idle_count = 0.5, 8, 40
        with tempfile.TemporaryDirectory() as site:
            write_files(site, {"index.html": "the index"})
            server = SERVER_MODULE.make_server(site, 0, quiet=True, idle_seconds=idle_seconds,
                                               most_connections=most_threads)
            thread = threading.Thread(target=server.serve_forever, daemon=True)
            thread.start()
            threads_before = threading.active_count()
            idle = []
            try:
                for _ in range(idle_count):
                    idle.append(socket.create_connection(server.server_address, REQUEST_TIMEOUT))
                time.sleep(idle_seconds / 4)
                self.assertLessEqual(threading.active_count() - threads_before, most_threads)

                # A request behind the idle ones is answered once they have been closed.
                started = time.monotonic()
                connection = http.client.HTTPConnection(
                    "127.0.0.1", server.server_address[1], timeout=REQUEST_TIMEOUT * 2)
                connection.request("GET", "/")
                self.assertEqual(connection.getresponse().read(), b"the index")
                connection.close()
                self.assertLess(time.monotonic() - started, REQUEST_TIMEOUT)

                # The server has closed the first idle connection: it reads as ended.
                idle[0].settimeout(REQUEST_TIMEOUT)
                self.assertEqual(idle[0].recv(1), b"")
            finally:
                for connection in idle:
                    connection.close()
                server.shutdown()
                server.server_close()
                thread.join(REQUEST_TIMEOUT)


if __name__ == "__main__":
    SERVER_MODULE = load_server(sys.argv.pop(1))
    unittest.main()
