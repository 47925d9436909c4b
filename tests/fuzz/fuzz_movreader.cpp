// Arbitrary bytes as a QuickTime movie: open, then read a few frames, their
// audio and captions.
#include <cstdint>

#include "memoryendpoint.h"
#include "streamsdataancillary.h"
#include "streamsdatablip.h"
#include "streamsdatavideoimage.h"
#include "streamsfilemov.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryEndpoint io;
  io.bytes.assign(data, data + size);
  StreamsFileMov mov;
  StreamsDataFile file;
  file.SetType(3, 1LL);
  mov.Set(file);
  mov.Connect(io, 1);
  if (mov.Open() == 0) {
    for (long long frame : {0LL, 1LL, 5LL}) {
      StreamsDataVideoImage image;
      image.SetType(6, frame);
      mov.Read(image);
      StreamsDataBlip blip;
      blip.SetType(3, frame);
      mov.Read(blip);
      StreamsDataAncillary captions;
      captions.SetType(2, frame);
      mov.Read(captions);
    }
    mov.Close();
  }
  return 0;
}
