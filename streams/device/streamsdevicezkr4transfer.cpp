// Frames, control commands and RS-422 bytes of the first-generation module.
#include <cstring>

#include "streamsdataancillary.h"
#include "streamsdatablip.h"
#include "streamsdatacontrol.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsdevicezkr4.h"
#include "vyxformatzkr4.h"
#include "zkr4cardcomponent.h"
#include "zkr4devicecommon.h"

namespace {

using zkr4device::Key;

const uint32_t kRegRP188InOut1DBB = 29;
const ZKR4DMAEngine kRowEngine = 7;

bool IsFramePart(StreamsData& data) {
  return data.IsSameId("StreamsDataVideoImage") || data.IsSameId("StreamsDataBlip") ||
         data.IsSameId("StreamsDataAncillary");
}

}  // namespace

StreamsErr StreamsDeviceZkr4::Read(StreamsData& data) {
  if (data.IsSameId("StreamsDataBuffer")) {
    if (m_objects == nullptr || m_objects->serial == nullptr) return 7;
    return zkr4device::ReadRs422(*m_objects->serial, data);
  }
  if (data.IsSameId("StreamsDataFrame")) {
    StreamsErr result = Prepare(data);
    if (result == 0) result = Transfer(data, false);
    return result;
  }
  if (IsFramePart(data)) return WithLoneRecord(data, true);
  return StreamsDevice::Read(data);
}

StreamsErr StreamsDeviceZkr4::Write(StreamsData& data) {
  if (data.IsSameId("StreamsDataControl")) return ControlCommand(data);
  if (data.IsSameId("StreamsDataBuffer")) {
    if (m_objects == nullptr || m_objects->serial == nullptr) return 7;
    return zkr4device::WriteRs422(*m_objects->serial, data);
  }
  if (IsFramePart(data)) return WithLoneRecord(data, false);
  if (data.IsSameId("StreamsDataFrame")) return Transfer(data, true);
  return StreamsDevice::Write(data);
}

StreamsErr StreamsDeviceZkr4::WithLoneRecord(StreamsData& data, bool read) {
  StreamsDataFrame frame;
  if (frame.AddData(&data, true) != 0) return 4;
  if (!read) return Transfer(frame, true);
  StreamsErr result = Prepare(frame);
  if (result == 0) result = Transfer(frame, false);
  return result;
}

StreamsErr StreamsDeviceZkr4::ControlCommand(StreamsData& control) {
  long long command = Key(control, StreamsDataControl::kCommand);
  CZKR4CardComponent* ch1 = m_objects ? m_objects->channel1 : nullptr;
  CZKR4CardComponent* ch2 = m_objects ? m_objects->channel2 : nullptr;
  auto each = [&](auto action) {
    if (ch1) action(*ch1);
    if (ch2) action(*ch2);
  };
  // Channel 2's wait stands for channel 1's next output frame.
  auto edge = [&]() {
    if (ch2) ch2->WaitForVerticalInterrupt();
  };
  switch (command) {
  case 7:
    edge();
    each([](CZKR4CardComponent& c) { c.StartMedia(); });
    return 0;
  case 11: case 29:
    edge();
    each([](CZKR4CardComponent& c) { c.PauseMedia(false); });
    return 0;
  case 28:
    edge();
    each([](CZKR4CardComponent& c) { c.PauseMedia(true); });
    return 0;
  case 12:
    edge();
    each([](CZKR4CardComponent& c) {
      c.StopMedia();
      c.FlushMedia();
    });
    return 0;
  case 21: case 31: {
    CZKR4CardComponent* wait = m_objects ? (command == 21 ? m_objects->wait : m_objects->secondWait) : nullptr;
    if (wait == nullptr) return 7;
    wait->WaitForVerticalInterrupt();
    return 0;
  }
  case 30:
    each([](CZKR4CardComponent& c) { c.FlushMedia(); });
    return 0;
  case 35:
    each([](CZKR4CardComponent& c) { c.FlushMedia2(); });
    return 0;
  case 39: case 40: case 41:
    if (ch1) OpenRings(command == 39 ? 2 : command == 40 ? 3 : uint32_t(DeviceKey(StreamsDataDevice::kFrameBuffers)), true);
    return 0;
  default:
    return StreamsDevice::Write(control);
  }
}

StreamsErr StreamsDeviceZkr4::Prepare(StreamsData& data) {
  unsigned int children = data.QueryDataCount();
  if (children == 0 || m_objects == nullptr || m_objects->channel1 == nullptr) return 3;
  CZKR4CardComponent& card = *m_objects->channel1;
  bool vanc = (Options() & 0x20) != 0;
  zkr4device::FrameLayout layout = zkr4device::LayoutOf(card, VyxScaleType(DeviceKey(StreamsDataDevice::kScaleType)));
  uint32_t vancLines = vanc ? 32 : 0;
  uint32_t imageBytes = zkr4device::VideoWriteSize(layout.video, layout.frameBufferFormat, vanc);

  bool prepared = false;
  for (unsigned int i = 0; i < children; ++i) {
    StreamsData* child = data.QueryData(i);
    if (child == nullptr) continue;
    if (child->IsSameId("StreamsDataVideoImage")) {
      long long kept = (long long)int32_t(Key(*child, StreamsDataVideoImage::kFrameNumber));
      child->ResetAllTypes();
      child->SetType(StreamsDataVideoImage::kWidth, (long long)layout.width);
      child->SetType(StreamsDataVideoImage::kHeight, (long long)(layout.height + vancLines));
      child->SetType(StreamsDataVideoImage::kFourcc, (long long)layout.fourcc);
      child->SetType(StreamsDataVideoImage::kRowBytes, (long long)layout.rowBytes);
      child->SetType(StreamsDataVideoImage::kFrameNumber, kept);
      child->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
      child->SetType(StreamsDataVideoImage::kTimeBase, layout.timeBase);
      child->SetType(StreamsDataVideoImage::kBufferSize, (long long)imageBytes);
      child->SetType(StreamsDataVideoImage::kFieldOrder, (long long)layout.interlace);
      child->SetType(StreamsDataVideoImage::kAspectRect, StreamsRect(0, 0, layout.aspectX, layout.aspectY));
      child->SetType(StreamsDataVideoImage::kExtraTopLines, (long long)vancLines);
      prepared = true;
    } else if (child->IsSameId("StreamsDataBlip")) {
      zkr4device::PrepareBlip(*child, layout);
      prepared = true;
    }
  }
  return prepared ? 0 : 3;
}

StreamsErr StreamsDeviceZkr4::Transfer(StreamsData& data, bool playout) {
  if (m_objects == nullptr || m_objects->channel1 == nullptr) return 3;
  bool capture = !playout;
  ZKR4Crosspoint base = playout ? ZKR4CROSSPOINT_CHANNEL1 : ZKR4CROSSPOINT_INPUT1;
  AUTOCIRCULATE_STATUS_STRUCT status;
  std::memset(&status, 0, sizeof status);
  if (!m_objects->channel1->GetAutoCirculate(base, &status)) return 7;
  switch (status.state) {
  case ZKR4_AUTOCIRCULATE_RUNNING: case ZKR4_AUTOCIRCULATE_STARTING: case ZKR4_AUTOCIRCULATE_PAUSED:
  case ZKR4_AUTOCIRCULATE_INIT:
    break;
  default:
    return 7;
  }
  int64_t ringFrames = int64_t(status.endFrame) - status.startFrame + 1;
  if (playout && int64_t(status.bufferLevel) >= ringFrames - 1) return 13;
  if (capture && status.bufferLevel < 2) return 13;

  unsigned int children = data.QueryDataCount();
  if (children == 0) return 3;
  StreamsData* first = nullptr;
  StreamsData* last = nullptr;
  StreamsData* blip = nullptr;
  StreamsData* ancillary = nullptr;
  for (unsigned int i = 0; i < children; ++i) {
    StreamsData* child = data.QueryData(i);
    if (child == nullptr) continue;
    if (child->IsSameId("StreamsDataVideoImage")) {
      if (first == nullptr) first = child;
      last = child;
    } else if (child->IsSameId("StreamsDataBlip")) {
      blip = child;
    } else if (child->IsSameId("StreamsDataAncillary")) {
      ancillary = child;
    }
  }
  if (first == nullptr) return 11;
  uint64_t options = Options();
  int channels = (options & 0x2) ? 2 : 1;

  StreamsErr result = 3;
  for (int ch = 0; ch < channels; ++ch) {
    CZKR4CardComponent* card = ch == 0 ? m_objects->channel1 : m_objects->channel2;
    StreamsData* image = ch == 0 ? first : last;
    if (card == nullptr || image == nullptr) continue;
    long long width = Key(*image, StreamsDataVideoImage::kWidth);
    long long height = Key(*image, StreamsDataVideoImage::kHeight);
    uint32_t rowBytes = uint32_t(Key(*image, StreamsDataVideoImage::kRowBytes));
    uint8_t* buffer = static_cast<uint8_t*>(image->QueryPointer(StreamsDataVideoImage::kPictureAddress));
    bool wideFlip = width > 2048 && Key(*image, StreamsDataVideoImage::kBottomUp) != 0 && height >= 1;
    StreamsFourcc fourcc(uint32_t(Key(*image, StreamsDataVideoImage::kFourcc)));
    VyxTimeBase timeBase = image->QueryTimeBase(StreamsDataVideoImage::kTimeBase);

    AUTOCIRCULATE_TRANSFER_STRUCT transfer;
    std::memset(&transfer, 0, sizeof transfer);
    transfer.crosspoint = ZKR4Crosspoint(base + ch);
    transfer.videoBuffer = reinterpret_cast<uint32_t*>(buffer);
    transfer.videoBufferSize = uint32_t(Key(*image, StreamsDataVideoImage::kBufferSize));
    if (blip) {
      transfer.audioBuffer = static_cast<uint32_t*>(blip->QueryPointer(StreamsDataBlip::kSampleAddress));
      transfer.audioBufferSize = uint32_t(Key(*blip, StreamsDataBlip::kDataSize));
      transfer.audioNumChannels = uint32_t(Key(*blip, StreamsDataBlip::kChannels));
    }
    transfer.frameRepeatCount = 1;
    if (options & 0x8) transfer.rp188 = zkr4device::RP188Of(Key(*image, StreamsDataVideoImage::kTimecode), timeBase, Key(*image, StreamsDataVideoImage::kDropFrame) != 0, false);
    transfer.desiredFrame = -1;
    transfer.frameIdentifier = uint32_t(data.QueryFrameId());
    transfer.transferWord17 = 1;
    transfer.frameBufferFormat = VyxPixelFormatZkr4(fourcc.QueryVyxPixelFormat()).QueryZkr4();
    transfer.transferWord19 = Key(*image, StreamsDataVideoImage::kBottomUp) != 0 ? 1 : 0;
    transfer.trailingWords[11] = 1;
    transfer.trailingWords[12] = rowBytes;
    transfer.trailingWords[13] = uint32_t(Key(*image, StreamsDataVideoImage::kBufferSize));
    if (wideFlip) {
      // The ring moves the last row into the card frame's first row; the
      // other rows follow by DMA, so the card frame holds the picture top
      // row first.
      // The size is the one row's too: from the last row, the buffer holds no
      // more.
      transfer.videoBuffer = reinterpret_cast<uint32_t*>(buffer + uint64_t(height - 1) * rowBytes);
      transfer.videoBufferSize = rowBytes;
      transfer.transferWord19 = 0;
      transfer.trailingWords[13] = rowBytes;
    }

    AUTOCIRCULATE_TRANSFER_STATUS_STRUCT done;
    std::memset(&done, 0, sizeof done);
    bool moved = card->TransferWithAutoCirculate(&transfer, &done);
    if (moved) result = 0;
    if (moved && wideFlip) {
      for (long long k = 0; k + 2 <= height; ++k) {
        uint32_t* host = reinterpret_cast<uint32_t*>(buffer + uint64_t(height - 2 - k) * rowBytes);
        uint32_t offset = uint32_t((k + 1) * rowBytes);
        bool ok = playout ? card->DmaWrite(kRowEngine, done.transferFrame, host, offset, rowBytes)
                          : card->DmaRead(kRowEngine, done.transferFrame, host, offset, rowBytes);
        if (!ok) {
          result = 7;
          break;
        }
      }
    }
    if (capture) {
      long long frames = 0;
      bool dropFrame = false;
      uint32_t present = 0;
      if (card->ReadRegister(kRegRP188InOut1DBB, &present, 0x20000, 17) && present)
        zkr4device::DecodeRP188(done.frameRP188, timeBase, frames, dropFrame);
      image->SetType(StreamsDataVideoImage::kTimecode, frames);
      image->SetType(StreamsDataVideoImage::kDropFrame, dropFrame ? 1LL : 0LL);
      image->SetType(StreamsDataVideoImage::kTimeStamp, (long long)(done.frameTime / 1000));
      image->SetType(StreamsDataVideoImage::kBufferSize, (long long)rowBytes * height);
      if (blip) blip->SetType(StreamsDataBlip::kDataSize, (long long)done.audioBytes);
      if (ancillary) {
        ancillary->SetType(StreamsDataAncillary::kTimecode, frames);
        ancillary->SetType(StreamsDataAncillary::kDropFrame, dropFrame ? 1LL : 0LL);
      }
    }
  }
  return result;
}
