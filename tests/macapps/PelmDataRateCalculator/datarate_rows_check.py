#!/usr/bin/env python3
"""Computes the video data rate, compression ratio and shown figures of every
geometry/rate/compression row from the calculator's published rules and
compares them with what the calculator prints (dataratedump).

usage: datarate_rows_check.py <dataratedump>"""
import math
import os
import subprocess
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from vyxtestshm import remove_work, runtime_folder, work_folder  # noqa: E402

# (key, width, height, blocks)
SIZES = [
    ("ntsc", 720, 486, 24),
    ("pal", 720, 576, 24),
    ("hd720", 1280, 720, 42),
    ("hd1080", 1920, 1080, 84),
    ("2k1080", 2048, 1080, None),
    ("2k1556", 2048, 1556, None),
    ("3kRedHD", 2880, 1620, None),
    ("3kRedWS", 3072, 1284, None),
    ("3kRed", 3072, 1620, None),
    ("4kRedHD", 3840, 2160, None),
    ("4kRedWS", 4096, 1708, None),
    ("quad", 3840, 2160, None),
    ("4kDCI241", 4096, 1714, None),
    ("4kDCI191", 3996, 2160, None),
    ("4kAcdmy", 3656, 2664, None),
    ("4k2160", 4096, 2160, None),
    ("4k3072", 4096, 3072, None),
    ("4kFull", 4096, 3112, None),
    ("5kRedANA", 3296, 2700, None),
    ("5kredHD", 4800, 2700, None),
    ("5kredWS", 5120, 2160, None),
    ("5kRed2:1", 5120, 2560, None),
    ("5kRed", 5120, 2700, None),
]
# (key, frames per second)
RATES = [
    (14, 14.985),
    (15, 15.0),
    (23, 23.976),
    (24, 24.0),
    (25, 25.0),
    (29, 29.97),
    (30, 30.0),
    (48, 48.0),
    (50, 50.0),
    (59, 59.94),
    (60, 60.0),
    (96, 96.0),
    (120, 120.0),
    (240, 240.0),
]
# (key, bytes-per-pixel numerator, denominator, factor, Mbit/s, method)
CODECS = [
    ("noVideo", 1, 1, 0.0, None, 0),
    ("yuv8b", 2, 1, 2.0, None, 0),
    ("rgba8b", 4, 1, 4.0, None, 0),
    ("yuv10b", 8, 3, 2.6666666666666665, None, 0),
    ("rgb10b", 4, 1, 4.0, None, 0),
    ("rgb16b", 6, 1, 6.0, None, 0),
    ("rgba16b", 8, 1, 8.0, None, 0),
    ("aplInter", 2, 1, 0.225276717, None, 0),
    ("avcI50", 8, 3, 0.0, 50, 5),
    ("avcI100", 8, 3, 0.0, 100, 5),
    ("avcI200", 8, 3, 0.0, 200, 5),
    ("avcHD", 2, 1, 0.0, 24, 1),
    ("canR", 4, 1, 1.379310344, None, 0),
    ("cf422", 8, 3, 0.289351852, None, 4),
    ("cf444", 4, 1, 0.578703704, None, 4),
    ("cfRaw", 8, 3, 0.289351852, None, 4),
    ("cf3D", 4, 1, 0.578703704, None, 4),
    ("dnx36", 2, 1, 0.09052, None, 0),
    ("dnx145", 2, 1, 0.291652893, None, 0),
    ("dnx220", 8, 3, 0.442507837, None, 0),
    ("dv25", 2, 1, 0.34294, None, 0),
    ("dv50", 2, 1, 0.68587, None, 0),
    ("dvcPHD", 2, 1, 0.26042, None, 0),
    ("hdv", 2, 1, 0.0, None, 2),
    ("SRLite", 8, 3, 0.44251, None, 6),
    ("SR", 8, 3, 0.88502, None, 6),
    ("SRSQ", 4, 1, 0.88502, None, 6),
    ("SRHQ", 4, 1, 1.77003, None, 6),
    ("prProx", 8, 3, 0.62, None, 3),
    ("prLT", 8, 3, 1.39, None, 3),
    ("pr", 8, 3, 2.0, None, 3),
    ("prHQ", 8, 3, 3.0, None, 3),
    ("pr444", 4, 1, 4.5, None, 3),
    ("red18", 1, 1, 18.0, None, 8),
    ("red15", 1, 1, 15.0, None, 8),
    ("red14", 1, 1, 14.0, None, 8),
    ("red13", 1, 1, 13.0, None, 8),
    ("red12", 1, 1, 12.0, None, 8),
    ("red11", 1, 1, 11.0, None, 8),
    ("red10", 1, 1, 10.0, None, 8),
    ("red9", 1, 1, 9.0, None, 8),
    ("red8", 1, 1, 8.0, None, 8),
    ("red7", 1, 1, 7.0, None, 8),
    ("red6", 1, 1, 6.0, None, 8),
    ("red5", 1, 1, 5.0, None, 8),
    ("red4", 1, 1, 4.0, None, 8),
    ("red3", 1, 1, 3.0, None, 8),
    ("redRC28", 1, 1, 15.43, None, 8),
    ("redRC36", 1, 1, 12.0, None, 8),
    ("redRC42", 1, 1, 10.29, None, 8),
    ("sony16R", 8, 1, 1.111111112, None, 0),
    ("xavcHD30", 8, 3, 0.0, 100, 7),
    ("xavc4K24", 4, 1, 0.0, 300, 7),
    ("xdcEX", 8, 3, 0.070398974, None, 0),
    ("xdcHD", 8, 3, 0.100569963, None, 0),
]

HD = 2073600


def byte_rate(mbits):
    return ((mbits * 1000000) & 0xFFFFFFFF) >> 3


def video_rate(size, rate, codec):
    _, w, h, blocks = size
    _, r = rate
    _, num, den, f, m, method = codec
    p = w * h
    b = num / den
    if method == 1:
        v = float(byte_rate(m))
    elif method == 2:
        v = 2375000.0 if h == 720 else 3125000.0
    elif method == 3:
        n = blocks if blocks is not None else w * h / HD * 84
        v = f * n * 4096 * r
    elif method == 4:
        v = f * HD * r * (p / HD) ** 0.7
    elif method == 5:
        v = float(byte_rate(m))
        if h <= 720:
            v *= 1.125
        s = 1.2512512512512513 if 24 < r < 30 else r / 23.976
        v = v * s * p / HD
    elif method == 6:
        if w >= 2048 and h == 1556:
            f2 = f * 0.78007
        elif w >= 2048 and h == 1080:
            f2 = f * 1.12388
        elif h <= 720:
            f2 = f * 1.125
        else:
            f2 = f
        v = r * p * f2
    elif method == 7:
        v = byte_rate(m) * r / 30
    elif method == 8:
        b = 1.375
        v = r * p * 1.375 / f
    else:
        v = f * r * p
    ratio = r * p * b / v if v != 0 else math.inf
    return v, ratio


def shown(value, unit):
    k = 1024.0 if unit == 0 else 1000.0
    text = "%3.2f " % value
    for power, letter in ((6, "E"), (5, "P"), (4, "T"), (3, "G"), (2, "M"), (1, "K")):
        if value > k ** power:
            text = "%3.2f %s" % (value / k ** power, letter)
            break
    return text + ("iBytes", "Bytes", "bits")[unit] + "/sec"


home = work_folder("datarate-rows-")
env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime_folder(home))
env.pop("XDG_CONFIG_HOME", None)
try:
    out = subprocess.run([sys.argv[1]], env=env, capture_output=True, text=True, check=True).stdout.splitlines()
finally:
    remove_work(home)
expected = [(s, r, c) for s in SIZES for r in RATES for c in CODECS]
failures = []
if len(out) != len(expected):
    failures.append(f"{len(out)} rows printed, {len(expected)} expected")
for line, (s, r, c) in zip(out, expected):
    fields = line.split("\t")
    keys = (fields[0], int(fields[1]), fields[2])
    if keys != (s[0], r[0], c[0]):
        failures.append(f"row order: {keys} where {(s[0], r[0], c[0])} was expected")
        continue
    rate, ratio = float(fields[3]), float(fields[4])
    want_rate, want_ratio = video_rate(s, r, c)
    if not math.isclose(rate, want_rate, rel_tol=1e-13, abs_tol=0):
        failures.append(f"{keys}: rate {rate!r}, expected {want_rate!r}")
    if not (math.isinf(ratio) and math.isinf(want_ratio)) and not math.isclose(ratio, want_ratio, rel_tol=1e-13):
        failures.append(f"{keys}: ratio {ratio!r}, expected {want_ratio!r}")
    for unit in range(3):
        want = shown(want_rate * (8 if unit == 2 else 1), unit)
        if fields[5 + unit] != want:
            failures.append(f"{keys} unit {unit}: shows {fields[5 + unit]!r}, expected {want!r}")
for f in failures[:40]:
    print("FAIL  " + f)
print(f"{len(expected)} rows compared, {len(failures)} differences")
sys.exit(1 if failures else 0)
