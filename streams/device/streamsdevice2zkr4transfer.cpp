// Frames, control commands and RS-422 bytes of the second-generation module.
#include <cstring>

#include "streamsdataancillary.h"
#include "streamsdatablip.h"
#include "streamsdatacontrol.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice2zkr4.h"
#include "vyxformatzkr4.h"
#include "zkr4devicecommon.h"
#include "zkr4vidproc.h"

namespace {

using zkr4device::Key;

bool IsFramePart(StreamsData& data) {
  return data.IsSameId("StreamsDataVideoImage") || data.IsSameId("StreamsDataBlip") ||
         data.IsSameId("StreamsDataAncillary");
}

const unsigned int kMaxImages = 3;

}  // namespace

StreamsErr StreamsDevice2Zkr4::Write(StreamsData& data) {
  if (data.IsSameId("StreamsDataControl")) return ControlCommand(data);
  if (data.IsSameId("StreamsDataBuffer")) return m_card ? zkr4device::WriteRs422(*m_card, data) : 7;
  if (IsFramePart(data)) return WriteLone(data);
  if (data.IsSameId("StreamsDataFrame")) return Transfer(data, true);
  return StreamsDevice::Write(data);
}

StreamsErr StreamsDevice2Zkr4::Read(StreamsData& data) {
  if (data.IsSameId("StreamsDataBuffer")) return m_card ? zkr4device::ReadRs422(*m_card, data) : 7;
  if (data.IsSameId("StreamsDataFrame")) {
    StreamsErr result = Prepare(data);
    if (result == 0) result = Transfer(data, false);
    return result;
  }
  if (IsFramePart(data)) return ReadLone(data);
  return StreamsDevice::Read(data);
}

StreamsErr StreamsDevice2Zkr4::WriteLone(StreamsData& data) {
  StreamsDataFrame frame;
  if (frame.AddData(&data, true) != 0) return 4;
  return Transfer(frame, true);
}

StreamsErr StreamsDevice2Zkr4::ReadLone(StreamsData& data) {
  StreamsDataFrame frame;
  if (frame.AddData(&data, true) != 0) return 4;
  StreamsErr result = Prepare(frame);
  if (result == 0) result = Transfer(frame, false);
  return result;
}

StreamsErr StreamsDevice2Zkr4::ControlCommand(StreamsData& control) {
  long long command = Key(control, StreamsDataControl::kCommand);
  switch (command) {
  case 7: case 11: case 12: case 21: case 28: case 29: case 30: case 34: case 35:
    break;
  default:
    return StreamsDevice::Write(control);
  }
  if (m_card == nullptr) return 3;
  switch (command) {
  case 7:
    WaitForVerticalInterrupt();
    return StartMedia() ? 0 : 7;
  case 11: case 28: case 29:
    WaitForVerticalInterrupt();
    return PauseMedia(command == 28) ? 0 : 7;
  case 12:
    WaitForVerticalInterrupt();
    StopMedia();
    return FlushMedia() ? 0 : 7;
  case 21:
    return WaitForVerticalInterrupt() ? 0 : 7;
  case 30:
    return FlushMedia() ? 0 : 7;
  case 34:
    return InitForStreaming();
  default:
    return FlushMedia2() ? 0 : 7;
  }
}

bool StreamsDevice2Zkr4::StartMedia() { return m_card->StartAutoCirculate(m_ringCrosspoint, 0); }
bool StreamsDevice2Zkr4::PauseMedia(bool pause) { return m_card->PauseAutoCirculate(m_ringCrosspoint, pause); }
bool StreamsDevice2Zkr4::StopMedia() { return m_card->StopAutoCirculate(m_ringCrosspoint); }
bool StreamsDevice2Zkr4::CloseMedia() { return StopMedia(); }
bool StreamsDevice2Zkr4::FlushMedia() { return m_card->FlushAutoCirculate(m_ringCrosspoint); }

bool StreamsDevice2Zkr4::FlushMedia2() {
  AUTOCIRCULATE_STATUS_STRUCT status;
  std::memset(&status, 0, sizeof status);
  if (m_card->GetAutoCirculate(m_ringCrosspoint, &status))
    m_card->SetActiveFrameAutoCirculate(m_ringCrosspoint, uint32_t(status.activeFrame));
  return m_card->FlushAutoCirculate(m_ringCrosspoint);
}

bool StreamsDevice2Zkr4::WaitForVerticalInterrupt() { return zkr4device::WaitForOutputFrame(*m_card); }

StreamsErr StreamsDevice2Zkr4::Transfer(StreamsData& data, bool toDevice) {
  if (m_card == nullptr) return 3;
  bool raw = QueryPixelFormat() == 31 || QueryPixelFormat() == 32;
  bool capture = !toDevice;

  AUTOCIRCULATE_STATUS_STRUCT status;
  std::memset(&status, 0, sizeof status);
  if (!m_card->GetAutoCirculate(GetCrossPt(0, capture), &status)) return 7;
  if (status.state != ZKR4_AUTOCIRCULATE_STARTING && status.state != ZKR4_AUTOCIRCULATE_PAUSED &&
      status.state != ZKR4_AUTOCIRCULATE_RUNNING)
    return 7;
  int64_t ringLength = int64_t(status.endFrame) - status.startFrame + 1;
  if (capture && status.bufferLevel < 2) return 13;
  if (!capture && int64_t(status.bufferLevel) >= ringLength - 1) return 13;
  uint64_t options = uint64_t(DeviceKey(StreamsDataDevice::kModeFlags));

  unsigned int children = data.QueryDataCount();
  if (children == 0) return 11;
  StreamsData* images[kMaxImages] = {};
  unsigned int imageCount = 0;
  StreamsData* blip = nullptr;
  for (unsigned int i = 0; i < children; ++i) {
    StreamsData* child = data.QueryData(i);
    if (child == nullptr) continue;
    // A frame carries at most three pictures; any further one is passed over.
    if (child->IsSameId("StreamsDataVideoImage") && imageCount < kMaxImages) images[imageCount++] = child;
    else if (child->IsSameId("StreamsDataBlip")) blip = child;
  }
  if (imageCount == 0) return 11;

  StreamsErr result = 3;
  long long frames = 0;
  bool dropFrame = false;
  for (unsigned int k = 0; k < imageCount; ++k) {
    StreamsData& image = *images[k];
    StreamsFourcc fourcc(uint32_t(Key(image, StreamsDataVideoImage::kFourcc)));
    ZKR4FrameBufferFormat frameBufferFormat = VyxPixelFormatZkr4(fourcc.QueryVyxPixelFormat()).QueryZkr4();
    int position = raw && k == 1 ? 2 : int(k);
    bool withAudio = k == 0 && blip != nullptr;

    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = GetCrossPt(position, capture);
    transfer.videoBuffer = static_cast<uint32_t*>(image.QueryPointer(StreamsDataVideoImage::kPictureAddress));
    transfer.videoBufferSize = uint32_t(Key(image, StreamsDataVideoImage::kBufferSize));
    if (withAudio) {
      transfer.audioBuffer = static_cast<uint32_t*>(blip->QueryPointer(StreamsDataBlip::kSampleAddress));
      transfer.audioBufferSize = uint32_t(Key(*blip, StreamsDataBlip::kDataSize));
      transfer.audioNumChannels = uint32_t(Key(*blip, StreamsDataBlip::kChannels));
    }
    transfer.frameRepeatCount = 1;
    VyxTimeBase timeBase = image.QueryTimeBase(StreamsDataVideoImage::kTimeBase);
    if (options & 0x8) transfer.rp188 = zkr4device::RP188Of(Key(image, StreamsDataVideoImage::kTimecode), timeBase, Key(image, StreamsDataVideoImage::kDropFrame) != 0, true);
    transfer.desiredFrame = -1;
    transfer.frameIdentifier = uint32_t(data.QueryFrameId());
    transfer.transferWord17 = 1;
    transfer.frameBufferFormat = frameBufferFormat;
    transfer.transferWord19 = Key(image, StreamsDataVideoImage::kBottomUp) != 0 ? 1 : 0;
    transfer.trailingWords[11] = 1;
    transfer.trailingWords[12] = raw ? 0 : uint32_t(Key(image, StreamsDataVideoImage::kRowBytes));
    transfer.trailingWords[13] = raw ? 0 : uint32_t(Key(image, StreamsDataVideoImage::kBufferSize));

    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT done;
    std::memset(&done, 0, sizeof done);
    if (m_card->TransferWithAutoCirculate(&transfer, &done)) result = 0;
    if (capture) {
      zkr4device::FramesOf(done.frameRP188, timeBase, frames, dropFrame);
      image.SetType(StreamsDataVideoImage::kTimecode, frames);
      image.SetType(StreamsDataVideoImage::kDropFrame, dropFrame ? 1LL : 0LL);
      image.SetType(StreamsDataVideoImage::kTimeStamp, (long long)(done.captureTime / 1000));
      image.SetType(StreamsDataVideoImage::kBufferSize, (long long)transfer.videoBufferSize);
      if (withAudio) blip->SetType(StreamsDataBlip::kDataSize, (long long)done.audioBytes);
    }
  }
  return result;
}
