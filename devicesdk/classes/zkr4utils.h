// Device SDK tables: video formats and their predicates, channel and
// crosspoint mappings, frame layouts.
#ifndef ZKR4UTILS_H
#define ZKR4UTILS_H

#include <cstdint>
#include <ostream>
#include <string>

#include "zkr4enums.h"
#include "zkr4types.h"

// Frame geometries and frame-buffer slot sizes.
uint32_t GetZKR4FrameGeometryWidth(ZKR4FrameGeometry geometry);
uint32_t GetZKR4FrameGeometryHeight(ZKR4FrameGeometry geometry);
uint32_t ZKR4FramesizeToByteCount(ZKR4Framesize framesize);

#endif // ZKR4UTILS_H
