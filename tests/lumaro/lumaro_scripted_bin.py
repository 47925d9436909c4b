#!/usr/bin/env python3
"""Lumaro offscreen, driven over scripting only, with nobody to answer a box:

1. With no last bin, two clips added with bin/add_files and /app/quit: the
   quit is answered, Lumaro ends with code 0, and the next start's bin holds
   the two clips, kept as a bin file in Lumaro's data folder.
2. With a damaged last bin: /app/size is answered while the start-up box
   about it is open, the damaged file is kept as .bad, and a quit ends
   Lumaro with code 0.
3. The same with a workspace file over 1 MiB: its box waits for the main
   window, and requests are answered meanwhile.

usage: lumaro_scripted_bin.py <lumaro>"""
import json
import os
import subprocess
import sys
import time
import urllib.parse
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import check, failures, finish, free_port, get_at_once, runtime_folder, work_folder  # noqa: E402

LUMARO = sys.argv[1]
# Bounds for a loaded machine; every wait ends as soon as its answer comes.
START_BOUND = 120


def request(port, path, deadline):
    """GET path; the reply's body, or None when no whole answer came by the deadline."""
    reply = get_at_once(port, path, deadline)
    if reply is None or not reply.startswith(b"HTTP/1.0 200 OK\r\n") or b"\r\n\r\n" not in reply:
        return None
    return reply.split(b"\r\n\r\n", 1)[1].decode()


def scripted_path(path):
    return urllib.parse.quote(path.replace("/", "?"), safe="")


class Lumaro:
    def __init__(self, home, port, extra_prefs=""):
        config = os.path.join(home, ".config", "Vyx")
        os.makedirs(config, exist_ok=True)
        settings = os.path.join(config, "Lumaro.conf")
        # A second start reads what the first one left.
        if not os.path.exists(settings):
            with open(settings, "w") as f:
                f.write(f"[prefs]\nscripting_enable_key=1\nscripting_port_key={port}\n{extra_prefs}")
        env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", VYX_SHARED_ROOT=os.path.join(home, "shared"),
                   XDG_RUNTIME_DIR=runtime_folder(home), VYX_SIM_AGENT="0",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        self.port = port
        self.log = open(os.path.join(home, "lumaro.log"), "a")
        self.proc = subprocess.Popen([LUMARO], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def get(self, path, bound=START_BOUND):
        return request(self.port, path, time.monotonic() + bound)

    def wait(self):
        try:
            return self.proc.wait(timeout=START_BOUND)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        finally:
            self.log.close()


def untitled_bin_survives_a_scripted_quit(home):
    clips = [os.path.join(home, "clips", name) for name in ("take1.mov", "take2.mov")]
    os.makedirs(os.path.dirname(clips[0]))
    for clip in clips:
        with open(clip, "wb") as f:
            f.write(b"x")
    port = free_port()
    app = Lumaro(home, port)
    check(app.get("/bin/files") == '{"value": []}', "a first start has an empty bin")
    added = app.get("/bin/add_files/" + "<=>".join(scripted_path(c) for c in clips))
    check(added == "", f"add_files is answered without an error ({added!r})")
    check(app.get("/app/quit") == "", "the quit is answered")
    check(app.wait() == 0, "Lumaro ends with code 0")
    kept = os.path.join(home, ".local", "share", "Vyx", "Lumaro", "Untitled.lmbin")
    check(os.path.isfile(kept), "the untitled bin is kept in Lumaro's data folder")
    app = Lumaro(home, port)
    files = app.get("/bin/files")
    check(files is not None and json.loads(files)["value"] == clips, f"the next start's bin holds both clips ({files})")
    check(app.get("/app/quit") == "", "the second quit is answered")
    check(app.wait() == 0, "the second start ends with code 0")


def damaged_last_bin_does_not_block_requests(home):
    damaged = os.path.join(home, "Day 1.lmbin")
    with open(damaged, "w") as f:
        f.write('[{"column_data":["/m/a.mo')
    port = free_port()
    app = Lumaro(home, port, f"last_bin_file={damaged}\n")
    size = app.get("/app/size")
    check(size is not None and '"w":' in size, f"/app/size is answered with the start-up box open ({size!r})")
    check(os.path.isfile(damaged + ".bad") and not os.path.exists(damaged), "the damaged bin is kept as .bad")
    check(app.get("/app/quit") == "", "the quit is answered")
    check(app.wait() == 0, "Lumaro ends with code 0")


def huge_workspace_does_not_block_requests(home):
    folder = os.path.join(home, ".local", "share", "Vyx", "Lumaro")
    os.makedirs(folder)
    workspace = os.path.join(folder, "lastworkspace.vyxw")
    with open(workspace, "w") as f:
        f.write('{"0":{"workspace":{"w":400,"h":300}}}')
    os.truncate(workspace, 2 << 20)
    port = free_port()
    app = Lumaro(home, port)
    size = app.get("/app/size")
    check(size is not None and '"w":' in size, f"/app/size is answered with the workspace box open ({size!r})")
    check(os.path.getsize(workspace + ".bad") == 2 << 20, "the workspace is kept as .bad")
    check(app.get("/app/quit") == "", "the quit is answered")
    check(app.wait() == 0, "Lumaro ends with code 0")
    with open(os.path.join(home, "lumaro.log"), errors="replace") as f:
        check("is far larger than a workspace" in f.read(), "the log says why the workspace was not read")


for scenario in (untitled_bin_survives_a_scripted_quit, damaged_last_bin_does_not_block_requests,
                 huge_workspace_does_not_block_requests):
    print(f"-- {scenario.__name__}", flush=True)
    home = work_folder("lumaro-bin-")
    before = len(failures)
    scenario(home)
    if len(failures) > before:
        with open(os.path.join(home, "lumaro.log"), errors="replace") as f:
            print(f.read()[-3000:], flush=True)

finish()
