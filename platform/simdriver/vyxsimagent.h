// The every-frame agent of the simulated devices: one process per user (per
// HOME) that does what a device's own every-frame task does on hardware. It
// holds a lock file for its lifetime; these calls find, start and stop it.
#pragma once

#include <cstdint>
#include <string>

namespace vyxsim {

// The lock file of the running agent (its process id inside), and its log.
std::string AgentLockPath();
std::string AgentLogPath();

// The agent program: $VYX_SIM_AGENT when it names one, else the one
// installed with the running program; for a program of the build tree, the
// one built beside zkr4sim.
std::string AgentProgramPath();

// The running agent's process id, or 0 when none runs.
int32_t RunningAgentPid();

// Starts the agent unless one runs, and returns once it runs (true) or
// could not start (false, with the reason in *why).
bool StartAgent(std::string* why);

// Asks the running agent to stop (SIGTERM) and waits up to timeoutMs for it
// to go. True when no agent runs afterwards.
bool StopAgent(uint32_t timeoutMs, std::string* why);

// Called when a process opens a simulated device: starts the agent, once
// per process, unless $VYX_SIM_AGENT is "0" (tests, the agent itself).
void AutoStartAgent();
// This process's opens start no agent (zkr4sim, the agent itself).
void DisableAgentAutoStart();

// The lock the agent takes at start-up: false when another agent holds it.
// The lock is on HOME itself, so that no file removed under it (the data
// folder with the lock file) lets a second agent start; the lock file names
// the agent's process.
class AgentLock {
public:
    AgentLock() = default;
    ~AgentLock();
    AgentLock(const AgentLock&) = delete;
    AgentLock& operator=(const AgentLock&) = delete;
    bool Acquire(std::string* why);
    // Writes the lock file again when it was removed or replaced.
    void Keep();

private:
    bool WriteLockFile(std::string* why);
    int mHomeFd = -1;
    int mFd = -1;
};

}  // namespace vyxsim
