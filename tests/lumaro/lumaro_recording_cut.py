#!/usr/bin/env python3
"""Recordings cut off as users see it happen, Lumaro offscreen on a simulated
device recording over the scripting server, each movie checked with ffprobe.

Killed: a v210 and a ProRes HQ recording end with SIGKILL. The size of the
movie is taken, then the kill follows the journal's next write (about a
second later). The next start finishes the movie, puts it in the bin and says
so; ffprobe's packets then cover every byte of media data up to that size but
the frame cut by it, video and audio, and -count_frames counts those frames;
Lumaro's own reader opens the movie with as many frames.

Killed early: the same, right after the journal first names a frame; the
next start rebuilds what reached the disk, that frame at least, and says so.

Every movie, rebuilt or stopped, keeps every whole frame of its picture; no
sound track runs past the picture by half a frame. A copy of a journal taken
during the recording, put back beside its finished movie, changes nothing in
it: the next start removes the journal, puts the take in the bin and says so.

Signalled: SIGTERM, SIGINT and SIGHUP during a v210 recording quit as
/app/quit does: exit code 0, no journal left, and the movie ends with every
frame written before the signal.

usage: lumaro_recording_cut.py <lumaro> <zkr4sim>"""
import glob
import hashlib
import os
import signal
import subprocess
import sys
import urllib.parse
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import check, finish, kill_left, wait_for, work_folder  # noqa: E402
from lumaroscripted import ScriptedHome, journal_frames  # noqa: E402

LUMARO, ZKR4SIM = sys.argv[1:3]
top = work_folder("lumaro-cut-")
running = []

# FourCC and the capture codec menu's entry.
CODECS = {"v210": (0x76323130, "10 bit YCbCr"), "apch": (0x61706368, "Apple ProRes 422 (HQ)")}


class Home(ScriptedHome):
    """A user's HOME recording movies of the given codec."""

    def __init__(self, name, codec):
        capture = f"video_format_fcc={CODECS[codec][0]}\nvideo_codec_MOV%20File={CODECS[codec][1]}\n"
        super().__init__(top, name, "cut.lmbin", capture, LUMARO, ZKR4SIM, running)

    def journals(self):
        return glob.glob(os.path.join(self.movies, "*.recovery"))

    def record(self, name):
        """Starts a recording; its movie and journal once both are there."""
        self.get("/capture/set_file_name/" + urllib.parse.quote(name))
        self.get("/capture/start_record")
        found = []

        def there():
            found[:] = self.journals()
            return bool(found) and os.path.exists(found[0][:-len(".recovery")])
        if not there() and not wait_for(there, 60):
            return None, None
        return found[0][:-len(".recovery")], found[0]


def journal_writes(journal, count):
    """Waits for the journal to be written count more times."""
    sizes = [os.path.getsize(journal)]

    def grew():
        try:
            size = os.path.getsize(journal)
        except OSError:
            return True
        if size != sizes[-1]:
            sizes.append(size)
        return len(sizes) > count
    return wait_for(grew, 60)


def probe(path, *args):
    return subprocess.run(["ffprobe", "-v", "error", *args, path], capture_output=True, text=True)


def packets(path):
    """(position, size, kind) of every packet ffprobe finds, in file order."""
    out = probe(path, "-show_entries", "packet=pos,size,codec_type", "-of", "csv=p=0").stdout
    found = []
    for line in out.split():
        kind, size, pos = line.split(",")
        found.append((int(pos), int(size), kind))
    return sorted(found)


def mdat_end(path):
    with open(path, "rb") as f:
        head = f.read(16)
    return int.from_bytes(head[8:16], "big") if head[4:8] == b"mdat" else 0


def covered(path, written, what, cut=True):
    """The packets lie end to end from the media data's start; those before
    written (the bytes on disk when the recording was cut) all exist, but for
    one frame cut by it when the cut was a kill. Returns the video frames
    ffprobe counts."""
    found = packets(path)
    gaps = [(a[0] + a[1], b[0]) for a, b in zip(found, found[1:]) if a[0] + a[1] != b[0]]
    check(found and found[0][0] == 16 and not gaps, f"{what}: packets lie end to end from byte 16 (gaps {gaps[:3]})")
    end = found[-1][0] + found[-1][1] if found else 0
    biggest = max((p[1] for p in found), default=0) if cut else 0
    check(end + biggest >= written, f"{what}: the packets reach byte {end} of the {written} written" +
          (", less one frame" if cut else ""))
    check(end == mdat_end(path), f"{what}: the media data ends with the last packet")
    kinds = {p[2] for p in found if p[0] + p[1] <= written}
    check({"video", "audio"} <= kinds, f"{what}: video and audio before the cut ({sorted(kinds)})")
    frames = probe(path, "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                   "-of", "default=nw=1:nk=1").stdout.split()
    counted = int(frames[0]) if frames and frames[0].isdigit() else 0
    before = sum(1 for p in found if p[2] == "video" and p[0] + p[1] <= written)
    check(counted >= before > 0, f"{what}: ffprobe counts {counted} frames, {before} of them written before the cut")
    audio = probe(path, "-count_frames", "-select_streams", "a:0", "-show_entries", "stream=nb_read_frames",
                  "-of", "default=nw=1:nk=1").stdout.split()
    check(audio and audio[0].isdigit() and int(audio[0]) > 0, f"{what}: ffprobe decodes the audio ({audio})")
    return counted


def sound_within(path, what):
    """No sound track runs past the picture by half a frame or more."""
    out = probe(path, "-show_entries", "stream=codec_type,duration", "-of", "csv=p=0").stdout.split()
    video = [float(line.split(",")[1]) for line in out if line.startswith("video,")]
    sound = [float(line.split(",")[1]) for line in out if line.startswith("audio,")]
    check(video and sound and all(a < video[0] + 0.5 / 29.97 for a in sound),
          f"{what}: sound {sound} ends within the picture {video}")


def stop(proc):
    if proc.poll() is None:
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return proc.returncode


def recording(home, name, what):
    """Lumaro started and recording, its journal written twice: the process,
    the movie, its journal and the movie's size then; None when no recording
    started."""
    proc = home.start()
    movie, journal = home.record(name)
    if not check(movie is not None, f"{what}: a recording with its journal beside the movie"):
        proc.kill()
        return None
    check(journal_writes(journal, 2), f"{what}: the journal is written as the recording goes")
    return proc, movie, journal, os.path.getsize(movie)


def killed(codec):
    home = Home("kill-" + codec, codec)
    started = recording(home, f"cut {codec}", codec)
    if started is None:
        return
    proc, movie, journal, written = started
    check(journal_writes(journal, 1), f"{codec}: the journal is written again")
    proc.kill()
    proc.wait()
    check(mdat_end(movie) == 0, f"{codec}: the movie as the kill left it is unfinished (media data size 0)")

    proc = home.start()
    recovered = home.value("/bin/files")
    check(recovered == [movie], f"{codec}: the next start puts the movie in the bin ({recovered})")
    said = home.output()
    check("was rebuilt" in said and os.path.basename(movie) in said, f"{codec}: and says so: {said[-300:]!r}")
    check(not home.journals(), f"{codec}: the journal is gone")
    frames = covered(movie, written, f"{codec} killed")
    sound_within(movie, f"{codec} killed")
    tag = probe(movie, "-select_streams", "v:0", "-show_entries", "stream=codec_tag_string",
                "-of", "default=nw=1:nk=1").stdout.split()
    check(tag == [codec], f"{codec}: the video is {tag}")
    home.get("/viewer/load_file/" + urllib.parse.quote(movie.replace("/", "?")))
    check(home.value("/viewer/loaded_file") == movie and home.value("/viewer/frames") == frames,
          f"{codec}: Lumaro opens the movie with its {frames} frames ({home.value('/viewer/frames')})")
    home.get("/app/quit")
    check(stop(proc) == 0, f"{codec}: the second run quits")


def killed_early(codec):
    home = Home("early-" + codec, codec)
    proc = home.start()
    movie, journal = home.record(f"early {codec}")
    if not check(movie is not None, f"{codec} early: a recording with its journal beside the movie"):
        proc.kill()
        return
    # Sound may be named before the first frame, when the frame comes late.
    check(wait_for(lambda: journal_frames(journal) > 0, 60), f"{codec} early: the journal names the first frame")
    proc.kill()
    proc.wait()
    proc = home.start()
    said = home.output()
    check("was rebuilt" in said and os.path.basename(movie) in said, f"{codec} early: rebuilt and said: {said[-300:]!r}")
    check(home.value("/bin/files") == [movie], f"{codec} early: the movie is in the bin")
    check(not home.journals(), f"{codec} early: the journal is gone")
    frames = probe(movie, "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                   "-of", "default=nw=1:nk=1").stdout.split()
    check(frames and frames[0].isdigit() and int(frames[0]) > 0, f"{codec} early: ffprobe counts frames ({frames})")
    home.get("/app/quit")
    check(stop(proc) == 0, f"{codec} early: the second run quits")


def md5(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


def signalled(number, stale=False):
    """With stale, a copy of the journal taken during the recording (as a
    backup tool makes) is put back beside the finished movie: the next start
    leaves the movie byte for byte, removes the journal, puts the take in the
    bin and says so."""
    name = signal.Signals(number).name
    home = Home("signal-" + name, "v210")
    started = recording(home, f"signal {name}", name)
    if started is None:
        return
    proc, movie, journal, written = started
    with open(journal, "rb") as f:
        copy = f.read()
    proc.send_signal(number)
    check(stop(proc) == 0, f"{name}: Lumaro quits with exit code 0")
    check(not home.journals(), f"{name}: the finished movie keeps no journal")
    covered(movie, written, f"{name}", cut=False)
    sound_within(movie, name)
    if not stale:
        return
    before = md5(movie)
    with open(journal, "wb") as f:
        f.write(copy)
    proc = home.start()
    said = home.output()
    check("was finished before Lumaro ended, and is in the bin" in said,
          f"{name} stale journal: said: {said[-300:]!r}")
    check(md5(movie) == before, f"{name} stale journal: the finished movie is byte for byte as it was")
    check(not home.journals() and not os.path.exists(journal + ".bad"), f"{name} stale journal: removed")
    check(movie in home.value("/bin/files"), f"{name} stale journal: the take is in the bin")
    home.get("/app/quit")
    check(stop(proc) == 0, f"{name} stale journal: the run quits")


try:
    for codec in CODECS:
        killed(codec)
        killed_early(codec)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signalled(number, stale=number == signal.SIGTERM)
except Exception as error:  # a hung or failed step ends the run, not the machine
    check(False, f"run stopped: {error!r}")
finally:
    kill_left(running)

finish()
