// What the bin's recovery copy needs beside the bin window: a lock on a
// file, held while its owner lives.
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
