/*
 * Builds the device list by opening each index in turn, recording the identity and attributes of
 * the card and closing it again.
 */
#include "dialvodevicescanner.h"

#include "zkr4status.h"
#include "zkr4utils.h"

// The scan starts here because a virtual call from the base constructor would not reach this
// override.
CDialvoDeviceScanner::CDialvoDeviceScanner(bool scanNow) : CZKR4DeviceScanner(false) {
    if (scanNow)
        ScanHardware();
}

void CDialvoDeviceScanner::ScanHardware(uint16_t) {
    ZKR4DeviceInfoList& list = GetDeviceInfoList();
    list.clear();
    // The index is wider than 16 bits so that the loop can end after 0xFFFF instead of wrapping to
    // 0.
    for (uint32_t index = 0; index <= 0xFFFF; index++) {
        CZKR4Status card;
        if (!card.Open(uint16_t(index), false, ZKR4DeviceType(0), nullptr))
            break;
        ZKR4DeviceID id = card.GetDeviceID();
        // A card that opens but reports an ID of all ones is left out, and the scan goes on.
        if (id != ZKR4DeviceID(0xFFFFFFFF)) {
            ZKR4DeviceInfo info;
            info.deviceIndex = index;
            info.deviceID = id;
            info.pciSlot = card.GetPCISlotNumber();
            info.serialNumber = card.GetSerialNumber();
            std::string name = ZKR4DeviceIDToString(id, false) + " - " + std::to_string(index);
            if (info.pciSlot != 0)
                name += ", Slot " + std::to_string(info.pciSlot);
            info.deviceName = name;
            SetVideoAttributes(info);
            SetAudioAttributes(info, card);
            list.push_back(info);
        }
        card.Close();
    }
}
