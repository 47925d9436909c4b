// Status registers that report what the simulated inputs carry: SDI 3G and
// level-B flags, the HDMI receiver, the analog decoder, the reference input
// (bits 16 to 23 of the input status word), the line counter, the
// FPGA-loaded bit and the timecode of the SDI inputs (writable: without a
// signal they read back what was written).
#include "simclock.h"
#include "simdevice.h"

namespace vyxsim {

namespace {

enum : uint32_t {
    kRegFlashProgram = 17,
    kRegLineCount = 18,
    kRegInputStatus = 22,
    kRegAnalogInputStatus = 81,
    kRegHDMIInputStatus = 126,
    kRegSDIInput3GStatus = 232,
    kRegSDIInput3GStatus2 = 287,
    kRegSDI5678Input3GStatus = 457,
};

const uint32_t kFPGALoadedBit = 0x200;

// Timecode registers of inputs 1 to 8: DBB, bits 0-31, bits 32-63.
const uint32_t kTimecodeRegs[8][3] = {{29, 30, 31}, {64, 65, 66}, {268, 269, 270}, {273, 274, 275}, {342, 340, 341},
                                      {418, 416, 417}, {427, 425, 426}, {436, 434, 435}};

bool IsLevelB(uint32_t format) { return format >= 18 && format <= 20; }
// 1080-line progressive pictures above 30 frames travel on 3G links.
bool Is3G(uint32_t format) { return IsLevelB(format) || (format >= 23 && format <= 25) || format == 110 || format == 111 || format == 114 || format == 115 || format == 116 ||
                                      (format >= 100 && format <= 109); }

// Scan-geometry code of the input status words.
uint32_t ScanCode(const SimFormat& f) {
    switch (f.standard) {
    case 0:
    case 4: return f.geometry == 10 || f.geometry == 17 ? 8 : 4;
    case 1: return 3;
    case 2: return 1;
    case 3: return 2;
    case 5: return 9;
    default: return 0;
    }
}

uint32_t ThreeGBits(const DeviceShared& s, uint32_t input) {
    uint32_t f = input < kMaxInputs ? s.inputFormats[input] : 0;
    return (Is3G(f) ? 1u : 0u) | (IsLevelB(f) ? 2u : 0u);
}

uint32_t ReferenceBits(const DeviceShared& s) {
    const SimFormat* f = FormatByNumber(s.referenceFormat);
    if (!f)
        return 0;
    bool progressive = f->standard == 1 || f->standard == 4 || f->standard == 5;
    return (f->rate & 0xF) << 16 | (ScanCode(*f) & 7) << 20 | (progressive ? 1u : 0u) << 23;
}

uint32_t HDMIStatus(const DeviceShared& s) {
    const SimFormat* f = FormatByNumber(s.hdmiFormat);
    if (!f || f->geometry >= 16)
        return 0;
    // Version-1 receivers report the standard; version-2 ones their own code
    // (the same numbers for the rasters the simulator carries).
    return 1u | (f->standard & 0xF) << 4 | (f->standard & 7) << 24 | (f->rate & 0xF) << 28;
}

uint32_t AnalogStatus(const DeviceShared& s) {
    const SimFormat* f = FormatByNumber(s.analogFormat);
    if (!f)
        return 0;
    uint32_t word = 1u | (f->standard & 7) << 24 | (f->rate & 0xF) << 28;
    if (f->standard == 2)
        word |= 0x10000;  // composite locked, 525 lines
    else if (f->standard == 3)
        word |= 0x10000 | 0x8000 | 0x40000;  // composite locked, 625 lines
    return word;
}

// The line the output raster is on: the fraction of the current frame.
uint32_t LineCount(const DeviceShared& s, uint64_t now) {
    uint64_t frame = FramesAt(s, now);
    uint64_t start = FrameStartNs(s, frame);
    uint64_t next = FrameStartNs(s, frame + 1);
    if (next <= start || now < start)
        return 1;
    uint32_t lines = 1125;
    return 1 + static_cast<uint32_t>((now - start) * lines / (next - start));
}

uint32_t TimecodeWord(const DeviceShared& s, uint32_t input, uint32_t word, uint64_t now, uint32_t reg) {
    // No signal: the output timecode written there.
    return FormatByNumber(s.inputFormats[input]) ? InputTimecodeWord(s, input, word, now) : s.regs[reg];
}

}  // namespace

uint32_t InputTimecodeWord(const DeviceShared& s, uint32_t input, uint32_t word, uint64_t now) {
    const SimFormat* f = input < kMaxInputs ? FormatByNumber(s.inputFormats[input]) : nullptr;
    if (!f)
        return 0;
    uint64_t num = 0, den = 1;
    FrameRate(f->rate, &num, &den);
    uint64_t frames = static_cast<uint64_t>(static_cast<unsigned __int128>(now - s.createdNs) * num /
                                            (static_cast<unsigned __int128>(den) * 1000000000u));
    RP188_STRUCT tc = TimecodeForFrame(frames, f->rate);
    return word == 0 ? tc.DBB : word == 1 ? tc.Low : tc.High;
}

bool IsSignalStatusRegister(uint32_t reg) {
    switch (reg) {
    case kRegLineCount:
    case kRegAnalogInputStatus:
    case kRegHDMIInputStatus:
    case kRegSDIInput3GStatus:
    case kRegSDIInput3GStatus2:
    case kRegSDI5678Input3GStatus:
        return true;
    default:
        break;
    }
    return false;
}

bool SignalStatusValue(Device& d, uint32_t reg, uint32_t* value) {
    const DeviceShared& s = *d.Shared();
    switch (reg) {
    case kRegFlashProgram: *value = s.regs[reg] | kFPGALoadedBit; return true;
    case kRegLineCount: *value = LineCount(s, DeviceNow(*d.Shared())); return true;
    case kRegInputStatus:
        // Bits 16 to 23 describe the reference input; 24 to 27 are settings.
        *value = (s.regs[reg] & 0x0F000000u) | ReferenceBits(s);
        return true;
    case kRegAnalogInputStatus: *value = AnalogStatus(s); return true;
    case kRegHDMIInputStatus: *value = HDMIStatus(s); return true;
    case kRegSDIInput3GStatus: *value = ThreeGBits(s, 0) | ThreeGBits(s, 1) << 8; return true;
    case kRegSDIInput3GStatus2: *value = ThreeGBits(s, 2) | ThreeGBits(s, 3) << 8; return true;
    case kRegSDI5678Input3GStatus:
        *value = ThreeGBits(s, 4) | ThreeGBits(s, 5) << 8 | ThreeGBits(s, 6) << 16 | ThreeGBits(s, 7) << 24;
        return true;
    default: break;
    }
    for (uint32_t i = 0; i < 8; i++)
        for (uint32_t w = 0; w < 3; w++)
            if (kTimecodeRegs[i][w] == reg) {
                *value = TimecodeWord(s, i, w, DeviceNow(*d.Shared()), reg);
                return true;
            }
    return false;
}

}  // namespace vyxsim
