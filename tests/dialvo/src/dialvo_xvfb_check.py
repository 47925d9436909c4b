#!/usr/bin/env python3
"""Starts dialvo under a virtual X server on two simulated devices of different
families, one window per device, saves a screenshot of each window, changes an
input signal and unplugs a device with zkr4sim from another process, and checks
what the windows show.

usage: dialvo_xvfb_check.py <dialvo> <zkr4sim> <artifact folder>
Runs inside xvfb-run (DISPLAY set)."""
import os
import re
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import (check, failures, finish, image_pixels, image_size, runtime_folder,  # noqa: E402
                        shown_windows, wait_for, work_folder)

DIALVO, ZKR4SIM, ARTIFACTS = sys.argv[1:4]
os.makedirs(ARTIFACTS, exist_ok=True)
home = work_folder("dialvo-xvfb-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), XDG_RUNTIME_DIR=runtime_folder(home))
env.pop("QT_QPA_PLATFORM", None)


def sim(*args):
    subprocess.run([ZKR4SIM, *args], env=env, check=True, stdout=subprocess.DEVNULL)


def windows():
    """Dialvo's shown windows: title -> window id."""
    return shown_windows(env, "Vyx Dialvo")


def grab(window, path):
    subprocess.run(["import", "-window", window, path], env=env, check=True)
    return path


def painted(wid, path):
    """Grabs the window until two grabs in a row agree and show more than one
    colour: the window has been drawn and holds still."""
    last = [None]

    def settled():
        pixels = image_pixels(grab(wid, path))
        same = pixels == last[0] and len(set(pixels[::97])) > 1
        last[0] = pixels
        return same
    return wait_for(settled, 60)


def near(colour, target, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(colour, target))


sim("reset")
for serial in ("sim0", "sim1"):
    sim("remove", serial)
sim("add", "tulq4k", "sim0")
sim("add", "pelmwiv", "sim1")
sim("input", "sim0", "1", "1080i50")

# Side by side: an X server without a window manager keeps no hidden contents.
os.makedirs(os.path.join(home, ".config", "Vyx"), exist_ok=True)
with open(os.path.join(home, ".config", "Vyx", "Dialvo.conf"), "w") as conf:
    conf.write("[General]\nposition0=@Point(0 0)\nposition1=@Point(640 0)\n")


app = subprocess.Popen([DIALVO, "-M"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
try:
    if not check(wait_for(lambda: len(windows()) == 2, 60), "one window per device"):
        print(subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True).stdout)
    found = windows()
    print("windows:", found)
    shots = {}
    for title, wid in found.items():
        serial = "sim0" if "Tulq4K" in title else "sim1"
        path = os.path.join(ARTIFACTS, f"dialvo-{serial}.png")
        check(painted(wid, path), f"the window of {serial} is drawn")
        shots[serial] = (wid, path)
    check(set(shots) == {"sim0", "sim1"}, "the windows name both devices")
    if set(shots) == {"sim0", "sim1"}:
        # 640 wide; the Tulq4K's frame buffer makes its window 148 taller, the Wiv's 21.
        check(image_size(shots["sim0"][1]) == (640, 618), "Tulq4K window is 640 x 618")
        check(image_size(shots["sim1"][1]) == (640, 491), "PELM Wiv window is 640 x 491")

        wid, before = shots["sim0"]
        diagram = (100, 0, 540, 210 + 148)
        base = image_pixels(before, *diagram)
        sim("input", "sim0", "1", "720p5994")
        changed_at = None
        start = time.monotonic()
        while time.monotonic() - start < 60.0:
            now = grab(wid, os.path.join(ARTIFACTS, "dialvo-sim0-input.png"))
            if image_pixels(now, *diagram) != base:
                changed_at = time.monotonic() - start
                break
        # The status loop polls every 250 ms; the time is printed, not judged, so a loaded machine passes.
        print("diagram changed after %s s" % changed_at)
        check(changed_at is not None, "the diagram shows the new input signal")

        wid1, before1 = shots["sim1"]
        label = (356, 6, 276, 16)
        label_before = image_pixels(before1, *label)
        sim("unplug", "sim1")
        def offline_shown():
            now = grab(wid1, os.path.join(ARTIFACTS, "dialvo-sim1-unplugged.png"))
            px = image_pixels(now, *label)
            return px != label_before and any(near(p, (165, 80, 80)) for p in px)
        check(wait_for(offline_shown, 60), "the unplugged device's window says so in the status label")
        check(len(windows()) == 2, "the unplugged device keeps its window")

        # The devices' every-frame agent came up with them: a genlock choice
        # written as the Control pane writes it reaches the device's
        # reference, read here by zkr4sim in another process.
        status = subprocess.run([ZKR4SIM, "agent", "status"], env=env, capture_output=True, text=True).stdout
        check("agent: running" in status, "the every-frame agent runs beside dialvo")

        def reference():
            out = subprocess.run([ZKR4SIM, "read", "sim0", "0"], env=env, capture_output=True, text=True).stdout
            m = re.search(r"0x([0-9a-f]+)", out)
            return (int(m.group(1), 16) >> 10) & 7 if m else None
        sim("write", "sim0", "10120", "2")
        check(wait_for(lambda: reference() == 1, 60), "genlock to the video input reaches the device")
        sim("write", "sim0", "10120", "0")
        check(wait_for(lambda: reference() == 3, 60), "free run reaches the device")
finally:
    app.terminate()
    try:
        out, _ = app.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        app.kill()
        out, _ = app.communicate()
    with open(os.path.join(ARTIFACTS, "dialvo-xvfb.log"), "wb") as log:
        log.write(out or b"")
    if failures or sys.exc_info()[0]:
        print("dialvo ended with %s; the end of its output:" % app.returncode)
        print("\n".join((out or b"").decode(errors="replace").splitlines()[-40:]))

# "-M" then "-m": one window on the built-in simulated devices, never none.
# A start can take long on a loaded machine or a sanitizer build; the wait
# ends as soon as the window is there.
both_log = open(os.path.join(ARTIFACTS, "dialvo-xvfb-both.log"), "wb")
both = subprocess.Popen([DIALVO, "-M", "-m"], env=env, stdout=both_log, stderr=subprocess.STDOUT)
try:
    shown = wait_for(lambda: both.poll() is not None or any(t.endswith("Vyx Dialvo") for t in windows()), 60)
    if not check(shown and both.poll() is None,
                 "-M -m opens a window on the simulated devices" +
                 ("" if both.poll() is None else f" (it ended with {both.returncode}; see dialvo-xvfb-both.log)")):
        print("windows:", windows())
        with open(os.path.join(ARTIFACTS, "dialvo-xvfb-both.log"), "rb") as log:
            print("\n".join(log.read().decode(errors="replace").splitlines()[-40:]))
finally:
    both.terminate()
    try:
        both.wait(timeout=10)
    except subprocess.TimeoutExpired:
        both.kill()
    both_log.close()
    subprocess.run([ZKR4SIM, "agent", "stop"], env=env, capture_output=True)
    for serial in ("sim0", "sim1"):
        subprocess.run([ZKR4SIM, "remove", serial], env=env, stdout=subprocess.DEVNULL)

finish()
