// A child process of the test with a process name of the test's choosing,
// which either quits on SIGTERM or ignores it. The destructor kills it
// (SIGKILL) and reaps it; it also dies with the test process.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vyxtest {

class NamedChild {
public:
    NamedChild(const std::string& name, bool ignoresQuit) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            // Only calls that are safe after fork in a threaded process.
            close(ready[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            prctl(PR_SET_NAME, name.c_str());
            if (ignoresQuit)
                signal(SIGTERM, SIG_IGN);
            char c = 'r';
            if (write(ready[1], &c, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char c = 0;
        if (pid > 0 && read(ready[0], &c, 1) == 1)
            m_pid = pid;
        else if (pid > 0)
            Reap(pid, true);
        close(ready[0]);
    }
    ~NamedChild() {
        if (m_pid > 0)
            Reap(m_pid, true);
    }
    NamedChild(const NamedChild&) = delete;
    NamedChild& operator=(const NamedChild&) = delete;

    int pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    // True once the child has ended (it is then reaped).
    bool Ended() {
        if (m_pid <= 0)
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return false;
        m_pid = 0;
        return true;
    }

    // Waits for the child to end and reaps it; the signal that ended it, or
    // 0 when it exited (or was never started).
    int WaitForEnd() {
        if (m_pid <= 0)
            return 0;
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = 0;
        if (waitpid(pid, &status, 0) != pid)
            return 0;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    static void Reap(pid_t pid, bool kill) {
        if (kill)
            ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }

    int m_pid = 0;
};

}  // namespace vyxtest
