// File handles, path queries, fixed folders, libraries and system information.
#include "qbos.h"
#include "qberr.h"
#include "qbutil.h"
#include "vyxplatform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <dlfcn.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kErrorIoPending = 997;  // never reported
// Largest stdio buffer asked for on a read-only file; qbOSCreateFile halves it until setvbuf
// accepts a size.
constexpr size_t kReadBuffer = 512 * 1024;

// A QBHANDLE for a file is the FILE pointer itself, so the calls below turn it back here. Null and
// QB_INVALID_HANDLE both become nullptr, which gives callers one check for either kind of unusable
// handle.
FILE* Stream(QBHANDLE h) {
    if (!h || h == QB_INVALID_HANDLE) return nullptr;
    return static_cast<FILE*>(h);
}

int HandleNumber(QBHANDLE h) {
    FILE* f = Stream(h);
    return f ? fileno(f) : -1;
}

// Keeps stale or meaningless codes out of the log: zero, negative values such as the -1 some calls
// here put in errno, and the pending code.
bool Reportable(int err) { return err > 0 && err != kErrorIoPending; }

// The buffer must hold QB_MAX_PATH bytes. Longer text is cut to fit and still ends in a null.
void CopyOut(char* buffer, const std::string& text) {
    std::snprintf(buffer, QB_MAX_PATH, "%s", text.c_str());
}

// Moves the stream before a read or write. With a position block the transfer starts at its
// Offset, counted from the start of the file; without one it goes on from the current place.
bool SeekTo(FILE* f, QBOVERLAPPED* pos) {
    if (pos) return fseeko(f, static_cast<off_t>(pos->Offset), SEEK_SET) == 0;
    // Switching between reading and writing needs a positioning call.
    return fseeko(f, 0, SEEK_CUR) == 0;
}

std::string ConfigFolder(bool user) {
    return vyxplatform::MapFolder(user ? "~/Library/Application Support/Quenbar/"
                                       : "/Library/Application Support/Quenbar/");
}

// Tells each distinct reason for passing over the system folder once.
void TellFolderOnce(const std::string& line) {
    static std::mutex lock;
    // Only the latest line is kept, so a message that returns after a different one is told again.
    static std::string told;
    {
        // The lock covers just the comparison and the update. Printing happens after it is
        // released, so a slow log does not hold up other threads.
        std::lock_guard<std::mutex> guard(lock);
        if (told == line) return;
        told = line;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(qbOS): %s\n\r", line.c_str());
}

}  // namespace

// Maps the Windows-style open request onto fopen modes. The result is a FILE pointer that must go
// back through qbOSCloseFile, or QB_INVALID_HANDLE with errno telling why. The share value is only
// logged, and the flags likewise have no effect on how the file is opened.
QBHANDLE qbOSCreateFile(const char* path, uint32_t access, uint32_t share, void*, uint32_t creation,
                        uint32_t flags, QBHANDLE) {
    FILE* f = nullptr;
    if (path && *path) {
        // Creation values other than these two keep the contents of an existing file: "rb+" is
        // tried first because the "w" modes would empty it, and "wb+" follows only when that open
        // fails. For read access the creation value plays no part, so a missing file is a failure.
        const bool create = creation == QB_CREATE_NEW || creation == QB_CREATE_ALWAYS;
        if (access == QB_GENERIC_READ) {
            f = std::fopen(path, "rb");
            if (f) {
                // setvbuf has to come before any other operation on the stream. Sizes run 524288,
                // 262144 and so on down to 512; if none is accepted, the stream keeps its default
                // buffer.
                for (size_t size = kReadBuffer; size >= 512; size /= 2)
                    if (setvbuf(f, nullptr, _IOFBF, size) == 0) break;
            }
        } else if (access == QB_GENERIC_WRITE) {
            // "Create new" never replaces an existing file.
            if (creation == QB_CREATE_NEW) f = std::fopen(path, "wbx");
            else if (create) f = std::fopen(path, "wb");
            else if (!(f = std::fopen(path, "rb+"))) f = std::fopen(path, "wb+");
        } else {
            // Any access value other than exactly read or exactly write lands here, read and write
            // combined included, and gets a stream open both ways.
            if (creation == QB_CREATE_NEW) f = std::fopen(path, "wb+x");
            else if (create) f = std::fopen(path, "wb+");
            else if (!(f = std::fopen(path, "rb+"))) f = std::fopen(path, "wb+");
        }
    } else {
        errno = ENOENT;
    }
    if (!f) {
        // Saved before logging, since ErrOut may change errno, and put back afterwards so that
        // qbOSGetLastError still gives the reason for the failed open.
        const int err = errno;
        ErrOut("qbOSCreateFile(%s,0x%08X,0x%08X,0x%08X,0x%08X)-FAIL=0x%08X(%d) ", path ? path : "", access,
               share, creation, flags, err, err);
        errno = err;
        return QB_INVALID_HANDLE;
    }
    return f;
}

// Returns 1 for a full read, and also for a short one if the caller passed count to learn how much
// arrived. With 300 bytes left and 1000 asked, count becomes 300 and the result is 1; the next
// call finds the end of the file and gives count 0 and result 0. Without count, a short read gives
// 0.
int qbOSReadFile(QBHANDLE h, void* buffer, uint32_t length, uint32_t* count, QBOVERLAPPED* pos) {
    FILE* f = Stream(h);
    if (!f || length == 0xFFFFFFFFu) {
        ErrOut("qbOSReadFile(INVALID_HANDLE_VALUE) ");
        if (count) *count = 0;
        return 0;
    }
    if (count) *count = 0;
    if (length == 0) return 1;
    if (!buffer || !SeekTo(f, pos)) return 0;
    // Drops an end-of-file or error mark left by an earlier call, so that the ferror test below
    // speaks for this read alone.
    clearerr(f);
    const size_t n = std::fread(buffer, 1, length, f);
    if (n == length) {
        if (count) *count = uint32_t(n);
        return 1;
    }
    const int err = errno;
    // A short read at the end of the file is ordinary and may leave an old errno behind, so only a
    // real stream error is logged.
    if (std::ferror(f) && Reportable(err))
        ErrOut("qbOSReadFile(%d %d)-FAIL=0x%08X(%d) ", HandleNumber(h), int(length), err, err);
    if (count && n > 0) {
        *count = uint32_t(n);
        return 1;
    }
    return 0;
}

// Follows the same rules as qbOSReadFile: zero bytes succeed at once, and a partial transfer
// counts as success only when count can report it.
int qbOSWriteFile(QBHANDLE h, const void* buffer, uint32_t length, uint32_t* count, QBOVERLAPPED* pos) {
    FILE* f = Stream(h);
    if (!f || length == 0xFFFFFFFFu) {
        ErrOut("qbOSWriteFile(INVALID_HANDLE_VALUE) ");
        if (count) *count = 0;
        return 0;
    }
    if (count) *count = 0;
    if (length == 0) return 1;
    if (!buffer || !SeekTo(f, pos)) return 0;
    // The bytes may still sit in the stdio buffer when this returns, so a full disk can show up
    // only later, in qbOSFlushFileBuffers, qbOSSetEndOfFile or qbOSCloseFile.
    const size_t n = std::fwrite(buffer, 1, length, f);
    if (count) *count = uint32_t(n);
    if (n == length) return 1;
    const int err = errno;
    if (Reportable(err)) {
        char text[256];
        std::snprintf(text, sizeof text, "qbOSWriteFile(%d %d)-FAIL=0x%08X(%d) ", HandleNumber(h), int(length),
                      err, err);
        ErrFmtOut(QBERR_ERROR, nullptr, 0, "ERROR(qbFile): %s\n\r", text);
    }
    return count && n > 0 ? 1 : 0;
}

// Moves to an absolute offset and returns the position reached, or -1 for a bad handle or a failed
// seek.
int64_t qbOSSeek(QBHANDLE h, int64_t offset) {
    FILE* f = Stream(h);
    if (!f || fseeko(f, off_t(offset), SEEK_SET) != 0) return -1;
    return ftello(f);
}

int64_t qbOSTell(QBHANDLE h) {
    FILE* f = Stream(h);
    return f ? int64_t(ftello(f)) : -1;
}

namespace {
// Shared by both file pointer calls. Method 1 counts from the current position, 2 from the end,
// and anything else from the start. The new position is stored only after the seek succeeds.
bool SeekMethod(FILE* f, int64_t offset, uint32_t method, int64_t* result) {
    int whence = SEEK_SET;
    if (method == 1) whence = SEEK_CUR;
    if (method == 2) whence = SEEK_END;
    if (fseeko(f, off_t(offset), whence) != 0) return false;
    *result = ftello(f);
    return *result >= 0;
}
}  // namespace

// Splits a 64-bit position into two 32-bit halves. The low half is returned and the high half goes
// to *high if given; position 4294967301 comes back as 5 with *high = 1. On failure the result is
// 0xFFFFFFFF and *high is -1.
uint32_t qbOSSetFilePointer(QBHANDLE h, int32_t offset, int32_t* high, uint32_t method) {
    FILE* f = Stream(h);
    if (method > 2) method = 0;
    // From the start of the file the low half is unsigned, so the bits of -1 mean 4294967295. For
    // the other methods it keeps its sign, so -10 without a high half steps back ten bytes.
    int64_t off = method == 0 ? int64_t(uint32_t(offset)) : int64_t(offset);
    if (high) off += int64_t(uint64_t(uint32_t(*high)) << 32);
    int64_t position = 0;
    if (!f || !SeekMethod(f, off, method, &position)) {
        if (high) *high = -1;
        return 0xFFFFFFFFu;
    }
    if (high) *high = int32_t(uint64_t(position) >> 32);
    return uint32_t(uint64_t(position));
}

// Takes the offset whole, so no halves need joining. An unknown method counts from the start, as
// in qbOSSetFilePointer, and *newPosition is -1 on failure.
int qbOSSetFilePointerEx(QBHANDLE h, int64_t offset, int64_t* newPosition, uint32_t method) {
    FILE* f = Stream(h);
    if (method > 2) method = 0;
    int64_t position = -1;
    const bool ok = f && SeekMethod(f, offset, method, &position);
    if (newPosition) *newPosition = ok ? position : -1;
    return ok ? 1 : 0;
}

// Reports 0 in both halves when the size cannot be found, so a caller that must tell an empty file
// from a failure should use qbOSGetFileSizeEx.
uint32_t qbOSGetFileSize(QBHANDLE h, uint32_t* high) {
    int64_t size = 0;
    if (!qbOSGetFileSizeEx(h, &size)) size = 0;
    if (high) *high = uint32_t(uint64_t(size) >> 32);
    return uint32_t(uint64_t(size));
}

// Measures by seeking to the end and back, which also counts bytes written through this handle but
// not yet flushed. The old position is noted first so that the caller's next read or write goes on
// where it was.
int qbOSGetFileSizeEx(QBHANDLE h, int64_t* size) {
    FILE* f = Stream(h);
    if (!f || !size) return 0;
    const off_t here = ftello(f);
    if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return 0;
    *size = ftello(f);
    fseeko(f, here, SEEK_SET);
    return 1;
}

// Cuts or extends the file to the current position. The flush must come before ftruncate: bytes
// still in the buffer would otherwise be written after the cut and could make the file longer
// again.
int qbOSSetEndOfFile(QBHANDLE h) {
    FILE* f = Stream(h);
    if (!f) return 0;
    const off_t here = ftello(f);
    if (std::fflush(f) == 0 && here >= 0 && ftruncate(fileno(f), here) == 0) return 1;
    const int err = errno;
    if (Reportable(err)) ErrOut("qbOSSetEndOfFile(%d)-FAIL=0x%08X(%d) ", HandleNumber(h), err, err);
    return 0;
}

// Two stages are needed: fflush hands the stdio buffer to the system, then fsync asks the system
// to send its own cached data to the device.
int qbOSFlushFileBuffers(QBHANDLE h) {
    FILE* f = Stream(h);
    if (!f || std::fflush(f) != 0) return 0;
    return fsync(fileno(f)) == 0 ? 1 : 0;
}

int qbOSCloseFile(QBHANDLE h) {
    FILE* f = Stream(h);
    if (!f) return 0;
    // The number is only for the message, and has to be read now because the stream may not be
    // used once fclose has been called, even if that fails.
    const int number = fileno(f);
    if (std::fclose(f) == 0) return 1;
    const int err = errno;
    if (Reportable(err)) ErrOut("qbOSCloseFile(%d)-FAIL=0x%08X(%d) ", number, err, err);
    return 0;
}

// Reads and writes here finish before they return, so an operation with a position block is
// complete by the time anyone asks.
int qbOSHasOverlappedIoCompleted(QBOVERLAPPED*) { return 1; }
int qbOSGetOverlappedResult(QBHANDLE, QBOVERLAPPED*, uint32_t*, int) { return 1; }
// The last error is simply errno, which is kept per thread. Read it right after the failing call,
// before another library call replaces it.
int qbOSGetLastError() { return errno; }
int qbOSSetLastError(int code) {
    errno = code;
    return code;
}
int qbOSGetFilenameFromHandle(QBHANDLE, char*) { return 0; }
int qbOSGetDriveType(const char*) { return 0; }
// Gives the same version for any path, without looking at the file.
int qbOSGetFileVersion(const char*, uint32_t* version) {
    if (version) *version = 0x01000000u;
    return 1;
}

// ---- files and folders by path ----

int qbOSFileExists(const char* path) {
    // True for anything stat can reach, folders included, which is why qbOSRecurseDirectory can
    // use it on its starting folder.
    if (!path || !*path) return 0;
    char copy[QB_MAX_PATH];
    std::snprintf(copy, sizeof copy, "%s", path);
    // A numbered part of a split MXF file (clip.mxf-001) stands for clip.mxf.
    const char* ext = SplitPathExt(copy);
    // The extension pointer lies inside copy, so the difference gives its offset. For clip.mxf-001
    // the extension starts at 4, the null goes to index 8, over the hyphen, and clip.mxf is what
    // gets looked up.
    if (*ext && strncasecmp(ext, ".mxf-", 5) == 0) copy[(ext - copy) + 4] = '\0';
    struct stat st {};
    return stat(copy, &st) == 0 ? 1 : 0;
}

int qbOSFileIsDir(const char* path) {
    struct stat st {};
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

// Asks whether nobody has write permission, whoever is calling. UTIL_IsReadOnlyBitsSet asks the
// narrower question for the current user.
int qbOSFileIsReadOnly(const char* path) {
    struct stat st {};
    if (!path || stat(path, &st) != 0) return 0;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? 1 : 0;
}

// Returns 1 only when the mode was really changed; a file already in the wanted state gives 0,
// like a failure. Setting turns 0644 into 0444, and clearing turns 0444 into 0666, since all three
// write bits are added. Masking with 07777 carries over the set-id and sticky bits.
int qbOSSetFileReadOnly(const char* path, int readOnly) {
    struct stat st {};
    if (!path || stat(path, &st) != 0) return 0;
    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    const bool isReadOnly = (st.st_mode & writeBits) == 0;
    if (readOnly) {
        if (isReadOnly) return 0;
        return chmod(path, (st.st_mode & 07777) & ~writeBits) == 0 ? 1 : 0;
    }
    if (!isReadOnly) return 0;
    return chmod(path, (st.st_mode & 07777) | writeBits) == 0 ? 1 : 0;
}

// Judges the bits of one class only, the first that fits: owner, group, then others. A 0644 file
// owned by another user and group counts as read-only here, although qbOSFileIsReadOnly says it is
// not. A file the class cannot read at all is not called read-only.
int UTIL_IsReadOnlyBitsSet(const struct stat* st) {
    if (!st) return 0;
    mode_t r = S_IROTH, w = S_IWOTH;
    if (st->st_uid == geteuid()) r = S_IRUSR, w = S_IWUSR;
    else if (st->st_gid == getegid()) r = S_IRGRP, w = S_IWGRP;
    return (st->st_mode & r) && !(st->st_mode & w) ? 1 : 0;
}

// Folders are left out because their execute bit means permission to enter, not to run.
int UTIL_IsExecuteBitsSet(const struct stat* st) {
    if (!st || S_ISDIR(st->st_mode)) return 0;
    mode_t x = S_IXOTH;
    if (st->st_uid == geteuid()) x = S_IXUSR;
    else if (st->st_gid == getegid()) x = S_IXGRP;
    return (st->st_mode & x) ? 1 : 0;
}

// A path that stat cannot reach gives 0 with errno as stat left it. QB_ATTR_INVALID with errno -1
// is for a null path and for things that are neither file nor folder, such as devices. A plain
// file has either the read-only or the normal attribute, not both.
uint32_t qbOSGetFileAttributes(const char* path) {
    if (!path) {
        errno = -1;
        return QB_ATTR_INVALID;
    }
    struct stat st {};
    if (stat(path, &st) != 0) return 0;
    const uint32_t ro = UTIL_IsReadOnlyBitsSet(&st) ? uint32_t(QB_ATTR_READONLY) : 0u;
    if (S_ISDIR(st.st_mode)) return QB_ATTR_DIRECTORY | ro;
    if (S_ISREG(st.st_mode)) return ro ? ro : uint32_t(QB_ATTR_NORMAL);
    errno = -1;
    return QB_ATTR_INVALID;
}

int64_t qbOSFileTimeModified(const char* path) {
    struct stat st {};
    return path && stat(path, &st) == 0 ? int64_t(st.st_mtime) : 0;
}

int64_t qbOSFileTimeAccessed(const char* path) {
    struct stat st {};
    return path && stat(path, &st) == 0 ? int64_t(st.st_atime) : 0;
}

int qbOSFileIsHidden(const char*) { return 0; }
int qbOSFileIsSystem(const char*) { return 0; }

int qbOSDeleteFile(const char* path) { return path && unlink(path) == 0 ? 1 : 0; }

// From here on the folder calls use 0 for success and -1 for failure, unlike qbOSDeleteFile and
// the attribute calls, which return 1 for success.
int qbOSRenameFile(const char* from, const char* to) {
    return from && to && std::rename(from, to) == 0 ? 0 : -1;
}

// Mode 0 stands for 0755. The process umask still removes bits from either value.
int qbOSMakeDir(const char* path, unsigned mode) {
    if (!path) return -1;
    return mkdir(path, mode ? (mode & 0777) : 0755) == 0 ? 0 : -1;
}

int qbOSChangeDir(const char* path) {
    if (!path || !*path) return -1;
    return chdir(path) == 0 ? 0 : -1;
}

int qbOSGetCWD(char* buffer) {
    if (!buffer) return -1;
    if (!getcwd(buffer, QB_MAX_PATH)) buffer[0] = '\0';
    return buffer[0] ? 0 : -1;
}

// The result is 0 in every case; a failure, such as a buffer too small for the path, shows only as
// an empty string.
int qbOSGetCurrentDirectory(uint32_t size, char* buffer) {
    if (buffer && size && !getcwd(buffer, size)) buffer[0] = '\0';
    return 0;
}

// ---- fixed folders ----

int qbOSGetAppDir(char* buffer) {
    if (!buffer) return -1;
    CopyOut(buffer, vyxplatform::MapFolder("/Library/Frameworks/QuenbarDDR.framework/Libraries/"));
    return 0;
}

int qbOSGetHomeDir(char* buffer) {
    if (!buffer) return -1;
    std::string home;
    // HOME takes precedence when it is set and not empty; the password database is the fallback,
    // for instance for a process started without that variable.
    if (const char* env = std::getenv("HOME"); env && *env) home = env;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    buffer[0] = '\0';
    if (home.empty()) return -1;
    char folder[QB_MAX_DIR];
    _splitpath(home.c_str(), nullptr, folder, nullptr, nullptr);
    _makepath(buffer, QB_MAX_PATH, nullptr, folder, nullptr, nullptr);
    return buffer[0] ? 0 : -1;
}

// Prefers the shared folder unless user is nonzero, and falls back to the user's own. The buffer
// is filled even when the result is -1, which means the user's folder could not be made. The
// serial port code keeps its links in the folder chosen here.
int qbOSGetConfigDir(char* buffer, int user) {
    if (!buffer) return -1;
    const std::string folder = ConfigFolder(true);
    if (!user) {
        const std::string system = ConfigFolder(false);
        // The shared root itself belongs to the installation; only the
        // folders below it are made here, sticky, so that nobody renames
        // or removes what another made.
        if (qbOSFileIsDir(system.c_str()) ||
            (vyxplatform::SharedRootWritable() && vyxplatform::MakeFolders(system, 01775))) {
            // Settings in a folder others can change could be swapped for
            // anything: the user's own folder is taken instead.
            std::string why;
            if (vyxplatform::SettingsFileKept(system + "config.xml", &why)) {
                CopyOut(buffer, system);
                return 0;
            }
            TellFolderOnce("qbOSGetConfigDir: settings kept in " + folder + ", not in " + system + ": " + why);
        }
    }
    CopyOut(buffer, folder);
    if (qbOSFileIsDir(folder.c_str())) return 0;
    return vyxplatform::MakeFolders(folder, 0775) ? 0 : -1;
}

// ---- dynamic libraries ----

void* qbOSLoadLibrary(const char* path, int mode) {
    // Tries the places in order and returns the first library that loads. A relative path with a
    // slash, say sub/x.dylib, is tried under the working directory and then under the framework's
    // Libraries folder; an absolute path is tried only as given. Mode 0 means RTLD_NOW, so
    // unresolved symbols fail here rather than at first use.
    if (!path || !*path) return nullptr;
    if (mode == 0) mode = RTLD_NOW;
    // A bare name is first looked for where the system keeps its libraries.
    if (!std::strchr(path, '/'))
        if (void* lib = dlopen(path, mode)) return lib;
    std::vector<std::string> candidates;
    if (path[0] == '/') {
        candidates.push_back(path);
    } else {
        char cwd[QB_MAX_PATH];
        if (std::strchr(path, '/') && getcwd(cwd, sizeof cwd)) candidates.push_back(std::string(cwd) + "/" + path);
        candidates.push_back(vyxplatform::MapFolder("/Library/frameworks/QuenbarDDR.framework/Libraries") + "/" +
                             path);
    }
    std::string failure;
    for (const std::string& file : candidates) {
        struct stat st;
        // Missing candidates are skipped quietly, so failure is set only by a file that was found
        // but refused or did not load.
        if (stat(file.c_str(), &st) != 0) continue;
        // The library runs with the user's rights: one that others could
        // write or swap is not loaded.
        std::string why;
        if (!vyxplatform::CodeFileTrusted(file, &why)) {
            vyxplatform::TellNotice(why);
            failure = why;
            continue;
        }
        if (void* lib = dlopen(file.c_str(), mode)) return lib;
        const char* error = dlerror();
        failure = error ? error : "cannot load " + file;
        std::fprintf(stderr, "qbOSLoadLibrary(%s) %s\n", path, failure.c_str());
    }
    // Nothing was found in any candidate place, so no message has been given yet. For a bare name
    // dlerror can still hold the text of the first dlopen attempt.
    if (failure.empty()) {
        const char* error = dlerror();
        std::fprintf(stderr, "qbOSLoadLibrary(%s) %s\n", path, error ? error : "not found");
    }
    return nullptr;
}

void* qbOSGetProcAddress(void* library, const char* name) {
    void* symbol = library && name ? dlsym(library, name) : nullptr;
    if (!symbol) {
        // dlerror hands out its message once and then clears it, so it is read a single time and
        // kept.
        const char* why = dlerror();
        std::fprintf(stderr, "qbOSGetProcAddress(FAILED=0x%X - '%s') \n", unsigned(errno), why ? why : "");
    }
    return symbol;
}

// Passes on dlclose's convention, 0 for success, so the result reads the other way round from most
// of the file calls above.
int qbOSFreeLibrary(void* library) { return library ? dlclose(library) : -1; }

// ---- system information ----

int qbOSGetNumCpu() { return 2; }
// A fixed figure, like its neighbours; nothing is measured, so do not size buffers or thread pools
// by it.
int qbOSGetMemSize() { return 2048; }
int qbOSGetCpuSpeed() { return 2400; }

// Fills in the current working directory, so the answer changes after qbOSChangeDir. The buffer
// needs QB_MAX_PATH bytes.
int qbOSGetProgramPath(char* buffer) {
    if (buffer) qbOSGetCWD(buffer);
    return 0;
}

// The buffer must hold at least 128 bytes. gethostname need not end a cut name with a null, hence
// the one written at index 127.
int qbOSGetComputerName(char* buffer) {
    if (!buffer) return -1;
    if (gethostname(buffer, 128) != 0) buffer[0] = '\0';
    buffer[127] = '\0';
    return 0;
}

// Any output may be null and is then skipped. The C library counts years from 1900 and months from
// 0, so 124 and 0 become 2024 and 1. In dayOfWeek, 0 is Sunday.
int qbOSGetLocalTime(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour, uint16_t* minute,
                     uint16_t* second, uint16_t* millisecond, uint16_t* dayOfWeek) {
    const time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    if (year) *year = uint16_t(t.tm_year + 1900);
    if (month) *month = uint16_t(t.tm_mon + 1);
    if (day) *day = uint16_t(t.tm_mday);
    if (hour) *hour = uint16_t(t.tm_hour);
    if (minute) *minute = uint16_t(t.tm_min);
    if (second) *second = uint16_t(t.tm_sec);
    if (millisecond) {
        timeval tv {};
        gettimeofday(&tv, nullptr);
        *millisecond = uint16_t(tv.tv_usec / 1000);
    }
    if (dayOfWeek) *dayOfWeek = uint16_t(t.tm_wday);
    return 0;
}

int qbOsStackTrace() { return 0; }
