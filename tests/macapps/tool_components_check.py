#!/usr/bin/env python3
"""Each tool that loads the suite's components from their folders has them
among its build inputs, so that building the tool by name builds them.

usage: tool_components_check.py <ninja> <build folder> <tool>... -- <component>..."""
import os
import subprocess
import sys

ninja, build = sys.argv[1:3]
rest = sys.argv[3:]
tools, components = rest[:rest.index("--")], rest[rest.index("--") + 1:]
failures = []
for tool in tools:
    target = os.path.relpath(tool, build)
    run = subprocess.run([ninja, "-C", build, "-t", "inputs", target], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append(f"{target}: ninja -t inputs failed: {run.stderr.strip()}")
        continue
    inputs = set(run.stdout.split())
    for component in components:
        name = os.path.relpath(component, build)
        if name not in inputs:
            failures.append(f"{target} is built without {name}")
for line in failures:
    print("FAIL:", line)
sys.exit(1 if failures else 0)
