// Arbitrary bytes as one frame handed to the video output, as the transfer
// codec hands a movie's sample and description to it: the picture's format,
// size, row bytes and data, its captions and time code, in one of the output's
// display modes on the first simulated device. The frame is queued, taken by
// the muxer's frame cycle (pre-processing, captions, burn-in) and flushed.
//
// Input: source format (1 byte, an index into kFormats), display mode (1),
// width and height (2 each, little-endian), row bytes (4), flags (1), caption
// length (1) and the caption bytes, then the picture.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decompressrecord.h"
#include "fuzzhome.h"
#include "videooutput.h"
#include "vyxmuxer.h"
#include "vyxvideoout.h"

namespace {

using QLW::Brisa::DecompressRecord;
using QLW::Mux::Brisa::Muxer;

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

const OSType kFormats[] = {F("2vuy"), F("v210"), F("R10k"), F("R10g"), F("Qrez"), F("BGRA"), OSType(32),
                           F("apch"), F("apcn"), F("ap4h"), F("dvc "), F("yuvs"), F("b64a"), F("r210")};

struct Output {
  ComponentInstance vo = 0;
  Muxer* muxer = nullptr;
  std::vector<long> modes;
  long mode = 0;
  bool begun = false;
};

void Done(DecompressRecord*) {}

Output* Setup() {
  fuzzhome::Use();
  auto* out = new Output;
  auto* m = new Muxer(0);
  // The device's own capabilities; every display mode it lists.
  m->SetVideoFormatFilter([](int32_t, int32_t, int32_t, int32_t, int32_t) { return true; });
  m->SetFrameThreadEnabled(false);
  VyxRegisterMuxer(m);
  out->muxer = m;
  VyxSetProcessIdentity(F("APPL"), F("TVOD"), "fuzz");
  QLW::VO::Brisa::RegisterVideoOutput();
  const ComponentDescription cd{F("vout"), F("PlmX"), F("VyxV"), 0, 0};
  if (OpenAComponent(FindNextComponent(0, &cd), &out->vo) != 0) return out;
  auto& object = *reinterpret_cast<QLW::VO::Brisa::VideoOutput*>(GetComponentInstanceStorage(out->vo));
  for (const auto& e : object.outputInfoList) out->modes.push_back(e.first);
  return out;
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Output* out = Setup();
  if (out->vo == 0 || out->modes.empty() || size < 12) return 0;
  const OSType format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  const long mode = out->modes[data[1] % out->modes.size()];
  const uint32_t width = Le16(data + 2) % 4097, height = Le16(data + 4) % 2161;
  const uint32_t rowBytes = Le32(data + 6);
  const uint8_t flags = data[10];
  const size_t captionBytes = std::min<size_t>(data[11], size - 12);
  const uint8_t* caption = data + 12;
  const uint8_t* picture = caption + captionBytes;
  const size_t pictureBytes = size - 12 - captionBytes;

  if (mode != out->mode || !out->begun) {
    if (out->begun) QTVideoOutputEnd(out->vo);
    out->begun = false;
    if (QTVideoOutputSetDisplayMode(out->vo, mode) != 0) return 0;
    out->mode = mode;
    if (QTVideoOutputBegin(out->vo) != 0) return 0;
    out->begun = true;
  }

  std::vector<uint8_t> source(picture, picture + pictureBytes);
  DecompressRecord r;
  std::memset(&r, 0, sizeof r);
  r.frameTime.scale = 30000;
  r.frameTime.duration = 1001;
  r.frameTime.rate = (flags & 1) ? -65536 : 65536;
  r.completionCallback = Done;
  r.sourceData = source.data();
  r.sourceSize = uint32_t(source.size());
  r.sourceRowBytes = rowBytes;
  r.sourceWidth = width;
  r.sourceHeight = height;
  r.sourceFormat = format;
  r.isAsync = 1;
  r.isImmediate = 1;
  r.repeatCount = 1 + ((flags >> 1) & 1);
  r.ioChannelCount = 1;
  r.playDirection = (flags & 1) ? 0 : 1;
  r.swapFieldOrder = (flags >> 2) & 1;
  r.timecodeValid = (flags >> 3) & 1;
  r.timecodeFormat = (flags >> 4) & 3;
  r.timecodeStartFrames = Le32(data + 6) % 2592000;
  r.burnInMode = (flags >> 6) & 3;
  if (captionBytes > 0) {
    r.captionPresent = 1;
    r.captionType = (flags & 0x80) ? F("c708") : F("c608");
    r.captionLength = uint32_t(captionBytes);
    std::memcpy(r.captionData, caption, captionBytes);
  }
  auto& object = *reinterpret_cast<QLW::VO::Brisa::VideoOutput*>(GetComponentInstanceStorage(out->vo));
  if (object.BandDecompress(&r) == 0) {
    out->muxer->RunFrameCycle();
    out->muxer->RunFrameCycle();
  }
  object.Flush();
  out->muxer->RunFrameCycle();
  out->muxer->TakeFrames();  // the muxer's record of the frames it took
  return 0;
}
