// The record keys by name: stored records and peers carry the numbers, so
// every name must stay on its documented number.
#include <gtest/gtest.h>

#include "streamsdataanalyze.h"
#include "streamsdataancillary.h"
#include "streamsdatablip.h"
#include "streamsdatacodec.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataedit.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdatamediafeatures.h"
#include "streamsdatapattern.h"
#include "streamsdataprotocol.h"
#include "streamsdatavideoimage.h"

namespace {

struct Pin {
  const char* name;
  int key;
  int documented;
};

#define PIN(record, field, number) \
  { #record "::" #field, record::field, number }

const Pin kPins[] = {
    PIN(StreamsDataDevice, kDeviceIndex, 1),
    PIN(StreamsDataDevice, kOwner, 3),
    PIN(StreamsDataDevice, kModeFlags, 5),
    PIN(StreamsDataDevice, kPixelFormat, 6),
    PIN(StreamsDataDevice, kVideoFormat, 7),
    PIN(StreamsDataDevice, kFramesDropped, 9),
    PIN(StreamsDataDevice, kPsfPreference, 12),
    PIN(StreamsDataDevice, kVideoVariant, 16),
    PIN(StreamsDataDevice, kFrameBuffers, 19),
    PIN(StreamsDataDevice, kFramesPerVertical, 20),
    PIN(StreamsDataDeviceFeatures, kDeviceName, 1),
    PIN(StreamsDataDeviceFeatures, kPixelFormat, 3),
    PIN(StreamsDataDeviceFeatures, kVideoFormatCount, 4),
    PIN(StreamsDataDeviceFeatures, kVideoFormat, 5),
    PIN(StreamsDataDeviceFeatures, kCapabilityFlags, 6),
    PIN(StreamsDataDeviceFeatures, kAudioFormat, 7),
    PIN(StreamsDataClip, kSequenceDigits, 1),
    PIN(StreamsDataClip, kClipPath, 5),
    PIN(StreamsDataClip, kPreferredExtension, 7),
    PIN(StreamsDataClip, kOverrideFlags, 9),
    PIN(StreamsDataClip, kFieldOrderOverride, 12),
    PIN(StreamsDataClip, kAspectOverride, 13),
    PIN(StreamsDataFile, kPath, 1),
    PIN(StreamsDataFile, kWrite, 2),
    PIN(StreamsDataFile, kRead, 3),
    PIN(StreamsDataFile, kSize, 6),
    PIN(StreamsDataFile, kDeleteOnClose, 7),
    PIN(StreamsDataMedia, kImageRect, 1),
    PIN(StreamsDataMedia, kVideoFourcc, 2),
    PIN(StreamsDataMedia, kRowBytes, 3),
    PIN(StreamsDataMedia, kAudioFourcc, 4),
    PIN(StreamsDataMedia, kFrameCount, 5),
    PIN(StreamsDataMedia, kFrameRate, 6),
    PIN(StreamsDataMedia, kAspectRect, 8),
    PIN(StreamsDataMedia, kStartTimecode, 10),
    PIN(StreamsDataMedia, kCreationTime, 12),
    PIN(StreamsDataMedia, kHeight, 14),
    PIN(StreamsDataMedia, kSampleRate, 15),
    PIN(StreamsDataMedia, kSampleCount, 17),
    PIN(StreamsDataMedia, kDropFrame, 21),
    PIN(StreamsDataMedia, kCodecFourcc, 23),
    PIN(StreamsDataFramework, kTimeBase, 6),
    PIN(StreamsDataFramework, kPreviewRate, 10),
    PIN(StreamsDataFramework, kAudioRate, 14),
    PIN(StreamsDataFramework, kLoop, 16),
    PIN(StreamsDataFramework, kInPoint, 17),
    PIN(StreamsDataFramework, kLastFrame, 20),
    PIN(StreamsDataFramework, kRateOverrideMode, 23),
    PIN(StreamsDataFramework, kRateCode, 24),
    PIN(StreamsDataFrameworkStatus, kCurrentFrame, 0),
    PIN(StreamsDataFrameworkStatus, kFramesDropped, 1),
    PIN(StreamsDataFrameworkStatus, kFramesWritten, 8),
    PIN(StreamsDataFrameworkStatus, kEngineState, 9),
    PIN(StreamsDataFrameworkStatus, kFirstTimecode, 15),
    PIN(StreamsDataControl, kCommand, 1),
    PIN(StreamsDataControl, kValue, 2),
    PIN(StreamsDataControl, kCount, 3),
    PIN(StreamsDataControl, kSpeed, 4),
    PIN(StreamsDataControl, kTimeBase, 5),
    PIN(StreamsDataControl, kStatusCode, 6),
    PIN(StreamsDataControl, kStatusText, 7),
    PIN(StreamsDataControl, kHostTime, 8),
    PIN(StreamsDataControl, kCallbackContext, 12),
    PIN(StreamsDataControl, kPreviewRate, 13),
    PIN(StreamsDataVideoImage, kWidth, 1),
    PIN(StreamsDataVideoImage, kImageRect, 3),
    PIN(StreamsDataVideoImage, kFourcc, 4),
    PIN(StreamsDataVideoImage, kFrameNumber, 6),
    PIN(StreamsDataVideoImage, kPictureAddress, 8),
    PIN(StreamsDataVideoImage, kBufferSize, 10),
    PIN(StreamsDataVideoImage, kTimecode, 12),
    PIN(StreamsDataVideoImage, kAspectRect, 17),
    PIN(StreamsDataVideoImage, kTimeStamp, 18),
    PIN(StreamsDataVideoImage, kDataOffset, 22),
    PIN(StreamsDataVideoImage, kThreadHint, 24),
    PIN(StreamsDataVideoImage, kGeneral26, 26),
    PIN(StreamsDataAncillary, kFrameNumber, 2),
    PIN(StreamsDataAncillary, kCaptionWord, 8),
    PIN(StreamsDataAncillary, kDataSize, 10),
    PIN(StreamsDataAncillary, kDropFrame, 12),
    PIN(StreamsDataBuffer, kAddress, 2),
    PIN(StreamsDataBuffer, kBytesDone, 4),
    PIN(StreamsDataStamp, kRingState, 2),
    PIN(StreamsDataEdit, kPreroll, 1),
    PIN(StreamsDataEdit, kOperation, 3),
    PIN(StreamsDataEdit, kFrameRateCode, 5),
    PIN(StreamsDataEdit, kClipPath, 8),
    PIN(StreamsDataEdit, kTimecodeOffset, 10),
    PIN(StreamsDataEdit, kEventFlag, 14),
    PIN(StreamsDataEdit, kTrackBits, 18),
    PIN(StreamsDataEdit, kStopOnDrop, 19),
    PIN(StreamsDataEdit, kTimeBase, 20),
    PIN(StreamsDataEditStatus, kStatusText, 0),
    PIN(StreamsDataEditStatus, kEntryText, 2),
    PIN(StreamsDataEditStatus, kCurrentEvent, 3),
    PIN(StreamsDataEditStatus, kEntryCount, 4),
    PIN(StreamsDataEdl, kEventCount, 2),
    PIN(StreamsDataEdl, kClipName, 4),
    PIN(StreamsDataEdl, kTape, 9),
    PIN(StreamsDataEdl, kDuration, 12),
    PIN(StreamsDataEdl, kMarkIn, 14),
    PIN(StreamsDataEdl, kMarkOut, 15),
    PIN(StreamsDataEdl, kSkip, 19),
    PIN(StreamsDataEdl, kTitleCount, 20),
    PIN(StreamsDataEdl, kTitleValue, 22),
    PIN(StreamsDataEdlFeatures, kDescription, 2),
    PIN(StreamsDataEdlFeatures, kBatchKind, 4),
    PIN(StreamsDataEdlFeatures, kRowCount, 5),
    PIN(StreamsDataCodecFeatures, kSourceFourcc, 1),
    PIN(StreamsDataCodecFeatures, kDestinationFourcc, 2),
    PIN(StreamsDataCodecFeatures, kEntryName, 8),
    PIN(StreamsDataCodecFeatures, kDirection, 9),
    PIN(StreamsDataCodecFeatures, kCodecPosition, 14),
    PIN(StreamsDataCodecFeatures, kEntryCount, 16),
    PIN(StreamsDataCodecFeatures, kTextCount, 18),
    PIN(StreamsDataPack, kFourcc, 2),
    PIN(StreamsDataPack, kEntryCount, 3),
    PIN(StreamsDataPattern, kPatternNumber, 1),
    PIN(StreamsDataPattern, kGridValue2, 5),
    PIN(StreamsDataVideoImagePatternFeatures, kPatternNumber, 2),
    PIN(StreamsDataVideoImagePatternFeatures, kPatternName, 5),
    PIN(StreamsDataVideoImagePatternFeatures, kEntryCount, 11),
    PIN(StreamsDataScale, kSourceRect, 4),
    PIN(StreamsDataScale, kDestinationRect, 6),
    PIN(StreamsDataScale, kByField, 7),
    PIN(StreamsDataWindow, kHandle, 1),
    PIN(StreamsDataWindow, kFourcc, 6),
    PIN(StreamsDataWindow, kCanvas, 7),
    PIN(StreamsDataBlip, kDataSize, 2),
    PIN(StreamsDataBlip, kAudioFormat, 4),
    PIN(StreamsDataBlip, kTimeBase, 5),
    PIN(StreamsDataBlip, kChannels, 8),
    PIN(StreamsDataBlip, kInterleaved, 11),
    PIN(StreamsDataWave, kLevel, 2),
    PIN(StreamsDataAnalyze, kLevelCount, 2),
    PIN(StreamsDataProtocolSetting, kDeckTimeBase, 1),
    PIN(StreamsDataProtocolSetting, kDeviceTimeBase, 4),
    PIN(StreamsDataProtocolSetting, kTimecodeSource, 6),
    PIN(StreamsDataProtocolStatus, kStatusTextCount, 3),
    PIN(StreamsDataProtocolStatus, kStatusCode, 5),
    PIN(StreamsDataSerial, kLineSpeed, 2),
    PIN(StreamsDataMediaFeatures, kExtClass, 1),
    PIN(StreamsDataMediaFeatures, kExtFlags, 4),
    PIN(StreamsDataMediaFeatures, kExtCount, 6),
    PIN(StreamsDataMediaFeatures, kToolkitName, 8),
    PIN(StreamsDataMediaFeatures, kVideoFourcc, 12),
    PIN(StreamsDataMediaFeatures, kVideoCount, 14),
    PIN(StreamsDataMediaFeatures, kAudioFourcc, 17),
    PIN(StreamsDataMediaFeatures, kNameCount, 21),
};

TEST(StreamsDataKeys, EachNameKeepsItsDocumentedNumber) {
  for (const Pin& pin : kPins) EXPECT_EQ(pin.key, pin.documented) << pin.name;
}

// A name on the wrong number would reach another field: the defaults read by
// name are those of the fields the names say.
TEST(StreamsDataKeys, NamesReachTheirFieldsDefaults) {
  StreamsDataDevice device;
  EXPECT_EQ(device.QueryInt64(StreamsDataDevice::kDeviceIndex), -1);
  EXPECT_EQ(device.QueryInt64(StreamsDataDevice::kFrameBuffers), 8);
  StreamsDataClip clip;
  EXPECT_EQ(clip.QueryInt64(StreamsDataClip::kSequenceDigits), 8);
  EXPECT_EQ(clip.QueryInt64(StreamsDataClip::kAncillaryEnabled), 0);
  StreamsDataMedia media;
  EXPECT_EQ(media.QueryInt64(StreamsDataMedia::kCarried18), 3276800);
  EXPECT_EQ(media.QueryInt64(StreamsDataMedia::kSampleRate), 48000);
  StreamsDataControl control;
  EXPECT_EQ(control.QueryInt64(StreamsDataControl::kSpeed), 100);
  EXPECT_EQ(control.QueryInt64(StreamsDataControl::kCarried10), -1);
  EXPECT_EQ(control.QueryInt64(StreamsDataControl::kPreviewRate), -1);
  StreamsDataFramework framework;
  EXPECT_EQ(framework.QueryInt64(StreamsDataFramework::kFlag2), 1);
  EXPECT_EQ(framework.QueryInt64(StreamsDataFramework::kOutPoint), -1);
  StreamsDataEdit edit;
  EXPECT_EQ(edit.QueryInt64(StreamsDataEdit::kPreroll), 5);
  EXPECT_EQ(edit.QueryInt64(StreamsDataEdit::kEditFlag), 1);
  StreamsDataEditStatus editStatus;
  EXPECT_EQ(editStatus.QueryInt64(StreamsDataEditStatus::kCurrentEvent), -1);
  StreamsDataWave wave;
  EXPECT_EQ(wave.QueryInt64(StreamsDataWave::kLevel), 128);
  EXPECT_EQ(wave.QueryInt64(StreamsDataWave::kPeriod), 48000);
  StreamsDataProtocolSetting setting;
  EXPECT_EQ(setting.QueryInt64(StreamsDataProtocolSetting::kTimecodeType), 2);
  StreamsDataPattern pattern;
  EXPECT_EQ(pattern.QueryInt64(StreamsDataPattern::kPatternNumber), 16);
  StreamsDataWindow window;
  EXPECT_EQ(window.QueryInt64(StreamsDataWindow::kCanvas), 1);
  StreamsDataBlip blip;
  EXPECT_EQ(blip.QueryInt64(StreamsDataBlip::kBytesPerSample), 2);
  StreamsDataFrameworkStatus status;
  EXPECT_EQ(status.QueryInt64(StreamsDataFrameworkStatus::kEngineState), 1);
  EXPECT_EQ(status.QueryInt64(StreamsDataFrameworkStatus::kFirstTimecode), -1);
}

}  // namespace
