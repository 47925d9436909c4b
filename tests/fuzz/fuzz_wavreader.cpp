// Arbitrary bytes as a WAV/RF64 file: open, then read the blocks of a few frames.
#include <cstdint>
#include <vector>

#include "memoryendpoint.h"
#include "streamsdatablip.h"
#include "streamsfilewav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryEndpoint io;
  io.bytes.assign(data, data + size);
  StreamsFileWav wav;
  StreamsDataFile file;
  file.SetType(3, 1LL);
  wav.Set(file);
  StreamsDataMedia media;
  VyxTimeBase tb;
  tb.SetFrameRate(24, 1);
  media.SetType(6, tb);
  wav.Set(media);
  wav.Connect(io, 1);
  if (wav.Open() == 0) {
    for (uint32_t frame : {0u, 1u, 2u, 7u, 1000u}) {
      StreamsDataBlip blip;
      blip.SetType(3, static_cast<long long>(frame));
      wav.Read(blip);
    }
    wav.Close();
  }
  return 0;
}
