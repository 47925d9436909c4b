// Looks through the engine's error log for a text.
#pragma once

#include "qberr.h"

#include <string>

namespace qberrtest {

inline bool LogHas(const std::string& text) {
    const uint32_t end = ErrLogGet(0xFFFFFFFFu, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    for (uint32_t n = 0; n < end;) {
        // Emptied on every pass, so an entry that yields no text cannot match what the previous
        // one left.
        char line[1024] = "";
        const uint32_t next =
            ErrLogGet(n, ERRLOG_PLAIN, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, line, sizeof line);
        if (std::string(line).find(text) != std::string::npos) return true;
        // The cursor must move forward; without this stop an unchanged index would loop forever.
        if (next == 0xFFFFFFFFu || next <= n) break;
        n = next;
    }
    return false;
}

}  // namespace qberrtest
