/*
 * Keeps the two settings records and matches an incoming record by its type name to store or
 * return one. Records and operations not handled here answer 3, and opening and closing go to
 * StreamsLib.
 */
#include "streamsprotocol.h"

StreamsProtocol::StreamsProtocol() {}

StreamsProtocol::~StreamsProtocol() {}

StreamsErr StreamsProtocol::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataEdit")) {
    data.Copy(m_edit, data);
    return 0;
  }
  if (data.IsSameId("StreamsDataProtocolSetting")) {
    data.Copy(m_protocol, data);
    return 0;
  }
  return 3;
}

StreamsErr StreamsProtocol::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataEdit")) {
    // The record being filled is the last argument, here the member.
    m_edit.Copy(data, m_edit);
    return 0;
  }
  if (data.IsSameId("StreamsDataProtocolSetting")) {
    m_protocol.Copy(data, m_protocol);
    return 0;
  }
  return 3;
}

StreamsErr StreamsProtocol::Open() { return StreamsLib::Open(); }
StreamsErr StreamsProtocol::Close() { return StreamsLib::Close(); }
StreamsErr StreamsProtocol::Read(StreamsData&) { return 3; }
StreamsErr StreamsProtocol::Write(StreamsData&) { return 3; }
StreamsErr StreamsProtocol::Do(StreamsData&, StreamsData&) { return 3; }
