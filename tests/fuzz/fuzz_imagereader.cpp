// Arbitrary bytes as one image file of the module VYX_IMAGE_MODULE: open for
// reading, then read the frame twice (a still image is read again and again).
#include <cstdint>

#include "memoryendpoint.h"
#include "streamsdatavideoimage.h"
#include VYX_IMAGE_HEADER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryEndpoint io;
  io.bytes.assign(data, data + size);
  VYX_IMAGE_MODULE module;
  StreamsDataFile file;
  file.SetType(3, 1LL);
  module.Set(file);
  module.Connect(io, 1);
  if (module.Open() == 0) {
    for (long long frame : {0LL, 3LL}) {
      StreamsDataVideoImage image;
      image.SetType(6, frame);
      module.Read(image);
    }
    module.Close();
  }
  return 0;
}
