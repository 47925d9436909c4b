// The library entry of the output's clock.
#include "clockcomponent.h"

extern "C" __attribute__((visibility("default"))) void VyxComponentRegister(void) {
  QLW::VO::Brisa::RegisterClockComponent();
}
