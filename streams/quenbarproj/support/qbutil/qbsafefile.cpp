/*
 * Reads a bounded file whole into memory, and replaces a file by writing a temporary sibling and
 * renaming it into place. Both functions close their descriptor on every path and report failure
 * through a bool and an optional text. The reader hands over its bytes once the end of file is
 * reached, so a failed read leaves the caller's string alone. The writer must finish writing,
 * flushing and closing before the rename, because the rename is what makes the new content
 * visible.
 */
#include "qbsafefile.h"

#include "vyxplatform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qbsafe {

bool ReadSmallFile(const std::string& path, size_t limit, std::string* bytes, std::string* why) {
    std::string reason;
    const int fd = vyxplatform::OpenRegularFile(path, &reason);
    if (fd < 0) {
        if (why) *why = reason;
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
        close(fd);
        if (why) *why = path + " is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    std::string out;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved first because close may overwrite it.
            const int error = errno;
            close(fd);
            if (why) *why = "cannot read " + path + ": " + std::strerror(error);
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read counts as too large.
        if (out.size() + size_t(n) > limit) {
            close(fd);
            if (why) *why = path + " is larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        out.append(chunk, size_t(n));
    }
    close(fd);
    if (bytes) *bytes = std::move(out);
    return true;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* why) {
    // A sibling name keeps both files on one filesystem, which rename needs in order to replace
    // the target in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat old {};
    const mode_t mode = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : 0644;
    // mkostemp creates the file readable by its owner alone, so the mode is set explicitly; fchmod
    // ignores the umask.
    bool ok = fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    // A write that returns 0 sets no errno, so EIO stands in when there is none.
    int error = ok ? 0 : (errno ? errno : EIO);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        if (why) *why = "cannot write " + path + ": " + std::strerror(error);
    }
    return ok;
}

}  // namespace qbsafe
