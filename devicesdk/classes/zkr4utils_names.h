// Names of the SDK's enumerations: the enumerator name (flag false) or the
// display name (flag true); the empty string for a value without a name.
#ifndef ZKR4UTILS_NAMES_H
#define ZKR4UTILS_NAMES_H

#include <cstdint>
#include <ostream>
#include <string>

#include "zkr4enums.h"
#include "zkr4types.h"

enum { ZKR4_VIDEO_FORMAT_STRING_COUNT = 117, ZKR4_FRAME_BUFFER_FORMAT_STRING_COUNT = 26,
       ZKR4_FRAME_RATE_STRING_COUNT = 19 };

// Display names indexed by value (empty for values that are not formats).
extern const char* const ZKR4VideoFormatStrings[ZKR4_VIDEO_FORMAT_STRING_COUNT];
extern const char* const frameBufferFormats[ZKR4_FRAME_BUFFER_FORMAT_STRING_COUNT];
extern const char* const ZKR4FrameRateStrings[ZKR4_FRAME_RATE_STRING_COUNT];

std::string ZKR4ChannelToString(ZKR4Channel channel, bool compact = false);
std::string ZKR4StandardToString(ZKR4Standard standard, bool compact = false);
std::string ZKR4FrameBufferFormatToString(ZKR4FrameBufferFormat format, bool compact = false);
std::string frameBufferFormatString(ZKR4FrameBufferFormat format);
std::string ZKR4FrameGeometryToString(ZKR4FrameGeometry geometry, bool compact = false);
std::string ZKR4FrameRateToString(ZKR4FrameRate rate, bool compact = false);
std::string ZKR4InputSourceToString(ZKR4InputSource source, bool compact = false);
std::string ZKR4OutputDestinationToString(ZKR4OutputDestination destination, bool compact = false);
std::string ZKR4ReferenceSourceToString(ZKR4ReferenceSource source, bool compact = false);
std::string ZKR4RegisterWriteModeToString(ZKR4RegisterWriteMode mode, bool compact = false);
std::string ZKR4CrosspointIDToString(ZKR4CrosspointID id, bool compact = false);
std::string ZKR4VideoFormatToString(ZKR4VideoFormat format);
std::string ZKR4InterruptEnumToString(_INTERRUPT_ENUMS_ kind);
// "Capture n" for an input crosspoint, "Playout n" otherwise.
std::string ZKR4CrosspointToString(ZKR4Crosspoint crosspoint);

std::ostream& operator<<(std::ostream& out, const ZKR4FormatDescriptor& descriptor);
std::ostream& operator<<(std::ostream& out, const RP188_STRUCT& reg);

#endif // ZKR4UTILS_NAMES_H
