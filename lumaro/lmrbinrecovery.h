// What the bin's recovery copy needs beside the bin window: a lock on a
// file, held while its owner lives, and the removal of what a write that
// died left.
#pragma once

#include <QString>

class LmrFileLock {
public:
  enum class Outcome { Locked, Busy, Refused };
  LmrFileLock() = default;
  ~LmrFileLock() { release(); }
  LmrFileLock(const LmrFileLock&) = delete;
  LmrFileLock& operator=(const LmrFileLock&) = delete;
  LmrFileLock(LmrFileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  LmrFileLock& operator=(LmrFileLock&& other) noexcept;

  // Opens the lock file (made when missing) without following a link or
  // blocking, and takes its exclusive lock. Busy: another holds it. Refused,
  // with the reason in why: not a regular file of this user's, or not opened.
  Outcome lock(const QString& path, QString* why = nullptr);
  void release();
  bool held() const { return m_fd >= 0; }

private:
  int m_fd = -1;
};

namespace LMR {

// Removes from the copies' folder the temporary files of writes that died
// before their rename (".lastbin-recovery." and six letters or digits):
// only regular files of this user's that nobody holds, since a running
// Lumaro holds the one it writes.
void removeCopyTemporaries(const QString& folder);

}  // namespace LMR
