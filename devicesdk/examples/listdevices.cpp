// Lists the installed devices and reads a register of each.
//
//   listdevices [register] [host[:port]]
//
// For every device index that opens, prints the index, the device's name and
// ID (register 50), the chosen register (default 50) and the driver version.
// With a host, the devices are those of the device server on that host.
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zkr4macdriverinterface.h"
#include "zkr4utils.h"

namespace {

// Opens a device; with quiet set, what the SDK prints on standard output
// while it tries goes nowhere.
bool OpenDevice(CZKR4MacDriverInterface& device, uint16_t index, const char* host, bool quiet) {
    if (!quiet)
        return device.Open(index, false, DEVICETYPE_ZKR4, host);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int none = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && none >= 0)
        dup2(none, STDOUT_FILENO);
    const bool opened = device.Open(index, false, DEVICETYPE_ZKR4, host);
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    if (none >= 0)
        close(none);
    return opened;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t reg = 50;
    if (argc > 3 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        std::fprintf(stderr,
                     "usage: %s [register] [host[:port]]\n  Lists the installed devices (or those of the device "
                     "server on host) and reads a register of each.\n",
                     argv[0]);
        return argc == 2 ? 0 : 2;
    }
    const char* host = argc == 3 ? argv[2] : nullptr;
    if (argc >= 2) {
        char* end = nullptr;
        unsigned long v = std::strtoul(argv[1], &end, 0);
        if (end == argv[1] || *end != '\0' || v > 0xFFFFFFFFul) {
            std::fprintf(stderr, "%s: '%s' is not a register number\n", argv[0], argv[1]);
            return 2;
        }
        reg = static_cast<uint32_t>(v);
    }

    int found = 0;
    for (uint16_t index = 0; index < DeviceMap::kMaxNumDevices; ++index) {
        CZKR4MacDriverInterface device;
        // A device server tells no device count: the list ends at the first
        // index it refuses, and that refusal past the last device is no
        // news (the first index's is).
        if (!OpenDevice(device, index, host, host != nullptr && index > 0))
            break;
        ++found;
        uint32_t value = 0;
        bool ok = device.ReadRegister(reg, &value, 0xFFFFFFFF, 0);
        if (host) {
            uint32_t id = 0;
            device.ReadRegister(50, &id, 0xFFFFFFFF, 0);
            std::printf("device %u on %s: %s (id 0x%08" PRIx32 "), register %" PRIu32 " = ", index, host,
                        ZKR4DeviceIDToString(static_cast<ZKR4DeviceID>(id), true).c_str(), id, reg);
            if (ok)
                std::printf("0x%08" PRIx32 "\n", value);
            else
                std::printf("(read failed)\n");
            device.Close();
            continue;
        }
        NumVersion release;
        std::memset(&release, 0, sizeof release);
        uint32_t interfaceVersion = device.GetDriverVersion(&release);
        uint32_t releaseWord = 0;
        std::memcpy(&releaseWord, &release, sizeof releaseWord);
        std::printf("device %u: %s (id 0x%08" PRIx32 "), register %" PRIu32 " = ", index,
                    ZKR4DeviceIDToString(device.DeviceID(), true).c_str(), static_cast<uint32_t>(device.DeviceID()),
                    reg);
        if (ok)
            std::printf("0x%08" PRIx32, value);
        else
            std::printf("(read failed)");
        std::printf(", driver interface %" PRIu32 ", release 0x%08" PRIx32 "\n", interfaceVersion, releaseWord);
        device.Close();
    }
    if (found == 0) {
        std::printf("no devices found\n");
        return 1;
    }
    return 0;
}
