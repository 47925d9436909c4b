"""A user's HOME for the checks that run Lumaro offscreen and drive it over
the scripting server: its capture folder, a bin file, the first simulated
device in standard definition and one stereo pair of audio recorded."""
import json
import os
import subprocess
import sys
import urllib.request
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import free_port, runtime_folder, wait_for  # noqa: E402


def journal_frames(journal):
    """The frames the journal names: records of kind 6 after its magic, each
    behind a head of kind, size, check and padding."""
    try:
        with open(journal, "rb") as f:
            data = f.read()
    except OSError:
        return 0
    at, frames = 8, 0
    while at + 16 <= len(data):
        kind, size = int.from_bytes(data[at:at + 4], "little"), int.from_bytes(data[at + 4:at + 8], "little")
        if at + 16 + size > len(data):
            break
        frames += kind == 6
        at += 16 + size
    return frames



class ScriptedHome:
    """top: the folder of the run's HOMEs; capture: the [capture] lines of
    Lumaro's settings; running: the run's list of started Lumaros."""

    def __init__(self, top, name, bin_name, capture, lumaro, zkr4sim, running):
        self.path = os.path.join(top, name)
        self.movies = os.path.join(self.path, "Movies")
        os.makedirs(self.movies)
        self.bin = os.path.join(self.movies, bin_name)
        with open(self.bin, "w") as f:
            f.write("[]")
        self.port = free_port()
        self.lumaro, self.running = lumaro, running
        config = os.path.join(self.path, ".config", "Vyx")
        os.makedirs(config)
        with open(os.path.join(config, "Lumaro.conf"), "w") as f:
            f.write("[prefs]\n"
                    f"scripting_enable_key=1\nscripting_port_key={self.port}\n"
                    f"capture_path={self.movies}/\nlast_bin_file={self.bin}\n"
                    # A slow build drops frames; the recording must go on regardless.
                    "stop_on_capture_dropped_frame=0\n"
                    f"[capture]\n{capture}"
                    "[viewer]\nmode_0_audio_meter_on_0=1\nmode_0_audio_meter_on_1=1\n"
                    "mode_0_audio_meter_paired_0=1\nmode_0_audio_meter_paired_1=1\n")
        self.data = os.path.join(self.path, ".local", "share")
        self.env = dict(os.environ, HOME=self.path, QT_QPA_PLATFORM="offscreen",
                        VYX_SHARED_ROOT=os.path.join(self.path, "shared"), VYX_SIM_AGENT="0",
                        XDG_RUNTIME_DIR=runtime_folder(self.path),
                        XDG_CONFIG_HOME=os.path.join(self.path, ".config"), XDG_DATA_HOME=self.data)
        for sim in (["input", "sim0", "1", "525i5994"], ["write", "sim0", "10273", "32"]):
            subprocess.run([zkr4sim, *sim], env=self.env, check=True, stdout=subprocess.DEVNULL)
        self.runs = 0

    def get(self, path, timeout=30):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}{path}", timeout=timeout) as reply:
            return reply.read()

    def value(self, path):
        return json.loads(self.get(path))["value"]

    def start(self):
        """A Lumaro started on this HOME, once it answers (or has ended)."""
        self.runs += 1
        self.log = os.path.join(self.path, f"lumaro-run{self.runs}.log")
        with open(self.log, "w") as log:
            proc = subprocess.Popen([self.lumaro], env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.running.append(proc)

        def answers():
            try:
                self.get("/app/size", timeout=2)
                return True
            except OSError:
                return proc.poll() is not None
        wait_for(answers, 60)
        self.proc = proc
        return proc

    def output(self):
        return open(self.log, errors="replace").read()
