// Arbitrary bytes as a raw audio file: open, then read the blocks of a few frames.
#include <cstdint>

#include "memoryendpoint.h"
#include "streamsdatablip.h"
#include "streamsfileraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryEndpoint io;
  io.bytes.assign(data, data + size);
  StreamsFileRawA raw;
  StreamsDataFile file;
  file.SetType(3, 1LL);
  file.SetType(6, static_cast<long long>(size));
  raw.Set(file);
  raw.Connect(io, 1);
  if (raw.Open() == 0) {
    for (uint32_t frame : {0u, 1u, 2u, 7u, 1000u, 0xFFFFFFFFu}) {
      StreamsDataBlip blip;
      blip.SetType(3, static_cast<long long>(frame));
      raw.Read(blip);
    }
    raw.Close();
  }
  return 0;
}
