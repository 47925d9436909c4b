// The audio systems: channel count, rate, buffer, sources, delays, PCM flags,
// the audio each SDI output embeds, HDMI audio and the monitor output.
// Audio systems and channels pick from eight-entry tables; anything outside
// them is refused before a table is read.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"
#include "zkr4utils.h"

namespace {

const uint32_t kRegAverageAudioLevelChan1_2 = 96;
const uint32_t kRegHDMIOutControl = 125;
const uint32_t kRegHDMIInputControl = 127;
// Shared by the HDMI output's audio choice (bits 24-31) and the monitor choice (bits 16-21), so a
// write for one must stay inside its mask to spare the other.
const uint32_t kRegAudioOutputSourceMap = 190;
const uint32_t kRegGlobalControl2 = 267;
const uint32_t kVRegSuspendHostAudio = 10374;

// Control register fields.
const uint32_t kLoopBackMask = 0x8, kLoopBackShift = 3;
// Counts only while the 16-channel bit is clear: set means 8 channels, clear means 6.
const uint32_t k8ChannelMask = 0x10000, k8ChannelShift = 16;
const uint32_t kRateMask = 0x40000, kRateShift = 18;
const uint32_t kEncodedMask = 0x80000, kEncodedShift = 19;
const uint32_t k16ChannelMask = 0x100000, k16ChannelShift = 20;
const uint32_t kAnalogLevelMask = 0x60000000, kAnalogLevelShift = 29;
const uint32_t kBufferSizeMask = 0x80000000, kBufferSizeShift = 31;

// Source-select register fields.
const uint32_t kSourceCodeMask = 0xFFFF;
// The embedded input number is split over two bits that are not neighbours, bit 16 for the low
// half and bit 23 for the high half.
const uint32_t kEmbeddedLowMask = 0x10000, kEmbeddedLowShift = 16;
const uint32_t kPCMMask = 0x20000, kPCMShift = 17;
const uint32_t kEmbeddedClockMask = 0x400000, kEmbeddedClockShift = 22;
const uint32_t kEmbeddedHighMask = 0x800000, kEmbeddedHighShift = 23;

// The audio-system code of an SDI output's control register (two bits apart).
const uint32_t kSDIAudioMask = 0x50000000, kSDIAudioShift = 28;
// The two data streams interleave in one register. Code 5 (binary 101) becomes 0x50000000 with a
// shift of 28 and 0xA0000000 with 29, so neither mask touches the other's bits.
const uint32_t kSDIAudioDS2Mask = 0xA0000000, kSDIAudioDS2Shift = 29;

const uint32_t kDelayLimit = 0x1FFF;  // 13-bit delay fields
const uint32_t kInputDelayMask = 0x1FFF, kInputDelayShift = 0;
// Both delays of an audio system share one register: input in bits 0-12, output in bits 16-28.
const uint32_t kOutputDelayMask = 0x1FFF0000, kOutputDelayShift = 16;

// Embedded input of each fixed input-source number (0 SDI 1, 1 analog, 2 SDI
// 2, 3 HDMI, 4-5 dual link 1-2, 6-7 SDI 3-4, 8-9 dual link 3-4, 10-13 DS2 1-4,
// 14-17 SDI 5-8, 18-21 DS2 5-8, 22-25 dual link 5-8); 8 for none.
const int32_t kNumInputSourceNumbers = 26;
// These two have no embedded input, which is why their table entries hold 8, and they are told
// apart before the table is used.
const int32_t kSourceAnalog = 1, kSourceHDMI = 3;
// Indexed by the source number. DS2 and dual-link sources map to the same embedded inputs as the
// plain SDI ones: numbers 0, 4 and 10 all give input 0. A new source number needs an entry here as
// well as a larger count, since a missing entry would become 0, the first input.
const uint8_t kEmbeddedInputOfSource[kNumInputSourceNumbers] = {0, 8, 1, 8, 0, 1, 2, 3, 2, 3, 0, 1, 2,
                                                                3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7};

// Guards the eight-entry tables: it must pass before a system is used as an index.
bool ValidSystem(ZKR4AudioSystem system) { return system >= ZKR4_AUDIOSYSTEM_1 && system < ZKR4_NUM_AUDIOSYSTEMS; }

// Carries the number over without a range test. The methods reached through it run ValidSystem
// before they index a table, so a bad channel is refused there.
ZKR4AudioSystem SystemOf(ZKR4Channel channel) { return ZKR4AudioSystem(int32_t(channel)); }

// Writes a field of one of the audio system's registers.
bool WriteField(CZKR4Card& card, const uint32_t (&table)[8], ZKR4AudioSystem system, uint32_t value, uint32_t mask,
                uint32_t shift) {
    // The && keeps the table from being indexed when the system is out of range. Taking the table
    // as a reference to exactly eight entries makes the compiler reject one of another length.
    return ValidSystem(system) && card.WriteRegister(table[system], value, mask, shift);
}

// Reads a field; the value only when the read succeeded.
bool ReadField(CZKR4Card& card, const uint32_t (&table)[8], ZKR4AudioSystem system, uint32_t& value,
               uint32_t mask, uint32_t shift) {
    if (!ValidSystem(system))
        return false;
    // Read into a local first, so the caller's value survives a failure.
    uint32_t read = 0;
    if (!card.ReadRegister(table[system], &read, mask, shift))
        return false;
    value = read;
    return true;
}

// Same as ReadField for enum types. The raw bits are cast as they are, with no test that they
// match a named enumerator.
template <typename T>
bool ReadEnumField(CZKR4Card& card, const uint32_t (&table)[8], ZKR4AudioSystem system, T& value, uint32_t mask,
                   uint32_t shift) {
    uint32_t read = 0;
    if (!ReadField(card, table, system, read, mask, shift))
        return false;
    value = T(read);
    return true;
}

// Reads all 32 bits without a mask. The null and range tests come before the table lookup, and
// either failure returns false without reading the card.
bool ReadWhole(CZKR4Card& card, const uint32_t (&table)[8], ZKR4Channel channel, uint32_t* value) {
    return value && ZKR4ChannelInRange(channel) && card.ReadRegister(table[channel], value);
}

// Replaces the whole register, so the caller must supply the right value for every field in it,
// not just the one being changed.
bool WriteWhole(CZKR4Card& card, const uint32_t (&table)[8], ZKR4Channel channel, uint32_t value) {
    return ZKR4ChannelInRange(channel) && card.WriteRegister(table[channel], value);
}

// The wrap address is the read offset less a 256th of it.
bool BufferReadOffset(ZKR4AudioBufferSize size, uint32_t& offset) {
    // Switches on plain numbers. Sizes read back from the card are 0 or 1, because the field is
    // the single bit 31; the other cases serve values that do not come from that field.
    switch (int32_t(size)) {
    case 0: case 2: offset = 0x100000; return true;
    case 1: offset = 0x400000; return true;
    case 3: offset = 0x800000; return true;
    default: return false;
    }
}

// SDI output code (0, 4, 1, 5) back to the audio system, per half of the outputs.
bool SystemOfSDICode(uint32_t code, ZKR4Channel channel, ZKR4AudioSystem& system) {
    // The same four codes serve both halves of the outputs, so the output decides which four
    // systems are meant. Code 4 on output 2 gives audio system 2; on output 6 it gives 4 + 1,
    // which is audio system 6.
    int32_t base = channel >= ZKR4_CHANNEL5 ? 4 : 0;
    switch (code) {
    case 0: system = ZKR4AudioSystem(base); return true;
    case 4: system = ZKR4AudioSystem(base + 1); return true;
    case 1: system = ZKR4AudioSystem(base + 2); return true;
    case 5: system = ZKR4AudioSystem(base + 3); return true;
    default: return false;
    }
}

// Stricter than ValidSystem: the system must also exist on this model. The range test runs first,
// so a negative system is refused before the unsigned cast.
bool StreamExists(ZKR4DeviceID id, ZKR4AudioSystem system) {
    return ValidSystem(system) && uint16_t(system) < ZKR4DeviceGetNumAudioStreams(id);
}

}  // namespace

// Locates one flag by register, mask and shift. The per-pair PCM methods look these up in a table
// through PairField.
PCM_CONTROL_INFO::PCM_CONTROL_INFO(uint32_t reg, uint32_t fieldMask, uint32_t fieldShift)
    : registerNum(reg), mask(fieldMask), shift(fieldShift) {}

// --- Plain fields ---

bool CZKR4Card::SetAudioRate(ZKR4AudioRate rate, ZKR4AudioSystem system) {
    // The rate is one bit, bit 18, so two rates can be told apart.
    return WriteField(*this, gAudioSystemToAudioControlRegNum, system, uint32_t(rate), kRateMask, kRateShift);
}
bool CZKR4Card::GetAudioRate(ZKR4AudioRate& rate, ZKR4AudioSystem system) {
    return ReadEnumField(*this, gAudioSystemToAudioControlRegNum, system, rate, kRateMask, kRateShift);
}
bool CZKR4Card::SetEncodedAudioMode(ZKR4EncodedAudioMode mode, ZKR4AudioSystem system) {
    return WriteField(*this, gAudioSystemToAudioControlRegNum, system, uint32_t(mode), kEncodedMask, kEncodedShift);
}
bool CZKR4Card::GetEncodedAudioMode(ZKR4EncodedAudioMode& mode, ZKR4AudioSystem system) {
    return ReadEnumField(*this, gAudioSystemToAudioControlRegNum, system, mode, kEncodedMask, kEncodedShift);
}
// Turning loopback on also sets the embedded clock to 0, and does so before the loopback bit
// changes. Turning it off does not restore the clock; choosing an embedded input source through
// SetAudioSystemInputSource sets it to 1 again.
bool CZKR4Card::SetAudioLoopBack(ZKR4AudioLoopBack loopBack, ZKR4AudioSystem system) {
    if (!ValidSystem(system))
        return false;
    // Looping back plays the system's own output: its clock must not follow an input.
    if (loopBack == ZKR4_AUDIO_LOOPBACK_ON)
        SetEmbeddedAudioClock(ZKR4EmbeddedAudioClock(0), system);
    return WriteField(*this, gAudioSystemToAudioControlRegNum, system, uint32_t(loopBack), kLoopBackMask,
                      kLoopBackShift);
}
bool CZKR4Card::GetAudioLoopBack(ZKR4AudioLoopBack& loopBack, ZKR4AudioSystem system) {
    return ReadEnumField(*this, gAudioSystemToAudioControlRegNum, system, loopBack, kLoopBackMask, kLoopBackShift);
}
bool CZKR4Card::SetAudioAnalogLevel(ZKR4AudioLevel level, ZKR4AudioSystem system) {
    // Two bits, 29 and 30, directly below the buffer-size bit in the same register, so a level
    // above 3 would not fit.
    return WriteField(*this, gAudioSystemToAudioControlRegNum, system, uint32_t(level), kAnalogLevelMask,
                      kAnalogLevelShift);
}
bool CZKR4Card::GetAudioAnalogLevel(ZKR4AudioLevel& level, ZKR4AudioSystem system) {
    return ReadEnumField(*this, gAudioSystemToAudioControlRegNum, system, level, kAnalogLevelMask,
                         kAnalogLevelShift);
}
bool CZKR4Card::SetAudioBufferSize(ZKR4AudioBufferSize size, ZKR4AudioSystem system) {
    // The big buffer is the one size accepted. The getter still reports whatever the card holds,
    // so it can return a size this setter refuses.
    if (size != ZKR4_AUDIO_BUFFER_BIG)
        return false;
    return WriteField(*this, gAudioSystemToAudioControlRegNum, system, uint32_t(size), kBufferSizeMask,
                      kBufferSizeShift);
}
bool CZKR4Card::GetAudioBufferSize(ZKR4AudioBufferSize& size, ZKR4AudioSystem system) {
    return ReadEnumField(*this, gAudioSystemToAudioControlRegNum, system, size, kBufferSizeMask, kBufferSizeShift);
}
bool CZKR4Card::SetEmbeddedAudioClock(ZKR4EmbeddedAudioClock clock, ZKR4AudioSystem system) {
    // The clock lives in the source-select register, not in the control register that holds the
    // rate and the loopback bit.
    return WriteField(*this, gAudioSystemToAudioSrcSelectRegNum, system, uint32_t(clock), kEmbeddedClockMask,
                      kEmbeddedClockShift);
}
bool CZKR4Card::GetEmbeddedAudioClock(ZKR4EmbeddedAudioClock& clock, ZKR4AudioSystem system) {
    return ReadEnumField(*this, gAudioSystemToAudioSrcSelectRegNum, system, clock, kEmbeddedClockMask,
                         kEmbeddedClockShift);
}

// --- Whole registers ---

bool CZKR4Card::ReadAudioLastIn(uint32_t* value, ZKR4Channel channel) {
    // The whole-register methods look up their registers in tables indexed by channel, separate
    // from the tables indexed by audio system used above.
    return ReadWhole(*this, gChannelToAudioInLastAddrRegNum, channel, value);
}
bool CZKR4Card::ReadAudioLastOut(uint32_t* value, ZKR4Channel channel) {
    return ReadWhole(*this, gChannelToAudioOutLastAddrRegNum, channel, value);
}
bool CZKR4Card::WriteAudioLastOut(uint32_t value, ZKR4Channel channel) {
    return WriteWhole(*this, gChannelToAudioOutLastAddrRegNum, channel, value);
}
bool CZKR4Card::ReadAudioControl(uint32_t* value, ZKR4Channel channel) {
    return ReadWhole(*this, gChannelToAudioControlRegNum, channel, value);
}
bool CZKR4Card::WriteAudioControl(uint32_t value, ZKR4Channel channel) {
    return WriteWhole(*this, gChannelToAudioControlRegNum, channel, value);
}
bool CZKR4Card::ReadAudioSource(uint32_t* value, ZKR4Channel channel) {
    return ReadWhole(*this, gChannelToAudioSrcSelectRegNum, channel, value);
}
bool CZKR4Card::WriteAudioSource(uint32_t value, ZKR4Channel channel) {
    return WriteWhole(*this, gChannelToAudioSrcSelectRegNum, channel, value);
}
bool CZKR4Card::GetAverageAudioLevelChan1_2(uint32_t* value) {
    return value && ReadRegister(kRegAverageAudioLevelChan1_2, value);
}
bool CZKR4Card::SetSuspendHostAudio(bool suspend) { return WriteRegister(kVRegSuspendHostAudio, suspend ? 1 : 0); }
bool CZKR4Card::GetSuspendHostAudio(bool& suspend) {
    uint32_t value = 0;
    if (!ReadRegister(kVRegSuspendHostAudio, &value))
        return false;
    // Set after a successful read, with any nonzero register value counting as suspended.
    suspend = value != 0;
    return true;
}

// --- Channel count and buffer addresses ---

bool CZKR4Card::SetNumberAudioChannels(uint32_t count, ZKR4AudioSystem system) {
    // Tested here because the register is taken from the table directly instead of through
    // WriteField.
    if (!ValidSystem(system))
        return false;
    const uint32_t reg = gAudioSystemToAudioControlRegNum[system];
    if (count == 16)
        return WriteRegister(reg, 1, k16ChannelMask, k16ChannelShift);  // bit 16 keeps its value
    // Other counts are refused before the first write, so the card keeps its old setting.
    if (count != 6 && count != 8)
        return false;
    // The 16-channel bit has to be cleared because GetNumberAudioChannels looks at it first: left
    // set, the card would go on reporting 16. The &= makes the second write happen even if the
    // first fails. For 8 the bits become 0 and 1, for 6 they become 0 and 0.
    bool ok = WriteRegister(reg, 0, k16ChannelMask, k16ChannelShift);
    ok &= WriteRegister(reg, count == 8 ? 1 : 0, k8ChannelMask, k8ChannelShift);
    return ok;
}

bool CZKR4Card::GetNumberAudioChannels(uint32_t& count, ZKR4AudioSystem system) {
    uint32_t sixteen = 0;
    if (!ReadField(*this, gAudioSystemToAudioControlRegNum, system, sixteen, k16ChannelMask, k16ChannelShift))
        return false;
    // Takes precedence over the 8-channel bit, which may still hold an older choice.
    if (sixteen) {
        count = 16;
        return true;
    }
    uint32_t eight = 0;
    // Indexing directly is fine here because ReadField has already checked the system.
    bool ok = ReadRegister(gAudioSystemToAudioControlRegNum[system], &eight, k8ChannelMask, k8ChannelShift);
    // Assigned whether or not the read worked, so the caller must look at the result before using
    // count.
    count = eight ? 8 : 6;
    return ok;
}

bool CZKR4Card::GetAudioReadOffset(uint32_t& offset, ZKR4AudioSystem system) {
    // Starts at a number BufferReadOffset has no case for, so it could not pass for a real size.
    ZKR4AudioBufferSize size = ZKR4AudioBufferSize(4);
    return GetAudioBufferSize(size, system) && BufferReadOffset(size, offset);
}

bool CZKR4Card::GetAudioWrapAddress(uint32_t& address, ZKR4AudioSystem system) {
    uint32_t offset = 0;
    if (!GetAudioReadOffset(offset, system))
        return false;
    // For buffer size 1 the offset is 0x400000, a 256th of it is 0x4000, and the wrap address is
    // 0x3FC000.
    address = offset - offset / 256;
    return true;
}

// --- Embedded input and input source ---

bool CZKR4Card::SetEmbeddedAudioInput(ZKR4EmbeddedAudioInput input, ZKR4AudioSystem system) {
    // Both ends are checked because the bits below would silently fold a larger number into a
    // valid input.
    if (!ValidSystem(system) || input < ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_1 || input > ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_8)
        return false;
    const uint32_t reg = gAudioSystemToAudioSrcSelectRegNum[system];
    // Input value 6, the seventh input, is binary 110: low bit 0 and high bit 1, the same pattern
    // as value 2, the third input.
    bool ok = WriteRegister(reg, uint32_t(input) & 1, kEmbeddedLowMask, kEmbeddedLowShift);
    // Models with one or two inputs have no high bit; inputs 5-8 reuse the bits of 1-4.
    if (ZKR4DeviceGetNumVideoInputs(DeviceID()) > 2 || input > ZKR4_EMBEDDED_AUDIO_INPUT_VIDEO_4)
        ok &= WriteRegister(reg, (uint32_t(input) >> 1) & 1, kEmbeddedHighMask, kEmbeddedHighShift);
    return ok;
}

bool CZKR4Card::GetEmbeddedAudioInput(ZKR4EmbeddedAudioInput& input, ZKR4AudioSystem system) {
    uint32_t low = 0;
    if (!ReadField(*this, gAudioSystemToAudioSrcSelectRegNum, system, low, kEmbeddedLowMask, kEmbeddedLowShift))
        return false;
    if (ZKR4DeviceGetNumVideoInputs(DeviceID()) <= 2) {
        // With one or two inputs the low bit is the whole number. The high bit is not read,
        // matching the setter, which leaves it alone for inputs 1-4 on these models.
        input = ZKR4EmbeddedAudioInput(low);
        return true;
    }
    uint32_t high = 0;
    if (!ReadRegister(gAudioSystemToAudioSrcSelectRegNum[system], &high, kEmbeddedHighMask, kEmbeddedHighShift))
        return false;
    // Gives 0 to 3: low 1 and high 1 make 3, the fourth input. Since inputs 5-8 are stored with
    // the same bits, they read back as 1-4.
    input = ZKR4EmbeddedAudioInput(low + 2 * high);
    return true;
}

bool CZKR4Card::SetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4AudioSource source) {
    // The source is range-checked because it indexes sAudioSourceToRegValues on the next step. The
    // system must exist on this model, not merely be a valid number.
    if (!StreamExists(DeviceID(), system) || source < ZKR4_AUDIO_SOURCE_EMBEDDED || source > ZKR4_AUDIO_SOURCE_HDMI)
        return false;
    return WriteRegister(gAudioSystemToAudioSrcSelectRegNum[system], sAudioSourceToRegValues[source],
                         kSourceCodeMask, 0);
}

bool CZKR4Card::GetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4AudioSource& source) {
    // Set first so that every failure below, including an unknown register code, leaves the caller
    // with INVALID.
    source = ZKR4_AUDIO_SOURCE_INVALID;
    if (!StreamExists(DeviceID(), system))
        return false;
    uint32_t code = 0;
    if (!ReadRegister(gAudioSystemToAudioSrcSelectRegNum[system], &code, kSourceCodeMask, 0))
        return false;
    // Searches the setter's own table backwards, from code to source, so the two directions cannot
    // drift apart when a code changes. If two sources shared a code, the lower one would be
    // reported.
    for (int32_t s = ZKR4_AUDIO_SOURCE_EMBEDDED; s <= ZKR4_AUDIO_SOURCE_HDMI; s++) {
        if (sAudioSourceToRegValues[s] == code) {
            source = ZKR4AudioSource(s);
            return true;
        }
    }
    return false;
}

bool CZKR4Card::GetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4AudioSource* source) {
    return source && GetAudioSystemInputSource(system, *source);
}

// The input source is a fixed number in both SDK variants (see kEmbeddedInputOfSource).
bool CZKR4Card::SetAudioSystemInputSource(ZKR4AudioSystem system, ZKR4InputSource inputSource) {
    const int32_t n = int32_t(inputSource);
    // Must precede the table lookup further down, since the enum may carry numbers beyond the 26
    // the table covers.
    if (n < 0 || n >= kNumInputSourceNumbers)
        return false;
    const ZKR4AudioSource source = n == kSourceHDMI     ? ZKR4_AUDIO_SOURCE_HDMI
                                   : n == kSourceAnalog ? ZKR4_AUDIO_SOURCE_ANALOG
                                                        : ZKR4_AUDIO_SOURCE_EMBEDDED;
    // Selects the kind of source first, then the embedded input, then the clock. A failure stops
    // the sequence but does not undo steps already written.
    if (!SetAudioSystemInputSource(system, source))
        return false;
    // Analog and HDMI stop here, leaving the embedded input and clock as they were.
    if (source != ZKR4_AUDIO_SOURCE_EMBEDDED)
        return true;
    // Number 16 (SDI 7) looks up 6, which SetEmbeddedAudioInput stores as low bit 0 and high bit
    // 1.
    if (!SetEmbeddedAudioInput(ZKR4EmbeddedAudioInput(kEmbeddedInputOfSource[n]), system))
        return false;
    return SetEmbeddedAudioClock(ZKR4EmbeddedAudioClock(1), system);
}

// --- SDI output audio ---

namespace {

// Shared by both data streams, which differ in mask and shift alone. The output and the audio
// system must both exist on this model.
bool SetSDIAudio(CZKR4Card& card, ZKR4Channel channel, ZKR4AudioSystem system, uint32_t mask, uint32_t shift) {
    const ZKR4DeviceID id = card.DeviceID();
    if (!ZKR4ChannelInRange(channel) || uint32_t(channel) >= ZKR4DeviceGetNumVideoChannels(id) ||
        !StreamExists(id, system))
        return false;
    // Outputs 1-4 embed audio systems 1-4, outputs 5-8 systems 5-8: the code
    // cannot name a system of the other half.
    if ((channel >= ZKR4_CHANNEL5) != (system >= ZKR4_AUDIOSYSTEM_5))
        return false;
    return card.WriteRegister(gChannelToSDIOutControlRegNum[channel], gAudioSystemToCtrlRegValues[system], mask,
                              shift);
}

bool GetSDIAudio(CZKR4Card& card, ZKR4Channel channel, ZKR4AudioSystem& system, uint32_t mask, uint32_t shift) {
    // Set first so that a refused channel leaves INVALID behind.
    system = ZKR4_AUDIOSYSTEM_INVALID;
    if (!ZKR4ChannelInRange(channel) || uint32_t(channel) >= ZKR4DeviceGetNumVideoChannels(card.DeviceID()))
        return false;
    uint32_t code = 0;  // a failed read decodes as code 0
    bool ok = card.ReadRegister(gChannelToSDIOutControlRegNum[channel], &code, mask, shift);
    // Decoding comes before the && so that it runs even after a failed read. The caller must
    // therefore trust the result, not the system value. Code 5 on output 2 decodes to audio system
    // 4.
    return SystemOfSDICode(code, channel, system) && ok;
}

}  // namespace

bool CZKR4Card::SetSDIOutputAudioSystem(ZKR4Channel channel, ZKR4AudioSystem system) {
    return SetSDIAudio(*this, channel, system, kSDIAudioMask, kSDIAudioShift);
}
bool CZKR4Card::GetSDIOutputAudioSystem(ZKR4Channel channel, ZKR4AudioSystem& system) {
    return GetSDIAudio(*this, channel, system, kSDIAudioMask, kSDIAudioShift);
}
// Chooses the audio of the output's second data stream, independently of the first, since its code
// occupies bits 29 and 31.
bool CZKR4Card::SetSDIOutputDS2AudioSystem(ZKR4Channel channel, ZKR4AudioSystem system) {
    return SetSDIAudio(*this, channel, system, kSDIAudioDS2Mask, kSDIAudioDS2Shift);
}
bool CZKR4Card::GetSDIOutputDS2AudioSystem(ZKR4Channel channel, ZKR4AudioSystem& system) {
    return GetSDIAudio(*this, channel, system, kSDIAudioDS2Mask, kSDIAudioDS2Shift);
}

// --- HDMI audio and the monitor output ---

bool CZKR4Card::SetHDMIAudioSampleRateConverterEnable(bool enable) {
    return WriteRegister(kRegHDMIInputControl, enable ? 0 : 1, 0x10, 4);  // the bit turns the converter off
}
bool CZKR4Card::GetHDMIAudioSampleRateConverterEnable(bool* enable) {
    uint32_t off = 0;
    bool ok = ReadRegister(kRegHDMIInputControl, &off, 0x10, 4);
    // A null pointer is allowed here: the result then just tells whether the register could be
    // read.
    if (enable)
        *enable = off == 0;
    return ok;
}

bool CZKR4Card::SetHDMIOutAudioChannels(ZKR4HDMIAudioChannels channels) {
    return WriteRegister(kRegHDMIOutControl, uint32_t(channels), 0x20000000, 29);
}
bool CZKR4Card::GetHDMIOutAudioChannels(ZKR4HDMIAudioChannels* channels) {
    // Unlike the sample rate converter getter, this one refuses null before reading.
    if (!channels)
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(kRegHDMIOutControl, &value, 0x20000000, 29);
    *channels = ZKR4HDMIAudioChannels(value);
    return ok;
}

// Register 190 bits 24-31: two 4-bit numbers naming the HDMI output's audio.
bool CZKR4Card::SetHDMIOutAudioSource2Channel(ZKR4AudioChannelPair pair, ZKR4Channel channel) {
    // The pair must fit the low nibble and the channel the high one. This byte is also written by
    // SetHDMIOutAudioSource8Channel, so whichever of the two is called last decides what it means.
    if (pair < ZKR4_AudioChannel1_2 || pair > ZKR4_AudioChannel15_16 || !ZKR4ChannelInRange(channel))
        return false;
    // Pair value 2 with channel index 1 gives 2 + 16 = 0x12, stored as 0x12000000.
    return WriteRegister(kRegAudioOutputSourceMap, uint32_t(pair) + 16 * GetIndexForZKR4Channel(channel),
                         0xFF000000, 24);
}
bool CZKR4Card::GetHDMIOutAudioSource2Channel(ZKR4AudioChannelPair& pair, ZKR4Channel& channel) {
    uint32_t byte = 0;
    if (!ReadRegister(kRegAudioOutputSourceMap, &byte, 0xFF000000, 24))
        return false;
    // Three bits are enough for the eight pairs; the channel index comes from the upper nibble.
    pair = ZKR4AudioChannelPair(byte & 7);
    channel = GetZKR4ChannelForIndex(byte / 16);
    return true;
}
bool CZKR4Card::GetHDMIOutAudioSource2Channel(ZKR4AudioChannelPair* pair, ZKR4Channel* channel) {
    // Reading into locals lets the caller pass null for a value it does not need, and keeps both
    // outputs unchanged on failure.
    ZKR4AudioChannelPair p = ZKR4_AudioChannelPair_INVALID;
    ZKR4Channel c = ZKR4_CHANNEL_INVALID;
    if (!GetHDMIOutAudioSource2Channel(p, c))
        return false;
    if (pair)
        *pair = p;
    if (channel)
        *channel = c;
    return true;
}

// Channel c's eight: group g = 4c (+2 for the upper eight) in the low
// nibble, g + 1 in the high one; only channels 1-4 fit.
bool CZKR4Card::SetHDMIOutAudioSource8Channel(ZKR4Audio8ChannelSelect select, ZKR4Channel channel) {
    if (channel < ZKR4_CHANNEL1 || channel > ZKR4_CHANNEL4)
        return false;
    // Channel index 2 with the upper eight gives group 8 + 2 = 10, and the byte 10 + 16 * 11 =
    // 0xBA. Any select other than the first eight counts as the upper eight.
    const uint32_t group = 4 * GetIndexForZKR4Channel(channel) + (select != ZKR4_AudioChannel1_8 ? 2 : 0);
    return WriteRegister(kRegAudioOutputSourceMap, group + 16 * (group + 1), 0xFF000000, 24);
}
bool CZKR4Card::GetHDMIOutAudioSource8Channel(ZKR4Audio8ChannelSelect& select, ZKR4Channel& channel) {
    uint32_t byte = 0;
    if (!ReadRegister(kRegAudioOutputSourceMap, &byte, 0xFF000000, 24))
        return false;
    // Undoes the packing from the low nibble alone. For 0xBA the low two bits are 2, meaning
    // channels 9-16, and the next two give channel index 2.
    select = (byte & 3) != 0 ? ZKR4_AudioChannel9_16 : ZKR4_AudioChannel1_8;
    channel = GetZKR4ChannelForIndex((byte >> 2) & 3);
    return true;
}
bool CZKR4Card::GetHDMIOutAudioSource8Channel(ZKR4Audio8ChannelSelect* select, ZKR4Channel* channel) {
    ZKR4Audio8ChannelSelect s = ZKR4Audio8ChannelSelect(2);
    ZKR4Channel c = ZKR4_CHANNEL_INVALID;
    if (!GetHDMIOutAudioSource8Channel(s, c))
        return false;
    if (select)
        *select = s;
    if (channel)
        *channel = c;
    return true;
}

// Register 190 bits 16-19 the monitor choice, bits 20-21 the channel (1-4).
bool CZKR4Card::SetAudioOutputMonitorSource(ZKR4AudioMonitorSelect select, ZKR4Channel channel) {
    // The choice has four bits and the channel two, so larger values would spill into the
    // neighbouring field or be lost.
    if (select < 0 || select > 15 || channel < ZKR4_CHANNEL1 || channel > ZKR4_CHANNEL4)
        return false;
    // Choice 5 with channel index 3 gives 5 + 48 = 0x35, stored as 0x350000. Bits 24-31, the HDMI
    // choice, lie outside the mask.
    return WriteRegister(kRegAudioOutputSourceMap, uint32_t(select) + 16 * GetIndexForZKR4Channel(channel),
                         0x3F0000, 16);
}
bool CZKR4Card::GetAudioOutputMonitorSource(ZKR4AudioMonitorSelect& select, ZKR4Channel& channel) {
    uint32_t value = 0;
    if (!ReadRegister(kRegAudioOutputSourceMap, &value, 0x3F0000, 16))
        return false;
    select = ZKR4AudioMonitorSelect(value & 0xF);
    // The mask leaves two bits above the nibble, so the index is 0 to 3.
    channel = GetZKR4ChannelForIndex(value / 16);
    return true;
}
bool CZKR4Card::GetAudioOutputMonitorSource(ZKR4AudioMonitorSelect* select, ZKR4Channel* channel) {
    ZKR4AudioMonitorSelect s = ZKR4AudioMonitorSelect(0);
    ZKR4Channel c = ZKR4_CHANNEL_INVALID;
    if (!GetAudioOutputMonitorSource(s, c))
        return false;
    if (select)
        *select = s;
    if (channel)
        *channel = c;
    return true;
}

// --- Play/capture mode, delays, PCM flags ---

bool CZKR4Card::SetAudioPlayCaptureModeEnable(ZKR4AudioSystem system, bool enable) {
    if (!ValidSystem(system))
        return false;
    // The systems share this one register, and the two tables give the bit belonging to each.
    // ValidSystem above protects both lookups.
    return WriteRegister(kRegGlobalControl2, enable ? 1 : 0, gAudioPlayCaptureModeMasks[system],
                         gAudioPlayCaptureModeShifts[system]);
}
bool CZKR4Card::GetAudioPlayCaptureModeEnable(ZKR4AudioSystem system, bool& enable) {
    // Cleared first, so an invalid system reports false as its mode as well as its result.
    enable = false;
    if (!ValidSystem(system))
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(kRegGlobalControl2, &value, gAudioPlayCaptureModeMasks[system],
                           gAudioPlayCaptureModeShifts[system]);
    enable = value != 0;
    return ok;
}
bool CZKR4Card::GetAudioPlayCaptureModeEnable(ZKR4AudioSystem system, bool* enable) {
    return enable && GetAudioPlayCaptureModeEnable(system, *enable);
}

namespace {

bool SetDelay(CZKR4Card& card, ZKR4AudioSystem system, uint32_t delay, uint32_t mask, uint32_t shift) {
    // 8191 is the largest delay accepted; 8192 needs a fourteenth bit and is refused rather than
    // cut to 0. WriteField checks the system afterwards.
    if (!ZKR4DeviceCanDoAudioDelay(card.DeviceID()) || delay > kDelayLimit)
        return false;
    return WriteField(card, gAudioDelayRegisterNumbers, system, delay, mask, shift);
}

// A model without audio delay fails before any register is read, and the caller's delay stays
// unchanged.
bool GetDelay(CZKR4Card& card, ZKR4AudioSystem system, uint32_t& delay, uint32_t mask, uint32_t shift) {
    return ZKR4DeviceCanDoAudioDelay(card.DeviceID()) &&
           ReadField(card, gAudioDelayRegisterNumbers, system, delay, mask, shift);
}

}  // namespace

bool CZKR4Card::SetAudioInputDelay(ZKR4AudioSystem system, uint32_t delay) {
    return SetDelay(*this, system, delay, kInputDelayMask, kInputDelayShift);
}
bool CZKR4Card::GetAudioInputDelay(ZKR4AudioSystem system, uint32_t& delay) {
    return GetDelay(*this, system, delay, kInputDelayMask, kInputDelayShift);
}
bool CZKR4Card::GetAudioInputDelay(ZKR4AudioSystem system, uint32_t* delay) {
    return delay && GetAudioInputDelay(system, *delay);
}
// Uses the upper half of the register that holds the input delay: an output delay of 0x100 is
// stored as 0x1000000.
bool CZKR4Card::SetAudioOutputDelay(ZKR4AudioSystem system, uint32_t delay) {
    return SetDelay(*this, system, delay, kOutputDelayMask, kOutputDelayShift);
}
bool CZKR4Card::GetAudioOutputDelay(ZKR4AudioSystem system, uint32_t& delay) {
    return GetDelay(*this, system, delay, kOutputDelayMask, kOutputDelayShift);
}
bool CZKR4Card::GetAudioOutputDelay(ZKR4AudioSystem system, uint32_t* delay) {
    return delay && GetAudioOutputDelay(system, *delay);
}

// One flag for the whole audio system, where 1 means non-PCM. The overload taking a channel pair
// writes to other fields, found by table, and needs a model that supports them.
bool CZKR4Card::SetAudioPCMControl(ZKR4AudioSystem system, bool nonPCM) {
    return WriteField(*this, gAudioSystemToAudioSrcSelectRegNum, system, nonPCM ? 1 : 0, kPCMMask, kPCMShift);
}
bool CZKR4Card::GetAudioPCMControl(ZKR4AudioSystem system, bool& nonPCM) {
    uint32_t value = 0;
    if (!ReadField(*this, gAudioSystemToAudioSrcSelectRegNum, system, value, kPCMMask, kPCMShift))
        return false;
    nonPCM = value != 0;
    return true;
}

namespace {

// Returns an entry of the shared table, not a copy, or null when the model has no per-pair control
// or an argument is out of range. Callers must test for null before using it.
const PCM_CONTROL_INFO* PairField(ZKR4DeviceID id, ZKR4AudioSystem system, ZKR4AudioChannelPair pair) {
    if (!ZKR4DeviceCanDoPCMControl(id) || !ValidSystem(system) || pair < ZKR4_AudioChannel1_2 ||
        pair > ZKR4_AudioChannel15_16)
        return nullptr;
    // The table runs through eight pairs for one system before the next begins: system index 2
    // with pair index 3 is entry 19.
    return &gAudioEngineChannelPairToFieldInformation[8 * system + pair];
}

}  // namespace

bool CZKR4Card::SetAudioPCMControl(ZKR4AudioSystem system, ZKR4AudioChannelPair pair, bool nonPCM) {
    const PCM_CONTROL_INFO* field = PairField(DeviceID(), system, pair);
    // The && stops a null field from being dereferenced and turns it into a plain false.
    return field && WriteRegister(field->registerNum, nonPCM ? 1 : 0, field->mask, field->shift);
}
bool CZKR4Card::GetAudioPCMControl(ZKR4AudioSystem system, ZKR4AudioChannelPair pair, bool& nonPCM) {
    const PCM_CONTROL_INFO* field = PairField(DeviceID(), system, pair);
    uint32_t value = 0;
    // The field is tested before its members are used; either failure leaves nonPCM unchanged.
    if (!field || !ReadRegister(field->registerNum, &value, field->mask, field->shift))
        return false;
    nonPCM = value != 0;
    return true;
}

// --- Older forms: channel N for audio system N, fixed SDI output numbers ---

#define ZKR4_AUDIO_CHANNEL_FORM(Name, Type)                                                  \
    bool CZKR4Card::Set##Name(Type value, ZKR4Channel channel) {                            \
        return Set##Name(value, SystemOf(channel));                                          \
    }                                                                                        \
    bool CZKR4Card::Get##Name(Type* value, ZKR4Channel channel) {                           \
        return value && Get##Name(*value, SystemOf(channel));                                \
    }
// Each use defines a setter and a getter taking a channel. The SystemOf cast picks the
// audio-system overload; passing the channel itself would make the setter call itself without end.
// The getter tests the pointer before dereferencing it, so null returns false.
ZKR4_AUDIO_CHANNEL_FORM(NumberAudioChannels, uint32_t)
ZKR4_AUDIO_CHANNEL_FORM(AudioRate, ZKR4AudioRate)
ZKR4_AUDIO_CHANNEL_FORM(AudioBufferSize, ZKR4AudioBufferSize)
ZKR4_AUDIO_CHANNEL_FORM(AudioAnalogLevel, ZKR4AudioLevel)
ZKR4_AUDIO_CHANNEL_FORM(AudioLoopBack, ZKR4AudioLoopBack)
ZKR4_AUDIO_CHANNEL_FORM(EncodedAudioMode, ZKR4EncodedAudioMode)
ZKR4_AUDIO_CHANNEL_FORM(EmbeddedAudioInput, ZKR4EmbeddedAudioInput)
ZKR4_AUDIO_CHANNEL_FORM(EmbeddedAudioClock, ZKR4EmbeddedAudioClock)
#undef ZKR4_AUDIO_CHANNEL_FORM

bool CZKR4Card::GetAudioWrapAddress(uint32_t* address, ZKR4Channel channel) {
    // The null test must come first, since the reference form is given *address.
    return address && GetAudioWrapAddress(*address, SystemOf(channel));
}
bool CZKR4Card::GetAudioReadOffset(uint32_t* offset, ZKR4Channel channel) {
    return offset && GetAudioReadOffset(*offset, SystemOf(channel));
}

bool CZKR4Card::SetSDIOutAudioSource(uint32_t system, ZKR4Channel channel) {
    // Compared while still unsigned, so a negative number passed by a caller becomes a huge one
    // and is refused before the cast. The arguments also swap places: system first here, channel
    // first in the method called.
    return system < ZKR4_NUM_AUDIOSYSTEMS && SetSDIOutputAudioSystem(channel, ZKR4AudioSystem(system));
}
bool CZKR4Card::SetSDIOutDS2AudioSource(uint32_t system, ZKR4Channel channel) {
    return system < ZKR4_NUM_AUDIOSYSTEMS && SetSDIOutputDS2AudioSystem(channel, ZKR4AudioSystem(system));
}
bool CZKR4Card::GetSDIOutAudioSource(uint32_t& system, ZKR4Channel channel) {
    ZKR4AudioSystem value = ZKR4_AUDIOSYSTEM_INVALID;
    bool ok = GetSDIOutputAudioSystem(channel, value);
    // Copied even on failure, so the number may then be INVALID converted to unsigned. Callers
    // must check the result.
    system = uint32_t(value);
    return ok;
}
bool CZKR4Card::GetSDIOutDS2AudioSource(uint32_t& system, ZKR4Channel channel) {
    ZKR4AudioSystem value = ZKR4_AUDIOSYSTEM_INVALID;
    bool ok = GetSDIOutputDS2AudioSystem(channel, value);
    system = uint32_t(value);
    return ok;
}

// The number is pasted into both the method name and the channel constant, so an output's four
// methods cannot disagree about which output they address. The getters refuse null before
// dereferencing.
#define ZKR4_AUDIO_JQ_FORMS(n)                                                                                   \
    bool CZKR4Card::SetJqSDI##n##OutAudioSource(uint32_t system) {                                              \
        return SetSDIOutAudioSource(system, ZKR4_CHANNEL##n);                                                    \
    }                                                                                                            \
    bool CZKR4Card::SetJqSDI##n##OutDS2AudioSource(uint32_t system) {                                           \
        return SetSDIOutDS2AudioSource(system, ZKR4_CHANNEL##n);                                                 \
    }                                                                                                            \
    bool CZKR4Card::GetJqSDI##n##OutAudioSource(uint32_t* system) {                                             \
        return system && GetSDIOutAudioSource(*system, ZKR4_CHANNEL##n);                                         \
    }                                                                                                            \
    bool CZKR4Card::GetJqSDI##n##OutDS2AudioSource(uint32_t* system) {                                          \
        return system && GetSDIOutDS2AudioSource(*system, ZKR4_CHANNEL##n);                                      \
    }
// SetJqSDI3OutAudioSource(1) becomes SetSDIOutAudioSource(1, ZKR4_CHANNEL3), which asks for audio
// system 2 on output 3. Numbers 5-8 still compile for models with fewer outputs; the calls then
// return false, because the channel is checked against the model.
ZKR4_AUDIO_JQ_FORMS(1) ZKR4_AUDIO_JQ_FORMS(2) ZKR4_AUDIO_JQ_FORMS(3) ZKR4_AUDIO_JQ_FORMS(4)
ZKR4_AUDIO_JQ_FORMS(5) ZKR4_AUDIO_JQ_FORMS(6) ZKR4_AUDIO_JQ_FORMS(7) ZKR4_AUDIO_JQ_FORMS(8)
#undef ZKR4_AUDIO_JQ_FORMS
