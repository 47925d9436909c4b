// An I/O endpoint on a real file for the file-module tests, answering the
// buffer and position records as the file endpoint does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamslib.h"

// Moves bytes between memory and a real file descriptor on behalf of buffer records. Read and
// Write both end in Move, which takes the address and length from the record and works at m_pos.
// The class keeps that position itself, because pread and pwrite leave the descriptor's own offset
// alone, and Set changes or reports the same m_pos.
class FileEndpoint : public StreamsLib {
public:
  FileEndpoint(const std::string& path, bool write) {
    SetId("StreamsIoTestFile");
    m_fd = ::open(path.c_str(), write ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY, 0644);
  }
  ~FileEndpoint() override {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Good() const { return m_fd >= 0; }

  StreamsErr Read(StreamsData& data) override { return Move(data, false); }
  StreamsErr Write(StreamsData& data) override { return Move(data, true); }
  StreamsErr Set(StreamsData& data) override {
    auto* c = dynamic_cast<StreamsDataControl*>(&data);
    if (c == nullptr) return 3;
    const long long v = c->QueryInt64(2);
    switch (c->QueryInt64(1)) {
      // A target below zero answers 5 and leaves m_pos alone: at 30, command 2 with -100 would
      // land on -70 and is refused.
      case 1: return v < 0 ? 5 : (m_pos = v, 0);
      case 2: return m_pos + v < 0 ? 5 : (m_pos += v, 0);
      case 4: c->SetType(2, m_pos); return 0;
      case 5: {
        struct stat st;
        if (fstat(m_fd, &st) != 0) return 5;
        c->SetType(2, static_cast<long long>(st.st_size));
        return 0;
      }
      default: return 5;
    }
  }

private:
  StreamsErr Move(StreamsData& data, bool write) {
    auto* b = dynamic_cast<StreamsDataBuffer*>(&data);
    if (b == nullptr || m_fd < 0) return 3;
    char* p = reinterpret_cast<char*>(static_cast<uintptr_t>(b->QueryInt64(2)));
    long long left = b->QueryInt64(3), at = m_pos;
    while (left > 0) {
      const ssize_t n = write ? ::pwrite(m_fd, p, static_cast<size_t>(left), at) : ::pread(m_fd, p, static_cast<size_t>(left), at);
      // pread gives 0 at the end of the file, so a read that crosses the end stops here instead of
      // looping.
      if (n <= 0) return 5;
      p += n, at += n, left -= n;
    }
    // Reached only once the whole span has moved; after a failure part way, m_pos and key 4 keep
    // their old values.
    b->SetType(4, at - m_pos);
    m_pos = at;
    return 0;
  }
  int m_fd;
  long long m_pos = 0;
};
