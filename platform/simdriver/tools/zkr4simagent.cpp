// zkr4simagent: the every-frame task of the simulated devices. It runs each
// plugged device's services at the device's output vertical interrupts,
// follows devices that are added, removed, plugged and unplugged, and ends
// on SIGTERM or SIGINT. One runs per user; zkr4sim starts and stops it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "simagenttask.h"
#include "simdevice.h"
#include "vyxsimagent.h"
#include "vyxsimdriver.h"

using namespace vyxsim;

namespace {

// How often the device list is read again.
const long kFollowIntervalNs = 250 * 1000000L;

const char kUsage[] =
    "usage: zkr4simagent [--detach]\n"
    "\n"
    "Runs the simulated devices' every-frame services until SIGTERM.\n"
    "--detach  runs in the background (log in %s) and returns once it runs\n";

// HOME's folder, or none.
bool HomeFolder(struct stat* st) {
    const char* home = std::getenv("HOME");
    return home && *home && stat(home, st) == 0 && S_ISDIR(st->st_mode);
}

// Whether HOME is still the folder the agent started in: one removed and
// made again is another user's set of devices as far as the agent knows.
bool HomeIsStill(const struct stat& start) {
    struct stat now {};
    return HomeFolder(&now) && now.st_dev == start.st_dev && now.st_ino == start.st_ino;
}

int gReadyPipe = -1;

void ReportReady(bool ok) {
    if (gReadyPipe < 0)
        return;
    char c = ok ? 1 : 0;
    if (write(gReadyPipe, &c, 1) != 1) {
    }
    close(gReadyPipe);
    gReadyPipe = -1;
}

}  // namespace

int main(int argc, char** argv) {
    bool detach = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--detach") == 0) {
            detach = true;
        } else {
            std::fprintf(argc > 1 && std::strcmp(argv[i], "--help") == 0 ? stdout : stderr, kUsage,
                         AgentLogPath().c_str());
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    // The agent's own opens start no agent.
    DisableAgentAutoStart();
    // The signals that end the agent are taken by sigtimedwait below only;
    // the device threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (detach) {
        std::string folderError = MakeFolderOf(AgentLogPath());
        if (!folderError.empty()) {
            std::fprintf(stderr, "zkr4simagent: %s\n", folderError.c_str());
            return 1;
        }
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        pid_t pid = fork();
        if (pid < 0)
            return 1;
        if (pid > 0) {
            close(fds[1]);
            char ok = 0;
            ssize_t n;
            while ((n = read(fds[0], &ok, 1)) < 0 && errno == EINTR) {
            }
            return n == 1 && ok == 1 ? 0 : 1;
        }
        close(fds[0]);
        setsid();
        pid = fork();  // no session leader: it can take no terminal
        if (pid < 0)
            _exit(1);
        if (pid > 0)
            _exit(0);
        gReadyPipe = fds[1];
        int log = open(AgentLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        close(STDIN_FILENO);
    }

    AgentLock lock;
    std::string why;
    if (!lock.Acquire(&why)) {
        // Another agent serves the devices: nothing to do.
        bool other = RunningAgentPid() != 0;
        ReportReady(other);
        if (!other)
            std::fprintf(stderr, "zkr4simagent: %s\n", why.c_str());
        return other ? 0 : 1;
    }
    struct stat home {};
    if (!HomeFolder(&home)) {
        std::fprintf(stderr, "zkr4simagent: HOME is not a folder\n");
        ReportReady(false);
        return 1;
    }
    std::fprintf(stderr, "zkr4simagent: running (process %ld)\n", long(getpid()));
    std::fflush(stderr);
    ReportReady(true);

    SimAgent agent;
    int signal = 0;
    while (signal == 0) {
        // A test's temporary home that is gone, or made again, takes its
        // agent with it.
        if (!HomeIsStill(home))
            break;
        // The data folder may have gone with the lock file: it names this
        // agent again, and HOME's lock keeps every other agent out meanwhile.
        lock.Keep();
        agent.Follow(InstalledDevices(true));
        timespec wait{0, kFollowIntervalNs};
        int got = sigtimedwait(&stopSignals, nullptr, &wait);
        if (got > 0)
            signal = got;
    }
    agent.StopAll();
    std::fprintf(stderr, "zkr4simagent: stopped%s\n", signal ? (" by " + std::string(strsignal(signal))).c_str() : "");
    return 0;
}
