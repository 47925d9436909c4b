// Small helpers the codec modules share.
#pragma once

#include <cstdint>

#include "streamsdatavideoimage.h"

namespace streamscodec {

constexpr uint32_t Fourcc(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

inline uint32_t QueryU32(StreamsData* d, int key) { return static_cast<uint32_t>(d->QueryInt64(key)); }

// Copies the listed keys from source to target in order.
template <size_t N>
void CopyKeys(StreamsDataVideoImage* source, StreamsDataVideoImage* target, const int (&keys)[N]) {
  for (int key : keys) target->CopyTypeViaSetQuery(source, target, key);
}

// The keys a finished conversion copies from the source in most codecs.
constexpr int kConvertedKeys[] = {1, 2, 6, 9, 11, 12, 13, 14, 18};

// True when the image holds at least bytes bytes at its data pointer.
inline bool HoldsBytes(StreamsDataVideoImage* image, uint64_t bytes) {
  return image->QueryPointer(StreamsDataVideoImage::kPictureAddress) != nullptr && static_cast<uint64_t>(image->QueryInt64(StreamsDataVideoImage::kBufferSize)) >= bytes;
}

}  // namespace streamscodec
