// Arbitrary bytes as the mark an image sequence left beside its frames; a
// mark that parses names plain file names only, and writes back as itself
// (a size line the writer did not finish left out).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "streamsfileseqmark.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamsSeqMark::Contents contents;
  std::string error;
  if (!StreamsSeqMark::Parse(data, size, contents, &error)) return 0;
  if (contents.frame.find('/') != std::string::npos || contents.audio.find('/') != std::string::npos) abort();
  const std::string text = StreamsSeqMark::Text(contents), bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, text.size(), text) != 0) abort();
  if (text.size() != bytes.size() && (contents.frameSize != 0 || bytes.back() == '\n')) abort();
  return 0;
}
