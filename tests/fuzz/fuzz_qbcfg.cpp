// The configuration store reads its file, then every value a reader asks for.
#include "fuzznosync.h"
#include "fuzztemp.h"
#include "qbcfg.h"
#include "qberr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzztemp::WriteFile("store.xml", data, size);
    if (path.empty()) return 0;
    QBCFGHANDLE h = qbCFGOpen(path.c_str());
    if (h) {
        char name[64] = "";
        char previous[64] = "";
        int type = 0;
        for (int i = 0; i < 32 && qbCFGGetNext(h, "K", name, sizeof name, previous, &type) >= 0; ++i) {
            uint32_t v = 0;
            qbCFGValueDword(h, "K", name, &v, 0);
            char text[32];
            int length = sizeof text;
            qbCFGValueString(h, "K", name, text, &length, 0);
            uint8_t bytes[16];
            length = sizeof bytes;
            qbCFGValueBinary(h, "K", name, bytes, &length, 0);
            char comment[16];
            qbCFGValueComment(h, ("K\\" + std::string(name)).c_str(), comment, sizeof comment, 0);
            std::snprintf(previous, sizeof previous, "%s", name);
        }
        qbCFGClose(h, 0);
    }
    for (const char* suffix : {"", ".bad"}) std::remove((path + suffix).c_str());
    // The warnings a run logs are the run's own: kept, they would make every
    // run look like a leak to the fuzzer, and its leak check is slow.
    ErrLogClear();
    return 0;
}
