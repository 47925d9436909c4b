#!/usr/bin/env python3
"""Starts both DPX translators under a virtual X server with a fresh HOME: the
sequence-to-movie tool on a DPX sequence made by ffmpeg, the movie-to-DPX
tool on an 'R10k' movie made by ffmpeg. Finds each window with xdotool and
saves a screenshot of each (--screenshot) into the artifact folder; the
frame shows in the window in its own colour. With --device-frame each tool
then previews a 1920x1080 frame on the simulated device, and the frame the
device's first output shows (saved with zkr4sim) equals the frame's 10-bit
RGB words: the movie's sample as ffmpeg copies it out, the DPX file's pixel
data.

usage: translators_xvfb_check.py <to-movie tool> <to-dpx tool> <zkr4sim> <artifact folder> [--device-frame]
The device's frame needs the transfer decompressor (VYX_QUICKTIME_COMPONENTS).
Runs inside xvfb-run (DISPLAY set)."""
import os
import struct
import subprocess
import sys
import tempfile
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, finish, first_device_serial, runtime_folder, work_folder  # noqa: E402

TO_MOVIE, TO_DPX, ZKR4SIM, ARTIFACTS = sys.argv[1:5]
DEVICE_FRAME = "--device-frame" in sys.argv[5:]
os.makedirs(ARTIFACTS, exist_ok=True)
home = work_folder("translators-xvfb-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), VYX_SIM_AGENT="0",
           XDG_RUNTIME_DIR=runtime_folder(home))
env.pop("QT_QPA_PLATFORM", None)
# 8-bit (100, 150, 75): 10-bit samples whose eight high bits are those.
COLOUR = "0x64964B"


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


def device_shows(program, path, title, expected, png, header):
    """Runs the tool on the file, on simulated devices of their own (a fresh
    HOME: a tool stopped by a signal leaves its device's output running),
    until the device's first output shows the expected bytes; saves that
    frame as a picture (the device's 10-bit RGB words behind a DPX header of
    the same size, turned into a PNG by ffmpeg)."""
    dhome = tempfile.mkdtemp(prefix="device-", dir=home)
    denv = dict(env, HOME=dhome, VYX_SHARED_ROOT=os.path.join(dhome, "shared"))
    proc = subprocess.Popen([program, path], env=denv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    frame = os.path.join(dhome, "device.r10k")
    same = False
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title], env=denv,
                       capture_output=True, timeout=30)
        serial = first_device_serial(ZKR4SIM, denv)
        deadline = time.time() + 30
        while serial and time.time() < deadline and not same:
            time.sleep(0.5)
            if os.path.exists(frame):
                os.unlink(frame)
            if subprocess.run([ZKR4SIM, "frame", serial, "1", frame], env=denv,
                              capture_output=True).returncode == 0 and os.path.exists(frame):
                with open(frame, "rb") as f:
                    same = f.read() == expected
    except subprocess.TimeoutExpired:
        pass
    finally:
        proc.terminate()
        proc.wait(timeout=30)
    if os.path.exists(frame):
        shown = os.path.join(dhome, "device.dpx")
        with open(frame, "rb") as f, open(shown, "wb") as out:
            out.write(header + f.read())
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", shown, png], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return same


if DEVICE_FRAME:
    # 1080 lines at 25 frames a second: the movie's mode is a 10-bit one.
    bigseq = os.path.join(home, "bigseq")
    os.makedirs(bigseq)
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25", "-frames:v", "2",
        "-pix_fmt", "gbrp10be", os.path.join(bigseq, "hd_%04d.dpx"))
    with open(os.path.join(bigseq, "hd_0001.dpx"), "rb") as f:
        dpx = f.read()
    offset = struct.unpack(">I", dpx[4:8])[0]
    big = os.path.join(home, "big.mov")
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25", "-frames:v", "2", "-c:v",
        "r10k", big)
    sample = subprocess.run(["ffmpeg", "-v", "error", "-i", big, "-frames:v", "1", "-map", "0:v", "-c", "copy", "-f",
                             "rawvideo", "-"], env=env, capture_output=True, check=True).stdout
    check(device_shows(TO_DPX, big, "big.mov", sample, os.path.join(ARTIFACTS, "PelmREVuDEREviveradaz-device.png"),
                       dpx[:offset]),
          "%s: the device shows the movie's frame" % os.path.basename(TO_DPX))
    check(device_shows(TO_MOVIE, os.path.join(bigseq, "hd_0001.dpx"), "hd_0001.dpx", dpx[offset:offset + 1920 * 1080 * 4],
                       os.path.join(ARTIFACTS, "PelmZODOrARUzarerizid-device.png"), dpx[:offset]),
          "%s: the device shows the DPX file's frame" % os.path.basename(TO_MOVIE))

finish()
