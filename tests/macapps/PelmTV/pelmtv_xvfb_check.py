#!/usr/bin/env python3
"""Starts PelmTV under a virtual X server with a fresh HOME on the simulated
devices with a movie made by ffmpeg, saves a screenshot of its window, then
plays the movie to the device and saves the frame the output shows with
zkr4sim: it equals the movie's frame. Screenshots go to the artifact folder.

usage: pelmtv_xvfb_check.py <PelmTV> <zkr4sim> <artifact folder> [--device-frame]
The device's frame is checked with --device-frame (frames reach the output
through the transfer decompressor). Runs inside xvfb-run (DISPLAY set)."""
import os
import re
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, end, finish, runtime_folder, work_folder  # noqa: E402

PELMTV, ZKR4SIM, ARTIFACTS = sys.argv[1:4]
DEVICE_FRAME = "--device-frame" in sys.argv[4:]
os.makedirs(ARTIFACTS, exist_ok=True)
home = work_folder("pelmtv-xvfb-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), VYX_SIM_AGENT="0",
           XDG_RUNTIME_DIR=runtime_folder(home))
for name in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
    env.pop(name, None)


def run(*args, **kw):
    return subprocess.run(list(args), env=env, capture_output=True, **kw)


# A movie of colour bars: every frame the same picture.
movie = os.path.join(home, "bars.mov")
run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "smptebars=s=720x486:r=30000/1001", "-frames:v", "300",
    "-c:v", "rawvideo", "-pix_fmt", "uyvy422", "-tag:v", "2vuy", "-y", movie, check=True)
expected = run("ffmpeg", "-v", "error", "-i", movie, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "uyvy422",
               "-", check=True).stdout

# The screenshot of the front window.
shot = os.path.join(ARTIFACTS, "pelmtv.png")
r = subprocess.run([PELMTV, "--screenshot", shot, movie], env=env, capture_output=True, timeout=60)
check(r.returncode == 0 and os.path.exists(shot), "screenshot saved")
if os.path.exists(shot):
    size = run("identify", "-format", "%w %h", shot, text=True).stdout.split()
    print("screenshot size", size, flush=True)
    # 720 x 486 opens at half size: a 376 x 271 movie area under the menu bar.
    check(len(size) == 2 and int(size[0]) >= 376 and int(size[1]) >= 271, "window holds the half-size movie")

if not DEVICE_FRAME:
    finish()

# Play to the device: the window becomes main and the movie goes to the output.
proc = subprocess.Popen([PELMTV, movie], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
window = None
deadline = time.time() + 30
while time.time() < deadline and window is None:
    out = run("xdotool", "search", "--onlyvisible", "--name", "bars.mov", text=True).stdout.split()
    window = out[0] if out else None
    time.sleep(0.3)
check(window is not None, "document window found")
if window:
    run("xdotool", "windowactivate", "--sync", window)
    run("xdotool", "key", "--window", window, "space")
serial = None
for line in run(ZKR4SIM, "list", text=True).stdout.splitlines():
    m = re.match(r"\s*0\s+(\S+)", line)
    if m:
        serial = m.group(1)
        break
frame = os.path.join(home, "frame.uyvy")
same = False
deadline = time.time() + 20
while serial and time.time() < deadline and not same:
    time.sleep(0.5)
    if run(ZKR4SIM, "frame", serial, "1", frame).returncode == 0 and os.path.exists(frame):
        with open(frame, "rb") as f:
            same = f.read() == expected
check(same, "the device shows the movie's frame")
if os.path.exists(frame):
    run("convert", "-size", "720x486", "uyvy:" + frame, os.path.join(ARTIFACTS, "pelmtv-device.png"))
end(proc)
finish()
