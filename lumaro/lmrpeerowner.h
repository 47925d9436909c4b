// Who owns the other end of a TCP connection made from this machine, from
// the kernel's socket diagnostics or its socket tables (/proc/net/tcp and
// tcp6), which any user may read; and whether the scripting server serves
// that client.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace LMR {

// A socket entry the kernel lists: its owner and its inode. A connection
// whose program has closed it, kept by the kernel only to finish it (its
// FIN_WAIT2 and TIME_WAIT entries), is listed with inode 0 and uid 0 (root's
// uid): it has no socket and names no owner.
struct PeerSocket {
  uint uid = 0;
  quint64 inode = 0;
};

// The entry of the socket bound to peer:peerPort whose other end is port
// serverPort, found in one table's text (the format of /proc/net/tcp or
// tcp6); an entry with a socket is taken before one with inode 0. False
// when no such entry is listed.
bool socketOwnerInTable(const QByteArray& table, const QHostAddress& peer, quint16 peerPort, quint16 serverPort,
                        PeerSocket* socket);

// The same looked up in this machine's socket diagnostics (the tables
// where those cannot be had); an IPv4 peer is also looked for in its
// IPv6-mapped form and the other way round. False when no entry of the
// peer's socket is listed on this machine (in this network namespace): it
// is another machine's, or it is gone, as a reset connection is at once.
bool localPeerOwner(const QHostAddress& peer, quint16 peerPort, quint16 serverPort, PeerSocket* socket);

// The addresses of this machine's interfaces, loopback included.
QList<QHostAddress> machineAddresses();

// Why the scripting server listening on `listening` refuses a request from
// `peer`, or an empty text when it serves it. The peer is of this machine
// when the server listens on a loopback address, or when the peer's address
// is a loopback one, one of `ownAddresses` or cannot be read; such a peer
// is served only when `found` (its socket's entry, null when none is
// listed) has a socket and `self` owns it. A peer of another machine is
// served.
QString peerRefusal(const QHostAddress& listening, const QHostAddress& peer, const QList<QHostAddress>& ownAddresses,
                    const PeerSocket* found, uint self);
// The same with this machine's addresses, asked for only when the server
// does not listen on loopback.
QString peerRefusal(const QHostAddress& listening, const QHostAddress& peer, const PeerSocket* found, uint self);

}  // namespace LMR
