#!/usr/bin/env python3
"""Lumaro offscreen: a folder that holds links to itself and more files than
one add takes is added over scripting, and SIGTERM is sent while the add
runs. The add is answered with the limit's message, Lumaro ends with code 0,
and the bin it kept holds no more than the limit.

usage: lumaro_bin_walk_quit.py <lumaro>"""
import json
import os
import signal
import subprocess
import sys
import threading
import time
import urllib.parse
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import check, finish, free_port, get_at_once, runtime_folder, work_folder  # noqa: E402

LUMARO = sys.argv[1]
# Bounds for a loaded machine; every wait ends as soon as its answer comes.
BOUND = 120
LIMIT = 20000

home = work_folder("lumaro-walk-")
walk = os.path.join(home, "walk")
os.makedirs(walk)
for i in range(8):
    os.symlink(".", os.path.join(walk, "self%d" % i))
for i in range(LIMIT + 500):
    open(os.path.join(walk, "f%05d.wav" % i), "wb").close()
port = free_port()
config = os.path.join(home, ".config", "Vyx")
os.makedirs(config)
with open(os.path.join(config, "Lumaro.conf"), "w") as f:
    f.write(f"[prefs]\nscripting_enable_key=1\nscripting_port_key={port}\n")
env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", VYX_SHARED_ROOT=os.path.join(home, "shared"),
           XDG_RUNTIME_DIR=runtime_folder(home), VYX_SIM_AGENT="0", XDG_CONFIG_HOME=os.path.join(home, ".config"),
           XDG_DATA_HOME=os.path.join(home, ".local", "share"))
log_path = os.path.join(home, "lumaro.log")
log = open(log_path, "a")
proc = subprocess.Popen([LUMARO], env=env, stdout=log, stderr=subprocess.STDOUT)
size = get_at_once(port, "/app/size", time.monotonic() + BOUND)
check(size is not None and size.startswith(b"HTTP/1.0 200 OK"), "the scripting server answers")

answers = []
added = threading.Event()
path = urllib.parse.quote(walk.replace("/", "?"), safe="")
def add():
    answers.append(get_at_once(port, "/bin/add_files/" + path, time.monotonic() + BOUND))
    added.set()
threading.Thread(target=add, daemon=True).start()
# The add has begun once its command is in the log.
deadline = time.monotonic() + BOUND
while time.monotonic() < deadline and b"bin/add_files/" not in open(log_path, "rb").read():
    time.sleep(0.01)
proc.send_signal(signal.SIGTERM)
try:
    code = proc.wait(timeout=BOUND)
except subprocess.TimeoutExpired:
    code = None
    proc.kill()
    proc.wait()
log.close()
check(code == 0, f"Lumaro ends with code 0 after SIGTERM during the add ({code})")
added.wait(BOUND)
reply = answers[0] if answers else None
check(reply is not None and b"20000 items were added; " + walk.encode() + b" holds more, which were not added."
      in reply, f"the add is answered with the limit's message ({reply!r})")
kept = os.path.join(home, ".local", "share", "Vyx", "Lumaro", "Untitled.lmbin")
count = 0
if os.path.isfile(kept):
    def walk_items(items):
        return sum(1 + walk_items(o.get("child_list", [])) for o in items)
    with open(kept, "rb") as f:
        count = walk_items(json.load(f))
check(0 < count <= LIMIT, f"the kept bin holds at most {LIMIT} items ({count})")
if code != 0:
    with open(log_path, errors="replace") as f:
        print(f.read()[-3000:], flush=True)
finish()
