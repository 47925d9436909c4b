/*
 * Runs shell commands and reads or writes whole files for the support tests. Have goes through
 * Command and looks only at the exit status.
 */
#include "supporttestutil.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace supporttest {

Run Command(const std::string& commandLine) {
    // A status of -1 stands for a pipe that could not be opened and for a command that did not
    // exit normally.
    Run run{-1, ""};
    FILE* p = popen(commandLine.c_str(), "r");
    if (!p)
        return run;
    char buffer[65536];
    size_t n;
    // Read to the end before pclose, or a command with much output could block or be cut off. The
    // output may hold zero bytes, hence append with a length.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        run.output.append(buffer, n);
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Have(const char* program) {
    return Command(std::string("command -v ") + program + " >/dev/null 2>&1").status == 0;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace supporttest
