// What both card module generations share: the features record of a
// device, the settings and ring counters a device query reports, the frame
// stamp, RS-422 bytes through the card's UART, and RP188 timecode words.
#pragma once

#include <cstdint>

#include "streamsdatadevice.h"
#include "vyxpixelformat.h"
#include "vyxtimebase.h"
#include "zkr4card.h"
#include "zkr4rp188.h"

namespace zkr4device {

// A record's integer at a key, 0 when it has none.
long long Key(StreamsData& record, int key);
// A ring's status, zeroed when it cannot be read.
AUTOCIRCULATE_STATUS_STRUCT RingStatus(CZKR4Card& card, ZKR4Crosspoint crosspoint);

// A register's value, or the start value when the read fails.
uint32_t ReadOr(CZKR4Card& card, uint32_t reg, uint32_t start);

// The features record of the device at a scanner index: name, video and
// pixel formats, capability flags (0x200 only when asked) and audio format.
// 3 when the scanner does not know the index.
StreamsErr FillFeatures(StreamsDataDeviceFeatures& features, long long index, bool withRawRgbFlag);

// Channel 1's video and pixel formats, the PsF preference and the default
// test-pattern code, in keys 7, 6, 12 and 13.
void QueryChannelSettings(CZKR4Card& card, StreamsData& record);
// The stored test-pattern setting (0 to 3) as the record's code.
long long TestPatternCode(uint32_t setting);
// Processed, dropped, waiting and ring length of one ring in keys 8 to 11.
void QueryRingCounters(CZKR4Card& card, ZKR4Crosspoint crosspoint, StreamsData& record);
// The playout ring of channel 1: its state (key 2) and the id of the frame
// at the output (key 1).
void QueryStamp(CZKR4Card& card, StreamsData& stamp);

// Waits for the next output frame of channel 1: its vertical interrupt, or
// field 0 of an interlaced or PsF format.
bool WaitForOutputFrame(CZKR4Card& card);

// RS-422 port: enables the UART and its receive interrupt when the port
// exists (false when the interrupt could not be set up), and the reverse.
bool EnableRs422(CZKR4Card& card);
void DisableRs422(CZKR4Card& card);
// Bytes of a buffer record (key 2 address, key 3 size, key 4 done) out and
// in through the UART. 18 without an address.
StreamsErr WriteRs422(CZKR4Card& card, StreamsData& buffer);
StreamsErr ReadRs422(CZKR4Card& card, StreamsData& buffer);

// The RP188 timecode format of a time base; 120 frames a second counts as
// 60 only when with120 is set.
TimecodeFormat TimecodeFormatOf(const VyxTimeBase& timeBase, bool dropFrame, bool with120);
// The pictures and audio a captured frame carries for channel 1's formats.
struct FrameLayout {
  ZKR4FrameBufferFormat frameBufferFormat;
  ZKR4VideoFormat video;
  uint32_t width;  // converted for an anamorphic frame buffer
  uint32_t height;
  uint32_t fourcc;
  uint32_t rowBytes;
  int aspectX, aspectY;
  int interlace;
  VyxTimeBase timeBase;
  VyxAudioBase audio;  // 48 kHz, 4-byte samples, the card's channel count
};
FrameLayout LayoutOf(CZKR4Card& card, VyxScaleType scale);
// Bytes of one picture of those formats.
uint32_t VideoWriteSize(ZKR4VideoFormat video, ZKR4FrameBufferFormat format, bool vanc);
// An audio block sized for twice the samples of its frame of the cadence
// (key 3, kept).
void PrepareBlip(StreamsData& blip, const FrameLayout& layout);

// RP188 words of a frame count.
RP188_STRUCT RP188Of(long long frames, const VyxTimeBase& timeBase, bool dropFrame, bool with120);
// The frame count and drop flag of captured RP188 words; false when the
// words carry no timecode (DBB bit 17 clear).
bool FramesOf(const RP188_STRUCT& words, const VyxTimeBase& timeBase, long long& frames, bool& dropFrame);
// The same whatever DBB says.
void DecodeRP188(const RP188_STRUCT& words, const VyxTimeBase& timeBase, long long& frames, bool& dropFrame);

}  // namespace zkr4device
