/*
 * Scans /proc for the calling user's processes, parses their stat lines and sends chosen ones
 * SIGTERM. A listing is only a snapshot, so RequestProcessQuit opens a process descriptor and
 * reads the entry again before it signals. NamedProcessQuitter::Quit alternates such requests with
 * new listings until no match is left or its attempts are used up.
 */
#include "vyxprocesses.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace vyxplatform {

namespace {

// A decimal number of at most nine digits (pids stay far below), else -1.
int ParsePid(const std::string& text) {
    // Nine digits give at most 999999999, which fits an int, so the sum below cannot overflow.
    if (text.empty() || text.size() > 9)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Zombie and dead entries still have a /proc number but no longer run. Filtering them lets Quit
// count a terminated, not yet reaped process as gone.
bool Gone(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

// Also false when the process has ended meanwhile, because the stat file then gives no line.
bool ReadEntry(int pid, ProcessEntry& entry) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    return std::getline(in, line) && ParseProcStat(line, entry) && entry.pid == pid;
}

}  // namespace

bool ParseProcStat(const std::string& line, ProcessEntry& entry) {
    // First " (" and last ')': "12 (a) b) S 1" gives pid 12, name "a) b" and parent 1.
    const size_t open = line.find(" (");
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open + 2)
        return false;
    const int pid = ParsePid(line.substr(0, open));
    // After the name: " S ppid ..."
    if (pid <= 0 || line.size() < close + 5 || line[close + 1] != ' ' || line[close + 3] != ' ')
        return false;
    size_t end = close + 4;
    while (end < line.size() && line[end] != ' ' && line[end] != '\n')
        end++;
    const int parent = ParsePid(line.substr(close + 4, end - close - 4));
    // Parent 0 is accepted, since a process may have none in view; pid 0 was refused above.
    if (parent < 0)
        return false;
    // Written only after every check, so a failed parse leaves the caller's entry as it was.
    entry.pid = pid;
    entry.parentPid = parent;
    entry.state = line[close + 2];
    entry.name = line.substr(open + 2, close - open - 2);
    return true;
}

std::vector<ProcessEntry> ListUserProcesses() {
    std::vector<ProcessEntry> result;
    DIR* proc = opendir("/proc");
    if (!proc)
        return result;
    const uid_t user = getuid();
    while (dirent* e = readdir(proc)) {
        const std::string number = e->d_name;
        // /proc also holds names such as "self" and "meminfo", for which ParsePid gives -1.
        if (ParsePid(number) <= 0)
            continue;
        const std::string folder = "/proc/" + number;
        struct stat st {};
        // A process may end between readdir and stat; it is then skipped like a foreign one.
        if (stat(folder.c_str(), &st) != 0 || st.st_uid != user)
            continue;
        ProcessEntry entry;
        if (!ReadEntry(ParsePid(number), entry) || Gone(entry.state))
            continue;
        result.push_back(entry);
    }
    closedir(proc);
    return result;
}

bool RequestProcessQuit(const ProcessEntry& process) {
    if (process.pid <= 0)
        return false;
    // Held by a process descriptor, the number cannot pass to another
    // process between the check and the signal.
    const int fd = int(syscall(SYS_pidfd_open, pid_t(process.pid), 0u));
    if (fd < 0)
        return false;
    ProcessEntry now;
    // A process whose parent has exited gets a new parent and is refused here too; it has to be
    // listed again first.
    const bool same = ReadEntry(process.pid, now) && now.name == process.name &&
                      now.parentPid == process.parentPid && !Gone(now.state);
    const bool sent = same && syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0u) == 0;
    close(fd);
    return sent;
}

NamedProcessQuitter::NamedProcessQuitter(Scope scope, int attempts, int waitMs)
    : m_scope(std::move(scope)), m_attempts(attempts < 1 ? 1 : attempts), m_waitMs(waitMs < 0 ? 0 : waitMs) {}

std::vector<ProcessEntry> NamedProcessQuitter::Find(const std::string& prefix) const {
    std::vector<ProcessEntry> found;
    // An empty prefix would match every process of the user, so it finds none.
    if (prefix.empty())
        return found;
    for (const ProcessEntry& p : ListUserProcesses())
        if (p.name.compare(0, prefix.size(), prefix) == 0 && (!m_scope || m_scope(p)))
            found.push_back(p);
    return found;
}

std::vector<ProcessEntry> NamedProcessQuitter::Quit(const std::string& prefix) const {
    std::vector<ProcessEntry> left = Find(prefix);
    for (int attempt = 0; attempt < m_attempts && !left.empty(); attempt++) {
        for (const ProcessEntry& p : left)
            RequestProcessQuit(p);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_waitMs);
        // Lists at least once after the requests, even with a wait of 0. Each listing is new, so a
        // matching process started meanwhile joins the next round.
        for (;;) {
            left = Find(prefix);
            if (left.empty() || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return left;
}

}  // namespace vyxplatform
