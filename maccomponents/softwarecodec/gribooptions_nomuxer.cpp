// Without a muxer the options stay with each instance.
#include "gribooptions.h"

namespace gribo {
bool ReadCodecOptions(uint32_t*, uint32_t*) { return false; }
bool WriteCodecOptions(uint32_t, uint32_t) { return false; }
}  // namespace gribo
