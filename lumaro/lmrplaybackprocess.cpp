// The playback engine's per-frame work: a frame read from the clip with its
// audio, decoded and converted for the device, and the desktop image.
#include <cmath>
#include <cstdio>

#include "lmrplaybackengine.h"
#include "streamsdatablip.h"
#include "streamsdatacodec.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdatapattern.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsfourcc.h"

namespace {

StreamsData* ImageOf(StreamsDataFrame& f) { return f.QueryDataByType("StreamsDataVideoImage", 0); }
StreamsData* AudioOf(StreamsDataFrame& f) { return f.QueryDataByType("StreamsDataBlip", 0); }
uint32_t FourccOf(StreamsData* image) { return uint32_t(image->QueryInt64(StreamsDataVideoImage::kFourcc)); }

}  // namespace

StreamsErr EnginePlayback::ReadFrame(StreamsDataFrame& frame, long long index, int, bool video, bool audio) {
  StreamsLib* clip = QueryConnect(2);
  StreamsLib* device = QueryConnect(1);
  StreamsData* image = ImageOf(frame);
  if (clip == nullptr || device == nullptr || image == nullptr) return 7;
  StreamsPlayerSettings s = QuerySettings();

  image->ResetAllTypes();
  image->SetType(StreamsDataVideoImage::kFrameNumber, index);
  StreamsErr r = 7;
  if (s.readVideo && video) r = clip->Read(*image);
  // Whatever kept the clip's picture from the frame, the device shows black
  // rather than what the image buffer held before.
  if (r != 0 || !CanVideoDecodeImage(image)) {
    VyxVideoFormat format(s.deviceVideoFormat);
    StreamsDataMedia media;
    media.SetType(StreamsDataMedia::kWidth, (long long)format.QueryWidth());
    media.SetType(StreamsDataMedia::kHeight, (long long)format.QueryHeight());
    media.SetType(StreamsDataMedia::kVideoFourcc, (long long)StreamsFourcc(s.devicePixelFormat).QueryPrimary());
    media.SetType(StreamsDataMedia::kTestPatternFlag, 1LL);
    m_imagePattern.Set(media);
    StreamsDataPattern pattern;
    pattern.SetType(StreamsDataPattern::kPatternNumber, 17LL);
    m_imagePattern.Set(pattern);
    image->ResetAllTypes();
    image->SetType(StreamsDataVideoImage::kFrameNumber, index);
    r = m_imagePattern.Read(*image);
    if (r != 0)
      std::printf("**** Read Frame Error=%d\n", int(r));
    else
      image->SetType(StreamsDataVideoImage::kTimecode, s.mediaStart + index);
  }

  StreamsData* block = AudioOf(frame);
  if (block != nullptr) {
    block->ResetAllTypes();
    block->SetType(StreamsDataBlip::kFrameNumber, index);
    StreamsDataDeviceFeatures features;
    device->Query(features);
    block->SetType(StreamsDataBlip::kAudioFormat, features.QueryAudioBase(StreamsDataDeviceFeatures::kAudioFormat));
    bool skip = false;
    {
      VyxAutoLock g(&m_engineLock);
      if (m_settings.skipClipAudioOnce) {
        m_settings.skipClipAudioOnce = false;
        skip = true;
      }
    }
    StreamsDataBlip source;
    source.SetType(StreamsDataBlip::kFrameNumber, index);
    r = 3;
    if (s.readAudio && audio && !skip) r = clip->Read(source);
    if (r != 0) {
      StreamsDataMedia media;
      media.SetType(StreamsDataMedia::kFrameRate, s.mediaTimeBase);
      media.SetType(StreamsDataMedia::kAudioFormat, features.QueryAudioBase(StreamsDataDeviceFeatures::kAudioFormat));
      m_audioPattern.Set(media);
      StreamsDataWave wave;
      wave.SetType(StreamsDataWave::kWaveform, 0LL);
      m_audioPattern.Set(wave);
      r = m_audioPattern.Read(source);
    }
    if (r == 0) m_audioConv.Do(source, *block);
  }
  return 0;
}

bool EnginePlayback::CanVideoDecodeImage(StreamsData* image) {
  if (image == nullptr) return false;
  uint32_t code = FourccOf(image);
  if (StreamsFourcc(code).QueryIsRecognized()) return true;
  StreamsLib* pack = QueryConnect(7);
  if (pack == nullptr) return false;
  StreamsDataCodecFeatures features;
  pack->Query(features);
  long long count = features.QueryInt64(StreamsDataCodecFeatures::kEntryCount);
  for (long long i = 0; i < count; ++i)
    if (features.QueryInt64(StreamsDataCodecFeatures::kDirection, unsigned(i)) == 2 && uint32_t(features.QueryInt64(StreamsDataCodecFeatures::kSourceFourcc, unsigned(i))) == code) return true;
  return false;
}

StreamsErr EnginePlayback::ModifyFrame(StreamsDataFrame& source, StreamsDataFrame& w0, StreamsDataFrame& w1,
                                       int& which) {
  which = -1;
  if (StreamsData* image = ImageOf(source)) image->SetType(StreamsDataVideoImage::kThreadHint, m_modifyThreadCount.load());
  StreamsDataFrame* current = &source;
  StreamsErr r = DecompressFrame(source, w0);
  if (r == 0) {
    CopyMetaData(source, w0, false);
    current = &w0;
    which = 0;
  }
  if (r == 0 || r == 15) {
    PreScaleFrame(*current);
    r = ConvertFrame(*current, w1);
    if (r == 0) {
      CopyMetaData(*current, w1, false);
      current = &w1;
      which = 1;
    }
  }
  // The sound goes with the picture. The source is a read frame that its
  // stage gives up next, so its block moves over instead of being copied.
  StreamsData* mine = AudioOf(*current);
  StreamsData* theirs = AudioOf(source);
  if (mine && theirs && mine != theirs) current->SwapData(source, "StreamsDataBlip");
  return r;
}

StreamsErr EnginePlayback::DecompressFrame(StreamsDataFrame& source, StreamsDataFrame& target) {
  StreamsData* image = ImageOf(source);
  if (image == nullptr) return 15;
  if (StreamsFourcc(FourccOf(image)).QueryFamily() == StreamsFourccFamily_Video) return 15;
  StreamsLib* pack = QueryConnect(7);
  if (pack == nullptr) return 3;
  StreamsData* out = ImageOf(target);
  if (out == nullptr) return 3;
  Vyx_PixelFormat pixel = QuerySettings().devicePixelFormat;
  out->SetType(StreamsDataVideoImage::kFourcc, (long long)GetOptimizedDecompressFourcc(FourccOf(image), StreamsFourcc(pixel).Query()));
  out->SetType(StreamsDataVideoImage::kWidth, image->QueryInt64(StreamsDataVideoImage::kWidth));
  out->SetType(StreamsDataVideoImage::kHeight, image->QueryInt64(StreamsDataVideoImage::kHeight));
  return pack->Do(*image, *out);
}

StreamsErr EnginePlayback::PreScaleFrame(StreamsDataFrame& frame) {
  StreamsData* image = ImageOf(frame);
  if (image == nullptr) return 0;
  uint32_t code = FourccOf(image);
  if (code == StreamsFourcc("C10h").Query() || code == StreamsFourcc("C10s").Query()) {
    image->SetType(StreamsDataVideoImage::kWidth, image->QueryInt64(StreamsDataVideoImage::kWidth) / 2);
    image->SetType(StreamsDataVideoImage::kHeight, image->QueryInt64(StreamsDataVideoImage::kHeight) / 2);
    image->SetType(StreamsDataVideoImage::kRowBytes, image->QueryInt64(StreamsDataVideoImage::kRowBytes) * 2);
  }
  return 0;
}

StreamsErr EnginePlayback::ConvertFrame(StreamsDataFrame& source, StreamsDataFrame& target) {
  StreamsData* in = ImageOf(source);
  StreamsData* out = ImageOf(target);
  if (in == nullptr || out == nullptr) return 3;
  uint32_t device = StreamsFourcc(QuerySettings().devicePixelFormat).Query();
  if (FourccOf(in) == device) return 15;
  out->SetType(StreamsDataVideoImage::kFourcc, (long long)device);
  return m_imageConv.Do(*in, *out);
}

void EnginePlayback::CopyMetaData(StreamsDataFrame& source, StreamsDataFrame& target, bool withAudio) {
  target.SetFrameTime(source.QueryFrameTime());
  target.SetFrameId(source.QueryFrameId());
  target.SetFrameUser(source.QueryFrameUser());
  target.SetFrameFlags(source.QueryFrameFlags());
  // Each frame owns its one block: a borrowed block would stay with the
  // target after the source went back to its pool and was filled again.
  // The target's block takes a copy, reusing its buffer.
  if (withAudio) {
    StreamsData* from = AudioOf(source);
    StreamsData* to = AudioOf(target);
    if (from && to && from != to) to->CopyAllViaSetQuery(from, to);
  }
}

StreamsErr EnginePlayback::ModifyForCanvas(StreamsDataFrame& source, StreamsDataFrame& w0, StreamsDataFrame& w1,
                                           int& which) {
  StreamsLib* screen = QueryConnect(6);
  if (screen == nullptr) return 0;
  StreamsDataWindow window;
  screen->Query(window);
  StreamsErr r = BuildScaled(source, w0, w1, which, StreamsFourcc("BGRA").Query(), window.QueryInt64(StreamsDataWindow::kWidth),
                             window.QueryInt64(StreamsDataWindow::kHeight));
  if (which == 1) CopyMetaData(source, w0, true);
  if (which == 2) CopyMetaData(source, w1, true);
  return r;
}

StreamsErr EnginePlayback::BuildScaled(StreamsDataFrame& source, StreamsDataFrame& w0, StreamsDataFrame& w1,
                                       int& which, uint32_t target, long long width, long long height) {
  StreamsData* images[3] = {ImageOf(source), ImageOf(w0), ImageOf(w1)};
  if (!images[0] || !images[1] || !images[2]) return 0;
  const uint32_t code = FourccOf(images[0]);
  const bool convert = code != target;
  const long long srcW = images[0]->QueryInt64(StreamsDataVideoImage::kWidth), srcH = images[0]->QueryInt64(StreamsDataVideoImage::kHeight);
  const long long full = VyxPixelFormat::QueryFullScaleWidth(int(srcW), int(srcH));
  const bool scale = !(full == width && srcH == height);
  bool scaleFirst = false;
  if (scale) {
    StreamsFourcc f(code);
    if (code == StreamsFourcc("YUY2").Query()) {
      scaleFirst = true;
    } else if (f.QueryBitsPerComponent() == 8 && f.QueryColorSpace() == 1) {
      unsigned int bytes = f.QueryBitsPerSample() / 8;
      scaleFirst = bytes == f.QueryBufferSize(1) && (bytes == 3 || bytes == 4);
    }
  }
  long long outW = width, outH = height;
  if (scale && srcH > 0) {
    if (double(full) / double(srcH) > double(width) / double(height)) {
      outW = width;
      outH = std::llround(double(srcH) * double(width) / double(full));
    } else {
      outH = height;
      outW = std::llround(double(full) * double(height) / double(srcH));
    }
    StreamsDataScale settings;
    settings.SetType(StreamsDataScale::kKeepFieldOrder, 1LL);
    settings.SetType(StreamsDataScale::kKeepBottomUp, 1LL);
    settings.SetType(StreamsDataScale::kByField, 1LL);
    m_canvasScaler.Set(settings);
  }
  which = 0;
  if (!QuerySettings().desktopDisplay) {
    MakeDummyBGRA(images[0], outW, outH, images[1]);
    which = 1;
    return 0;
  }
  auto scaleStep = [&]() {
    images[which + 1]->SetType(StreamsDataVideoImage::kFourcc, (long long)target);
    images[which + 1]->SetType(StreamsDataVideoImage::kWidth, outW);
    images[which + 1]->SetType(StreamsDataVideoImage::kHeight, outH);
    m_canvasScaler.Do(*images[which], *images[which + 1]);
    ++which;
  };
  if (scale && scaleFirst) scaleStep();
  if (convert) {
    images[which + 1]->SetType(StreamsDataVideoImage::kFourcc, (long long)target);
    m_imageConv.Do(*images[which], *images[which + 1]);
    ++which;
  }
  if (scale && !scaleFirst) scaleStep();
  return 0;
}

StreamsErr EnginePlayback::MakeDummyBGRA(StreamsData* source, long long width, long long height,
                                         StreamsData* target) {
  if (!source || !target || !source->IsSameId("StreamsDataVideoImage") ||
      !target->IsSameId("StreamsDataVideoImage"))
    return 3;
  target->SetType(StreamsDataVideoImage::kFourcc, (long long)StreamsFourcc("BGRA").Query());
  target->SetType(StreamsDataVideoImage::kWidth, width);
  target->SetType(StreamsDataVideoImage::kHeight, height);
  target->SetType(StreamsDataVideoImage::kRowBytes, width * 4);
  target->SetType(StreamsDataVideoImage::kBufferSize, width * height * 4);
  for (int key : {StreamsDataVideoImage::kFieldOrder, StreamsDataVideoImage::kBottomUp,
                  StreamsDataVideoImage::kFrameNumber, StreamsDataVideoImage::kTimecode,
                  StreamsDataVideoImage::kTimeBase, StreamsDataVideoImage::kTimeStamp,
                  StreamsDataVideoImage::kDropFrame, StreamsDataVideoImage::kAspectRect})
    target->CopyType(source, key);
  return 0;
}

StreamsErr EnginePlayback::ScaleFrame(StreamsDataFrame& source, StreamsDataFrame& target) {
  StreamsLib* device = QueryConnect(1);
  if (device == nullptr) return 7;
  StreamsData* in = ImageOf(source);
  StreamsData* out = ImageOf(target);
  if (in == nullptr || out == nullptr) return 3;
  StreamsDataDevice record;
  device->Query(record);
  VyxVideoFormat format(Vyx_VideoFormat(record.QueryInt64(StreamsDataDevice::kVideoFormat)));
  long long W = format.QueryWidth(), H = format.QueryHeight();
  long long I = (long long)format.QueryInterlace();
  long long srcW = in->QueryInt64(StreamsDataVideoImage::kWidth), srcH = in->QueryInt64(StreamsDataVideoImage::kHeight), srcI = in->QueryInt64(StreamsDataVideoImage::kFieldOrder);
  StreamsRect rect = in->QueryRect(StreamsDataVideoImage::kAspectRect);
  Vyx_PixelFormat scaled = Vyx_PixelFormat(0);
  if (VyxPixelFormat::QueryIsScalable(uint32_t(srcW), uint32_t(W), uint32_t(rect.QueryWidth()), uint32_t(rect.QueryHeight()),
                                      nullptr, &scaled) &&
      record.QueryInt64(StreamsDataDevice::kPixelFormat) == (long long)scaled)
    W = srcW;
  bool needed = srcW != W || srcH != H || (srcI != I && srcI != 0 && I != 0);
  if (!needed) return 15;
  long long x = (W - srcW) >> 1, y = (H - srcH) >> 1;
  StreamsDataScale settings;
  settings.SetType(StreamsDataScale::kKeepFieldOrder, 1LL);
  settings.SetType(StreamsDataScale::kKeepBottomUp, 1LL);
  settings.SetType(StreamsDataScale::kUseSourceRect, 0LL);
  settings.SetType(StreamsDataScale::kUseDestinationRect, 1LL);
  settings.SetType(StreamsDataScale::kDestinationRect, StreamsRect(int(x), int(y), int(x + srcW), int(y + srcH)));
  m_deviceScaler.Set(settings);
  out->SetType(StreamsDataVideoImage::kWidth, W);
  out->SetType(StreamsDataVideoImage::kHeight, H);
  out->SetType(StreamsDataVideoImage::kFieldOrder, I);
  out->SetType(StreamsDataVideoImage::kAspectRect, rect);
  return m_deviceScaler.Do(*in, *out);
}
