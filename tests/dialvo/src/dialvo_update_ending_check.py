#!/usr/bin/env python3
"""A firmware update of sim0 in dialvo, on an X server of the script's own
(Xvfb), and what ends the session around it:

  display  the X server ends while the flash is part written, as a desktop
           logout ends it before the session's programs get SIGHUP;
  signal   SIGTERM outside an update closes the window (its pane and place
           are kept in Dialvo.conf) and ends dialvo by that signal; SIGTERM
           during an update waits for its end, then does the same.

The update is the one the start offers again ("Update Again") after a run
cut short (the driver's programming state left at "programming"), taken
with the keyboard. After each update the flash file must equal the bit file,
the flash be write-protected (zkr4sim flash) and no mark of the update be left.

usage: dialvo_update_ending_check.py display|signal <dialvo> <zkr4sim> <artifact folder>"""
import configparser
import os
import re
import select
import signal
import subprocess
import sys
import time
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import check, end, finish, kill_left, runtime_folder, shown_windows, wait_for, work_folder  # noqa: E402

MODE, DIALVO, ZKR4SIM, ARTIFACTS = sys.argv[1:5]
os.makedirs(ARTIFACTS, exist_ok=True)
home = work_folder("dialvo-ending-")
shared = os.path.join(home, "shared")
env = dict(os.environ, HOME=home, VYX_SHARED_ROOT=shared, XDG_RUNTIME_DIR=runtime_folder(home),
           QT_QPA_PLATFORM="xcb")
env.pop("DISPLAY", None)

PROGRESS_MAX, PROGRESS_VALUE, PROGRESS_STATE = 10368, 10369, 10370
FIRMWARE = os.path.join(shared, "Application Support", "Vyx", "Firmware")
BITFILE = os.path.join(FIRMWARE, "TULQ_XT_4K.bit")
MARKS = os.path.join(home, ".local", "share", "Vyx", "Firmware Updates")
CONF = os.path.join(home, ".config", "Vyx", "Dialvo.conf")
PANE_FORMAT = (30, 31)  # the second row of the pane list
log_path = os.path.join(ARTIFACTS, "dialvo-update-ending-%s.log" % MODE)
log = open(log_path, "wb")


def run(*args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True)


def field(text):
    data = text.encode() + b"\0"
    return len(data).to_bytes(2, "big") + data


def write_bitfile(path, length):
    """A Tulq4K bit file: the header the SDK's reader parses, dummy words and
    the sync word, then pseudo-random configuration data."""
    header = bytes([0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01])
    header += b"a" + field("TULQ_XT_4K;UserID=0XFFFFFFFF") + b"b" + field("7k325tffg900")
    header += b"c" + field("2027/02/03") + b"d" + field("10:20:30") + b"e" + length.to_bytes(4, "big")
    data = bytearray(b"\xff" * 68 + b"\xaa\x99\x55\x66")
    x = 12345
    while len(data) < length:
        x = (x * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        data += x.to_bytes(8, "little")
    with open(path, "wb") as f:
        f.write(header + bytes(data[:length]))


def install_bitfile():
    """The bit file the updates install. It is newer than sim0's firmware, so
    a window open meanwhile shows "Firmware Update Needed" after the device
    notification of its start."""
    write_bitfile(BITFILE, 3 << 20)
    os.chmod(BITFILE, 0o644)


def register(reg):
    m = re.match(r"\d+: 0x([0-9a-fA-F]+)", run(ZKR4SIM, "read", "sim0", str(reg)).stdout)
    return int(m.group(1), 16) if m else None


def flash_status():
    m = re.search(r"status (0x[0-9a-f]+)", run(ZKR4SIM, "flash", "sim0").stdout)
    return int(m.group(1), 16) if m else None


def flash_holds_the_file():
    path = re.search(r"flash: (.*)", run(ZKR4SIM, "flash", "sim0").stdout).group(1).strip()
    with open(BITFILE, "rb") as f:
        want = f.read()
    with open(path, "rb") as f:
        return f.read(len(want)) == want


def marks():
    return sorted(os.listdir(MARKS)) if os.path.isdir(MARKS) else []


def start_display():
    """An Xvfb of the script's own on a display number from the process id
    (parallel runs rarely meet), the next one when it is taken."""
    for attempt in range(40):
        number = 100 + (os.getpid() + 17 * attempt) % 800
        reader, writer = os.pipe()
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24", "-noreset", "-nolisten", "tcp",
                                   "-displayfd", str(writer)], pass_fds=(writer,), cwd=home,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        # The number comes with a newline once the server takes connections.
        told = b""
        deadline = time.monotonic() + 60
        while not told.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([reader], [], [], max(0.0, deadline - time.monotonic()))
            part = os.read(reader, 32) if ready else b""
            if not part:
                break
            told += part
        os.close(reader)
        if told.endswith(b"\n"):
            env["DISPLAY"] = ":" + told.decode().strip()
            return server
        end(server, 30)
    return None


def press_return(title):
    """Return in the box of that title, as a user takes its default button."""
    found = wait_for(lambda: shown_windows(env, "^%s$" % re.escape(title)), 60)
    if not check(bool(found), "the box \"%s\" shows" % title):
        return False
    box = next(iter(found.values()))

    # A key that comes before the box takes input is lost: while the same
    # box still shows, the user presses it again.
    def answered():
        if box not in shown_windows(env, "^%s$" % re.escape(title)).values():
            return True
        run("xdotool", "windowfocus", "--sync", str(int(box, 16)))
        run("xdotool", "key", "Return")
        return wait_for(lambda: box not in shown_windows(env, "^%s$" % re.escape(title)).values(), 5)
    if wait_for(answered, 60, 0):
        return True
    print(run("xwininfo", "-root", "-tree").stdout)
    run("import", "-window", "root", os.path.join(ARTIFACTS, "dialvo-update-ending-%s-box.png" % MODE))
    return False


def programming_half_way():
    maximum, value, state = register(PROGRESS_MAX), register(PROGRESS_VALUE), register(PROGRESS_STATE)
    return state == 3 and maximum and value and value > maximum * 0.6 and value < maximum


def start_update():
    """Dialvo on a run cut short: "Update Again", then "Continue"; true once
    the programming is half way."""
    run(ZKR4SIM, "write", "sim0", str(PROGRESS_STATE), "3")
    app = subprocess.Popen([DIALVO], env=env, stdout=log, stderr=subprocess.STDOUT)
    ok = press_return("Firmware Update Interrupted") and press_return("Install Firmware")
    ok = check(ok and bool(wait_for(programming_half_way, 120, 0.02)), "the update is programming the flash")
    return app, ok


def check_update_whole(what):
    check(flash_holds_the_file(), what + ": the flash holds the whole bit file")
    status = flash_status()
    check(status == 0x9C, what + ": the flash is write-protected and locked (status %s)" % status)
    check(register(PROGRESS_STATE) == 5, what + ": the programming state is done")
    check(marks() == [], what + ": no mark of the update is left (%s)" % marks())


def pane_list(wid):
    """The top rows of the window's pane list as pixels, or None while the
    server redraws it: only a choice of pane changes them."""
    out = subprocess.run(["import", "-window", wid, "-crop", "100x60+0+0", "rgb:-"], env=env, capture_output=True)
    return out.stdout if out.returncode == 0 else None


def ended(app, seconds):
    try:
        return app.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        return None


def log_text():
    log.flush()
    with open(log_path, "rb") as f:
        return f.read().decode(errors="replace")


run(ZKR4SIM, "reset")
run(ZKR4SIM, "remove", "sim1")
# The firmware folder as an installation makes it: nobody else may write it.
os.makedirs(FIRMWARE, exist_ok=True)
for folder in (shared, os.path.dirname(os.path.dirname(FIRMWARE)), os.path.dirname(FIRMWARE), FIRMWARE):
    os.chmod(folder, 0o755)


server = app = None
try:
    if MODE == "display":
        server = start_display()
        if check(server is not None, "an X server runs"):
            install_bitfile()
            app, ok = start_update()
            if ok:
                server.terminate()
                server.wait()
                code = ended(app, 600)
                check(code is not None, "dialvo ends once the update has (exit status %s)" % code)
                text = log_text()
                broke = text.find("X11 connection broke")
                done = text.find("Firmware update completed")
                check(0 <= broke < done, "the display went before the update was done")
                check_update_whole("display gone")
    else:
        # Outside an update: the window closes as by the user and keeps its
        # pane. No bit file yet, so no box comes over the window.
        server = start_display()
        app = subprocess.Popen([DIALVO], env=env, stdout=log, stderr=subprocess.STDOUT)
        found = wait_for(lambda: shown_windows(env, "Vyx Dialvo"), 60)
        if check(bool(found), "dialvo opens its window"):
            wid = next(iter(found.values()))
            # Drawn and holding still before the click.
            last = [None]

            def settled():
                now = pane_list(wid)
                same = now is not None and now == last[0] and len(set(now)) > 1
                last[0] = now
                return now if same else None
            before = wait_for(settled, 60, 0.2)

            # A click while the start-up check still holds the pane list is
            # not taken: the user clicks again.
            def chosen():
                now = shown_windows(env, "Vyx Dialvo")
                if wid not in now.values():
                    return None
                run("xdotool", "mousemove", "--window", str(int(wid, 16)), str(PANE_FORMAT[0]),
                    str(PANE_FORMAT[1]), "click", "1")
                return wait_for(lambda: pane_list(wid) not in (None, before), 5)
            if not check(bool(wait_for(chosen, 60, 0.2)), "a click chooses the Format pane"):
                # What the display showed, for the log and the artifacts.
                print(run("xwininfo", "-root", "-tree").stdout)
                run("import", "-window", "root", os.path.join(ARTIFACTS, "dialvo-update-ending-click.png"))
            app.send_signal(signal.SIGTERM)
            code = ended(app, 60)
            check(code == -signal.SIGTERM, "SIGTERM ends dialvo by that signal (%s)" % code)
            conf = configparser.ConfigParser(interpolation=None)
            conf.read(CONF)
            check(conf.has_option("General", "currentTabIndex") and conf.has_option("General", "position"),
                  "Dialvo.conf keeps the window's pane and place")
            check(conf.get("General", "currentTabIndex", fallback=None) == "1", "the pane chosen, Format (%s)"
                  % conf.get("General", "currentTabIndex", fallback=None))
        # During an update: the update ends first.
        if os.path.exists(CONF):
            os.remove(CONF)
        install_bitfile()
        app, ok = start_update()
        if ok:
            app.send_signal(signal.SIGTERM)
            code = ended(app, 600)
            check(code == -signal.SIGTERM, "SIGTERM during the update ends dialvo by it at the end (%s)" % code)
            check("Firmware update completed" in log_text(), "the update completed first")
            check(os.path.isfile(CONF), "Dialvo.conf is written after the update")
            check_update_whole("SIGTERM")
finally:
    if app is not None:
        kill_left([app])
    if server is not None:
        # By SIGTERM, as xvfb-run ends its own: a killed server leaves its socket.
        end(server, 30)
        check(not os.path.exists("/tmp/.X11-unix/X" + env["DISPLAY"].lstrip(":")),
              "the X server left no socket in /tmp/.X11-unix")
    log.close()
    run(ZKR4SIM, "agent", "stop")
    run(ZKR4SIM, "remove", "sim0")
finish()
