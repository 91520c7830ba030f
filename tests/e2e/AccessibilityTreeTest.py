#!/usr/bin/python3
"""The real binary's accessibility tree as a screen reader reads it (AT-SPI).

Runs on the X server and the session bus of its caller (ctest starts it under
scripts/with-private-xvfb.sh and dbus-run-session, so both are private). The
application is started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, a private
home and configuration with three recent files, and is driven through the
tree alone: the File menu is opened through its item's action, the About box
through the Help item's, and the application ends through the Exit item's.
Only the view's focus is tried with real input (xdotool's XTest clicks and
keys), as a screen reader's user gives it.

    KESTROVA_BINARY=build/app/kestrova scripts/with-private-xvfb.sh \\
        dbus-run-session -- /usr/bin/python3 tests/e2e/AccessibilityTreeTest.py
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

import pyatspi
from gi.repository import Atspi, GLib

# The bindings' own use of deprecated calls is not this test's business.
warnings.filterwarnings("ignore", category=DeprecationWarning)

SETTINGS_KEY = "アプリケーション ウィザードで生成されたローカル アプリケーション"
VIEW_DESCRIPTION = "左ドラッグで回転、中ドラッグで移動、ホイールでズーム、右クリックで頂点・辺・面を選択します"


def wait_for(condition, timeout=20.0, interval=0.1):
    """condition's first true value, polling; None at the timeout. An object
    that goes while condition reads it (a closing window) makes it try again."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except GLib.GError:
            value = None
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(interval)


def children(obj):
    """obj's children; one that went while they were read is left out."""
    return [child for child in (obj.getChildAtIndex(i) for i in range(obj.childCount)) if child is not None]


def find_all(obj, predicate):
    found = [obj] if predicate(obj) else []
    for child in children(obj):
        found += find_all(child, predicate)
    return found


def find(obj, role, name=None):
    matches = find_all(obj, lambda o: o.getRoleName() == role and (name is None or o.name == name))
    return matches[0] if matches else None


def key_binding(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return None
    return action.getKeyBinding(0) if action.nActions > 0 else ""


def do_action(obj, name):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise AssertionError("%s %r has no action %r" % (obj.getRoleName(), obj.name, name))


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def focused(obj):
    return obj.getState().contains(pyatspi.STATE_FOCUSED)


def take_keyboard_focus_away():
    """Leaves no window with the X keyboard focus, as when a window manager
    gives it to another program's window."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x11.XOpenDisplay(None))
    x11.XSetInputFocus(display, 0, 0, 0)  # None, RevertToNone, CurrentTime
    x11.XCloseDisplay(display)


class FocusEvents:
    """The focus changes screen readers are told of while it listens: (the
    object, whether it now has the focus)."""

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self.on_event)
        self.listener.register("object:state-changed:focused")

    def on_event(self, event):
        self.events.append((event.source, event.detail1 == 1))

    def wait_for(self, predicate, timeout=20.0):
        """The first event told since the last call for which predicate holds; None at the timeout."""
        end = time.monotonic() + timeout
        context = GLib.MainContext.default()
        while True:
            while context.iteration(False):
                pass
            for source, gained in self.events:
                try:
                    if predicate(source, gained):
                        self.events.clear()
                        return source
                except GLib.GError:
                    pass
            if time.monotonic() > end:
                return None
            time.sleep(0.05)

    def close(self):
        self.listener.deregister("object:state-changed:focused")


class AccessibilityTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="kestrova-a11y-")
        config = os.path.join(cls.home, "config")
        os.makedirs(os.path.join(config, SETTINGS_KEY))
        cls.recent = [os.path.join(cls.home, "a", "model.kes"), os.path.join(cls.home, "b", "model.kes"),
                      os.path.join(cls.home, "R&D.kes")]
        with open(os.path.join(config, SETTINGS_KEY, "Kestrova.ini"), "w", encoding="utf-8") as settings:
            settings.write("[Recent%20File%20List]\n")
            for i, path in enumerate(cls.recent):
                settings.write("File%d=%s\n" % (i + 1, path))
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", HOME=cls.home,
                   XDG_CONFIG_HOME=config, LANG="ja_JP.UTF-8", KESTROVA_NO_DIALOGS="1")
        cls.process = subprocess.Popen([os.environ["KESTROVA_BINARY"]], env=env, stdin=subprocess.DEVNULL)

        def application():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == cls.process.pid:
                    return app
            return None

        # Start-up, the accessibility bus's own start and the registration
        # share a loaded machine (two cores for several test runs at once).
        cls.app = wait_for(application, timeout=60)
        if cls.app is None:
            running = cls.process.poll() is None
            cls.process.kill()
            raise AssertionError("kestrova never appeared on the accessibility bus (%s)" %
                                 ("still running" if running else "ended with status %s" % cls.process.returncode))
        # Every read asks the application, so nothing read is stale.
        cls.app.set_cache_mask(Atspi.Cache.NONE)
        cls.frame = wait_for(lambda: find(cls.app, "frame", "無題 - Kestrova"))
        # Built once the status bar shows its idle text.
        if cls.frame is None or wait_for(lambda: find(cls.frame, "label", "レディ")) is None:
            cls.process.kill()
            raise AssertionError("the main frame never showed")

    @classmethod
    def tearDownClass(cls):
        if cls.process.poll() is None:
            cls.process.kill()
            cls.process.wait()
        shutil.rmtree(cls.home, ignore_errors=True)

    def popup(self, title):
        item = find(find(self.frame, "menu bar"), "menu item", title)
        self.assertIsNotNone(item, title)
        return item, find(item, "popup menu")

    def test_menu_items_are_named_without_accelerator_and_bind_their_keys(self):
        bar = find(self.frame, "menu bar")
        self.assertEqual(bar.name, "メニュー バー")
        # (name, key binding: mnemonic;full path;accelerator); None: a separator.
        expected = {
            "ファイル": [("新規作成", "N;;Ctrl+N"), ("開く...", "O;;Ctrl+O"), ("上書き保存", "S;;Ctrl+S"),
                         ("名前を付けて保存...", "A;;"), None, ("~/a/model.kes", "1;;"), ("~/b/model.kes", "2;;"),
                         ("R&D.kes", "3;;"), None, ("アプリケーションの終了", "X;;")],
            "編集": [("元に戻す", "U;;Ctrl+Z"), None, ("切り取り", "T;;Ctrl+X"), ("コピー", "C;;Ctrl+C"),
                     ("貼り付け", "P;;Ctrl+V")],
            "表示": [("ツール バー", "T;;"), ("ステータス バー", "S;;")],
            "ヘルプ": [("バージョン情報 Kestrova...", "A;;")],
        }
        self.assertEqual([item.name for item in children(bar)], list(expected))
        for title, items in expected.items():
            with self.subTest(title):
                item, menu = self.popup(title)
                self.assertEqual(key_binding(item), "Alt+%s;;" % {"ファイル": "F", "編集": "E", "表示": "V",
                                                                 "ヘルプ": "H"}[title])
                self.assertEqual(menu.name, title)
                if title == "ファイル":
                    # The recent-file entries are made as the menu opens.
                    do_action(item, "ShowMenu")
                    self.assertTrue(wait_for(lambda: menu.childCount == len(items) and showing(menu)),
                                    [child.name for child in children(menu)])
                got = []
                for child in children(menu):
                    got.append(None if child.getRoleName() == "separator" else (child.name, key_binding(child)))
                    self.assertNotIn("\t", child.name)
                    self.assertNotIn("(", child.name)
                self.assertEqual(got, items)
                if title == "ファイル":
                    entries = [child for child in children(menu) if child.name.endswith(".kes")]
                    self.assertEqual([entry.description for entry in entries], self.recent,
                                     "a recent-file entry is described by its whole path")
                    do_action(item, "ShowMenu")
                    self.assertTrue(wait_for(lambda: not showing(menu)), "the File menu closes again")

    def test_toolbar_buttons_are_named_by_tip_and_described_by_prompt(self):
        toolbar = find(self.frame, "tool bar")
        self.assertEqual(toolbar.name, "ツール バー")
        buttons = [child for child in children(toolbar) if showing(child)]
        expected = [
            ("push button", "新規ファイル", "新規にファイルを作成"),
            ("push button", "開く", "既存のファイルを開く"),
            ("push button", "保存", "作業中のファイルを上書きして保存"),
            ("separator", "", ""),
            ("push button", "切り取り", "選択範囲を切り取ってクリップボードに保存"),
            ("push button", "保存", "選択範囲をコピーしてクリップボードに保存"),
            ("push button", "貼り付け", "クリップボードの内容を貼り付け"),
            ("separator", "", ""),
            # No string at all: the framework's own name, and no prompt.
            ("push button", "印刷", ""),
            ("push button", "バージョン情報", "プログラム情報、バージョン、著作権を表示します。"),
        ]
        self.assertEqual([(b.getRoleName(), b.name, b.description) for b in buttons], expected)
        hidden = [child for child in children(toolbar) if not showing(child)]
        for child in hidden:
            with self.subTest(child.getRoleName()):
                self.assertTrue(child.name, "the toolkit's extension button is named too")

    def test_view_is_a_graphic_named_after_the_document(self):
        view = find(self.frame, "image")
        self.assertIsNotNone(view, "the view has the graphic role, not filler")
        self.assertEqual(view.name, "無題")
        self.assertEqual(view.description, VIEW_DESCRIPTION, "the view says what the mouse does there")
        self.assertTrue(showing(view))
        self.assertEqual(find_all(self.frame, lambda o: o.getRoleName() == "filler" and showing(o)), [])

    def test_view_takes_the_focus_on_a_click_and_keeps_it_on_tab(self):
        view = find(self.frame, "image")
        frame_focused = lambda: find_all(self.frame, lambda o: showing(o) and focused(o))
        events = FocusEvents()
        try:
            take_keyboard_focus_away()
            self.assertTrue(wait_for(lambda: not frame_focused()), "nothing of the frame keeps the focus")
            extents = view.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            # A left click turns nothing.
            subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 4),
                            str(extents.y + extents.height // 4), "click", "1"], check=True)
            gained = events.wait_for(lambda source, gained: gained)
            self.assertIsNotNone(gained, "no focus event after the click")
            self.assertEqual((gained.getRoleName(), gained.name, gained.description), ("image", "無題", VIEW_DESCRIPTION))
            self.assertTrue(focused(view))
            # The view is the frame's one stop for Tab: the focus stays there.
            subprocess.run(["xdotool", "key", "Tab"], check=True)
            time.sleep(0.5)
            self.assertEqual([(o.getRoleName(), o.name) for o in frame_focused()], [("image", "無題")])
        finally:
            events.close()

    def test_status_bar_panes_are_named_by_what_they_show(self):
        status = find(self.frame, "status bar")
        self.assertEqual(status.name, "ステータス バー")
        labels = [(c.name, c.description) for c in children(status) if c.getRoleName() == "label"]
        # The display starts with every lock off.
        self.assertEqual(labels, [("レディ", ""), ("CAP", "オフ"), ("NUM", "オフ"), ("SCRL", "オフ")])
        grips = [c for c in children(status) if c.getRoleName() != "label"]
        self.assertEqual([g.name for g in grips], ["ウィンドウのサイズを変更"])

    def test_every_control_on_screen_has_a_name(self):
        unnamed = find_all(self.frame, lambda o: showing(o) and not o.name and o.getRoleName() != "separator")
        self.assertEqual([(o.getRoleName(), o.description) for o in unnamed], [])

    def test_z_about_box_controls_are_named_and_it_closes_with_ok(self):
        _, help_menu = self.popup("ヘルプ")
        do_action(find(help_menu, "menu item", "バージョン情報 Kestrova..."), "Press")
        dialog = wait_for(lambda: find(self.app, "dialog", "バージョン情報 Kestrova"))
        self.assertIsNotNone(dialog, "the About box opens through the item's action")
        controls = [(c.getRoleName(), c.name) for c in children(dialog)]
        self.assertEqual(controls, [("image", "Kestrova"), ("label", "Kestrova Version 1.0"),
                                    ("label", "Copyright (C) 2026"), ("push button", "OK")])
        do_action(find(dialog, "push button", "OK"), "Press")
        self.assertTrue(wait_for(lambda: all(c.getRoleName() != "dialog" for c in children(self.app))),
                        "OK closes the box")

    def test_zz_exit_item_ends_the_application(self):
        _, file_menu = self.popup("ファイル")
        do_action(find(file_menu, "menu item", "アプリケーションの終了"), "Press")
        self.assertTrue(wait_for(lambda: self.process.poll() is not None), "the application ends")
        self.assertEqual(self.process.returncode, 0)


if __name__ == "__main__":
    if "KESTROVA_BINARY" not in os.environ:
        sys.exit("AccessibilityTreeTest: set KESTROVA_BINARY")
    unittest.main(verbosity=2)
