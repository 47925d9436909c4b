// A second process for the cross-process tests. It meets the test process in
// the debug log and in a named shared segment through HOME alone.
//   peer report <count> [enable]  writes <count> messages to group 0 (enabling it first)
//   peer segment <name> <text> checks "ping" in the segment, writes <text> after it
#include "vyxdebug.h"
#include "vyxmemory.h"
#include "vyxprocess.h"

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    const std::string command = argv[1];
    if (command == "report") {
        if (VyxDebug::Open() != VyxStatusSuccess) return 2;
        if (argc > 3 && std::string(argv[3]) == "enable") VyxDebug::Enable(0, 1);
        const int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i)
            VyxDebug::Report(0, 5, "peer", i, "peer %llu message %d",
                             static_cast<unsigned long long>(VyxProcess::GetPid()), i);
        VyxDebug::Close();
        return 0;
    }
    if (command == "segment" && argc >= 4) {
        uint64_t size = 4096;
        auto* p = static_cast<char*>(VyxMemory::AllocateShared(&size, argv[2]));
        if (!p) return 3;
        if (std::strcmp(p, "ping") != 0) return 4;
        std::strncpy(p + 64, argv[3], 64);
        VyxMemory::FreeShared(p);
        return 0;
    }
    return 64;
}
