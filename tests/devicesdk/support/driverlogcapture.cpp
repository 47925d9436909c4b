/*
 * Collects driver log lines in a list shared by the whole process, because the sink is a plain
 * function without a context. The constructor empties the list and installs the sink; the
 * destructor puts the previous one back. A mutex guards the list, as lines may come from several
 * threads.
 */
#include "driverlogcapture.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <pthread.h>

namespace {

std::mutex gMutex;
std::vector<std::string> gLines;

void Collect(const char* line) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(line);
}

}  // namespace

DriverLogCapture::DriverLogCapture() {
    Clear();
    mPrevious = ZKR4SetDriverLogSink(&Collect);
}

DriverLogCapture::~DriverLogCapture() {
    ZKR4SetDriverLogSink(mPrevious);
}

std::vector<std::string> DriverLogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}

std::vector<std::string> DriverLogCapture::Errors() const {
    std::vector<std::string> out;
    for (const std::string& l : Lines()) {
        if (l.compare(0, 8, "## DEBUG") != 0)
            out.push_back(l);
    }
    return out;
}

void DriverLogCapture::Clear() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

std::string DriverLogCapture::Head(const char* severity, const char* operation) {
    char buf[128];
    // Uses the calling thread's id, so call it on the thread that wrote the line.
    std::snprintf(buf, sizeof buf, "## %s:  0x%016" PRIx64 ":  %s:  ", severity,
                  static_cast<uint64_t>(pthread_self()), operation);
    return buf;
}
