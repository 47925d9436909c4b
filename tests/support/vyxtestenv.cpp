/*
 * Gives a test process private folders and environment variables below a temporary root, and
 * supplies helpers for child processes, blocking calls and FIFOs. SetUpEnvironment first sweeps
 * roots whose recorded process is gone, then makes its own root and points HOME, TMPDIR and the
 * runtime folder into it. The folder makers build on that root, so they need it to have run.
 * TearDownEnvironment removes both roots, but only in the process that set them up. The file-level
 * variables hold this state without a lock.
 */
#include "vyxtestenv.h"

#include "vyxplatform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vyxtest {
namespace {
std::string gRoot;
// Stays empty until MakeOpenTempFolder runs, which is how teardown knows whether there is a second
// root to remove.
std::string gOpenRoot;  // made on first use, in kOpenBase
const char kOpenBase[] = "/tmp";
pid_t gOwner = 0;  // a forked child must not remove its parent's folders
int gCounter = 0;

// A nonzero result from remove stops the nftw walk at that entry.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// Removes what earlier test processes left behind when they died before their
// cleanup ran: each root records its process id.
void SweepAbandonedRoots(const std::string& base) {
    DIR* dir = opendir(base.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "vyxtest-", 8) != 0) continue;
        const std::string root = base + "/" + e->d_name;
        FILE* f = std::fopen((root + "/pid").c_str(), "r");
        if (!f) continue;
        long pid = 0;
        const bool read = std::fscanf(f, "%ld", &pid) == 1;
        std::fclose(f);
        // Signal 0 only probes. ESRCH alone proves the process gone; EPERM means it lives under
        // another user, so its root stays. Zero and negative ids are refused first because kill
        // would take them as process groups.
        if (!read || pid <= 0 || kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        // The suffix is derived from the dead process's HOME, the same root + "/home" that
        // SetUpEnvironment builds. This goes before the tree: while the pid file exists, a later
        // sweep can still find the root.
        vyxplatform::RemoveSharedMemoryWithSuffix(vyxplatform::SharedMemorySuffixFor(root + "/home"));
        RemoveTree(root);
    }
    closedir(dir);
}

}  // namespace

const std::string& TempRoot() { return gRoot; }

bool RemoveTree(const std::string& path) {
    // FTW_DEPTH visits contents before their folder, as remove needs empty folders. FTW_PHYS
    // removes symbolic links themselves instead of following them out of the tree.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    struct stat st {};
    return stat(path.c_str(), &st) != 0;
}

std::string MakeTempFolder(const std::string& stem) {
    // The counter is shared with MakeOpenTempFolder and only grows, so asking twice for stem "a"
    // gives, say, a-1 and a-2.
    std::string path = gRoot + "/" + stem + "-" + std::to_string(++gCounter);
    vyxplatform::MakeFolders(path, 0700);
    return path;
}

namespace {
// A new root below base named and marked as SweepAbandonedRoots knows them;
// empty when none could be made.
std::string MakeRoot(const std::string& base) {
    // mkdtemp writes the final name over the X's in place, hence the writable string.
    std::string tmpl = base + "/vyxtest-XXXXXX";
    if (!mkdtemp(tmpl.data())) return std::string();
    // Without this file a sweep skips the folder, whatever its name.
    if (FILE* f = std::fopen((tmpl + "/pid").c_str(), "w")) {
        std::fprintf(f, "%ld\n", long(getpid()));
        std::fclose(f);
    }
    return tmpl;
}
}  // namespace

std::string MakeOpenTempFolder(const std::string& stem) {
    if (gOpenRoot.empty()) {
        gOpenRoot = MakeRoot(kOpenBase);
        if (gOpenRoot.empty()) throw std::runtime_error(std::string("mkdtemp in ") + kOpenBase + " failed");
        // Searchable, not readable, by others.
        chmod(gOpenRoot.c_str(), 0711);
    }
    std::string path = gOpenRoot + "/" + stem + "-" + std::to_string(++gCounter);
    vyxplatform::MakeFolders(path, 0700);
    return path;
}

void SetUpEnvironment() {
    // Read before TMPDIR is redirected into the new root further down.
    const char* base = std::getenv("TMPDIR");
    const std::string tmpBase = base && *base ? base : "/tmp";
    SweepAbandonedRoots(tmpBase);
    // Open roots lie in /tmp even when TMPDIR points elsewhere, so that folder needs its own
    // sweep.
    if (tmpBase != kOpenBase) SweepAbandonedRoots(kOpenBase);
    gRoot = MakeRoot(tmpBase);
    if (gRoot.empty()) throw std::runtime_error("mkdtemp failed");
    gOwner = getpid();
    const std::string home = gRoot + "/home";
    vyxplatform::MakeFolders(home, 0700);
    setenv("HOME", home.c_str(), 1);
    // Per-user folders follow HOME; temporary files and Qt's runtime folder
    // stay inside the root too.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(name);
    vyxplatform::MakeFolders(gRoot + "/tmp", 0700);
    setenv("TMPDIR", (gRoot + "/tmp").c_str(), 1);
    vyxplatform::MakeFolders(gRoot + "/runtime", 0700);
    setenv("XDG_RUNTIME_DIR", (gRoot + "/runtime").c_str(), 1);
    // Nothing reaches the user's desktop session.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Qt draws offscreen unless the test was started on a display of its own.
    if (!std::getenv("VYX_TEST_ON_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Child processes the test starts share it through the environment.
    setenv(vyxplatform::kSharedRootVariable, (gRoot + "/shared").c_str(), 1);
    vyxplatform::MakeFolders(gRoot + "/shared", 0775);
    // The simulated devices' every-frame agent runs only where a test starts it.
    setenv("VYX_SIM_AGENT", "0", 1);
}

void TearDownEnvironment() {
    // Clearing gRoot makes a second call harmless: the test main calls this directly and again
    // through atexit.
    if (gRoot.empty() || getpid() != gOwner) return;
    vyxplatform::RemoveSharedMemoryWithSuffix(vyxplatform::SharedMemorySuffix());
    RemoveTree(gRoot);
    gRoot.clear();
    if (!gOpenRoot.empty()) RemoveTree(gOpenRoot);
    gOpenRoot.clear();
}

// Only the low eight bits of body's result survive the exit status: 256 comes back as 0. 101 means
// fork failed, so a body should avoid returning 100 or 101 itself.
int RunInChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid < 0) return 101;
    if (pid == 0) _exit(body());
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The child reports through a pipe: one byte of 1 once body has succeeded, so the caller gets the
// process id only when whatever body set up is in place.
int StartHolder(const std::function<bool()>& body) {
    int ready[2];
    if (pipe(ready) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        char ok = body() ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1 || !ok) _exit(1);
        for (;;) pause();
    }
    // The parent must drop its writing end, or read would never see end of file when the child
    // dies without writing.
    close(ready[1]);
    char ok = 0;
    bool holding = pid > 0 && read(ready[0], &ok, 1) == 1 && ok;
    close(ready[0]);
    if (pid > 0 && !holding) {
        // The child may already have exited; until waitpid reaps it, its id cannot be reused, so
        // the kill cannot hit another process.
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return holding ? pid : 0;
}

// The time limit bounds only the wait, not the call: join has no limit, so release must really
// unblock body. An empty release leaves join waiting until body ends by itself.
bool ReturnsWithin(const std::function<void()>& body, int seconds, const std::function<void()>& release) {
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    std::thread worker([state, body] {
        body();
        std::lock_guard<std::mutex> g(state->lock);
        state->finished = true;
        state->done.notify_all();
    });
    bool inTime;
    {
        std::unique_lock<std::mutex> g(state->lock);
        // The predicate covers a body that finished before the wait began, as well as spurious
        // wakeups.
        inTime = state->done.wait_for(g, std::chrono::seconds(seconds), [&] { return state->finished; });
    }
    if (!inTime && release) release();
    worker.join();
    return inTime;
}

// Here body keeps the calling thread and a watchdog does the timing. It calls release at most
// once, and only after the limit has passed.
bool ReturnsWithinHere(const std::function<void()>& body, int seconds, const std::function<void()>& release) {
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    bool late = false;
    std::thread watchdog([state, seconds, release, &late] {
        std::unique_lock<std::mutex> g(state->lock);
        if (state->done.wait_for(g, std::chrono::seconds(seconds), [&] { return state->finished; })) return;
        late = true;
        // Unlocked before release, so the calling thread can record its finish while release is
        // still running.
        g.unlock();
        if (release) release();
    });
    body();
    {
        std::lock_guard<std::mutex> g(state->lock);
        state->finished = true;
        state->done.notify_all();
    }
    // Joining first makes the plain bool late, written by the watchdog, readable without the lock.
    watchdog.join();
    return !late;
}

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

void ReleaseFifo(const std::string& path) {
    // A reader blocked in open is waiting: the writing end opens at once.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With no reader waiting, the nonblocking open fails with ENXIO and there is nothing to close.
    if (fd >= 0) close(fd);
}

void ReleaseFifoWriter(const std::string& path) {
    // A nonblocking open for reading succeeds at once even when no writer is there.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
}

long long PeakAddressSpace() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return -1;
    long long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmPeak: %lld kB", &kib) == 1) break;
    std::fclose(status);
    // The kernel gives the figure in units of 1024 bytes: 2048 kB becomes 2097152.
    return kib < 0 ? -1 : kib * 1024;
}

// The old value is copied before the change, since setenv may invalidate the pointer from getenv.
// had_ tells a variable that was unset from one that was empty.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    before_ = old;
  }
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// Objects for the same name must end in reverse order of creation, as nested scopes do, or an
// outer value is restored too early.
ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), before_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace vyxtest
