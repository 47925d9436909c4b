"""The simulated devices' shared memory, for the test scripts that start
programs with HOMEs of their own."""
import os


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
