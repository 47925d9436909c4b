#include "simtestutil.h"

#include "simdevice.h"

namespace simtest {

void SimTest::DestroyObjects(const std::string& serial) { vyxsim::DestroyDeviceObjects(serial); }

}  // namespace simtest
