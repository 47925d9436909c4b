/*
 * Carries reads and writes through short transfers and interrupted calls, and creates files that
 * appear at their final name already locked and filled. Creation picks a random temporary name,
 * takes the lock, writes the first bytes and then renames without replacing. The clean-up of
 * leftovers takes the same lock, so a temporary still held by its maker is left alone. Creation
 * reports through errno, which is why errors are saved before descriptors are closed.
 */
#include "streamsfilefd.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace streamsfile {

bool ReadAt(int fd, std::vector<uint8_t>& out, uint64_t at, size_t size) {
  out.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file: a range that runs past it fails, though out keeps its full
    // size.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* bytes, size_t n, off_t at) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (n > 0) {
    const ssize_t done = at < 0 ? ::write(fd, p, n) : ::pwrite(fd, p, n, at);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return false;
    // A write that takes nothing sets no errno of its own, and looping on it might never end.
    if (done == 0) {
      errno = EIO;
      return false;
    }
    p += done;
    n -= static_cast<size_t>(done);
    if (at >= 0) at += done;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only a refusal of the flag or of the call goes on to the link; EEXIST, for one, is returned at
  // once.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // The link fails when the name is taken; then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

namespace {

constexpr char kTempStart[] = ".tmp-", kTempEnd[] = ".new";

std::string TempName(const std::string& path, const std::string& kind) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 pick{std::random_device{}()};
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name += kTempStart;
  for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
  return name + kind + kTempEnd;
}

}  // namespace

int CreateLockedTemp(const std::string& path, const std::string& kind, mode_t mode, std::string& temp) {
  for (int tries = 0; tries < 100; ++tries) {
    temp = TempName(path, kind);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    // A start that took the new file for a leftover before it was locked
    // holds or removed it: another name is tried.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) continue;
    errno = error;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

int CreateLocked(const std::string& path, const std::string& kind, const void* bytes, size_t n, mode_t mode,
                 bool sync) {
  for (int tries = 0; tries < 100; ++tries) {
    std::string temp;
    const int fd = CreateLockedTemp(path, kind, mode, temp);
    if (fd < 0) return -1;
    int error = 0;
    if (!WriteAll(fd, bytes, n) || (sync && ::fdatasync(fd) != 0)) error = errno;
    if (error == 0) error = RenameNoReplace(temp, path);
    if (error == 0) return fd;
    ::unlink(temp.c_str());
    ::close(fd);
    // A clean-up can lock and remove the temporary between its open and its flock; the maker then
    // holds a nameless file and the rename gives ENOENT. While the folder exists another name is
    // tried; without it the error is final.
    if (error == ENOENT && ::access(FolderOf(path).c_str(), F_OK) == 0) continue;
    errno = error;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

bool IsCreationTemp(const std::string& name, const std::string& kind) {
  const size_t start = sizeof kTempStart - 1, end = sizeof kTempEnd - 1;
  // The length is checked first, so the compares and the loop below stay inside the name; with
  // kind ".mov" it is 5 + 6 + 4 + 4 = 19.
  if (name.size() != start + 6 + kind.size() + end || name.compare(0, start, kTempStart) != 0 ||
      name.compare(start + 6, kind.size(), kind) != 0 || name.compare(start + 6 + kind.size(), end, kTempEnd) != 0)
    return false;
  for (size_t i = start; i < start + 6; ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::string CreationTempPattern(const std::string& kind) { return std::string(kTempStart) + "??????" + kind + kTempEnd; }

bool RemoveCreationTemp(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO of that name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held {}, named {};
  bool removed = false;
  // The path is looked up again under the lock: device and inode must match the open file, or the
  // name now belongs to another file and stays.
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino)
    removed = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace streamsfile
