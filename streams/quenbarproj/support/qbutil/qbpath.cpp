// Windows-style file-name routines on "/" paths, numbered file names and
// the numbered backups of a file.
#include "qbutil.h"
#include "qbsafefile.h"
#include "vyxplatform.h"

#include <cerrno>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies at most room - 1 bytes and adds the terminator, cutting longer text: 10 characters into 8
// bytes keep the first 7. The room must be at least 1, or room - 1 wraps around. The source must
// not overlap the output, which is why callers build their result in a separate string first.
void CopyPart(char* out, size_t room, const char* from, size_t length) {
    if (!out) return;
    if (length >= room) length = room - 1;
    std::memcpy(out, from, length);
    out[length] = '\0';
}

// Something is at the path, a dangling link included.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool IsWildcard(char c) { return c == '*' || c == '?'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Puts a three-digit number before the extension: "/a/save.cfg" with 0 becomes "/a/save.000.cfg".
// The extension's own dot is skipped because the format supplies one, so a name without an
// extension ends in a dot, as in "save.000.".
std::string BackupName(const char* path, int number) {
    char folder[QB_MAX_DIR], name[QB_MAX_FNAME], ext[QB_MAX_EXT];
    _splitpath(path, nullptr, folder, name, ext);
    char out[QB_MAX_PATH * 2];
    std::snprintf(out, sizeof out, "%s%s.%03d.%s", folder, name, number, ext[0] == '.' ? ext + 1 : ext);
    return out;
}

}  // namespace

void _splitpath(const char* path, char* drive, char* folder, char* name, char* extension) {
    if (drive) drive[0] = '\0';
    if (folder) folder[0] = '\0';
    if (name) name[0] = '\0';
    if (extension) extension[0] = '\0';
    if (!path) return;
    const size_t length = strnlen(path, QB_MAX_PATH - 1);
    // An existing directory goes whole into the folder part, with or without a trailing slash, so
    // the result depends on what is on disk and not just on the text.
    if (qbOSFileIsDir(path)) {
        CopyPart(folder, QB_MAX_DIR, path, length);
        return;
    }
    size_t componentStart = 0;
    // Stops at index 1, so a slash at the very start does not count as a folder: "/x.txt" gives an
    // empty folder and the name "/x". For "/a/b.txt" the parts are "/a/", "b" and ".txt". Joining
    // the parts gives the path back as long as none was cut.
    for (size_t i = length; i-- > 1;) {
        if (path[i] == '/') {
            componentStart = i + 1;
            break;
        }
    }
    size_t lastSlash = 0;
    for (size_t i = length; i-- > 0;) {
        if (path[i] == '/') {
            lastSlash = i + 1;
            break;
        }
    }
    size_t extStart = length;
    // The search for a dot stays behind the last slash, so a dot in a folder's name is not taken
    // for an extension.
    for (size_t i = length; i-- > lastSlash;) {
        if (path[i] == '.') {
            // A dot at the very start of the path belongs to the name: ".profile" has no
            // extension.
            if (i > 0) extStart = i;
            break;
        }
    }
    if (extStart < componentStart) extStart = length;
    CopyPart(folder, QB_MAX_DIR, path, componentStart);
    CopyPart(name, QB_MAX_FNAME, path + componentStart, extStart - componentStart);
    CopyPart(extension, QB_MAX_EXT, path + extStart, length - extStart);
}

int _makepath(char* path, size_t size, const char* drive, const char* folder, const char* name,
              const char* extension) {
    if (!path || !size) return -1;
    // The path is built in a separate string, so the parts may point into the output buffer.
    std::string out = drive ? drive : "";
    if (folder) out += folder;
    // The separator is added once: "a" and "a/" give the same result. With no drive or folder none
    // is added, and the name stays relative.
    if (!out.empty() && out.back() != '/') out += '/';
    if (name) out += name;
    if (extension && *extension) {
        if (*extension != '.') out += '.';
        else if (!out.empty() && out.back() == '.') out.pop_back();
        out += extension;
    }
    CopyPart(path, size, out.data(), out.size());
    return out.size() < size ? 0 : -1;
}

char* _fullpath(char* destination, const char* path, size_t size) {
    if (!destination || !path || !size) return destination;
    std::string out;
    // Relative paths get the working directory in front; "." and ".." are not resolved. If getcwd
    // fails, the path is copied as given.
    if (path[0] != '/') {
        char cwd[QB_MAX_PATH];
        if (getcwd(cwd, sizeof cwd)) out = std::string(cwd) + "/";
    }
    out += path;
    CopyPart(destination, size, out.data(), out.size());
    return destination;
}

// Returns a pointer into the argument, just past the last '/' or ':'. A path that ends in a slash
// gives an empty string, not null.
const char* SplitPathName(const char* path) {
    if (!path) return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == ':') name = p + 1;
    return name;
}

// Looks for the last dot within the name, so "v1.2/clip" has none. The result then points at the
// terminator, and callers can append it without a check. A found extension includes its dot.
const char* SplitPathExt(const char* path) {
    if (!path) return nullptr;
    const char* name = SplitPathName(path);
    const char* dot = std::strrchr(name, '.');
    return dot ? dot : name + std::strlen(name);
}

// Gives the root with a trailing slash: "c:/x" yields "c:/" and "//srv/share/dir" yields
// "//srv/share/". Relative paths and those with a single leading slash have no root here and
// return null, leaving the buffer untouched.
char* SplitPathRoot(char* root, size_t size, const char* path) {
    if (!root || !path || !size) return nullptr;
    std::string out;
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') {
        out = std::string(1, path[0]) + ":/";
    } else if (path[0] == '/' && path[1] == '/') {
        const char* server = path + 2;
        const char* slash = std::strchr(server, '/');
        const std::string serverName = slash ? std::string(server, slash) : std::string(server);
        std::string share;
        if (slash) {
            const char* end = std::strchr(slash + 1, '/');
            share = end ? std::string(slash + 1, end) : std::string(slash + 1);
        }
        out = "//" + serverName + "/" + share + "/";
    } else {
        return nullptr;
    }
    CopyPart(root, size, out.data(), out.size());
    return root;
}

// Replaces backslashes in place; the length stays the same, so no size is needed.
char* FixPathName(char* path) {
    for (char* p = path; p && *p; ++p)
        if (*p == '\\') *p = '/';
    return path;
}

char* MergePath(char* path, size_t size, const char* name) {
    if (!path || !size || !name) return path;
    std::string out(path, strnlen(path, size - 1));
    // No slash is put after an empty path, an existing slash or a colon, so "c:" and "x" join to
    // "c:x".
    if (!out.empty() && out.back() != '/' && out.back() != ':') out += '/';
    out += name;
    CopyPart(path, size, out.data(), out.size());
    return path;
}

int ChangeFileExtension(char* path, size_t size, const char* extension) {
    if (!path || !extension || !size) return -1;
    char folder[QB_MAX_DIR], name[QB_MAX_FNAME], ext[QB_MAX_EXT];
    _splitpath(path, nullptr, folder, name, ext);
    // The name is cut at its first '*', so a search pattern turns into a plain name:
    // "/v/clip*.avi" with "wav" becomes "/v/clip.wav". An empty extension removes the old one.
    if (char* star = std::strchr(name, '*')) *star = '\0';
    if (char* star = std::strchr(ext, '*')) *star = '\0';
    std::string out = folder;
    out += name;
    if (*extension && *extension != '.') out += '.';
    out += extension;
    CopyPart(path, size, out.data(), out.size());
    return 0;
}

// Takes the text after the first dot, up to four characters or a ';', so "*.avi;*.mpg" gives
// "avi". Without a dot it returns -1 and leaves the buffer alone.
int ExtractFileExtension(const char* name, char* buffer) {
    if (!name || !buffer) return -1;
    const char* dot = std::strchr(name, '.');
    if (!dot) return -1;
    int n = 0;
    for (const char* p = dot + 1; n < 4 && *p && *p != ';'; ++p) buffer[n++] = *p;
    buffer[n] = '\0';
    return 0;
}

// The destination must hold a terminated prefix on entry, unless the width is 0, when the source
// simply replaces it. With "out" in the buffer, source "shot.tga", width 4 and number 7, the
// result is "out0007.tga".
int MakeNumberedFileName(const char* source, char* destination, size_t size, int width, uint32_t number) {
    if (!source || !destination || !size) return -1;
    if (width == 0) {
        CopyPart(destination, size, source, std::strlen(source));
        return 0;
    }
    const size_t used = strnlen(destination, size - 1);
    std::snprintf(destination + used, size - used, "%0*u%s", width, number, SplitPathExt(source));
    return 0;
}

int MakeDirStructure(const char* path) {
    if (!path) return 0;
    char folder[QB_MAX_DIR];
    _splitpath(path, nullptr, folder, nullptr, nullptr);
    std::string prefix;
    const char* p = folder;
    while (*p) {
        while (*p == '\\') ++p;
        const char* end = std::strchr(p, '\\');
        const std::string part = end ? std::string(p, end) : std::string(p);
        if (part.empty()) break;
        prefix += "\\" + part;
        if (!Exists(prefix)) qbOSMakeDir(prefix.c_str(), 0755);
        if (!end) break;
        p = end;
    }
    return 0;
}

int DumpFileBin(const char* path, const void* data, size_t size) {
    FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return -1;
    const size_t n = size ? std::fwrite(data, 1, size, f) : 0;
    // Buffered data may not reach the file until fclose, so a failed close counts as a failed
    // write. Here -1 means the file could not be opened and -2 that writing it failed.
    const bool closed = std::fclose(f) == 0;
    return n == size && closed ? 0 : -2;
}

// Splits a trailing number off the name: "shot0042.tga" leaves "shot", sets digits to 4 and
// returns 42. Without a number it also returns 0, and digits tells the two apart.
uint32_t GetBaseName(const char* path, char* name, int* digits) {
    char buffer[QB_MAX_FNAME];
    char* out = name ? name : buffer;
    _splitpath(path, nullptr, nullptr, out, nullptr);
    if (digits) *digits = 0;
    const int length = int(std::strlen(out));
    int start = length;
    bool wildcard = false;
    // Walks back over at most ten characters. Once a wildcard is met, a digit ends the run:
    // "shot12*" leaves "shot12". So a run that begins with a digit holds digits alone, which the
    // sum below relies on.
    for (int i = length - 1; i >= 0 && length - i <= 10; --i) {
        const char c = out[i];
        if (IsWildcard(c)) wildcard = true;
        else if (!IsDigit(c) || wildcard) break;
        start = i;
    }
    if (start == length) return 0;
    const char first = out[start];
    // Ten digits can exceed 32 bits, so the sum is kept in 64; the returned value is its low 32
    // bits.
    uint64_t value = 0;
    if (!IsWildcard(first)) {
        for (int i = start; i < length; ++i) value = value * 10 + uint64_t(out[i] - '0');
        if (digits) *digits = length - start;
    }
    out[start] = '\0';
    return IsWildcard(first) ? 0 : uint32_t(value);
}

// Counts the files that match a pattern. When lowest is given, it returns the count plus the
// lowest number, the next free number in a run without gaps: "shot*.tga" matching shot0003 and
// shot0004 gives 2 + 3 = 5. With no match it returns 0 and leaves lowest at 0xFFFFFFFF.
uint32_t FindFilesNumber(const char* pattern, uint32_t* lowest, int* digits) {
    if (!pattern) return 0;
    char patternName[QB_MAX_FNAME];
    _splitpath(pattern, nullptr, nullptr, patternName, nullptr);
    // The wildcard's position in the pattern is where the number starts in each found name.
    size_t position = std::strcspn(patternName, "*?");
    if (lowest) *lowest = 0xFFFFFFFFu;
    FindFileData data {};
    QBHANDLE search = FindFirstFile(pattern, &data);
    if (search == QB_INVALID_HANDLE) return 0;
    uint32_t count = 0;
    size_t firstLength = 0;
    bool first = true;
    do {
        char name[QB_MAX_FNAME];
        _splitpath(data.cFileName, nullptr, nullptr, name, nullptr);
        const size_t length = std::strlen(name);
        if (first) {
            firstLength = length;
            if (digits) GetBaseName(data.cFileName, nullptr, digits);
            first = false;
        }
        // Names whose length differs from the first match are left out of the count. In a do-while
        // loop, continue still evaluates the condition, so the search moves on.
        if (length != firstLength) continue;
        ++count;
        if (lowest && position < length) {
            const uint32_t number = uint32_t(std::strtoul(name + position, nullptr, 10));
            if (number < *lowest) *lowest = number;
        }
    } while (FindNextFile(search, &data));
    FindClose(search);
    return lowest ? count + *lowest : count;
}

// Probes for audio files named after the video and returns a code for the ones found, or 0 for
// none. The base buffer gets the common stem before probing, so it is filled even when nothing
// turns up.
uint32_t FindAudioForVideo(const char* video, const char* audioExtension, char* base, size_t baseSize) {
    if (!video || !audioExtension) return 0;
    char folder[QB_MAX_DIR], name[QB_MAX_FNAME];
    _splitpath(video, nullptr, folder, name, nullptr);
    size_t n = std::strlen(name);
    if (n && name[n - 1] == '*') name[--n] = '\0';
    const std::string B = std::string(folder) + name;
    const std::string D = folder;
    const std::string ext = (*audioExtension && *audioExtension != '.' ? "." : "") + std::string(audioExtension);
    if (base && baseSize) CopyPart(base, baseSize, B.data(), B.size());
    auto has = [&](const std::string& stem, const char* text) { return Exists(stem + text + ext); };

    // An audio file with exactly the video's name wins outright, and the others are not looked
    // for.
    if (has(B, "")) return 8;
    uint32_t result = 0;
    if (has(B, ".a1")) result |= 0x1;
    if (has(B, ".a2")) result |= 0x2;
    if (has(B, "a1")) result = 0x1000000;
    if (has(B, "a2")) result |= 0x2000000;
    if (!(result & 0x3) && has(B, ".aa")) return 4;
    if (has(B, "_1") && has(B, "_2")) result = 0x30;
    if (has(B, ".r")) result = 0x10000000;
    if (has(B, ".l")) result = 0x10000000;
    // Each of these files adds its own pair of bits, so they combine: .A12 and .A34 together add
    // 0xC0 | 0x300 = 0x3C0.
    if (has(B, ".A12")) result |= 0xC0;
    if (has(B, ".A34")) result |= 0x300;
    if (has(B, ".A56")) result |= 0xC00;
    if (has(B, ".A78")) result |= 0x3000;
    if (has(D, "audio12")) {
        // The stem changes to the bare folder when no file named after the video was found;
        // otherwise the caller keeps the video's stem.
        if (result == 0 && base && baseSize) CopyPart(base, baseSize, D.data(), D.size());
        result |= 0x30000;
    }
    if (has(D, "audio34")) result |= 0xC0000;
    if (has(D, "audio56")) result |= 0x300000;
    if (has(D, "audio78")) result |= 0xC00000;
    return result;
}

// ---- numbered backups ----

int MakeFileBackups(const char* path, int count) {
    if (!path) return -1;
    if (!Exists(path)) return 0;
    // Backup numbers have three digits, so the count is held within 1..999.
    const int n = count < 1 ? 1 : (count > 999 ? 999 : count);
    unlink(BackupName(path, n).c_str());
    bool renameFailed = false;
    // Moves the oldest first, so no backup is overwritten before it has moved on. With a count of
    // 3, .001 goes to .002, then .000 to .001, which frees .000 for the new copy.
    for (int k = n; k >= 2; --k) {
        const std::string from = BackupName(path, k - 2), to = BackupName(path, k - 1);
        if (!Exists(from)) continue;
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            renameFailed = true;
            qbOSCopyFile(from.c_str(), to.c_str(), 0);
        }
    }
    const std::string newest = BackupName(path, 0);
    if (renameFailed) {
        // ReplaceFile needs a rename in the same folder, which has just failed, so this path
        // writes into the backup file directly.
        DuplicateContents(path, newest.c_str());
    } else {
        // The copy replaces whatever is at the backup's name, never writes through it.
        std::string bytes;
        if (qbsafe::ReadSmallFile(path, qbsafe::kMaxSettingsBytes, &bytes, nullptr))
            qbsafe::ReplaceFile(newest, bytes, nullptr);
    }
    return 0;
}

int GetFileBackups(char* buffer, size_t size, int number) {
    if (!buffer) return -1;
    if (number > 999) number = 999;
    if (number < 0) number = 0;
    // The buffer holds the file's path on entry.
    const std::string name = BackupName(buffer, number);
    // The size is checked before the buffer is touched, so on -2 or -1 it still holds the original
    // path.
    if (name.size() >= size) return -2;
    if (!Exists(name)) return -1;
    CopyPart(buffer, size, name.data(), name.size());
    return 0;
}

int DuplicateContents(const char* from, const char* to) {
    std::string bytes;
    // The source is read whole before the target is opened, so a source that cannot be read leaves
    // the target as it was.
    if (!from || !to || !qbsafe::ReadSmallFile(from, qbsafe::kMaxSettingsBytes, &bytes, nullptr)) return -1;
    const int fd = vyxplatform::OpenRegularFileToWrite(to, O_WRONLY, nullptr);
    if (fd < 0) return -1;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        // write may accept part of the data, so the loop goes on from what was taken; a signal
        // just repeats the call.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    return close(fd) == 0 && ok ? 0 : -1;
}
