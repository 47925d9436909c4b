#include "vyxplatform.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyxplatform {
namespace {

bool StartsWith(const std::string& s, const std::string& prefix, std::string* rest) {
    if (s.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string tail = s.substr(prefix.size());
    if (!tail.empty() && tail[0] != '/') return false;
    if (rest) *rest = tail;
    return true;
}

// FNV-1a, enough to keep different HOMEs apart in shared-memory names.
unsigned long long Fnv1a(const std::string& s) {
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string SharedRoot() {
    if (const char* root = std::getenv(kSharedRootVariable); root && *root) return root;
    return DefaultSharedRoot();
}

std::string DefaultSharedRoot() { return "/var/lib/vyx"; }

bool SharedRootWritable() {
    const std::string root = SharedRoot();
    struct stat st {};
    return stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(root.c_str(), W_OK | X_OK) == 0;
}

std::string MapFolder(const std::string& macPath) { return MapFolderWith(macPath, SharedRoot(), HomeFolder()); }

std::string MapFolderWith(const std::string& macPath, const std::string& sharedRoot, const std::string& home) {
    std::string rest;
    if (StartsWith(macPath, "~/Library/Preferences", &rest)) return home + "/.config" + rest;
    if (StartsWith(macPath, "~/Library/Application Support", &rest)) return home + "/.local/share" + rest;
    if (StartsWith(macPath, "~", &rest)) return home + rest;
    if (StartsWith(macPath, "/Library", &rest)) return sharedRoot + rest;
    if (StartsWith(macPath, "/Users/Shared/Library/Preferences", &rest)) return sharedRoot + "/Preferences" + rest;
    for (const char* system : {"/Users/Shared", "/Applications", "/usr/libexec"})
        if (StartsWith(macPath, system, nullptr)) return sharedRoot + macPath;
    return macPath;
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    mode &= 0777;  // no set-user-ID, set-group-ID or sticky bits
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SharedMemorySuffixFor(const std::string& home) {
    char buf[40];
    snprintf(buf, sizeof buf, ".%u.%08llx", static_cast<unsigned>(getuid()), Fnv1a(home) & 0xffffffffULL);
    return buf;
}

std::string SharedMemorySuffix() { return SharedMemorySuffixFor(HomeFolder()); }

std::string SharedMemoryName(const std::string& logicalName) {
    std::string name = "/";
    for (char c : logicalName) name += (c == '/') ? '_' : c;
    return name + SharedMemorySuffix();
}

}  // namespace vyxplatform
