#include "lmrpeerowner.h"

#include <QFile>
#include <QList>

#include <cstring>

namespace LMR {

namespace {

// An address as the tables print it: each 32-bit word of the address in
// memory order, printed as a host-order (little-endian) number.
QByteArray tableForm(const QHostAddress& address, bool* v6) {
  QByteArray bytes;
  bool ok = false;
  const quint32 v4 = address.toIPv4Address(&ok);
  if (ok && address.protocol() == QAbstractSocket::IPv4Protocol) {
    const quint8 b[4] = {quint8(v4 >> 24), quint8(v4 >> 16), quint8(v4 >> 8), quint8(v4)};
    bytes = QByteArray(reinterpret_cast<const char*>(b), 4);
    *v6 = false;
  } else {
    const Q_IPV6ADDR a = address.toIPv6Address();
    bytes = QByteArray(reinterpret_cast<const char*>(a.c), 16);
    *v6 = true;
  }
  QByteArray out;
  for (int word = 0; word + 4 <= bytes.size(); word += 4)
    for (int i = 3; i >= 0; --i) out += bytes.mid(word + i, 1).toHex().toUpper();
  return out;
}

// "ADDRESS:PORT" split; false unless both are hex of the expected length.
bool splitEndpoint(const QByteArray& field, int addressLength, QByteArray* address, quint16* port) {
  const int colon = field.indexOf(':');
  if (colon != addressLength || field.size() - colon - 1 != 4) return false;
  bool ok = false;
  const uint value = field.mid(colon + 1).toUInt(&ok, 16);
  if (!ok) return false;
  *address = field.left(colon).toUpper();
  *port = quint16(value);
  return true;
}

}  // namespace

bool socketOwnerInTable(const QByteArray& table, const QHostAddress& peer, quint16 peerPort, quint16 serverPort,
                        uint* owner) {
  bool v6 = false;
  const QByteArray wanted = tableForm(peer, &v6);
  const int length = v6 ? 32 : 8;
  const QList<QByteArray> lines = table.split('\n');
  // The first line names the columns: sl local rem st queues tr retrnsmt uid ...
  for (int n = 1; n < lines.size(); ++n) {
    const QList<QByteArray> fields = lines.at(n).simplified().split(' ');
    if (fields.size() < 8) continue;
    QByteArray local, remote;
    quint16 localPort = 0, remotePort = 0;
    if (!splitEndpoint(fields.at(1), length, &local, &localPort) ||
        !splitEndpoint(fields.at(2), length, &remote, &remotePort))
      continue;
    if (local != wanted || localPort != peerPort || remotePort != serverPort) continue;
    bool ok = false;
    const uint uid = fields.at(7).toUInt(&ok, 10);
    if (!ok) continue;
    if (owner) *owner = uid;
    return true;
  }
  return false;
}

bool localPeerOwner(const QHostAddress& peer, quint16 peerPort, quint16 serverPort, uint* owner) {
  QList<QHostAddress> forms{peer};
  bool isV4 = false;
  const quint32 v4 = peer.toIPv4Address(&isV4);
  if (isV4 && peer.protocol() == QAbstractSocket::IPv6Protocol) forms << QHostAddress(v4);  // ::ffff:a.b.c.d
  if (peer.protocol() == QAbstractSocket::IPv4Protocol) {
    Q_IPV6ADDR mapped{};
    mapped.c[10] = mapped.c[11] = 0xff;
    for (int i = 0; i < 4; ++i) mapped.c[12 + i] = quint8(v4 >> (24 - 8 * i));
    forms << QHostAddress(mapped);
  }
  for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    // Procfs files report no size: read to the end.
    const QByteArray table = file.readAll();
    const bool v6Table = std::strcmp(name, "/proc/net/tcp6") == 0;
    for (const QHostAddress& form : forms) {
      if ((form.protocol() == QAbstractSocket::IPv6Protocol) != v6Table) continue;
      if (socketOwnerInTable(table, form, peerPort, serverPort, owner)) return true;
    }
  }
  return false;
}

}  // namespace LMR
