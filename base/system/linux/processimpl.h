// POSIX implementation of VyxProcess.
#pragma once

#include <cstdint>

// Process id, liveness and window activation as static calls that share no state; activating by id
// always reports false.
class VyxProcessImpl {
public:
    VyxProcessImpl() = default;
    virtual ~VyxProcessImpl() = default;

    static uint64_t GetPid();
    static bool IsValid(uint64_t pid);
    static bool Activate(uint64_t pid);
    static bool Activate(const char* applicationName);
};
