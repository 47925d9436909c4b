/*
 * Keeps a message log in a shared memory segment that holds a version word, a message counter, a
 * destination mask per group and a ring of fixed-size records. Open maps the segment and sets it
 * up when it is new. Report takes the next number from the counter, fills the slot for it and
 * stores the number in the record last, which tells readers that the record is complete. Open and
 * Close count their callers under one lock, while threads using the mapping are counted
 * separately. Group labels lie in the process's own memory, not in the segment.
 */
#include "vyxdebug.h"

#include "vyxatomic.h"
#include "vyxlock.h"
#include "vyxmemory.h"
#include "vyxsystemtime.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace VyxDebugLayout;

namespace {

// Base of the mapped segment, null while the log is closed. Open stores it only after the segment
// is initialised.
std::atomic<uint8_t*> spShare{nullptr};
// Callers between taking spShare and their last access to the segment; the
// last Close waits for them before it unmaps.
std::atomic<int> sUsers{0};
// Opens not yet matched by a Close; read and changed only under OpenLock.
int sRefCount = 0;
std::atomic<bool> sDebug{false};

// Created on first use and never destroyed, so it can serve calls made while other static objects
// are being built or torn down. The label mutex and label list follow the same pattern.
VyxLock& OpenLock() {
    static auto* lock = new VyxLock("VyxDebug::sLock");
    return *lock;
}

std::mutex& LabelMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::vector<std::string>& GroupLabels() {
    static auto* labels = new std::vector<std::string>;
    return *labels;
}

const char* const sSeverityString[] = {"emergency", "alert",  "assert", "error",
                                        "warning",   "notice", "info",   "debug"};

// A version word that a process holds while it initialises a new segment.
constexpr uint32_t kInitialising = 0xFFFFFFFFu;

volatile uint32_t* VersionWord(uint8_t* share) { return reinterpret_cast<volatile uint32_t*>(share + kVersionOffset); }
volatile int32_t* CounterWord(uint8_t* share) { return reinterpret_cast<volatile int32_t*>(share + kCounterOffset); }
volatile uint32_t* MaskWord(uint8_t* share, int group) {
    return reinterpret_cast<volatile uint32_t*>(share + kMaskOffset) + group;
}
// The ring reuses its slots: sequence kRingSize + 3 lands where sequence 3 was and overwrites it.
uint8_t* Record(uint8_t* share, uint32_t sequence) {
    return share + kRingOffset + kRecordSize * (sequence % kRingSize);
}

// Copying bytes lets a field lie at an offset that is not aligned for its type.
template <typename T>
void Put(uint8_t* record, size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
}

template <typename T>
T Get(const uint8_t* record, size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Keeps at most fieldSize - 1 characters: "abcdefgh" in a field of 8 is stored as "abcdefg" and a
// terminator. Bytes after the terminator keep what the slot held before.
void PutText(uint8_t* record, size_t offset, size_t fieldSize, const char* text) {
    const size_t n = strnlen(text, fieldSize - 1);
    std::memcpy(record + offset, text, n);
    record[offset + n] = 0;
}

// Another process may have left a field without its terminator; a reader
// must never run past the field, let alone the segment.
const char* TerminatedText(uint8_t* record, size_t offset, size_t fieldSize) {
    char* text = reinterpret_cast<char*>(record + offset);
    if (!std::memchr(text, 0, fieldSize)) text[fieldSize - 1] = 0;
    return text;
}

// Relaxed order is enough because no other data is published through a mask.
uint32_t LoadMask(uint8_t* share, int group) { return __atomic_load_n(MaskWord(share, group), __ATOMIC_RELAXED); }

bool GroupInRange(int group) { return group >= 0 && group < kGroupCount; }

// Holds the mapping for one operation, so that a Report racing the last
// Close never writes into unmapped memory.
class ShareUse {
public:
    // The count goes up before the pointer is read. In the reverse order, Close could find no
    // users and unmap the segment between the two steps.
    ShareUse() {
        sUsers.fetch_add(1, std::memory_order_seq_cst);
        share = spShare.load(std::memory_order_seq_cst);
    }
    // The release pairs with the acquire load in Close, so accesses made through this object are
    // finished before Close sees the lower count.
    ~ShareUse() { sUsers.fetch_sub(1, std::memory_order_release); }
    ShareUse(const ShareUse&) = delete;
    ShareUse& operator=(const ShareUse&) = delete;
    uint8_t* share;
};

// Fields of the segment shared by the message readers.
VyxStatus RecordFor(uint8_t* share, int32_t sequence, const void* out, uint8_t** record) {
    if (!share) return VyxStatusNotInitialized;
    // Passing this test means only that the number was claimed. The slot may still be unfilled or
    // may already hold a later message, so compare GetMessageSequenceNumber with the number asked
    // for.
    if (sequence < 0 || sequence > __atomic_load_n(CounterWord(share), __ATOMIC_ACQUIRE)) return VyxStatusOutOfRange;
    if (!out) return VyxStatusNullPointer;
    *record = Record(share, static_cast<uint32_t>(sequence));
    return VyxStatusSuccess;
}

// One ShareUse covers both the check and the copy, so the mapping stays in place between them. On
// failure the output is left untouched.
template <typename T>
VyxStatus ReadField(int32_t sequence, T* out, size_t offset) {
    ShareUse use;
    uint8_t* record = nullptr;
    const VyxStatus status = RecordFor(use.share, sequence, out, &record);
    if (status == VyxStatusSuccess) *out = Get<T>(record, offset);
    return status;
}

// Increment returns the new value, so the first message in a fresh segment gets 1, and callers in
// different processes get different numbers.
uint32_t ClaimSequence(uint8_t* share) {
    return static_cast<uint32_t>(VyxAtomic::Increment(CounterWord(share)));
}

// Must come after the other fields are written: the release store makes them visible to a reader
// that loads this number with acquire.
void FinishRecord(uint8_t* record, uint32_t sequence) {
    __atomic_store_n(reinterpret_cast<int32_t*>(record + kRecSequence), static_cast<int32_t>(sequence),
                     __ATOMIC_RELEASE);
}

VyxStatus InitialiseIfNew(uint8_t* share) {
    volatile uint32_t* version = VersionWord(share);
    auto initialise = [&] {
        // Clearing sets the group masks to 0, and Report drops messages for a group with mask 0.
        // Only the assert group starts with a destination.
        std::memset(share + 4, 0, kSegmentSize - 4);
        *MaskWord(share, VyxDebugGroupAssert) = 2;
        // Stored last with release, so a process that sees kVersion also sees the cleared ring and
        // the masks.
        __atomic_store_n(version, kVersion, __ATOMIC_RELEASE);
        return VyxStatusSuccess;
    };
    uint32_t expected = 0;
    // A version word of 0 marks a new segment. Only one process can change that 0 to the marker;
    // the others fail here and go on to wait.
    if (__atomic_compare_exchange_n(version, &expected, kInitialising, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return initialise();
    // Another process is initialising it: give it a moment. One that died
    // half-way is taken over rather than blocking the log for good.
    for (int i = 0; i < 200 && __atomic_load_n(version, __ATOMIC_ACQUIRE) == kInitialising; ++i) VyxTime::Sleep(10);
    expected = kInitialising;
    if (__atomic_compare_exchange_n(version, &expected, kInitialising, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return initialise();
    // A segment with some other version is refused, since its layout may not match these offsets.
    return __atomic_load_n(version, __ATOMIC_ACQUIRE) == kVersion ? VyxStatusSuccess : VyxStatusFailure;
}

}  // namespace

VyxStatus VyxDebug::Open() {
    VyxAutoLock guard(&OpenLock());
    sDebug = true;
    // Counted before the segment is ready, so the failure paths below call Close to take the count
    // back. Close locks OpenLock again on the same thread, which works because the lock is
    // recursive.
    ++sRefCount;
    if (spShare.load()) return VyxStatusSuccess;

    uint64_t size = kSegmentSize;
    auto* share = static_cast<uint8_t*>(VyxMemory::AllocateShared(&size, kShareName));
    if (!share) {
        Close();
        return VyxStatusFailure;
    }
    if (size < kSegmentSize || InitialiseIfNew(share) != VyxStatusSuccess) {
        // spShare is still null at this point, so Close would not free the mapping; it has to be
        // released here.
        VyxMemory::FreeShared(share);
        Close();
        return VyxStatusFailure;
    }
    spShare.store(share, std::memory_order_release);
    return VyxStatusSuccess;
}

VyxStatus VyxDebug::Close() {
    VyxAutoLock guard(&OpenLock());
    // A Close without an Open takes the count to -1; resetting it to 0 lets the next Open count
    // from 1.
    if (--sRefCount <= 0) {
        sRefCount = 0;
        // The pointer is cleared before the wait, so later callers find null and leave at once
        // while those already inside finish.
        if (uint8_t* share = spShare.exchange(nullptr, std::memory_order_seq_cst)) {
            while (sUsers.load(std::memory_order_acquire) != 0) std::this_thread::yield();
            VyxMemory::FreeShared(share);
        }
    }
    return VyxStatusSuccess;
}

// Tells whether Open has been called in this process, not how the program was built. A failed Open
// sets it too, and Close does not clear it.
bool VyxDebug::IsDebugBuild() { return sDebug; }

uint64_t VyxDebug::DebugTime() {
    const uint64_t counter = VyxTime::GetSystemCounter();
    const uint64_t frequency = VyxTime::GetSystemFrequency();
    if (frequency == 0) return 0;
    // Whole seconds and the remainder are scaled apart, because counter * 1000000 could overflow.
    // With a counter of 60000000 at 24000000 per second, 2 whole seconds give 2000000 and the
    // remaining 12000000 give 500000, together 2500000 microseconds.
    return counter / frequency * 1000000ULL + (counter % frequency) * 1000000ULL / frequency;
}

void VyxDebug::Report(int group, int severity, const char* file, int line, const char* format, ...) {
    ShareUse use;
    uint8_t* share = use.share;
    if (!share) return;
    // An unknown group is logged as general rather than dropped, and from here on the general
    // group's mask decides.
    if (!GroupInRange(group)) group = VyxDebugGroupGeneral;
    const uint32_t mask = LoadMask(share, group);
    if (mask == 0) return;
    if (severity < 0 || severity > 7) severity = VyxDebugSeverityWarning;
    if (!file) file = "unknown";

    // The text is formatted before a sequence number is claimed, so a slot is not held unfinished
    // during formatting. Longer messages are cut to kTextSize - 1 characters.
    char text[kTextSize];
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    } else {
        std::strcpy(text, "no message");
    }

    const uint32_t sequence = ClaimSequence(share);
    uint8_t* record = Record(share, sequence);
    Put<int32_t>(record, kRecGroup, group);
    // Stores the mask tested above, so the record shows the destinations in force when the message
    // was accepted, even if they change later.
    Put<uint32_t>(record, kRecDestination, mask);
    Put<uint64_t>(record, kRecTime, DebugTime());
    PutText(record, kRecFile, kFileSize, file);
    Put<int32_t>(record, kRecLine, line);
    Put<int32_t>(record, kRecSeverity, severity);
    PutText(record, kRecText, kTextSize, text);
    FinishRecord(record, sequence);
}

// Unlike Report, it records the message even when the group's mask is 0. It ends the process
// whether or not the log is open.
void VyxDebug::Assert(const char* file, int line, const char* expression) {
    ShareUse use;
    if (uint8_t* share = use.share) {
        if (!file) file = "unknown";
        if (!expression) expression = "no expression";
        char text[kTextSize];
        snprintf(text, sizeof text, "assertion failed (file %s, line %d):  %s\n", file, line, expression);
        const uint32_t sequence = ClaimSequence(share);
        uint8_t* record = Record(share, sequence);
        Put<int32_t>(record, kRecGroup, VyxDebugGroupAssert);
        Put<uint32_t>(record, kRecDestination, LoadMask(share, VyxDebugGroupAssert));
        Put<uint64_t>(record, kRecTime, DebugTime());
        PutText(record, kRecFile, kFileSize, file);
        Put<int32_t>(record, kRecLine, line);
        Put<int32_t>(record, kRecSeverity, VyxDebugSeverityAssert);
        PutText(record, kRecText, kTextSize, text);
        FinishRecord(record, sequence);
    }
    std::abort();
}

VyxStatus VyxDebug::GetDestination(int group, uint32_t* mask) {
    ShareUse use;
    uint8_t* share = use.share;
    if (!share) return VyxStatusNotInitialized;
    if (!GroupInRange(group)) return VyxStatusOutOfRange;
    if (!mask) return VyxStatusNullPointer;
    *mask = LoadMask(share, group);
    return VyxStatusSuccess;
}

VyxStatus VyxDebug::SetDestination(int group, uint32_t mask) {
    ShareUse use;
    uint8_t* share = use.share;
    if (!share) return VyxStatusNotInitialized;
    if (!GroupInRange(group)) return VyxStatusOutOfRange;
    // The mask lies in the segment, so the change also governs Report in other processes that map
    // it.
    __atomic_store_n(MaskWord(share, group), mask, __ATOMIC_RELAXED);
    return VyxStatusSuccess;
}

VyxStatus VyxDebug::Enable(int group, uint32_t bits) {
    uint32_t mask = 0;
    VyxStatus status = GetDestination(group, &mask);
    if (status != VyxStatusSuccess) return status;
    // Bits already set are kept: mask 0x5 with bits 0x2 becomes 0x7, and Disable with 0x2 turns
    // that back into 0x5.
    return SetDestination(group, mask | bits);
}

VyxStatus VyxDebug::Disable(int group, uint32_t bits) {
    uint32_t mask = 0;
    VyxStatus status = GetDestination(group, &mask);
    if (status != VyxStatusSuccess) return status;
    return SetDestination(group, mask & ~bits);
}

// An out-of-range group counts as inactive here, although Report would log it under the general
// group.
bool VyxDebug::IsActive(int group) {
    ShareUse use;
    uint8_t* share = use.share;
    return share && GroupInRange(group) && LoadMask(share, group) != 0;
}

// Gives the last number claimed; its record may still be being written.
VyxStatus VyxDebug::GetSequenceNumber(int32_t* sequence) {
    ShareUse use;
    uint8_t* share = use.share;
    if (!share) return VyxStatusNotInitialized;
    if (!sequence) return VyxStatusNullPointer;
    *sequence = __atomic_load_n(CounterWord(share), __ATOMIC_ACQUIRE);
    return VyxStatusSuccess;
}

// Loads with acquire to match FinishRecord. Call it before the other getters: a result equal to
// the sequence asked for means that message's fields have been written.
VyxStatus VyxDebug::GetMessageSequenceNumber(int32_t sequence, int32_t* value) {
    ShareUse use;
    uint8_t* record = nullptr;
    const VyxStatus status = RecordFor(use.share, sequence, value, &record);
    if (status == VyxStatusSuccess)
        *value = __atomic_load_n(reinterpret_cast<int32_t*>(record + kRecSequence), __ATOMIC_ACQUIRE);
    return status;
}

VyxStatus VyxDebug::GetMessageGroup(int32_t sequence, int32_t* group) {
    return ReadField(sequence, group, kRecGroup);
}

VyxStatus VyxDebug::GetMessageDestination(int32_t sequence, uint32_t* destination) {
    return ReadField(sequence, destination, kRecDestination);
}

VyxStatus VyxDebug::GetMessageTime(int32_t sequence, uint64_t* time) { return ReadField(sequence, time, kRecTime); }

VyxStatus VyxDebug::GetMessageLineNumber(int32_t sequence, int32_t* line) {
    return ReadField(sequence, line, kRecLine);
}

VyxStatus VyxDebug::GetMessageSeverity(int32_t sequence, int32_t* severity) {
    return ReadField(sequence, severity, kRecSeverity);
}

// Hands out a pointer into the segment, not a copy. It holds only while the segment stays mapped,
// and the text changes when the slot is reused, so copy what must be kept. GetMessageText works
// the same way.
VyxStatus VyxDebug::GetMessageFileName(int32_t sequence, const char** fileName) {
    ShareUse use;
    uint8_t* record = nullptr;
    const VyxStatus status = RecordFor(use.share, sequence, fileName, &record);
    if (status == VyxStatusSuccess) *fileName = TerminatedText(record, kRecFile, kFileSize);
    return status;
}

VyxStatus VyxDebug::GetMessageText(int32_t sequence, const char** text) {
    ShareUse use;
    uint8_t* record = nullptr;
    const VyxStatus status = RecordFor(use.share, sequence, text, &record);
    if (status == VyxStatusSuccess) *text = TerminatedText(record, kRecText, kTextSize);
    return status;
}

const char* VyxDebug::GetSeverityString(int severity) {
    if (severity < 0 || severity > 7) return "severity range error";
    return sSeverityString[severity];
}

// Returns a copy, so the caller needs no lock. If the only label read was for group 5, the list
// has six entries: group 3 gives "no label" and group 6, if in range, gives "label range error".
std::string VyxDebug::GetGroupString(int group) {
    if (!GroupInRange(group)) return "index range error";
    std::lock_guard<std::mutex> lock(LabelMutex());
    const auto& labels = GroupLabels();
    if (static_cast<size_t>(group) >= labels.size()) return "label range error";
    if (labels[group].empty()) return "no label";
    return labels[group];
}

VyxStatus VyxDebug::ReadGroupFile(const char* path) {
    if (!path) return VyxStatusNullPointer;
    FILE* f = std::fopen(path, "r");
    if (!f) return VyxStatusFailure;
    std::lock_guard<std::mutex> lock(LabelMutex());
    auto& labels = GroupLabels();
    long group = 0;
    char label[256];
    // Reads entries such as "#5 disk". A label ends at the first blank, its width of 255 leaves
    // room for the terminator, and reading stops at the first entry that does not fit the pattern.
    while (std::fscanf(f, " #%ld %255s", &group, label) == 2) {
        if (group < 0 || group >= kGroupCount) continue;
        if (labels.size() <= static_cast<size_t>(group)) labels.resize(static_cast<size_t>(group) + 1);
        // A repeated group takes its last label, and labels from files read earlier stay unless
        // replaced.
        labels[static_cast<size_t>(group)] = label;
    }
    std::fclose(f);
    return VyxStatusSuccess;
}

VyxStatus VyxDebug::SaveState(const char* path) {
    ShareUse use;
    uint8_t* share = use.share;
    if (!share) return VyxStatusNotInitialized;
    if (!path) return VyxStatusNullPointer;
    FILE* f = std::fopen(path, "w");
    if (!f) return VyxStatusFailure;
    std::fprintf(f, "VyxDebugVersion: %d\n", static_cast<int>(__atomic_load_n(VersionWord(share), __ATOMIC_RELAXED)));
    std::fprintf(f, "VyxDebugStateFileVersion: %d\n", static_cast<int>(kStateFileVersion));
    for (int group = 0; group < kGroupCount; ++group) {
        const uint32_t mask = LoadMask(share, group);
        // Groups with mask 0 are left out; group 3 with mask 0x1f is written with its mask as
        // 0000001f.
        if (mask != 0) std::fprintf(f, "GroupDestination: %6d : %08x\n", group, mask);
    }
    // The error flag has to be read before fclose, which ends the stream's life. The result of
    // fclose counts as well, since buffered data may be written only then.
    const bool failed = std::ferror(f) != 0;
    // A file that could not be written whole is a failure, not a saved state.
    if (std::fclose(f) != 0 || failed) return VyxStatusFailure;
    return VyxStatusSuccess;
}

VyxStatus VyxDebug::RestoreState(const char* path) {
    ShareUse use;
    uint8_t* share = use.share;
    if (!share) return VyxStatusNotInitialized;
    if (!path) return VyxStatusNullPointer;
    FILE* f = std::fopen(path, "r");
    if (!f) return VyxStatusFailure;
    int version = 0;
    // Both version lines must match, in the order SaveState writes them, before any mask is
    // changed.
    if (std::fscanf(f, " VyxDebugVersion: %d", &version) != 1 ||
        static_cast<uint32_t>(version) != __atomic_load_n(VersionWord(share), __ATOMIC_RELAXED) ||
        std::fscanf(f, " VyxDebugStateFileVersion: %d", &version) != 1 ||
        static_cast<uint32_t>(version) != kStateFileVersion) {
        std::fclose(f);
        return VyxStatusFailure;
    }
    long group = 0;
    unsigned int mask = 0;
    // Only groups named in the file are changed; the others keep their present masks.
    while (std::fscanf(f, " GroupDestination: %ld : %x", &group, &mask) == 2) {
        // The second test catches numbers that do not fit an int: with a 64-bit long, 4294967297
        // would narrow to 1 and set the wrong group.
        if (GroupInRange(static_cast<int>(group)) && group == static_cast<int>(group))
            __atomic_store_n(MaskWord(share, static_cast<int>(group)), static_cast<uint32_t>(mask), __ATOMIC_RELAXED);
    }
    std::fclose(f);
    return VyxStatusSuccess;
}
