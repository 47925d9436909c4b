// Arbitrary bytes as the kernel's socket table: a lookup finds an entry only
// in a line that names the peer and the server's port.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QHostAddress>

#include "lmrpeerowner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray table(reinterpret_cast<const char*>(data), int(size));
  for (const char* peer : {"127.0.0.1", "::1", "::ffff:127.0.0.1"}) {
    LMR::PeerSocket entry;
    const bool found = LMR::socketOwnerInTable(table, QHostAddress(QString::fromLatin1(peer)), 0xD431, 0x1F90, &entry);
    if (found && !table.contains(":D431") && !table.contains(":d431")) std::abort();
  }
  return 0;
}
