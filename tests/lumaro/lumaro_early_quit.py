#!/usr/bin/env python3
"""Starts lumaro offscreen with the scripting server enabled and sends
/app/quit the moment the server accepts a connection, twenty times (up to
the first that fails): every quit is answered and ends the process with
code 0.

usage: lumaro_early_quit.py <lumaro>"""
import os
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import free_port, get_at_once, remove_work, runtime_folder, work_folder  # noqa: E402

LUMARO = sys.argv[1]
ROUNDS = 20
failures = []


for round_ in range(1, ROUNDS + 1):
    home = work_folder("lumaro-quit-")
    port = free_port()
    config = os.path.join(home, ".config", "Vyx")
    os.makedirs(config)
    with open(os.path.join(config, "Lumaro.conf"), "w") as f:
        f.write(f"[prefs]\nscripting_enable_key=1\nscripting_port_key={port}\n")
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", VYX_SHARED_ROOT=os.path.join(home, "shared"),
               XDG_RUNTIME_DIR=runtime_folder(home),
               VYX_SIM_AGENT="0", XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    log = open(os.path.join(home, "lumaro.log"), "w")
    proc = subprocess.Popen([LUMARO], env=env, stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 120
    reply = get_at_once(port, "/app/quit", deadline, lambda: proc.poll() is None)
    try:
        code = proc.wait(timeout=max(1.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        code = None
    log.close()
    ok = reply is not None and reply.startswith(b"HTTP/1.0 200 OK\r\n") and code == 0
    print(("ok    " if ok else "FAIL  ") + f"round {round_}: reply {reply[:17] if reply else reply!r}, exit {code}",
          flush=True)
    if not ok:
        failures.append(round_)
        print(open(log.name, errors="replace").read()[-1500:], flush=True)
    remove_work(home)
    if failures:
        break

print(f"early quit: {round_ - len(failures)} of {ROUNDS} rounds ended as asked")
sys.exit(1 if failures else 0)
