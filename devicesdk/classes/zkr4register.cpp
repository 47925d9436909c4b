// Register access conventions shared by the card's register operations: the
// multi-format rule, whole-register accessors and the output timing word.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegOutputTimingControl = 14;
const uint32_t kRegGlobalControl2 = 267;

}  // namespace

bool CZKR4Card::IsMultiFormatActive(ZKR4DeviceID deviceID) {
    if (!ZKR4DeviceCanDoMultiFormat(deviceID))
        return false;
    bool multiFormat = false;
    return GetMultiFormatMode(&multiFormat) && multiFormat;
}

ZKR4Channel CZKR4Card::FormatChannel(ZKR4Channel channel) {
    return IsMultiFormatActive(_deviceID) ? channel : ZKR4_CHANNEL1;
}

bool CZKR4Card::SetMultiFormatMode(bool multiFormat) {
    if (!ZKR4DeviceCanDoMultiFormat(_deviceID))
        return false;
    return WriteRegister(kRegGlobalControl2, multiFormat ? 1 : 0, 0x10000, 16);
}

bool CZKR4Card::GetMultiFormatMode(bool* multiFormat) {
    if (!multiFormat)
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(kRegGlobalControl2, &value, 0x10000, 16);
    *multiFormat = ok && value != 0;
    return ok;
}

bool CZKR4Card::GetMultiFormatMode(bool& multiFormat) { return GetMultiFormatMode(&multiFormat); }

bool CZKR4Card::WriteOutputTimingControl(uint32_t value, ZKR4Channel channel) {
    ZKR4DeviceID id = GetDeviceID();
    if (IsMultiFormatActive(id)) {
        if (!ZKR4ChannelInRange(channel))
            return false;
        return WriteRegister(gChannelToOutputTimingCtrlRegNum[channel], value, kAll, 0);
    }
    if (ZKR4DeviceCanDoMultiFormat(id)) {
        // Mode off: every channel's timing follows channel 1's.
        uint32_t channels = ZKR4DeviceGetNumVideoChannels(id);
        if (channels == 8 || channels == 4 || channels == 2)
            for (uint32_t ch = channels - 1; ch >= 1; ch--)
                WriteRegister(gChannelToOutputTimingCtrlRegNum[ch], value, kAll, 0);
    }
    return WriteRegister(kRegOutputTimingControl, value, kAll, 0);
}

bool CZKR4Card::ReadOutputTimingControl(uint32_t* value, ZKR4Channel channel) {
    if (!IsMultiFormatActive(GetDeviceID()))
        channel = ZKR4_CHANNEL1;
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToOutputTimingCtrlRegNum[channel], value, kAll, 0);
}

#define ZKR4_WHOLE_REGISTER(Name, reg)                                                                    \
    bool CZKR4Card::Write##Name(uint32_t value) { return WriteRegister(reg, value, kAll, 0); }           \
    bool CZKR4Card::Read##Name(uint32_t* value) { return ReadRegister(reg, value, kAll, 0); }
ZKR4_WHOLE_REGISTER(GlobalControl, 0)
ZKR4_WHOLE_REGISTER(Ch1Control, 1)
ZKR4_WHOLE_REGISTER(Ch1PCIAccessFrame, 2)
ZKR4_WHOLE_REGISTER(Ch1OutputFrame, 3)
ZKR4_WHOLE_REGISTER(Ch1InputFrame, 4)
ZKR4_WHOLE_REGISTER(Ch2Control, 5)
ZKR4_WHOLE_REGISTER(Ch2PCIAccessFrame, 6)
ZKR4_WHOLE_REGISTER(Ch2OutputFrame, 7)
ZKR4_WHOLE_REGISTER(Ch2InputFrame, 8)
ZKR4_WHOLE_REGISTER(Ch3Control, 257)
ZKR4_WHOLE_REGISTER(Ch3PCIAccessFrame, 289)
ZKR4_WHOLE_REGISTER(Ch3OutputFrame, 258)
ZKR4_WHOLE_REGISTER(Ch3InputFrame, 259)
ZKR4_WHOLE_REGISTER(Ch4Control, 260)
ZKR4_WHOLE_REGISTER(Ch4PCIAccessFrame, 290)
ZKR4_WHOLE_REGISTER(Ch4OutputFrame, 261)
ZKR4_WHOLE_REGISTER(Ch4InputFrame, 262)
ZKR4_WHOLE_REGISTER(VideoProcessingControl, 9)
ZKR4_WHOLE_REGISTER(VideoProcessingControlCrosspoint, 10)
ZKR4_WHOLE_REGISTER(MixerCoefficient, 11)
ZKR4_WHOLE_REGISTER(SplitControl, 12)
ZKR4_WHOLE_REGISTER(FlatMatteValue, 13)
ZKR4_WHOLE_REGISTER(VideoProcessing2Control, 247)
ZKR4_WHOLE_REGISTER(VideoProcessing3Control, 485)
ZKR4_WHOLE_REGISTER(VideoProcessing4Control, 488)
ZKR4_WHOLE_REGISTER(Mixer2Coefficient, 248)
ZKR4_WHOLE_REGISTER(Mixer3Coefficient, 486)
ZKR4_WHOLE_REGISTER(Mixer4Coefficient, 489)
ZKR4_WHOLE_REGISTER(FlatMatte2Value, 249)
ZKR4_WHOLE_REGISTER(FlatMatte3Value, 487)
ZKR4_WHOLE_REGISTER(FlatMatte4Value, 490)
ZKR4_WHOLE_REGISTER(PanControl, 15)
#undef ZKR4_WHOLE_REGISTER

bool CZKR4Card::ReadLineCount(uint32_t* value) { return ReadRegister(18, value, kAll, 0); }
bool CZKR4Card::ReadFlashProgramControl(uint32_t* value) { return ReadRegister(17, value, kAll, 0); }
