#!/usr/bin/env python3
"""Installs the whole suite into a staging root (DESTDIR=... cmake --install),
checks that every deliverable and the helpers its programs need are in place
and that no installed program or library refers to the build folder, starts
the installed Dialvo (which starts the installed simulated-driver agent) and
the installed Lumaro offscreen on the simulated devices (with the shared
folder below the staging root), checks that an installed program whose helper
is missing names it rather than running another, then runs the installed
remover with --root on the staging root, after a foreign file and a foreign
folder were put into every folder the install touched: nothing the install or
Lumaro put in place is left, every foreign entry survives, and the remover's
report is what went.

usage: install_check.py <build folder> <cmake> <install prefix>"""
import json
import os
import shutil
import signal
import subprocess
import sys
import urllib.request
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, failures, find, finish, free_port, runtime_folder, wait_for, work_folder  # noqa: E402

BUILD, CMAKE, PREFIX = sys.argv[1:4]


top = work_folder("vyx-install-")
stage = os.path.join(top, "stage")
prefix = stage + PREFIX
home = os.path.join(top, "home")
os.makedirs(home)
env = {k: v for k, v in os.environ.items() if k not in ("VYX_SIM_AGENT", "VYX_QUICKTIME_COMPONENTS", "PKEXEC_UID",
                                                        "LD_LIBRARY_PATH", "XDG_CONFIG_HOME", "XDG_DATA_HOME")}
SHARED = "/var/lib/vyx"  # the shared folder as the remover under pkexec takes it, below the staging root
env.update(HOME=home, VYX_SHARED_ROOT=stage + SHARED, QT_QPA_PLATFORM="offscreen",
           XDG_RUNTIME_DIR=runtime_folder(top))
os.makedirs(stage + SHARED)

install = subprocess.run([CMAKE, "--install", BUILD], env=dict(env, DESTDIR=stage), capture_output=True, text=True)
check(install.returncode == 0, "cmake --install into the staging root" + (f": {install.stderr[-2000:]}"
                                                                           if install.returncode else ""))
installed = {p for p in find(stage) if not os.path.isdir(p) or os.path.islink(p)}

deliverables = [
    "bin/dialvo", "bin/lumaro", "bin/PelmTV", "bin/PelmZODOrARUzarerizid", "bin/PelmREVuDEREviveradaz",
    "bin/PelmDataRateCalculator", "bin/PelmUninstaller",
    "lib/vyx/libtamsa.so", "lib/vyx/libvyxquicktime.so", "lib/vyx/libDNxHDCodec64.so",
    "lib/vyx/QuickTime/libVelko.so", "lib/vyx/QuickTime/libGribo.so", "lib/vyx/QuickTime/libFelsk.so",
    "libexec/vyx/zkr4sim", "libexec/vyx/zkr4simagent", "libexec/vyx/zorvovtrsim", "libexec/vyx/zkr4nub",
    "libexec/vyx/pelm-uninstall-remover", "share/polkit-1/actions/com.vyx.pelmuninstaller.policy",
]
for d in deliverables:
    check(os.path.join(prefix, d) in installed, "installed: " + d)

# Installed programs and libraries find their libraries below the staging
# root, never in the build folder.
build = os.path.realpath(BUILD)
for path in sorted(installed):
    with open(path, "rb") as f:
        if f.read(4) != b"\x7fELF":
            continue
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
    check(build not in dynamic, "no run path into the build folder: " + path[len(stage):])
    # Only the components, one folder below the suite's libraries, look beside and above themselves.
    runpath = [e for line in dynamic.splitlines() if "(RUNPATH)" in line or "(RPATH)" in line
               for e in line.split("[", 1)[1].rstrip("]").split(":")]
    component = os.path.dirname(path) == os.path.join(prefix, "lib", "vyx", "QuickTime")
    check(("$ORIGIN/.." in runpath and "$ORIGIN" in runpath) == component,
          f"run path {runpath}: {path[len(stage):]}")
    linked = subprocess.run(["ldd", path], capture_output=True, text=True, env=env).stdout
    missing = [line.strip() for line in linked.splitlines() if "not found" in line]
    check(not missing and build not in linked, f"its libraries are found: {path[len(stage):]} {missing}")

# Dialvo on the simulated devices starts the installed agent.
lock = os.path.join(home, ".local", "share", "Vyx", "Simulator", "agent.lock")


def agent_pid():
    try:
        with open(lock) as f:
            text = f.read().strip()
        return int(text) if text and os.path.exists(f"/proc/{int(text)}") else 0
    except (OSError, ValueError):
        return 0


dialvo_log = open(os.path.join(top, "dialvo.log"), "w")
dialvo = subprocess.Popen([os.path.join(prefix, "bin", "dialvo")], env=env, stdout=dialvo_log,
                          stderr=subprocess.STDOUT)
pid = wait_for(agent_pid, 120)
check(pid != 0, "the installed Dialvo starts the simulated driver's agent")
if pid:
    exe = os.path.realpath(f"/proc/{pid}/exe")
    check(exe == os.path.realpath(os.path.join(prefix, "libexec", "vyx", "zkr4simagent")),
          f"the agent is the installed one: {exe}")
check(dialvo.poll() is None, "Dialvo runs")
dialvo.send_signal(signal.SIGTERM)
try:
    dialvo.wait(timeout=60)
except subprocess.TimeoutExpired:
    dialvo.kill()
    dialvo.wait()

# Lumaro answers its scripting server and quits over it.
port = free_port()
os.makedirs(os.path.join(home, ".config", "Vyx"), exist_ok=True)
with open(os.path.join(home, ".config", "Vyx", "Lumaro.conf"), "w") as f:
    f.write(f"[prefs]\nscripting_enable_key=1\nscripting_port_key={port}\n")


def get(path):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=5) as reply:
            return reply.read()
    except OSError:
        return None


lumaro_log = open(os.path.join(top, "lumaro.log"), "w")
lumaro = subprocess.Popen([os.path.join(prefix, "bin", "lumaro")], env=env, stdout=lumaro_log,
                          stderr=subprocess.STDOUT)
size = wait_for(lambda: get("/app/size") if lumaro.poll() is None else b"ended", 180)
check(size is not None and size != b"ended" and "value" in json.loads(size),
      f"the installed Lumaro answers /app/size: {size!r}")
get("/app/quit")
try:
    check(lumaro.wait(timeout=60) == 0, "/app/quit ends the installed Lumaro")
except subprocess.TimeoutExpired:
    lumaro.kill()
    lumaro.wait()
    check(False, "/app/quit ends the installed Lumaro")
pid = agent_pid()
if pid:
    os.kill(pid, signal.SIGTERM)
    wait_for(lambda: not os.path.exists(f"/proc/{pid}"), 30)
for log in (dialvo_log, lumaro_log):
    log.close()
if failures:
    for log in (dialvo_log, lumaro_log):
        print(open(log.name, errors="replace").read()[-1500:], flush=True)

# An installed program uses only the helpers installed with it: with its agent
# gone, zkr4sim names the missing one and starts none.
agent = os.path.join(prefix, "libexec", "vyx", "zkr4simagent")
os.rename(agent, os.path.join(top, "agent-aside"))
started = subprocess.run([os.path.join(prefix, "libexec", "vyx", "zkr4sim"), "agent", "start"], env=env,
                         capture_output=True, text=True)
check(started.returncode == 1 and f"the agent program {agent} is missing" in started.stdout + started.stderr,
      f"a missing installed agent is named: {started.returncode} {started.stdout}{started.stderr}")
check(agent_pid() == 0, "no other agent is started in its place")
pid = agent_pid()
if pid:
    os.kill(pid, signal.SIGTERM)
os.rename(os.path.join(top, "agent-aside"), agent)

# Lumaro's data in the shared folder goes with the suite.
lumaros = {p for p in find(stage + SHARED) if "Quenbar" in p or "/Preferences" in p}
check(any(p.endswith("/Application Support/Quenbar/config.xml") for p in lumaros),
      f"Lumaro wrote its deck engine's settings: {sorted(lumaros)[:5]}")

# A foreign file and a foreign folder in every folder the install touched.
touched = {os.path.dirname(p) for p in installed}
for folder in list(touched):
    while folder.startswith(prefix + "/"):
        folder = os.path.dirname(folder)
        touched.add(folder)
foreign = []
# The deck engine's folders may hold other programs' files as well.
for folder in (stage + SHARED + "/Application Support/Quenbar", stage + SHARED + "/Users/Shared/Quenbar"):
    for name in ("other-file.txt", "OtherMaker/other.so"):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("keep")
        foreign += [path, os.path.dirname(path)] if "/" in name else [path]
for folder in sorted(touched):
    for name in ("other-file.txt", "OtherMaker/other.so"):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("keep")
        foreign += [path, os.path.dirname(path)] if "/" in name else [path]
remover = os.path.join(prefix, "libexec", "vyx", "pelm-uninstall-remover")
shutil.copy(remover, os.path.join(top, "remover-copy"))  # what runs goes too: keep a copy for a second look
remover_env = dict(env, VYX_SHARED_ROOT=SHARED)


def entries(output, kind):
    return [line.split("\t", 1)[1] for line in output.splitlines() if line.startswith(kind + "\t")]


dry = subprocess.run([remover, "--dry-run", "--root", stage], capture_output=True, text=True, env=remover_env)
check(dry.returncode == 0, f"the remover's dry run exit {dry.returncode}: {dry.stdout[-1500:]} {dry.stderr[-500:]}")
before = find(stage)
run = subprocess.run([remover, "--root", stage], capture_output=True, text=True, env=remover_env)
check(run.returncode == 0, f"the remover's run exit {run.returncode}: {run.stdout[-1500:]} {run.stderr[-500:]}")
gone = before - find(stage)
removed = entries(run.stdout, "removed")
check(set(removed) == gone and len(removed) == len(gone),
      f"the report is what went: not reported {sorted(gone - set(removed))[:5]}, "
      f"reported but there {sorted(set(removed) - gone)[:5]}")
check(entries(dry.stdout, "would remove") == removed, "the dry run lists what the removal removes, in its order")
check(removed and removed[-1] == os.path.join(prefix, "bin", "PelmUninstaller"),
      f"the uninstaller goes last: {removed[-1:]}")
left = {p for p in installed if os.path.lexists(p)}
check(not left, f"nothing the install put in place is left: {sorted(left)[:10]}")
# (a folder holding another program's file stays with it)
lumaro_left = {p for p in lumaros if os.path.lexists(p) and not any(f.startswith(p + "/") for f in foreign)}
check(not lumaro_left, f"nothing Lumaro wrote in the shared folder is left: {sorted(lumaro_left)[:10]}")
kept = set(entries(run.stdout, "kept"))
for path in foreign:
    check(os.path.exists(path), "survives: " + path[len(stage):])
    if os.path.dirname(path) in (prefix + "/lib/vyx", prefix + "/lib/vyx/QuickTime", prefix + "/libexec/vyx"):
        check(path in kept, "listed as kept: " + path[len(stage):])
# The copy put back where the install had it: it finds nothing but itself.
os.makedirs(os.path.dirname(remover), exist_ok=True)
shutil.copy(os.path.join(top, "remover-copy"), remover)
again = subprocess.run([remover, "--root", stage], capture_output=True, text=True, env=remover_env)
check(again.returncode == 0 and all(p in (remover, os.path.dirname(remover)) for p in entries(again.stdout, "removed")),
      f"a second run finds nothing to remove but itself: {again.stdout[-500:]!r}")
# A remover that is no installation's refuses.
stray = subprocess.run([os.path.join(top, "remover-copy"), "--root", stage], capture_output=True, text=True,
                       env=remover_env)
check(stray.returncode == 2 and "does not run from an installation" in stray.stderr,
      f"a remover outside an installation refuses: {stray.returncode} {stray.stderr!r}")

finish()
