// Arbitrary bytes as the start of a WAV file a killed writer left, with the
// file's size from the first eight bytes: a finished header counts only
// sample bytes the file holds, in whole blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "streamsfilewav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  long long fileSize = 0;
  std::memcpy(&fileSize, data, 8);
  uint8_t header[StreamsFileWav::kHeaderBytes];
  long long bytes = 0;
  const auto result = StreamsFileWav::FinishedHeader(data + 8, size - 8, fileSize, header, bytes);
  if (result == StreamsFileWav::kFinished) {
    const unsigned align = header[32] | header[33] << 8;
    if (bytes <= 0 || align == 0 || bytes % align != 0 || bytes > fileSize - StreamsFileWav::kHeaderBytes) abort();
  } else if (bytes != 0) {
    abort();
  }
  return 0;
}
