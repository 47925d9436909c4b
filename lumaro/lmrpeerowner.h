// Who owns the other end of a TCP connection made from this machine, from
// the kernel's socket tables (/proc/net/tcp and tcp6), which any user may
// read.
#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace LMR {

// The owner of the socket bound to peer:peerPort whose other end is port
// serverPort, found in one table's text (the format of /proc/net/tcp or
// tcp6). False when no such socket is listed.
bool socketOwnerInTable(const QByteArray& table, const QHostAddress& peer, quint16 peerPort, quint16 serverPort,
                        uint* owner);

// The same looked up in this machine's tables; an IPv4 peer is also looked
// for in its IPv6-mapped form and the other way round. False when the peer
// socket is not on this machine (in this network namespace).
bool localPeerOwner(const QHostAddress& peer, quint16 peerPort, quint16 serverPort, uint* owner);

}  // namespace LMR
