// Captures the driver log lines written while it lives.
#pragma once

#include <string>
#include <vector>

#include "zkr4devicemap.h"

class DriverLogCapture {
public:
    DriverLogCapture();
    ~DriverLogCapture();
    DriverLogCapture(const DriverLogCapture&) = delete;
    DriverLogCapture& operator=(const DriverLogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // Lines whose severity word is not DEBUG.
    std::vector<std::string> Errors() const;
    void Clear();

    // "## ERROR:  0x<this thread>:  <operation>:  " as a line begins.
    static std::string Head(const char* severity, const char* operation);

private:
    ZKR4DriverLogSink mPrevious;
};
