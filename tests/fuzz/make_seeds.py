#!/usr/bin/env python3
"""Writes the seed corpora of the targets whose seeds are built by hand into
tests/fuzz/corpus: raw audio files, server replies to each remote call, deck
answers for the two 9-pin readers, device lists, flash headers, stores of the
engine's settings, preference files, movies with every sample table and
metadata, and the damaged files that once made a reader misbehave.

    make_seeds.py [corpus-folder]
    make_seeds.py --opendml <file.avi> [corpus-folder]

The second form adds the OpenDML seeds: <file.avi> is what make_avi_seeds
(built with the fuzz targets) writes; every data chunk is cut to 16 bytes, the
picture size to 48 x 16, and every index (super, standard, idx1) follows the
chunks to their new places."""
import os
import struct
import sys

import make_corpus

HERE = os.path.dirname(os.path.abspath(__file__))


def rawa(rate, channels, big, size, fp, scale=30000, duration=1001, start=0, samples=1602, length=1024):
    head = b"vyxh" + struct.pack("<QQQqIIIII", length, scale, duration, start, rate, channels, big, size, fp)
    head += bytes(length - len(head))
    return head + b"vyxd" + struct.pack("<Q", 0) + bytes((i * 7) & 0xFF for i in range(samples * channels * size))


def rawa_files():
    return {
        "stereo24-ntsc.vyxa": rawa(48000, 2, 0, 3, 0, samples=1000),
        "mono16-pal.vyxa": rawa(48000, 1, 0, 2, 0, 25, 1, 90000),
        "be-float32.vyxa": rawa(48000, 2, 1, 4, 1, samples=400),
        "float64-8ch.vyxa": rawa(96000, 8, 0, 8, 1, 24000, 1001, samples=50),
        "header-2048.vyxa": rawa(48000, 2, 0, 2, 0, length=2048, samples=100),
        "huge-sample-size.vyxa": rawa(48000, 2, 0, 0x40000000, 0, samples=0) + bytes(64),
        "hour-frame.vyxa": rawa(48000, 2, 0, 2, 0, 1, 3600, samples=100),
    }


# Call index of the target, its response type.
NUB_CALLS = [(0, 3), (1, 5), (2, 7), (3, 17), (4, 9), (5, 21), (6, 11), (7, 13), (8, 23), (9, 15), (10, 19)]


def nub_replies():
    out = {}
    payloads = make_corpus.payloads()
    for call, reply in NUB_CALLS:
        size, words = payloads[reply]
        for version in (1, 3):
            wire = {20: 8, 21: 9}.get(reply, reply) if version == 1 else reply
            tags = make_corpus.TAGS1 if version == 1 else make_corpus.TAGS3
            if reply >= len(tags):
                continue
            packet = make_corpus.packet(version, wire, tags[reply], size, words)
            out["call%02d-v%d-%s" % (call, version, tags[reply])] = bytes([call, version - 1]) + packet
    # A reply cut short, and one of another type.
    size, words = payloads[5]
    whole = make_corpus.packet(3, 5, "Read1R", size, words)
    out["call01-cut"] = bytes([1, 2]) + whole[:70]
    out["call01-wrong-type"] = bytes([1, 2]) + make_corpus.packet(3, 7, "Write1R", *payloads[7])
    return out


def wait_kinds():
    """Interrupt waits for kinds the driver does not know."""
    out = {}
    for kind in (41, 999, 0xFFFFFFFF):
        out["v3-10-WaitIntQ-kind-%x" % kind] = make_corpus.packet(3, 10, "WaitIntQ", 16, [(0, 0), (8, kind), (12, 0xFFFFFFFF)])
    return out


def framed(*b):
    return bytes(b) + bytes([sum(b) & 0xFF])


def answers(*replies):
    return b"".join(bytes([len(r)]) + r for r in replies)


ACK = framed(0x10, 0x01)
NAK = framed(0x11, 0x12, 0x20)


def time(tc):
    return framed(0x74, 0x04, *tc)


def deck_answers():
    status = framed(0x7A, 0x20, 0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00)
    return {
        "time-and-acks": answers(time((0x29, 0x10, 0x00, 0x00)), ACK, ACK, ACK, ACK, ACK),
        "drop-frame-time": answers(time((0x69, 0x59, 0x59, 0x23)), ACK, time((0x40, 0x00, 0x10, 0x01)), ACK),
        "status-and-device": answers(framed(0x71, 0x20, 0x00), status, framed(0x12, 0x11, 0x20, 0x01), status),
        "tape-out": answers(framed(0x71, 0x20, 0x20), framed(0x71, 0x20, 0x01), framed(0x71, 0x20, 0x08)),
        "nak-and-silence": answers(NAK, b"", ACK, framed(0x10, 0x01)[:2]),
        "not-bcd-time": answers(time((0xFF, 0xFF, 0xFF, 0xFF)), time((0x0A, 0x6B, 0x00, 0x3C)), ACK),
        "edit-setup": answers(framed(0x71, 0x20, 0x00), time((0x00, 0x00, 0x00, 0x01)), *([ACK] * 8)),
    }


def serial_answers():
    return {
        "time-and-acks": answers(time((0x29, 0x10, 0x00, 0x00)), ACK, time((0x00, 0x00, 0x00, 0x00)), ACK, ACK, ACK,
                                 ACK, ACK),
        "not-bcd-time": answers(time((0xFF, 0xFF, 0xFF, 0xFF)), ACK, ACK),
        "nak-and-short": answers(NAK, ACK[:2], b"", bytes(70)),
    }


def device_lists():
    return {
        "two-devices": b"sim0 tulq4k plugged 1080i5994 none none none\nsim1 fenwy22 unplugged 720p5994 none\n",
        "comments-and-other-inputs": b"# devices\n\nsim0 pelm3g plugged 1080i5994 none hdmi=720p5994 ref=1080i5994\n"
                                     b"  # indented comment\nsim2 tulq4k plugged\n",
        "problems": b"sim0 tulq4k plugged\nsim0 fenwy22 plugged\nbad/serial tulq4k plugged\nsim3 nosuch plugged\n"
                    b"sim4 tulq4k sideways\nsim5 tulq4k plugged 1080i5994 1080i5994 1080i5994 1080i5994 1080i5994\n"
                    b"sim6\n",
    }


def flash_headers():
    out = {}
    for name, data in make_corpus.bitfiles().items():
        out[name] = data[:512]
    return out


def store(keys):
    """keys: {"A\\B": [(name, type, value)]}; type 2 dword, 1 text."""
    def values(items, indent):
        text = ""
        for name, kind, value in items:
            if kind == 2:
                text += '%s<%s Value="%d" Type="2" />\n' % (indent, name, value)
            else:
                text += '%s<%s Type="1">%s</%s>\n' % (indent, name, value, name)
        return text
    body = ""
    for path, items in keys.items():
        parts = path.split("\\")
        indent = "    "
        for p in parts:
            body += '%s<%s Type="0">\n' % (indent, p)
            indent += "    "
        body += values(items, indent)
        for p in reversed(parts):
            indent = indent[:-4]
            body += "%s</%s>\n" % (indent, p)
    xml = ('<?xml version="1.0" encoding="iso-8859-1" ?>\n<QuenbarConfig>\n'
           "    <!--QuenbarConfig xml structure version 1,0-->\n%s</QuenbarConfig>\n" % body)
    data = xml.encode("latin-1")
    return struct.pack(">H", len(data)) + data


def engine_settings():
    section = {"Zorvo\\External0": [("DefTC", 2, 1234), ("DefTCSource", 2, 9), ("LastPosition", 2, 0xFFFFFFF0),
                                     ("Bits", 2, 10), ("DefaultPiconFrame", 2, 3)],
               "Zorvo\\Config": [("MaxIntChannels", 2, 4)]}
    area = b"CLIPNAME" + bytes([0]) + b"/clips/take1.mov"
    return {
        "settings-and-picon": store(section) + area,
        "absolute-icon": store({}) + b"/etc/passwd.picon.jpg",
        "special-icon": store(section) + b"::NOIMAG",
        "export-outside": store({}) + b"../../../tmp/out",
        "sound-name": store(section) + b"/x/voice.WAV",
    }


def error_log():
    debug = "Zorvo\\Advanced\\Debug"
    return {
        "switches-on": store({debug: [("ShowInformational", 2, 1), ("ShowWarnings", 2, 1), ("EnableLog", 2, 1),
                                      ("DefaultLogName", 1, "C:/logs/engine.log")]})
        + struct.pack("<I", 0x80001234) + b"disk full on %s\n",
        "log-outside": store({debug: [("DefaultLogName", 1, "C:/../../escape.log")]}) + struct.pack("<I", 0x40000001)
        + b"<b>&amp;</b>",
        "http-dir": store({debug: [("DefaultLogName", 1, "")], "Zorvo\\NetServer\\HttpDirs": [("Path", 1, "/srv/www")]})
        + struct.pack("<I", 0xC0000002) + b"line\r\nnext",
    }


def preference_files():
    return {
        "values": b"[General]\nposition=@Point(200 200)\ncurrentTabIndex=3\nDeviceIndex=1\nLastFolder=/home/x/clips\n"
                  b"a=true\n",
        "groups-and-escapes": b"[General]\nLastFolder=\"quoted \\\"text\\\" \\x41\"\n[Other]\na=1.5e300\n"
                              b"%U2603=x\nDeviceIndex=99999999999999999999\n",
        "lists": b"[General]\na=one, two, three\nposition=@Variant(\\0\\0\\0\\x7f)\ncurrentTabIndex=-7\n",
    }


def atom(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind.encode() + body


def words(*w):
    return struct.pack(">%dI" % len(w), *w)


def table(kind, *w):
    return atom(kind, words(0, *w))


def image_entry(fmt, width, height):
    body = struct.pack(">HH4sIIHHIIIH", 0, 0, b"Vyxv", 0, 0, width, height, 0x480000, 0x480000, 0, 1)
    body += bytes(32) + struct.pack(">Hh", 24, -1) + atom("fiel", bytes([2, 9])) + atom("pasp", words(40, 33))
    return struct.pack(">I", 16 + len(body)) + fmt.encode() + bytes(6) + struct.pack(">H", 1) + body


def sound_entry(fmt, version):
    body = struct.pack(">HHIHHhHI", version, 0, 0, 2, 16, 0, 0, 48000 << 16)
    if version == 1:
        body += words(1, 4, 8, 2)
    body += atom("wave", atom("frma", fmt.encode()) + atom("enda", struct.pack(">H", 1)))
    return struct.pack(">I", 16 + len(body)) + fmt.encode() + bytes(6) + struct.pack(">H", 1) + body


def trak(subtype, scale, stbl, extra=b""):
    hdlr = atom("hdlr", words(0, 0x6D686C72, int.from_bytes(subtype.encode(), "big"), 0, 0, 0) + b"\0")
    mdhd = atom("mdhd", words(0, 0, 0, scale, 100) + bytes(4))
    tkhd = atom("tkhd", bytes(84))
    edts = atom("edts", atom("elst", words(0, 1, 100, 0, 0x10000)))
    return atom("trak", tkhd + edts + extra + atom("mdia", mdhd + hdlr + atom("minf", atom("stbl", stbl))))


def movies():
    video = trak("vide", 25, atom("stsd", words(0, 1) + image_entry("2vuy", 8, 2)) + table("stts", 1, 3, 1)
                 + table("stsc", 2, 1, 2, 1, 2, 1, 1) + table("stsz", 0, 3, 32, 32, 32) + table("stco", 2, 16, 80)
                 + table("stss", 1, 1) + table("prfl", 1, 0, 1, 2, 3),
                 atom("tapt", atom("clef", words(0, 8 << 16, 2 << 16)) + atom("prof", words(0, 8 << 16, 2 << 16))
                      + atom("enof", words(0, 8 << 16, 2 << 16))))
    sound = trak("soun", 48000, atom("stsd", words(0, 1) + sound_entry("in24", 1)) + table("stts", 1, 1920, 1)
                 + table("stsc", 1, 1, 1920, 1) + table("stsz", 4, 1920) + atom("co64", words(0, 1, 0, 112)))
    tmcd = trak("tmcd", 30000, atom("stsd", words(0, 1) + struct.pack(">I", 34) + b"tmcd" + bytes(6) + b"\0\1"
                                    + words(0, 1, 30000, 1001) + b"\x1e\0") + table("stco", 1, 176))
    keys = atom("keys", words(0, 2) + words(8 + 26) + b"mdta" + b"com.apple.quicktime.author"
                + words(8 + 27) + b"mdta" + b"com.apple.quicktime.comment")
    ilst = atom("ilst", words(8 + 8 + 16, 1) + atom("data", words(1, 0) + b"Jo Smith")
                + words(8 + 8 + 13, 2) + atom("data", words(1, 0) + b"note"))
    meta = atom("meta", words(0) + atom("hdlr", words(0, 0, 0x6D647461, 0, 0, 0) + b"\0") + keys + ilst)
    mvhd = atom("mvhd", words(0, 0, 0, 600, 60) + bytes(80))
    moov = atom("moov", mvhd + video + sound + tmcd + meta)
    mdat = atom("mdat", bytes(range(256)) * 2)
    wide_mdat = struct.pack(">I4sQ", 1, b"mdat", 16 + 512) + bytes(range(256)) * 2
    return {
        "every-table.mov": atom("ftyp", b"qt  \0\0\0\0qt  ") + mdat + moov,
        "every-table-wide-mdat.mov": wide_mdat + moov,
        "keys-claiming-4g.mov": struct.pack(">I4sII", 0xFFFFFFFF, b"keys", 0, 0xFFFFFFFF) + words(12) + b"mdta"
        + b"ABCDEFGHIJKLMNOP",
        "keys-64-bit-size.mov": struct.pack(">I4sQII", 1, b"keys", 0x7FFFFFFFFFFFFFF0, 0, 0xFFFFFFFF) + bytes(16),
    }


def large_tables():
    """Movies whose tables have an entry per chunk or sample: a reader that
    walks one table again for each entry of another takes hours on them."""
    mvhd = atom("mvhd", words(0, 0, 0, 600, 60) + bytes(80))
    mdat = atom("mdat", bytes(range(256)) * 2)
    desc = atom("stsd", words(0, 1) + image_entry("2vuy", 8, 2))

    def movie(stbl, edits):
        hdlr = atom("hdlr", words(0, 0x6D686C72, int.from_bytes(b"vide", "big"), 0, 0, 0) + b"\0")
        elst = atom("edts", atom("elst", words(0, len(edits)) + b"".join(words(*e) for e in edits)))
        mdia = atom("mdia", atom("mdhd", words(0, 0, 0, 25, 100) + bytes(4)) + hdlr + atom("minf", atom("stbl", stbl)))
        return atom("ftyp", b"qt  \0\0\0\0qt  ") + mdat + atom("moov", mvhd + atom("trak", atom("tkhd", bytes(84)) + elst + mdia))

    n = 120000
    stsc = table("stsc", n, *[w for i in range(n) for w in (i + 1, 1, 1)])
    per_chunk = movie(desc + table("stts", 1, n, 1) + stsc + table("stsz", 32, n)
                      + table("stco", n, *[40 + (i % 15) * 32 for i in range(n)]), [(n, 0, 0x10000)])
    chunks = 16000
    samples = chunks * 3 // 2
    every = movie(desc + table("stts", samples, *[w for i in range(samples) for w in (1, 1 + i % 2)])
                  + table("stsc", chunks, *[w for i in range(chunks) for w in (i + 1, 1 + i % 2, 1)])
                  + table("stsz", 0, samples, *[16 + i % 16 for i in range(samples)])
                  + atom("co64", words(0, chunks) + b"".join(struct.pack(">Q", 40 + (i % 15) * 32) for i in range(chunks)))
                  + table("stss", samples // 2, *range(1, samples, 2)),
                  [(1, i, 0x10000) for i in range(samples)])
    return {"stsc-entry-per-chunk.mov": per_chunk, "entry-per-sample.mov": every}


def tga_reproducers():
    head = bytearray(18)
    head[2] = 2
    head[12:14] = struct.pack("<H", 5000)
    head[14:16] = struct.pack("<H", 5000)
    head[16] = 32
    head[17] = 0x20
    return {"picture-larger-than-the-file.tga": bytes(head) + bytes(6)}


def avi_reproducers():
    def chunk(cid, size, body):
        return cid.encode() + struct.pack("<I", size) + body

    def lst(form, body):
        return chunk("LIST", 4 + len(body), form.encode() + body)

    strh = b"vidsBGRA" + bytes(48)
    ix = struct.pack("<HBBI", 2, 0, 1, 0xFFFFFFFF) + b"00dc" + bytes(12) + b"".join(
        struct.pack("<II", 64 * k, 16) for k in range(4))

    def avi(at, tail):
        indx = struct.pack("<HBBI", 4, 0, 0, 1) + b"00dc" + bytes(12) + struct.pack("<QII", at, 0xFFFFFFFF, 1)
        hdrl = lst("hdrl", lst("strl", chunk("strh", 56, strh) + chunk("indx", len(indx), indx)))
        body = b"AVI " + hdrl + tail
        return chunk("RIFF", len(body), body)

    head = len(avi(0, b""))
    idx1 = b"".join(b"00dc" + struct.pack("<III", 0x10, 4 * k, 4) for k in range(400))
    return {
        "ix00-of-4g.avi": avi(head, chunk("ix00", 0xFFFFFFD8, ix)),
        "idx1-of-1.5g.avi": avi(0, chunk("idx1", 0x63000030, idx1)),
    }


def dpx_reproducers():
    return {"empty.dpx": b"", "magic-only.dpx": b"SDPX" + bytes(60)}


def compact_opendml(path):
    """The chunks of an AVI file with data chunks cut to 16 bytes, the rest
    as they are, and every index pointing at the chunks' new places."""
    f = open(path, "rb")
    size = os.path.getsize(path)
    lists = (b"RIFF", b"LIST")

    def parse(at, end):
        nodes = []
        while at + 8 <= end:
            f.seek(at)
            cid, length = struct.unpack("<4sI", f.read(8))
            padded = length + (length & 1)
            if cid in lists:
                form = f.read(4)
                nodes.append({"id": cid, "form": form, "at": at, "kids": parse(at + 12, min(at + 8 + padded, end))})
            else:
                keep = 16 if cid[2:] in (b"dc", b"db", b"wb") and length > 16 else length
                f.seek(at + 8)
                nodes.append({"id": cid, "at": at, "body": bytearray(f.read(keep))})
            at += 8 + padded
        return nodes

    top = parse(0, size)
    moved = {}

    def place(nodes, at):
        for n in nodes:
            moved[n["at"]] = at
            n["new"] = at
            if "kids" in n:
                at = place(n["kids"], at + 12)
            else:
                at += 8 + len(n["body"]) + (len(n["body"]) & 1)
        return at

    place(top, 0)
    movi_old, movi_new = [], []

    def patch(nodes):
        for n in nodes:
            if "kids" in n:
                if n["form"] == b"movi":
                    movi_old.append(n["at"] + 8)
                    movi_new.append(n["new"] + 8)
                patch(n["kids"])
                continue
            b = n["body"]
            # A small picture: the frames are 16 bytes now.
            if n["id"] == b"avih" and len(b) >= 40:
                struct.pack_into("<II", b, 32, 48, 16)
            elif n["id"] == b"strf" and len(b) >= 40 and struct.unpack_from("<I", b, 0)[0] == 40:
                struct.pack_into("<ii", b, 4, 48, 16)
            elif n["id"] == b"indx" and len(b) >= 24 and b[3] == 0:
                count = struct.unpack_from("<I", b, 4)[0]
                for k in range(min(count, (len(b) - 24) // 16)):
                    at = 24 + 16 * k
                    old = struct.unpack_from("<Q", b, at)[0]
                    struct.pack_into("<Q", b, at, moved.get(old, old))
            elif n["id"][:2] == b"ix" or n["id"][2:] == b"ix":
                count, base = struct.unpack_from("<I", b, 4)[0], struct.unpack_from("<Q", b, 12)[0]
                entries = []
                for k in range(min(count, (len(b) - 24) // 8)):
                    offset, length = struct.unpack_from("<II", b, 24 + 8 * k)
                    header = moved.get(base + offset - 8)
                    entries.append((header, min(length & 0x7FFFFFFF, 16) | (length & 0x80000000)))
                new_base = min(h for h, _ in entries if h is not None) if any(h for h, _ in entries) else 0
                struct.pack_into("<Q", b, 12, new_base)
                for k, (header, length) in enumerate(entries):
                    struct.pack_into("<II", b, 24 + 8 * k, (header or 0) + 8 - new_base, length)
            elif n["id"] == b"idx1" and movi_old:
                for at in range(0, len(b) - 15, 16):
                    offset, length = struct.unpack_from("<II", b, at + 8)
                    header = moved.get(movi_old[0] + offset, movi_new[0] + offset)
                    struct.pack_into("<II", b, at + 8, header - movi_new[0], min(length, 16))

    patch(top)

    def emit(nodes):
        out = b""
        for n in nodes:
            if "kids" in n:
                inner = n["form"] + emit(n["kids"])
                out += n["id"] + struct.pack("<I", len(inner)) + inner
            else:
                b = bytes(n["body"])
                out += n["id"] + struct.pack("<I", len(b)) + b + (b"\0" if len(b) & 1 else b"")
        return out

    return emit(top)


def opendml_seeds(path):
    whole = compact_opendml(path)
    cut = bytearray(whole)
    # The same file with its first standard index claiming 2^32-1 entries.
    at = whole.find(b"ix00")
    if at >= 0:
        struct.pack_into("<I", cut, at + 12, 0xFFFFFFFF)
    return {"opendml-writer.avi": whole, "opendml-writer-count.avi": bytes(cut)}


CODECS = ["apch", "apcn", "apcs", "apco", "ap4h", "ap4x", "dvc ", "dvcp", "dvpp", "dv5n", "dv5p", "dvh5", "dvh6",
          "dvhp", "AVdv", "jpeg", "mjpa", "AVDJ", "mx3n", "mx5p", "ai12", "ai5q", "AVdn", "CFHD", "rle ", "tga ",
          "tiff", "Shr3", "Shr6", "2vuy", "v210", "raw "]


def codec_frames():
    """One frame of each codec as ffmpeg encodes it, behind the header
    fuzz_imagedecompress reads (codec, destination, width, height, extension
    length). Needs ffmpeg; none without it."""
    import shutil
    import subprocess
    if not shutil.which("ffmpeg"):
        return {}
    cases = [
        ("prores_hq", "apch", 0, "64x32", "-c:v prores_ks -profile:v 3"),
        ("prores_4444", "ap4h", 4, "64x32", "-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le"),
        ("prores_proxy", "apco", 2, "64x32", "-c:v prores_ks -profile:v 0"),
        ("dv_ntsc", "dvc ", 3, "720x480", "-c:v dvvideo -pix_fmt yuv411p -r 30000/1001"),
        ("dnxhr", "AVdn", 2, "256x128", "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p"),
        ("jpeg", "jpeg", 1, "64x32", "-c:v mjpeg -q:v 2"),
        ("imx", "mx5p", 2, "720x608", "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M"),
        ("cineform", "CFHD", 0, "64x32", "-c:v cfhd"),
        ("animation", "rle ", 0, "32x16", "-c:v qtrle"),
        ("targa", "tga ", 1, "32x16", "-c:v targa -pix_fmt bgra"),
        ("tiff", "tiff", 0, "32x16", "-c:v tiff -pix_fmt rgb24"),
        ("v210", "v210", 3, "48x8", "-c:v v210"),
        ("2vuy", "2vuy", 2, "32x8", "-c:v rawvideo -pix_fmt uyvy422"),
    ]
    out = {}
    for name, tag, dest, size, args in cases:
        cmd = ("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=%s:rate=25 -frames:v 1 %s -f rawvideo -"
               % (size, args))
        frame = subprocess.run(cmd.split(), capture_output=True).stdout
        if not frame:
            continue
        w, h = (int(v) for v in size.split("x"))
        out[name] = struct.pack("<BBHHH", CODECS.index(tag), dest, w - 1, h - 1, 0) + frame
    # A description with extension atoms (fiel, colr, a broken one) in front of a ProRes frame.
    if "prores_hq" in out:
        ext = atom("fiel", b"\x02\x0e") + atom("colr", b"nclc" + struct.pack(">HHH", 1, 1, 1)) + b"\x00\x00\x00\x04pasp"
        out["prores_extensions"] = out["prores_hq"][:6] + struct.pack("<H", len(ext)) + ext + out["prores_hq"][8:]
    return out


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["--opendml"]:
        root = args[2] if len(args) > 2 else os.path.join(HERE, "corpus")
        write(os.path.join(root, "fuzz_avireader"), opendml_seeds(args[1]))
        sys.exit(0)
    root = args[0] if args else os.path.join(HERE, "corpus")
    write(os.path.join(root, "fuzz_rawareader"), rawa_files())
    write(os.path.join(root, "fuzz_nubreply"), nub_replies())
    write(os.path.join(root, "fuzz_nubpacket"), wait_kinds())
    write(os.path.join(root, "fuzz_sonyprotocol"), deck_answers())
    write(os.path.join(root, "fuzz_brodaserial"), serial_answers())
    write(os.path.join(root, "fuzz_simdevices"), device_lists())
    write(os.path.join(root, "fuzz_flashheader"), flash_headers())
    write(os.path.join(root, "fuzz_zorvopersist"), engine_settings())
    write(os.path.join(root, "fuzz_qberr"), error_log())
    write(os.path.join(root, "fuzz_preferences"), preference_files())
    write(os.path.join(root, "fuzz_movreader"), movies())
    write(os.path.join(root, "fuzz_moviefile"), large_tables())
    write(os.path.join(root, "fuzz_tgareader"), tga_reproducers())
    write(os.path.join(root, "fuzz_avireader"), avi_reproducers())
    write(os.path.join(root, "fuzz_dpxheader"), dpx_reproducers())
    write(os.path.join(root, "fuzz_ext422reply"), {"empty": b""})
    write(os.path.join(root, "fuzz_imagedecompress"), codec_frames())
