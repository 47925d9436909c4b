#!/usr/bin/env python3
"""Starts lumaro under a virtual X server with a fresh HOME on the simulated
devices, as a new user would. Records about two seconds with the keyboard
and again over the scripting server on loopback, finds both clips in the
bin, plays them back, checks the movies with ffprobe and ffmpeg (codec,
frame count, the simulated input's picture), quits over HTTP and starts
again: the window and the bin come back as they were left. Screenshots go
to the artifact folder.

usage: lumaro_xvfb_check.py <lumaro> <zkr4sim> <artifact folder>
Runs inside xvfb-run (DISPLAY set)."""
import json
import os
import subprocess
import sys
import time
import urllib.parse
import urllib.request
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import check, finish, free_port, kill_left, runtime_folder, wait_for, work_folder  # noqa: E402

LUMARO, ZKR4SIM, ARTIFACTS = sys.argv[1:4]
os.makedirs(ARTIFACTS, exist_ok=True)
home = work_folder("lumaro-xvfb-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), VYX_SIM_AGENT="0",
           XDG_RUNTIME_DIR=runtime_folder(home))
for name in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LC_ALL", "LANG", "LC_CTYPE"):
    env.pop(name, None)


# Clips go to a folder of the user's; the bin is kept in a bin file there
# (an empty one to begin with, so closing does not ask for a name).
movies = os.path.join(home, "Movies")
os.makedirs(movies)
bin_file = os.path.join(movies, "e2e.lmbin")
with open(bin_file, "w") as f:
    f.write("[]")
port = free_port()
os.makedirs(os.path.join(home, ".config", "Vyx"))
with open(os.path.join(home, ".config", "Vyx", "Lumaro.conf"), "w") as f:
    f.write("[prefs]\n"
            f"scripting_enable_key=1\nscripting_port_key={port}\n"
            f"capture_path={movies}/\nlast_bin_file={bin_file}\n"
            # A loaded machine drops frames: the recording goes on, and the
            # frames written are judged.
            "stop_on_capture_dropped_frame=0\n")
# Standard definition on the first device's input keeps the movies small;
# the device's default video format (Dialvo's setting, virtual register
# 10273) follows it: 32 is 525i59.94.
subprocess.run([ZKR4SIM, "input", "sim0", "1", "525i5994"], env=env, check=True, stdout=subprocess.DEVNULL)
subprocess.run([ZKR4SIM, "write", "sim0", "10273", "32"], env=env, check=True, stdout=subprocess.DEVNULL)


def get(path, timeout=10):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=timeout) as reply:
        return reply.status, reply.headers, reply.read()


def value(path):
    return json.loads(get(path)[2])["value"]


def start():
    # Its output goes to a file: a pipe nobody reads would stall it.
    log = open(os.path.join(ARTIFACTS, f"lumaro-run{len(running) + 1}.log"), "w")
    proc = subprocess.Popen([LUMARO], env=env, stdout=log, stderr=subprocess.STDOUT)
    running.append(proc)
    deadline = time.time() + 60
    while time.time() < deadline:
        try:
            get("/app/size", timeout=2)
            return proc
        except OSError:
            if proc.poll() is not None:
                break
            time.sleep(0.2)
    if proc.poll() is not None:
        log.flush()
        print(open(log.name, errors="replace").read()[-2000:], flush=True)
    return proc


def screenshot(name):
    path = os.path.join(ARTIFACTS, name)
    subprocess.run(["import", "-window", "root", path], env=env, check=False)
    return path


def xdotool(*args):
    subprocess.run(["xdotool", *args], env=env, check=False)


def quit_lumaro(proc):
    try:
        get("/app/quit")
    except OSError:
        pass
    try:
        return proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        return None


def ffprobe(path, stream, entries, count=False):
    args = ["ffprobe", "-v", "error"] + (["-count_frames"] if count else [])
    args += ["-select_streams", stream, "-show_entries", entries, "-of", "default=nw=1:nk=1", path]
    return subprocess.run(args, capture_output=True, text=True).stdout.split()


def check_movie(path, what, seconds):
    """Codec and frame count as ffprobe reads them, and the simulated input's
    picture: line y of every frame carries luma 64 + (y + 8n) mod 876 in
    10-bit codes, one input frame the last plus eight (a frame dropped on a
    loaded machine skips a step). seconds is how long the recording was left
    running, measured around the start and stop requests: a loaded machine
    can stretch the two seconds asked for, and drop any number of frames."""
    codec = ffprobe(path, "v:0", "stream=codec_tag_string")
    check(codec == ["v210"], f"{what}: codec {codec}")
    size = ffprobe(path, "v:0", "stream=width,height")
    check(size == ["720", "486"], f"{what}: picture size {size}")
    frames = ffprobe(path, "v:0", "stream=nb_read_frames", count=True)
    count = int(frames[0]) if frames and frames[0].isdigit() else 0
    most = int((seconds + 1) * 30000 / 1001)
    check(1 <= count <= most, f"{what}: at most {seconds:.1f} seconds of frames ({count}, at most {most})")
    # Planar 4:2:2, 16 bits a sample: the luma plane, then half-width Cb and Cr.
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-frames:v", "4", "-f", "rawvideo",
                              "-pix_fmt", "yuv422p10le", "-"], capture_output=True).stdout
    width, height = 720, 486
    frame_bytes = width * height * 4
    bad, previous = 0, None
    shown = min(4, count)
    for n in range(len(decoded) // frame_bytes):
        luma = memoryview(decoded)[n * frame_bytes:n * frame_bytes + width * height * 2].cast("H")
        first = luma[0]
        # A later input frame: one to a second's worth of steps on.
        if previous is not None and not any(abs(first - (64 + (previous - 64 + 8 * k) % 876)) <= 4
                                            for k in range(1, 31)):
            bad += 1
        previous = first
        for line in range(0, height, 9):
            expected = 64 + (line + first - 64) % 876
            for x in (0, width // 2, width - 1):
                if abs(luma[line * width + x] - expected) > 4:
                    bad += 1
    check(len(decoded) == shown * frame_bytes and bad == 0, f"{what}: the input's moving ramp ({bad} samples off)")
    return count


def drop_reports(log_name):
    """How many recordings the run's log says dropped frames."""
    said = open(os.path.join(ARTIFACTS, log_name), errors="replace").read()
    return said.count("frames were dropped during the recording.") + said.count("frame was dropped during the recording.")


def capture_boxes():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Capture$"],
                          env=env, capture_output=True, text=True).stdout.split()


def answer_drop_boxes(log_name, answered):
    """Answers the "frames were dropped" box of each recording the run's log
    says dropped frames (a loaded machine drops some; the box would take the
    test's keys). answered: how many were told before; the new count."""
    told = drop_reports(log_name)
    while answered < told:
        boxes = wait_for(capture_boxes, 60)
        for box in boxes or []:
            xdotool("windowfocus", "--sync", box)
            xdotool("key", "Return")
        gone = wait_for(lambda: not capture_boxes(), 60)
        check(bool(boxes) and gone, "the dropped-frames box is answered")
        answered += 1
    return answered


running = []


def play(clip, screenshot_name):
    """Loads a clip from capture mode (play_file switches to playback) and
    plays it for a moment."""
    get("/viewer/set_mode/capture")
    get("/viewer/play_file/" + urllib.parse.quote(clip.replace("/", "?")))
    check(value("/viewer/loaded_file") == clip and value("/viewer/mode") == "playback",
          f"play_file loads {os.path.basename(clip)}")
    time.sleep(0.7)
    screenshot(screenshot_name)
    get("/viewer/pause")


def run():
    # ---- First start: the window ---------------------------------------------------
    proc = start()
    status, headers, body = get("/app/size")
    check(status == 200 and headers["Content-Type"] == "application/json", "the scripting server answers")
    get("/app/set_size/1100x760")
    get("/app/set_position/30,40")
    check(wait_for(lambda: value("/app/size") == {"w": 1100, "h": 760}, 60),
          f"/app/size after set_size: {value('/app/size')!r}")
    status, headers, body = get("/app/size")
    check(headers["Content-Length"] == str(len(body)), "Content-Length counts the body")
    check(value("/viewer/loaded_file") is None, "nothing loaded")
    ss = subprocess.run(["ss", "-Hltn", f"sport = :{port}"], capture_output=True, text=True).stdout.split()
    check(ss[3:4] == [f"127.0.0.1:{port}"], f"listening on loopback only: {ss}")
    screenshot("lumaro-first-start.png")
    # Run from the build folder it finds Tamsa and the codec stand-ins beside itself.
    started = open(os.path.join(ARTIFACTS, "lumaro-run1.log"), errors="replace").read()
    missing = sorted({line for line in started.splitlines() if line.startswith("no library")
                      and ("tamsa" in line or "DNxHD" in line or "dv100" in line)})
    check(not missing, f"the build folder's libraries are found: {missing}")

    # ---- A recording over HTTP -------------------------------------------------------
    get("/capture/set_file_name/http%20take")
    check(wait_for(lambda: value("/viewer/mode") == "capture", 60), "set_file_name selects capture")
    started = time.monotonic()
    get("/capture/start_record")
    time.sleep(2)
    stop_answer = get("/capture/stop_record")[2].decode(errors="replace")
    http_seconds = time.monotonic() - started
    check(wait_for(lambda: len(value("/bin/files")) == 1, 60), "the HTTP clip is in the bin")
    # A take a script started opens no box for the frames a loaded machine
    # dropped: its stop answers with them.
    answered = drop_reports("lumaro-run1.log")
    if answered:
        check("dropped during the recording" in stop_answer and not capture_boxes(),
              f"the HTTP take's dropped frames are in its stop's answer, with no box: {stop_answer!r}")
    files = value("/bin/files")
    http_clip = files[0] if files else ""
    check(os.path.basename(http_clip).startswith("http take") and os.path.isfile(http_clip),
          f"the bin's clip is the movie written, under the name asked for: {http_clip}")
    if os.path.isfile(http_clip):
        frames = check_movie(http_clip, "HTTP clip", http_seconds)
        play(http_clip, "lumaro-http-playback.png")
        check(value("/viewer/frames") == frames, "the viewer counts the frames ffprobe counts")

    # ---- The same with the keyboard --------------------------------------------------
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Lumaro"], env=env,
                            capture_output=True, text=True).stdout.split()
    check(bool(window), "the main window is on the X display")

    # Without a window manager the keyboard goes to the window given the
    # focus; which of the windows named Lumaro is the main one is found by
    # the key taking effect, each window tried in turn (a window may not take
    # the focus at once) until the long bound.
    tried = []

    def ctrl1_took():
        if value("/viewer/mode") == "capture":
            return tried[-1] if tried else window[-1]
        w = window[len(tried) % len(window)]
        tried.append(w)
        xdotool("windowactivate", "--sync", w)  # refused without a window manager
        xdotool("windowfocus", "--sync", w)
        xdotool("key", "ctrl+1")
        time.sleep(0.5)
        return None

    main = wait_for(ctrl1_took, 60) if window else None
    check(main is not None, "Ctrl+1 selects capture")
    # A click into the picture gives the viewer the keyboard.
    xdotool("mousemove", "--window", main or (window[-1] if window else "0"), "700", "300", "click", "1")
    started = time.monotonic()
    xdotool("key", "ctrl+r")
    time.sleep(1)
    screenshot("lumaro-recording.png")
    time.sleep(1)
    xdotool("key", "Escape")
    key_seconds = time.monotonic() - started
    check(wait_for(lambda: len(value("/bin/files")) == 2, 60), "the keyboard's clip is in the bin")
    answered = answer_drop_boxes("lumaro-run1.log", answered)
    key_clip = next((f for f in value("/bin/files") if f != http_clip), "")
    check(key_clip.startswith(movies + "/") and os.path.isfile(key_clip),
          f"the bin's clip is the movie written: {key_clip}")
    if os.path.isfile(key_clip):
        check_movie(key_clip, "keyboard clip", key_seconds)
        get("/viewer/set_mode/capture")
        get("/viewer/load_file/" + urllib.parse.quote(key_clip.replace("/", "?")))
        check(value("/viewer/loaded_file") == key_clip, "load_file loads the keyboard's clip")
        xdotool("key", "space")
        time.sleep(0.7)
        screenshot("lumaro-keyboard-playback.png")
        xdotool("key", "space")

    get("/bin/set_visible/false")
    check(value("/bin/visible") is False, "bin hidden over HTTP")
    check(quit_lumaro(proc) == 0, "/app/quit ends lumaro with exit code 0")

    workspace = os.path.join(home, ".local", "share", "Vyx", "Lumaro", "lastworkspace.vyxw")
    check(os.path.exists(workspace), "workspace saved at " + workspace)
    saved = json.load(open(workspace))["0"]["workspace"] if os.path.exists(workspace) else {}
    check(saved.get("w") == 1100 and saved.get("h") == 760 and saved.get("bin_width") == 0 and
          saved.get("viewer_mode") == 1, f"workspace holds {saved}")
    saved_bin = [item["column_data"][0] for item in json.load(open(bin_file))]
    check(sorted(saved_bin) == sorted([http_clip, key_clip]), f"bin file holds {saved_bin}")

    # ---- Restart: window, mode and bin as they were left ---------------------------
    proc = start()
    check(json.loads(get("/app/size")[2]) == {"value": {"w": 1100, "h": 760}}, "size restored on restart")
    check(value("/bin/visible") is False, "bin still hidden on restart")
    check(value("/viewer/mode") == "playback", "viewer mode restored on restart")
    check(sorted(value("/bin/files")) == sorted([http_clip, key_clip]), "bin restored on restart")
    get("/bin/set_visible/true")
    time.sleep(0.5)
    screenshot("lumaro-restart.png")
    check(quit_lumaro(proc) == 0, "second quit")


try:
    run()
except Exception as error:  # a hung or failed step ends the run, not the machine
    check(False, f"run stopped: {error!r}")
finally:
    kill_left(running)

finish()
