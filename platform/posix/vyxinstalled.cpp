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

std::string Parent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The item below the prefix one or two folders above the program's own.
std::string BelowPrefix(const std::string& relative) {
    char self[PATH_MAX];
    if (realpath("/proc/self/exe", self) == nullptr) return {};
    std::string prefix = Parent(self);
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

}  // namespace vyxplatform
