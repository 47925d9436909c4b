// Arbitrary bytes as a device server's answer to each remote-access call of
// the SDK. Byte 0 picks the call, byte 1 the protocol version; the rest is
// what the server sends back once the query is in. The server's end is a
// socket pair, so nothing leaves the process.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "zkr4nubaccess.h"

namespace {

// Waits for the query, then answers with the bytes and ends its side.
void Serve(int fd, const uint8_t* reply, size_t size) {
  uint8_t query[8192];
  if (recv(fd, query, sizeof query, 0) > 0) {
    size_t sent = 0;
    while (sent < size) {
      const ssize_t n = send(fd, reply + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  shutdown(fd, SHUT_WR);
}

void Call(int fd, uint8_t which, uint32_t version) {
  const int32_t handle = 1;
  switch (which % 11) {
    case 0: {
      int32_t h = 0;
      uint32_t v = 0;
      ZKR4OpenRemoteCard(fd, 0, 0, &h, &v);
      break;
    }
    case 1: {
      uint32_t value = 0;
      ZKR4ReadRegisterRemote(fd, handle, version, 50, &value, 0xFFFFFFFF, 0);
      break;
    }
    case 2: ZKR4WriteRegisterRemote(fd, handle, version, 50, 7, 0xFFFFFFFF, 0); break;
    case 3: {
      ZKR4ReadWriteRegisterSingle registers[16] = {};
      for (uint32_t i = 0; i < 16; ++i) registers[i].registerNumber = 50 + i, registers[i].registerMask = 0xFFFFFFFF;
      uint32_t failed = 0;
      ZKR4ReadRegisterMultiRemote(fd, handle, version, 1 + which / 11 % 16, &failed, registers);
      break;
    }
    case 4:
    case 5: {
      AUTOCIRCULATE_DATA command{};
      AUTOCIRCULATE_STATUS_STRUCT status{};
      command.eCommand = which % 11 == 4 ? eGetAutoCirc : AUTO_CIRC_COMMAND(3);
      if (which % 11 == 4) command.pointer1 = &status;
      ZKR4AutoCirculateRemote(fd, handle, version, command);
      break;
    }
    case 6: ZKR4WaitForInterruptRemote(fd, handle, version, INTERRUPT_ENUMS(0), 0); break;
    case 7: {
      BITFILE_INFO_STRUCT info{};
      ZKR4DriverGetBitFileInformationRemote(fd, handle, version, info, ZKR4BitFileType(0));
      break;
    }
    case 8: {
      BUILD_INFO_STRUCT info{};
      ZKR4DriverGetBuildInformationRemote(fd, handle, version, info);
      break;
    }
    case 9: ZKR4DownloadTestPatternRemote(fd, handle, version, ZKR4Channel(0), ZKR4FrameBufferFormat(0), 0xFFFF, true, 3); break;
    default: {
      uint32_t driver = 0;
      ZKR4GetDriverVersionRemote(fd, handle, version, &driver);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  std::thread server(Serve, fds[1], data + 2, size - 2);
  Call(fds[0], data[0], 1 + data[1] % 3);
  shutdown(fds[0], SHUT_RDWR);
  server.join();
  close(fds[0]);
  close(fds[1]);
  return 0;
}
