#!/usr/bin/env python3
"""A device unplugged during a recording and plugged back, as a user sees it:
Lumaro on a virtual X server on the simulated devices, recording over the
scripting server. sim0 is unplugged with `zkr4sim unplug` during a take
(sim1 stays plugged and is listed in its place); the take a script started
opens no box, its stop answers why it ended, and the picture stands still;
a take tried then is refused in words and leaves no movie. Once `zkr4sim
plug` has put sim0 back, Lumaro says it takes the device up again, the
picture moves, and the next take records: it reaches the bin and ffprobe
counts its frames, with no box.

usage: lumaro_device_replug.py <lumaro> <zkr4sim>
Runs inside xvfb-run (DISPLAY set)."""
import glob
import hashlib
import os
import subprocess
import sys
import urllib.parse
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import check, finish, kill_left, wait_for, work_folder  # noqa: E402
from lumaroscripted import ScriptedHome, journal_frames  # noqa: E402

LUMARO, ZKR4SIM = sys.argv[1:3]
top = work_folder("lumaro-replug-")
running = []


class Home(ScriptedHome):
    """A user's HOME recording v210 movies, Lumaro on the X display."""

    def __init__(self):
        capture = "video_format_fcc=1983000880\nvideo_codec_MOV%20File=10 bit YCbCr\n"
        super().__init__(top, "replug", "takes.lmbin", capture, LUMARO, ZKR4SIM, running)
        self.env.pop("QT_QPA_PLATFORM", None)

    def sim(self, *args):
        return subprocess.run([ZKR4SIM, *args], env=self.env, capture_output=True, text=True).stdout

    def boxes(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Capture [Ee]rror$"], env=self.env,
                              capture_output=True, text=True).stdout.split()

    def answer_boxes(self):
        """Answers every "Capture Error" (or "Capture error") box with Return;
        whether they went."""
        for box in self.boxes():
            subprocess.run(["xdotool", "windowfocus", "--sync", box], env=self.env, check=False)
            subprocess.run(["xdotool", "key", "Return"], env=self.env, check=False)
        return wait_for(lambda: not self.boxes(), 60)

    def picture(self):
        """A digest of the screen's picture."""
        shot = subprocess.run(["import", "-window", "root", "rgb:-"], env=self.env, capture_output=True).stdout
        return hashlib.md5(shot).hexdigest() if shot else ""

    def picture_moves(self):
        return self.picture() != self.picture()

    def take(self, name):
        """Starts a take; its movie once its journal names a frame."""
        self.get("/capture/set_file_name/" + urllib.parse.quote(name))
        self.get("/capture/start_record")
        found = []

        def there():
            found[:] = glob.glob(os.path.join(self.movies, glob.escape(name) + "*.mov.recovery"))
            return bool(found) and journal_frames(found[0]) > 0
        return found[0][:-len(".recovery")] if wait_for(there, 60) else None


def frames(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "default=nw=1:nk=1", path], capture_output=True, text=True)
    value = out.stdout.strip()
    return int(value) if value.isdigit() else 0


def run():
    home = Home()
    home.start()
    first = home.take("before")
    if not check(first is not None, "the first take records"):
        return
    home.sim("unplug", "sim0")
    check(wait_for(lambda: "The device is gone" in home.output(), 60), "Lumaro says the device is gone")
    check(not home.boxes(), "a take a script started opens no box")
    listed = home.sim("list")
    check(any(line.split()[:2] == ["0", "sim1"] for line in listed.splitlines() if line.strip()),
          f"sim1 takes index 0 while sim0 is unplugged:\n{listed}")
    why = home.get("/capture/stop_record").decode()
    check("The device is gone" in why and "error" in why, f"the take's stop answers why it ended: {why!r}")
    check(wait_for(lambda: not home.picture_moves(), 60), "the picture stands still while the device is gone")
    # A take tried meanwhile is refused in words (the box the scripting
    # server answers for) and leaves no movie.
    home.get("/capture/set_file_name/gone")
    answer = home.get("/capture/start_record").decode()
    check("The device is gone (unplugged or switched off): no recording was started." in answer,
          f"a take tried while the device is gone is refused: {answer!r}")
    home.get("/capture/stop_record")
    check(not glob.glob(os.path.join(home.movies, "gone*")), "no movie is left of it")

    home.sim("plug", "sim0")
    listed = home.sim("list")
    check(any(line.split()[:2] == ["0", "sim0"] for line in listed.splitlines() if line.strip()),
          f"sim0 is plugged back at index 0:\n{listed}")
    check(wait_for(lambda: "The device is back: it is taken up again." in home.output(), 60),
          "Lumaro says it takes the device up again")
    check(wait_for(home.picture_moves, 60), "the picture moves again")
    second = home.take("after")
    if not check(second is not None, "the next take records"):
        print(home.output()[-3000:], flush=True)
    home.get("/capture/stop_record")
    if second is not None:
        check(wait_for(lambda: second in home.value("/bin/files"), 60), "the next take is in the bin")
        check(frames(second) > 0, f"ffprobe counts the next take's frames ({frames(second)})")
    stops = [line for line in home.output().splitlines() if "The device is gone" in line and "stopped" in line]
    check(len(stops) == 1, f"one recording was stopped by the device gone ({stops})")
    home.answer_boxes()
    home.get("/app/quit")
    check(wait_for(lambda: home.proc.poll() is not None, 60) and home.proc.returncode == 0, "Lumaro quits")


try:
    run()
except Exception as error:  # a hung or failed step ends the run, not the machine
    check(False, f"run stopped: {error!r}")
finally:
    kill_left(running)

finish()
