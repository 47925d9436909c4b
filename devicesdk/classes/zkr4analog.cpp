// The analog input's ADC mode, the controls of the Halvo 1 frame
// synchroniser (second DAC, I2C buses, reference, freeze, proc-amp and
// second-output crosspoints, audio) and AFD reception and insertion.
#include "zkr4card.h"
#include "zkr4fields.h"
#include "zkr4registers.h"

using namespace zkr4out;

// The value is handed over unshifted, with the mask and shift that place it. No range is tested
// here, so callers must keep the value within the width of the field.
#define ZKR4_FIELD_SET(Name, Type, reg, mask, shift) \
    bool CZKR4Card::Set##Name(Type value) { return WriteRegister(reg, uint32_t(value), mask, shift); }
// Goes through ZKR4GetField, which takes the caller's pointer as it is and serves enum and integer
// types alike.
#define ZKR4_FIELD_GET(Name, Type, reg, mask, shift) \
    bool CZKR4Card::Get##Name(Type* value) { return ZKR4GetField(*this, reg, value, mask, shift); }
// For fields that read back from the bits they were written to. Where the two places differ, as
// with the I2C data bytes (written in bits 0-7, read from bits 8-15), the two halves are used
// separately with their own masks.
#define ZKR4_FIELD(Name, Type, reg, mask, shift) \
    ZKR4_FIELD_SET(Name, Type, reg, mask, shift) ZKR4_FIELD_GET(Name, Type, reg, mask, shift)
// The mask must be the single bit that the shift names, such as 0x4000 with 14, because the value
// written is 1 or 0.
#define ZKR4_FLAG_SET(Name, reg, mask, shift) \
    bool CZKR4Card::Set##Name(bool value) { return WriteRegister(reg, value ? 1 : 0, mask, shift); }
#define ZKR4_FLAG(Name, reg, mask, shift)  \
    ZKR4_FLAG_SET(Name, reg, mask, shift)  \
    bool CZKR4Card::Get##Name(bool* value) { return ZKR4ReadFlag(*this, reg, value, mask, shift); }

// Five bits wide, so modes 0 to 31 fit. Written by hand because the getter takes a reference,
// while the macro would declare a pointer.
bool CZKR4Card::SetAnalogInputADCMode(ZKR4QvVideoADCMode mode) {
    return WriteRegister(kAnalogInputFormatSelection, uint32_t(mode), 0x1F, 0);
}

bool CZKR4Card::GetAnalogInputADCMode(ZKR4QvVideoADCMode& mode) {
    return ZKR4GetField(*this, kAnalogInputFormatSelection, &mode, 0x1F, 0);
}

// The second DAC's mode sits in bits 8-12 of its register: mode 3 is stored as 0x300.
ZKR4_FIELD(Halvo1VideoDAC2Mode, ZKR4VideoDACMode, kAnalogOutControl, 0x1F00, 8)

// I2C buses: strobes and status in register 90; data goes out in the low
// byte of the data register and comes back in its second byte.
ZKR4_FIELD(Halvo1I2C1ControlWrite, uint32_t, kHalvo1I2CControl, 0x1, 0)
ZKR4_FIELD(Halvo1I2C1ControlRead, uint32_t, kHalvo1I2CControl, 0x2, 1)
ZKR4_FIELD_GET(Halvo1I2C1ControlBusy, uint32_t, kHalvo1I2CControl, 0x4, 2)
ZKR4_FIELD_GET(Halvo1I2C1ControlError, uint32_t, kHalvo1I2CControl, 0x8, 3)
ZKR4_FIELD(Halvo1I2C2ControlWrite, uint32_t, kHalvo1I2CControl, 0x10, 4)
ZKR4_FIELD(Halvo1I2C2ControlRead, uint32_t, kHalvo1I2CControl, 0x20, 5)
ZKR4_FIELD_GET(Halvo1I2C2ControlBusy, uint32_t, kHalvo1I2CControl, 0x40, 6)
ZKR4_FIELD_GET(Halvo1I2C2ControlError, uint32_t, kHalvo1I2CControl, 0x80, 7)
ZKR4_FIELD(Halvo1I2C1Address, uint32_t, kHalvo1I2C1Address, 0xFF, 0)
ZKR4_FIELD(Halvo1I2C1SubAddress, uint32_t, kHalvo1I2C1Address, 0xFF00, 8)
ZKR4_FIELD_SET(Halvo1I2C1Data, uint32_t, kHalvo1I2C1Data, 0xFF, 0)
ZKR4_FIELD_GET(Halvo1I2C1Data, uint32_t, kHalvo1I2C1Data, 0xFF00, 8)
ZKR4_FIELD(Halvo1I2C2Address, uint32_t, kHalvo1I2C2Address, 0xFF, 0)
ZKR4_FIELD(Halvo1I2C2SubAddress, uint32_t, kHalvo1I2C2Address, 0xFF00, 8)
ZKR4_FIELD_SET(Halvo1I2C2Data, uint32_t, kHalvo1I2C2Data, 0xFF, 0)
ZKR4_FIELD_GET(Halvo1I2C2Data, uint32_t, kHalvo1I2C2Data, 0xFF00, 8)

ZKR4_FIELD(Halvo1ReferenceSelect, ZKR4Halvo1ReferenceSelect, kHalvo1ReferenceSelect, 0xF, 0)
ZKR4_FIELD_SET(LossOfInput, uint32_t, kHalvo1ReferenceSelect, 0x800, 11)
ZKR4_FLAG_SET(Halvo1ColorFIDSubcarrierReset, kHalvo1ReferenceSelect, 0x4000, 14)
ZKR4_FIELD(Halvo1FreezeOutput, ZKR4Halvo1FreezeOutput, kHalvo1ReferenceSelect, 0x8000, 15)
ZKR4_FIELD(Halvo1XptProcAmpInputSelect, ZKR4CrosspointID, kHalvo1ReferenceSelect, 0xFF0000, 16)
ZKR4_FIELD(Halvo1XptSecondAnalogOutInputSelect, ZKR4CrosspointID, kHalvo1ReferenceSelect, 0xFF000000, 24)

bool CZKR4Card::GetHalvo1ColorFIDSubcarrierReset(bool* reset) {
    uint32_t value = 0;
    // Testing the pointer first means a null argument returns false without touching the card, and
    // a failed read leaves the caller's flag as it was.
    if (!reset || !ReadRegister(kHalvo1ReferenceSelect, &value, 0x4000, 14))
        return false;
    *reset = value != 0;
    return true;
}

// Thirteen bits, so delays of 0 to 8191 fit. The channel macro further down relies on the eight
// channel registers being consecutive: channel 3 uses kAudioChannelMappingCh1 + 2, with gain in
// bits 0-9, phase in bit 15, source in bits 16-21 and mute in bit 31.
ZKR4_FIELD(Halvo1AudioDelay, int32_t, kHalvo1AudioDelay, 0x1FFF, 0)
ZKR4_FIELD(Halvo1OutputTone, ZKR4Halvo1OutputTone, kAudControl, 0x2, 1)
ZKR4_FIELD(Halvo1AudioTone, ZKR4Halvo1AudioTone, kAudControl, 0x80, 7)
ZKR4_FIELD(Halvo1AudioAnalogLevel, ZKR4Halvo1AudioLevel, kAudControl, 0x60000000, 29)

#define ZKR4_AUDIO_CHANNEL(n)                                                                             \
    ZKR4_FIELD_SET(Halvo1AudioGain_Ch##n, int32_t, kAudioChannelMappingCh1 + (n - 1), 0x3FF, 0)           \
    ZKR4_FLAG_SET(Halvo1AudioPhase_Ch##n, kAudioChannelMappingCh1 + (n - 1), 0x8000, 15)                  \
    ZKR4_FIELD_SET(Halvo1AudioSource_Ch##n, ZKR4AudioChannelMapping, kAudioChannelMappingCh1 + (n - 1),   \
                   0x3F0000, 16)                                                                           \
    ZKR4_FLAG_SET(Halvo1AudioMute_Ch##n, kAudioChannelMappingCh1 + (n - 1), 0x80000000, 31)
ZKR4_AUDIO_CHANNEL(1) ZKR4_AUDIO_CHANNEL(2) ZKR4_AUDIO_CHANNEL(3) ZKR4_AUDIO_CHANNEL(4)
ZKR4_AUDIO_CHANNEL(5) ZKR4_AUDIO_CHANNEL(6) ZKR4_AUDIO_CHANNEL(7) ZKR4_AUDIO_CHANNEL(8)
#undef ZKR4_AUDIO_CHANNEL

// AFD received from the input, and the down-converters' AFD handling.
ZKR4_FIELD_GET(AFDReceivedCode, uint32_t, kAFDVANCGrabber, 0xF, 0)
ZKR4_FIELD_GET(AFDReceivedAR, uint32_t, kAFDVANCGrabber, 0x10, 4)
bool CZKR4Card::GetAFDReceivedVANCPresent(bool* present) {
    // Written out because ZKR4_FLAG would also define a setter, and this bit is received status.
    // It shares its register with the received code and aspect ratio, which are separate reads, so
    // the three values are not one snapshot.
    return ZKR4ReadFlag(*this, kAFDVANCGrabber, present, 0x80, 7);
}
// These switches live in the same register as the received status, so they must be written through
// their masks: bits 24 and 25 for the first down-converter, 28 and 29 for the second.
ZKR4_FLAG(Halvo1DownConvertAFDAutoEnable, kAFDVANCGrabber, 0x1000000, 24)
ZKR4_FLAG(Halvo1DownConvertAFDDefaultHoldLast, kAFDVANCGrabber, 0x2000000, 25)
ZKR4_FLAG(Halvo1SecondDownConvertAFDAutoEnable, kAFDVANCGrabber, 0x10000000, 28)
ZKR4_FLAG(Halvo1SecondDownConvertAFDDefaultHoldLast, kAFDVANCGrabber, 0x20000000, 29)

// AFD packets inserted into SDI outputs 1 and 2.
#define ZKR4_AFD_INSERT(sdi, reg)                                                          \
    ZKR4_FIELD(AFDInsert_##sdi, ZKR4AFDInsertCode, reg, 0xF, 0)                            \
    ZKR4_FIELD(AFDInsertAR_##sdi, ZKR4AFDInsertAspectRatio, reg, 0x10, 4)                  \
    ZKR4_FIELD(AFDInsertMode_##sdi, ZKR4AFDInsertMode, reg, 0x3000, 12)                    \
    ZKR4_FIELD(AFDInsertLineNumber_##sdi, uint32_t, reg, 0x7FF0000, 16)
ZKR4_AFD_INSERT(SDI1, kAFDVANCInserterSDI1)
ZKR4_AFD_INSERT(SDI2, kAFDVANCInserterSDI2)
#undef ZKR4_AFD_INSERT

#undef ZKR4_FLAG
#undef ZKR4_FLAG_SET
#undef ZKR4_FIELD
#undef ZKR4_FIELD_GET
#undef ZKR4_FIELD_SET
