#!/usr/bin/env python3
"""Starts a program of the suite under a virtual X server with a FIFO, a
link to /dev/zero and a 10 GB sparse file in turn in place of its settings
file (~/.config/Vyx/<name>.conf): each time its window comes up (or, for
the pattern "-", it ends with code 0), the thing is kept as <name>.conf.bad
and a line in its output names both. "{home}" in an argument stands for the
program's HOME.

usage: settings_file_start.py <name> <window title pattern|-> <program> [args...]
Runs inside xvfb-run (DISPLAY set)."""
import os
import stat
import subprocess
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vyxtestshm import check, finish, remove_work, runtime_folder, shown_windows, wait_for, work_folder  # noqa: E402

NAME, TITLE, PROGRAM = sys.argv[1:4]
ARGS = sys.argv[4:]


def make_fifo(path):
    os.mkfifo(path)


def make_zero_link(path):
    os.symlink("/dev/zero", path)


def make_sparse(path):
    with open(path, "wb") as f:
        f.truncate(10 << 30)


CASES = [("a FIFO", make_fifo, stat.S_ISFIFO), ("a link to /dev/zero", make_zero_link, stat.S_ISLNK),
         ("a sparse file of 10 GB", make_sparse, stat.S_ISREG)]

for what, make, kind in CASES:
    home = work_folder("settings-start-")
    config = os.path.join(home, ".config", "Vyx")
    os.makedirs(config)
    path = os.path.join(config, NAME + ".conf")
    make(path)
    env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=os.path.join(home, "shared"),
               XDG_RUNTIME_DIR=runtime_folder(home), VYX_SIM_AGENT="0",
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    env.pop("QT_QPA_PLATFORM", None)
    log_path = os.path.join(home, "program.log")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([PROGRAM, *[a.replace("{home}", home) for a in ARGS]], env=env, stdout=log,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    try:
        if TITLE == "-":
            shown = wait_for(lambda: proc.poll() == 0, 120)
        else:
            shown = wait_for(lambda: proc.poll() is None and shown_windows(env, TITLE), 120)
    finally:
        proc.kill()
        proc.wait()
    text = open(log_path, errors="replace").read()
    check(bool(shown), f"{what}: the start goes on")
    aside = path + ".bad"
    left = os.lstat(path) if os.path.lexists(path) else None
    check(left is None or (stat.S_ISREG(left.st_mode) and left.st_size < 1 << 20),
          f"{what}: no such thing is left at the settings file")
    check(os.path.lexists(aside) and kind(os.lstat(aside).st_mode), f"{what}: kept as {aside}")
    if kind == stat.S_ISREG and os.path.lexists(aside):
        check(os.lstat(aside).st_size == 10 << 30, f"{what}: the kept file is whole")
    check(f'"{path}"' in text and f'"{aside}"' in text, f"{what}: a line names the file and where it was kept")
    if not shown or f'"{aside}"' not in text:
        print(text[-2000:], flush=True)
    remove_work(home)

finish()
