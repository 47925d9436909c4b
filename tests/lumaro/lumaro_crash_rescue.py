#!/usr/bin/env python3
"""What a crash leaves, as users see it at the next start: Lumaro offscreen
on a simulated device, recording over the scripting server, ended with
SIGKILL.

DPX: a sequence killed while recorded is rescued at the next start: its
first frame goes into the bin and the start says so; a last frame cut short
is kept aside under another name, byte for byte; the WAV beside the frames
gets the header its close would have written (ffprobe hears it; ImageMagick
reads the frames kept); the mark beside the frames goes. A sequence finished
before is left alone.

Bin: a take stopped (in the bin), then a take killed: the next start's bin
holds both; a take killed right after it reached the bin is kept too; a
normal quit leaves no recovery copy.

Take: after a rebuilt or rescued take the panel moves on to the next take,
which records instead of being refused.

Gone: a take killed before its first frame reached the disk is removed with
its log at the next start, and the bin no longer names it.

Copied: a take killed, its capture folder then copied with cp -a and the copy
put in its place, is rebuilt beside itself with every frame its log names
(ffprobe counts them), into the bin; the movie and its log stay byte for
byte.

usage: lumaro_crash_rescue.py <lumaro> <zkr4sim>"""
import glob
import hashlib
import json
import os
import subprocess
import sys
import urllib.parse
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vyxtestshm import check, finish, kill_left, wait_for, work_folder  # noqa: E402
from lumaroscripted import ScriptedHome, journal_frames  # noqa: E402

LUMARO, ZKR4SIM = sys.argv[1:3]
top = work_folder("lumaro-rescue-")
running = []
MARK = ".recording"


class Home(ScriptedHome):
    """A user's HOME recording files of the given type (MOV File or DPX
    File), with the path of the bin's recovery copy."""

    def __init__(self, name, kind):
        if kind == "dpx":
            capture = "type_index=1\nfile_ext=dpx\nfile_type=DPX%20File\nvideo_codec_DPX%20File=10 bit BE RGB\n"
        else:
            capture = "video_format_fcc=1983000880\nvideo_codec_MOV%20File=10 bit YCbCr\n"
        super().__init__(top, name, "takes.lmbin", capture, LUMARO, ZKR4SIM, running)
        self.copy = os.path.join(self.data, "Vyx", "Lumaro", "lastbin-recovery.lmbin")

    def start_record(self, name=None):
        """The answer of start_record ({} when it had nothing to say)."""
        if name is not None:
            self.get("/capture/set_file_name/" + urllib.parse.quote(name))
        text = self.get("/capture/start_record").decode()
        return json.loads(text) if text.strip() else {}

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def quit(self):
        self.get("/app/quit")
        try:
            return self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.kill()
            return None


def movie_recording(home):
    """The movie and its journal once the journal names a frame."""
    found = []

    def there():
        found[:] = glob.glob(os.path.join(home.movies, "*.mov.recovery"))
        return bool(found) and journal_frames(found[0]) > 0
    if not wait_for(there, 60):
        return None
    return found[0][:-len(".recovery")]


def frames_of(folder):
    return sorted(glob.glob(os.path.join(folder, "*.dpx")))


def md5(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


def le32(path, at):
    with open(path, "rb") as f:
        f.seek(at)
        return int.from_bytes(f.read(4), "little")


def declared_whole(path):
    """Whether a DPX frame holds the file size its header gives."""
    with open(path, "rb") as f:
        head = f.read(20)
    return len(head) == 20 and head[:4] == b"SDPX" and os.path.getsize(path) >= int.from_bytes(head[16:20], "big")


def probe(path, entry):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", entry, "-of", "default=nw=1:nk=1", path],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else ""


def identified(path):
    out = subprocess.run(["identify", "-format", "%m %w %h", path], capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 else ""


def dpx_killed():
    home = Home("dpx", "dpx")
    home.start()
    # A take finished first: its folder has no mark and stays as it is.
    check(home.start_record("kept") == {}, "dpx: the first take records")
    kept = os.path.join(home.movies, "kept_01_")
    wait_for(lambda: len(frames_of(kept)) >= 10, 60)
    home.get("/capture/stop_record")
    wait_for(lambda: os.path.exists(os.path.join(kept, "kept_01_.wav")) and
             le32(os.path.join(kept, "kept_01_.wav"), 42) > 0, 60)
    before = {p: md5(p) for p in glob.glob(os.path.join(kept, "*"))}
    check(not glob.glob(os.path.join(kept, "*" + MARK)), "dpx: a finished sequence keeps no mark")

    check(home.start_record("killed") == {}, "dpx: the second take records")
    folder = os.path.join(home.movies, "killed_01_")
    marks = []

    def recording():
        marks[:] = glob.glob(os.path.join(folder, "*" + MARK))
        return bool(marks) and len(frames_of(folder)) >= 20
    if not check(wait_for(recording, 60), "dpx: frames are written with a mark beside them"):
        home.kill()
        return
    home.kill()
    wav = os.path.join(folder, "killed_01_.wav")
    check(os.path.exists(wav) and le32(wav, 42) == 0, "dpx: the kill leaves the WAV's header unfinished")
    # The frame the kill cut: the next number, half written.
    frames = frames_of(folder)
    if declared_whole(frames[-1]):
        # The frame the kill cut: the next number, half written.
        last = frames[-1]
        cut = f"{last[:-12]}{int(last[-12:-4]) + 1:08d}.dpx"
        with open(last, "rb") as f, open(cut, "wb") as out:
            out.write(f.read()[:os.path.getsize(last) // 2])
    else:
        cut = frames.pop()  # the kill cut it itself
    cut_md5 = md5(cut)
    whole = len(frames)

    home.start()
    said = home.output()
    first = frames[0]
    files = home.value("/bin/files")
    check(files == [frames_of(kept)[0], first], f"dpx: the next start puts the sequence in the bin after the "
                                                f"finished take ({files})")
    check("was rescued" in said and os.path.basename(first) in said and f"{whole} frames" in said,
          f"dpx: and says so: {said[-600:]!r}")
    check(not glob.glob(os.path.join(folder, "*" + MARK)), "dpx: the mark is gone")
    aside = glob.glob(cut + ".*")
    check(not os.path.exists(cut) and len(aside) == 1 and md5(aside[0]) == cut_md5 and aside[0] in said,
          f"dpx: the cut frame is kept aside byte for byte ({aside})")
    check(identified(first) == "DPX 720 486" and identified(frames[-1]) == "DPX 720 486",
          "dpx: ImageMagick reads the first and the last frame kept")
    # The sound: every whole sample the file holds, no longer than the frames
    # (what the kill left in the writer's memory is lost).
    samples = probe(wav, "stream=duration_ts")
    channels = probe(wav, "stream=channels")
    block = int(channels) * 3 if channels.isdigit() else 0
    held = (os.path.getsize(wav) - 46) // block * block if block else -1
    seconds = int(samples) / 48000 if samples.isdigit() else 0
    check(le32(wav, 42) == held > 0 and int(samples) * block == held and 0 < seconds <= whole * 1001 / 30000 + 0.1,
          f"dpx: the WAV is finished: its header and ffprobe count the {held} bytes of samples it holds, "
          f"{seconds:.3f} s for {whole} frames")
    check({p: md5(p) for p in glob.glob(os.path.join(kept, "*"))} == before, "dpx: the finished take is untouched")
    home.get("/viewer/load_file/" + urllib.parse.quote(first.replace("/", "?")))
    check(home.value("/viewer/frames") == whole, f"dpx: Lumaro opens it with its {whole} frames "
                                                 f"({home.value('/viewer/frames')})")
    # The take moved on: the next one records beside it.
    answer = home.start_record()
    check(answer == {} and wait_for(lambda: len(frames_of(os.path.join(home.movies, "killed_02_"))) > 0, 60),
          f"dpx: the next take records as killed_02_ ({answer})")
    home.get("/capture/stop_record")
    check(home.quit() == 0, "dpx: the second run quits")


def bin_across_crash():
    home = Home("bin", "mov")
    home.start()
    check(home.start_record("t") == {}, "bin: take t records")
    movie_recording(home)
    home.get("/capture/stop_record")
    check(wait_for(lambda: any(p.endswith("t_01.mov") for p in home.value("/bin/files")), 60),
          "bin: take t is in the bin")
    check(home.start_record("u") == {}, "bin: take u records")
    u = movie_recording(home)
    if not check(u is not None and u.endswith("u_01.mov"), f"bin: take u is recorded as u_01.mov ({u})"):
        home.kill()
        return
    home.kill()

    home.start()
    files = home.value("/bin/files")
    check(sorted(os.path.basename(p) for p in files) == ["t_01.mov", "u_01.mov"],
          f"bin: after the kill the bin holds t and the rebuilt u ({files})")
    said = home.output()
    check("back in the bin" in said, f"bin: the start says the bin's clips came back: {said[-400:]!r}")
    # The take after the rebuilt u_01 is u_02, not a refused u_01.
    answer = home.start_record()
    check(answer == {}, f"bin: the take after the rebuilt one is not refused ({answer})")
    u2 = movie_recording(home)
    check(u2 is not None and u2.endswith("u_02.mov"), f"bin: it records as u_02.mov ({u2})")
    home.get("/capture/stop_record")
    # Killed as soon as the finished take reached the bin's recovery copy.
    wait_for(lambda: os.path.exists(home.copy) and "u_02.mov" in open(home.copy).read(), 60)
    home.kill()

    home.start()
    files = home.value("/bin/files")
    check(sorted(os.path.basename(p) for p in files) == ["t_01.mov", "u_01.mov", "u_02.mov"],
          f"bin: a take killed just after its stop is kept ({files})")
    check(home.quit() == 0 and not os.path.exists(home.copy), "bin: a normal quit leaves no recovery copy")
    with open(home.bin) as f:
        saved = f.read()
    check(all(name in saved for name in ("t_01.mov", "u_01.mov", "u_02.mov")), "bin: the bin file holds all three")

    home.start()
    check(len(home.value("/bin/files")) == 3 and "back in the bin" not in home.output(),
          "bin: the start after a normal quit brings nothing back")
    home.quit()


def take_gone_before_a_frame():
    home = Home("gone", "mov")
    home.start()
    check(home.start_record("g") == {}, "gone: take g records")
    movie = movie_recording(home)
    if not check(movie is not None and os.path.exists(home.copy) and "g_01.mov" in open(home.copy).read(),
                 f"gone: the take is in the bin's recovery copy ({movie})"):
        home.kill()
        return
    home.kill()
    # As a kill before its first frame reached the disk leaves it: the media
    # data's header alone.
    with open(movie, "r+b") as f:
        f.truncate(16)
        f.seek(8)
        f.write(bytes(8))
    home.start()
    said = home.output()
    check("held no frame" in said and not os.path.exists(movie), f"gone: the take is removed: {said[-400:]!r}")
    files = home.value("/bin/files")
    check(not any(p.endswith("g_01.mov") for p in files), f"gone: the bin no longer names it ({files})")
    home.quit()


def copied_take():
    home = Home("copied", "mov")
    home.start()
    check(home.start_record("c") == {}, "copied: take c records")
    movie = movie_recording(home)
    if not check(movie is not None, "copied: the take records"):
        home.kill()
        return
    home.kill()
    frames = journal_frames(movie + ".recovery")
    copy = home.movies + ".copy"
    subprocess.run(["cp", "-a", home.movies, copy], check=True)
    subprocess.run(["rm", "-r", home.movies], check=True)
    os.rename(copy, home.movies)
    kept = {p: md5(p) for p in (movie, movie + ".recovery")}
    home.start()
    said = home.output()
    rebuilt = movie[:-len(".mov")] + " rebuilt.mov"
    check(f'was rebuilt as "{rebuilt}": {frames} frames' in said, f"copied: the start says so: {said[-700:]!r}")
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "default=nw=1:nk=1", rebuilt],
                         capture_output=True, text=True).stdout.strip()
    check(frames > 0 and out == str(frames), f"copied: ffprobe counts the {frames} frames of its log ({out})")
    check({p: md5(p) for p in kept} == kept, "copied: the movie and its log are kept byte for byte")
    files = home.value("/bin/files")
    check(rebuilt in files, f"copied: the rebuilt movie is in the bin ({files})")
    home.quit()


try:
    dpx_killed()
    bin_across_crash()
    take_gone_before_a_frame()
    copied_take()
except Exception as error:  # a hung or failed step ends the run, not the machine
    check(False, f"run stopped: {error!r}")
finally:
    kill_left(running)

finish()
