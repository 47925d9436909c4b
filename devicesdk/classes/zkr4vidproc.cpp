// Video processor of the card: mixer, keyer, split and matte.
#include "zkr4vidproc.h"

namespace {

// Crosspoint fields of the crosspoint control register.
const uint32_t kForegroundVideoShift = 0;
const uint32_t kBackgroundVideoShift = 4;
const uint32_t kForegroundKeyShift = 8;
const uint32_t kBackgroundKeyShift = 12;

// Clearing all six bits also zeroes bits 1, 4 and 5, which none of the three codes in
// SetCh1VidProcMode sets.
const uint32_t kCh1ModeBits = 0x3F;
const uint32_t kCh2OutputBits = 0x300;
const uint32_t kSplitModeBits = 0xC0000000;
const uint32_t kUnityMix = 0x10000;

// Size and offset of a split or slit along the direction of its mode (even
// modes across the width, odd ones down the height); the band base of a slit.
struct SplitRaster {
    uint32_t size = 0;
    uint32_t base = 0;
    uint32_t offset = 0;
};

// A frame size that is not listed leaves size, base and offset at zero. For 486 and 576 lines the
// size is half the height plus one, so 486 gives 244. The base differs from the size only for a
// slit down 1080 lines, where it is 1081 / 2 = 540.
SplitRaster RasterFor(uint32_t mode, const SIZE& frame, bool slit) {
    SplitRaster r;
    if (mode & 1) {
        switch (frame.height) {
        case 486:
        case 576: r.size = uint32_t(frame.height) / 2 + 1, r.base = r.size, r.offset = 8; break;
        case 720: r.size = 721, r.base = 721, r.offset = 7; break;
        case 1080: r.size = 1081, r.base = slit ? 1081 / 2 : 1081, r.offset = 19; break;
        default: break;
        }
    } else {
        switch (frame.width) {
        case 720: r.size = 1440, r.base = r.size, r.offset = 8; break;
        case 1280: r.size = 1280, r.base = r.size, r.offset = 8; break;
        case 1920: r.size = 1920, r.base = r.size, r.offset = 8; break;
        default: break;
        }
    }
    return r;
}

// Rounds a value with 16 fraction bits to the nearest whole, halves away
// from zero.
int32_t RoundFraction(int32_t x) {
    // Widening to 64 bits keeps the added half from overflowing near the ends of the 32-bit range.
    // 0x18000 (1.5) gives 2 and -0x18000 gives -2.
    int64_t v = x;
    return int32_t(v >= 0 ? (v + 0x8000) >> 16 : -((0x8000 - v) >> 16));
}

}  // namespace

CZKR4VidProc::CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType)
    : CZKR4TestPattern(deviceIndex, displayError, deviceType, false, nullptr, ZKR4_CHANNEL1) {}

CZKR4VidProc::CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType, bool autoRouteOnBroda2,
                           const char* hostName)
    : CZKR4TestPattern(deviceIndex, displayError, deviceType, autoRouteOnBroda2, hostName, ZKR4_CHANNEL1) {
    // Runs while the object is still under construction, so an override in a derived class is not
    // reached from here.
    Init();
}

CZKR4VidProc::~CZKR4VidProc() = default;

// Leaves the split mode as it finds it. SetSplitParameters centres a hard split only in modes 0
// and 1; in a slit mode that step writes nothing and the rest still applies.
void CZKR4VidProc::SetupDefaultVidProc() {
    SetForegroundVideoCrosspoint(ZKR4CROSSPOINT_CHANNEL1);
    SetForegroundKeyCrosspoint(ZKR4CROSSPOINT_CHANNEL1);
    SetBackgroundVideoCrosspoint(ZKR4CROSSPOINT_INPUT1);
    SetBackgroundKeyCrosspoint(ZKR4CROSSPOINT_INPUT1);
    SetCh1VidProcMode(ZKR4Ch1VidProcMode(1));
    SetSplitParameters(0x8000, 0);
    SetMixCoefficient(kUnityMix);
}

// Foreground and background go to the two channels and the mix to unity; the split control and the
// matte keep their last values.
void CZKR4VidProc::DisableVidProc() {
    SetForegroundVideoCrosspoint(ZKR4CROSSPOINT_CHANNEL1);
    SetForegroundKeyCrosspoint(ZKR4CROSSPOINT_CHANNEL1);
    SetBackgroundVideoCrosspoint(ZKR4CROSSPOINT_CHANNEL2);
    SetBackgroundKeyCrosspoint(ZKR4CROSSPOINT_CHANNEL2);
    SetCh1VidProcMode(ZKR4Ch1VidProcMode(0));
    SetMixCoefficient(kUnityMix);
}

void CZKR4VidProc::SetCh1VidProcMode(ZKR4Ch1VidProcMode mode) {
    static const uint32_t kModeCodes[3] = {5, 9, 1};
    uint32_t control = 0;
    if (!ReadVideoProcessingControl(&control))
        return;  // a word not read is not written back
    // The field is cleared first, so a mode outside 0 to 2 leaves all six bits zero.
    control &= ~kCh1ModeBits;
    if (mode >= 0 && mode <= 2)
        control |= kModeCodes[mode];
    WriteVideoProcessingControl(control);
}

ZKR4Ch1VidProcMode CZKR4VidProc::GetCh1VidProcMode() {
    uint32_t control = 0;
    ReadVideoProcessingControl(&control);
    // Bits 2 and 3 tell the codes apart: 5 has 1 there, 9 has 2 and 1 has 0, which undoes the
    // table in SetCh1VidProcMode.
    switch ((control >> 2) & 3) {
    case 0: return ZKR4Ch1VidProcMode(2);
    case 1: return ZKR4Ch1VidProcMode(0);
    case 2: return ZKR4Ch1VidProcMode(1);
    default: return ZKR4Ch1VidProcMode(3);  // no mode of this class writes it
    }
}

void CZKR4VidProc::SetCh2OutputMode(ZKR4Ch2OutputMode mode) {
    uint32_t control = 0;
    if (!ReadVideoProcessingControl(&control))
        return;  // a word not read is not written back
    control &= ~kCh2OutputBits;
    // 0x100 and 0x200 are the modes 1 and 2 shifted up by eight, as GetCh2OutputMode reads them;
    // another mode leaves the field zero.
    if (mode == 1)
        control |= 0x100;
    else if (mode == 2)
        control |= 0x200;
    WriteVideoProcessingControl(control);
}

ZKR4Ch2OutputMode CZKR4VidProc::GetCh2OutputMode() {
    uint32_t control = 0;
    ReadVideoProcessingControl(&control);
    return ZKR4Ch2OutputMode((control & kCh2OutputBits) >> 8);
}

// Changes one four-bit field and keeps the other three. The crosspoint is not masked, so it must
// be at most 15 or it spills into the next field. With shift 8, crosspoint 3 replaces bits 8 to 11
// by 0x300.
void CZKR4VidProc::SetCrosspointField(uint32_t shift, ZKR4Crosspoint crosspoint) {
    uint32_t value = 0;
    if (!ReadVideoProcessingControlCrosspoint(&value))
        return;  // a word not read is not written back
    value &= ~(0xFu << shift);
    value |= uint32_t(crosspoint) << shift;
    WriteVideoProcessingControlCrosspoint(value);
}

ZKR4Crosspoint CZKR4VidProc::GetCrosspointField(uint32_t shift) {
    uint32_t value = 0;
    ReadVideoProcessingControlCrosspoint(&value);
    return ZKR4Crosspoint((value >> shift) & 0xF);
}

void CZKR4VidProc::SetForegroundVideoCrosspoint(ZKR4Crosspoint c) { SetCrosspointField(kForegroundVideoShift, c); }
void CZKR4VidProc::SetForegroundKeyCrosspoint(ZKR4Crosspoint c) { SetCrosspointField(kForegroundKeyShift, c); }
void CZKR4VidProc::SetBackgroundVideoCrosspoint(ZKR4Crosspoint c) { SetCrosspointField(kBackgroundVideoShift, c); }
void CZKR4VidProc::SetBackgroundKeyCrosspoint(ZKR4Crosspoint c) { SetCrosspointField(kBackgroundKeyShift, c); }
ZKR4Crosspoint CZKR4VidProc::GetForegroundVideoCrosspoint() { return GetCrosspointField(kForegroundVideoShift); }
ZKR4Crosspoint CZKR4VidProc::GetForegroundKeyCrosspoint() { return GetCrosspointField(kForegroundKeyShift); }
ZKR4Crosspoint CZKR4VidProc::GetBackgroundVideoCrosspoint() { return GetCrosspointField(kBackgroundVideoShift); }
ZKR4Crosspoint CZKR4VidProc::GetBackgroundKeyCrosspoint() { return GetCrosspointField(kBackgroundKeyShift); }

void CZKR4VidProc::SetSplitMode(ZKR4SplitMode mode) {
    uint32_t value = 0;
    if (!ReadSplitControl(&value))
        return;  // a word not read is not written back
    // Position and slope in the lower 30 bits stay, so after a change between split and slit modes
    // the parameters have to be set again to fit the new mode.
    value = (value & ~kSplitModeBits) | (uint32_t(mode) << 30);
    WriteSplitControl(value);
}

ZKR4SplitMode CZKR4VidProc::GetSplitMode() {
    uint32_t value = 0;
    ReadSplitControl(&value);
    return ZKR4SplitMode(value >> 30);
}

// Turns a position and a softness into a start and a slope for the direction of the current mode,
// which is read back from the register; the mode must therefore be set first.
void CZKR4VidProc::SetSplitParameters(int32_t position, int32_t softness) {
    SIZE frame = {0, 0};
    GetActiveFramebufferSize(&frame, ZKR4_CHANNEL1);
    uint32_t mode = uint32_t(GetSplitMode());
    if (mode >= 2)
        return;  // slit modes
    SplitRaster r = RasterFor(mode, frame, false);
    uint32_t value = 0;
    if (!ReadSplitControl(&value))
        return;  // a word not read is not written back
    value &= kSplitModeBits;

    const uint32_t size = r.size;
    // Rounds to the nearest step: 0x8000 on a 1920 raster gives (1920 * 32768 + 32768) >> 16 =
    // 960.
    uint32_t start = (size * uint32_t(position) + 0x8000) >> 16;
    uint32_t edge = 1;
    if (softness != 0) {
        // The soft edge may not be wider than the distance to the nearer end, nor than a quarter
        // of the raster. At 960 of 1920 the distance 960 is cut to 480, and softness 0x10000 then
        // gives an edge of 479.
        uint32_t distance = start <= (size >> 1) ? start : size - start;
        if (distance > (size >> 2))
            distance = size >> 2;
        if (distance != 0) {
            edge = ((distance - 1) * uint32_t(softness) + 1 + 0x8000) >> 16;
            if (edge == 0)
                edge = 1;
        }
    }
    // The slope falls as the edge widens: edge 1 gives the full 0x1FFF, edge 479 gives 17. The
    // edge is at least 1 here, so the division cannot fail.
    uint32_t slope = 0x1FFF / edge;
    // Moving back by half the edge puts its middle on the position: 960 with edge 479 starts at
    // 721.
    start -= edge >> 1;
    WriteSplitControl(value | slope << 16 | (start + r.offset) << 2);
}

void CZKR4VidProc::SetSlitParameters(int32_t start, int32_t width) {
    SIZE frame = {0, 0};
    GetActiveFramebufferSize(&frame, ZKR4_CHANNEL1);
    uint32_t mode = uint32_t(GetSplitMode());
    if (mode < 2)
        return;  // split modes
    SplitRaster r = RasterFor(mode, frame, true);
    uint32_t value = 0;
    if (!ReadSplitControl(&value))
        return;  // a word not read is not written back
    value &= kSplitModeBits;

    // Products wrap as 32-bit words do.
    int32_t position = RoundFraction(int32_t(r.size * uint32_t(start)));
    // On a 1920 raster, width 0x2000 (one eighth) gives 1919 / 8, rounded to a band of 240, and so
    // a slope of 0x1FFF / 240 = 34.
    int32_t band = RoundFraction(int32_t((r.base - 1) * uint32_t(width) + 1));
    if (band == 0)
        band = 1;
    uint32_t slope = width == 0 ? 0x1FFF : 0x1FFF / uint32_t(band);
    WriteSplitControl(value | slope << 16 | (uint32_t(position) + r.offset) << 2);
}

void CZKR4VidProc::SetMixCoefficient(int32_t coefficient) { WriteMixerCoefficient(uint32_t(coefficient)); }

int32_t CZKR4VidProc::GetMixCoefficient() {
    uint32_t value = 0;
    ReadMixerCoefficient(&value);
    return int32_t(value);
}

void CZKR4VidProc::SetMatteColor(YCbCr10BitPixel color) {
    // Luma is stored as its distance above 64, with anything lower taken as 64. y 940, cb 512 and
    // cr 512 become 876, 512 and 512, packed as 0x200DB200. The chroma values are not masked and
    // must fit in ten bits.
    uint32_t y = color.y < 64 ? 0 : uint32_t(color.y) - 64;
    WriteFlatMatteValue(uint32_t(color.cb) | y << 10 | uint32_t(color.cr) << 20);
}
