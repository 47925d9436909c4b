#!/usr/bin/env python3
"""Starts both DPX translators under a virtual X server with a fresh HOME: the
sequence-to-movie tool on a DPX sequence made by ffmpeg, the movie-to-DPX
tool on an 'R10k' movie made by ffmpeg. Finds each window with xdotool and
saves a screenshot of each (--screenshot) into the artifact folder; the
frame shows in the window in its own colour.

usage: translators_xvfb_check.py <to-movie tool> <to-dpx tool> <artifact folder>
Runs inside xvfb-run (DISPLAY set)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TO_MOVIE, TO_DPX, ARTIFACTS = sys.argv[1:4]
os.makedirs(ARTIFACTS, exist_ok=True)
home = tempfile.mkdtemp(prefix="translators-xvfb-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), VYX_SIM_AGENT="0")
env.pop("QT_QPA_PLATFORM", None)
failures = []
# 8-bit (100, 150, 75): 10-bit samples whose eight high bits are those.
COLOUR = "0x64964B"


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def run(*args):
    subprocess.run(args, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def colour_share(png, rgb, slack=3):
    """Share of the picture's pixels within slack of this colour (ffmpeg's
    colour source passes through Y'CbCr, so its RGB drifts a step or two)."""
    out = subprocess.run(["convert", png, "-format", "%c", "histogram:info:-"], capture_output=True,
                         text=True).stdout
    total = hit = 0
    for line in out.splitlines():
        count, _, rest = line.strip().partition(":")
        if not count.isdigit():
            continue
        total += int(count)
        values = rest.strip().lstrip("(").split(")")[0].split(",")[:3]
        try:
            pixel = [float(v) for v in values]
        except ValueError:
            continue
        if len(pixel) == 3 and all(abs(p - c) <= slack for p, c in zip(pixel, rgb)):
            hit += int(count)
    return hit / total if total else 0.0


def window_found(program, path, title):
    proc = subprocess.Popen([program, path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title], env=env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", found[0]], env=env, capture_output=True,
                                  text=True).stdout if found else ""
        return bool(found), geometry
    except subprocess.TimeoutExpired:
        return False, ""
    finally:
        proc.terminate()
        proc.wait(timeout=30)


def screenshot(program, path, png):
    subprocess.run([program, path, "--screenshot", png], env=env, timeout=60, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return os.path.exists(png)


seq = os.path.join(home, "seq")
os.makedirs(seq)
run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=%s:size=720x486:rate=25" % COLOUR, "-frames:v", "4",
    "-pix_fmt", "gbrp10be", os.path.join(seq, "shot_%04d.dpx"))
movie = os.path.join(home, "clip.mov")
run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=%s:size=720x486:rate=25" % COLOUR, "-frames:v", "3",
    "-c:v", "r10k", movie)

for program, path, title, png in (
        (TO_MOVIE, os.path.join(seq, "shot_0002.dpx"), "shot_0002.dpx", "PelmZODOrARUzarerizid.png"),
        (TO_DPX, movie, "clip.mov", "PelmREVuDEREviveradaz.png")):
    found, geometry = window_found(program, path, title)
    check(found, "%s: a window titled %s (%s)" % (os.path.basename(program), title, geometry.strip().replace("\n", ", ")))
    shot = os.path.join(ARTIFACTS, png)
    check(screenshot(program, path, shot), "%s: screenshot %s" % (os.path.basename(program), shot))
    share = colour_share(shot, (100, 150, 75)) if os.path.exists(shot) else 0
    check(share > 0.2, "%s: the frame's colour fills %.0f%% of the window" % (os.path.basename(program), share * 100))

shutil.rmtree(home, ignore_errors=True)
if failures:
    sys.exit("failed: " + "; ".join(failures))
