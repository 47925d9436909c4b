// Finding, starting and stopping the every-frame agent.
#include "vyxsimagent.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "simdevice.h"
#include "vyxinstalled.h"
#include "vyxplatform.h"

extern char** environ;

namespace vyxsim {

namespace {

const char kAgentVariable[] = "VYX_SIM_AGENT";

void SleepMs(uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

std::string AgentLockPath() {
    return vyxplatform::MapFolder("~/Library/Application Support/Vyx/Simulator/agent.lock");
}

std::string AgentLogPath() { return vyxplatform::MapFolder("~/Library/Application Support/Vyx/Simulator/agent.log"); }

std::string AgentProgramPath() {
    const char* named = std::getenv(kAgentVariable);
    if (named && *named && std::strcmp(named, "0") != 0)
        return named;
    const std::string installed = vyxplatform::InstalledHelperPath("zkr4simagent");
    if (!installed.empty())
        return installed;
#if defined(VYX_SIM_AGENT_PROGRAM) && defined(VYX_BUILD_TREE)
    // A program of the build tree runs the agent built beside zkr4sim.
    if (vyxplatform::RunningBelow(VYX_BUILD_TREE))
        return VYX_SIM_AGENT_PROGRAM;
#endif
    // Any other program only the agent installed with it.
    return vyxplatform::ExpectedHelperPath("zkr4simagent");
}

namespace {

// HOME, opened for its lock; -1 when there is none.
int OpenHome() {
    const char* home = std::getenv("HOME");
    return home && *home ? open(home, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
}

// Whether the lock file's path still names the file open on fd.
bool AtLockPath(int fd) {
    struct stat now {}, mine {};
    return fd >= 0 && stat(AgentLockPath().c_str(), &now) == 0 && fstat(fd, &mine) == 0 &&
           now.st_ino == mine.st_ino && now.st_dev == mine.st_dev && now.st_size > 0;
}

}  // namespace

int32_t RunningAgentPid() {
    int home = OpenHome();
    if (home < 0)
        return 0;
    // A lock that can be taken is held by nobody.
    const bool held = flock(home, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(home);
    if (!held)
        return 0;
    int32_t pid = -1;  // running, its number not (or no longer) written
    int fd = open(AgentLockPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[32] = {0};
        ssize_t n = pread(fd, text, sizeof text - 1, 0);
        if (n > 0 && std::strtol(text, nullptr, 10) > 0)
            pid = static_cast<int32_t>(std::strtol(text, nullptr, 10));
        close(fd);
    }
    return pid;
}

bool StartAgent(std::string* why) {
    if (RunningAgentPid() != 0)
        return true;
    std::string program = AgentProgramPath();
    if (program.empty() || access(program.c_str(), X_OK) != 0) {
        if (why)
            *why = "the agent program " + (program.empty() ? std::string("(none built)") : program) +
                   " is missing";
        return false;
    }
    std::string folderError = MakeFolderOf(AgentLockPath());
    if (!folderError.empty()) {
        if (why)
            *why = folderError;
        return false;
    }
    // The program detaches itself and returns once it holds its lock.
    std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>("--detach"), nullptr};
    pid_t pid = 0;
    int r = posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ);
    if (r != 0) {
        if (why)
            *why = "cannot start " + program + ": " + std::strerror(r);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || RunningAgentPid() == 0) {
        if (why)
            *why = "the agent did not start (see " + AgentLogPath() + ")";
        return false;
    }
    return true;
}

bool StopAgent(uint32_t timeoutMs, std::string* why) {
    int32_t pid = RunningAgentPid();
    int32_t signalled = 0;
    // An agent whose lock file went writes it again: it is stopped once it
    // names itself.
    for (uint32_t waited = 0;; waited += 10) {
        if (pid > 0 && pid != signalled) {
            if (kill(pid, SIGTERM) != 0 && errno != ESRCH) {
                if (why)
                    *why = "cannot stop the agent (process " + std::to_string(pid) + "): " + std::strerror(errno);
                return false;
            }
            signalled = pid;
        }
        // Gone once its lock is free and the process has ended.
        if (pid == 0 && (signalled == 0 || !ProcessIsAlive(signalled)))
            return true;
        if (waited >= timeoutMs)
            break;
        SleepMs(10);
        pid = RunningAgentPid();
    }
    if (why)
        *why = "the agent (process " + std::to_string(signalled ? signalled : pid) + ") did not stop";
    return false;
}

namespace {
std::atomic<bool> gAutoStartDisabled{false};
}  // namespace

void DisableAgentAutoStart() { gAutoStartDisabled = true; }

void AutoStartAgent() {
    if (gAutoStartDisabled)
        return;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* setting = std::getenv(kAgentVariable);
        if (setting && std::strcmp(setting, "0") == 0)
            return;
        std::string why;
        if (!StartAgent(&why))
            std::fprintf(stderr, "simulated driver: %s\n", why.c_str());
    });
}

AgentLock::~AgentLock() {
    if (mFd >= 0) {
        if (AtLockPath(mFd) && ftruncate(mFd, 0) != 0) {
        }
        close(mFd);
    }
    if (mHomeFd >= 0)
        close(mHomeFd);  // releases the lock
}

bool AgentLock::Acquire(std::string* why) {
    int home = OpenHome();
    if (home < 0) {
        if (why)
            *why = std::string("cannot open HOME: ") + std::strerror(errno);
        return false;
    }
    if (flock(home, LOCK_EX | LOCK_NB) != 0) {
        if (why)
            *why = errno == EWOULDBLOCK ? "an agent runs already" : std::string("HOME: ") + std::strerror(errno);
        close(home);
        return false;
    }
    mHomeFd = home;
    if (!WriteLockFile(why)) {
        close(mHomeFd);
        mHomeFd = -1;
        return false;
    }
    return true;
}

bool AgentLock::WriteLockFile(std::string* why) {
    std::string path = AgentLockPath();
    std::string folderError = MakeFolderOf(path);
    if (!folderError.empty()) {
        if (why)
            *why = folderError;
        return false;
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why)
            *why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        if (why)
            *why = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    if (mFd >= 0)
        close(mFd);
    mFd = fd;
    return true;
}

void AgentLock::Keep() {
    if (mHomeFd < 0)
        return;
    if (!AtLockPath(mFd))
        WriteLockFile(nullptr);
}

}  // namespace vyxsim
