// Arbitrary bytes as a Scenarist SCC caption file: parse it at open, then
// look up the captions of a few frames.
#include <cstdint>

#include "memoryendpoint.h"
#include "streamsfilescc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryEndpoint io;
  io.bytes.assign(data, data + size);
  StreamsFileScc scc;
  StreamsDataFile file;
  file.SetType(3, 1LL);
  scc.Set(file);
  scc.Connect(io, 1);
  if (scc.Open() == 0) {
    for (long long frame : {0LL, 30LL, 1800LL, 107892LL}) {
      StreamsDataAncillary caption;
      caption.SetType(2, frame);
      scc.Read(caption);
    }
    scc.Close();
  }
  return 0;
}
