"""The browser build's smoke test: real headless Chromium, driven over its DevTools protocol
(through --remote-debugging-pipe), against the page served on 127.0.0.1.

  1. the home screen is drawn, and looks like the desktop's headless screenshot of the same moment;
  2. the tap on the cover resumes the audio; a click on the start button reaches the order counter
     (the game's trace lines come out on the page's console);
  3. the music switch tapped off is stored; the browser, restarted on the same profile, starts
     with the switch still off;
  4. the more-games badge's panel asks an app-list server (another port) through the browser's
     fetch: the list's reply and an icon's 404 come back to the game.
Prints BENCH web_first_frame_ms and BENCH web_wasm_gzip_kib, and "N passed, M failed".

  python3 smoke_test.py --web build/web --game build/debug/src/desktop/tinker-kitchen --work DIR
"""
import argparse
import base64
import fcntl
import gzip
import json
import os
import shutil
import subprocess
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

WIDTH, HEIGHT = 960, 540
CLOCK_START = "1797940800"  # the screens seed their random choices with it: both runs match
SHOT_AT = 1.0  # seconds of game time: the moment both screenshots show
START_BUTTON = (480, 72)  # design points, y up from the bottom
MUSIC_BUTTON = (920, 500)
MORE_GAMES_BADGE = (890, 470)  # --more-games-mode 1
TIMEOUT = 60.0


def fail(message):
    raise AssertionError(message)


# ---- PNG: enough of a reader for the screenshots of Chromium and of the desktop build ----

def read_png(data):
    """(width, height, rows of RGB tuples as one flat bytes object, 3 bytes a pixel)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        fail(f"PNG kind not read here (depth {depth}, colour {colour}, interlace {interlace})")
    raw, stride = zlib.decompress(idat), width * channels
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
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
        previous = line
        if channels == 4:
            line = bytearray(v for i, v in enumerate(line) if i % 4 != 3)
        out += line
    return width, height, bytes(out)


def blocks(image, columns=48, rows=27):
    """The mean colour of each cell of a columns x rows grid."""
    width, height, pixels = image
    cells = []
    for r in range(rows):
        for c in range(columns):
            x0, x1 = c * width // columns, (c + 1) * width // columns
            y0, y1 = r * height // rows, (r + 1) * height // rows
            total, n = [0, 0, 0], 0
            for y in range(y0, y1, 2):
                row = y * width * 3
                for x in range(x0, x1, 2):
                    i = row + x * 3
                    total[0] += pixels[i]
                    total[1] += pixels[i + 1]
                    total[2] += pixels[i + 2]
                    n += 1
            cells.append(tuple(t / max(n, 1) for t in total))
    return cells


def compare(a, b):
    """(mean difference per channel, share of grid cells that differ by more than 40)."""
    ca, cb = blocks(a), blocks(b)
    diffs = [sum(abs(x - y) for x, y in zip(p, q)) / 3 for p, q in zip(ca, cb)]
    return sum(diffs) / len(diffs), sum(1 for d in diffs if d > 40) / len(diffs)


# ---- Chromium over the DevTools pipe ----

class Browser:
    """One Chromium process; commands and events as JSON messages ended by NUL on fds 3 and 4."""

    def __init__(self, profile, log):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        chromium = shutil.which("chromium") or "/usr/bin/chromium"
        args = [chromium, "--headless=new", "--remote-debugging-pipe", f"--user-data-dir={profile}",
                f"--window-size={WIDTH},{HEIGHT}", "--no-first-run", "--no-default-browser-check",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox

        def fds():  # the browser's fd 3 reads our commands, its fd 4 writes its answers
            r, w = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10), fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.process = subprocess.Popen(args, preexec_fn=fds, pass_fds=(3, 4), stdout=log, stderr=log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._answers = {}
        self._events = []
        self._lock = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.console = []  # the page's console lines, in order
        self.session = None

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                data = json.loads(message)
                with self._lock:
                    if "id" in data:
                        self._answers[data["id"]] = data
                    elif data.get("method") == "Runtime.consoleAPICalled":
                        text = " ".join(str(a.get("value", a.get("description", ""))) for a in data["params"]["args"])
                        self.console.extend(text.split("\n"))
                    else:
                        self._events.append(data)
                    self._lock.notify_all()
        with self._lock:
            self._lock.notify_all()

    def send(self, method, params=None, session=True, timeout=TIMEOUT):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._answers:
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    fail(f"no answer to {method}")
                self._lock.wait(min(left, 0.5))
            answer = self._answers.pop(ident)
        if "error" in answer:
            fail(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def open_page(self):
        targets = self.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.send("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            fail(f"page error in {expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, what, test, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = test()
            if value:
                return value
            if self.process.poll() is not None:
                fail(f"the browser ended while waiting for {what}")
            time.sleep(0.05)
        fail(f"timed out waiting for {what}; the page's console ended with:\n  " + "\n  ".join(self.console[-15:]))

    def console_line(self, text):
        with self._lock:
            return next((line for line in self.console if text in line), None)

    def click(self, x, y):
        """A mouse click at a page pixel (x right, y down)."""
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" else "none",
                       "clickCount": 1 if kind != "mouseMoved" else 0})

    def tap(self, point):
        """A click on a design point of the game (y up from the bottom, a 960 x 540 page)."""
        self.click(point[0], HEIGHT - point[1])

    def screenshot(self):
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=10)
        except AssertionError:
            pass
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)


class Checks:
    def __init__(self):
        self.passed, self.failed = 0, 0

    def run(self, name, body):
        started = time.monotonic()
        try:
            body()
            self.passed += 1
            print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
            return True
        except AssertionError as error:
            self.failed += 1
            print(f"FAIL {name}: {error}", flush=True)
            return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True, help="the browser build (index.html, .js, .wasm, .data)")
    parser.add_argument("--game", required=True, help="the desktop binary, for the reference screenshot")
    parser.add_argument("--work", required=True, help="a folder for profiles, logs and screenshots")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    profile = os.path.join(work, "profile")

    wasm = os.path.join(args.web, "tinker-kitchen.wasm")
    with open(wasm, "rb") as f:
        print(f"BENCH web_wasm_gzip_kib {len(gzip.compress(f.read(), 9)) / 1024:.0f}", flush=True)

    # The desktop's picture of the same moment, headless, from the same clock.
    with open(os.path.join(work, "desktop.script"), "w") as f:
        f.write(f"{SHOT_AT:.2f} shot desktop.png\n")
    subprocess.run([os.path.abspath(args.game), "--headless", "--size", f"{WIDTH}x{HEIGHT}",
                    "--clock-start", CLOCK_START, "--data-dir", os.path.join(work, "desktop-data"),
                    "--script", "desktop.script"], cwd=work, check=True, capture_output=True)

    httpd = serve.server(os.path.abspath(args.web))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{httpd.server_address[1]}/?arg=--clock-start&arg={CLOCK_START}"
    log = open(os.path.join(work, "chromium.log"), "wb")
    checks = Checks()
    browser = Browser(profile, log)
    try:
        browser.open_page()
        browser.send("Page.navigate", {"url": url})

        def game_time():
            return browser.evaluate("Module.gameSeconds || 0")

        def wait_game_time(seconds, what):
            browser.wait_for(what, lambda: game_time() >= seconds)

        def home_drawn():
            first = browser.wait_for("the first frame", lambda: browser.evaluate("window.tkFirstFrameMs"))
            print(f"BENCH web_first_frame_ms {first:.0f}", flush=True)
            if browser.console_line("scene HomeLayer") is None:
                fail("no 'scene HomeLayer' line on the console")
            if browser.console_line("0.000 music snd/bg.mp3") is None:
                fail("a fresh profile starts without the music")
            browser.tap((WIDTH / 2, HEIGHT / 2))  # the cover: "Tap to start"
            browser.wait_for("the cover to go", lambda: browser.evaluate(
                "document.getElementById('cover').className === 'gone'"), timeout=10)
            wait_game_time(SHOT_AT, f"{SHOT_AT} s of game time")
            shot = browser.screenshot()
            print(f"  screenshot at {game_time():.2f} s of game time", flush=True)
            with open(os.path.join(work, "browser.png"), "wb") as f:
                f.write(shot)
            with open(os.path.join(work, "desktop.png"), "rb") as f:
                desktop = read_png(f.read())
            page = read_png(shot)
            if page[:2] != desktop[:2]:
                fail(f"the page is {page[0]}x{page[1]}, the desktop's frame {desktop[0]}x{desktop[1]}")
            mean, share = compare(page, desktop)
            print(f"  home screen against the desktop's: mean difference {mean:.1f}/255, "
                  f"{100 * share:.1f} % of cells far apart", flush=True)
            if mean > 8 or share > 0.03:
                fail(f"the home screen differs from the desktop's (see {work}/browser.png, desktop.png)")

        def start_and_music():
            state = browser.wait_for("the audio to run", lambda: browser.evaluate(
                "(Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running')"
                " ? 'running' : ''"), timeout=10)
            print(f"  audio after the first tap: {state}", flush=True)
            browser.tap(START_BUTTON)
            line = browser.wait_for("the order counter", lambda: browser.console_line("scene LevelLayer"), timeout=10)
            wait_game_time(float(line.split()[0]) + 1.2, "the end of the transition")
            browser.tap(MUSIC_BUTTON)
            browser.wait_for("the switch off", lambda: browser.console_line("store backGroundMusic=false"), timeout=10)
            browser.wait_for("the writable directory saved", lambda: browser.evaluate(
                "!!(Module.tkSync && !Module.tkSync.running && !Module.tkSync.again)"), timeout=10)

        first_ok = checks.run("home screen drawn like the desktop's", home_drawn)
        if first_ok or browser.console_line("scene HomeLayer"):
            checks.run("tap to start, start button to the order counter, music switch off", start_and_music)
        else:
            checks.failed += 1
            print("FAIL tap to start, start button to the order counter, music switch off: no game", flush=True)
    finally:
        browser.close()
        with open(os.path.join(work, "console-1.txt"), "w") as f:
            f.write("\n".join(browser.console) + "\n")

    # The app list on a server of its own: one record whose icon is not there.
    lists = os.path.join(work, "list")
    os.makedirs(lists)
    list_server = serve.server(lists)
    threading.Thread(target=list_server.serve_forever, daemon=True).start()
    list_url = f"http://127.0.0.1:{list_server.server_address[1]}"
    with open(os.path.join(lists, "hubgame_do.jsp"), "w") as f:
        json.dump([{"posid": 3, "packagename": "com.example.sister.zoo", "iconurl": list_url + "/zoo.png"}], f)

    browser = Browser(profile, log)
    try:
        browser.open_page()
        browser.send("Page.navigate", {"url": url + "&arg=--more-games-mode&arg=1&arg=--app-list-server&arg=" + list_url})

        def switch_kept():
            browser.wait_for("the first frame", lambda: browser.evaluate("window.tkFirstFrameMs"))
            browser.wait_for("the home screen", lambda: browser.console_line("layer UIPrivcy"))
            # Off, the home screen stops the music and does not start it again.
            if browser.console_line("music-stop") is None:
                fail("no 'music-stop' from the home screen")
            started = browser.console_line("music snd/bg.mp3")
            if started is not None:
                fail(f"after a restart the music plays: {started}")

        def panel_fetches():
            browser.tap((WIDTH / 2, HEIGHT / 2))  # the cover
            browser.wait_for("the cover to go", lambda: browser.evaluate(
                "document.getElementById('cover').className === 'gone'"), timeout=10)
            browser.tap(MORE_GAMES_BADGE)
            done = browser.wait_for("the list's reply", lambda: browser.console_line(
                "http-done " + list_url + "/hubgame_do.jsp"), timeout=20)
            if " status=200 " not in done:
                fail(f"the list's reply: {done}")
            icon = browser.wait_for("the icon's reply", lambda: browser.console_line(
                "http-done " + list_url + "/zoo.png"), timeout=20)
            if " status=404 " not in icon:
                fail(f"the missing icon's reply: {icon}")
            print(f"  {done.split(' ', 1)[1][:100]}\n  {icon.split(' ', 1)[1][:100]}", flush=True)

        if checks.run("music switch still off after a browser restart", switch_kept):
            checks.run("the more-games panel's requests through the browser's fetch", panel_fetches)
    finally:
        browser.close()
        with open(os.path.join(work, "console-2.txt"), "w") as f:
            f.write("\n".join(browser.console) + "\n")
        httpd.shutdown()
        list_server.shutdown()
        log.close()

    print(f"{checks.passed} passed, {checks.failed} failed", flush=True)
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
