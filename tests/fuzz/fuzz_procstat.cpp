// Arbitrary bytes as a /proc/<pid>/stat line.
#include "vyxprocesses.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    vyxplatform::ProcessEntry entry;
    // The entry is checked only when the parser accepts the line: pid must be at least 1,
    // parentPid at least 0.
    if (vyxplatform::ParseProcStat(line, entry) && (entry.pid <= 0 || entry.parentPid < 0))
        __builtin_trap();
    return 0;
}
