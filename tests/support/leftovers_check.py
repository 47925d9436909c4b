#!/usr/bin/env python3
"""What a test script killed on its ctest timeout leaves behind is removed by
the next script's start: its work folder with the shared memory of the HOMEs
inside, xvfb-run's folder and the X server's lock and socket; what running
scripts and servers hold stays. A program run through in_work_folder.py gets
a HOME, temporary and runtime folder of its own and leaves nothing behind.
Everything happens in a temporary folder of this check's own."""
import os
import signal
import subprocess
import sys
import tempfile
import time
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vyxtestshm  # noqa: E402
from vyxtestshm import check, finish  # noqa: E402

base = tempfile.mkdtemp(prefix="leftovers-check-")
tmp, xdir = os.path.join(base, "tmp"), os.path.join(base, "x")
os.makedirs(tmp)
os.makedirs(os.path.join(xdir, ".X11-unix"))
env = dict(os.environ, TMPDIR=tmp, PYTHONPATH=HERE, PYTHONDONTWRITEBYTECODE="1")
made_shm = []


def script(body):
    """Runs a script that takes a work folder, as the checks do."""
    return subprocess.run([sys.executable, "-c", "import os, signal, sys, vyxtestshm\n" + body], env=env,
                          capture_output=True, text=True, timeout=60)


def shm_for(home, name):
    path = "/dev/shm/vyxleftovers-%s%s" % (name, vyxtestshm.shared_memory_suffix(home))
    with open(path, "w") as f:
        f.write("x")
    made_shm.append(path)
    return path


def dead_pid():
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


try:
    # A script killed as ctest kills it: its work folder, with a second HOME
    # inside, and the devices' shared memory of both stay behind.
    killed = script("top = vyxtestshm.work_folder('killed-')\n"
                    "os.makedirs(os.path.join(top, 'device-1', 'shared'))\n"
                    "print(top, flush=True)\n"
                    "os.kill(os.getpid(), signal.SIGKILL)\n")
    top = killed.stdout.strip()
    check(killed.returncode == -signal.SIGKILL and os.path.isdir(top), f"the killed script left {top}")
    left_shm = [shm_for(top, "a"), shm_for(os.path.join(top, "device-1"), "b")]
    # A running script's folder and memory.
    holder = subprocess.Popen([sys.executable, "-c", "import sys, vyxtestshm\n"
                               "top = vyxtestshm.work_folder('running-')\n"
                               "print(top, flush=True)\nsys.stdin.read()\n"],
                              env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    running = holder.stdout.readline().strip()
    kept_shm = shm_for(running, "c")
    # xvfb-run's folders: one of a run long gone, one just made, one an X
    # server still names.
    old = tempfile.mkdtemp(prefix="xvfb-run.", dir=tmp)
    fresh = tempfile.mkdtemp(prefix="xvfb-run.", dir=tmp)
    served = tempfile.mkdtemp(prefix="xvfb-run.", dir=tmp)
    long_ago = time.time() - 3600
    for path in (old, served):
        os.utime(path, (long_ago, long_ago))
    server = subprocess.Popen([sys.executable, "-c", "import sys; sys.stdin.read()", "-auth",
                               os.path.join(served, "Xauthority")], stdin=subprocess.PIPE)
    # X locks: of a server that is gone, and of one that runs.
    locks = {}
    for number, pid in ((4242, dead_pid()), (4243, server.pid)):
        locks[number] = os.path.join(xdir, ".X%d-lock" % number)
        with open(locks[number], "w") as f:
            f.write("%10d\n" % pid)
        open(os.path.join(xdir, ".X11-unix", "X%d" % number), "w").close()

    # The next script's start clears up after the killed one.
    later = script("top = vyxtestshm.work_folder('later-')\nprint(top)\n"
                   "home = os.path.join(top, 'home')\nos.makedirs(home)\n"
                   "open('/dev/shm/vyxleftovers-d' + vyxtestshm.shared_memory_suffix(home), 'w').close()\n")
    check(later.returncode == 0, "the next script starts " + later.stderr)
    check(not os.path.exists(top), "the killed script's work folder is removed")
    check(not any(os.path.exists(p) for p in left_shm), "the shared memory of the HOMEs inside it is removed")
    later_top = later.stdout.strip()
    later_shm = "/dev/shm/vyxleftovers-d" + vyxtestshm.shared_memory_suffix(os.path.join(later_top, "home"))
    made_shm.append(later_shm)
    check(not os.path.exists(later_top) and not os.path.exists(later_shm),
          "the next script removes its own folder and its HOME's memory at exit")
    check(os.path.isdir(running) and os.path.exists(kept_shm), "a running script's folder and memory stay")
    check(not os.path.exists(old), "an old xvfb-run folder no process names is removed")
    check(os.path.isdir(fresh) and os.path.isdir(served), "a new xvfb-run folder and one a server names stay")
    vyxtestshm.sweep_leftovers(tmp, xdir)
    check(not os.path.exists(locks[4242]) and not os.path.exists(os.path.join(xdir, ".X11-unix", "X4242")),
          "a gone server's X lock and socket are removed")
    check(os.path.exists(locks[4243]) and os.path.exists(os.path.join(xdir, ".X11-unix", "X4243")),
          "a running server's X lock and socket stay")
    holder.communicate("")
    server.communicate(b"")
    check(not os.path.exists(running), "a script that ends removes its folder")

    # A program run in a work folder of its own.
    for leftover in os.listdir(tmp):
        vyxtestshm.shutil.rmtree(os.path.join(tmp, leftover))
    run = subprocess.run([sys.executable, os.path.join(HERE, "in_work_folder.py"), "gallery-", "sh", "-c",
                          'echo "$HOME:$TMPDIR:$XDG_RUNTIME_DIR"; touch "$HOME/h" "$TMPDIR/t" '
                          '"$XDG_RUNTIME_DIR/r"; exit 3'], env=env, capture_output=True, text=True, timeout=60)
    folders = run.stdout.strip().split(":")
    check(run.returncode == 3, f"the program's exit code is passed on ({run.returncode}) {run.stderr}")
    check(len(folders) == 3 and len(set(folders)) == 3 and all(f.startswith(tmp + "/gallery-") for f in folders),
          f"HOME, TMPDIR and XDG_RUNTIME_DIR are folders of its own ({folders})")
    check(os.listdir(tmp) == [], f"nothing is left behind ({os.listdir(tmp)})")

    # A program whose HOME got an agent of the simulated devices: a process
    # of its own session that names itself in the HOME's agent lock and, while
    # it runs, writes its HOME's shared memory again once that is removed.
    agent_body = ("import os, signal, sys, time\n"
                  "home = os.environ['HOME']\n"
                  "signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))\n"
                  "lock = os.path.join(home, %r)\n"
                  "os.makedirs(os.path.dirname(lock))\n"
                  "open(lock, 'w').write('%%d\\n' %% os.getpid())\n"
                  "print(os.getpid(), flush=True)\n"
                  "end = time.monotonic() + 60\n"
                  "while os.path.isdir(home) and time.monotonic() < end:\n"
                  "    time.sleep(0.005)\n"
                  "open(sys.argv[1], 'w').close()\n" % vyxtestshm.AGENT_LOCK)
    starter = ("import os, subprocess, sys\n"
               "agent = subprocess.Popen([sys.executable, '-c', sys.argv[1], sys.argv[2]], "
               "start_new_session=True, stdout=subprocess.PIPE, text=True)\n"
               "print(agent.stdout.readline().strip(), os.environ['HOME'], flush=True)\n")
    # What the agent writes once it saw its HOME go.
    agent_shm = "/dev/shm/vyxleftovers-e.vyxpid%d" % os.getpid()
    made_shm.append(agent_shm)
    run = subprocess.run([sys.executable, os.path.join(HERE, "in_work_folder.py"), "agent-", sys.executable, "-c",
                          starter, agent_body, agent_shm], env=env, capture_output=True, text=True, timeout=90)
    words = run.stdout.split()
    check(run.returncode == 0 and len(words) == 2, f"the program started its agent ({run.stdout} {run.stderr})")
    if len(words) == 2:
        agent_pid = int(words[0])
        ended = vyxtestshm.wait_for(lambda: vyxtestshm._ended(agent_pid), 60)
        check(ended, "the agent of the HOME has ended")
        check(not os.path.exists(agent_shm), "the agent wrote nothing after its HOME was removed")
        check(os.listdir(tmp) == [], f"nothing of its HOME is left ({os.listdir(tmp)})")
finally:
    for child in ("holder", "server"):
        if child in globals() and globals()[child].poll() is None:
            globals()[child].kill()
            globals()[child].wait()
    for path in made_shm:
        if os.path.exists(path):
            os.unlink(path)
    vyxtestshm.shutil.rmtree(base, ignore_errors=True)
finish()
