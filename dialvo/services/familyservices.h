// The device families' per-frame policies, each a direct subclass of
// DeviceServices with no members of its own.
#pragma once

#include "deviceservices.h"

#define VYX_FAMILY_SERVICES(Name)                                 \
    class Name : public DeviceServices {                          \
    public:                                                       \
        void SetDeviceXPointPlayback(GeneralFrameFormat) override; \
        void SetDeviceXPointCapture(GeneralFrameFormat) override;  \
        void SetDeviceMiscRegisters(ZKR4Mode) override;            \
    };

VYX_FAMILY_SERVICES(PelmWovPlusServices)
VYX_FAMILY_SERVICES(PelmWivServices)
VYX_FAMILY_SERVICES(TulqExpressServices)
VYX_FAMILY_SERVICES(PlinqServices)
VYX_FAMILY_SERVICES(Fenwy3GServices)

#undef VYX_FAMILY_SERVICES
