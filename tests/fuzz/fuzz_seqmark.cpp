// Arbitrary bytes as the mark an image sequence left beside its frames; a
// mark that parses names plain file names only, and writes back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "streamsfileseq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamsSeqMark::Contents contents;
  std::string error;
  if (!StreamsSeqMark::Parse(data, size, contents, &error)) return 0;
  if (contents.frame.find('/') != std::string::npos || contents.audio.find('/') != std::string::npos) abort();
  if (StreamsSeqMark::Text(contents) != std::string(reinterpret_cast<const char*>(data), size)) abort();
  return 0;
}
