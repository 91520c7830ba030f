#!/usr/bin/python3
"""kestrova.exe under wine, driven by real X input (XTest through xdotool).

Every case starts the program in a private copy of the tests' wine prefix
with Mesa's opengl32.dll (so that the view's picture reaches the screen, see
scripts/build-mesa-wgl.sh), a home of its own and an X server of its own,
and reads what it did back from the screen, the X windows' names, its
standard error, the file system and the prefix's registry file. There is no
window manager: a window takes the keyboard only when the test gives it the X
focus.

    KESTROVA_EXE=build-windows/app/kestrova.exe \\
    KESTROVA_WINEPREFIX=build-windows/wine-prefix \\
    KESTROVA_MESA_WGL_DIR=~/.cache/kestrova/mesa-wgl-... \\
        /usr/bin/python3 tests/windows/KestrovaWineE2eTest.py [-k NAME]
"""

import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXE = os.environ.get("KESTROVA_EXE", "")
PREFIX = os.environ.get("KESTROVA_WINEPREFIX", "")
MESA = os.environ.get("KESTROVA_MESA_WGL_DIR", "")

SETTINGS_KEY = "アプリケーション ウィザードで生成されたローカル アプリケーション"
RECENT_KEY = "Software\\" + SETTINGS_KEY + "\\Kestrova\\Recent File List"
APP_TITLE = "Kestrova"
UNTITLED_TITLE = "無題 - Kestrova"
SAVE_AS_TITLE = "名前を付けて保存"
OPEN_TITLE = "開く"
ABOUT_TITLE = "バージョン情報 Kestrova"

# Deadlines only catch hangs; every wait polls a condition.
DEADLINE = 30.0


def wait_for(condition, timeout=DEADLINE, interval=0.05):
    """condition's first true value, polling; None at the deadline."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(interval)


def windows_path(path):
    """A Unix path as the program sees it: on wine's drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Image:
    """RGB pixels of a screen rectangle; at() takes root coordinates."""

    def __init__(self, x, y, width, height, data):
        self.x, self.y, self.width, self.height, self.data = x, y, width, height, data

    def at(self, x, y):
        i = ((y - self.y) * self.width + (x - self.x)) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def points(self):
        d = self.data
        for i, c in enumerate(zip(d[0::3], d[1::3], d[2::3])):
            yield self.x + i % self.width, self.y + i // self.width, c

    def count(self, test):
        d = self.data
        return sum(1 for c in zip(d[0::3], d[1::3], d[2::3]) if test(c))


def is_olive(c):  # the plain face, (0.5, 0.5, 0)
    return 100 <= c[0] <= 160 and 100 <= c[1] <= 160 and c[2] <= 40


def is_yellow(c):  # a highlighted face
    return c[0] >= 200 and c[1] >= 200 and c[2] <= 60


def is_cyan(c):  # a highlighted edge
    return c[0] <= 60 and c[1] >= 200 and c[2] >= 200


def is_red(c):  # the x axis
    return c[0] >= 200 and c[1] <= 60 and c[2] <= 60


def is_black(c):
    return max(c) <= 8


def is_dark(c):  # menu and dialog text
    return max(c) <= 90


def is_light(c):  # the background of a tip or a bar
    return min(c) >= 200


def trackball(px, py, w, h):
    """The view's trackball mapping of a client point onto the unit sphere."""
    x = (2.0 * px - w) / w * 0.5
    y = (h - 2.0 * py) / h * 0.5
    d = min(math.hypot(x, y), 1.0)
    z = math.cos(d * math.pi / 2.0)
    n = math.sqrt(x * x + y * y + z * z)
    return x / n, y / n, z / n


def rotation(angle, axis):
    """Rotation by angle degrees about axis, as glRotate builds it (row-major)."""
    length = math.sqrt(sum(a * a for a in axis))
    if length < 1e-12 or angle == 0.0:
        return [1, 0, 0, 0, 1, 0, 0, 0, 1]
    x, y, z = (a / length for a in axis)
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    t = 1 - c
    return [t * x * x + c, t * x * y - s * z, t * x * z + s * y,
            t * x * y + s * z, t * y * y + c, t * y * z - s * x,
            t * x * z - s * y, t * y * z + s * x, t * z * z + c]


def multiply(a, b):
    return [sum(a[r * 3 + k] * b[k * 3 + c] for k in range(3)) for r in range(3) for c in range(3)]


def turn_of_drag(points, w, h):
    """The turn a drag through client points gives: each step turns by 180 x
    the chord between successive trackball vectors about their cross product,
    applied after the turns before it."""
    m = [1, 0, 0, 0, 1, 0, 0, 0, 1]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        a, b = trackball(x0, y0, w, h), trackball(x1, y1, w, h)
        axis = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
        chord = math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)))
        m = multiply(rotation(180.0 * chord, axis), m)
    return m


def read_user_reg(prefix):
    """The prefix's HKEY_CURRENT_USER as {key (lower case): {name: value}},
    string values only, unescaped (wine writes a character outside ASCII as
    \\x and up to four hex digits)."""

    def unescape(text):
        return re.sub(r"\\x\{?([0-9a-fA-F]{1,4})\}?|\\(.)",
                      lambda m: chr(int(m.group(1), 16)) if m.group(1) else
                      {"n": "\n", "t": "\t", "0": "\0"}.get(m.group(2), m.group(2)), text)

    keys, values = {}, None
    with open(os.path.join(prefix, "user.reg"), encoding="ascii", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            header = re.match(r"^\[(.*)\] \d+", line)
            if header:
                values = keys.setdefault(unescape(header.group(1)).lower(), {})
                continue
            value = re.match(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$', line)
            if value and values is not None:
                values[unescape(value.group(1))] = unescape(value.group(2))
    return keys


class Desktop:
    """An X server and a copy of the tests' prefix of one case's own; the
    program starts (and starts again) there."""

    # Those not closed yet, for the end of a run that is told to stop.
    live = set()

    def __init__(self, name):
        Desktop.live.add(self)
        self.xvfb = self.program = None
        self.prefix = ""
        self.dir = tempfile.mkdtemp(prefix="kestrova-wine-e2e-")
        self.log_path = os.path.join(self.dir, name + ".log")
        self.errors_path = os.path.join(self.dir, name + ".stderr")
        self.log = open(self.log_path, "ab")
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        self.files = os.path.join(self.dir, "files")
        os.mkdir(self.files)
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=self.log, stderr=self.log)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.prefix = subprocess.run([os.path.join(ROOT, "scripts", "wine-prefix.sh"), "clone", PREFIX, MESA],
                                     check=True, capture_output=True, text=True).stdout.strip()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home, WINEPREFIX=self.prefix,
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree=;mshtml=;opengl32=n",
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("WAYLAND_DISPLAY", None)

    def close(self):
        Desktop.live.discard(self)
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.prefix:
            subprocess.run([os.path.join(ROOT, "scripts", "wine-prefix.sh"), "stop", self.prefix],
                           env=self.env, stdout=self.log, stderr=self.log)
            shutil.rmtree(self.prefix, ignore_errors=True)
        if self.xvfb is not None:
            self.xvfb.kill()
            self.xvfb.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    # The program.

    def start(self, *args):
        """Starts the program; its standard error goes to a file of this
        start's own (errors())."""
        with open(self.errors_path, "wb") as errors:
            self.program = subprocess.Popen(["wine", EXE, *args], env=self.env, stdin=subprocess.DEVNULL,
                                            stdout=self.log, stderr=errors)

    def errors(self):
        """What the last start wrote to standard error."""
        with open(self.errors_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def running(self):
        return self.program is not None and self.program.poll() is None

    def wait_for_exit(self):
        """The program's exit status, then the prefix's wineserver gone (it
        writes the registry to the prefix's files as it ends)."""
        try:
            status = self.program.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            return None
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=DEADLINE)
        return status

    # X windows and the screen.

    def x(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout

    def top_levels(self):
        """The mapped top-level windows: {id: name}. Menus are top-levels
        without a name."""
        ids = [w for w in self.x("search", "--onlyvisible", "--maxdepth", "1", "--name", "").split()]
        root = self.x("search", "--maxdepth", "0", "--name", "").split()
        return {int(w): self.name(int(w)) for w in ids if w not in root}

    def name(self, window):
        return self.x("getwindowname", str(window)).rstrip("\n")

    def geometry(self, window):
        """(x, y, width, height) of a window on the root; all 0 once it is gone."""
        out = self.x("getwindowgeometry", "--shell", str(window))
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        try:
            return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        except (KeyError, ValueError):
            return 0, 0, 0, 0

    def window_named(self, title):
        for window, name in self.top_levels().items():
            if name == title:
                return window
        return None

    def popups(self):
        return [w for w, name in self.top_levels().items() if name == ""]

    def capture(self, x, y, width, height):
        if width <= 0 or height <= 0:
            return None
        data = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                               "-depth", "8", "rgb:-"], env=self.env, capture_output=True).stdout
        if len(data) != width * height * 3:
            return None
        return Image(x, y, width, height, data)

    def picture(self, rect):
        """The pixels of rect as bytes; empty when the screen could not be read."""
        image = self.capture(*rect)
        return image.data if image else b""

    def pixel(self, x, y):
        image = self.capture(x, y, 1, 1)
        return image.at(x, y) if image else (0, 0, 0)

    def settled(self, rect, quiet=0.5):
        """A picture of rect that stayed the same for quiet seconds."""
        last, since = None, time.monotonic()
        end = since + DEADLINE
        while time.monotonic() < end:
            image = self.capture(*rect)
            if image is None or last is None or image.data != last.data:
                last, since = image, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return last
            time.sleep(0.05)
        return None

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env)

    # Input.

    def focus(self, window):
        self.x("windowfocus", "--sync", str(window))

    def key(self, *keys):
        self.x("key", "--delay", "30", *keys)

    def type(self, text):
        self.x("type", "--delay", "30", text)

    def move(self, x, y):
        self.x("mousemove", "--sync", str(x), str(y))

    def press(self, button):
        self.x("mousedown", str(button))

    def release(self, button):
        self.x("mouseup", str(button))

    def click(self, x, y, button=1):
        self.move(x, y)
        self.press(button)
        self.release(button)


class WineCase(unittest.TestCase):
    """A case with a desktop of its own and the program's main window on it."""

    def setUp(self):
        try:
            self.desktop = Desktop(self.id().rsplit(".", 1)[-1])
        except BaseException:
            for desktop in list(Desktop.live):
                desktop.close()
            raise
        self.addCleanup(self.desktop.close)
        self.addCleanup(self.keep_evidence)
        self.frame = None

    def keep_evidence(self):
        """The screen and wine's output of a failed case, for the log's reader."""
        result = self._outcome.result
        if not any(getattr(test, "test_case", test) is self for test, _ in result.failures + result.errors):
            return
        folder = os.environ.get("KESTROVA_SCREENSHOT_DIR", tempfile.gettempdir())
        stem = os.path.join(folder, "KestrovaWineE2eTest-" + self.id().rsplit(".", 1)[-1])
        self.desktop.screenshot(stem + ".png")
        self.desktop.log.flush()
        shutil.copyfile(self.desktop.log_path, stem + ".log")
        if os.path.exists(self.desktop.errors_path):
            shutil.copyfile(self.desktop.errors_path, stem + ".stderr")
        print("\nthe screen at the failure: %s.png, wine's output: %s.log and %s.stderr" % (stem, stem, stem),
              file=sys.stderr)

    def start(self, *args):
        """Starts the program and waits for its main window with its view
        painted (the cube's front face, olive, in the middle of the view)."""
        self.desktop.start(*args)
        self.frame = wait_for(self.find_frame)
        self.assertIsNotNone(self.frame, "no main window came up")
        self.cube = wait_for(self.find_cube)
        self.assertIsNotNone(self.cube, "the view never showed the cube")

    def find_frame(self):
        if not self.desktop.running():
            self.fail("the program ended: %s" % self.desktop.program.returncode)
        for window, name in self.desktop.top_levels().items():
            if name == APP_TITLE or name.endswith(" - " + APP_TITLE):
                return window
        return None

    def find_cube(self):
        """The front face's centre at the start camera (10 px per unit: the
        face is 100 px square around the view's centre), once it is drawn."""
        x, y, w, h = self.desktop.geometry(self.frame)
        image = self.desktop.capture(x, y, w, h)
        if image is None:
            return None
        olive = [(px, py) for px, py, c in image.points() if is_olive(c)]
        if len(olive) < 8000:
            return None
        # Toolbar images have olive pixels too; the face is the crowd.
        mx, my = sorted(p[0] for p in olive)[len(olive) // 2], sorted(p[1] for p in olive)[len(olive) // 2]
        olive = [(px, py) for px, py in olive if abs(px - mx) <= 60 and abs(py - my) <= 60]
        if len(olive) < 8000:
            return None
        xs, ys = [p[0] for p in olive], [p[1] for p in olive]
        if max(xs) - min(xs) > 102 or max(ys) - min(ys) > 102:
            return None
        return (min(xs) + max(xs) + 1) // 2, (min(ys) + max(ys) + 1) // 2

    def view_rect(self):
        """The view's rectangle on the root: black out from the cube to the
        first pixel that is not, within the main window."""
        fx, fy, fw, fh = self.desktop.geometry(self.frame)
        image = self.desktop.capture(fx, fy, fw, fh)
        cx, cy = self.cube
        left = cx - 60
        while left > fx and is_black(image.at(left - 1, cy + 60)):
            left -= 1
        right = cx + 60
        while right < fx + fw - 1 and is_black(image.at(right + 1, cy + 60)):
            right += 1
        top = cy - 60
        while top > fy and is_black(image.at(cx - 60, top - 1)):
            top -= 1
        bottom = cy + 60
        while bottom < fy + fh - 1 and is_black(image.at(cx - 60, bottom + 1)):
            bottom += 1
        return left, top, right - left + 1, bottom - top + 1

    def cube_rect(self):
        """A square around the model that holds all of it at any turn."""
        cx, cy = self.cube
        return cx - 130, cy - 130, 260, 260

    def wait_for_window(self, title, gone=False):
        if gone:
            return wait_for(lambda: self.desktop.window_named(title) is None)
        return wait_for(lambda: self.desktop.window_named(title))

    def wait_for_drawn(self, window):
        """A dialog or menu takes keys once it is drawn: a window wine has not
        painted yet is black, a drawn one black only in its texts."""
        def drawn():
            image = self.desktop.capture(*self.desktop.geometry(window))
            return image is not None and image.count(is_black) < image.width * image.height // 4
        return wait_for(drawn)

    def wait_for_title(self, title):
        return wait_for(lambda: self.desktop.name(self.frame) == title)

    def focus_frame(self):
        self.desktop.focus(self.frame)

    def quit_by_menu(self):
        """File > Exit by Alt keys; the program ends with status 0."""
        self.focus_frame()
        self.desktop.key("alt+f")
        self.assertTrue(wait_for(self.desktop.popups), "Alt+F opened no menu")
        self.desktop.key("x")
        self.assertEqual(self.desktop.wait_for_exit(), 0)


class ViewTest(WineCase):
    """The view under the mouse: a right click picks what the screen shows, a
    left drag turns the model by the trackball, and a drag keeps turning
    while the pointer is outside the window until its release (capture)."""

    def setUp(self):
        super().setUp()
        self.start()
        self.focus_frame()
        self.view = self.view_rect()
        self.assertGreater(self.view[2], 400, "view too narrow: %s" % (self.view,))
        self.assertGreater(self.view[3], 300, "view too low: %s" % (self.view,))

    def right_click(self, x, y):
        self.desktop.click(x, y, 3)

    def last_red_column(self, image, row, start, stop):
        """The rightmost red column near row between start and stop; -1 for none."""
        last = -1
        for x in range(start, stop + 1):
            if any(is_red(image.at(x, row + dy)) for dy in range(-2, 2)):
                last = x
        return last

    def test_right_clicks_highlight_what_they_hit_and_misses_change_nothing(self):
        cx, cy = self.cube
        # At the start camera the centre lies on the front face's diagonal,
        # (+30, +10) inside its lower right triangle, clear of every edge.
        fx, fy = cx + 30, cy + 10
        self.assertTrue(is_olive(self.desktop.pixel(fx, fy)))
        self.right_click(cx, cy)
        self.assertTrue(wait_for(lambda: is_cyan(self.desktop.pixel(cx, cy))), "the centre did not turn cyan")
        self.right_click(fx, fy)
        self.assertTrue(wait_for(lambda: is_yellow(self.desktop.pixel(fx, fy))), "the face did not turn yellow")
        self.assertFalse(is_cyan(self.desktop.pixel(cx, cy)), "the diagonal kept its highlight")
        before = self.desktop.settled(self.view)
        self.assertIsNotNone(before, "the view never settled")
        self.right_click(self.view[0] + 10, self.view[1] + 10)
        after = self.desktop.settled(self.view)
        self.assertTrue(after is not None and before.data == after.data, "a click on the background changed the view")

    def test_left_drag_turns_the_x_axis_where_the_trackball_puts_it(self):
        vx, vy, vw, vh = self.view
        cx, cy = self.cube
        scan = (cx + 70, cx + 120)
        start = self.last_red_column(self.desktop.capture(*self.cube_rect()), cy, *scan)
        self.assertLessEqual(abs(start - (cx + 100)), 2, "x axis end before the drag at %d" % (start - cx))
        # A drag to the right along the centre row: each step turns about +y.
        steps, x0, x1 = 12, cx, cx + vw // 6
        points = [(x0 + (x1 - x0) * i // steps, cy) for i in range(steps + 1)]
        self.desktop.move(*points[0])
        self.desktop.press(1)
        for p in points[1:]:
            time.sleep(0.02)
            self.desktop.move(*p)
        self.desktop.release(1)
        r = turn_of_drag([(x - vx, y - vy) for x, y in points], vw, vh)
        end_x, end_y = 100.0 * r[0], 100.0 * r[3]
        self.assertLess(abs(end_y), 0.5)
        self.assertTrue(75.0 < end_x < 92.0, end_x)
        expected = cx + end_x - 0.5
        last = [-1]

        def turned():
            last[0] = self.last_red_column(self.desktop.capture(*self.cube_rect()), cy, *scan)
            return abs(last[0] - expected) <= 2.0
        self.assertTrue(wait_for(turned), "x axis end at %d px, expected %.1f" % (last[0] - cx, end_x))

    def test_a_drag_that_leaves_the_window_turns_on_until_its_release(self):
        fx, fy, fw, fh = self.desktop.geometry(self.frame)
        vx, vy, vw, vh = self.view
        cx, cy = self.cube
        edge, outside = vx + vw - 4, fx + fw + 150
        position = [cx]

        def move_to(x):
            for i in range(1, 11):
                time.sleep(0.02)
                self.desktop.move(position[0] + (x - position[0]) * i // 10, cy)
            position[0] = x

        self.desktop.move(cx, cy)
        self.desktop.press(1)
        move_to(edge)
        at_the_edge = self.desktop.settled(self.cube_rect())
        self.assertIsNotNone(at_the_edge, "the view never settled")
        move_to(outside)
        self.assertTrue(wait_for(lambda: self.desktop.picture(self.cube_rect()) != at_the_edge.data),
                        "moves outside the window with the button held turned nothing")
        self.desktop.release(1)
        # Once the view is still, the moves before the release are drawn.
        released = self.desktop.settled(self.cube_rect(), quiet=1.0)
        move_to(cx)
        move_to(vx + 20)
        moved_back = self.desktop.settled(self.cube_rect(), quiet=1.0)
        self.assertTrue(released is not None and moved_back is not None and released.data == moved_back.data, "the release outside the window left the drag going")


class MenuTest(WineCase):
    """The menu bar opens its menus by mouse and by Alt keys, and its items
    and the accelerators run their commands: each opens its window."""

    def setUp(self):
        super().setUp()
        self.start()
        self.focus_frame()
        self.titles = wait_for(self.menu_titles)
        self.assertIsNotNone(self.titles, "the menu bar never showed its four titles")

    def menu_titles(self):
        """The x centres of the menu bar's titles on the root: runs of columns
        with text in the window's top band, apart by more than a glyph gap."""
        fx, fy, fw, _ = self.desktop.geometry(self.frame)
        band = self.desktop.capture(fx, fy + 2, fw, 15)
        if band is None:
            return None
        columns = [x for x in range(fx, fx + fw) if any(is_dark(band.at(x, y)) for y in range(fy + 2, fy + 17))]
        runs = []
        for x in columns:
            if runs and x - runs[-1][1] <= 8:
                runs[-1][1] = x
            else:
                runs.append([x, x])
        return [(a + b) // 2 for a, b in runs] if len(runs) == 4 else None

    def menu_bar_y(self):
        return self.desktop.geometry(self.frame)[1] + 9

    def open_popup(self):
        """The menu that has just opened, once it is drawn, dropping under the
        menu bar."""
        fy = self.desktop.geometry(self.frame)[1]
        shown = wait_for(lambda: [w for w in self.desktop.popups() if self.desktop.geometry(w)[1] >= fy + 10])
        self.assertTrue(shown, "no menu opened")
        self.assertTrue(self.wait_for_drawn(shown[0]), "the menu was never drawn")
        return shown[0]

    def close_popups(self):
        self.desktop.key("Escape", "Escape")
        self.assertTrue(wait_for(lambda: not self.desktop.popups()), "the menu stays open")

    def test_titles_open_their_menus_by_mouse_and_by_alt_keys(self):
        rows = [
            ("click on the File title", lambda: self.desktop.click(self.titles[0], self.menu_bar_y())),
            ("click on the Help title", lambda: self.desktop.click(self.titles[3], self.menu_bar_y())),
            ("Alt+F", lambda: self.desktop.key("alt+f")),
            ("Alt+E", lambda: self.desktop.key("alt+e")),
            ("Alt+V", lambda: self.desktop.key("alt+v")),
            ("Alt+H", lambda: self.desktop.key("alt+h")),
        ]
        lefts = {}
        for name, open_menu in rows:
            with self.subTest(name):
                self.focus_frame()
                open_menu()
                lefts[name] = self.desktop.geometry(self.open_popup())[0]
                self.close_popups()
        # Each title's menu drops at its title, whichever way it opened.
        self.assertEqual(len(lefts), len(rows), "menus that did not open are told above")
        self.assertEqual(lefts["click on the File title"], lefts["Alt+F"])
        self.assertEqual(lefts["click on the Help title"], lefts["Alt+H"])
        self.assertTrue(lefts["Alt+F"] < lefts["Alt+E"] < lefts["Alt+V"] < lefts["Alt+H"], lefts)
        self.assertTrue(self.desktop.running())

    def test_items_and_accelerators_open_their_windows(self):
        def by_mouse(title_index, item_y):
            def choose():
                self.desktop.click(self.titles[title_index], self.menu_bar_y())
                popup = self.open_popup()
                x, y, w, h = self.desktop.geometry(popup)
                self.desktop.click(x + w // 2, y + item_y(h))
            return choose

        rows = [
            # The Help menu has one item.
            ("Help title and its item by mouse", by_mouse(3, lambda h: h // 2), ABOUT_TITLE),
            ("Alt+H, A", lambda: self.desktop.key("alt+h", "a"), ABOUT_TITLE),
            ("Alt+F, A", lambda: self.desktop.key("alt+f", "a"), SAVE_AS_TITLE),
            ("Alt+F, O", lambda: self.desktop.key("alt+f", "o"), OPEN_TITLE),
            ("Ctrl+S on an untitled document", lambda: self.desktop.key("ctrl+s"), SAVE_AS_TITLE),
            ("Ctrl+O", lambda: self.desktop.key("ctrl+o"), OPEN_TITLE),
        ]
        for name, command, title in rows:
            with self.subTest(name):
                self.focus_frame()
                command()
                window = self.wait_for_window(title)
                self.assertIsNotNone(window, "no window %s" % title)
                self.assertTrue(self.wait_for_drawn(window))
                self.desktop.focus(window)
                self.desktop.key("Escape")
                self.assertTrue(self.wait_for_window(title, gone=True), "Escape left %s open" % title)
        self.assertTrue(self.desktop.running())

    def test_exit_chosen_by_mouse_ends_the_program(self):
        self.desktop.click(self.titles[0], self.menu_bar_y())
        x, y, w, h = self.desktop.geometry(self.open_popup())
        # The File menu's last item.
        self.desktop.click(x + w // 2, y + h - 12)
        self.assertEqual(self.desktop.wait_for_exit(), 0)

    def test_alt_f4_ends_the_program(self):
        # The window menu's Close, which the system gives the frame.
        self.desktop.key("alt+F4")
        self.assertEqual(self.desktop.wait_for_exit(), 0)


class ToolBarHoverTest(WineCase):
    """The pointer moved onto a toolbar button, with no click, brings up the
    button's tool tip beside it (a window of its own) and its prompt in the
    status bar's message pane; moved off the toolbar, it takes the tip away
    and brings back the idle text."""

    def setUp(self):
        super().setUp()
        self.start()
        self.focus_frame()
        fx, fy, fw, fh = self.desktop.geometry(self.frame)
        vx, vy, vw, vh = self.view_rect()
        # The message pane is the status bar's left part; the bar is under
        # the view, the toolbar between the menu bar and the view.
        self.pane = fx, vy + vh, fw // 2, fy + fh - vy - vh
        # New and Open, the first two buttons; Save follows.
        self.buttons = wait_for(lambda: self.icon_centres(fx, fy + 20, fw, vy - fy - 20))
        self.assertIsNotNone(self.buttons, "the toolbar never showed New, Open and Save")
        self.position = self.cube
        self.desktop.move(*self.position)

    def icon_centres(self, x, y, width, height):
        """The centres of the toolbar's enabled icons on the root, left to
        right: runs of columns with black in them (the gripper, the
        separators and the disabled icons are grey); None until there are
        three."""
        band = self.desktop.capture(x, y, width, height)
        if band is None:
            return None
        dark = {}
        for px, py, c in band.points():
            if is_dark(c):
                dark.setdefault(px, []).append(py)
        runs = []
        for px in sorted(dark):
            if runs and px - runs[-1][-1] <= 3:
                runs[-1].append(px)
            else:
                runs.append([px])
        centres = []
        for run in runs:
            rows = [py for px in run for py in dark[px]]
            centres.append(((run[0] + run[-1] + 1) // 2, (min(rows) + max(rows) + 1) // 2))
        return centres if len(centres) >= 3 else None

    def glide(self, x, y, steps=8):
        """Moves the pointer to (x, y) in steps from where it is, no button
        held."""
        x0, y0 = self.position
        for i in range(1, steps + 1):
            time.sleep(0.02)
            self.desktop.move(x0 + (x - x0) * i // steps, y0 + (y - y0) * i // steps)
        self.position = x, y

    def tip_by_the_pointer(self, shown):
        """The picture of a pop-up window just under the pointer that shows
        text (dark glyphs on a light background) other than the pictures in
        shown; None while there is none."""
        px, py = self.position
        for window in self.desktop.popups():
            x, y, w, h = self.desktop.geometry(window)
            if abs(x - px) > 40 or not 0 < y - py <= 60:
                continue
            image = self.desktop.capture(x, y, w, h)
            if image is None or image.count(is_dark) < 20 or image.count(is_light) < w * h // 2:
                continue
            if all((image.width, image.data) != (other.width, other.data) for other in shown):
                return image
        return None

    def test_a_resting_pointer_shows_the_buttons_tip_and_prompt_until_it_leaves(self):
        idle = self.desktop.settled(self.pane)
        self.assertTrue(idle is not None and idle.count(is_dark) > 20, "no idle text in the message pane")
        self.assertEqual(self.desktop.popups(), [])
        tips, prompts = [], [idle.data]
        for name, (x, y) in zip(("New", "Open"), self.buttons):
            self.glide(x, y)
            tip = wait_for(lambda: self.tip_by_the_pointer(tips))
            self.assertIsNotNone(tip, "resting on %s showed no tip of its own by the pointer" % name)
            tips.append(tip)
            self.assertTrue(wait_for(lambda: self.desktop.picture(self.pane) not in prompts + [b""]),
                            "resting on %s left the message pane as it was" % name)
            prompt = self.desktop.settled(self.pane)
            self.assertTrue(prompt is not None and prompt.data not in prompts and prompt.count(is_dark) > 20,
                            "the message pane showed no prompt of %s's own" % name)
            prompts.append(prompt.data)
        # Off the toolbar: down into the view, and (from New again) out of
        # the window past its right edge.
        fx, fy, fw, fh = self.desktop.geometry(self.frame)
        for way, (x, y) in (("into the view", self.cube), ("out of the window", (fx + fw + 40, self.buttons[0][1]))):
            with self.subTest(way):
                if way != "into the view":
                    self.glide(*self.buttons[0])
                    self.assertTrue(wait_for(lambda: self.desktop.picture(self.pane) not in (idle.data, b"")),
                                    "resting on New again showed no prompt")
                self.glide(x, y)
                self.assertTrue(wait_for(lambda: not self.desktop.popups()), "the tip stayed after the pointer left")
                self.assertTrue(wait_for(lambda: self.desktop.picture(self.pane) == idle.data),
                                "the message pane kept the prompt after the pointer left the toolbar")
        self.assertTrue(self.desktop.running())


class AboutBoxTest(WineCase):
    def test_help_about_shows_the_box_and_ok_closes_it(self):
        self.start()
        self.focus_frame()
        self.desktop.key("alt+h", "a")
        about = self.wait_for_window(ABOUT_TITLE)
        self.assertIsNotNone(about, "no About box")
        self.assertTrue(self.wait_for_drawn(about))
        x, y, w, h = self.desktop.geometry(about)
        # 235 x 55 dialog units, its texts at the left, the OK button at
        # (178, 7) 50 x 16 at the top right.
        self.assertGreater(w, 235)
        self.assertGreater(h, 55)
        texts = self.desktop.capture(x + w * 40 // 235, y + h * 10 // 55, w * 119 // 235, h * 23 // 55)
        self.assertGreater(texts.count(is_dark), 100, "the About box shows no text")
        self.desktop.click(x + w * 203 // 235, y + h * 15 // 55)
        self.assertTrue(self.wait_for_window(ABOUT_TITLE, gone=True), "OK left the About box open")
        self.assertTrue(self.desktop.running())
        self.assertEqual(self.desktop.name(self.frame), UNTITLED_TITLE)


class SaveAsTest(WineCase):
    """Save As through the system's common dialog: the document has no data,
    so the file it writes is empty; a file that exists is replaced only when
    the user says so."""

    def setUp(self):
        super().setUp()
        self.start()
        self.focus_frame()

    def save_as_dialog(self):
        self.focus_frame()
        self.desktop.key("alt+f", "a")
        dialog = self.wait_for_window(SAVE_AS_TITLE)
        self.assertIsNotNone(dialog, "no Save As dialog")
        self.assertTrue(self.wait_for_drawn(dialog))
        self.desktop.focus(dialog)
        return dialog

    def type_path(self, path):
        # The file name box has the focus and the proposed name selected.
        self.desktop.key("ctrl+a")
        self.desktop.type(windows_path(path))
        self.desktop.key("Return")

    def test_save_as_writes_an_empty_file_and_names_the_window_after_it(self):
        target = os.path.join(self.desktop.files, "saved.kes")
        self.save_as_dialog()
        self.type_path(target)
        self.assertTrue(wait_for(lambda: os.path.exists(target)), "no file written")
        self.assertEqual(os.path.getsize(target), 0)
        self.assertTrue(wait_for(lambda: self.desktop.window_named(SAVE_AS_TITLE) is None))
        self.assertTrue(self.wait_for_title("saved.kes - Kestrova"), self.desktop.name(self.frame))

    def test_save_as_asks_before_it_replaces_a_file(self):
        target = os.path.join(self.desktop.files, "existing.kes")
        with open(target, "wb") as f:
            f.write(b"keep")
        dialog = self.save_as_dialog()

        def ask():
            self.type_path(target)
            # The system's question, over the dialog (wine's own words).
            question = wait_for(lambda: [w for w, name in self.desktop.top_levels().items()
                                         if name == SAVE_AS_TITLE and w != dialog])
            self.assertTrue(question, "replacing a file asked nothing")
            self.assertTrue(self.wait_for_drawn(question[0]))
            self.desktop.focus(question[0])
            return question[0]

        question = ask()
        self.desktop.key("n")
        self.assertTrue(wait_for(lambda: question not in self.desktop.top_levels()), "No left the question open")
        # No goes back to the dialog, and the file stays as it was.
        self.assertIn(dialog, self.desktop.top_levels())
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"keep")
        self.desktop.focus(dialog)
        question = ask()
        self.desktop.key("y")
        self.assertTrue(wait_for(lambda: os.path.getsize(target) == 0), "Yes did not replace the file")
        self.assertTrue(self.wait_for_window(SAVE_AS_TITLE, gone=True))
        self.assertTrue(self.wait_for_title("existing.kes - Kestrova"), self.desktop.name(self.frame))


class CommandLineTest(WineCase):
    """The file named on the command line (read as UTF-16, so a Japanese name
    too) opens, and the window's title names it; one that cannot be opened is
    told in a message box and on standard error, and start-up ends without a
    main window."""

    def test_the_title_names_the_file_given(self):
        japanese = os.path.join(self.desktop.files, "テスト.kes")
        open(japanese, "wb").close()
        rows = [
            ("no file", [], UNTITLED_TITLE),
            ("a Japanese file name", [windows_path(japanese)], "テスト.kes - Kestrova"),
        ]
        for name, args, title in rows:
            with self.subTest(name):
                self.start(*args)
                self.assertTrue(self.wait_for_title(title), self.desktop.name(self.frame))
                if args:
                    # Ctrl+N leaves the file for a new untitled document.
                    self.focus_frame()
                    self.desktop.key("ctrl+n")
                    self.assertTrue(self.wait_for_title(UNTITLED_TITLE), self.desktop.name(self.frame))
                self.quit_by_menu()

    def test_a_missing_file_is_told_and_start_up_ends_without_a_main_window(self):
        missing = os.path.join(self.desktop.files, "存在しない.kes")
        self.desktop.start(windows_path(missing))
        names = set()

        def box():
            if not self.desktop.running():
                self.fail("the program ended with no message box: %s" % self.desktop.program.returncode)
            windows = self.desktop.top_levels()
            names.update(windows.values())
            return next((w for w, name in windows.items() if name == APP_TITLE), None)
        # The framework's message, titled with the program's name.
        message = wait_for(box)
        self.assertIsNotNone(message, "no message box came up")
        self.assertTrue(self.wait_for_drawn(message))
        image = self.desktop.capture(*self.desktop.geometry(message))
        self.assertGreater(image.count(is_dark), 200, "the message box shows no text")
        self.assertTrue(self.desktop.running(), "the program did not wait for the message to be read")
        self.desktop.focus(message)
        self.desktop.key("Return")
        status = self.desktop.wait_for_exit()
        self.assertIsNotNone(status, "the program did not end after the message")
        self.assertNotEqual(status, 0)
        self.assertEqual([name for name in names if name.endswith(" - " + APP_TITLE)], [],
                         "a main window came up")
        errors = self.desktop.errors()
        self.assertIn('kestrova: ファイル "%s" を開けません。' % windows_path(missing), errors)
        self.assertIn("ファイルが見つかりません", errors)
        # Nothing was made of the name, and it is not listed to be opened again.
        self.assertEqual(os.listdir(self.desktop.files), [])
        recent = read_user_reg(self.desktop.prefix).get(RECENT_KEY.lower(), {})
        self.assertNotIn(windows_path(missing).lower(), [path.lower() for path in recent.values()])


class RecentFilesTest(WineCase):
    def test_the_recent_file_list_outlives_a_restart(self):
        japanese = os.path.join(self.desktop.files, "最近のファイル.kes")
        open(japanese, "wb").close()
        self.start(windows_path(japanese))
        self.assertTrue(self.wait_for_title("最近のファイル.kes - Kestrova"), self.desktop.name(self.frame))
        self.quit_by_menu()

        def recent():
            return read_user_reg(self.desktop.prefix).get(RECENT_KEY.lower(), {})
        self.assertEqual(recent().get("File1", "").lower(), windows_path(japanese).lower(), recent())

        # Started again without a file, the File menu lists it first: its
        # number chooses it.
        self.start()
        self.assertTrue(self.wait_for_title(UNTITLED_TITLE), self.desktop.name(self.frame))
        self.focus_frame()
        self.desktop.key("alt+f")
        self.assertTrue(wait_for(self.desktop.popups), "Alt+F opened no menu")
        self.desktop.key("1")
        self.assertTrue(self.wait_for_title("最近のファイル.kes - Kestrova"), self.desktop.name(self.frame))
        self.quit_by_menu()
        self.assertEqual(recent().get("File1", "").lower(), windows_path(japanese).lower(), recent())


def setUpModule():
    subprocess.run([os.path.join(ROOT, "scripts", "wine-prefix.sh"), "ensure", PREFIX], check=True)

    # ctest's timeout ends a run with SIGTERM: no X server or wineserver
    # outlives it.
    def end(number, frame):
        for desktop in list(Desktop.live):
            desktop.close()
        os._exit(128 + number)
    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)


if __name__ == "__main__":
    for what, value in (("KESTROVA_EXE", EXE), ("KESTROVA_WINEPREFIX", PREFIX), ("KESTROVA_MESA_WGL_DIR", MESA)):
        if not value:
            sys.exit("KestrovaWineE2eTest: %s is not set" % what)
    unittest.main(verbosity=2)
