/*
 * Maps a selector number to a constant string for trace output. ImageCodecSelectorName picks one
 * of five fixed tables by range and subtracts the first number of that range to get the index. A
 * number outside those ranges goes to Unnamed, which builds a text on first request and caches it.
 * The returned pointers are not the caller's to free and stay valid for the life of the process.
 * The cache is the one piece of mutable state and has its own mutex, so lookups may come from
 * several threads.
 */
#include "codecselectors.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {

// Runs upwards from selector -15, so the index is the selector plus 15: -15 reads entry 0 and -1
// reads entry 14. Inserting or dropping a line shifts the names after it.
const char* const kComponent[15] = {
    "kQTRemoveComponentPropertyListenerSelect",  // -15
    "kQTAddComponentPropertyListenerSelect",
    "kQTSetComponentPropertySelect",
    "kQTGetComponentPropertySelect",
    "kQTGetComponentPropertyInfoSelect",
    "kComponentGetPublicResourceSelect",
    "kComponentExecuteWiredActionSelect",
    "kComponentGetMPWorkFunctionSelect",
    "kComponentUnregisterSelect",
    "kComponentTargetSelect",
    "kComponentRegisterSelect",
    "kComponentVersionSelect",
    "kComponentCanDoSelect",
    "kComponentCloseSelect",
    "kComponentOpenSelect",  // -1
};

// The index is the selector itself. 42, 52 and 53 have no name and hold ready-made placeholders in
// Unnamed's format, so that the entries after them keep their positions.
const char* const kCodec[61] = {
    "kImageCodecGetCodecInfoSelect",
    "kImageCodecGetCompressionTimeSelect",
    "kImageCodecGetMaxCompressionSizeSelect",
    "kImageCodecPreCompressSelect",
    "kImageCodecBandCompressSelect",
    "kImageCodecPreDecompressSelect",
    "kImageCodecBandDecompressSelect",
    "kImageCodecBusySelect",
    "kImageCodecGetCompressedImageSizeSelect",
    "kImageCodecGetSimilaritySelect",
    "kImageCodecTrimImageSelect",
    "kImageCodecRequestSettingsSelect",
    "kImageCodecGetSettingsSelect",
    "kImageCodecSetSettingsSelect",
    "kImageCodecFlushSelect",
    "kImageCodecSetTimeCodeSelect",
    "kImageCodecIsImageDescriptionEquivalentSelect",
    "kImageCodecNewMemorySelect",
    "kImageCodecDisposeMemorySelect",
    "kImageCodecHitTestDataSelect",
    "kImageCodecNewImageBufferMemorySelect",
    "kImageCodecExtractAndCombineFieldsSelect",
    "kImageCodecGetMaxCompressionSizeWithSourcesSelect",
    "kImageCodecSetTimeBaseSelect",
    "kImageCodecSourceChangedSelect",
    "kImageCodecFlushFrameSelect",
    "kImageCodecGetSettingsAsTextSelect",
    "kImageCodecGetParameterListHandleSelect",
    "kImageCodecGetParameterListSelect",
    "kImageCodecCreateStandardParameterDialogSelect",
    "kImageCodecIsStandardParameterDialogEventSelect",
    "kImageCodecDismissStandardParameterDialogSelect",
    "kImageCodecStandardParameterDialogDoActionSelect",
    "kImageCodecNewImageGWorldSelect",
    "kImageCodecDisposeImageGWorldSelect",
    "kImageCodecHitTestDataWithFlagsSelect",
    "kImageCodecValidateParametersSelect",
    "kImageCodecGetBaseMPWorkFunctionSelect",
    "kImageCodecLockBitsSelect",
    "kImageCodecUnlockBitsSelect",
    "kImageCodecRequestGammaLevelSelect",
    "kImageCodecGetSourceDataGammaLevelSelect",
    "??? 0x02A ???",
    "kImageCodecGetDecompressLatencySelect",
    "kImageCodecMergeFloatingImageOntoWindowSelect",
    "kImageCodecRemoveFloatingImageSelect",
    "kImageCodecGetDITLForSizeSelect",
    "kImageCodecDITLInstallSelect",
    "kImageCodecDITLEventSelect",
    "kImageCodecDITLItemSelect",
    "kImageCodecDITLRemoveSelect",
    "kImageCodecDITLValidateInputSelect",
    "??? 0x034 ???",
    "??? 0x035 ???",
    "kImageCodecGetPreferredChunkSizeAndAlignmentSelect",
    "kImageCodecPrepareToCompressFramesSelect",
    "kImageCodecEncodeFrameSelect",
    "kImageCodecCompleteFrameSelect",
    "kImageCodecBeginPassSelect",
    "kImageCodecEndPassSelect",
    "kImageCodecProcessBetweenPassesSelect",
};

// Selectors 256 to 258, indexed from 256.
const char* const kSMPTE[3] = {
    "kImageCodecEffectPrepareSMPTEFrameSelect",
    "kImageCodecEffectDisposeSMPTEFrameSelect",
    "kImageCodecEffectRenderSMPTEFrameSelect",
};

// Selectors 512 to 527. The placeholders for 522 to 526 keep the last name at index 15.
const char* const kSubCodec[16] = {
    "kImageCodecPreflightSelect",
    "kImageCodecInitializeSelect",
    "kImageCodecBeginBandSelect",
    "kImageCodecDrawBandSelect",
    "kImageCodecEndBandSelect",
    "kImageCodecQueueStartingSelect",
    "kImageCodecQueueStoppingSelect",
    "kImageCodecDroppingFrameSelect",
    "kImageCodecScheduleFrameSelect",
    "kImageCodecCancelTriggerSelect",
    "??? 0x20A ???",
    "??? 0x20B ???",
    "??? 0x20C ???",
    "??? 0x20D ???",
    "??? 0x20E ???",
    "kImageCodecDecodeBandSelect",
};

// Selectors 768 to 773; 770, for example, reads entry 2.
const char* const kEffect[6] = {
    "kImageCodecEffectSetupSelect",
    "kImageCodecEffectBeginSelect",
    "kImageCodecEffectRenderFrameSelect",
    "kImageCodecEffectConvertEffectSourceToFormatSelect",
    "kImageCodecEffectCancelSelect",
    "kImageCodecEffectGetSpeedSelect",
};

// The map is keyed by the full selector while the text shows its low 12 bits, so 61 and 4157 get
// separate entries that both read 0x03D.
const char* Unnamed(int selector) {
  static std::mutex lock;
  // Allocated once and not deleted, so the pointers handed out hold even while static objects are
  // destroyed at exit. Map nodes do not move on insertion and the stored strings are not changed,
  // so earlier c_str() results survive later calls.
  static auto* names = new std::map<int, std::string>;
  std::lock_guard<std::mutex> g(lock);
  auto it = names->find(selector);
  if (it == names->end()) {
    char text[24];
    // The mask keeps three digits for negative input too: -16 becomes 0xFF0. The text takes 13
    // characters and a terminator.
    std::snprintf(text, sizeof text, "??? 0x%03X ???", unsigned(selector) & 0xFFFu);
    it = names->emplace(selector, text).first;
  }
  return it->second.c_str();
}

}  // namespace

const char* ImageCodecSelectorName(int selector, bool fourDigit42) {
  if (selector >= -15 && selector <= -1) return kComponent[selector + 15];
  // Has to come before the kCodec test, which would return the three-digit placeholder for 42.
  if (selector == 42 && fourDigit42) return "??? 0x002A ???";
  if (selector >= 0 && selector <= 60) return kCodec[selector];
  if (selector >= 256 && selector <= 258) return kSMPTE[selector - 256];
  if (selector >= 512 && selector <= 527) return kSubCodec[selector - 512];
  if (selector >= 768 && selector <= 773) return kEffect[selector - 768];
  // Gaps such as 61 to 255 end here, as do numbers below -15 or above 773.
  return Unnamed(selector);
}
