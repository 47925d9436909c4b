// File search with Windows rules over the POSIX pattern matcher, and the
// folder walk.
#include "qbos.h"
#include "qbutil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <glob.h>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr uint64_t kEpochOffset = 116444736000000000ULL;  // 1601 to 1970 in 100 ns

// One running search. The paths are collected once by FindFirstFile, and next is the index of the
// first one not yet handed out. self holds the object's own address while the search is open,
// which Valid uses to recognise it.
struct FindFileHandle {
    FindFileHandle* self;
    char folder[QB_MAX_PATH];
    char name[QB_MAX_PATH];
    std::vector<std::string> paths;
    size_t next;
};

FindFileHandle* Valid(QBHANDLE h) {
    auto* f = static_cast<FindFileHandle*>(h);
    return f && h != QB_INVALID_HANDLE && f->self == f ? f : nullptr;
}

// Brackets in a name match themselves.
std::string EscapeBrackets(const std::string& pattern) {
    std::string out;
    for (char c : pattern) {
        // Without the backslash glob would read [1] as a character class, so clip[1]*.mov is
        // passed as clip\[1\]*.mov. The wildcards * and ? go through unchanged.
        if (c == '[' || c == ']') out += '\\';
        out += c;
    }
    return out;
}

// Adds to the list instead of replacing it, because FindFirstFile may run several patterns for one
// search. A pattern longer than 1023 characters, or one without matches, adds nothing.
void Match(const std::string& pattern, std::vector<std::string>& list) {
    if (pattern.size() > 1023) return;
    // Zeroed so that globfree is valid even when glob fails. Sorting is left to Sort, which orders
    // the merged list.
    glob_t g {};
    if (glob(EscapeBrackets(pattern).c_str(), GLOB_NOSORT, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; ++i) list.emplace_back(g.gl_pathv[i]);
    }
    globfree(&g);
}

// Puts "." first and ".." second, ahead of real names.
int Rank(const std::string& path) {
    const char* name = SplitPathName(path.c_str());
    if (std::strcmp(name, ".") == 0) return 0;
    if (std::strcmp(name, "..") == 0) return 1;
    return 2;
}

// Orders names without regard to case, after the rank. Two patterns can find the same path: for
// *a.* the file ba.ca matches both *a.* and *a, and the repeat is removed once it stands next to
// its twin.
void Sort(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        const int ra = Rank(a), rb = Rank(b);
        if (ra != rb) return ra < rb;
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Anything that is not a folder counts as a file here, devices included, whereas
// qbOSGetFileAttributes calls those invalid.
uint32_t Attributes(const struct stat& st) {
    const uint32_t ro = UTIL_IsReadOnlyBitsSet(&st) ? uint32_t(QB_ATTR_READONLY) : 0u;
    if (S_ISDIR(st.st_mode)) return QB_ATTR_DIRECTORY | ro;
    return ro ? ro : uint32_t(QB_ATTR_NORMAL);
}

}  // namespace

// Counts in steps of 100 ns from 1601, dropping any smaller remainder. One second and 500 ns after
// the 1970 epoch gives 116444736000000000 + 10000000 + 5 = 116444736010000005.
QBFILETIME FILEUnixTimeToFileTime(int64_t seconds, int64_t nanoseconds) {
    return uint64_t(seconds) * 10000000ULL + kEpochOffset + uint64_t(nanoseconds / 100);
}

// The reverse: 116444736010000005 leaves 10000005 after the offset, which is 1 second and 5 steps,
// or 500 ns.
int64_t FILEFileTimeToUnixTime(QBFILETIME ft, int64_t* nanoseconds) {
    const uint64_t since = ft - kEpochOffset;
    if (nanoseconds) *nanoseconds = int64_t(since % 10000000ULL) * 100;
    return int64_t(since / 10000000ULL);
}

// Builds the whole result list, then returns its first entry through data together with the
// handle. A caller therefore uses data before calling FindNextFile, and ends with FindClose. Any
// failure, no match included, gives QB_INVALID_HANDLE and errno -1.
QBHANDLE FindFirstFile(const char* pattern, FindFileData* data) {
    if (!pattern || !data) {
        errno = -1;
        return QB_INVALID_HANDLE;
    }
    char folder[QB_MAX_DIR], name[QB_MAX_FNAME], ext[QB_MAX_EXT];
    _splitpath(pattern, nullptr, folder, name, ext);
    if (!name[0] || std::strpbrk(folder, "*?")) {
        errno = -1;
        return QB_INVALID_HANDLE;
    }
    const std::string dir = folder, stem = name, extension = ext;
    // glob does not let a leading * match a name that starts with a dot, while Windows does. Such
    // patterns are run again with a dot in front: *.mov also tries .*.mov.
    const bool starName = stem[0] == '*';
    std::vector<std::string> list;
    // Under Windows rules *.* means every name, with or without a dot. Here the stem alone, *,
    // already covers that, so the pattern with its extension is not run.
    const bool allEntries = stem.back() == '*' && extension == ".*";
    if (!allEntries) {
        Match(dir + stem + extension, list);
        if (starName) Match(dir + "." + stem + extension, list);
    }
    // A ".*" extension also fits names without one, so clip.* finds clip.mov through the first
    // pattern and plain clip through this one.
    if (extension == ".*") {
        Match(dir + stem, list);
        if (starName) Match(dir + "." + stem, list);
    }
    if (list.empty()) {
        errno = -1;
        return QB_INVALID_HANDLE;
    }
    Sort(list);
    auto* h = new FindFileHandle{};
    h->self = h;
    std::snprintf(h->folder, sizeof h->folder, "%s", folder);
    std::snprintf(h->name, sizeof h->name, "%s%s", name, ext);
    h->paths = std::move(list);
    h->next = 0;
    // Fills data from the first entry that still exists. If all have vanished since the match, the
    // handle is released here, as the caller never receives it.
    if (!FindNextFile(h, data)) {
        FindClose(h);
        errno = -1;
        return QB_INVALID_HANDLE;
    }
    return h;
}

int FindNextFile(QBHANDLE search, FindFileData* data) {
    FindFileHandle* h = Valid(search);
    if (!h || !data) {
        errno = -1;
        return 0;
    }
    while (h->next < h->paths.size()) {
        const std::string& path = h->paths[h->next++];
        struct stat st {};
        // A link whose target is gone fails stat but passes lstat, and is reported as the link
        // itself. An entry that fails both was removed after the list was made and is skipped.
        if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) continue;
        data->dwFileAttributes = Attributes(st);
        // Filled from st_ctime, the time of the last status change. All three times are in whole
        // seconds.
        data->ftCreationTime = FILEUnixTimeToFileTime(st.st_ctime, 0);
        data->ftLastAccessTime = FILEUnixTimeToFileTime(st.st_atime, 0);
        data->ftLastWriteTime = FILEUnixTimeToFileTime(st.st_mtime, 0);
        // A size of 5368709120 bytes is stored as high 1 and low 1073741824.
        data->nFileSizeHigh = uint32_t(uint64_t(st.st_size) >> 32);
        data->nFileSizeLow = uint32_t(uint64_t(st.st_size));
        std::snprintf(data->cFileName, sizeof data->cFileName, "%s", SplitPathName(path.c_str()));
        data->cAlternateFileName[0] = '\0';
        return 1;
    }
    // The end of the list leaves errno alone, while a bad handle or null data sets it to -1.
    return 0;
}

int FindClose(QBHANDLE search) {
    FindFileHandle* h = Valid(search);
    if (!h) {
        errno = -1;
        return 0;
    }
    // Clears the mark that Valid checks before the object goes away.
    h->self = nullptr;
    delete h;
    return 1;
}

// Visits entries in sorted order and calls back for a folder before going into it. The first
// nonzero callback result stops the whole walk, nested levels included, and becomes the return
// value; 0 means the walk ran to its end, and -1 can also mean that a folder was missing.
int qbOSRecurseDirectory(const char* folder, QBRECURSE_CALLBACK callback, uint32_t flags, void* context) {
    if (!folder || !callback || !qbOSFileExists(folder)) return -1;
    std::string base = folder;
    if (base.empty() || base.back() != '/') base += '/';
    FindFileData data {};
    QBHANDLE search = FindFirstFile((base + "*.*").c_str(), &data);
    if (search == QB_INVALID_HANDLE) return 0;
    int result = 0;
    do {
        const char* name = data.cFileName;
        // In a do-while loop, continue goes to the condition, so FindNextFile still moves on.
        // Without this skip the walk would enter the same folder again, or climb to its parent.
        if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const std::string path = base + name;
        if (data.dwFileAttributes & QB_ATTR_DIRECTORY) {
            // The two flags are independent: subfolders can be entered without being reported, or
            // reported without being entered.
            if (flags & QB_RECURSE_FOLDERS) result = callback(path.c_str(), data.dwFileAttributes, context);
            if (!result && (flags & QB_RECURSE_SUBDIRS))
                result = qbOSRecurseDirectory(path.c_str(), callback, flags, context);
        } else {
            result = callback(path.c_str(), data.dwFileAttributes, context);
        }
    } while (!result && FindNextFile(search, &data));
    FindClose(search);
    return result;
}
