#!/usr/bin/env python3
"""A second quit signal ends Lumaro at once, whichever two of SIGTERM, SIGINT
and SIGHUP come. Lumaro runs offscreen with the scripting server on; once it
answers, it is stopped (SIGSTOP), sent both signals, and let go on: the first
begins a normal quit, the second must end the process by its signal (a
normal quit exits with code 0).

usage: lumaro_quit_signals.py <lumaro>"""
import os
import signal
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import check, finish, free_port, get_at_once, kill_left, runtime_folder, work_folder  # noqa: E402

LUMARO = sys.argv[1]
top = work_folder("lumaro-signals-")
running = []

# (Two of one kind pending at once are one signal: not a pair here.)
PAIRS = [(signal.SIGTERM, signal.SIGINT), (signal.SIGINT, signal.SIGHUP), (signal.SIGHUP, signal.SIGTERM)]


def start(name):
    home = os.path.join(top, name)
    config = os.path.join(home, ".config", "Vyx")
    os.makedirs(config)
    port = free_port()
    with open(os.path.join(config, "Lumaro.conf"), "w") as f:
        f.write(f"[prefs]\nscripting_enable_key=1\nscripting_port_key={port}\n")
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", VYX_SHARED_ROOT=os.path.join(home, "shared"),
               XDG_RUNTIME_DIR=runtime_folder(home), VYX_SIM_AGENT="0",
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    log = open(os.path.join(home, "lumaro.log"), "w")
    proc = subprocess.Popen([LUMARO], env=env, stdout=log, stderr=subprocess.STDOUT)
    running.append(proc)
    return proc, port, log.name


try:
    for first, second in PAIRS:
        name = f"{first.name}-{second.name}"
        proc, port, log = start(name)
        reply = get_at_once(port, "/app/size", time.monotonic() + 300, lambda: proc.poll() is None)
        if not check(reply is not None and reply.startswith(b"HTTP/1.0 200 OK"), f"{name}: Lumaro answers"):
            print(open(log, errors="replace").read()[-1500:])
            continue
        proc.send_signal(signal.SIGSTOP)
        proc.send_signal(first)
        proc.send_signal(second)
        proc.send_signal(signal.SIGCONT)
        try:
            code = proc.wait(timeout=300)
        except subprocess.TimeoutExpired:
            code = None
        # Both are pending when the process goes on; either may be taken first.
        check(code in (-first, -second), f"{name}: the second signal ends Lumaro (exit {code})")
except Exception as error:  # a hung or failed step ends the run, not the machine
    check(False, f"run stopped: {error!r}")
finally:
    kill_left(running)

finish()
