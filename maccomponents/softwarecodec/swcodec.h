// The software codec for the device's uncompressed layouts: 10-bit RGB
// 'R10k' and 'R10g', and in the hosts that allow it 'v210', '2vuy' and
// 'Qrez'. Compression converts the host's pixels into the subtype's layout
// and labels the description; decompression is a sub-codec of the base
// image decompressor that steps aside when the frame goes to the device.
#pragma once

#include <cstdint>

#include "formatconverter.h"
#include "qtutilities.h"
#include "vyxdialogs.h"
#include "vyximagecodec.h"

namespace gribo {

// The settings a host keeps for the codec, in host byte order.
struct CodecSettings {
  uint32_t manufacturer;
  uint32_t version;
  uint32_t rangeOption;      // 0 full range, 1 SMPTE range (64-940)
  uint32_t byteOrderOption;  // DPX byte-order code: 0 little-endian, 1 big-endian
};
static_assert(sizeof(CodecSettings) == 16, "settings record");

// What begin-band hands draw-band.
struct BandRecord {
  uint32_t sourceWidth, sourceHeight, sourceRowBytes, sourceDataSize;
  uint32_t rangeCode;  // kNoRangeCode when the frame has no 'Rnge'
  uint32_t byteOrderCode;
  uint32_t destinationFormat, destinationWidth, destinationHeight, destinationRowBytes;
};
static_assert(sizeof(BandRecord) == 40, "per-band record");
const uint32_t kNoRangeCode = 0xFFFFFFFFu;

struct CodecGlobals {
  ComponentInstance instance = 0;
  ComponentInstance baseCodec = 0;
  ComponentInstance target = 0;
  OSType subtype = 0;
  OSType componentType = 0;
  Handle wantedTypes = nullptr;
  ComponentMPWorkFunctionUPP drawBandFunction = nullptr;
  void* drawBandGlobals = nullptr;
  OSType host = 0;
  Component videoOutputComponent = 0;
  bool rangePopupShown = false, byteOrderPopupShown = false;
  CodecSettings settings{};
  CFormatConverter* converter = nullptr;
  NCLCColorInfoImageDescriptionExtension hostColor{};
  bool hostColorSet = false;
};

struct CompressOptionsTableEntry {
  int32_t menuItem;
  int32_t optionValue;
};

extern "C" ComponentResult SWCodecComponentDispatch(ComponentParameters* params, CodecGlobals* globals);

// The subtype filter of can-do: settings and panel selectors only for the
// 10-bit RGB subtypes.
ComponentResult SWCodecCanDo(const CodecGlobals* globals, int16_t selector, ComponentResult answer);
// The selector's name for traces.
const char* GetCodecSelectorString(int selector);
int32_t getTableIndex(const CompressOptionsTableEntry* table, uint32_t sizeBytes, int32_t optionValue);
int32_t getTableValue(const CompressOptionsTableEntry* table, uint32_t sizeBytes, int32_t menuItem);

// The two pop-ups' tables (menu item 1 is option 0, item 2 option 1).
extern const CompressOptionsTableEntry kRangeTable[2];
extern const CompressOptionsTableEntry kByteOrderTable[2];

// Panel items relative to the panel's first item.
enum : int16_t { kByteOrderItem = 1, kRangeItem = 2 };

}  // namespace gribo
