/*
 * Formats a printf-style message into one string and hands it either to an installed sink or to
 * both syslog and standard error. One mutex guards the sink and the output, so lines from several
 * threads don't mix. The sink runs with that mutex held and must not log or replace the sink
 * itself, or it would deadlock.
 */
#include "DPXAppLog.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void DPXAppLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line;
    if (length > 0) {
        // One byte more for the terminator vsnprintf writes, cut off again afterwards: "abc"
        // measures 3, is written into 4 and ends as 3.
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&line[0], line.size(), format, again);
        line.resize(static_cast<size_t>(length));
    }
    va_end(again);

    std::lock_guard<std::mutex> hold(SinkLock());
    if (Sink()) {
        Sink()(line);
        return;
    }
    syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
    // One whole line a call on standard error.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void SetDPXAppLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> hold(SinkLock());
    Sink() = std::move(sink);
}

std::string DPXFourCharText(uint32_t code) {
    // 7 gives "  07".
    if (code < 64) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "  %02u", static_cast<unsigned>(code));
        return digits;
    }
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>(code >> (24 - 8 * i) & 0xFF);
    return text;
}
