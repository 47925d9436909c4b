#!/usr/bin/env python3
"""Writes the seed corpora of fuzz_nubpacket (remote-protocol packets of every
type and version, as they travel) and fuzz_bitfile (well-formed bit files of
each part family) into tests/fuzz/corpus."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

TAGS3 = ["NubDiscoverQ", "NubDiscoverR", "NubOpenQ", "NubOpenR", "Read1Q", "Read1R", "Write1Q", "Write1R",
         "GetACQ", "GetACR", "WaitIntQ", "WaitIntR", "GetBFIQ", "GetBFIR", "DLTPQ", "DLTPR", "ReadMQ", "ReadMR",
         "GetDVQ", "GetDVR", "ACCtrlQ", "ACCtrlR", "GetBIQ", "GetBIR"]
TAGS1 = TAGS3[:4] + [t.lower() for t in TAGS3[4:22]]

# Payload of each type: a list of (offset, word) and its size.
def payloads():
    n = 3
    readm_q = [(0, 0), (4, n)] + [(16 + 16 * i + k, v) for i in range(n) for k, v in ((0, 50 + i), (8, 0xFFFFFFFF))]
    readm_r = [(0, 0), (4, n), (8, 1), (12, n)] + [(16 + 16 * i + k, v) for i in range(n) for k, v in ((0, 50 + i), (4, 7))]
    return {
        0: (4, [(0, 0x1234)]),
        1: (708, [(0, 1), (4, 0), (8, 256), (12, 0x10478300)]),
        2: (12, [(0, 0), (4, 256)]),
        3: (12, [(0, 0), (4, 256), (8, 0)]),
        4: (24, [(0, 0), (4, 50), (12, 0xFFFFFFFF), (16, 0)]),
        5: (24, [(0, 0), (4, 50), (8, 0x10478300), (20, 1)]),
        6: (24, [(0, 0), (4, 10010), (8, 0x5A), (12, 0xFF0), (16, 4)]),
        7: (24, [(0, 0), (4, 10010), (20, 1)]),
        8: (104, [(0, 0), (8, 4), (12, 1)]),
        9: (104, [(0, 0), (4, 1), (12, 1), (16, 5)]),
        10: (16, [(0, 0), (8, 0), (12, 50)]),
        11: (16, [(0, 0), (4, 1)]),
        12: (1040, [(0, 0), (8, 0), (100, 0)]),
        13: (1040, [(0, 0), (4, 1), (12, 1)]),
        14: (28, [(0, 0), (8, 0), (12, 0), (16, 0xFFFF), (20, 1), (24, 3)]),
        15: (28, [(0, 0), (4, 1)]),
        16: (16 + 16 * n, readm_q),
        17: (16 + 16 * n, readm_r),
        18: (12, [(0, 0)]),
        19: (12, [(0, 0), (4, 1), (8, 0x0E208000)]),
        20: (72, [(0, 0), (8, 3), (12, 1), (40, 1)]),
        21: (72, [(0, 0), (4, 1)]),
        22: (2056, [(0, 0)]),
        23: (2056, [(0, 0), (4, 1), (8, 0x0E208000)]),
    }


def packet(version, wire_type, tag, size, words):
    payload = bytearray(size)
    for offset, word in words:
        struct.pack_into(">I", payload, offset, word)
    data = tag.encode() + b"\0" + bytes(payload)
    return struct.pack(">III", version, wire_type, len(data)) + bytes(52) + data


def nub_packets():
    out = {}
    for t, (size, words) in payloads().items():
        out["v3-%02d-%s" % (t, TAGS3[t])] = packet(3 if t > 1 else 2, t, TAGS3[t], size, words)
        if t < 22:
            # Version 1 sends frame-ring control with the status types.
            wire = {20: 8, 21: 9}.get(t, t)
            out["v1-%02d-%s" % (t, TAGS1[t])] = packet(1, wire, TAGS1[t], size, words)
    return out


def field(key, text):
    data = text.encode() + b"\0"
    return key.encode() + struct.pack(">H", len(data)) + data


def bitfile(design, part, program):
    head = bytes([0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01])
    body = field("a", design) + field("b", part) + field("c", "2026/11/20") + field("d", "14:05:31")
    stream = bytes([0xFF] * 16) + bytes([0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66]) + program
    return head + body + b"e" + struct.pack(">I", len(stream)) + stream


def bitfiles():
    program = bytes((i * 37) & 0xFF for i in range(300))
    return {
        "pelm4-7series": bitfile("pelm4_pcie;UserID=0xFFFFFFFF", "7k325tffg900", program),
        "tulq4k-plain": bitfile("tulq4k_pcie", "7k410tffg900", program[:64]),
        "p3g-quad-virtex": bitfile("P3G_quad_p2p.ncd;HW_TIMEOUT=FALSE", "6vlx130tff1156", program),
        "spartan6": bitfile("fenwy22_pcie", "6slx45tfgg484", program[:100]),
        "virtex5": bitfile("pelm3_pcie", "5vlx50tff1136", program[:32]),
        "empty-design": bitfile("", "7a200tfbg484", b""),
    }


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")
    write(os.path.join(root, "fuzz_nubpacket"), nub_packets())
    write(os.path.join(root, "fuzz_bitfile"), bitfiles())
