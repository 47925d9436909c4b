#!/usr/bin/env python3
"""Runs the suite's remover over a staged tree in a temporary folder, with
--dry-run and then for real, and compares `find` listings before and after:
only inventory entries go; a planted link's target and foreign files survive.
Under pkexec (PKEXEC_UID set) --root and VYX_SHARED_ROOT are ignored.

The remover works on the installation it runs from: it is run from a copy
staged in the tree's prefix, and the build tree's own one refuses.

usage: remover_check.py <pelm-uninstall-remover> <suite library folder> <helpers folder>"""
import os
import shutil
import subprocess
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, find, finish, work_folder  # noqa: E402

BUILT, LIBDIR, HELPERS = sys.argv[1:4]


def make(path, text="x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def run(*args, extra_env=None, remover=None):
    env = {k: v for k, v in os.environ.items() if k not in ("VYX_SHARED_ROOT", "PKEXEC_UID")}
    env.update(extra_env or {})
    return subprocess.run([remover or REMOVER, *args], capture_output=True, text=True, env=env)


def stage_remover():
    os.makedirs(os.path.dirname(REMOVER), exist_ok=True)
    shutil.copy(BUILT, REMOVER)


top = work_folder("pelm-remover-")
root = os.path.join(top, "root")
outside = os.path.join(top, "outside")
shared = root + "/var/lib/vyx"
lib = root + LIBDIR
# The remover of the staged installation, which goes with it, last.
REMOVER = root + HELPERS + "/pelm-uninstall-remover"
stage_remover()

# What the suite installed.
ours = [
    shared + "/QuickTime/libVidora.so",
    shared + "/QuickTime/libFelsk.so",
    shared + "/Applications/Lumaro",
    shared + "/Applications/Vyx Pelm Utilities",
    shared + "/Application Support/Vyx",
    shared + "/LaunchAgents/com.vyx.agent.plist",
    shared + "/usr/libexec/vyxpelmd",
    lib,
    shared + "/LaunchDaemons/com.vyx.link",
    os.path.dirname(REMOVER),
]
make(shared + "/QuickTime/libVidora.so")
make(shared + "/QuickTime/libFelsk.so")
make(shared + "/Applications/Lumaro/lumaro")
make(shared + "/Applications/Vyx Pelm Utilities/PelmTV")
make(shared + "/Application Support/Vyx/Firmware/a.bit")
make(shared + "/LaunchAgents/com.vyx.agent.plist")
make(shared + "/usr/libexec/vyxpelmd")
make(lib + "/libDNxHDCodec64.so")
# Lumaro's deck engine: what it writes in its folders goes, and a folder
# holding only that with it; other programs' entries there stay.
deck = shared + "/Application Support/Quenbar"
deck_ours = [deck + "/config.xml", deck + "/config.000.xml", deck + "/config.xml.bad", deck + "/debugout.log",
             shared + "/Users/Shared/Quenbar/inetpub/debugout.log"]
for path in deck_ours:
    make(path)
ours += deck_ours
# Foreign files beside ours, an empty folder the suite would remove when full,
# listed-only entries, and the user's own files (not the administrator's).
foreign = [
    shared + "/QuickTime/OtherMaker.so",
    shared + "/Applications/OtherApp/app",
    shared + "/LaunchAgents/org.other.plist",
    shared + "/Receipts/com.vyx.pkg.fcp.pkg",
    shared + "/Application Support/Other/keep",
    deck + "/other.xml",
    deck + "/OtherDeck/deck.cfg",
    shared + "/Users/Shared/Quenbar/inetpub/index.html",
    shared + "/Users/Shared/Quenbar/Media/clip.mov",
]
for path in foreign:
    make(path)
os.makedirs(shared + "/Applications/Vyx Utilities")
make(root + "/home/user/.config/Vyx/Dialvo.conf")
# Links planted in the group-writable shared root: one inside a folder that
# goes, one bearing the suite's name, one standing for a whole folder.
make(outside + "/target.txt", "keep")
make(outside + "/dir/VyxPelm Action.action", "keep")
make(outside + "/dir/com.vyx.inner", "keep")
os.symlink(outside + "/target.txt", shared + "/Application Support/Vyx/link")
os.makedirs(shared + "/LaunchDaemons")
os.symlink(outside + "/dir", shared + "/LaunchDaemons/com.vyx.link")
os.symlink(outside + "/dir", shared + "/Automator")

before = find(top)

# The remover of no installation (the build tree's) refuses in words.
built = run("--dry-run", "--root", root, remover=BUILT)
check(built.returncode == 2 and "does not run from an installation" in built.stderr,
      f"the build tree's remover refuses: {built.returncode} {built.stderr!r}")
check(find(top) == before, "its refusal removes nothing")

# Usage errors: the remover takes no paths.
for args in ([shared], ["--root"], ["--root", "relative/path"], ["--force"]):
    check(run(*args).returncode == 2, f"usage error for {args}")
check(find(top) == before, "usage errors remove nothing")

dry = run("--dry-run", "--root", root)
check(dry.returncode == 0, f"dry run exit {dry.returncode}: {dry.stderr}")
check(find(top) == before, "a dry run removes nothing")
listed = {line.split("\t")[1] for line in dry.stdout.splitlines() if line.startswith("would remove\t")}
check(set(ours) <= listed, f"dry run lists the inventory: missing {sorted(set(ours) - listed)}")
check(all(p.startswith(root + "/") for p in listed), "dry run stays below --root")

# VYX_SHARED_ROOT inside --root is taken as it stands; any other is joined
# below --root (never the live folder it names).
inside = run("--dry-run", "--root", root, extra_env={"VYX_SHARED_ROOT": shared})
check(inside.returncode == 0 and inside.stdout == dry.stdout,
      f"a shared root inside --root finds the same: {inside.returncode} {inside.stdout!r}")
elsewhere = top + "/elsewhere"
make(elsewhere + "/QuickTime/libVidora.so")
before = find(top)
joined = run("--dry-run", "--root", root, extra_env={"VYX_SHARED_ROOT": elsewhere})
check(joined.returncode == 0, f"dry run with a shared root elsewhere exit {joined.returncode}")
check(not any(elsewhere + "/" in line.split("\t")[1] and not line.split("\t")[1].startswith(root + "/")
              for line in joined.stdout.splitlines()), "a shared root outside --root is looked for below it")
check(find(top) == before, "those dry runs remove nothing")

# Under pkexec --root and VYX_SHARED_ROOT are ignored (a dry run: the real
# system folders are only read).
priv = run("--dry-run", "--root", root, extra_env={"PKEXEC_UID": "1000", "VYX_SHARED_ROOT": shared})
check(priv.returncode in (0, 1), f"dry run under pkexec exit {priv.returncode}")
own = root + os.path.dirname(os.path.dirname(HELPERS)) + "/"  # its own installation's prefix
check(not any(top in line and own not in line for line in priv.stdout.splitlines()),
      "under pkexec nothing below --root is touched but the remover's own installation")
check("ignored" in priv.stderr, "under pkexec --root is said to be ignored")
check(find(top) == before, "the pkexec dry run removes nothing")

real = run("--root", root)
check(real.returncode == 0, f"removal exit {real.returncode}" + (f": {real.stdout} {real.stderr}" if real.returncode else ""))
after = find(top)
gone = before - after


def below(path):
    return {p for p in before if p == path or p.startswith(path + "/")}


expected_gone = set().union(*(below(p) for p in ours))
# The link inside the removed folder and the named link go as links; their
# targets stay.
expected_gone.discard(outside)
check(gone == expected_gone, f"only inventory entries go: unexpected {sorted(gone - expected_gone)}, "
                             f"left {sorted(expected_gone - gone)}")
for path in foreign + [outside + "/target.txt", outside + "/dir/VyxPelm Action.action",
                       outside + "/dir/com.vyx.inner", shared + "/Automator",
                       shared + "/Applications/Vyx Utilities", root + "/home/user/.config/Vyx/Dialvo.conf"]:
    check(path in after, "survives: " + path)
removed = {line.split("\t")[1] for line in real.stdout.splitlines() if line.startswith("removed\t")}
check(removed == gone, "each removed item is reported")

stage_remover()
again = run("--root", root)
again_removed = [line.split("\t")[1] for line in again.stdout.splitlines() if line.startswith("removed\t")]
check(again.returncode == 0 and all(p == REMOVER or p == os.path.dirname(REMOVER) for p in again_removed)
      and all(line.startswith(("kept\t", "removed\t")) for line in again.stdout.splitlines()),
      f"a second run finds nothing to remove but its own copy: {again.stdout!r}")

# Two installations staged side by side, the default one and another prefix:
# each one's remover lists its own entries and none of the other's.
two = top + "/two"
installs = {HELPERS: None, "/opt/vyx/libexec/vyx": None}
for helpers in installs:
    prefix_folder = two + os.path.dirname(os.path.dirname(helpers))
    make(prefix_folder + "/bin/PelmUninstaller")
    os.makedirs(two + helpers, exist_ok=True)
    shutil.copy(BUILT, two + helpers + "/pelm-uninstall-remover")
    installs[helpers] = prefix_folder
for helpers, prefix_folder in installs.items():
    listing = run("--dry-run", "--root", two, remover=two + helpers + "/pelm-uninstall-remover")
    named = [line.split("\t")[1] for line in listing.stdout.splitlines() if line.startswith("would remove\t")]
    check(listing.returncode == 0, f"dry run of {helpers}: {listing.returncode} {listing.stderr!r}")
    check(prefix_folder + "/bin/PelmUninstaller" in named and two + helpers + "/pelm-uninstall-remover" in named,
          f"{helpers}'s remover lists its own installation: {named}")
    others = [p for p in installs.values() if p != prefix_folder]
    check(not any(p.startswith(o + "/") for p in named for o in others),
          f"{helpers}'s remover lists nothing of the other installation: {named}")

finish()
