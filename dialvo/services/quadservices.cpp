// The four-channel cards: the Tulq4K box, the Pelm4 card with its
// four-stream firmware and the Fenwy24, on the shared four-channel routing.
#include "familyservices.h"

namespace {

DeviceServices::QuadModel Tulq4K() {
    DeviceServices::QuadModel m;
    m.path5 = m.hdmiIn = m.hdmiOut = m.downConverter = true;
    m.cardInputFormat = m.dualChannelLowByte = m.levelConversion = m.lut2RangeBank = true;
    return m;
}

DeviceServices::QuadModel Pelm4() {
    DeviceServices::QuadModel m;
    m.hdmiOut = m.downConverter = m.analogOut = m.levelConversion = true;
    return m;
}

// No down-converter, HDMI or analog output; compressed frames play.
DeviceServices::QuadModel Fenwy24() {
    DeviceServices::QuadModel m;
    m.compressed = m.cardInputFormat = m.quadOutputsFollowSelects = true;
    return m;
}

}  // namespace

void Tulq4KServices::UpdateAutoState() { QuadUpdateAutoState(); }
void Tulq4KServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) { QuadPlayback(gff, Tulq4K()); }
void Tulq4KServices::SetDeviceXPointCapture(GeneralFrameFormat gff) { QuadCapture(gff, Tulq4K()); }
void Tulq4KServices::SetDeviceMiscRegisters(ZKR4Mode mode) { QuadMiscRegisters(mode, Tulq4K()); }

void Pelm4QuadServices::UpdateAutoState() { QuadUpdateAutoState(); }
void Pelm4QuadServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) { QuadPlayback(gff, Pelm4()); }
void Pelm4QuadServices::SetDeviceXPointCapture(GeneralFrameFormat gff) { QuadCapture(gff, Pelm4()); }
void Pelm4QuadServices::SetDeviceMiscRegisters(ZKR4Mode mode) { QuadMiscRegisters(mode, Pelm4()); }

void Fenwy24Services::SetDeviceXPointPlayback(GeneralFrameFormat gff) { QuadPlayback(gff, Fenwy24()); }
void Fenwy24Services::SetDeviceXPointCapture(GeneralFrameFormat gff) { QuadCapture(gff, Fenwy24()); }
void Fenwy24Services::SetDeviceMiscRegisters(ZKR4Mode mode) { QuadMiscRegisters(mode, Fenwy24()); }
