// The running processes of the calling user, found by name in /proc, and
// asking them to quit with a signal. No shell and no command line: a process
// is named by its number only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vyxplatform {

struct ProcessEntry {
    int pid = 0;
    int parentPid = 0;
    char state = '?';  // the kernel's one-letter state ('R', 'S', 'Z', ...)
    std::string name;  // the kernel's process name (at most 15 bytes)
};

// Parses one /proc/<pid>/stat line: "pid (name) state ppid ...". The name
// runs to the last ')' of the line, so it may hold blanks and parentheses.
// False when the line has not that form.
bool ParseProcStat(const std::string& line, ProcessEntry& entry);

// The live processes (zombies and dead ones left out) that the calling
// user owns, in /proc order.
std::vector<ProcessEntry> ListUserProcesses();

// Sends SIGTERM, the request to quit, to the process when it is still the
// one listed (same number, name and parent); false when not sent.
bool RequestProcessQuit(const ProcessEntry& process);

// Processes whose name begins with a given text (bytes, case-sensitive),
// among the calling user's processes that the scope lets through, asked to
// quit a bounded number of times.
class NamedProcessQuitter {
public:
    using Scope = std::function<bool(const ProcessEntry&)>;

    // No scope: every process of the user. Each request is followed by a
    // wait of up to waitMs for the processes to go.
    explicit NamedProcessQuitter(Scope scope = Scope(), int attempts = 5, int waitMs = 1000);

    std::vector<ProcessEntry> Find(const std::string& prefix) const;
    bool IsRunning(const std::string& prefix) const { return !Find(prefix).empty(); }

    // Asks every process found to quit, and again while any is left, at
    // most `attempts` times. The processes still running afterwards.
    std::vector<ProcessEntry> Quit(const std::string& prefix) const;

    int attempts() const { return m_attempts; }

private:
    Scope m_scope;
    int m_attempts;
    int m_waitMs;
};

}  // namespace vyxplatform
