// Small demonstration of the base library: where the suite keeps its files.
#include "vyxplatform.h"

#include <cstdio>

int main() {
    std::printf("Per-user preferences: %s\n", vyxplatform::MapFolder("~/Library/Preferences").c_str());
    std::printf("Shared preferences:   %s\n", vyxplatform::MapFolder("/Library/Preferences").c_str());
    std::printf("Firmware folder:      %s\n",
                vyxplatform::MapFolder("/Library/Application Support/Vyx/Firmware").c_str());
    std::printf("Debug log segment:    %s\n", vyxplatform::SharedMemoryName("vyxdebuglog").c_str());
    return 0;
}
