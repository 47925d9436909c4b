#!/usr/bin/env python3
"""A new user's preset round trip under a virtual X server: starts dialvo as
the README does (no options, the simulated driver's default devices, a fresh
HOME), turns "Use QT Timecode" off in the Timecode pane, saves the preset
"Studio", turns the setting on again, quits, starts dialvo again, loads
"Studio" and sees the setting off again in the device register (read with
zkr4sim) and in the settings store (read with sqlite3). Clicks and keys go
through xdotool; screenshots go to the artifact folder.

usage: dialvo_preset_xvfb_check.py <dialvo> <zkr4sim> <artifact folder>
Runs inside xvfb-run (DISPLAY set)."""
import configparser
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
import time
import urllib.parse
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, end, finish, image_pixels, runtime_folder, shown_windows, wait_for, work_folder  # noqa: E402

DIALVO, ZKR4SIM, ARTIFACTS = sys.argv[1:4]
os.makedirs(ARTIFACTS, exist_ok=True)
home = work_folder("dialvo-preset-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), XDG_RUNTIME_DIR=runtime_folder(home))
env.pop("QT_QPA_PLATFORM", None)

USE_QT_REGISTER = 10163
STORE = os.path.join(home, ".config", "com.vyx.dialvo.devicesettings")
PRESET = os.path.join(home, ".local", "share", "Vyx", "Tulq4K Presets", "Studio")
# Places in the 640-wide main window, from its screenshots.
PANE_TIMECODE = (30, 220)
PANE_PRESETS = (30, 241)
USE_QT_BOX = (158, 530)
SAVE_BUTTON = (554, 409)
LOAD_BUTTON = (554, 460)
FIRST_PRESET = (300, 400)


def run(*args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True)


def windows(pattern):
    """Shown top-level windows whose title matches: title -> window id."""
    return shown_windows(env, pattern)


def main_window():
    # A loaded machine (or the sanitizer build) may take a while to map it.
    found = wait_for(lambda: windows(r"Vyx Dialvo"), 60)
    return next(iter(found.values())) if found else None


def click(window, at):
    run("xdotool", "mousemove", "--window", str(int(window, 16)), str(at[0]), str(at[1]), "click", "1")


def timecode_shown(path):
    """The Use QT Timecode box's grey frame is where the box goes."""
    grey = [p for p in image_pixels(path, USE_QT_BOX[0] - 7, USE_QT_BOX[1] - 7, 14, 14) if p == (0x70, 0x70, 0x70)]
    return len(grey) >= 20


def presets_shown(path):
    """The preset list's dark inside fills the pane's left half."""
    inside = image_pixels(path, 250, 480, 100, 40)
    return sum(1 for p in inside if p == (20, 20, 20)) > 0.9 * len(inside)


def load_enabled(path):
    """The Load Preset text is light (about 136), not greyed out (about 87)."""
    return max(max(p) for p in image_pixels(path, LOAD_BUTTON[0] - 40, LOAD_BUTTON[1] - 6, 80, 12)) > 110


def retried(action, done):
    """Runs the action until done() holds, as a user clicks again when a
    click went nowhere: a click can come before the window takes input, and
    the device rescan that follows the start-up rebuilds the preset list and
    drops the entry chosen before it."""
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        action()
        if wait_for(done, 4):
            return True
    return False


def show_pane(window, at, shown):
    return check(retried(lambda: click(window, at), lambda: shown(grab(window, "dialvo-preset-wait.png"))),
                 "the pane at %s shows" % (at,))


def grab(window, name):
    """Saves the window's picture; a window caught while the server redraws
    it ("Resource temporarily unavailable") is taken again."""
    path = os.path.join(ARTIFACTS, name)
    for attempt in range(10):
        if subprocess.run(["import", "-window", window, path], env=env, capture_output=True).returncode == 0:
            return path
        time.sleep(0.1)
    subprocess.run(["import", "-window", window, path], env=env, check=True)
    return path


def ticked(path):
    """Whether the Use QT Timecode box in the screenshot shows its yellow tick."""
    box = image_pixels(path, USE_QT_BOX[0] - 7, USE_QT_BOX[1] - 7, 14, 14)
    return any(r > 180 and g > 150 and b < 80 for r, g, b in box)


def register():
    out = run(ZKR4SIM, "read", "sim0", str(USE_QT_REGISTER)).stdout
    m = re.match(r"(\d+): 0x([0-9a-fA-F]+)", out)
    return int(m.group(2), 16) if m else None


def stored():
    # Dialvo may hold a write transaction at that moment: wait for it.
    out = run("sqlite3", "-batch", "-cmd", ".timeout 5000", STORE, "SELECT value FROM persistence WHERE name = 'Use QT Timecode' "
              "AND dev_num = 'sim0'").stdout.strip()
    return int(out) if out else None


def setting_is(value):
    return register() == value and stored() == value


def close(window):
    """Asks the window to close as a window manager's close button does."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window, 16)
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window, 16), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def start():
    return subprocess.Popen([DIALVO], env=env, stdout=log, stderr=subprocess.STDOUT)


run(ZKR4SIM, "reset")
log = open(os.path.join(ARTIFACTS, "dialvo-preset-xvfb.log"), "wb")
saved = None  # the setting the first run saved, once it ran
app = start()
try:
    wid = main_window()
    if check(wid is not None, "dialvo opens its window"):
        show_pane(wid, PANE_TIMECODE, timecode_shown)
        first = grab(wid, "dialvo-preset-1-timecode.png")
        start_value = register()
        check(start_value in (0, 1) and setting_is(start_value),
              "Use QT Timecode is %s on the device and in the store" % start_value)
        saved = 1 - (start_value or 0)
        check(ticked(first) == bool(start_value), "the check box shows it")
        click(wid, USE_QT_BOX)
        check(wait_for(lambda: setting_is(saved), 20), "the check box sets it to %s on the device and in the store" % saved)

        show_pane(wid, PANE_PRESETS, presets_shown)
        click(wid, SAVE_BUTTON)
        dialog = wait_for(lambda: windows(r"^Save Preset$"), 20)
        if check(bool(dialog), "Save Preset... asks for a name"):
            did = next(iter(dialog.values()))
            grab(did, "dialvo-preset-2-name.png")
            run("xdotool", "windowfocus", "--sync", str(int(did, 16)))
            run("xdotool", "key", "--clearmodifiers", "ctrl+a")
            run("xdotool", "type", "--delay", "20", "Studio")
            run("xdotool", "key", "Return")
        check(wait_for(lambda: os.path.isfile(PRESET), 20), "the preset file is in the model's preset folder")
        grab(wid, "dialvo-preset-3-saved.png")
        if os.path.isfile(PRESET):
            ini = configparser.ConfigParser(interpolation=None, delimiters=("=",))
            ini.optionxform = str
            ini.read(PRESET, encoding="utf-8")
            keys = {urllib.parse.unquote(k): v for k, v in ini.items("General")}
            word = "true" if saved else "false"
            check(keys.get("Use QT Timecode") == word, "the file holds Use QT Timecode=" + word)

        show_pane(wid, PANE_TIMECODE, timecode_shown)
        click(wid, USE_QT_BOX)
        check(wait_for(lambda: setting_is(1 - saved), 20), "a second click sets it back to %s" % (1 - saved))
        close(wid)
        try:
            code = app.wait(timeout=15)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "closing the window quits dialvo (exit status %s)" % code)
finally:
    end(app)

app = start()
try:
    wid = main_window()
    if check(wid is not None, "dialvo starts again") and saved is not None:
        check(setting_is(1 - saved), "the setting is still %s after the restart" % (1 - saved))
        show_pane(wid, PANE_PRESETS, presets_shown)
        grab(wid, "dialvo-preset-4-restarted.png")

        def choose_and_load():
            # Choose the preset until the next status tick enables Load Preset
            # (the pointer moved off the button to see it), then press it.
            check(retried(lambda: (click(wid, FIRST_PRESET),
                                   run("xdotool", "mousemove", "--window", str(int(wid, 16)), "5", "600")),
                          lambda: load_enabled(grab(wid, "dialvo-preset-4-chosen.png"))),
                  "choosing the preset enables Load Preset")
            click(wid, LOAD_BUTTON)

        loaded = retried(choose_and_load, lambda: setting_is(saved))
        check(loaded, "loading Studio restores %s (register %s, store %s)" % (saved, register(), stored()))
        grab(wid, "dialvo-preset-5-loaded.png")
        show_pane(wid, PANE_TIMECODE, timecode_shown)
        check(ticked(grab(wid, "dialvo-preset-6-timecode.png")) == bool(saved),
              "the Timecode pane shows the loaded setting")
        close(wid)
        try:
            app.wait(timeout=15)
        except subprocess.TimeoutExpired:
            pass
finally:
    end(app)
    log.close()
    run(ZKR4SIM, "agent", "stop")  # the devices' agent came up with dialvo
    for serial in ("sim0", "sim1"):
        run(ZKR4SIM, "remove", serial)

finish()
