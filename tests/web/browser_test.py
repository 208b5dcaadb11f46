#!/usr/bin/python3
"""The web build played in headless Chromium, driven over its DevTools protocol.

    browser_test.py [--broken | --screenshot PNG] WEB_DIR TITLE_PNG MXM SONG

Serves WEB_DIR on 127.0.0.1 and opens its page: the title must be drawn before any key (the
canvas, scaled to the window, against TITLE_PNG: the title frame as the desktop draws it);
the first key must start the audio (the page's AudioContext "running"), and the game's output
must be SONG as MXM (the desktop's mxm) renders it, byte for byte, and not silent; Space
must start play and Escape, twice, end the game with the page still answering: a key then
starts the game again, and a file in the saved files' folder has survived, as has the game's
settings file, written at a music key. A hidden page (its animation frames held back, as a
browser does) pauses play, and the first frame back advances one frame: the new game's figure
still blinks after 4 s hidden. Then, in a fresh browser: at a slow connection's speed the page
shows a loading line with progress; at every size in LAYOUTS the key line and the buttons are
in view; the touch controls' Mute mutes. Under a security policy that refuses WebAssembly the
page says so. No error may reach the console. Prints the time to
the first frame and the frame times it saw; nothing timed is a condition.

--broken first breaks a copy of the page (its WebAssembly cut short): the test must then
fail, and this run passes only if it does. --screenshot also saves the page, a moment into
play, as PNG (the README's picture).
"""

import base64
import functools
import http.server
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket
from PIL import Image, ImageChops

NAME = "browser test"
SCREEN = (640, 480)
# The page's size in the browser: with the line of keys below, the canvas is 960 x 720.
VIEWPORT = (960, 750)
# The game's settings file in the page's saved files, or why it cannot be read.
READ_SETTINGS = ("(() => { try { return Module.FS.readFile('/libsdl/brackleton/settings.txt',"
                 " {encoding: 'utf8'}); } catch (e) { return String(e); } })()")
# The song's first frames, compared with the desktop's render (the page records as many).
COMPARED_FRAMES = 44100
# What the folder may weigh, uncompressed.
SIZE_BUDGET = 3_000_000


class Failure(Exception):
    """The page failed a check."""


class SetupFailure(Exception):
    """The test could not run: no browser, no render of the song."""


# Installed before the page's own scripts: times every animation-frame callback, which is
# where the game runs its frames.
FRAME_TIMER = """
window.__frames = [];
const realRequest = window.requestAnimationFrame.bind(window);
// A hidden tab gets no animation frames: __hidePage holds them back, as a browser does, and
// says the page is hidden; __showPage lets `frames` of them run (all, when not given).
window.__held = [];
window.__holding = false;
window.__framesLeft = Infinity;
window.requestAnimationFrame = function (callback) {
  // A frame asked for before the page was hidden waits too, as in a browser.
  const timed = function (stamp) {
    if (window.__holding) { window.__held.push(timed); return; }
    const start = performance.now();
    try { callback(stamp); } finally { window.__frames.push([start, performance.now() - start]); }
    if (--window.__framesLeft <= 0) window.__holding = true;
  };
  return realRequest(timed);
};
let pageHidden = false;
Object.defineProperty(document, "hidden", { configurable: true, get: () => pageHidden });
Object.defineProperty(document, "visibilityState", { configurable: true,
  get: () => pageHidden ? "hidden" : "visible" });
window.__hidePage = function () {
  window.__holding = true;
  pageHidden = true;
  document.dispatchEvent(new Event("visibilitychange"));
};
window.__showPage = function (frames) {
  pageHidden = false;
  document.dispatchEvent(new Event("visibilitychange"));
  window.__framesLeft = frames || Infinity;
  window.__holding = false;
  const held = window.__held;
  window.__held = [];
  held.forEach(f => realRequest(f));
};
"""


class Page:
    """One Chromium tab over the DevTools protocol. Events are kept as they arrive."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.errors = []

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})
            self.event(message)

    def event(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.errors.append(details.get("exception", {}).get("description") or details["text"])
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
            self.errors.append(" ".join(str(a.get("value", a.get("description", "")))
                                        for a in params["args"]))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.errors.append(params["entry"]["text"])

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails']['text']}")
        return result["result"].get("value")

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)

    def canvas(self):
        """The canvas as shown, scaled back to 640 x 480."""
        box = self.evaluate("(() => { const r = document.getElementById('canvas')"
                            ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
        if not box or box[2] < 1 or box[3] < 1:
            raise Failure("the page has no canvas to show")
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": box[0], "y": box[1], "width": box[2], "height": box[3],
                               "scale": 1})
        image = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        return image.resize(SCREEN, Image.BILINEAR)


def different_pixels(a, b):
    """Pixels whose colour differs by more than 8% in some channel."""
    difference = ImageChops.difference(a, b).convert("RGB").split()
    mask = functools.reduce(ImageChops.lighter, difference).point(lambda v: 255 if v > 20 else 0)
    return mask.histogram()[255]


def poll(seconds, check):
    """Runs check until it gives a true value or the time is up; a page in the middle of
    loading may not answer yet."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = check()
        except Failure:
            value = None
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.2)


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def start_chromium(profile):
    command = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
               "--no-first-run", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
               f"--window-size={VIEWPORT[0]},{VIEWPORT[1]}", f"--user-data-dir={profile}",
               "--remote-debugging-port=0", "about:blank"]
    log = open(os.path.join(profile, "..", "chromium.log"), "w")
    # Its own process group, so that stopping it stops its helpers too.
    process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
    port_file = os.path.join(profile, "DevToolsActivePort")
    if not poll(30, lambda: os.path.exists(port_file) and open(port_file).read().strip()):
        stop_chromium(process)
        raise SetupFailure("Chromium did not start (is the chromium package installed?)")
    port = open(port_file).read().split()[0]
    targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
    page = next(t for t in targets if t["type"] == "page")
    return process, page["webSocketDebuggerUrl"]


def stop_chromium(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def remove(work):
    """Removes the work folder; a helper Chromium left behind may still write there a moment."""
    for _ in range(20):
        shutil.rmtree(work, ignore_errors=True)
        if not os.path.exists(work):
            return
        time.sleep(0.25)


def song_frames(mxm, song, work):
    wav = os.path.join(work, "song.wav")
    if subprocess.run([mxm, "render", song, "-o", wav, "--seconds", "2"]).returncode != 0:
        raise SetupFailure(f"mxm could not render {song}")
    data = open(wav, "rb").read()
    at = data.index(b"data") + 8
    return data[at:at + 4 * COMPARED_FRAMES]


def play(web_dir, title_png, mxm, song_file, work, screenshot=None):
    size = sum(os.path.getsize(os.path.join(web_dir, f)) for f in os.listdir(web_dir))
    print(f"{NAME}: {size} bytes in {web_dir}")
    if size > SIZE_BUDGET:
        raise Failure(f"the page's files weigh {size} bytes, over {SIZE_BUDGET}")
    title = Image.open(title_png).convert("RGB")
    song = song_frames(mxm, song_file, work)
    server = serve(web_dir)
    profile = os.path.join(work, "profile")
    os.mkdir(profile)
    chromium, socket_url = start_chromium(profile)
    try:
        page = Page(socket_url)
        for domain in ("Runtime", "Log", "Page"):
            page.call(f"{domain}.enable")
        page.call("Emulation.setFocusEmulationEnabled", enabled=True)
        page.call("Emulation.setDeviceMetricsOverride", width=VIEWPORT[0], height=VIEWPORT[1],
                  deviceScaleFactor=1, mobile=False)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_TIMER)
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html?record"
        page.call("Page.navigate", url=url)

        # The title, before any key.
        if not poll(60, lambda: page.evaluate("window.__frames.length > 0") or
                    message(page) != "nothing" or page.errors):
            raise Failure(f"no frame within 60 s; the page says: {message(page)}")
        if page.errors:
            raise Failure("errors reached the console:\n  " + "\n  ".join(page.errors))
        if message(page) != "nothing":
            raise Failure(f"the page says: {message(page)}")
        first_frame = page.evaluate("window.__frames[0][0]")
        shown = poll(10, lambda: different_pixels(page.canvas(), title) < 3072)
        if not shown:
            page.canvas().save(os.path.join(work, "title_seen.png"))
            raise Failure(f"the canvas does not show the title frame ({different_pixels(page.canvas(), title)} "
                          f"pixels differ; seen: {work}/title_seen.png); the page says: {message(page)}")

        # The first key starts the audio; the game ignores this one.
        page.key("a", "KeyA", 65)
        state = poll(10, lambda: page.evaluate(
            "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running'"))
        if not state:
            raise Failure("the AudioContext is not running after a key: " + str(page.evaluate(
                "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")))
        recorded = poll(20, lambda: page.evaluate(
            f"Module._brackletonRecordedFrames() >= {COMPARED_FRAMES}"))
        if not recorded:
            raise Failure("the game's output stopped short: "
                          f"{page.evaluate('Module._brackletonRecordedFrames()')} frames")
        heard = bytes(page.evaluate(
            f"Array.from(Module.HEAPU8.subarray(Module._brackletonRecording(), "
            f"Module._brackletonRecording() + {4 * COMPARED_FRAMES}))"))
        if max(abs(int.from_bytes(heard[i:i + 2], "little", signed=True))
               for i in range(0, len(heard), 2)) < 1000:
            raise Failure("the game's output is silent")
        if heard != song:
            first = next(i for i in range(len(song)) if heard[i] != song[i])
            raise Failure(f"the music differs from the desktop's render from frame {first // 4} on")

        # Space starts play: the screen is no longer the title.
        page.key(" ", "Space", 32)
        if not poll(10, lambda: different_pixels(page.canvas(), title) > 30720):
            raise Failure("Space did not start play")
        # A hidden page pauses play, and the first frame back advances one frame, not the time
        # away. A new game's figure blinks for its first 3 s of play: hidden for 4 s early in them,
        # the game must still show him blinking after it, where a game that jumped ahead by the
        # time away shows him steady.
        time.sleep(0.3)
        page.evaluate("window.__hidePage()")
        time.sleep(4)

        def figure(picture):
            w, h = picture.size
            return picture.crop((0, h * 170 // 480, w * 120 // 640, h * 290 // 480))
        samples = []
        for _ in range(12):
            count = page.evaluate("window.__frames.length")
            page.evaluate("window.__showPage(1)")
            if not poll(5, lambda: page.evaluate(f"window.__frames.length > {count}")):
                raise Failure("no frame after the page was shown again")
            samples.append(figure(page.canvas()))
            time.sleep(0.05)
        page.evaluate("window.__showPage()")
        toggled = max(different_pixels(a, b) for a in samples for b in samples)
        print(f"{NAME}: after 4 s hidden the figure's place changed by up to {toggled} pixels "
              "over the next 12 frames")
        if toggled < 1500:
            for n, picture in enumerate(samples):
                picture.save(os.path.join(work, f"figure_{n}.png"))
            raise Failure("the figure no longer blinks after a hidden page: the game ran on by the "
                          f"time away (its place changed by up to {toggled} pixels; seen: {work})")

        if screenshot:
            page.key(" ", "Space", 32)
            page.key("ArrowUp", "ArrowUp", 38)
            time.sleep(2)
            page.key(" ", "Space", 32)
            time.sleep(0.3)
            shot = page.call("Page.captureScreenshot", format="png")
            with open(screenshot, "wb") as file:
                file.write(base64.b64decode(shot["data"]))

        # A file in the saved files' folder, stored as the game stores its own.
        stored = page.evaluate(
            "new Promise(done => { Module.FS.writeFile('/libsdl/kept', 'kept');"
            " Module.FS.syncfs(false, error => done(String(error || 'stored'))); })")
        if stored != "stored":
            raise Failure(f"the saved files' folder could not be stored: {stored}")

        # A music key: the game writes its settings file and stores it on its own.
        page.key("-", "Minus", 189)
        if not poll(5, lambda: "music " in page.evaluate(READ_SETTINGS)):
            raise Failure(f"a music key wrote no settings file: {page.evaluate(READ_SETTINGS)}")
        settings = page.evaluate(READ_SETTINGS)

        # Escape leaves play, Escape again ends the game: the page says so and stays.
        page.key("Escape", "Escape", 27)
        time.sleep(0.5)
        page.key("Escape", "Escape", 27)
        if not poll(10, lambda: "Thanks for playing" in message(page)):
            raise Failure(f"Escape on the title did not end the game; the page says: {message(page)}")
        frames = page.evaluate("window.__frames")
        # The game's end counted the game left with Escape toward the best (a score of 0 leaves
        # the file as it was): what must survive is the file as the game left it.
        settings = page.evaluate(READ_SETTINGS)

        # A key plays again: the page starts afresh, the title first, the saved file still there.
        time.sleep(0.5)
        page.key("a", "KeyA", 65)
        if not poll(30, lambda: page.evaluate("window.__frames.length > 0 && "
                                              "document.getElementById('message').hidden")):
            raise Failure(f"a key after the game did not start another; the page says: {message(page)}")
        if not poll(10, lambda: different_pixels(page.canvas(), title) < 3072):
            raise Failure("the title is not shown again")
        kept = page.evaluate("(() => { try { return Module.FS.readFile('/libsdl/kept',"
                             " {encoding: 'utf8'}); } catch (e) { return String(e); } })()")
        if kept != "kept":
            raise Failure(f"the saved file did not survive a new start: {kept}")
        if page.evaluate(READ_SETTINGS) != settings:
            raise Failure(f"the settings file did not survive a new start: "
                          f"{page.evaluate(READ_SETTINGS)!r}, not {settings!r}")

        if len(frames) > 2:
            times = sorted(f[1] for f in frames[1:])
            gaps = sorted(b[0] - a[0] for a, b in zip(frames[1:], frames[2:]))
            print(f"{NAME}: first frame {first_frame:.0f} ms after the page started loading; "
                  f"{len(frames)} frames, {gaps[len(gaps) // 2]:.1f} ms apart (median); each took "
                  f"{times[len(times) // 2]:.2f} ms (median), {times[int(len(times) * 0.95)]:.2f} ms "
                  f"(95th percentile) of the page's main thread")
        page.call("Runtime.evaluate", expression="1")  # takes in the last events
        if page.errors:
            raise Failure("errors reached the console:\n  " + "\n  ".join(page.errors))
    finally:
        stop_chromium(chromium)
        server.shutdown()


# Sizes the page must fit, from the narrowest phone up: (width, height, a touch screen).
LAYOUTS = [(320, 568, True), (390, 844, True), (800, 600, False), (320, 480, False)]
IN_VIEW = """(() => {
  const w = window.innerWidth, h = window.innerHeight;
  const inside = id => { const r = document.getElementById(id).getBoundingClientRect();
    return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h; };
  const keys = document.getElementById("keys");
  const canvas = document.getElementById("canvas").getBoundingClientRect();
  return { keys: inside("keys") && keys.scrollWidth <= keys.clientWidth,
           full: inside("full"), mute: inside("mute"),
           touch: document.body.classList.contains("touch"),
           overlap: canvas.bottom > keys.getBoundingClientRect().top + 1 };
})()"""


def layouts_and_touch(web_dir, work):
    """The page loading at a slow connection's speed, then at each of LAYOUTS: the key line and
    the full-screen button in view, the touch controls' Mute mutes."""
    server = serve(web_dir)
    profile = os.path.join(work, "profile-layouts")
    os.mkdir(profile)
    chromium, socket_url = start_chromium(profile)
    try:
        page = Page(socket_url)
        for domain in ("Runtime", "Log", "Page", "Network"):
            page.call(f"{domain}.enable")
        page.call("Emulation.setFocusEmulationEnabled", enabled=True)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_TIMER)
        # A page that is not asked to record takes no memory for it.
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        # About 2 Mbit/s: the WebAssembly takes seconds, and the page says how far it has come.
        page.call("Network.emulateNetworkConditions", offline=False, latency=50,
                  downloadThroughput=250_000, uploadThroughput=250_000)
        page.call("Emulation.setDeviceMetricsOverride", width=800, height=600,
                  deviceScaleFactor=1, mobile=False)
        page.call("Page.navigate", url=url)
        seen = set()
        deadline = time.time() + 60
        while time.time() < deadline and not page.evaluate("window.__frames.length > 0"):
            text = page.evaluate("(() => { const l = document.getElementById('loading');"
                                 " return l && !l.hidden ? l.textContent : ''; })()")
            if "%" in text:
                seen.add(text)
            time.sleep(0.1)
        page.call("Network.emulateNetworkConditions", offline=False, latency=0,
                  downloadThroughput=-1, uploadThroughput=-1)
        if len(seen) < 3:
            raise Failure(f"while loading the page showed no progress line, or hardly moved: {sorted(seen)}")
        if page.evaluate("!document.getElementById('loading').hidden"):
            raise Failure("the loading line stays after the game started")
        if page.evaluate("Module._brackletonRecording()") != 0:
            raise Failure("the page records its output though its address did not ask for it")
        print(f"{NAME}: loading at 2 Mbit/s showed {len(seen)} steps of progress")

        for width, height, touch in LAYOUTS:
            page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=1, mobile=touch)
            page.call("Emulation.setTouchEmulationEnabled", enabled=touch)
            if touch:
                page.evaluate("document.body.classList.add('touch')")
            time.sleep(0.3)
            view = page.evaluate(IN_VIEW)
            if not (view["keys"] and view["full"] and (view["mute"] or not touch)) or view["overlap"]:
                raise Failure(f"at {width} x {height}{' (touch)' if touch else ''} not all in view: {view}")
        print(f"{NAME}: the key line and the buttons are in view at "
              + ", ".join(f"{w} x {h}" for w, h, _ in LAYOUTS))

        # The touch controls' Mute: the game mutes, and keeps it in its settings file.
        page.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                  deviceScaleFactor=1, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True)
        page.evaluate("document.body.classList.add('touch')")
        time.sleep(0.3)
        box = page.evaluate("(() => { const r = document.querySelector('#mute div')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("touchStart", "touchEnd"):
            page.call("Input.dispatchTouchEvent", type=kind,
                      touchPoints=[] if kind == "touchEnd" else [{"x": box[0], "y": box[1]}])
        if not poll(5, lambda: "muted 1" in page.evaluate(READ_SETTINGS)):
            raise Failure(f"the touch Mute did not mute: {page.evaluate(READ_SETTINGS)}")
        print(f"{NAME}: the touch controls' Mute mutes")
        page.call("Runtime.evaluate", expression="1")
        if page.errors:
            raise Failure("errors reached the console:\n  " + "\n  ".join(page.errors))
    finally:
        stop_chromium(chromium)
        server.shutdown()


def policy_refusal(web_dir, work):
    """A copy of the page under a security policy that refuses WebAssembly: the page must say
    so, and not offer a reload that cannot help."""
    copy = os.path.join(work, "web-policy")
    shutil.copytree(web_dir, copy)
    index = os.path.join(copy, "index.html")
    html = open(index, encoding="utf-8").read()
    policy = ('<meta http-equiv="Content-Security-Policy" '
              'content="script-src \'self\' \'unsafe-inline\'">')
    open(index, "w", encoding="utf-8").write(html.replace("<head>", "<head>\n" + policy, 1))
    server = serve(copy)
    profile = os.path.join(work, "profile-policy")
    os.mkdir(profile)
    chromium, socket_url = start_chromium(profile)
    try:
        page = Page(socket_url)
        page.call("Runtime.enable")
        page.call("Page.enable")
        page.call("Page.navigate", url=f"http://127.0.0.1:{server.server_address[1]}/index.html")
        if not poll(30, lambda: message(page) != "nothing"):
            raise Failure("under a policy that refuses WebAssembly the page says nothing")
        said = message(page)
        if "security policy" not in said or "reloading will not help" not in said:
            raise Failure(f"under a policy that refuses WebAssembly the page says: {said}")
        print(f"{NAME}: under a policy that refuses WebAssembly the page says: {said}")
    finally:
        stop_chromium(chromium)
        server.shutdown()


def message(page):
    text = page.evaluate("(() => { const m = document.getElementById('message');"
                         " return m && !m.hidden ? m.textContent : ''; })()")
    return text or "nothing"


def main(args):
    broken = args[:1] == ["--broken"]
    screenshot = args[1] if args[:1] == ["--screenshot"] and len(args) > 1 else None
    if broken:
        args = args[1:]
    elif screenshot:
        args = args[2:]
    if len(args) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    web_dir, title_png, mxm, song = args
    work = tempfile.mkdtemp(prefix="browser-test-")
    if broken:
        copy = os.path.join(work, "web")
        shutil.copytree(web_dir, copy)
        wasm = os.path.join(copy, "brackleton.wasm")
        with open(wasm, "r+b") as file:
            file.truncate(os.path.getsize(wasm) // 2)
        web_dir = copy
    try:
        play(web_dir, title_png, mxm, song, work, screenshot)
        if not broken:
            layouts_and_touch(web_dir, work)
            policy_refusal(web_dir, work)
    except SetupFailure as failure:
        print(f"{NAME}: {failure}", file=sys.stderr)
        return 1
    except Failure as failure:
        if not broken:
            print(f"{NAME}: {failure}\n{NAME}: the browser's log and what it showed are in {work}",
                  file=sys.stderr)
            return 1
        print(f"{NAME}: the broken page fails, as it must: {failure}")
    else:
        if broken:
            print(f"{NAME}: the page passed with its WebAssembly cut short", file=sys.stderr)
            return 1
        print(f"{NAME}: passed")
    remove(work)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
