// The current process id, a liveness test for a process id, and bringing a
// process to the front (not available on this platform).
#pragma once

#include <cstdint>

class VyxProcessImpl;

class VyxProcess {
public:
    VyxProcess();
    virtual ~VyxProcess();

    static uint64_t GetPid();
    // True when a process with that id exists and the caller may signal it.
    static bool IsValid(uint64_t pid);
    // Always false: nothing is brought to the front here.
    static bool Activate(uint64_t pid);
    static bool Activate(const char* applicationName);

    VyxProcess(const VyxProcess&) = delete;
    VyxProcess& operator=(const VyxProcess&) = delete;

private:
    VyxProcessImpl* mpImpl;
};
