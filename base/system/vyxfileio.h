// File, buffer and timing utilities of the base library: a file over the
// stdio stream (or its descriptor), directory queries, an owned or attached
// byte buffer with a data window, millisecond timers with statistics, an
// audio tone generator and console prompts for command-line tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vyxstatus.h"

// These extend the set in vyxstatus.h and share its numbers: VyxStatusNotReady is -5, the same
// value as VyxStatusNotInitialized, so a caller cannot tell the two apart by value.
enum : VyxStatus {
    VyxStatusNotReady = -5,
    VyxStatusOpenFailure = -7,
    VyxStatusShortTransfer = -8,
    VyxStatusNotDPX = -13,
};

// The values equal SEEK_SET, SEEK_CUR and SEEK_END of the C library on Linux. Seek takes its
// origin as a plain int, so the compiler does not hold callers to these three.
enum VyxFileSetFlag { eVyxFileFromStart = 0, eVyxFileFromCurrent = 1, eVyxFileFromEnd = 2 };

// Open options and file properties.
enum : uint32_t {
    // Each option is a single bit, so options can be joined with |: kVyxFileTruncate |
    // kVyxFileWrite is 4 + 16 = 20.
    kVyxFileAppend = 1,
    kVyxFileModeTwo = 2,
    kVyxFileTruncate = 4,
    kVyxFileRead = 8,
    kVyxFileWrite = 16,
    kVyxFileReadWrite = 32,
};
// A separate bit set from the open options, though both reach Open as uint32_t. Swapped arguments
// still compile, and 4 means truncate in one set and no cache in the other.
enum : uint32_t {
    kVyxFilePropertyDescriptor = 2,  // read and write through the file descriptor
    kVyxFilePropertyNoCache = 4,
};

// Holds at most one open stream. Copying is deleted because two objects with the same FILE pointer
// would both take themselves for its holder.
class VyxFileIO {
public:
    VyxFileIO() = default;
    ~VyxFileIO();

    VyxStatus Open(const std::string& name, uint32_t options, uint32_t properties);
    VyxStatus Open(const std::wstring& name, uint32_t options, uint32_t properties);
    VyxStatus Close();
    // The stream alone decides this; mDescriptor is not consulted, so a valid descriptor without a
    // stream counts as closed.
    bool IsOpen() const { return mStream != nullptr; }

    // Count and result are unsigned 32-bit values: one call can ask for at most 4294967295 bytes,
    // and the result cannot carry a negative VyxStatus.
    uint32_t Read(void* buffer, uint32_t count);
    uint32_t Write(const void* buffer, uint32_t count);
    uint32_t Write(const std::string& text);
    int Sync();
    int Truncate(int64_t length);
    int64_t Tell();
    VyxStatus Seek(int64_t offset, int origin);
    VyxStatus FileInfo(int64_t* changeTime, int64_t* modificationTime, int64_t* size);

    static VyxStatus Delete(const std::string& name);
    static VyxStatus Delete(const std::wstring& name);
    static VyxStatus ReadDirectory(const std::string& directory, const std::string& pattern,
                                   std::vector<std::string>& list);
    static VyxStatus ReadDirectory(const std::wstring& directory, const std::wstring& pattern,
                                   std::vector<std::wstring>& list);
    static VyxStatus DoesDirectoryContain(const std::string& directory, const std::string& name);
    static VyxStatus DoesDirectoryContain(const std::wstring& directory, const std::wstring& name);
    static VyxStatus IsDirectoryEmpty(const std::string& directory);
    static VyxStatus IsDirectoryEmpty(const std::wstring& directory);
    static VyxStatus DoesDirectoryExist(const std::string& directory);
    static VyxStatus DoesDirectoryExist(const std::wstring& directory);

    VyxFileIO(const VyxFileIO&) = delete;
    VyxFileIO& operator=(const VyxFileIO&) = delete;

private:
    FILE* mStream = nullptr;
    // Starts at -1 because 0 is a valid descriptor, normally standard input.
    int mDescriptor = -1;
};

std::wstring stringToWstring(const std::string& text);
std::string wstringToString(const std::wstring& text);

class VyxBuffer {
public:
    VyxBuffer() = default;
    virtual ~VyxBuffer();

    VyxStatus AllocateBuffer(uint64_t size, uint64_t alignment = 0, const char* name = nullptr);
    VyxStatus AttachBuffer(void* address, uint64_t size);
    VyxStatus FreeBuffer();
    void* GetBuffer() const { return mBuffer; }
    uint64_t GetBufferSize() const { return mBufferSize; }
    uint64_t GetBufferAlignment() const { return mBufferAlignment; }
    // Null on a fresh object, so test it before printing.
    const char* GetBufferName() const { return mName; }
    VyxStatus SetDataOffset(uint64_t offset);
    VyxStatus SetDataSize(uint64_t size);
    uint64_t GetDataOffset() const { return mDataOffset; }
    uint64_t GetDataSize() const { return mDataSize; }
    // The cast makes the offset count bytes: with an offset of 16 the result lies 16 bytes after
    // GetBuffer. A fresh object gives null. The window's length is not applied here; take it from
    // GetDataSize.
    void* GetData() const { return static_cast<uint8_t*>(mBuffer) + mDataOffset; }

    VyxBuffer(const VyxBuffer&) = delete;
    VyxBuffer& operator=(const VyxBuffer&) = delete;

private:
    void* mAllocated = nullptr;
    uint64_t mAllocatedSize = 0;
    uint64_t mAllocatedAlignment = 0;
    // GetBuffer and GetData work from this address, not from mAllocated, which has no accessor of
    // its own.
    void* mBuffer = nullptr;
    uint64_t mBufferSize = 0;
    uint64_t mBufferAlignment = 0;
    char* mName = nullptr;
    uint64_t mDataOffset = 0;
    uint64_t mDataSize = 0;
};

class VyxTimer {
public:
    VyxTimer() = default;
    virtual ~VyxTimer() = default;
    void Start();
    void Stop();
    void Reset();
    // 32 bits of milliseconds reach 4294967295, about 49.7 days; longer spans do not fit the
    // result.
    uint32_t ElapsedTime() const;
    // The limit itself counts as expired: at 100 ms elapsed Timeout(100) is true. Timeout(0) is
    // true at once, since the elapsed time is unsigned.
    bool Timeout(uint32_t milliseconds) const { return ElapsedTime() >= milliseconds; }
    bool IsRunning() const { return mRunning; }

private:
    int64_t mStartTime = 0;
    int64_t mStopTime = 0;
    bool mRunning = false;
};

// The counters have no initial values of their own, so a bare local object holds indeterminate
// numbers until they are set. A mean has to be worked out as total / count, after checking that
// count is not 0.
struct TimerStatisticsType {
    std::string name;
    uint32_t total;
    uint32_t count;
    uint32_t minimum;
    uint32_t maximum;
};

class VyxPerformance {
public:
    VyxPerformance() { Initialize(""); }
    void Initialize(const std::string& name);
    // Touches only the timer; the statistics gathered so far stay as they are.
    void Start() { mTimer.Start(); }
    uint32_t Stop();
    // A reference to the live member, not a snapshot: copy it to keep the figures, and do not use
    // it after this object is gone.
    const TimerStatisticsType& GetTimerStatistics() const { return mStatistics; }
    // Adds one measurement as Stop would.
    void Record(uint32_t milliseconds);

private:
    VyxTimer mTimer;
    TimerStatisticsType mStatistics;
};

// Writes sine tones, one per channel, as 32-bit samples; returns the bytes written.
uint32_t Vyx_GenerateAudioTone(uint32_t* output, uint32_t samplesPerChannel, uint32_t channels,
                               uint32_t bitsPerSample, uint32_t& sampleCounter, double sampleRate,
                               const double* amplitudes, const double* frequencies, bool byteSwap);

// Console prompts: one line of at most 31 characters from standard input.
bool GetNumber(const char* prompt, uint32_t& value);
bool GetString(const char* prompt, std::string& value);
bool GetCharAsInt(const char* prompt, int& value);
