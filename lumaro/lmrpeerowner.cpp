#include "lmrpeerowner.h"

#include <QFile>

#include <ifaddrs.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Takes `entry` for `*taken` unless an entry with a socket is taken already.
void take(const PeerSocket& entry, bool* found, PeerSocket* taken) {
  if (*found && taken->inode != 0) return;
  *taken = entry;
  *found = true;
}

// Asks the kernel's socket diagnostics for the TCP socket of the family
// bound to address:peerPort whose other end is port serverPort. With
// `serverAddress` the kernel looks up that one connection (whatever its
// state); without it, it sends the entries of those two ports, leaving out
// listeners and those in TIME_WAIT. Entries of another address are passed
// over. 1 found, 0 not there, -1 no answer to be had.
int diagnosticsOwner(int family, const quint8* address, const quint8* serverAddress, quint16 peerPort,
                     quint16 serverPort, PeerSocket* entry) {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  struct timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  struct Request {
    nlmsghdr header;
    inet_diag_req_v2 request;
    nlattr attribute;
    inet_diag_bc_op ops[4];
  } req{};
  static_assert(sizeof(Request) == NLMSG_ALIGN(sizeof(nlmsghdr)) + sizeof(inet_diag_req_v2) + sizeof(nlattr) +
                                       4 * sizeof(inet_diag_bc_op),
                "no padding between the request's parts");
  const size_t addressBytes = family == AF_INET ? 4 : 16;
  req.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  req.request.sdiag_family = quint8(family);
  req.request.sdiag_protocol = IPPROTO_TCP;
  req.request.idiag_states = ~((1u << TCP_TIME_WAIT) | (1u << TCP_LISTEN));
  if (serverAddress) {
    req.header.nlmsg_len = NLMSG_LENGTH(sizeof req.request);
    req.header.nlmsg_flags = NLM_F_REQUEST;
    req.request.id.idiag_sport = htons(peerPort);
    req.request.id.idiag_dport = htons(serverPort);
    std::memcpy(req.request.id.idiag_src, address, addressBytes);
    std::memcpy(req.request.id.idiag_dst, serverAddress, addressBytes);
    req.request.id.idiag_cookie[0] = req.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  } else {
    req.header.nlmsg_len = sizeof req;
    req.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // The filter: source port equal, then destination port equal; a false
    // test jumps past the end, which rejects the socket.
    req.attribute.nla_len = sizeof req.attribute + sizeof req.ops;
    req.attribute.nla_type = INET_DIAG_REQ_BYTECODE;
    const int length = int(sizeof req.ops);
    req.ops[0] = {INET_DIAG_BC_S_EQ, 8, quint16(length + 4)};
    req.ops[1] = {0, 0, peerPort};
    req.ops[2] = {INET_DIAG_BC_D_EQ, 8, quint16(length - 8 + 4)};
    req.ops[3] = {0, 0, serverPort};
  }
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(fd, &req, req.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) !=
      ssize_t(req.header.nlmsg_len)) {
    close(fd);
    return -1;
  }
  alignas(nlmsghdr) char buffer[16384];
  int result = -1;
  bool found = false;
  for (bool done = false; !done;) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    int left = int(got);
    for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
      if (h->nlmsg_type == NLMSG_DONE) {
        if (result < 0) result = 0;
        done = true;
        break;
      }
      if (h->nlmsg_type == NLMSG_ERROR) {
        // A lookup of one connection that is not there answers ENOENT.
        const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
        if (serverAddress && h->nlmsg_len >= NLMSG_LENGTH(sizeof *e) && e->error == -ENOENT && result < 0)
          result = 0;
        done = true;
        break;
      }
      if (h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) continue;
      const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
      if (serverAddress) done = true;  // the one answer
      if (serverAddress && result < 0) result = 0;
      if (m->idiag_family != family || ntohs(m->id.idiag_sport) != peerPort ||
          ntohs(m->id.idiag_dport) != serverPort || std::memcmp(m->id.idiag_src, address, addressBytes) != 0)
        continue;
      take(PeerSocket{m->idiag_uid, m->idiag_inode}, &found, entry);
      result = 1;
    }
  }
  close(fd);
  return result;
}

// An IPv4-mapped IPv6 address as IPv4; others as they are (an IPv6
// address equals itself whatever its scope).
QHostAddress plain(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return isV4 ? QHostAddress(v4) : address;
}

}  // namespace

bool socketOwnerInTable(const QByteArray& table, const QHostAddress& peer, quint16 peerPort, quint16 serverPort,
                        PeerSocket* socket) {
  bool v6 = false;
  const QByteArray wanted = tableForm(peer, &v6);
  const int length = v6 ? 32 : 8;
  const QList<QByteArray> lines = table.split('\n');
  bool found = false;
  PeerSocket entry;
  // The first line names the columns: sl local rem st queues tr retrnsmt uid timeout inode ...
  for (int n = 1; n < lines.size(); ++n) {
    const QList<QByteArray> fields = lines.at(n).simplified().split(' ');
    if (fields.size() < 10) continue;
    QByteArray local, remote;
    quint16 localPort = 0, remotePort = 0;
    if (!splitEndpoint(fields.at(1), length, &local, &localPort) ||
        !splitEndpoint(fields.at(2), length, &remote, &remotePort))
      continue;
    if (local != wanted || localPort != peerPort || remotePort != serverPort) continue;
    bool uidOk = false, inodeOk = false;
    const uint uid = fields.at(7).toUInt(&uidOk, 10);
    const quint64 inode = fields.at(9).toULongLong(&inodeOk, 10);
    if (!uidOk || !inodeOk) continue;
    take(PeerSocket{uid, inode}, &found, &entry);
  }
  if (found && socket) *socket = entry;
  return found;
}

bool localPeerOwner(const QHostAddress& peer, quint16 peerPort, quint16 serverPort, PeerSocket* socket) {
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
  // The kernel's diagnostics find the one socket; the tables, where those
  // cannot be had, list every socket of the machine. The first entry with a
  // socket is the answer; one without (inode 0) only when no other is found.
  bool found = false;
  PeerSocket entry;
  bool asked = true;
  for (const QHostAddress& form : forms) {
    const bool v6 = form.protocol() == QAbstractSocket::IPv6Protocol;
    quint8 bytes[16] = {};
    if (v6) {
      const Q_IPV6ADDR a = form.toIPv6Address();
      std::memcpy(bytes, a.c, 16);
    } else {
      const quint32 a = htonl(form.toIPv4Address());
      std::memcpy(bytes, &a, 4);
    }
    // A client of this machine most often reaches the server at its own
    // address (127.0.0.1 to 127.0.0.1): that connection is looked up alone
    // first, before the kernel is asked for every socket of the two ports.
    const int family = v6 ? AF_INET6 : AF_INET;
    for (const quint8* server : {static_cast<const quint8*>(bytes), static_cast<const quint8*>(nullptr)}) {
      PeerSocket answer;
      const int got = diagnosticsOwner(family, bytes, server, peerPort, serverPort, &answer);
      if (got == 1) take(answer, &found, &entry);
      if (got < 0 && !server) asked = false;
      if (found && entry.inode != 0) break;
    }
    if (found && entry.inode != 0) break;
  }
  if (!asked) {
    for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
      QFile file(QString::fromLatin1(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      // Procfs files report no size: read to the end.
      const QByteArray table = file.readAll();
      const bool v6Table = std::strcmp(name, "/proc/net/tcp6") == 0;
      for (const QHostAddress& form : forms) {
        if ((form.protocol() == QAbstractSocket::IPv6Protocol) != v6Table) continue;
        PeerSocket listed;
        if (socketOwnerInTable(table, form, peerPort, serverPort, &listed)) take(listed, &found, &entry);
      }
    }
  }
  if (found && socket) *socket = entry;
  return found;
}

QList<QHostAddress> machineAddresses() {
  QList<QHostAddress> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6))
      addresses << plain(QHostAddress(i->ifa_addr));
  freeifaddrs(list);
  return addresses;
}

QString peerRefusal(const QHostAddress& listening, const QHostAddress& peer, const QList<QHostAddress>& ownAddresses,
                    const PeerSocket* found, uint self) {
  const QHostAddress from = plain(peer);
  const bool local = from.isNull() || from.isLoopback() || plain(listening).isLoopback() ||
                     std::any_of(ownAddresses.begin(), ownAddresses.end(),
                                 [&from](const QHostAddress& own) { return plain(own) == from; });
  if (!local) return QString();
  if (found && found->inode != 0) {
    if (found->uid == self) return QString();
    return QStringLiteral("it runs as uid %1, not as this user").arg(found->uid);
  }
  return QStringLiteral("its owner cannot be found (a client keeps its connection open until it is answered)");
}

QString peerRefusal(const QHostAddress& listening, const QHostAddress& peer, const PeerSocket* found, uint self) {
  return peerRefusal(listening, peer, plain(listening).isLoopback() ? QList<QHostAddress>() : machineAddresses(), found,
                     self);
}

}  // namespace LMR
