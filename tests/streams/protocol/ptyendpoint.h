// A byte endpoint over a terminal (the simulated VTR's pseudo-terminal), for
// driving the protocol modules without a card: writes go out whole, reads
// wait a little for each byte as a card's receiver does.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "streamsio.h"

class PtyEndpoint : public StreamsIo {
public:
  explicit PtyEndpoint(const std::string& path, int firstByteMs = 300, int nextByteMs = 50)
      : m_first(firstByteMs), m_next(nextByteMs) {
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (m_fd >= 0) {
      termios t{};
      if (tcgetattr(m_fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
      }
    }
  }
  ~PtyEndpoint() override {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Ok() const { return m_fd >= 0; }

  StreamsErr Write(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataBuffer")) return 3;
    const uint8_t* p = static_cast<const uint8_t*>(data.QueryPointer(2));
    const long long n = data.QueryInt64(3);
    long long done = 0;
    while (p && done < n) {
      ssize_t w = ::write(m_fd, p + done, size_t(n - done));
      if (w <= 0) break;
      done += w;
    }
    data.SetType(4, done);
    return done == n ? 0 : 5;
  }
  StreamsErr Read(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataBuffer")) return 3;
    uint8_t* p = static_cast<uint8_t*>(data.QueryPointer(2));
    const long long n = data.QueryInt64(3);
    long long done = 0;
    while (p && done < n) {
      pollfd pfd{m_fd, POLLIN, 0};
      if (::poll(&pfd, 1, done == 0 ? m_first : m_next) <= 0) break;
      ssize_t r = ::read(m_fd, p + done, size_t(n - done));
      if (r <= 0) break;
      done += r;
    }
    data.SetType(4, done);
    return 0;
  }

private:
  int m_fd = -1;
  int m_first, m_next;
};
