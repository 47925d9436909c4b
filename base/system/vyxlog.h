// The logging object whose construction marks logging as initialised, and a
// named stopwatch that prints elapsed microseconds to standard output.
#pragma once

#include <cstdint>

class VyxLog {
public:
    VyxLog();
    virtual ~VyxLog() = default;

    static bool bInitialized;
};

class VyxTimeLog {
public:
    VyxTimeLog();
    // The name is cut to 63 characters.
    explicit VyxTimeLog(const char* name);
    virtual ~VyxTimeLog() = default;

    void Reset();
    // "<name> - Reset", then Reset.
    void PrintReset();
    // "<name> = <microseconds>"; restart makes the measured moment the new start.
    void PrintDelta(bool restart = true);
    // "<name>-<tag> = <microseconds>".
    void PrintDelta(const char* tag, bool restart = true);
    // PrintDelta(tag, restart) when enable is true; nothing otherwise.
    void PrintDeltaIf(bool enable, const char* tag, bool restart = true);
    // Microseconds since the start, cut to 32 bits.
    int32_t GetDelta(bool restart = true);

private:
    int64_t Delta(bool restart);

    char mName[64];
    int64_t mStartTime;
};
