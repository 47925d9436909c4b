// The converter cards: the Tulq4K box with its converter firmware, the
// TulqXT, the Pelm4 with its converter firmware and the Pelm3G.
#include "familyservices.h"

namespace {

// SDI output 5; the HDMI input (RGB or YCbCr); HDMI 2 standards.
DeviceServices::UfcModel Tulq4KUfc() {
    DeviceServices::UfcModel m;
    m.path5 = m.hdmiSelect = m.hdmiRGBDetect = m.lowByteFlags = m.rgbInputFrameViaCSC = true;
    m.dualLinkOut2Black = m.hdmiV2 = m.resetHDMISelect = m.converterRates = m.secondaryWordBFromChannel = true;
    m.timecodeInput = 10;
    m.timecodeOutput = 16;
    return m;
}

// An analog output; the HDMI input as a live source, always YCbCr.
DeviceServices::UfcModel TulqXT() {
    DeviceServices::UfcModel m;
    m.analogOut = m.hdmiSelect = m.hdmiLive = m.lowByteFlags = m.primaryDS2Unwritten = true;
    m.primaryOnOutputs = m.cardInputFormat = m.secondaryWordBFromChannel = true;
    return m;
}

DeviceServices::UfcModel Pelm4Ufc() {
    DeviceServices::UfcModel m;
    m.analogOut = m.primaryOnOutputs = m.hdmiV2 = m.converterRates = true;
    return m;
}

// Its outputs show an RGB input through CSC 1 whatever SDI 1 shows.
DeviceServices::UfcModel Pelm3G() {
    DeviceServices::UfcModel m;
    m.analogOut = m.primaryOnOutputs = m.cardInputFormat = m.rgbInputCSCOnBoth = true;
    return m;
}

}  // namespace

void Tulq4KUfcServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) { UfcPlayback(gff, Tulq4KUfc()); }
void Tulq4KUfcServices::SetDeviceXPointCapture(GeneralFrameFormat gff) { UfcCapture(gff, Tulq4KUfc()); }
void Tulq4KUfcServices::SetDeviceMiscRegisters(ZKR4Mode mode) { UfcMiscRegisters(mode, Tulq4KUfc()); }

void TulqXTServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) { UfcPlayback(gff, TulqXT()); }
void TulqXTServices::SetDeviceXPointCapture(GeneralFrameFormat gff) { UfcCapture(gff, TulqXT()); }
void TulqXTServices::SetDeviceMiscRegisters(ZKR4Mode mode) { UfcMiscRegisters(mode, TulqXT()); }

void Pelm4UfcServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) { UfcPlayback(gff, Pelm4Ufc()); }
void Pelm4UfcServices::SetDeviceXPointCapture(GeneralFrameFormat gff) { UfcCapture(gff, Pelm4Ufc()); }
void Pelm4UfcServices::SetDeviceMiscRegisters(ZKR4Mode mode) { UfcMiscRegisters(mode, Pelm4Ufc()); }

void Pelm3GServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) { UfcPlayback(gff, Pelm3G()); }
void Pelm3GServices::SetDeviceXPointCapture(GeneralFrameFormat gff) { UfcCapture(gff, Pelm3G()); }
void Pelm3GServices::SetDeviceMiscRegisters(ZKR4Mode mode) { UfcMiscRegisters(mode, Pelm3G()); }
