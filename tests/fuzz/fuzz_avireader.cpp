// Arbitrary bytes as an AVI/OpenDML file: open, then read a few frames and their audio.
#include <cstdint>

#include "memoryendpoint.h"
#include "streamsdatablip.h"
#include "streamsdatavideoimage.h"
#include "streamsfileavi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryEndpoint io;
  io.bytes.assign(data, data + size);
  StreamsFileAvi avi;
  StreamsDataFile file;
  file.SetType(3, 1LL);
  avi.Set(file);
  avi.Connect(io, 1);
  if (avi.Open() == 0) {
    for (long long frame : {0LL, 1LL, 5LL}) {
      StreamsDataVideoImage image;
      image.SetType(6, frame);
      avi.Read(image);
      StreamsDataBlip blip;
      blip.SetType(3, frame);
      avi.Read(blip);
    }
    avi.Close();
  }
  return 0;
}
