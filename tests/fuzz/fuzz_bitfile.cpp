// Arbitrary bytes as an FPGA configuration file: open, parse, stream.
#include "zkr4bitfile.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Puts the input in a memory-backed file, since CZKR4Bitfile opens by path, then drains its
// program and file streams in 97-byte requests and queries the device.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("bitfile", 0);
    if (fd < 0) return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    // This path leads to the memory file only while fd is open, so fd is closed last.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    CZKR4Bitfile bitfile;
    if (bitfile.Open(path)) {
        std::vector<uint8_t> buffer(97);
        while (bitfile.GetProgramByteStream(buffer.data(), uint32_t(buffer.size())) > 0) {
        }
        while (bitfile.GetFileByteStream(buffer.data(), uint32_t(buffer.size())) > 0) {
        }
        bitfile.CanFlashDevice(DEVICE_ID_PELM4);
        bitfile.GetDeviceID();
    }
    close(fd);
    return 0;
}
