// Test helpers over the debug log: a fresh segment per test and the last record.
#pragma once

#include "vyxdebug.h"
#include "vyxmemory.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>

namespace vyxtest {

// Unlinks the log's segment so the next Open creates a new one.
inline void RemoveDebugSegment() {
    shm_unlink(VyxMemory::SharedObjectName(VyxDebugLayout::kShareName).c_str());
}

struct LoggedMessage {
    int32_t sequence = -1;
    int32_t group = -1;
    int32_t severity = -1;
    std::string text;
};

// The newest record, or sequence -1 when the counter is 0 or the log is closed.
inline LoggedMessage LastMessage() {
    LoggedMessage m;
    int32_t counter = 0;
    if (VyxDebug::GetSequenceNumber(&counter) != VyxStatusSuccess || counter == 0) return m;
    const char* text = nullptr;
    VyxDebug::GetMessageSequenceNumber(counter, &m.sequence);
    VyxDebug::GetMessageGroup(counter, &m.group);
    VyxDebug::GetMessageSeverity(counter, &m.severity);
    VyxDebug::GetMessageText(counter, &text);
    m.text = text ? text : "";
    return m;
}

inline int32_t MessageCount() {
    int32_t counter = -1;
    VyxDebug::GetSequenceNumber(&counter);
    return counter;
}

// Opens a fresh log for one test with group 0 enabled, closes it after.
class ScopedDebugLog {
public:
    explicit ScopedDebugLog(bool enableGroup0 = true) {
        RemoveDebugSegment();
        opened_ = VyxDebug::Open() == VyxStatusSuccess;
        if (opened_ && enableGroup0) VyxDebug::SetDestination(VyxDebugGroupGeneral, 1);
    }
    ~ScopedDebugLog() {
        if (opened_) VyxDebug::Close();
        RemoveDebugSegment();
    }
    bool opened() const { return opened_; }

private:
    bool opened_ = false;
};

}  // namespace vyxtest
