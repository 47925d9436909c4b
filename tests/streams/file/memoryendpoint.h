// An I/O endpoint over a byte vector for the file-module tests: answers the
// buffer reads and writes and the position commands as the file endpoint
// does (all of a span or nothing, 5 when nothing moved), records each write's
// length, and can be told to fail its next writes or seeks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamslib.h"

class MemoryEndpoint : public StreamsLib {
public:
  MemoryEndpoint() { SetId("StreamsIoMemory"); }

  StreamsErr Read(StreamsData& data) override {
    auto* buffer = dynamic_cast<StreamsDataBuffer*>(&data);
    if (buffer == nullptr) return 3;
    const long long length = buffer->QueryInt64(3);
    ++reads;
    const long long stored = static_cast<long long>(bytes.size());
    const long long held = stored + zerosAfter;
    if (length < 0 || position > held || length > held - position) return 5;
    const long long fromBytes = position < stored ? std::min(length, stored - position) : 0;
    if (fromBytes > 0) std::memcpy(Address(*buffer), bytes.data() + position, static_cast<size_t>(fromBytes));
    std::memset(static_cast<uint8_t*>(Address(*buffer)) + fromBytes, 0, static_cast<size_t>(length - fromBytes));
    position += length;
    buffer->SetType(4, length);
    return 0;
  }

  StreamsErr Write(StreamsData& data) override {
    auto* buffer = dynamic_cast<StreamsDataBuffer*>(&data);
    if (buffer == nullptr) return 3;
    const long long length = buffer->QueryInt64(3);
    if (failWritesAfter == 0) return 5;
    if (failWritesAfter > 0) --failWritesAfter;
    writes.push_back(length);
    if (position + length > static_cast<long long>(bytes.size())) bytes.resize(static_cast<size_t>(position + length));
    std::memcpy(bytes.data() + position, Address(*buffer), static_cast<size_t>(length));
    position += length;
    buffer->SetType(4, length);
    return 0;
  }

  StreamsErr Set(StreamsData& data) override {
    auto* control = dynamic_cast<StreamsDataControl*>(&data);
    if (control == nullptr) return 3;
    const long long command = control->QueryInt64(1);
    const long long value = control->QueryInt64(2);
    commands.push_back(command);
    switch (command) {
      case 1:
      case 2: {
        if (failSeeks) return 5;
        const long long target = command == 1 ? value : position + value;
        if (target < 0) return 5;
        position = target;
        return 0;
      }
      case 4: control->SetType(2, position); return 0;
      case 5:
        control->SetType(2, reportedSize >= 0 ? reportedSize : static_cast<long long>(bytes.size()) + zerosAfter);
        return 0;
      default: return 5;
    }
  }

  std::vector<uint8_t> bytes;
  long long position = 0;
  std::vector<long long> writes;
  std::vector<long long> commands;
  int reads = 0;
  int failWritesAfter = -1;  // writes that still succeed; -1 never fails
  bool failSeeks = false;
  long long reportedSize = -1;  // the size answered, when not the bytes held
  long long zerosAfter = 0;     // zero bytes read after the bytes held (a sparse file's hole)

private:
  static void* Address(StreamsDataBuffer& buffer) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(buffer.QueryInt64(2)));
  }
};
