#!/usr/bin/env python3
"""Plays a movie with a caption track to the simulated device with PelmTV and
reads the captions back from the frames the device shows.

The movie is made by ffmpeg from a picture whose brightness counts the frames
and an SCC file (`-map 0 -map 1 -c copy`). While PelmTV plays it, `zkr4sim
frames` saves the top lines of every frame the output shows; ffmpeg's
readeia608 filter reads line 21 of field 1 (the frame's second line) from
them. Every frame must carry the pair the SCC gives its movie frame, and the
pairs must come out in the SCC's order.

usage: pelmtv_captions_check.py <PelmTV> <zkr4sim>
Runs inside xvfb-run (DISPLAY set)."""
import os
import re
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import end, first_device_serial, runtime_folder, work_folder  # noqa: E402

PELMTV, ZKR4SIM = sys.argv[1:3]
work = work_folder("pelmtv-captions-")
env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=runtime_folder(work))


def fresh_home(name):
    """A HOME of its own (its own simulated devices) for one run."""
    global env
    home = os.path.join(work, name)
    os.makedirs(home)
    env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), VYX_SIM_AGENT="0",
               XDG_RUNTIME_DIR=runtime_folder(home))
    for name in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        env.pop(name, None)

WIDTH, LINES = 720, 32          # the saved top of each frame: line 21 and a marker
FRAMES = 45                     # movie length
# The SCC's lines: timecode (frames at 29.97) and pairs. The last line is a
# spare: the last caption sample is not read back.
SCC = [(0, ["9420", "94ae", "9452", "97a1", "c845"]),
       (30, ["942c", "942f"]),
       (40, ["9420"])]


def run(*args, **kw):
    return subprocess.run(list(args), env=env, capture_output=True, **kw)


def expected_pair(n):
    """The field-1 pair the output carries for movie frame n; past the
    last caption sample (the spare line) frames carry nothing or nulls."""
    for (start, pairs), (following, _) in zip(SCC, SCC[1:]):
        if start <= n < following:
            k = n - start
            return pairs[k].upper() if k < len(pairs) else "8080"
    return "8080 or none"


def make_movie():
    with open(os.path.join(work, "caps.scc"), "w") as f:
        f.write("Scenarist_SCC V1.0\n\n")
        for start, pairs in SCC:
            f.write("00:00:%02d:%02d\t%s\n\n" % (start // 30, start % 30, " ".join(pairs)))
    # Frame n has luma 16 + 2n everywhere.
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i",
        "nullsrc=s=720x486:r=30000/1001,format=yuv422p,geq=lum='16+2*N':cb=128:cr=128",
        "-frames:v", str(FRAMES), "-c:v", "rawvideo", "-pix_fmt", "uyvy422", "-tag:v", "2vuy", "-y",
        os.path.join(work, "v.mov"), check=True)
    run("ffmpeg", "-v", "error", "-i", "v.mov", "-i", "caps.scc", "-map", "0", "-map", "1", "-c", "copy",
        "-y", "cc.mov", check=True, cwd=work)
    return os.path.join(work, "cc.mov")


def play_and_save(movie, serial, out, keys):
    """Saves the frames the output shows from the movie's first frame (the
    window shows it when it becomes main) while the keys play or step the
    movie. Returns the tool's exit status (1 when frames were lost) or None
    when nothing played."""
    saver = subprocess.Popen([ZKR4SIM, "frames", serial, "1", str(FRAMES), out, str(LINES)], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if saver.stdout.readline().strip() != "waiting for frames":
        print("FAIL  " + saver.communicate()[0], flush=True)
        return None
    proc = subprocess.Popen([PELMTV, movie], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        window = None
        deadline = time.time() + 30
        while time.time() < deadline and window is None:
            found = run("xdotool", "search", "--onlyvisible", "--name", "cc.mov", text=True).stdout.split()
            window = found[0] if found else None
            time.sleep(0.3)
        if window is None:
            print("FAIL  no document window", flush=True)
            saver.kill()
            saver.wait()
            return None
        run("xdotool", "windowactivate", "--sync", window)
        run("xdotool", "key", "--window", window, *keys)
        report = saver.communicate()[0]
        print(report.strip(), flush=True)
        return saver.returncode
    finally:
        end(proc)


def read_frames(path):
    """Per saved frame: the movie frame its picture shows and the field-1
    pair readeia608 finds (None when it finds none)."""
    with open(path, "rb") as f:
        data = f.read()
    size = WIDTH * 2 * LINES
    numbers = []
    for k in range(len(data) // size):
        luma = data[k * size + 10 * WIDTH * 2 + 1 + 2 * 360]   # line 10, middle of the line
        numbers.append((luma - 16) // 2)
    cc = path + ".txt"
    run("ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "uyvy422", "-s", "%dx%d" % (WIDTH, LINES),
        "-i", path, "-vf", "readeia608,metadata=mode=print:file=" + cc, "-f", "null", "-", check=True)
    entries, frame = {}, -1   # (frame, entry) -> its keys
    with open(cc) as f:
        for line in f:
            m = re.match(r"frame:(\d+)", line)
            if m:
                frame = int(m.group(1))
                continue
            m = re.match(r"lavfi\.readeia608\.(\d+)\.(cc|line)=(\S+)", line)
            if m:
                entries.setdefault((frame, m.group(1)), {})[m.group(2)] = m.group(3)
    pairs = [None] * len(numbers)
    for (frame, _), keys in entries.items():
        if keys.get("line") == "1" and "cc" in keys and 0 <= frame < len(pairs):
            pairs[frame] = keys["cc"][2:].upper()   # 0x9420 -> 9420
    return list(zip(numbers, pairs))


movie = make_movie()
wanted = [p.upper() for _, pairs in SCC[:-1] for p in pairs]
failures = []
for attempt in range(3):
    fresh_home("run%d" % attempt)
    serial = first_device_serial(ZKR4SIM, env)
    out = os.path.join(work, "frames%d.raw" % attempt)
    # Played, and stepped frame by frame (Right arrow) when a loaded
    # machine made playing skip frames twice.
    keys = ["space"] if attempt < 2 else ["--delay", "100", "--repeat", str(FRAMES - 1), "Right"]
    status = play_and_save(movie, serial, out, keys) if serial else None
    if status is None:
        failures.append("nothing played")
        break
    frames = read_frames(out)
    # The first pass through the movie, each movie frame once.
    shown, last = [], -1
    for n, pair in frames:
        if n < last:
            break
        if n != last:
            shown.append((n, pair))
        last = n
    wrong = [(n, pair, expected_pair(n)) for n, pair in shown
             if 0 <= n < FRAMES and pair != expected_pair(n) and not (n >= SCC[-1][0] and pair in (None, "8080"))]
    for n, pair, want in wrong:
        print("FAIL  movie frame %d carries %s, the SCC gives %s" % (n, pair, want), flush=True)
    if wrong:
        failures.append("captions on the wrong frames")
        break
    got = [pair for _, pair in shown if pair not in (None, "8080")]
    numbers = [n for n, _ in shown]
    print("movie frames shown: %s" % numbers, flush=True)
    print("pairs read back: %s" % got, flush=True)
    # Every frame that carries a pair of the SCC came out.
    carrying = [n for n in range(FRAMES) if expected_pair(n) not in ("8080", "8080 or none")]
    if status == 0 and all(n in numbers for n in carrying):
        if got != wanted:
            failures.append("pairs %s, the SCC has %s" % (got, wanted))
        break
    # Frames skipped by a loaded machine: the order cannot be checked; again.
    print("frames with captions were skipped; again", flush=True)
else:
    failures.append("no complete run in three")
for f in failures:
    print("FAIL  " + f, flush=True)
if not failures:
    print("ok    the device's frames carry the SCC's pairs in order", flush=True)
sys.exit(1 if failures else 0)
