/*
 * Finds the suite's own files relative to the running executable, whose real path is read from
 * /proc/self/exe at each call. BelowPrefix tries the folders above the program and returns a path
 * that exists, while ExpectedHelperPath computes one without looking at the disk. An empty string
 * stands for failure throughout.
 */
#include "vyxinstalled.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#ifndef VYX_INSTALL_LIBDIR_NAME
#define VYX_INSTALL_LIBDIR_NAME "lib/vyx"
#endif
#ifndef VYX_INSTALL_LIBEXECDIR_NAME
#define VYX_INSTALL_LIBEXECDIR_NAME "libexec/vyx"
#endif

namespace vyxplatform {
namespace {

// Gives an empty string for a name directly below "/", so "/bin" has no parent here and callers
// must test for empty.
std::string Parent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string Self() {
    char self[PATH_MAX];
    return realpath("/proc/self/exe", self) == nullptr ? std::string() : std::string(self);
}

// The item below the prefix one or two folders above the program's own.
std::string BelowPrefix(const std::string& relative) {
    const std::string self = Self();
    if (self.empty()) return {};
    std::string prefix = Parent(self);
    // With /opt/x/bin/lumaro the first round tries /opt/x; with /opt/x/libexec/vyx/agent it tries
    // /opt/x/libexec and the second round /opt/x.
    for (int up = 0; up < 2 && !prefix.empty(); ++up) {
        prefix = Parent(prefix);
        const std::string path = (prefix.empty() ? std::string() : prefix) + "/" + relative;
        struct stat st {};
        if (!prefix.empty() && stat(path.c_str(), &st) == 0) return path;
    }
    return {};
}

}  // namespace

std::string InstalledLibraryPath(const std::string& name) {
    return BelowPrefix(std::string(VYX_INSTALL_LIBDIR_NAME) + "/" + name);
}

std::string InstalledHelperPath(const std::string& name) {
    return BelowPrefix(std::string(VYX_INSTALL_LIBEXECDIR_NAME) + "/" + name);
}

std::string ExpectedHelperPath(const std::string& name) {
    const std::string self = Self();
    if (self.empty()) return {};
    const std::string folder = Parent(self);
    const std::string helpers = std::string("/") + VYX_INSTALL_LIBEXECDIR_NAME;
    // A helper in /opt/x/libexec/vyx loses that whole ending, giving /opt/x; a program in
    // /opt/x/bin goes up one folder.
    const bool isHelper = folder.size() >= helpers.size() &&
                          folder.compare(folder.size() - helpers.size(), helpers.size(), helpers) == 0;
    const std::string prefix = isHelper ? folder.substr(0, folder.size() - helpers.size()) : Parent(folder);
    return prefix + helpers + "/" + name;
}

bool RunningBelow(const std::string& folder) {
    char resolved[PATH_MAX];
    if (folder.empty() || realpath(folder.c_str(), resolved) == nullptr) return false;
    const std::string self = Self(), root = resolved;
    // The '/' after the root keeps /opt/xy/a from counting as below /opt/x.
    return self.size() > root.size() + 1 && self.compare(0, root.size(), root) == 0 && self[root.size()] == '/';
}

}  // namespace vyxplatform
