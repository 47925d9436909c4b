#!/usr/bin/env python3
"""Starts lumaro under a virtual X server with a fresh HOME on the simulated
devices, drives it over its scripting server on loopback, quits it over HTTP
and starts it again: the window comes back as it was left. Screenshots go to
the artifact folder.

usage: lumaro_xvfb_check.py <lumaro> <zkr4sim> <artifact folder>
Runs inside xvfb-run (DISPLAY set)."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

LUMARO, ZKR4SIM, ARTIFACTS = sys.argv[1:4]
os.makedirs(ARTIFACTS, exist_ok=True)
home = tempfile.mkdtemp(prefix="lumaro-xvfb-")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"), VYX_SIM_AGENT="0")
for name in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LC_ALL", "LANG", "LC_CTYPE"):
    env.pop(name, None)
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


port = free_port()
os.makedirs(os.path.join(home, ".config", "Vyx"))
with open(os.path.join(home, ".config", "Vyx", "Lumaro.conf"), "w") as f:
    f.write(f"[prefs]\nscripting_enable_key=1\nscripting_port_key={port}\n")


def get(path, timeout=10):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=timeout) as reply:
        return reply.status, reply.headers, reply.read()


def start():
    proc = subprocess.Popen([LUMARO], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.time() + 60
    while time.time() < deadline:
        try:
            get("/app/size", timeout=2)
            return proc
        except OSError:
            if proc.poll() is not None:
                break
            time.sleep(0.2)
    print(proc.stderr.read().decode(errors="replace")[-2000:] if proc.poll() is not None else "", flush=True)
    return proc


def screenshot(name):
    path = os.path.join(ARTIFACTS, name)
    subprocess.run(["import", "-window", "root", path], env=env, check=False)
    return path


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


proc = start()
status, headers, body = get("/app/size")
check(status == 200 and headers["Content-Type"] == "application/json", "the scripting server answers")
get("/app/set_size/1100x700")
get("/app/set_position/30,40")
time.sleep(0.5)
status, headers, body = get("/app/size")
check(json.loads(body) == {"value": {"w": 1100, "h": 700}}, f"/app/size after set_size: {body!r}")
check(headers["Content-Length"] == str(len(body)), "Content-Length counts the body")
get("/bin/set_visible/false")
check(json.loads(get("/bin/visible")[2]) == {"value": False}, "bin hidden over HTTP")
check(json.loads(get("/viewer/loaded_file")[2]) == {"value": None}, "nothing loaded")
ss = subprocess.run(["ss", "-Hltn", f"sport = :{port}"], capture_output=True, text=True).stdout.split()
check(ss[3:4] == [f"127.0.0.1:{port}"], f"listening on loopback only: {ss}")
screenshot("lumaro-first-start.png")
check(quit_lumaro(proc) == 0, "/app/quit ends lumaro with exit code 0")

workspace = os.path.join(home, ".local", "share", "Vyx", "Lumaro", "lastworkspace.vyxw")
check(os.path.exists(workspace), "workspace saved at " + workspace)
saved = json.load(open(workspace))["0"]["workspace"] if os.path.exists(workspace) else {}
check(saved.get("w") == 1100 and saved.get("h") == 700 and saved.get("bin_width") == 0, f"workspace holds {saved}")

proc = start()
check(json.loads(get("/app/size")[2]) == {"value": {"w": 1100, "h": 700}}, "size restored on restart")
check(json.loads(get("/bin/visible")[2]) == {"value": False}, "bin still hidden on restart")
screenshot("lumaro-restart.png")
check(quit_lumaro(proc) == 0, "second quit")

print("FAILED: " + ", ".join(failures) if failures else "all checks passed", flush=True)
sys.exit(1 if failures else 0)
