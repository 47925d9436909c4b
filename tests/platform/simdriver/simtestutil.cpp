/*
 * Runs a shell command to its end, collecting its output and exit status, with -1 when it could
 * not start or did not exit normally, and forwards device clean-up to the simulator.
 */
#include "simtestutil.h"

#include <sys/wait.h>

#include <cstdio>

#include "simdevice.h"

namespace simtest {

CommandRun RunCommand(const std::string& command) {
    CommandRun run{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.output.append(buffer, n);
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void SimTest::DestroyObjects(const std::string& serial) { vyxsim::DestroyDeviceObjects(serial); }

}  // namespace simtest
