// The device families' per-frame policies, each a direct subclass of
// DeviceServices with no members of its own.
#pragma once

#include "deviceservices.h"

// Extra: further overrides of the class.
#define VYX_SERVICES_CLASS(Name, Extra)                            \
    class Name : public DeviceServices {                           \
    public:                                                        \
        Extra                                                      \
        void SetDeviceXPointPlayback(GeneralFrameFormat) override; \
        void SetDeviceXPointCapture(GeneralFrameFormat) override;  \
        void SetDeviceMiscRegisters(ZKR4Mode) override;            \
    };
#define VYX_FAMILY_SERVICES(Name) VYX_SERVICES_CLASS(Name, )
// The four-channel cards that resolve an automatic transport by the format.
#define VYX_QUAD_SERVICES(Name) VYX_SERVICES_CLASS(Name, void UpdateAutoState() override;)

VYX_FAMILY_SERVICES(PelmWovPlusServices)
VYX_FAMILY_SERVICES(PelmWivServices)
VYX_FAMILY_SERVICES(TulqExpressServices)
VYX_FAMILY_SERVICES(PlinqServices)
VYX_FAMILY_SERVICES(Fenwy3GServices)
VYX_FAMILY_SERVICES(Fenwy24Services)
VYX_QUAD_SERVICES(Tulq4KServices)
VYX_QUAD_SERVICES(Pelm4QuadServices)
VYX_FAMILY_SERVICES(Tulq4KUfcServices)
VYX_FAMILY_SERVICES(TulqXTServices)
VYX_FAMILY_SERVICES(Pelm4UfcServices)
VYX_FAMILY_SERVICES(Pelm3GServices)
VYX_FAMILY_SERVICES(Pelm3GQuadServices)
// Not made by the factory: the owner constructs it for a Pelm3.
VYX_FAMILY_SERVICES(Pelm3Services)

#undef VYX_QUAD_SERVICES
#undef VYX_FAMILY_SERVICES
#undef VYX_SERVICES_CLASS
