// Per-process test environment: a private HOME, TMPDIR and shared root under
// a temporary folder, Qt's offscreen platform (VYX_TEST_ON_DISPLAY set keeps
// the display), private shared-memory names, and cleanup at exit.
#pragma once

#include <functional>
#include <string>

namespace vyxtest {

// The temporary folder this test process owns (HOME lives inside it).
const std::string& TempRoot();

// Sets up the private environment; called by the test main before any test.
void SetUpEnvironment();

// Removes the temporary folder and every shared-memory object named for it.
void TearDownEnvironment();

// Removes a folder tree. True when nothing is left.
bool RemoveTree(const std::string& path);

// Path of a new empty folder below TempRoot().
std::string MakeTempFolder(const std::string& stem);

// Path of a new empty folder (0700) that another user can reach once it is
// opened to them: it lies below a second root of this process in /tmp
// (searchable by all), since TMPDIR may be a folder only this user can
// search. The root goes with TempRoot() and is swept alike.
std::string MakeOpenTempFolder(const std::string& stem);

// Runs body in a forked child and returns its exit code (100 when the child
// did not exit normally). The child leaves with _exit, so it never tears
// down the parent's environment.
int RunInChild(const std::function<int()>& body);

// Runs body in a forked child that, when body returns true, stays until it
// is killed (it also dies with the test process). The child's process id,
// or 0 when body returned false (the child is then reaped).
int StartHolder(const std::function<bool()>& body);

// Runs body on a thread and waits for it up to the given seconds. When it is
// still running then, release is called (to unblock it, say by opening a
// FIFO's other end) and the thread is joined. True when body ended in time.
bool ReturnsWithin(const std::function<void()>& body, int seconds, const std::function<void()>& release);

// The same with body on the calling thread (a widget's, say) and the
// release called from another.
bool ReturnsWithinHere(const std::function<void()>& body, int seconds, const std::function<void()>& release);

// Makes a FIFO at path; release for ReturnsWithin opens and closes its
// writing end, which ends a read that blocks on it.
bool MakeFifo(const std::string& path);
void ReleaseFifo(const std::string& path);
// The same for a writer blocked in open: opens and closes the reading end.
void ReleaseFifoWriter(const std::string& path);

// The most address space this process has had at once (the kernel's
// VmPeak), in bytes; -1 when it cannot be read. A reading that set aside
// a buffer, even one never touched, shows in it.
long long PeakAddressSpace();

// Sets an environment variable (unsets it, given null) for its lifetime;
// the value it had comes back when it goes.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_, before_;
  bool had_ = false;
};

}  // namespace vyxtest
