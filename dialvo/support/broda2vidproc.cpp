/*
 * Selects inputs and modes for four video processors and shapes the split transition, all by
 * changing fields of device registers. Input and mode calls write one masked field of a
 * processor's control register. The split setters read the mode back, turn 16.16 fractions into
 * raster positions through Extent, and replace gain and position in the split word. SetSplitMode
 * therefore comes first: the mode on the device picks the axis and decides which of the two
 * setters may write. The class adds no data members of its own.
 */
#include "broda2vidproc.h"

namespace {

// Indexed by the second argument of BRODA2_PROCESSOR, so the order here decides which register a
// processor uses.
const uint32_t kVidProcControl[4] = {9, 247, 485, 488};
// The three fields do not overlap: bits 20-21 for channel 1, bits 22-23 for any other channel,
// bits 24-25 for the mode. One can change without disturbing the others.
const uint32_t kInputMaskChannel1 = 0x300000, kInputShiftChannel1 = 20;
const uint32_t kInputMaskOther = 0xC00000, kInputShiftOther = 22;
const uint32_t kModeMask = 0x3000000, kModeShift = 24;

// Keeps the mode in bits 30-31 of the old word and puts 13 bits of gain at bit 16 and 14 bits of
// position at bit 2. Gain 8191 and position 968 in mode 0 give 0x1FFF0F20.
uint32_t SplitWord(uint32_t old, uint32_t gain, uint32_t position) {
    return (old & 0xC0000000u) | ((gain & 0x1FFF) << 16) | ((position & 0x3FFF) << 2);
}

// extent × fraction in 16.16, rounded with the bias, symmetrically for negative products.
int64_t Scale(int64_t extent, int64_t fraction, int64_t bias) {
    // A right shift alone rounds towards minus infinity, so a negative product is negated, rounded
    // and negated back. With bias 0x8000, 1.5 becomes 2 and -1.5 becomes -2, where a plain shift
    // would give -1.
    int64_t product = extent * fraction;
    return product >= 0 ? (product + bias) >> 16 : -((-product + bias) >> 16);
}

}  // namespace

CBroda2VidProc::CBroda2VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType)
    : CZKR4TestPattern(deviceIndex, displayError, deviceType, false, nullptr, ZKR4_CHANNEL1) {}

CBroda2VidProc::~CBroda2VidProc() = default;

bool CBroda2VidProc::SetInput(uint32_t reg, ZKR4Channel channel, uint32_t value) {
    if (channel == ZKR4_CHANNEL1)
        return WriteRegister(reg, value, kInputMaskChannel1, kInputShiftChannel1);
    return WriteRegister(reg, value, kInputMaskOther, kInputShiftOther);
}

bool CBroda2VidProc::GetInput(uint32_t reg, ZKR4Channel channel, uint32_t* value) {
    if (channel == ZKR4_CHANNEL1)
        return ReadRegister(reg, value, kInputMaskChannel1, kInputShiftChannel1);
    return ReadRegister(reg, value, kInputMaskOther, kInputShiftOther);
}

bool CBroda2VidProc::SetMode(uint32_t reg, uint32_t value) { return WriteRegister(reg, value, kModeMask, kModeShift); }
bool CBroda2VidProc::GetMode(uint32_t reg, uint32_t* value) { return ReadRegister(reg, value, kModeMask, kModeShift); }

#define BRODA2_PROCESSOR(N, Index)                                                                        \
    bool CBroda2VidProc::SetBroda2VidProc##N##InputControl(ZKR4Channel c, Broda2VidProcInputControl v) {  \
        return SetInput(kVidProcControl[Index], c, v);                                                    \
    }                                                                                                     \
    bool CBroda2VidProc::GetBroda2VidProc##N##InputControl(ZKR4Channel c, Broda2VidProcInputControl* v) { \
        return GetInput(kVidProcControl[Index], c, v);                                                    \
    }                                                                                                     \
    bool CBroda2VidProc::SetBroda2VidProc##N##Mode(Broda2VidProcMode m) { return SetMode(kVidProcControl[Index], m); } \
    bool CBroda2VidProc::GetBroda2VidProc##N##Mode(Broda2VidProcMode* m) { return GetMode(kVidProcControl[Index], m); }
// The empty first argument pastes to nothing, which yields the names without a number for the
// first processor.
BRODA2_PROCESSOR(, 0)
BRODA2_PROCESSOR(2, 1)
BRODA2_PROCESSOR(3, 2)
BRODA2_PROCESSOR(4, 3)
#undef BRODA2_PROCESSOR

bool CBroda2VidProc::SetSplitMode(ZKR4SplitMode mode) {
    uint32_t value = 0;
    ReadSplitControl(&value);
    // Only the top two bits change, so the gain and position of the last transition stay in the
    // word.
    value = (value & 0x3FFFFFFFu) | ((uint32_t(mode) & 3) << 30);
    return WriteSplitControl(value);
}

ZKR4SplitMode CBroda2VidProc::GetSplitMode() {
    uint32_t value = 0;
    ReadSplitControl(&value);
    return ZKR4SplitMode(value >> 30);
}

// The extent is not simply the frame size: width 720 counts as 1440, heights 486 and 576 as half
// plus one, heights 720 and 1080 as one more. An unlisted size leaves both results 0, and the
// setters then write position 0 with a width of 1.
void CBroda2VidProc::Extent(bool alongWidth, uint32_t* extent, uint32_t* offset) {
    SIZE size{0, 0};
    GetActiveFramebufferSize(&size, ZKR4_CHANNEL1);
    *extent = 0;
    *offset = 0;
    if (alongWidth) {
        switch (size.width) {
        case 720: *extent = 1440; *offset = 8; break;
        case 1280: *extent = 1280; *offset = 8; break;
        case 1920: *extent = 1920; *offset = 8; break;
        default: break;
        }
    } else {
        switch (size.height) {
        case 486: *extent = 244; *offset = 8; break;
        case 576: *extent = 289; *offset = 8; break;
        case 720: *extent = 721; *offset = 7; break;
        case 1080: *extent = 1081; *offset = 7; break;
        default: break;
        }
    }
}

bool CBroda2VidProc::SetSplitParameters(int32_t position, int32_t softness) {
    uint32_t mode = uint32_t(GetSplitMode());
    // Modes 0 and 1 are the wipes, along the width and the height; 2 and 3 are the slits, in the
    // same order.
    if (mode > 1)
        return false;
    uint32_t extent = 0, offset = 0;
    Extent(mode == 0, &extent, &offset);
    uint32_t start = (extent * uint32_t(position) + 0x8000u) >> 16;
    uint32_t width = 1;
    if (softness != 0) {
        // The soft edge is limited by the distance to the nearer border and by a quarter of the
        // extent. At 1920 with position 0x8000, start is 960 and distance is capped at 480;
        // softness 0x10000 then gives width 479. At a border the distance is 0 and the edge stays
        // hard.
        uint32_t distance = start <= extent / 2 ? start : extent - start;
        if (distance > extent / 4)
            distance = extent / 4;
        if (distance != 0) {
            width = uint32_t((int64_t(distance - 1) * softness + 0x8001) >> 16);
            if (width == 0)
                width = 1;
        }
    }
    uint32_t old = 0;
    ReadSplitControl(&old);
    // Half the width is taken off so that the ramp is centred on the position, and the gain falls
    // as the ramp widens. The example above gives gain 8191 / 479 = 17 and position 960 - 239 + 8
    // = 729.
    return WriteSplitControl(SplitWord(old, 8191 / width, start - width / 2 + offset));
}

bool CBroda2VidProc::SetSlitParameters(int32_t position, int32_t width) {
    uint32_t mode = uint32_t(GetSplitMode());
    if (mode < 2)
        return false;
    uint32_t extent = 0, offset = 0;
    Extent(mode == 2, &extent, &offset);
    int64_t start = Scale(extent, position, 0x8000);
    // Extent 0 is handled apart because extent - 1 would be negative. For 1920 and width 0x8000
    // the slit is 960, and the gain 8191 / 960 = 8.
    int64_t slit = extent ? Scale(int64_t(extent) - 1, width, 0x8001) : 0;
    // A slit that rounds to nothing becomes 1, which also keeps the division below from dividing
    // by zero.
    if (slit == 0)
        slit = 1;
    uint32_t gain = width == 0 ? 8191 : uint32_t(8191 / slit);
    uint32_t old = 0;
    ReadSplitControl(&old);
    return WriteSplitControl(SplitWord(old, gain, uint32_t(start + offset)));
}

bool CBroda2VidProc::SetMixCoefficient(int32_t value) { return WriteMixerCoefficient(uint32_t(value)); }
bool CBroda2VidProc::SetMix2Coefficient(int32_t value) { return WriteMixer2Coefficient(uint32_t(value)); }
bool CBroda2VidProc::SetMix3Coefficient(int32_t value) { return WriteMixer3Coefficient(uint32_t(value)); }
bool CBroda2VidProc::SetMix4Coefficient(int32_t value) { return WriteMixer4Coefficient(uint32_t(value)); }

// The member pointer lets four getters share one body. The register's 32 bits are reinterpreted as
// signed, the reverse of the cast in the setters.
int32_t CBroda2VidProc::ReadMix(bool (CZKR4Card::*read)(uint32_t*)) {
    uint32_t v = 0;
    (this->*read)(&v);
    return int32_t(v);
}

int32_t CBroda2VidProc::GetMixCoefficient() { return ReadMix(&CZKR4Card::ReadMixerCoefficient); }
int32_t CBroda2VidProc::GetMix2Coefficient() { return ReadMix(&CZKR4Card::ReadMixer2Coefficient); }
int32_t CBroda2VidProc::GetMix3Coefficient() { return ReadMix(&CZKR4Card::ReadMixer3Coefficient); }
int32_t CBroda2VidProc::GetMix4Coefficient() { return ReadMix(&CZKR4Card::ReadMixer4Coefficient); }
