#include "linux/processimpl.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

uint64_t VyxProcessImpl::GetPid() { return static_cast<uint64_t>(getpid()); }

bool VyxProcessImpl::IsValid(uint64_t pid) {
    // The id is taken as a 32-bit process id. 0 and negative ids would probe a
    // process group or every process, not one process.
    const pid_t id = static_cast<pid_t>(static_cast<uint32_t>(pid));
    if (id <= 0) return false;
    return kill(id, 0) == 0;
}

bool VyxProcessImpl::Activate(uint64_t) { return false; }

bool VyxProcessImpl::Activate(const char*) { return false; }
