// Lists the driver's services in device-index order and reads the board ID
// register (50) of each through a user-client connection.
#include <cstdio>

#include "vyxiokit.h"
#include "vyxiokittest.h"
#include "zkr4userclient.h"

int main() {
    io_iterator_t it = 0;
    // The call consumes the matching dictionary, so there is nothing to release here. An empty
    // result is still a success and shows up as index 0 at the end.
    kern_return_t kr = IOServiceGetMatchingServices(kIOMasterPortDefault,
                                                    IOServiceMatching(kZKR4DriverServiceClassName), &it);
    if (kr != KERN_SUCCESS) {
        std::fprintf(stderr, "no driver services (0x%08x)\n", static_cast<unsigned>(kr));
        return 1;
    }
    unsigned index = 0;
    while (io_service_t service = IOIteratorNext(it)) {
        char name[128] = "";
        VyxIOKitGetServiceSerial(service, name);
        io_connect_t con = 0;
        kr = IOServiceOpen(service, mach_task_self(), 0, &con);
        // The connection does not depend on the service handle, which is released before the open
        // result is checked so that both paths free it.
        IOObjectRelease(service);
        if (kr != KERN_SUCCESS) {
            // A device that cannot be opened still uses up its index, keeping later numbers in
            // step with device order.
            std::printf("device %u (%s): cannot open (0x%08x)\n", index++, name, static_cast<unsigned>(kr));
            continue;
        }
        uint64_t in[2] = {50, 0xFFFFFFFF};  // register, mask
        uint64_t out[1] = {0};
        // On entry, the room in out, counted in 64-bit values.
        uint32_t outCount = 1;
        kr = IOConnectCallScalarMethod(con, kUserClientReadRegister, in, 2, out, &outCount);
        if (kr == KERN_SUCCESS)
            std::printf("device %u (%s): register 50 = 0x%08llx\n", index, name,
                        static_cast<unsigned long long>(out[0]));
        else
            std::printf("device %u (%s): read failed (0x%08x)\n", index, name, static_cast<unsigned>(kr));
        IOServiceClose(con);
        index++;
    }
    IOObjectRelease(it);
    if (index == 0)
        std::printf("no devices\n");
    return 0;
}
