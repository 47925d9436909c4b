/*
 * Turns the suite's macOS paths and logical shared-memory names into Linux ones, and examines
 * files before they are loaded, read or written. Home folder and shared root are looked up at each
 * call, so a changed environment takes effect at once. Both path checks go through PathKept into
 * WalkTrusted, which examines the entries along the way and leaves one reason text. The open
 * functions work the other way round: they open without blocking, then judge the descriptor with
 * fstat. The one piece of state kept here is the notice sink, which OpenSettingsFile reaches
 * through TellNotice.
 */
#include "vyxplatform.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <vector>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyxplatform {
namespace {

// Matches whole path components: "/Library/Fonts" starts with "/Library" and leaves "/Fonts", but
// "/LibraryX" does not match. The rest is therefore empty or begins with '/', and can be appended
// to a folder as it is.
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
    // An empty HOME counts as unset.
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
    // Making or removing an entry in a folder takes both write and search permission, hence W_OK
    // and X_OK together.
    return stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(root.c_str(), W_OK | X_OK) == 0;
}

std::string MapFolder(const std::string& macPath) { return MapFolderWith(macPath, SharedRoot(), HomeFolder()); }

std::string MapFolderWith(const std::string& macPath, const std::string& sharedRoot, const std::string& home) {
    std::string rest;
    // The order of these tests matters, since the first match wins: "~" would also take both
    // "~/Library" folders, and "/Users/Shared" below would take its own Library/Preferences.
    if (StartsWith(macPath, "~/Library/Preferences", &rest)) return home + "/.config" + rest;
    if (StartsWith(macPath, "~/Library/Application Support", &rest)) return home + "/.local/share" + rest;
    if (StartsWith(macPath, "~", &rest)) return home + rest;
    if (StartsWith(macPath, "/Library", &rest)) return sharedRoot + rest;
    if (StartsWith(macPath, "/Users/Shared/Library/Preferences", &rest)) return sharedRoot + "/Preferences" + rest;
    // These keep their full name under the shared root, so /Applications/A becomes <shared
    // root>/Applications/A and no rest is asked for.
    for (const char* system : {"/Users/Shared", "/Applications", "/usr/libexec"})
        if (StartsWith(macPath, system, nullptr)) return sharedRoot + macPath;
    return macPath;
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    mode &= 01777;  // no set-user-ID or set-group-ID bits
    std::string partial;
    size_t pos = 0;
    // Makes one level per round: "/a/b" gives "/a", then, once no further slash is found, the
    // whole path. Folders made before a failure stay.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        // Linux keeps the sticky bit of mkdir's mode.
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    // EEXIST is also what mkdir reports when a plain file has the name, so only this last look
    // tells whether a folder is there.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SharedMemorySuffixFor(const std::string& home) {
    char buf[40];
    // The low 32 bits of the hash are printed as eight hex digits, as in ".1000.0123abcd".
    // Programs find each other's objects by this text, so a changed format or hash separates them
    // from programs still using the former one.
    snprintf(buf, sizeof buf, ".%u.%08llx", static_cast<unsigned>(getuid()), Fnv1a(home) & 0xffffffffULL);
    return buf;
}

std::string SharedMemorySuffix() { return SharedMemorySuffixFor(HomeFolder()); }

void RemoveSharedMemoryWithSuffix(const std::string& suffix) {
    // Every name ends in the empty suffix, so without this return all of the user's objects would
    // be removed.
    if (suffix.empty()) return;
    DIR* dir = opendir("/dev/shm");
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const size_t n = std::strlen(e->d_name);
        // Compares the tail of the entry name; the strict length test leaves alone an entry that
        // consists of the suffix only.
        if (n > suffix.size() && std::strcmp(e->d_name + n - suffix.size(), suffix.c_str()) == 0)
            shm_unlink((std::string("/") + e->d_name).c_str());
    }
    closedir(dir);
}

std::string SharedMemoryName(const std::string& logicalName) {
    std::string name = "/";
    // Logical names must differ in more than '/' against '_': "a/b" and "a_b" lead to the same
    // object.
    for (char c : logicalName) name += (c == '/') ? '_' : c;
    return name + SharedMemorySuffix();
}

namespace {

std::string Octal(unsigned mode) {
    char buf[8];
    snprintf(buf, sizeof buf, "%04o", mode & 07777);
    return buf;
}

// "uid N (login)", or "uid N" for a uid with no account.
std::string Owner(unsigned uid) {
    std::string text = "uid " + std::to_string(uid);
    struct passwd account {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    // An account entry that does not fit the buffer makes the call fail, and the text then stays
    // at the bare uid.
    if (getpwuid_r(static_cast<uid_t>(uid), &account, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        text += std::string(" (") + found->pw_name + ")";
    return text;
}

// Why others can change the folder's entry, or empty when they cannot.
// entry is the lstat of entryPath in folder.
std::string FolderRisk(const std::string& folder, const struct stat& dir, const std::string& entryPath,
                       const struct stat& entry, unsigned uid) {
    // The owner is tested before the mode bits because an owner can grant himself write permission
    // at any time.
    if (dir.st_uid != 0 && dir.st_uid != uid) return "the folder " + folder + " belongs to " + Owner(dir.st_uid);
    if ((dir.st_mode & (S_IWGRP | S_IWOTH)) == 0) return std::string();
    // In a sticky folder only an entry's owner (or the folder's) may rename
    // or remove it: the entry's owner is the one who could.
    if (dir.st_mode & S_ISVTX)
        return entry.st_uid == 0 || entry.st_uid == uid ? std::string()
                                                         : entryPath + " belongs to " + Owner(entry.st_uid);
    return std::string("the folder ") + folder + " is writable by " +
           ((dir.st_mode & S_IWOTH) ? "everyone" : "its group") + " (mode " + Octal(dir.st_mode) + ")";
}

// Walks path from "/" one name at a time; links are read and their targets
// walked in turn. folder is the real folder reached so far.
// settings: the last entry may be missing, and when there it is a regular
// file of the uid's own (writable by others or not: it holds no code).
bool WalkTrusted(std::string folder, const std::string& path, unsigned uid, int* links, std::string* why,
                 bool* isFile, bool settings = false) {
    // Empty names are dropped, so "/a//b" gives "a" and "b". An absolute path restarts at "/",
    // while a relative link target goes on from the folder that holds the link.
    std::vector<std::string> names;
    size_t at = 0;
    if (!path.empty() && path[0] == '/') folder = "/";
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const bool last = i + 1 == names.size();
        if (name == ".") continue;
        // Cutting the last name is right only because folder never contains a link: each one is
        // resolved before its name would be added. At "/" the walk stays there.
        if (name == "..") {
            const size_t cut = folder.rfind('/');
            folder = cut == 0 || cut == std::string::npos ? "/" : folder.substr(0, cut);
            continue;
        }
        struct stat dir {};
        if (lstat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
            *why = "cannot examine the folder " + folder + ": " + std::strerror(errno ? errno : ENOTDIR);
            return false;
        }
        const std::string entryPath = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat entry {};
        if (lstat(entryPath.c_str(), &entry) != 0) {
            if (settings && last && errno == ENOENT) {
                // The entry this user is about to make.
                struct stat own {};
                // The missing entry is judged as if the user already owned it. A sticky folder
                // such as /tmp then passes, whereas one that is group-writable without the sticky
                // bit is refused.
                own.st_uid = uid;
                const std::string risk = FolderRisk(folder, dir, entryPath, own, uid);
                if (!risk.empty()) *why = risk;
                *isFile = risk.empty();
                return risk.empty();
            }
            *why = "cannot examine " + entryPath + ": " + std::strerror(errno);
            return false;
        }
        // For settings the last entry must be the user's own even when it is a link, and root's is
        // refused too. For code, a file owned by root is accepted.
        if (settings && last && entry.st_uid != uid) {
            *why = entryPath + " belongs to " + Owner(entry.st_uid);
            return false;
        }
        const std::string risk = FolderRisk(folder, dir, entryPath, entry, uid);
        if (!risk.empty()) {
            *why = risk;
            return false;
        }
        // A link's own mode bits say nothing; who can replace it depends on its folder, which
        // FolderRisk has just judged.
        if (S_ISLNK(entry.st_mode)) {
            // The counter is shared by all the nested walks, so links that point at each other end
            // here at the 41st instead of recursing forever.
            if (++*links > 40) {
                *why = "too many links on the way to " + entryPath;
                return false;
            }
            // The buffer leaves room for one byte more than lstat reported. For a target of 10
            // characters up to 11 are read, and getting 11 means the link changed in between, so
            // it is refused. Links reporting size 0 get room for 255.
            std::vector<char> target(static_cast<size_t>(entry.st_size > 0 ? entry.st_size : 255) + 2);
            const ssize_t n = readlink(entryPath.c_str(), target.data(), target.size() - 1);
            if (n <= 0 || static_cast<size_t>(n) >= target.size() - 1) {
                *why = "cannot read the link " + entryPath;
                return false;
            }
            std::string rest(target.data(), static_cast<size_t>(n));
            // The names not yet walked are appended to the target, so the nested walk still knows
            // which entry is the last. For /a/link/c with a link to ../b it walks "../b/c" from
            // /a.
            for (size_t j = i + 1; j < names.size(); ++j) rest += "/" + names[j];
            return WalkTrusted(folder, rest, uid, links, why, isFile, settings);
        }
        if (last) {
            if (!S_ISREG(entry.st_mode)) {
                *why = entryPath + " is not a regular file";
                return false;
            }
            // Root's ownership is enough for code but not for settings.
            if ((entry.st_uid != 0 || settings) && entry.st_uid != uid) {
                *why = entryPath + " belongs to " + Owner(entry.st_uid);
                return false;
            }
            if (!settings && entry.st_mode & (S_IWGRP | S_IWOTH)) {
                *why = entryPath + " is writable by " + ((entry.st_mode & S_IWOTH) ? "everyone" : "its group") +
                       " (mode " + Octal(entry.st_mode) + ")";
                return false;
            }
            *isFile = true;
            return true;
        }
        if (!S_ISDIR(entry.st_mode)) {
            *why = entryPath + " is not a folder";
            return false;
        }
        folder = entryPath;
    }
    // The path ended on a folder (or "..").
    *why = path + " is not a regular file";
    return false;
}

// Walks an absolute path as WalkTrusted does; false with reason set otherwise.
bool PathKept(const std::string& path, unsigned uid, bool settings, std::string* reason) {
    // The walk starts at "/", so a relative path would be examined in the wrong place.
    if (path.empty() || path[0] != '/') {
        *reason = "the path is not absolute";
        return false;
    }
    bool isFile = false;
    int links = 0;
    return WalkTrusted("/", path, uid, &links, reason, &isFile, settings) && isFile;
}

// Atomic because one thread may set the sink while another is telling a notice.
std::atomic<NoticeSink> gNoticeSink{nullptr};

}  // namespace

bool CodeFileTrustedFor(const std::string& path, unsigned uid, std::string* why) {
    std::string reason;
    const bool ok = PathKept(path, uid, false, &reason);
    if (!ok && why) *why = "not loading " + path + ": " + reason;
    return ok;
}

bool CodeFileTrusted(const std::string& path, std::string* why) {
    // The effective uid counts, as it is the one the kernel checks when the file is opened.
    return CodeFileTrustedFor(path, static_cast<unsigned>(geteuid()), why);
}

void SetNoticeSink(NoticeSink sink) { gNoticeSink.store(sink); }

void TellNotice(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // The pointer is loaded once, so the test and the call see the same sink. A sink just replaced
    // may still get a call and must remain callable.
    if (NoticeSink sink = gNoticeSink.load()) sink(line);
}

bool SettingsFileKept(const std::string& path, std::string* why) {
    std::string reason;
    const bool ok = PathKept(path, static_cast<unsigned>(geteuid()), true, &reason);
    if (!ok && why) *why = reason;
    return ok;
}

int OpenRegularFile(const std::string& path, std::string* why) {
    // With O_NONBLOCK a FIFO without a writer opens at once instead of waiting, and O_NOCTTY keeps
    // a terminal from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // The descriptor is examined rather than the path, so what is judged is what will be read,
    // even if the name is given to another file meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (why) *why = path + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file");
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

namespace {

// Renames path to path.bad, or path.bad.N for the first N free, never over
// anything; the new name, or empty with errno set.
std::string MoveSettingsFileAside(const std::string& path) {
    // Starting at EEXIST lets the loop begin; after that it goes on only while the name tried was
    // taken. The names run from path.bad over path.bad.1 to path.bad.999.
    int error = EEXIST;
    for (int n = 0; n < 1000 && error == EEXIST; ++n) {
        const std::string aside = path + ".bad" + (n ? "." + std::to_string(n) : std::string());
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        error = errno;
        // Where the file system cannot rename without replacing, the link
        // fails when the name is taken.
        if ((error == EINVAL || error == ENOSYS || error == ENOTSUP) && link(path.c_str(), aside.c_str()) == 0) {
            // The old name goes only after the new one exists, so the file has a name at every
            // moment.
            unlink(path.c_str());
            return aside;
        }
        // From here the link's own error counts: EEXIST leads to the next name, anything else ends
        // the loop and reaches the caller.
        if (error == EINVAL || error == ENOSYS || error == ENOTSUP) error = errno;
    }
    errno = error;
    return std::string();
}

}  // namespace

int OpenSettingsFile(const std::string& path, long long limit) {
    struct stat st {};
    // Missing (a dangling link too): nothing to read.
    if (stat(path.c_str(), &st) != 0) return -1;
    const bool regular = S_ISREG(st.st_mode);
    // What is no regular file (a device, say) is not even opened.
    const int fd = regular ? OpenRegularFile(path, nullptr) : -1;
    // A regular file this user cannot open, the reader cannot read either.
    if (fd < 0 && regular) return -1;
    // The size is taken again from the open descriptor, since the file may have grown or been
    // replaced after the stat. A file of exactly limit bytes is still accepted.
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size <= limit) return fd;
    if (fd >= 0) close(fd);
    std::string line = "The settings file \"" + path + "\" " +
                       (fd < 0 ? "is not a regular file" : "is far larger than a settings file") +
                       " and was not read; the default settings are used.";
    // When path is a link, the link itself is renamed and its target stays where it is.
    const std::string aside = MoveSettingsFileAside(path);
    line += aside.empty() ? std::string(" It could not be kept aside: ") + std::strerror(errno) + "."
                          : " It was kept as \"" + aside + "\".";
    TellNotice(line);
    return -1;
}

void CheckQtSettingsFiles(const std::string& organization, const std::string& application) {
    // Far more than any settings file of the suite holds.
    const long long kLimit = 16ll << 20;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is passed over in favour of ~/.config.
    const std::string config = xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.config";
    for (const std::string& path : {config + "/" + organization + "/" + application + ".conf",
                                    config + "/" + organization + ".conf"}) {
        // Opened only for the effect of moving an unfit file aside; a fit one is closed unread.
        const int fd = OpenSettingsFile(path, kLimit);
        if (fd >= 0) close(fd);
    }
}

int OpenRegularFileToWrite(const std::string& path, int flags, std::string* why) {
    // O_TRUNC is not added here: emptying waits until the file is known to be regular. O_NOFOLLOW
    // concerns the last name only, and links in the folders before it are followed. The umask
    // narrows 0666 for a new file.
    const int fd = open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // Saved at once, because building the text may change errno.
        const int error = errno;
        if (why)
            *why = error == ELOOP    ? path + " is a symbolic link"
                   : error == EISDIR ? path + " is a folder"
                   : error == ENXIO  ? path + " is not a regular file"
                                     : path + ": " + std::strerror(error);
        errno = error;
        return -1;
    }
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    const int opened = fcntl(fd, F_GETFL);
    // The order of the tests matters: ftruncate comes last, so nothing is emptied before its type
    // is known and the descriptor is blocking again.
    if (!known || !S_ISREG(st.st_mode) || opened < 0 || fcntl(fd, F_SETFL, opened & ~O_NONBLOCK) != 0 ||
        ((flags & O_APPEND) == 0 && ftruncate(fd, 0) != 0)) {
        // No call has failed when the file is merely of the wrong kind, so EINVAL is supplied for
        // it.
        const int error = known && !S_ISREG(st.st_mode) ? EINVAL : errno;
        if (why)
            *why = known && !S_ISREG(st.st_mode) ? path + " is not a regular file" : path + ": " + std::strerror(error);
        close(fd);
        // Set after close, which may overwrite errno.
        errno = error;
        return -1;
    }
    return fd;
}

// On Linux a POSIX shared-memory object is a file in a tmpfs, so fstat gives its type, owner and
// mode. Mode 0600 passes and 0640 is refused. The descriptor stays open either way and remains the
// caller's to close.
bool SharedMemoryPrivate(int fd, const std::string& name, std::string* why) {
    struct stat st {};
    std::string reason;
    if (fstat(fd, &st) != 0)
        reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        reason = "it is not a shared-memory object";
    else if (st.st_uid != geteuid())
        reason = "it belongs to uid " + std::to_string(st.st_uid) + ", not to this user";
    else if (st.st_mode & 077)
        reason = "others may use it (mode " + Octal(st.st_mode) + ")";
    else
        return true;
    if (why) *why = "refusing the shared-memory object " + name + ": " + reason;
    return false;
}

}  // namespace vyxplatform

