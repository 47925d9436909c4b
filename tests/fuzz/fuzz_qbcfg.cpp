// The configuration store reads its file, then every value a reader asks for.
#include "qbcfg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_qbcfg." + std::to_string(getpid()) + ".xml";
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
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
    return 0;
}
