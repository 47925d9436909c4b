"""What the test scripts that start programs with HOMEs of their own share:
their checks and how they end, a work folder removed with the simulated
devices' shared memory (named for the HOME) however the script ends, and the
removal of what earlier runs killed before their own clean-up left behind."""
import atexit
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

failures = []


def check(ok, what):
    """Prints the check's outcome; a failed one is kept for finish()."""
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def finish():
    """Ends the script: exit code 1 when a check failed."""
    print("FAILED: " + ", ".join(failures) if failures else "all checks passed", flush=True)
    sys.exit(1 if failures else 0)


def find(root):
    """Every path below root."""
    out = subprocess.run(["find", root, "-mindepth", "1"], capture_output=True, text=True, check=True).stdout
    return set(out.splitlines())


def wait_for(predicate, seconds, step=0.1):
    """The first true value predicate() gives within seconds (asked every
    step seconds), else its value at the end."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def shown_windows(env, pattern):
    """The top-level windows of the X display in env whose title matches
    pattern and that are mapped: title -> window id. A window that is only
    created has its title already, but no picture to grab."""
    out = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True).stdout
    found = {}
    for m in re.finditer(r'^\s+(0x[0-9a-f]+) "([^"]*)"', out, re.M):
        if re.search(pattern, m.group(2)):
            state = subprocess.run(["xwininfo", "-id", m.group(1)], env=env, capture_output=True, text=True).stdout
            if "Map State: IsViewable" in state:
                found[m.group(2)] = m.group(1)
    return found


def image_size(path):
    """An image's (width, height), through ImageMagick."""
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split())


def image_pixels(path, x=0, y=0, w=None, h=None):
    """RGB triples of an image, or of the w x h region at x, y, through ImageMagick."""
    crop = [] if w is None else ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
    out = subprocess.run(["convert", path, *crop, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return [tuple(out[i:i + 3]) for i in range(0, len(out), 3)]


def free_port():
    """A loopback TCP port no one listens on just now, outside the range the
    kernel hands out for port 0 and outgoing connections, so no other test's
    server or client is given it before the caller's program listens."""
    low, high = 32768, 60999
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(v) for v in f.read().split()[:2])
    except (OSError, ValueError):
        pass
    first, last = (10000, low - 1) if low > 11024 else (high + 1, 65535)
    pick = random.SystemRandom()
    for _ in range(200):
        port = pick.randint(first, last)
        with socket.socket() as s:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                s.bind(("127.0.0.1", port))
                s.listen(1)
            except OSError:
                continue
            return port
    raise RuntimeError("no free loopback port below or above the kernel's range")


def end(proc, seconds=10):
    """Ends proc by SIGTERM, which lets it remove what it made (an X server its
    socket), and kills it only when it has not ended within seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def kill_left(procs):
    """Kills and reaps each process of procs still running."""
    for proc in procs:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def get_at_once(port, path, deadline, alive=lambda: True):
    """Sends GET path to the loopback port as soon as it takes connections
    (while alive() holds); the reply as far as it came, or None when no
    connection was made by the deadline."""
    while time.monotonic() < deadline and alive():
        try:
            conn = socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            time.sleep(0.005)
            continue
        with conn:
            conn.sendall(f"GET {path} HTTP/1.0\r\n\r\n".encode())
            conn.settimeout(max(1.0, deadline - time.monotonic()))
            reply = b""
            try:
                while True:
                    data = conn.recv(4096)
                    if not data:
                        break
                    reply += data
            except OSError:
                pass
            return reply
    return None


def first_device_serial(sim, env):
    """The serial number of simulated device 0, from the device tool's list."""
    out = subprocess.run([sim, "list"], env=env, capture_output=True, text=True).stdout
    for line in out.splitlines():
        m = re.match(r"\s*0\s+(\S+)", line)
        if m:
            return m.group(1)
    return None


def shared_memory_suffix(home):
    """The ending of the shared-memory names of a HOME (FNV-1a of the path)."""
    digest = 1469598103934665603
    for c in home.encode():
        digest = ((digest ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return ".%u.%08x" % (os.getuid(), digest & 0xFFFFFFFF)


def remove_shared_memory(*homes):
    """Removes the shared memory named for each HOME."""
    suffixes = tuple(shared_memory_suffix(home) for home in homes)
    if not suffixes:
        return
    for name in os.listdir("/dev/shm"):
        if name.endswith(suffixes):
            try:
                os.unlink(os.path.join("/dev/shm", name))
            except OSError:
                pass


# Where a HOME's every-frame agent of the simulated devices names itself.
AGENT_LOCK = os.path.join(".local", "share", "Vyx", "Simulator", "agent.lock")
# How long an agent asked to stop may take before it is killed.
AGENT_STOP_SECONDS = 30


def _ended(pid):
    """Whether the process is gone (or only a zombie)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (OSError, IndexError):
        return True


def stop_agents(top):
    """Stops the simulated devices' agent of every HOME inside top, and waits
    until it has ended: an agent still running writes its devices' shared
    memory again after it is removed."""
    agents = []
    for folder, _, files in os.walk(top):
        lock = os.path.join(folder, AGENT_LOCK)
        try:
            with open(lock) as f:
                pid = int(f.read().strip() or 0)
            with open("/proc/%d/environ" % pid, "rb") as f:
                named = b"\0HOME=" + folder.encode() + b"\0" in b"\0" + f.read()
        except (OSError, ValueError):
            continue
        if pid > 0 and named and _ours(lock):
            agents.append(pid)
    for sig, seconds in ((signal.SIGTERM, AGENT_STOP_SECONDS), (signal.SIGKILL, 10)):
        for pid in agents:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        end = time.monotonic() + seconds
        while time.monotonic() < end and not all(map(_ended, agents)):
            time.sleep(0.02)
        agents = [pid for pid in agents if not _ended(pid)]
        if not agents:
            break


def remove_work(top):
    """Removes the folder top and the shared memory of every HOME inside it
    (of every folder in it), once the agents of those HOMEs have stopped."""
    stop_agents(top)
    remove_shared_memory(*(folder for folder, _, _ in os.walk(top)))
    shutil.rmtree(top, ignore_errors=True)


# A work folder's name ends in the process id of the script that made it.
OWNER = re.compile(r"\.vyxpid(\d+)$")
# How old an unused xvfb-run folder must be to count as left behind: younger,
# its xvfb-run may not have started the X server yet.
XVFB_FOLDER_AGE = 120


def work_folder(prefix):
    """A new folder in the temporary folder for this script, removed at exit
    with the shared memory of the HOMEs inside it (remove_work). First
    removes what killed runs left behind (sweep_leftovers)."""
    sweep_leftovers()
    top = tempfile.mkdtemp(prefix=prefix, suffix=".vyxpid%d" % os.getpid())
    atexit.register(remove_work, top)
    return top


def runtime_folder(top):
    """A runtime folder inside top for the Qt programs a script starts."""
    path = os.path.join(top, "runtime")
    os.makedirs(path, mode=0o700, exist_ok=True)
    return path


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def _ours(path):
    try:
        return os.lstat(path).st_uid == os.getuid()
    except OSError:
        return False


def _named_by_processes():
    """The command lines and environments of the running processes."""
    texts = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        for part in ("cmdline", "environ"):
            try:
                with open("/proc/%s/%s" % (pid, part), "rb") as f:
                    texts.append(f.read().decode(errors="replace"))
            except OSError:
                pass
    return "\n".join(texts)


def sweep_leftovers(tmp=None, x_dir="/tmp"):
    """Removes what runs killed before their clean-up (a ctest timeout) left in
    tmp (the temporary folder): work folders of scripts that are gone, with
    the shared memory of every HOME inside them, and xvfb-run's folders that
    no running process names; and in x_dir the lock files and sockets of X
    servers that are gone. Only what this user owns."""
    tmp = tmp or tempfile.gettempdir()
    try:
        names = os.listdir(tmp)
    except OSError:
        names = []
    for name in names:
        path = os.path.join(tmp, name)
        owner = OWNER.search(name)
        if owner and not _alive(int(owner.group(1))) and _ours(path):
            remove_work(path)
    xvfb = [os.path.join(tmp, n) for n in names if n.startswith("xvfb-run.")]
    xvfb = [p for p in xvfb if _ours(p) and time.time() - os.lstat(p).st_mtime > XVFB_FOLDER_AGE]
    if xvfb:
        named = _named_by_processes()
        for path in xvfb:
            if path not in named:
                shutil.rmtree(path, ignore_errors=True)
    try:
        locks = [n for n in os.listdir(x_dir) if re.fullmatch(r"\.X\d+-lock", n)]
    except OSError:
        locks = []
    for name in locks:
        lock = os.path.join(x_dir, name)
        try:
            with open(lock) as f:
                held = os.fstat(f.fileno())
                pid = int(f.read().strip() or 0)
        except (OSError, ValueError):
            continue
        if pid <= 0 or held.st_uid != os.getuid() or _alive(pid):
            continue
        try:
            # Not when a new server has put its own lock there meanwhile.
            if os.lstat(lock).st_ino != held.st_ino:
                continue
        except OSError:
            continue
        for path in (lock, os.path.join(x_dir, ".X11-unix", "X" + name[2:-5])):
            try:
                os.unlink(path)
            except OSError:
                pass
