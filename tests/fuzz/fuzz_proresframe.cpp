// ProRes frame layout operations over frames of any content: every read and
// write must stay inside the buffer the frame lies in.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zkr4prores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte sizes the ancillary data; the rest is the frame.
  const uint32_t ancBytes = uint32_t(data[0]) * 8;
  std::vector<uint8_t> frame(data + 1, data + size);
  const uint32_t n = uint32_t(frame.size());
  uint8_t* f = frame.empty() ? nullptr : frame.data();
  const uint32_t anc = CZKR4_ProRes::GetAncOffset(f, n);
  if (anc > n) std::abort();
  if (CZKR4_ProRes::GetAncSize(f, n) + anc > n) std::abort();
  if (CZKR4_ProRes::GetEndOfDataOffset(f, n) > n) std::abort();
  CZKR4_ProRes::GetPicture0Size(f, n);
  CZKR4_ProRes::GetPicture1Offset(f, n);
  CZKR4_ProRes::GetPicture1Size(f, n);
  std::vector<uint8_t> payload(ancBytes, 0xA5);
  CZKR4_ProRes::WriteAncData(f, n, payload.data(), ancBytes);
  if (CZKR4_ProRes::GetEndOfDataOffset(f, n) > n) std::abort();
  CZKR4_ProRes::EraseAncData(f, n);
  return 0;
}
