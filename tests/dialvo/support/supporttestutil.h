// Running the outside tools the support tests check against, and files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace supporttest {

struct Run {
    int status;
    std::string output;  // standard output (standard error only when asked)
};

// Runs a shell command line; its exit status and standard output.
Run Command(const std::string& commandLine);
// Whether the program is on the PATH.
bool Have(const char* program);

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace supporttest
