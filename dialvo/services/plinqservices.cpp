// The Plinq monitor-output box: playback only; SDI output 1 and the HDMI
// output both show frame buffer 1.
#include "familyservices.h"
#include "zkr4utils.h"

namespace {

const uint32_t kRegCh1Control = 1, kRegAudControl = 24, kRegSDIOut1Control = 129, kRegSDIOut1VPIDA = 234;

}  // namespace

void PlinqServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) {
    CZKR4Card& c = *mCard;
    c.SetXptCompressionModInputSelect(ZKR4_XptFrameBuffer1YUV);
    // Compressed frames come out through the compression module, others straight from frame buffer
    // 1. Choosing once keeps both outputs on the same picture.
    const ZKR4CrosspointID source = gff == FORMAT_COMPRESSED ? ZKR4_XptCompressionModule : ZKR4_XptFrameBuffer1YUV;
    c.SetPulldownMode(ZKR4_CHANNEL1, false);
    c.SetXptSDIOut1InputSelect(source);
    c.SetXptHDMIOutInputSelect(source);
    // WriteField takes value, mask and shift, and mask and shift must agree: 0x8 is bit 3, cleared
    // here for playback.
    WriteField(kRegAudControl, 0, 0x8, 3);
    SetChannelDisabled(kRegCh1Control, false);
}

void PlinqServices::SetDeviceXPointCapture(GeneralFrameFormat) {
    // The box does not capture: it falls back to its default output.
    mCard->SetDefaultVideoOutMode(4);
}

void PlinqServices::SetDeviceMiscRegisters(ZKR4Mode mode) {
    DeviceServices::SetDeviceMiscRegisters(mode);
    const Channel1State ch = ReadChannel1();
    if (StepHDMIStartup()) {
        mCard->SetHDMIOutVideoStandard(ch.standard);
        mCard->SetHDMIOutVideoFPS(GetZKR4FrameRateFromVideoFormat(ch.format));
        SetHDMIColorSpaceAndProtocol();
    }
    SetVANCEightBit(ch.frameBuffer);
    ClearPan();
    SetSDIOutputGeometryStandard(ZKR4_CHANNEL1, ch.geometry, ch.standard);
    // Masks 0x8000000 and 0x4000000 are bits 27 and 26, each set by its own write so that the mask
    // covers that bit alone.
    WriteField(kRegSDIOut1Control, 1, 0x8000000, 27);
    WriteField(kRegSDIOut1Control, 1, 0x4000000, 26);
    const ZKR4VideoFormat now = Channel1VideoFormat();
    // The full mask with shift 0 replaces the whole register with the identifier built from the
    // current format.
    WriteField(kRegSDIOut1VPIDA, LinkVPID(now, !IsSDFormat(ch.format), false, false, 0), 0xFFFFFFFF, 0);
}
