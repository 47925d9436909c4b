#!/usr/bin/env python3
"""Runs a small test program on the suite's test main as a whole, as a CI
runner does: its XML report holds every case with the failures of earlier
ones, its shards split the cases between them, and ctest shows a skipped
case as skipped (every registered gtest case carries the skip pattern).

usage: testmain_check.py <testmain_sample> <build folder> <ctest>"""
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vyxtestshm import check, finish, work_folder  # noqa: E402

SAMPLE, BUILD, CTEST = sys.argv[1:4]
# The sample's cases; DISABLED_ ones are not run.
CASES = {"First.One", "First.Two", "First.FailsWhenAsked", "First.Three", "Second.CrashesWhenAsked",
         "Second.Skips", "Second.Four", "Numbers/Third.Even/0", "Numbers/Third.Even/1", "Numbers/Third.Even/2"}
top = work_folder("testmain-check-")
base_env = {k: v for k, v in os.environ.items() if not k.startswith("GTEST_")}


def run(args, faults=False, **extra_env):
    env = dict(base_env, TMPDIR=top, **extra_env)
    if faults:
        env["VYX_SAMPLE_FAULTS"] = "1"
    return subprocess.run([SAMPLE] + args, env=env, cwd=top, capture_output=True, text=True, timeout=60)


def cases(report):
    """Per case its outcome: 'passed', 'failed' or 'skipped'; and the suites' own counts."""
    root = ET.parse(report).getroot()
    found, counts = {}, []
    for suite in root.iter("testsuite"):
        counts.append((suite.get("name"), int(suite.get("tests", -1)), len(suite.findall("testcase")),
                       int(suite.get("failures", -1)), len(suite.findall("testcase/failure"))))
        for case in suite.findall("testcase"):
            outcome = "passed"
            if case.find("failure") is not None:
                outcome = "failed"
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                outcome = "skipped"
            found[suite.get("name") + "." + case.get("name")] = outcome
    return root, found, counts


# --- the XML report, in each form of the flag --------------------------------------------
def expected(faults):
    want = {name: "passed" for name in CASES}
    want["Second.Skips"] = "skipped"
    if faults:
        want["First.FailsWhenAsked"] = want["Second.CrashesWhenAsked"] = "failed"
    return want


forms = [("xml:<file>", ["--gtest_output=xml:" + os.path.join(top, "a", "report.xml")], {},
          os.path.join(top, "a", "report.xml")),
         ("xml:<folder>/", ["--gtest_output=xml:" + os.path.join(top, "b") + "/"], {},
          os.path.join(top, "b", os.path.basename(SAMPLE) + ".xml")),
         ("GTEST_OUTPUT=xml", [], {"GTEST_OUTPUT": "xml"}, os.path.join(top, "test_detail.xml"))]
for what, args, env, report in forms:
    for faults in (True, False):
        label = f"{what}{' with failures' if faults else ''}"
        done = run(args, faults, **env)
        check(done.returncode == (1 if faults else 0), f"{label}: exit code {done.returncode}")
        if not check(os.path.exists(report), f"{label}: the report is written at {report}"):
            continue
        root, found, counts = cases(report)
        check(found == expected(faults), f"{label}: every case with its outcome ({found})")
        check(int(root.get("tests", -1)) == len(CASES), f"{label}: the report counts {root.get('tests')} tests")
        failures = 2 if faults else 0
        check(int(root.get("failures", -1)) == failures, f"{label}: the report counts {root.get('failures')} failures")
        check(all(t == n and f == nf for _, t, n, f, nf in counts), f"{label}: each suite counts its cases {counts}")
        os.unlink(report)
# The summary counts a skipped case as skipped, not passed.
done = run([])
summary = done.stdout[done.stdout.rfind("[==========]"):]
check(summary.splitlines()[1:] == ["[  PASSED  ] 9 tests.", "[  SKIPPED ] 1 test, listed below:",
                                   "[  SKIPPED ] Second.Skips"], f"the summary tells the skipped case: {summary!r}")
# The crash is told in the report.
run(forms[0][1], True)
crash = ET.parse(forms[0][3]).getroot().find(".//testcase[@name='CrashesWhenAsked']/failure")
check(crash is not None and "signal 6" in crash.get("message", ""), "a crashed case's failure names its signal")

# --- shards --------------------------------------------------------------------------------
for total in (1, 2, 3, 4):
    seen = []
    for index in range(total):
        report = os.path.join(top, f"shard-{total}-{index}.xml")
        done = run(["--gtest_output=xml:" + report], GTEST_TOTAL_SHARDS=str(total), GTEST_SHARD_INDEX=str(index))
        _, found, _ = cases(report) if os.path.exists(report) else (None, {}, None)
        mine = sorted(found)
        ran = sorted(re.findall(r"^\[       OK \] (\S+)|^\[  SKIPPED \] (\S+) \(", done.stdout, re.M))
        ran = sorted(a or b for a, b in ran)
        # The last counts are the program's own, after its children's.
        passed = re.findall(r"^\[  PASSED  \] (\d+) tests?\.$", done.stdout, re.M)
        skips = [name for name in mine if found[name] == "skipped"]
        said = re.findall(r"^\[  SKIPPED \] (\d+) tests?, listed below:$", done.stdout, re.M)
        check(done.returncode == 0 and mine == ran and passed and int(passed[-1]) == len(mine) - len(skips) and
              (said[-1:] == [str(len(skips))] if skips else not said),
              f"shard {index} of {total}: runs and reports the same {len(mine)} cases ({ran}), "
              f"{len(skips)} of them skipped")
        seen += mine
    sizes_ok = len(seen) == len(CASES)
    check(sizes_ok and set(seen) == CASES, f"{total} shards: every case in exactly one shard ({sorted(seen)})")
for total, index in (("3", "3"), ("0", "0"), ("3", "-1"), ("x", "0")):
    done = run([], GTEST_TOTAL_SHARDS=total, GTEST_SHARD_INDEX=index)
    check(done.returncode != 0 and "Invalid environment variables" in done.stderr,
          f"shard {index} of {total} is refused")

# --- the skip pattern ----------------------------------------------------------------------
# ctest lists the build's tests from a copy of its test files (ctest writes
# its log beside the files it reads; the tests' own files are read in place).
listed = os.path.join(top, "listed")
for folder, subfolders, files in os.walk(BUILD):
    subfolders[:] = [d for d in subfolders if d not in ("CMakeFiles", "Testing")]
    if "CTestTestfile.cmake" in files:
        copy = os.path.join(listed, os.path.relpath(folder, BUILD))
        os.makedirs(copy, exist_ok=True)
        shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), copy)
listing = subprocess.run([CTEST, "--test-dir", listed, "--show-only=json-v1"], capture_output=True, text=True,
                         timeout=120)
registered = json.loads(listing.stdout)["tests"] if listing.returncode == 0 else []
gtests = [t for t in registered if any(a.startswith("--gtest_filter=") for a in t.get("command", []))]
check(len(gtests) > 100, f"ctest lists the gtest cases ({len(gtests)})")


def skip_pattern(test):
    for p in test.get("properties", []):
        if p["name"] == "SKIP_REGULAR_EXPRESSION":
            return p["value"]
    return None


missing = sorted(t["name"] for t in gtests if not skip_pattern(t))
check(not missing, f"every gtest case carries the skip pattern (not: {missing})")
if gtests and skip_pattern(gtests[0]):
    # The pattern as registered, on the sample's cases under ctest of its own.
    scratch = os.path.join(top, "ctest")
    os.makedirs(scratch)
    patterns = "[==[" + ";".join(skip_pattern(gtests[0])) + "]==]"
    with open(os.path.join(scratch, "CTestTestfile.cmake"), "w") as f:
        for name, case, env in (("skips", "Second.Skips", ""), ("passes", "First.One", ""),
                                ("fails", "First.FailsWhenAsked", "VYX_SAMPLE_FAULTS=1")):
            f.write(f"add_test(sample.{name} [==[{SAMPLE}]==] --gtest_filter={case})\n")
            f.write(f"set_tests_properties(sample.{name} PROPERTIES SKIP_REGULAR_EXPRESSION {patterns}"
                    f" ENVIRONMENT [==[{';'.join(filter(None, ['TMPDIR=' + top, env]))}]==])\n")
    done = subprocess.run([CTEST, "--test-dir", scratch], capture_output=True, text=True, timeout=120,
                          env=base_env)
    outcome = dict(re.findall(r"Test +#\d+: sample\.(\w+) \.+ *\**(\w+)", done.stdout))
    check(outcome == {"skips": "Skipped", "passes": "Passed", "fails": "Failed"},
          f"ctest shows the skipped case as skipped, the others as they ended ({outcome})\n{done.stdout}")

finish()
