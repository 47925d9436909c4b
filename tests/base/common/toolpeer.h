// Running outside tools (ffmpeg, ImageMagick) from tests, and file helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vyxtest {

// The shell looks the name up without running it; the name goes into the command unquoted, so pass
// a plain command name.
inline bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output and error; prefixed "FAILED: " when it exits non-zero.
inline std::string RunTool(const std::string& cmd) {
    std::string out = "FAILED: cannot start " + cmd;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        out.clear();
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // This is a wait status, not the exit code: exit 1 arrives as 256, and death by a signal
        // is non-zero too.
        const int rc = pclose(p);
        if (rc != 0) out = "FAILED: " + out;
    }
    return out;
}

inline bool WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    // Closing comes first so the file is closed even after a short write; a failed final flush
    // also counts as failure.
    return fclose(f) == 0 && ok;
}

// A file that can't be opened gives an empty vector, just like an empty file.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> data;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
        fclose(f);
    }
    return data;
}

}  // namespace vyxtest
