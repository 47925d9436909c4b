#!/usr/bin/env python3
"""Starts PelmDataRateCalculator under a virtual X server with a fresh HOME
and saves its window with --screenshot; then starts it on stored settings
and grabs the window as shown. Screenshots go to the artifact folder.

usage: calculator_xvfb_check.py <PelmDataRateCalculator> <artifact folder>
Runs inside xvfb-run (DISPLAY set)."""
import os
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, finish, image_size, runtime_folder, work_folder  # noqa: E402

TOOL, ARTIFACTS = sys.argv[1:3]
os.makedirs(ARTIFACTS, exist_ok=True)
home = work_folder("calculator-xvfb-")
env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime_folder(home))
for name in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME"):
    env.pop(name, None)


def colours(path):
    out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True, check=True)
    return int(out.stdout)


shot = os.path.join(ARTIFACTS, "pelmdataratecalculator.png")
rc = subprocess.run([TOOL, "--screenshot", shot], env=env, timeout=60).returncode
check(rc == 0 and os.path.exists(shot), "--screenshot saves the window")
if os.path.exists(shot):
    w, h = image_size(shot)
    check(w >= 500 and h >= 300, f"the window shows its controls ({w} x {h})")
    check(colours(shot) > 16, "the picture is not blank")

# Stored settings in bits, a week of ProRes 4444 at 4K.
os.makedirs(os.path.join(home, ".config", "Vyx"), exist_ok=True)
with open(os.path.join(home, ".config", "Vyx", "PelmDataRateCalculator.conf"), "w") as f:
    f.write("[General]\nCompression%20Type=pr444\nVideo%20Frame%20Geometry=4k2160\nDuration=6\nDisplayUnits=2\n")
proc = subprocess.Popen([TOOL], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^PelmDataRateCalculator$"],
                       env=env, capture_output=True, text=True, timeout=60).stdout.split()
check(bool(found), "the window comes up on stored settings")
if found:
    time.sleep(0.5)
    stored = os.path.join(ARTIFACTS, "pelmdataratecalculator-stored.png")
    subprocess.run(["import", "-window", found[0], stored], env=env, check=True, timeout=30)
    check(os.path.exists(stored), "grabbed the window as shown")
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env, timeout=20)
    subprocess.run(["xdotool", "key", "--window", found[0], "ctrl+q"], env=env, timeout=20)
try:
    check(proc.wait(timeout=30) == 0, "Quit ends the program with exit code 0")
except subprocess.TimeoutExpired:
    proc.kill()
    check(False, "Quit ends the program")

finish()
