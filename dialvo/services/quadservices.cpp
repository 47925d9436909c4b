// The four-channel cards: the Tulq4K box, the Pelm4 card with its
// four-stream firmware, the Fenwy24 and the Pelm3G with its four-channel
// firmware, on the shared four-channel routing.
#include "familyservices.h"

namespace {

DeviceServices::QuadModel Tulq4K() {
    DeviceServices::QuadModel m;
    m.path5 = m.hdmiIn = m.hdmiOut = m.downConverter = m.v2Links = true;
    m.cardInputFormat = m.dualChannelLowByte = m.levelConversion = m.lut2RangeBank = true;
    return m;
}

DeviceServices::QuadModel Pelm4() {
    DeviceServices::QuadModel m;
    m.hdmiOut = m.downConverter = m.analogOut = m.levelConversion = m.v2Links = true;
    return m;
}

// No down-converter, HDMI or analog output; compressed frames play.
DeviceServices::QuadModel Fenwy24() {
    DeviceServices::QuadModel m;
    m.compressed = m.cardInputFormat = m.quadOutputsFollowSelects = true;
    return m;
}

// The Pelm3G's four-channel firmware: no down-converter, one HDMI input,
// compressed frames and a keyer that rests while nothing streams.
DeviceServices::QuadModel Pelm3GQuad() {
    DeviceServices::QuadModel m;
    m.hdmiOut = m.simpleHDMI = m.analogOut = m.compressed = m.compressedCapture = true;
    m.cardInputFormat = m.quadOutputsFollowSelects = m.keyerNeedsStream = true;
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

void Pelm3GQuadServices::SetDeviceXPointPlayback(GeneralFrameFormat gff) { QuadPlayback(gff, Pelm3GQuad()); }
void Pelm3GQuadServices::SetDeviceXPointCapture(GeneralFrameFormat gff) { QuadCapture(gff, Pelm3GQuad()); }
void Pelm3GQuadServices::SetDeviceMiscRegisters(ZKR4Mode mode) { QuadMiscRegisters(mode, Pelm3GQuad()); }
