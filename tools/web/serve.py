"""Serves the browser build on 127.0.0.1 (the page cannot load its .wasm and .data from file://).
   python3 serve.py FOLDER [PORT]     PORT 0 or none: 8080"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, *args):  # quiet: the page's own console tells what happens
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        # A page from another port may read it (the smoke test's app list).
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()


def server(folder, port=0):
    """A threaded server for FOLDER on 127.0.0.1:PORT (0: a free port); its port is server_address[1]."""
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))


if __name__ == "__main__":
    s = server(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 8080)
    print(f"serving the game at http://127.0.0.1:{s.server_address[1]}/ (Ctrl+C ends)", flush=True)
    try:
        s.serve_forever()
    except KeyboardInterrupt:
        pass
