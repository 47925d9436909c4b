#!/usr/bin/env python3
"""Runs a program with a HOME, temporary folder and runtime folder of its own,
inside a work folder removed when it ends; what killed runs left behind is
removed first. Exits with the program's exit code.

usage: in_work_folder.py <folder name prefix> <program> [arguments...]"""
import os
import subprocess
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vyxtestshm import runtime_folder, work_folder  # noqa: E402

top = work_folder(sys.argv[1])
home, tmp = os.path.join(top, "home"), os.path.join(top, "tmp")
os.makedirs(home)
os.makedirs(tmp)
env = dict(os.environ, HOME=home, TMPDIR=tmp, XDG_RUNTIME_DIR=runtime_folder(top))
for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
    env.pop(name, None)
sys.exit(subprocess.run(sys.argv[2:], env=env).returncode)
