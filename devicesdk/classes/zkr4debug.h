// Fixed diagnostic names for log lines: constant texts, never null; a value
// without a name gives a text beginning with "Unknown" (or the empty text
// for a device ID that names no model).
#ifndef ZKR4DEBUG_H
#define ZKR4DEBUG_H

#include "zkr4enums.h"

const char* ZKR4DeviceTypeString(ZKR4DeviceType type);
const char* ZKR4BoardTypeString(ZKR4DeviceType type);
const char* ZKR4DeviceIDString(ZKR4DeviceID id);
const char* ZKR4BoardIDString(ZKR4DeviceID id);
const char* ZKR4DeviceString(ZKR4DeviceID id);
const char* ZKR4StandardString(ZKR4Standard standard);
const char* ZKR4FrameBufferFormatString(ZKR4FrameBufferFormat format);
const char* ZKR4FrameGeometryString(ZKR4FrameGeometry geometry);
const char* ZKR4FrameRateString(ZKR4FrameRate rate);
const char* ZKR4VideoFormatString(ZKR4VideoFormat format);

#endif  // ZKR4DEBUG_H
