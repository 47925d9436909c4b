"""What the test scripts that start programs with HOMEs of their own share:
removing the simulated devices' shared memory, which is named for the HOME,
and their work folder, however the script ends."""
import atexit
import os
import shutil


def remove_shared_memory(*homes):
    """Removes the shared memory named for each HOME (FNV-1a of the path)."""
    for home in homes:
        digest = 1469598103934665603
        for c in home.encode():
            digest = ((digest ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
        suffix = ".%u.%08x" % (os.getuid(), digest & 0xFFFFFFFF)
        for name in os.listdir("/dev/shm"):
            if name.endswith(suffix):
                try:
                    os.unlink(os.path.join("/dev/shm", name))
                except OSError:
                    pass


def remove_at_exit(top, homes):
    """At exit, removes the shared memory of every HOME in homes (a list the
    script may still add to), then the folder top."""
    atexit.register(lambda: (remove_shared_memory(*homes), shutil.rmtree(top, ignore_errors=True)))


def runtime_folder(top):
    """A runtime folder inside top for the Qt programs a script starts."""
    path = os.path.join(top, "runtime")
    os.makedirs(path, mode=0o700, exist_ok=True)
    return path
