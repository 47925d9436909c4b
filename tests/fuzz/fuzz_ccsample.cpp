// A caption sample from a movie's caption track, walked for a frame offset
// taken from the input's first byte.
#include <cstddef>
#include <cstdint>

#include "MyCCDataReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CCParams params;
  MyCCDataReader::outputCCpacket(data + 1, size - 1, &params, int64_t(data[0]) - 2);
  if (params.valid && (params.dataSize < 0 || params.dataSize > 256)) __builtin_trap();
  return 0;
}
