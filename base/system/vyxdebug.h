// Cross-process debug log: a ring of 1,024 message records in one named
// shared-memory segment, with per-group destination masks that any process
// mapping the segment can change for all writers at once.
#pragma once

#include "vyxstatus.h"

#include <cstdint>
#include <string>

enum VyxDebugSeverity : int {
    VyxDebugSeverityEmergency = 0,
    VyxDebugSeverityAlert = 1,
    VyxDebugSeverityAssert = 2,
    VyxDebugSeverityError = 3,
    VyxDebugSeverityWarning = 4,
    VyxDebugSeverityNotice = 5,
    VyxDebugSeverityInfo = 6,
    VyxDebugSeverityDebug = 7,
};

enum VyxDebugGroup : int {
    VyxDebugGroupGeneral = 0,  // the base library's own reports
    VyxDebugGroupAssert = 1,
};

// Segment layout (native byte order).
namespace VyxDebugLayout {
constexpr uint32_t kVersion = 100;
constexpr uint32_t kStateFileVersion = 500;
constexpr int kGroupCount = 65536;
constexpr int kRingSize = 1024;
constexpr size_t kVersionOffset = 0;
constexpr size_t kCounterOffset = 4;
constexpr size_t kMaskOffset = 264;
constexpr size_t kRingOffset = kMaskOffset + 4 * kGroupCount;  // 262,408
constexpr size_t kRecordSize = 800;
constexpr size_t kSegmentSize = kRingOffset + kRecordSize * kRingSize;  // 1,081,608
// Offsets inside one record.
constexpr size_t kRecTime = 0;
constexpr size_t kRecSequence = 8;
constexpr size_t kRecGroup = 12;
constexpr size_t kRecDestination = 16;
constexpr size_t kRecSeverity = 20;
constexpr size_t kRecLine = 24;
constexpr size_t kRecFile = 32;
constexpr size_t kFileSize = 256;
constexpr size_t kRecText = 288;
constexpr size_t kTextSize = 512;
constexpr const char* kShareName = "VyxDebugShare";
}  // namespace VyxDebugLayout

class VyxDebug {
public:
    VyxDebug() = default;
    virtual ~VyxDebug() = default;

    // Maps the segment, initialising a new one; nests, each Open needs a Close.
    static VyxStatus Open();
    static VyxStatus Close();
    // True once Open has been called in this process.
    static bool IsDebugBuild();

    // Records one message when the log is open and the group's mask is not 0.
    static void Report(int group, int severity, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Records an assertion (when open) and ends the process.
    [[noreturn]] static void Assert(const char* file, int line, const char* expression);
    // Host counter in microseconds.
    static uint64_t DebugTime();

    static VyxStatus GetDestination(int group, uint32_t* mask);
    static VyxStatus SetDestination(int group, uint32_t mask);
    static VyxStatus Enable(int group, uint32_t bits);
    static VyxStatus Disable(int group, uint32_t bits);
    static bool IsActive(int group);

    // Readers. A reader compares the slot's sequence number before and after
    // copying the other fields to tell a complete record from an overwritten one.
    static VyxStatus GetSequenceNumber(int32_t* sequence);
    static VyxStatus GetMessageSequenceNumber(int32_t sequence, int32_t* value);
    static VyxStatus GetMessageGroup(int32_t sequence, int32_t* group);
    static VyxStatus GetMessageDestination(int32_t sequence, uint32_t* destination);
    static VyxStatus GetMessageTime(int32_t sequence, uint64_t* time);
    // Pointers into the segment; the texts are always zero-terminated inside their field.
    static VyxStatus GetMessageFileName(int32_t sequence, const char** fileName);
    static VyxStatus GetMessageLineNumber(int32_t sequence, int32_t* line);
    static VyxStatus GetMessageSeverity(int32_t sequence, int32_t* severity);
    static VyxStatus GetMessageText(int32_t sequence, const char** text);

    static const char* GetSeverityString(int severity);
    static std::string GetGroupString(int group);
    static VyxStatus ReadGroupFile(const char* path);

    static VyxStatus SaveState(const char* path);
    static VyxStatus RestoreState(const char* path);
};

// The report every base-library unit makes on failure: group 0, severity error.
#define VYX_REPORT_ERROR(...) \
    VyxDebug::Report(VyxDebugGroupGeneral, VyxDebugSeverityError, __FILE__, __LINE__, __VA_ARGS__)
#define VYX_REPORT(group, severity, ...) VyxDebug::Report((group), (severity), __FILE__, __LINE__, __VA_ARGS__)
#define VYX_ASSERT(expr) ((expr) ? (void)0 : VyxDebug::Assert(__FILE__, __LINE__, #expr))
