// Picture position (the output timing word), reference selection and the
// quad-frame layouts of register 267.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

const uint32_t kRegGlobalControl = 0;
const uint32_t kRegFinePhase = 19;
const uint32_t kRegLTCControl = 95;
const uint32_t kRegGlobalControl2 = 267;

const int32_t kNominalH = 4096, kMinH = 2048, kMaxH = 6144;
const int32_t kNominalV = 2048, kMinV = 1024, kMaxV = 3072;

// The longest wait for the line counter to come round: a frame of the
// slowest rate, in reads. The device itself gives no bound.
const uint32_t kLineCountReadLimit = 100000;

const uint32_t k425Bits[4] = {20, 21, 22, 23};

int32_t Target(bool added, int32_t nominal, int32_t offset, int32_t minimum, int32_t maximum) {
    int32_t target = added ? nominal + offset : nominal - offset;
    if (target > maximum)
        return maximum;
    if (target < minimum)
        return minimum;
    return target;
}

}  // namespace

bool CZKR4Card::GetNominalMinMaxHV(int32_t* nominalH, int32_t* minH, int32_t* maxH, int32_t* nominalV,
                                   int32_t* minV, int32_t* maxV) {
    ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
    if (!GetVideoFormat(&format, ZKR4_CHANNEL1))
        return false;
    int32_t* outs[6] = {nominalH, minH, maxH, nominalV, minV, maxV};
    const int32_t values[6] = {kNominalH, kMinH, kMaxH, kNominalV, kMinV, kMaxV};
    for (int i = 0; i < 6; i++)
        if (outs[i])
            *outs[i] = values[i];
    return true;
}

bool CZKR4Card::SetVideoHOffset(int32_t offset) {
    ZKR4DeviceID id = GetDeviceID();
    int32_t nominal = 0, minimum = 0, maximum = 0, nv = 0, minv = 0, maxv = 0;
    if (!GetNominalMinMaxHV(&nominal, &minimum, &maximum, &nv, &minv, &maxv))
        return false;
    int32_t target = Target(ZKR4DeviceNeedsRoutingSetup(id), nominal, offset, minimum, maximum);
    uint32_t word = 0;
    if (!ReadOutputTimingControl(&word, ZKR4_CHANNEL1))
        return false;  // the other half is unknown: nothing is written
    int32_t current = int32_t(word & 0xFFFF);
    uint32_t high = word & 0xFFFF0000u;
    if (current == target)
        return true;
    bool ok = true;
    if (target == current + 1 || target == current - 1) {
        // A one-unit step is made as an overshoot of two, held for a line.
        int32_t overshoot = target == current + 1 ? target + 2 : target - 2;
        ok &= WriteOutputTimingControl(high | (uint32_t(overshoot) & 0xFFFF), ZKR4_CHANNEL1);
        uint32_t first = 0, again = 0;
        if (ReadLineCount(&first)) {
            for (uint32_t i = 0; i < kLineCountReadLimit; i++)
                if (!ReadLineCount(&again) || again == first)
                    break;
        }
    }
    ok &= WriteOutputTimingControl(high | (uint32_t(target) & 0xFFFF), ZKR4_CHANNEL1);
    return ok;
}

bool CZKR4Card::GetVideoHOffset(int32_t* offset) {
    ZKR4DeviceID id = GetDeviceID();
    int32_t nominal = 0, minimum = 0, maximum = 0, nv = 0, minv = 0, maxv = 0;
    if (!GetNominalMinMaxHV(&nominal, &minimum, &maximum, &nv, &minv, &maxv))
        return false;
    uint32_t word = 0;
    if (!ReadOutputTimingControl(&word, ZKR4_CHANNEL1))
        return false;
    int32_t current = int32_t(word & 0xFFFF);
    if (offset)
        *offset = ZKR4DeviceNeedsRoutingSetup(id) ? current - nominal : nominal - current;
    return true;
}

bool CZKR4Card::SetVideoVOffset(int32_t offset) {
    ZKR4DeviceID id = GetDeviceID();
    int32_t nh = 0, minh = 0, maxh = 0, nominal = 0, minimum = 0, maximum = 0;
    if (!GetNominalMinMaxHV(&nh, &minh, &maxh, &nominal, &minimum, &maximum))
        return false;
    int32_t target = Target(ZKR4DeviceNeedsRoutingSetup(id), nominal, offset, minimum, maximum);
    uint32_t word = 0;
    if (!ReadOutputTimingControl(&word, ZKR4_CHANNEL1))
        return false;
    return WriteOutputTimingControl((word & 0xFFFF) | (uint32_t(target) << 16), ZKR4_CHANNEL1);
}

bool CZKR4Card::GetVideoVOffset(int32_t* offset) {
    ZKR4DeviceID id = GetDeviceID();
    int32_t nh = 0, minh = 0, maxh = 0, nominal = 0, minimum = 0, maximum = 0;
    if (!GetNominalMinMaxHV(&nh, &minh, &maxh, &nominal, &minimum, &maximum))
        return false;
    uint32_t word = 0;
    if (!ReadOutputTimingControl(&word, ZKR4_CHANNEL1))
        return false;
    int32_t current = int32_t(word >> 16);
    if (offset)
        *offset = ZKR4DeviceNeedsRoutingSetup(id) ? current - nominal : nominal - current;
    return true;
}

bool CZKR4Card::SetVideoFinePhase(int32_t phase) {
    return WriteRegister(kRegFinePhase, uint32_t(phase), 0x1FF, 0);
}

bool CZKR4Card::GetVideoFinePhase(int32_t* phase) {
    return ReadRegister(kRegFinePhase, reinterpret_cast<uint32_t*>(phase), 0x1FF, 0);
}

// ---------------------------------------------------------------------------
// Reference

bool CZKR4Card::SetLTCOnReference(bool ltcOnReference) {
    ZKR4DeviceID id = GetDeviceID();
    if (ltcOnReference && (id == DEVICE_ID_TULQ4K || id == DEVICE_ID_TULQ4KUFC)) {
        ZKR4ReferenceSource source = ZKR4_REFERENCE_FREERUN;
        if (GetReference(&source) && source == ZKR4_REFERENCE_EXTERNAL)
            SetReference(ZKR4_REFERENCE_FREERUN);
    }
    bool ok = WriteRegister(kRegLTCControl, ltcOnReference ? 1 : 0, 0x10, 4);
    return WriteRegister(kRegLTCControl, ltcOnReference ? 0 : 1, 0x20, 5) && ok;
}

bool CZKR4Card::SetReference(ZKR4ReferenceSource source) {
    ZKR4DeviceID id = GetDeviceID();
    if (ZKR4DeviceCanDoLTCInOnRefPort(id) && source == ZKR4_REFERENCE_EXTERNAL)
        SetLTCOnReference(false);
    uint32_t code = uint32_t(source), upper = 0;
    switch (uint32_t(source)) {
    case 8: code = 1; upper = 1; break;
    case 9: code = 2; upper = 1; break;
    case 10: code = 6; upper = 1; break;
    case 11: code = 7; upper = 1; break;
    default: break;
    }
    if (ZKR4DeviceGetNumVideoChannels(id) > 4)
        WriteRegister(kRegGlobalControl2, upper, 0x1, 0);
    return WriteRegister(kRegGlobalControl, code, 0x1C00, 10);
}

bool CZKR4Card::GetReference(ZKR4ReferenceSource* source) {
    if (!source)
        return false;
    uint32_t code = 0;
    bool ok = ReadRegister(kRegGlobalControl, &code, 0x1C00, 10);
    if (ZKR4DeviceGetNumVideoChannels(GetDeviceID()) > 4) {
        uint32_t upper = 0;
        ReadRegister(kRegGlobalControl2, &upper, 0x1, 0);
        if (upper == 1) {
            switch (code) {
            case 1: code = 8; break;
            case 2: code = 9; break;
            case 6: code = 10; break;
            case 7: code = 11; break;
            default: break;
            }
        }
    }
    *source = ZKR4ReferenceSource(code);
    return ok;
}

bool CZKR4Card::SetReferenceSource(ZKR4ReferenceSource source, bool driverSide) {
    if (!driverSide)
        return WriteRegister(kRegGlobalControl, uint32_t(source), 0x1C00, 10);
    uint32_t select = source == ZKR4_REFERENCE_FREERUN ? 0 : source == ZKR4_REFERENCE_EXTERNAL ? 1 : 2;
    return WriteRegister(kVRegDisplayReferenceSelect, select, 0xFFFFFFFF, 0);
}

bool CZKR4Card::GetReferenceSource(ZKR4ReferenceSource* source, bool) {
    return ReadRegister(kRegGlobalControl, reinterpret_cast<uint32_t*>(source), 0x1C00, 10);
}

bool CZKR4Card::SetReferenceVoltage(ZKR4RefVoltage voltage) {
    return WriteRegister(kRegGlobalControl, uint32_t(voltage), 0x1000, 12);
}

bool CZKR4Card::GetReferenceVoltage(ZKR4RefVoltage* voltage) {
    return ReadRegister(kRegGlobalControl, reinterpret_cast<uint32_t*>(voltage), 0x1000, 12);
}

// ---------------------------------------------------------------------------
// Quad-frame layouts

bool CZKR4Card::SetQuadFrameEnable(uint32_t enable) {
    ZKR4DeviceID id = GetDeviceID();
    bool upperGroup = ZKR4DeviceGetNumVideoChannels(id) > 4;
    bool ok = true;
    if (enable) {
        _quadFrameEnabled = true;
        bool is425 = false;
        Get425FrameEnable(&is425, ZKR4_CHANNEL1);
        ok &= Set4kSquaresEnable(!is425, ZKR4_CHANNEL1);
        if (upperGroup) {
            is425 = false;
            Get425FrameEnable(&is425, ZKR4_CHANNEL5);
            ok &= Set4kSquaresEnable(!is425, ZKR4_CHANNEL1);
        }
    } else {
        _quadFrameEnabled = false;
        if (ZKR4DeviceCanDo4KVideo(id))
            ok &= Set4kSquaresEnable(false, ZKR4_CHANNEL1);
        if (ZKR4DeviceCanDo425Mux(id))
            ok &= Set425FrameEnable(false, ZKR4_CHANNEL1);
        if (upperGroup) {
            if (ZKR4DeviceCanDo425Mux(id))
                ok &= Set425FrameEnable(false, ZKR4_CHANNEL1);
            ok &= WriteRegister(kRegGlobalControl2, 0, 0x1000, 12);
        }
    }
    return ok;
}

bool CZKR4Card::GetQuadFrameEnable(uint32_t* enable) {
    bool squares = false, is425 = false;
    bool ok = Get4kSquaresEnable(&squares, ZKR4_CHANNEL1);
    bool second = true;
    if (ZKR4DeviceCanDo425Mux(GetDeviceID()))
        second = Get425FrameEnable(&is425, ZKR4_CHANNEL1);
    if (enable)
        *enable = ok && second && (squares || is425) ? 1 : 0;
    return ok;
}

bool CZKR4Card::Set4kSquaresEnable(bool enable, ZKR4Channel) {
    if (!ZKR4DeviceCanDo4KVideo(GetDeviceID()))
        return false;
    if (!_quadFrameEnabled) {
        bool ok = WriteRegister(kRegGlobalControl2, 0, 0x8, 3);
        ok &= WriteRegister(kRegGlobalControl2, 0, 0x1000, 12);
        return ok && !enable;
    }
    uint32_t squares = enable ? 1 : 0;
    WriteRegister(kRegGlobalControl2, squares, 0x8, 3);
    WriteRegister(kRegGlobalControl2, squares, 0x1000, 12);
    bool ok = true;
    for (uint32_t bit : k425Bits)
        ok = WriteRegister(kRegGlobalControl2, 1 - squares, 1u << bit, bit);
    return ok;
}

bool CZKR4Card::Set425FrameEnable(bool enable, ZKR4Channel) {
    if (!ZKR4DeviceCanDo425Mux(GetDeviceID()))
        return false;
    if (!_quadFrameEnabled) {
        bool ok = true;
        for (uint32_t bit : k425Bits)
            ok &= WriteRegister(kRegGlobalControl2, 0, 1u << bit, bit);
        return ok && !enable;
    }
    uint32_t mux = enable ? 1 : 0;
    for (uint32_t bit : k425Bits)
        WriteRegister(kRegGlobalControl2, mux, 1u << bit, bit);
    WriteRegister(kRegGlobalControl2, 1 - mux, 0x8, 3);
    return WriteRegister(kRegGlobalControl2, 1 - mux, 0x1000, 12);
}

bool CZKR4Card::Get4kSquaresEnable(bool* enable, ZKR4Channel) {
    uint32_t value = 0;
    bool ok = ReadRegister(kRegGlobalControl2, &value, 0x8, 3);
    if (enable)
        *enable = value != 0;
    return ok;
}

bool CZKR4Card::Get425FrameEnable(bool* enable, ZKR4Channel channel) {
    if (!ZKR4DeviceCanDo425Mux(GetDeviceID()))
        return false;
    uint32_t value = 0;
    bool ok = false;
    if (ZKR4ChannelInRange(channel)) {
        uint32_t bit = k425Bits[uint32_t(channel) / 2];
        ok = ReadRegister(kRegGlobalControl2, &value, 1u << bit, bit);
    }
    if (enable)
        *enable = ok && value != 0;
    return ok;
}
