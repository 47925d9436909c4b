// Device SDK tables: video formats and their predicates, channel, crosspoint
// and input-source mappings, frame layouts. Pure functions without state: an
// unknown or out-of-range value gets a fixed answer, never a failure.
#ifndef ZKR4UTILS_H
#define ZKR4UTILS_H

#include <cstdint>
#include <ostream>
#include <set>
#include <string>

#include "zkr4enums.h"
#include "zkr4types.h"

// --- Video formats: standard, rate, raster ---------------------------------
ZKR4Standard GetZKR4StandardFromVideoFormat(ZKR4VideoFormat format);
ZKR4FrameRate GetZKR4FrameRateFromVideoFormat(ZKR4VideoFormat format);
uint32_t GetDisplayWidth(ZKR4VideoFormat format);
uint32_t GetDisplayHeight(ZKR4VideoFormat format);
ZKR4V2Standard GetHdmiV2StandardFromVideoFormat(ZKR4VideoFormat format);
ZKR4VideoFormat GetQuarterSizedVideoFormat(ZKR4VideoFormat format);
ZKR4Standard GetZKR4StandardFromScanGeometry(uint8_t scanGeometry, bool progressiveTransport);

// --- Frame geometries and frame-buffer slots ------------------------------
uint32_t GetZKR4FrameGeometryWidth(ZKR4FrameGeometry geometry);
uint32_t GetZKR4FrameGeometryHeight(ZKR4FrameGeometry geometry);
ZKR4FrameGeometry GetQuarterSizedGeometry(ZKR4FrameGeometry geometry);
ZKR4FrameGeometry Get4xSizedGeometry(ZKR4FrameGeometry geometry);
uint32_t ZKR4FramesizeToByteCount(ZKR4Framesize framesize);

// --- Frame rates -----------------------------------------------------------
double GetFramesPerSecond(ZKR4FrameRate rate);
double GetFrameTime(ZKR4FrameRate rate);
uint32_t GetScaleFromFrameRate(ZKR4FrameRate rate);
ZKR4FrameRate GetFrameRateFromScale(int64_t scale, int64_t duration, ZKR4FrameRate playRate);
bool IsMultiFormatCompatible(ZKR4FrameRate a, ZKR4FrameRate b);
bool IsMultiFormatCompatible(ZKR4VideoFormat a, ZKR4VideoFormat b);
bool IsTransportCompatibleFormat(ZKR4VideoFormat a, ZKR4VideoFormat b);
ZKR4VideoFormat GetTransportCompatibleFormat(ZKR4VideoFormat a, ZKR4VideoFormat b);

// --- Video-format predicates -----------------------------------------------
bool IsPSF(ZKR4VideoFormat format);
bool IsProgressivePicture(ZKR4VideoFormat format);
bool IsProgressiveTransport(ZKR4VideoFormat format);
bool IsProgressiveTransport(ZKR4Standard standard);
bool Is2KFormat(ZKR4VideoFormat format);
bool Is4KFormat(ZKR4VideoFormat format);
bool IsVideoFormatA(ZKR4VideoFormat format);
bool IsVideoFormatB(ZKR4VideoFormat format);

// --- Frame-buffer pixel-format predicates ----------------------------------
bool IsRGBFormat(ZKR4FrameBufferFormat format);
bool IsYCbCrFormat(ZKR4FrameBufferFormat format);
bool IsAlphaChannelFormat(ZKR4FrameBufferFormat format);
bool Is8BitFrameBufferFormat(ZKR4FrameBufferFormat format);
bool IsRaw(ZKR4FrameBufferFormat format);

// --- Channels, crosspoints, input sources ----------------------------------
ZKR4Channel GetZKR4ChannelForIndex(uint32_t index);
uint32_t GetIndexForZKR4Channel(ZKR4Channel channel);
ZKR4Crosspoint GetZKR4CrosspointChannelForIndex(uint32_t index);
uint32_t GetIndexForZKR4CrosspointChannel(ZKR4Crosspoint crosspoint);
ZKR4Crosspoint GetZKR4CrosspointInputForIndex(uint32_t index);
uint32_t GetIndexForZKR4CrosspointInput(ZKR4Crosspoint crosspoint);
ZKR4Crosspoint GetZKR4CrosspointForIndex(uint32_t index);
uint32_t GetIndexForZKR4Crosspoint(ZKR4Crosspoint crosspoint);
ZKR4InputSource GetZKR4InputSourceForIndex(uint32_t index);
int32_t GetIndexForZKR4InputSource(ZKR4InputSource source);
bool IsZKR4CrosspointInput(ZKR4Crosspoint crosspoint);
bool IsZKR4CrosspointOutput(ZKR4Crosspoint crosspoint);

ZKR4EmbeddedAudioInput ZKR4ChannelToEmbeddedAudioInput(ZKR4Channel channel);
ZKR4AudioSystem ZKR4ChannelToAudioSystem(ZKR4Channel channel);
ZKR4InputSource ZKR4ChannelToInputSource(ZKR4Channel channel);
ZKR4OutputDestination ZKR4ChannelToOutputDestination(ZKR4Channel channel);
ZKR4Crosspoint ZKR4ChannelToInputChannelSpec(ZKR4Channel channel);
ZKR4Crosspoint ZKR4ChannelToOutputChannelSpec(ZKR4Channel channel);

ZKR4Channel ZKR4InputSourceToChannel(ZKR4InputSource source);
ZKR4Crosspoint ZKR4InputSourceToChannelSpec(ZKR4InputSource source);
ZKR4ReferenceSource ZKR4InputSourceToReferenceSource(ZKR4InputSource source);
ZKR4AudioSystem ZKR4InputSourceToAudioSystem(ZKR4InputSource source);
ZKR4EmbeddedAudioInput ZKR4InputSourceToEmbeddedAudioInput(ZKR4InputSource source);

// --- Frame layout ----------------------------------------------------------
ZKR4FormatDescriptor GetFormatDescriptor(ZKR4Standard standard, ZKR4FrameBufferFormat format,
                                         bool vanc, bool width2K, bool wideVanc);
ZKR4FormatDescriptor GetFormatDescriptor(ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat format,
                                         bool vanc, bool wideVanc);
uint32_t GetVideoActiveSize(ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat format,
                            bool vanc, bool wideVanc);
uint32_t GetVideoWriteSize(ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat format,
                           bool vanc, bool wideVanc);
ZKR4SmpteLineNumber GetSmpteLineNumber(ZKR4Standard standard);

// --- Converter modes and sensor readings -------------------------------------
// Mode that converts the input format into the output format; 37 for none.
ZKR4ConversionMode GetConversionMode(ZKR4VideoFormat input, ZKR4VideoFormat output);
ZKR4VideoFormat GetInputForConversionMode(ZKR4ConversionMode mode);
ZKR4VideoFormat GetOutputForConversionMode(ZKR4ConversionMode mode);
int32_t ConvertFusionAnalogToTempCentigrade(uint32_t raw);
uint32_t ConvertFusionAnalogToMilliVolts(uint32_t raw, uint32_t scale);

// --- Device names, bit files, firmware, SDK version ---------------------------
typedef std::set<ZKR4DeviceID> ZKR4DeviceIDSet;

// Retail name when the flag is set (stored as the device name of persisted
// settings), else the compact name.
std::string ZKR4DeviceIDToString(ZKR4DeviceID id, bool retail = false);
std::string ZKR4BoardIDToString(ZKR4DeviceID id, bool retail = false);
void GetZKR4RetailBoardString(ZKR4DeviceID id, std::string& out);
void GetZKR4BoardString(ZKR4DeviceID id, std::string& out);
ZKR4DeviceType GetZKR4BoardTypeForBoardID(ZKR4DeviceID id);

// Bare bit-file name of the model's FPGA design, empty when it has none.
std::string ZKR4GetBitfileName(ZKR4DeviceID id);
// True when the named bit file may be loaded into the model (its own, or
// that of its twin running the other firmware). An empty name never is.
bool ZKR4IsCompatibleBitfileName(const std::string& name, ZKR4DeviceID id);
// The model a bit-file name belongs to; 0 for a name that is not known.
ZKR4DeviceID ZKR4GetDeviceIDFromBitfileName(const std::string& name);
// Folder of the firmware files, mapped onto this system's shared folder.
std::string ZKR4GetFirmwareFolderPath();
// Whether a bit file of the firmware folder is passed over: it is there,
// but it or a folder on the way to it could be changed by someone other
// than root or this user (the rule for code files,
// vyxplatform::CodeFileTrusted), so it is never flashed nor offered. why
// then holds the line naming the entry and its owner, which is told once
// on standard error and to the log. A missing file is not passed over.
bool ZKR4FirmwareFilePassedOver(const std::string& path, std::string* why = nullptr);
ZKR4DeviceIDSet ZKR4GetSupportedDevices();
// Compact names in ascending ID order, separated by ", ".
std::ostream& operator<<(std::ostream& out, const ZKR4DeviceIDSet& devices);

constexpr int ZKR4_SDK_VERSION_MAJOR = 12;
constexpr int ZKR4_SDK_VERSION_MINOR = 2;
constexpr int ZKR4_SDK_VERSION_POINT = 0;
constexpr const char* ZKR4_SDK_BUILD_DATE = "04/10/2015 12:00:04 PDT";
std::string ZKR4GetVersionString(bool detailed);

extern const ZKR4FormatDescriptor formatDescriptorTable[ZKR4_NUM_STANDARDS][ZKR4_FBF_NUMFRAMEBUFFERFORMATS];
extern const ZKR4FormatDescriptor nullDescriptor;

// Audio cadence and tones, line packing and frame fills, enumeration names.
#include "zkr4utils_audio.h"
#include "zkr4utils_lines.h"
#include "zkr4utils_names.h"

#endif // ZKR4UTILS_H
