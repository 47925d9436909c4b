// Finding, starting and stopping the every-frame agent.
#include "vyxsimagent.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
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
    // An installed suite's own agent, else the one of the build.
    const std::string installed = vyxplatform::InstalledHelperPath("zkr4simagent");
    if (!installed.empty())
        return installed;
#ifdef VYX_SIM_AGENT_PROGRAM
    return VYX_SIM_AGENT_PROGRAM;
#else
    return std::string();
#endif
}

int32_t RunningAgentPid() {
    int fd = open(AgentLockPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int32_t pid = 0;
    // A lock that can be taken is held by nobody.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        char text[32] = {0};
        ssize_t n = pread(fd, text, sizeof text - 1, 0);
        pid = n > 0 ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
        if (pid <= 0)
            pid = -1;  // running, its number not written yet
    }
    close(fd);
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
    if (pid == 0)
        return true;
    if (pid > 0 && kill(pid, SIGTERM) != 0 && errno != ESRCH) {
        if (why)
            *why = "cannot stop the agent (process " + std::to_string(pid) + "): " + std::strerror(errno);
        return false;
    }
    // Gone once its lock is free and the process has ended.
    for (uint32_t waited = 0; waited < timeoutMs; waited += 10) {
        if (RunningAgentPid() == 0 && (pid <= 0 || !ProcessIsAlive(pid)))
            return true;
        SleepMs(10);
    }
    if (why)
        *why = "the agent (process " + std::to_string(pid) + ") did not stop";
    return RunningAgentPid() == 0;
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
        if (ftruncate(mFd, 0) != 0) {
        }
        close(mFd);  // releases the lock
    }
}

bool AgentLock::Acquire(std::string* why) {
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
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (why)
            *why = errno == EWOULDBLOCK ? "an agent runs already" : path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    std::string text = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        if (why)
            *why = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    mFd = fd;
    return true;
}

}  // namespace vyxsim
