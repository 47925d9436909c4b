// Frame rings ("autocirculate"): the driver runs a ring of frame buffers per
// crosspoint, one step at each vertical interrupt of the programmed format.
// A capture ring fills the next free frame with a moving test pattern, the
// frame's timecode and its share of 48 kHz audio; a playout ring shows the
// oldest queued frame. Steps are taken lazily, up to the clock's present,
// whenever a ring is looked at, so a stepped clock drives rings exactly.
// A ring belongs to the process that set it up or started it; once that
// process has ended, the ring is free for the next one to set up.
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "simclock.h"
#include "simdevice.h"
#include "simtesthooks.h"
#include "vyxiokit.h"
#include "zkr4driverstructs.h"

namespace vyxsim {

namespace {

bool IsCapture(uint32_t crosspoint) {
    switch (crosspoint) {
    case ZKR4CROSSPOINT_INPUT1: case ZKR4CROSSPOINT_INPUT2: case ZKR4CROSSPOINT_INPUT3:
    case ZKR4CROSSPOINT_INPUT4: case ZKR4CROSSPOINT_INPUT5: case ZKR4CROSSPOINT_INPUT6:
    case ZKR4CROSSPOINT_INPUT7: case ZKR4CROSSPOINT_INPUT8:
        return true;
    default:
        return false;
    }
}

bool IsPlayout(uint32_t crosspoint) {
    switch (crosspoint) {
    case ZKR4CROSSPOINT_CHANNEL1: case ZKR4CROSSPOINT_CHANNEL2: case ZKR4CROSSPOINT_CHANNEL3:
    case ZKR4CROSSPOINT_CHANNEL4: case ZKR4CROSSPOINT_CHANNEL5: case ZKR4CROSSPOINT_CHANNEL6:
    case ZKR4CROSSPOINT_CHANNEL7: case ZKR4CROSSPOINT_CHANNEL8:
        return true;
    default:
        return false;
    }
}

uint32_t RingFrames(const RingState& r) { return static_cast<uint32_t>(r.endFrame - r.startFrame + 1); }

// Audio channels of an audio system as its control register sets them:
// 16, 8 or 6.
uint32_t AudioChannels(const DeviceShared& s, uint32_t audioSystem) {
    static const uint32_t kAudioControl[8] = {24, 240, 278, 279, 440, 444, 448, 452};
    uint32_t control = s.regs[kAudioControl[audioSystem < 8 ? audioSystem : 0]];
    return (control & 0x100000) ? 16 : (control & 0x10000) ? 8 : 6;
}

struct Raster {
    uint32_t width, lines;
};

uint32_t Geometry(const DeviceShared& s) { return (s.regs[0] >> 3) & 0xF; }
uint32_t PixelFormat(const DeviceShared& s) { return ((s.regs[1] >> 1) & 0xF) | (((s.regs[1] >> 6) & 1) << 4); }

// A quad raster is programmed as its quarter geometry in register 0 and a
// quad enable in register 267: the 4K squares (bit 3) or the 425
// multiplexers (bits 20 to 23).
const uint32_t kRegGlobalControl2 = 267;
bool QuadRaster(const DeviceShared& s) { return (s.regs[kRegGlobalControl2] & (0x8u | 0xF00000u)) != 0; }

Raster RasterOf(const DeviceShared& s) {
    Raster r;
    switch (Geometry(s)) {
    case 1: r = {1280, 720}; break;
    case 2: r = {720, 486}; break;
    case 3: r = {720, 576}; break;
    case 10: r = {2048, 1080}; break;
    case 11: r = {2048, 1556}; break;
    default: r = {1920, 1080}; break;
    }
    if (QuadRaster(s)) {
        r.width *= 2;
        r.lines *= 2;
    }
    return r;
}

bool AnyOf(uint32_t value, std::initializer_list<uint32_t> set) {
    for (uint32_t v : set)
        if (v == value)
            return true;
    return false;
}

// Bytes of one line of the frame-buffer format; 0 for formats that are not
// drawn (compressed and raw ones).
uint64_t LinePitch(uint32_t format, uint32_t width) {
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR:
    case ZKR4_FBF_10BIT_YCBCR_DPX: return (width + 47) / 48 * 128;  // 6 pixels in 16 bytes
    case ZKR4_FBF_8BIT_YCBCR:
    case ZKR4_FBF_8BIT_YCBCR_YUY2: return width * 2ull;
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR: return width * 3ull;
    case ZKR4_FBF_48BIT_RGB: return width * 6ull;
    case ZKR4_FBF_ARGB:
    case ZKR4_FBF_RGBA:
    case ZKR4_FBF_ABGR:
    case ZKR4_FBF_10BIT_RGB:
    case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN:
    case ZKR4_FBF_10BIT_RGB_PACKED: return width * 4ull;
    default: return 0;
    }
}

uint32_t ByteSwap(uint32_t w) { return __builtin_bswap32(w); }

// Repeats a group of bytes along a line.
void FillLine(uint8_t* line, uint64_t pitch, const void* group, size_t size) {
    for (uint64_t x = 0; x + size <= pitch; x += size)
        std::memcpy(line + x, group, size);
}

// One line of a grey picture, luma given in the 10-bit video range (64 to
// 940) with neutral chroma, in the layout of the frame-buffer format. RGB
// formats carry full-range RGB, the range the input's YCbCr converts to.
void GreyLine(uint32_t format, uint8_t* line, uint64_t pitch, uint32_t level) {
    const uint32_t above = level > 940 ? 876 : level < 64 ? 0 : level - 64;
    const uint32_t g10 = (above * 1023 + 438) / 876, g8 = (above * 255 + 438) / 876;
    const uint32_t g16 = (above * 65535 + 438) / 876;
    const uint8_t y8 = uint8_t(level >> 2);
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR:
    case ZKR4_FBF_10BIT_YCBCR_DPX: {
        uint32_t w[4] = {512 | (level << 10) | (512u << 20), level | (512u << 10) | (level << 20),
                         512 | (level << 10) | (512u << 20), level | (512u << 10) | (level << 20)};
        if (format == ZKR4_FBF_10BIT_YCBCR_DPX)
            for (uint32_t& word : w)
                word = ByteSwap(word << 2);
        FillLine(line, pitch, w, sizeof w);
        break;
    }
    case ZKR4_FBF_8BIT_YCBCR: {
        const uint8_t q[4] = {128, y8, 128, y8};
        FillLine(line, pitch, q, 4);
        break;
    }
    case ZKR4_FBF_8BIT_YCBCR_YUY2: {
        const uint8_t q[4] = {y8, 128, y8, 128};
        FillLine(line, pitch, q, 4);
        break;
    }
    case ZKR4_FBF_ARGB:  // B G R A
    case ZKR4_FBF_ABGR:  // R G B A
    case ZKR4_FBF_RGBA: {  // A R G B
        const uint8_t grey = uint8_t(g8);
        uint8_t q[4] = {grey, grey, grey, grey};
        q[format == ZKR4_FBF_RGBA ? 0 : 3] = 0xFF;
        FillLine(line, pitch, q, 4);
        break;
    }
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR: std::memset(line, int(g8), pitch); break;
    case ZKR4_FBF_48BIT_RGB: {
        const uint16_t w[3] = {uint16_t(g16), uint16_t(g16), uint16_t(g16)};
        FillLine(line, pitch, w, sizeof w);
        break;
    }
    case ZKR4_FBF_10BIT_RGB: {
        const uint32_t w = g10 | (g10 << 10) | (g10 << 20);
        FillLine(line, pitch, &w, 4);
        break;
    }
    case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN: {
        uint32_t w = (g10 << 22) | (g10 << 12) | (g10 << 2);
        if (format == ZKR4_FBF_10BIT_DPX)
            w = ByteSwap(w);  // big-endian words
        FillLine(line, pitch, &w, 4);
        break;
    }
    case ZKR4_FBF_10BIT_RGB_PACKED: {
        const uint32_t hi = g10 >> 2, lo = g10 & 3;
        const uint32_t w = hi | (hi << 8) | (hi << 16) | (lo << 24) | (lo << 26) | (lo << 28);
        FillLine(line, pitch, &w, 4);
        break;
    }
    default: break;
    }
}

// Bytes of the group GreyLine repeats along a line of the format.
uint32_t GroupBytes(uint32_t format) {
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR:
    case ZKR4_FBF_10BIT_YCBCR_DPX: return 16;
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR: return 1;
    case ZKR4_FBF_48BIT_RGB: return 6;
    default: return 4;
    }
}

// A line is its grey level's 48-byte block (a whole number of any format's
// groups) over and over. Each format's blocks, one per level, are kept twice
// over so that any phase of a block reads as 48 bytes in a row.
const uint32_t kLevels = 876, kBlock = 48;

const uint8_t* LevelBlocks(uint32_t format) {
    static std::once_flag once[32];
    static uint8_t* blocks[32];
    format &= 31;
    std::call_once(once[format], [format] {
        uint8_t* b = new uint8_t[kLevels * 2 * kBlock]();
        for (uint32_t i = 0; i < kLevels; i++) {
            GreyLine(format, b + i * 2 * kBlock, kBlock, 64 + i);
            std::memcpy(b + i * 2 * kBlock + kBlock, b + i * 2 * kBlock, kBlock);
        }
        blocks[format] = b;
    });
    return blocks[format];
}

// Fills n bytes with a block's bytes from phase on, repeated. Plain stores:
// the host reads a frame soon after it arrives, from the caches.
void FillBlocks(uint8_t* out, uint64_t n, const uint8_t* block2, uint32_t phase) {
    uint64_t i = 0;
#if defined(__SSE2__)
    uint64_t head = (16 - (reinterpret_cast<uintptr_t>(out) & 15)) & 15;
    if (n >= 64) {
        for (; i < head; i++)
            out[i] = block2[(phase + i) % kBlock];
        const uint8_t* b = block2 + (phase + head) % kBlock;
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 32));
        for (; i + kBlock <= n; i += kBlock) {
            _mm_store_si128(reinterpret_cast<__m128i*>(out + i), v0);
            _mm_store_si128(reinterpret_cast<__m128i*>(out + i + 16), v1);
            _mm_store_si128(reinterpret_cast<__m128i*>(out + i + 32), v2);
        }
    }
#endif
    for (; i < n; i++)
        out[i] = block2[(phase + i) % kBlock];
}

struct PictureLayout {
    uint64_t pitch;    // bytes of a line
    uint64_t drawn;    // bytes of a line the pattern writes: whole groups
    uint64_t extent;   // bytes of all lines
};

PictureLayout LayoutOf(const PendingPicture& p) {
    PictureLayout l;
    l.pitch = LinePitch(p.format, p.width);
    l.drawn = l.pitch - l.pitch % GroupBytes(p.format);
    l.extent = l.pitch * p.lines;
    return l;
}

// Writes bytes [from, to) of the picture (offsets in it) to out, which
// stands for byte from. Bytes the pattern leaves alone are left alone.
void DrawPicture(const PendingPicture& p, uint64_t from, uint64_t to, uint8_t* out) {
    const PictureLayout l = LayoutOf(p);
    if (l.pitch == 0)
        return;
    if (to > l.extent)
        to = l.extent;
    if (const uint8_t* picture = CapturePicture(p.format, p.width, p.lines, p.frame)) {
        if (from < to)
            std::memcpy(out, picture + from, to - from);
        return;
    }
    const uint8_t* blocks = LevelBlocks(p.format);
    for (uint64_t y = from / l.pitch; y * l.pitch < to; y++) {
        const uint64_t line = y * l.pitch;
        const uint64_t a = from > line ? from : line;
        const uint64_t b = to < line + l.drawn ? to : line + l.drawn;
        if (a >= b)
            continue;
        const uint32_t level = static_cast<uint32_t>((y + p.frame * 8) % kLevels);  // 10-bit video range
        FillBlocks(out + (a - from), b - a, blocks + level * 2 * kBlock, static_cast<uint32_t>((a - line) % kBlock));
    }
}

// Frame n of the moving pattern, horizontal bands of grey that move down
// eight lines a frame in the frame-buffer format programmed, for a frame
// buffer at offset; false for formats that are not drawn.
bool PictureOf(const DeviceShared& s, uint64_t offset, uint64_t frameSize, uint64_t memorySize, uint64_t n,
               PendingPicture* p) {
    Raster r = RasterOf(s);
    uint32_t format = PixelFormat(s);
    uint64_t pitch = LinePitch(format, r.width);
    if (pitch == 0 || offset >= memorySize)
        return false;
    uint64_t lines = r.lines;
    if (lines * pitch > frameSize)
        lines = frameSize / pitch;
    if (lines * pitch > memorySize - offset)
        lines = (memorySize - offset) / pitch;
    if (lines == 0)
        return false;
    std::memset(p, 0, sizeof *p);
    p->offset = offset;
    p->frame = n;
    p->format = format;
    p->width = r.width;
    p->lines = static_cast<uint32_t>(lines);
    return true;
}

bool Overlap(const PendingPicture& p, uint64_t offset, uint64_t bytes) {
    return bytes && p.offset < offset + bytes && offset < p.offset + LayoutOf(p).extent;
}

void DropPending(DeviceShared& s, uint32_t i) {
    s.pending[i] = s.pending[--s.pendingPictures];
}

void DrawPending(Device& d, uint32_t i) {
    DeviceShared& s = *d.Shared();
    const PendingPicture p = s.pending[i];
    DropPending(s, i);
    if (p.offset + LayoutOf(p).extent <= d.FrameMemorySize())  // gone if frame memory shrank
        DrawPicture(p, 0, LayoutOf(p).extent, d.FrameMemory() + p.offset);
}

// Whether a live process has frame memory mapped, where it can read any
// byte at any time.
bool FrameMemoryWatched(DeviceShared& s) {
    if (s.frameMappersFull)
        return true;
    bool watched = false;
    for (int32_t& pid : s.frameMappers)
        if (pid > 0) {
            if (ProcessIsAlive(pid))
                watched = true;
            else
                pid = 0;
        }
    return watched;
}

// A capture picture for frame memory: pictures it overwrites whole are
// forgotten, others it touches are drawn first. It is kept pending unless
// someone watches frame memory or there is no room to keep it.
void PutPicture(Device& d, const PendingPicture& p) {
    DeviceShared& s = *d.Shared();
    const PictureLayout l = LayoutOf(p);
    for (uint32_t i = 0; i < s.pendingPictures;) {
        const PendingPicture& q = s.pending[i];
        if (!Overlap(q, p.offset, l.extent)) {
            i++;
        } else if (l.drawn == l.pitch && q.offset >= p.offset && q.offset + LayoutOf(q).extent <= p.offset + l.extent) {
            DropPending(s, i);
        } else {
            DrawPending(d, i);
        }
    }
    if (s.pendingPictures < kMaxPendingPictures && !FrameMemoryWatched(s))
        s.pending[s.pendingPictures++] = p;
    else
        DrawPicture(p, 0, l.extent, d.FrameMemory() + p.offset);
}

// Reads frame memory bytes [offset, offset + bytes) to out, pending pictures
// drawn straight into out.
void ReadFrameMemory(Device& d, uint64_t offset, uint64_t bytes, uint8_t* out) {
    DeviceShared& s = *d.Shared();
    const uint8_t* memory = d.FrameMemory();
    uint64_t at = offset;
    const uint64_t end = offset + bytes;
    while (at < end) {
        // The first pending picture that holds or follows byte at.
        const PendingPicture* next = nullptr;
        for (uint32_t i = 0; i < s.pendingPictures; i++) {
            const PendingPicture& q = s.pending[i];
            if (Overlap(q, at, end - at) && (!next || q.offset < next->offset))
                next = &q;
        }
        uint64_t copyEnd = next ? (next->offset > at ? next->offset : at) : end;
        if (copyEnd > at) {
            std::memcpy(out + (at - offset), memory + at, copyEnd - at);
            at = copyEnd;
        }
        if (!next)
            break;
        const PictureLayout l = LayoutOf(*next);
        const uint64_t pictureEnd = next->offset + l.extent < end ? next->offset + l.extent : end;
        if (l.drawn != l.pitch)  // what the pattern leaves alone stays as frame memory holds it
            std::memcpy(out + (at - offset), memory + at, pictureEnd - at);
        DrawPicture(*next, at - next->offset, pictureEnd - next->offset, out + (at - offset));
        at = pictureEnd;
    }
}

void StepRing(Device& d, RingState& r, uint32_t crosspoint, uint64_t frame, uint64_t nowNs) {
    DeviceShared& s = *d.Shared();
    switch (r.state) {
    case ZKR4_AUTOCIRCULATE_STARTING:
        r.state = ZKR4_AUTOCIRCULATE_RUNNING;
        r.startNs = nowNs;
        r.cadenceBase = frame;
        break;
    case ZKR4_AUTOCIRCULATE_STOPPING:
        r.state = ZKR4_AUTOCIRCULATE_DISABLED;
        return;
    case ZKR4_AUTOCIRCULATE_RUNNING:
        break;
    default:
        return;
    }
    uint32_t count = RingFrames(r);
    uint64_t fbSize = FrameBufferSize(s);
    if (IsCapture(crosspoint)) {
        if (r.level >= count) {
            r.framesDropped++;
            return;
        }
        uint32_t slot = r.writeIndex;
        uint64_t cardFrame = static_cast<uint64_t>(r.startFrame) + slot;
        PendingPicture picture;
        if (PictureOf(s, cardFrame * fbSize, fbSize, d.FrameMemorySize(), frame, &picture))
            PutPicture(d, picture);
        RingSlot& info = r.slots[slot];
        info.vbiFrame = frame;
        info.timeNs = FrameStartNs(s, frame);
        info.rp188 = TimecodeForFrame(frame, s.rateCode);
        uint32_t samples = AudioSamplesForFrame(s.rateCode, frame - r.cadenceBase);
        info.audioStartSample = r.audioSample;
        r.channelCount = AudioChannels(s, r.audioSystem);  // as the audio system is set now
        info.audioBytes = samples * r.channelCount * 4;
        r.audioSample += samples;
        info.frameIdentifier = 0;
        r.activeFrame = static_cast<int32_t>(cardFrame);
        r.writeIndex = (slot + 1) % count;
        r.level++;
    } else {
        if (r.level == 0) {
            r.framesDropped++;  // nothing queued: the last frame repeats
            return;
        }
        uint32_t slot = r.readIndex;
        r.readIndex = (slot + 1) % count;
        r.level--;
        r.activeFrame = r.startFrame + static_cast<int32_t>(slot);
        r.shownIdentifier = r.slots[slot].frameIdentifier;
        r.slots[slot].vbiFrame = frame;
        r.slots[slot].timeNs = FrameStartNs(s, frame);
        r.framesProcessed++;
    }
}

RingState* RingOf(Device& d, uint32_t crosspoint) {
    if (!IsCapture(crosspoint) && !IsPlayout(crosspoint))
        return nullptr;
    return &d.Shared()->rings[crosspoint];
}

}  // namespace

uint64_t FrameBufferSize(const DeviceShared& s) {
    uint32_t g = Geometry(s);
    uint32_t f = PixelFormat(s);
    if (QuadRaster(s)) {
        // Four quarter frames, twice that for the deepest formats of the raster.
        bool deep = g == 10 ? AnyOf(f, {2, 3, 4, 6, 7, 15, 20, 21}) : AnyOf(f, {16, 21});
        return kFrameBufferUnit * (deep ? 8 : 4);
    }
    uint64_t size = kFrameBufferUnit;
    if (g >= 8 && g <= 15)
        size *= 2;
    if (AnyOf(f, {16, 21, 22}))
        size *= 2;
    return size;
}

void DrawPendingPictures(Device& d, uint64_t offset, uint64_t bytes) {
    DeviceShared& s = *d.Shared();
    for (uint32_t i = 0; i < s.pendingPictures;) {
        if (Overlap(s.pending[i], offset, bytes))
            DrawPending(d, i);
        else
            i++;
    }
}

void FrameMemoryMapped(Device& d) {
    DeviceLock lock(d);
    DeviceShared& s = *d.Shared();
    const int32_t pid = getpid();
    bool listed = false;
    int32_t* free = nullptr;
    for (int32_t& p : s.frameMappers) {
        if (p > 0 && !ProcessIsAlive(p))
            p = 0;
        listed = listed || p == pid;
        if (p <= 0 && !free)
            free = &p;
    }
    if (!listed) {
        if (free)
            *free = pid;
        else
            s.frameMappersFull = 1;
    }
    DrawPendingPictures(d, 0, d.FrameMemorySize());
}

void RingsCatchUp(Device& d, uint64_t nowNs) {
    DeviceShared& s = *d.Shared();
    uint64_t frames = FramesAt(s, nowNs);
    for (uint32_t x = 0; x < kNumRings; x++) {
        RingState& r = s.rings[x];
        if (r.state == ZKR4_AUTOCIRCULATE_DISABLED || r.state == ZKR4_AUTOCIRCULATE_INIT ||
            r.state == ZKR4_AUTOCIRCULATE_PAUSED) {
            r.lastFrame = frames;
            continue;
        }
        if (frames <= r.lastFrame)
            continue;
        // After a long absence only the last two rings' worth of steps matter.
        uint64_t limit = 2ull * RingFrames(r) + 2;
        uint64_t first = r.lastFrame + 1;
        if (frames - r.lastFrame > limit) {
            uint64_t skipped = frames - r.lastFrame - limit;
            if (r.state == ZKR4_AUTOCIRCULATE_RUNNING)
                r.framesDropped += static_cast<uint32_t>(skipped);
            first = frames - limit + 1;
        }
        for (uint64_t f = first; f <= frames; f++)
            StepRing(d, r, x, f, FrameStartNs(s, f));
        r.lastFrame = frames;
    }
}

Result RingControl(Device& d, const void* commandBytes) {
    AUTOCIRCULATE_DATA_64 c;
    std::memcpy(&c, commandBytes, sizeof c);
    uint64_t now = DeviceNow(*d.Shared());
    DeviceLock lock(d);
    RingsCatchUp(d, now);
    DeviceShared& s = *d.Shared();
    RingState* r = RingOf(d, static_cast<uint32_t>(c.crosspoint));
    if (!r)
        return kIOReturnBadArgument;
    switch (c.eCommand) {
    case eInitAutoCirc: {
        if (r->state != ZKR4_AUTOCIRCULATE_DISABLED && r->state != ZKR4_AUTOCIRCULATE_INIT &&
            ProcessIsAlive(r->holderPid))
            return kIOReturnBusy;
        if (c.value1 < 0 || c.value2 < c.value1 || c.value2 - c.value1 + 1 > static_cast<int32_t>(kMaxRingFrames))
            return kIOReturnBadArgument;
        uint64_t fbSize = FrameBufferSize(s);
        if ((static_cast<uint64_t>(c.value2) + 1) * fbSize > d.FrameMemorySize())
            return kIOReturnNoSpace;
        std::memset(r, 0, sizeof *r);
        r->state = ZKR4_AUTOCIRCULATE_INIT;
        r->startFrame = c.value1;
        r->endFrame = c.value2;
        r->activeFrame = c.value1;
        r->audioSystem = static_cast<uint32_t>(c.value3);
        r->channelCount = AudioChannels(s, r->audioSystem);
        uint32_t flags[8] = {c.flag1, c.flag2, c.flag3, c.flag4, c.flag5, c.flag6, c.flag7, c.flag8};
        std::memcpy(r->flags, flags, sizeof flags);
        r->lastFrame = FramesAt(s, now);
        r->holderPid = getpid();
        return kIOReturnSuccess;
    }
    case eStartAutoCirc:
        if (r->state != ZKR4_AUTOCIRCULATE_INIT)
            return kIOReturnNotReady;
        r->state = ZKR4_AUTOCIRCULATE_STARTING;
        r->holderPid = getpid();
        r->lastFrame = FramesAt(s, now);
        return kIOReturnSuccess;
    case eStopAutoCirc:
        if (r->state != ZKR4_AUTOCIRCULATE_DISABLED)
            r->state = ZKR4_AUTOCIRCULATE_STOPPING;
        return kIOReturnSuccess;
    case ePauseAutoCirc:
        // The flag clear holds the ring, set lets it run again: the playback
        // engine holds output with the one and releases it with the other.
        if (!c.flag1) {
            if (r->state == ZKR4_AUTOCIRCULATE_RUNNING || r->state == ZKR4_AUTOCIRCULATE_STARTING)
                r->state = ZKR4_AUTOCIRCULATE_PAUSED;
        } else if (r->state == ZKR4_AUTOCIRCULATE_PAUSED) {
            r->state = ZKR4_AUTOCIRCULATE_RUNNING;
            r->lastFrame = FramesAt(s, now);
        }
        return kIOReturnSuccess;
    case eFlushAutoCirculate:
        r->level = 0;
        r->readIndex = r->writeIndex;
        return kIOReturnSuccess;
    case ePrerollAutoCirculate:
        return r->state == ZKR4_AUTOCIRCULATE_DISABLED ? kIOReturnNotReady : kIOReturnSuccess;
    case eAbortAutoCirc:
        r->state = ZKR4_AUTOCIRCULATE_DISABLED;
        r->level = 0;
        r->readIndex = r->writeIndex = 0;
        return kIOReturnSuccess;
    case eSetActiveFrame:
        if (c.value1 < r->startFrame || c.value1 > r->endFrame)
            return kIOReturnBadArgument;
        r->activeFrame = c.value1;
        return kIOReturnSuccess;
    case eStartAutoCircAtTime:
    case eSetCaptureTask:
        return kIOReturnUnsupported;
    default:
        return kIOReturnBadArgument;  // a command of another selector
    }
}

Result RingStatus(Device& d, uint32_t crosspoint, void* out) {
    uint64_t now = DeviceNow(*d.Shared());
    DeviceLock lock(d);
    RingsCatchUp(d, now);
    RingState* r = RingOf(d, crosspoint);
    if (!r)
        return kIOReturnBadArgument;
    AUTOCIRCULATE_STATUS_STRUCT st;
    std::memset(&st, 0, sizeof st);
    st.crosspoint = static_cast<ZKR4Crosspoint>(crosspoint);
    st.state = static_cast<ZKR4AutoCirculateState>(r->state);
    st.startFrame = r->startFrame;
    st.endFrame = r->endFrame;
    st.activeFrame = r->activeFrame;
    st.startTime = r->startNs / 100;
    st.currentTime = now / 100;
    st.audioClockStartTime = st.startTime;
    st.audioClockCurrentTime = st.currentTime;
    st.framesProcessed = r->framesProcessed;
    st.framesDropped = r->framesDropped;
    st.bufferLevel = r->level;
    st.withAudio = r->flags[0];
    st.withRP188 = r->flags[1];
    std::memcpy(out, &st, sizeof st);
    return kIOReturnSuccess;
}

Result RingTransfer(Device& d, const void* commandBytes, void* resultBytes) {
    AUTOCIRCULATE_DATA_64 c;
    std::memcpy(&c, commandBytes, sizeof c);
    if (c.eCommand != eTransferAutoCirculate && c.eCommand != eTransferAutoCirculateEx &&
        c.eCommand != eTransferAutoCirculateEx2)
        return kIOReturnBadArgument;
    if (c.pointer1 == 0)
        return kIOReturnBadArgument;
    AUTOCIRCULATE_TRANSFER_STRUCT_64 t;
    std::memcpy(&t, reinterpret_cast<const void*>(static_cast<uintptr_t>(c.pointer1)), sizeof t);
    ZKR4RoutingTable routing;
    if (!ReadRoutingTable(c.eCommand == eTransferAutoCirculate ? 0 : c.pointer3, &routing))
        return kIOReturnBadArgument;

    uint64_t now = DeviceNow(*d.Shared());
    DeviceLock lock(d);
    RingsCatchUp(d, now);
    DeviceShared& s = *d.Shared();
    uint32_t crosspoint = static_cast<uint32_t>(t.crosspoint);
    RingState* r = RingOf(d, crosspoint);
    if (!r)
        return kIOReturnBadArgument;
    if (r->state == ZKR4_AUTOCIRCULATE_DISABLED)
        return kIOReturnNotReady;
    if (t.videoBufferSize < t.videoDmaOffset)
        return kIOReturnBadArgument;
    uint64_t fbSize = FrameBufferSize(s);
    if (t.videoDmaOffset > fbSize)
        return kIOReturnBadArgument;
    uint32_t count = RingFrames(*r);
    uint8_t* host = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(t.videoBuffer));
    // Never more than the host buffer holds, nor than a frame buffer holds.
    uint64_t videoBytes = t.videoBufferSize - t.videoDmaOffset;
    if (videoBytes > fbSize - t.videoDmaOffset)
        videoBytes = fbSize - t.videoDmaOffset;
    if (!host)
        videoBytes = 0;

    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
    std::memset(&result, 0, sizeof result);
    uint32_t slot;
    if (IsCapture(crosspoint)) {
        if (r->level == 0)
            return kIOReturnUnderrun;
        slot = r->readIndex;
        uint64_t cardFrame = static_cast<uint64_t>(r->startFrame) + slot;
        if (videoBytes)
            ReadFrameMemory(d, cardFrame * fbSize + t.videoDmaOffset, videoBytes, host + t.videoDmaOffset);
        const RingSlot& info = r->slots[slot];
        uint8_t* audio = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(t.audioBuffer));
        uint32_t audioBytes = 0;
        if (audio && t.audioBufferSize) {
            audioBytes = info.audioBytes < t.audioBufferSize ? info.audioBytes : t.audioBufferSize;
            audioBytes -= audioBytes % 4;
            uint32_t channels = r->channelCount ? r->channelCount : 1;
            for (uint32_t i = 0; i < audioBytes / 4; i++) {
                uint32_t sample = (info.audioStartSample + i / channels) << 8;  // counting samples
                std::memcpy(audio + i * 4ull, &sample, 4);
            }
        }
        result.frameRP188 = info.rp188;
        result.audioBytes = audioBytes;
        result.audioStartSample = info.audioStartSample;
        // Host monotonic nanoseconds: the streams layer's thousandth is the
        // system time in microseconds that capture start times are given in.
        result.frameTime = info.timeNs;
        result.captureTime = info.timeNs;
        result.captureFrameCount = static_cast<uint32_t>(info.vbiFrame);
        r->readIndex = (slot + 1) % count;
        r->level--;
        r->framesProcessed++;
    } else {
        if (r->level >= count)
            return kIOReturnNoSpace;
        slot = r->writeIndex;
        uint64_t cardFrame = static_cast<uint64_t>(r->startFrame) + slot;
        uint8_t* card = d.FrameMemory() + cardFrame * fbSize + t.videoDmaOffset;
        if (videoBytes) {
            DrawPendingPictures(d, cardFrame * fbSize + t.videoDmaOffset, videoBytes);
            std::memcpy(card, host + t.videoDmaOffset, videoBytes);
        }
        RingSlot& info = r->slots[slot];
        info.frameIdentifier = t.frameIdentifier;
        info.rp188 = t.rp188;
        info.audioBytes = t.audioBuffer ? t.audioBufferSize : 0;
        result.frameRP188 = t.rp188;
        result.audioBytes = info.audioBytes;
        r->writeIndex = (slot + 1) % count;
        r->level++;
    }
    ApplyRoutingTableLocked(d, routing);
    result.state = static_cast<ZKR4AutoCirculateState>(r->state);
    result.crosspoint = static_cast<ZKR4Crosspoint>(crosspoint);
    result.transferFrame = static_cast<uint32_t>(r->startFrame) + slot;
    result.bufferLevel = r->level;
    result.framesProcessed = r->framesProcessed;
    result.framesDropped = r->framesDropped;
    if (resultBytes)
        std::memcpy(resultBytes, &result, sizeof result);
    return kIOReturnSuccess;
}

Result RingFrameStamp(Device& d, const void* commandBytes) {
    AUTOCIRCULATE_DATA_64 c;
    std::memcpy(&c, commandBytes, sizeof c);
    if (c.eCommand != eGetFrameStamp && c.eCommand != eGetFrameStampEx2)
        return kIOReturnBadArgument;
    if (c.pointer1 == 0)
        return kIOReturnBadArgument;
    FRAME_STAMP_STRUCT* stamp = reinterpret_cast<FRAME_STAMP_STRUCT*>(static_cast<uintptr_t>(c.pointer1));
    uint64_t now = DeviceNow(*d.Shared());
    DeviceLock lock(d);
    RingsCatchUp(d, now);
    DeviceShared& s = *d.Shared();
    RingState* r = RingOf(d, static_cast<uint32_t>(c.crosspoint));
    if (!r)
        return kIOReturnBadArgument;
    FRAME_STAMP_STRUCT out;
    std::memcpy(&out, stamp, sizeof out);
    int32_t frame = c.value1;
    out.frame = static_cast<uint32_t>(frame);
    if (r->state != ZKR4_AUTOCIRCULATE_DISABLED && frame >= r->startFrame && frame <= r->endFrame) {
        const RingSlot& info = r->slots[frame - r->startFrame];
        out.frameTime = info.timeNs / 100;
        out.audioClockTimeStamp = info.timeNs / 100;
        out.startSample = info.audioStartSample;
    }
    out.currentTime = now / 100;
    out.currentFrame = static_cast<uint32_t>(r->activeFrame);
    uint64_t frames = FramesAt(s, now);
    out.currentFrameTime = FrameStartNs(s, frames) / 100;
    out.audioClockCurrentTime = out.currentTime;
    out.currentFieldCount = s.interlaced ? static_cast<uint32_t>(frames * 2) : static_cast<uint32_t>(frames);
    out.currentReps = 1;
    out.frameIdentifier = r->shownIdentifier;
    std::memcpy(stamp, &out, sizeof out);
    return kIOReturnSuccess;
}

}  // namespace vyxsim
