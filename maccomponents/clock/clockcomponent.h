// The output's clock 'clok'/'PlmX'/'VyxV': reads the output time from the
// muxer and, while the output stream runs, proposes rate changes on whole
// units of 1000; everything else is the microsecond clock's.
#pragma once

#include "vyxclocks.h"

namespace QLW {
namespace Mux {
namespace Brisa {
class Muxer;
}
}  // namespace Mux

namespace VO {
namespace Brisa {

struct ClockGlobals {
  ComponentInstance muxerInstance;
  QLW::Mux::Brisa::Muxer* muxer;
  ComponentInstance instance;
  ComponentInstance systemClock;
};

ComponentResult ClockComponentComponentDispatch(ComponentParameters* params, ClockGlobals* globals);

// Registers 'clok'/'PlmX'/'VyxV' in this process (the component library does
// the same when the registry loads it).
Component RegisterClockComponent();

// The time the clock proposes for a rate change at T (fromRate, toRate
// 16.16; stoppedTime is the muxer's, used when starting from rest).
int64_t PreferredRateChangeTime(int64_t T, Fixed fromRate, Fixed toRate, int64_t stoppedTime);

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
