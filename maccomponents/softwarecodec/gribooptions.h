// The codec's two user options live in the muxer, so that every instance and
// the device share them.
#pragma once

#include <cstdint>

namespace gribo {
// False when there is no muxer object.
bool ReadCodecOptions(uint32_t* rangeOption, uint32_t* byteOrderOption);
bool WriteCodecOptions(uint32_t rangeOption, uint32_t byteOrderOption);
}  // namespace gribo
