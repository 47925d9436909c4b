#!/usr/bin/env python3
"""Starts PelmUninstaller under a virtual X server over a staged home (and a
shared root named by VYX_SHARED_ROOT, which the window ignores as the
privileged remover does): screen 1 as saved by --screenshot, then screen 2
(reached with the Continue button's key) with the found entries in dark blue
under their folders in black. Screenshots go to the artifact folder; nothing
is removed.

usage: uninstaller_xvfb_check.py <PelmUninstaller> <artifact folder>
Runs inside xvfb-run (DISPLAY set)."""
import os
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, finish, image_pixels, image_size, work_folder  # noqa: E402

TOOL, ARTIFACTS = sys.argv[1:3]
os.makedirs(ARTIFACTS, exist_ok=True)
top = work_folder("uninstaller-xvfb-")
home = os.path.join(top, "home")
shared = os.path.join(top, "shared")
# The runtime folder lies outside top, whose listing must not change.
runtime = work_folder("uninstaller-runtime-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=shared, XDG_RUNTIME_DIR=runtime)
for name in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
    env.pop(name, None)


def make(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "w").close()


def dark_blue(rgb):
    # Entries are drawn in red 0, green 0, blue 0.3 (77 of 255).
    r, g, b = rgb
    return r <= 12 and g <= 12 and 64 <= b <= 90


for path in ("QuickTime/libVidora.so", "QuickTime/libVelko.so", "Applications/Dialvo/dialvo",
             "Application Support/Vyx/Firmware/a.bit"):
    make(os.path.join(shared, path))
make(os.path.join(home, ".config", "Vyx", "Dialvo.conf"))
make(os.path.join(home, ".local", "share", "Vyx", "Simulator", "devices.conf"))
before = subprocess.run(["find", top], capture_output=True, text=True).stdout

shot1 = os.path.join(ARTIFACTS, "pelmuninstaller-screen1.png")
rc = subprocess.run([TOOL, "--screenshot", shot1], env=env, timeout=60).returncode
check(rc == 0 and os.path.exists(shot1), "--screenshot saves screen 1")
if os.path.exists(shot1):
    w, h = image_size(shot1)
    check(w >= 640 and h >= 480, f"the window is at least 640 x 480 ({w} x {h})")
    check(sum(map(dark_blue, image_pixels(shot1))) == 0, "screen 1 shows no list")

proc = subprocess.Popen([TOOL], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^PelmUninstaller$"], env=env,
                       capture_output=True, text=True, timeout=60).stdout.split()
check(bool(found), "the window comes up")
if found:
    window = found[0]
    time.sleep(0.5)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=20)
    subprocess.run(["xdotool", "key", "--window", window, "alt+c"], env=env, timeout=20)
    time.sleep(1.0)
    shot2 = os.path.join(ARTIFACTS, "pelmuninstaller-screen2.png")
    subprocess.run(["import", "-window", window, shot2], env=env, check=True, timeout=30)
    rgb = image_pixels(shot2)
    blue = sum(map(dark_blue, rgb))
    black = sum(1 for p in rgb if max(p) <= 12)
    check(blue >= 10, f"screen 2 lists the entries in dark blue ({blue} pixels)")
    check(black > 40, f"and their folders in black ({black} pixels)")
    subprocess.run(["xdotool", "key", "--window", window, "alt+q"], env=env, timeout=20)
try:
    check(proc.wait(timeout=30) == 0, "Quit ends the program with exit code 0")
except subprocess.TimeoutExpired:
    proc.kill()
    check(False, "Quit ends the program")
after = subprocess.run(["find", top], capture_output=True, text=True).stdout
check(before == after, "looking removes nothing")

finish()
