// The tools' application log: the system log and standard error (a machine
// without a system log still shows it), with a hook through which a test can
// read what was logged. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

void DPXAppLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every line instead of the system log and standard error; an empty
// function restores them.
void SetDPXAppLogSink(std::function<void(const std::string&)> sink);

// A four-char code as its four characters, most significant byte first, or as
// two spaces and two decimal digits when it is below 64.
std::string DPXFourCharText(uint32_t code);
