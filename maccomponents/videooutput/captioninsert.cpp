// Closed captions into the frames handed to the device: CEA-608 pairs as
// line-21 waveforms, CEA-708 packets in VANC line 9 or in a ProRes frame's
// ancillary block.
#include <cstring>

#include "videooutput.h"
#include "zkr4line21captioner.h"
#include "zkr4prores.h"
#include "zkr4smpteancdata.h"

namespace QLW {
namespace VO {
namespace Brisa {

using QLW::Brisa::DecompressRecord;

namespace {
const uint32_t kV210 = VyxFourCC("v210"), k2vuy = VyxFourCC("2vuy");
}

// Draws one byte pair per field into the picture in place. Without a frame buffer the source
// picture itself is written to, which is why its const is cast away.
void VideoOutput::Add608ClosedCaptioning(DecompressRecord* r) {
  QLW::Brisa::CCParams* cc = r->Captions();
  if (!cc->valid || cc->dataType != VyxFourCC("c608")) return;
  // A missing pair becomes 0x80 0x80, a null byte with its odd parity bit set. With dataSize 2,
  // field 1 carries the data and field 2 is filled with nulls.
  const uint8_t f1a = cc->dataSize >= 2 ? cc->data[0] : 0x80, f1b = cc->dataSize >= 2 ? cc->data[1] : 0x80;
  const uint8_t f2a = cc->dataSize >= 4 ? cc->data[2] : 0x80, f2b = cc->dataSize >= 4 ? cc->data[3] : 0x80;
  uint8_t* base;
  uint32_t rowBytes, height, format;
  if (r->frameBuffer != nullptr) {
    rowBytes = r->frameBufferRowBytes;
    // VANC rows lie above the picture in the same buffer and must be skipped: a VANC height of 512
    // over 486 picture rows moves base down 26 rows.
    base = r->frameBuffer + (r->vancInFrameBuffer ? (r->vancFrameHeight - r->frameBufferHeight) * rowBytes : 0);
    height = r->frameBufferHeight;
    format = r->frameBufferFormat;
  } else {
    base = const_cast<uint8_t*>(r->sourceData);
    rowBytes = r->sourceRowBytes;
    height = r->sourceHeight;
    format = r->sourceFormat;
  }
  if (base == nullptr || height != 486 || (format != k2vuy && format != kV210)) return;
  CZKR4Line21Captioner* captioner = GetCaptioner();
  const uint8_t pairs[2][2] = {{f1a, f1b}, {f2a, f2b}};
  for (int field = 0; field < 2; ++field) {
    // line points into the captioner's own buffer, which the next EncodeLine overwrites, so each
    // field has to be copied out within its pass.
    const unsigned char* line = captioner->EncodeLine(char(pairs[field][0]), char(pairs[field][1]));
    uint8_t* dst = base + uint32_t(field + 1) * rowBytes;
    if (format == k2vuy) std::memcpy(dst, line, 1440);
    else CZKR4Line21Captioner::ConvertLineData8BitTo10BitYCbCr(line, reinterpret_cast<uint32_t*>(dst), 720);
  }
}

// Needs a frame that carries VANC rows, and muxer_ must be set, since it builds the packet.
void VideoOutput::Add708ClosedCaptioning(DecompressRecord* r) {
  QLW::Brisa::CCParams* cc = r->Captions();
  if (!r->vancInFrameBuffer || !cc->valid || cc->dataType != VyxFourCC("c708")) return;
  uint8_t* frame = r->frameBuffer ? r->frameBuffer : const_cast<uint8_t*>(r->sourceData);
  const uint32_t format = r->frameBuffer ? r->frameBufferFormat : r->sourceFormat;
  if (frame == nullptr || (format != k2vuy && format != kV210)) return;
  uint16_t* packet = nullptr;
  uint32_t words = 0;
  if (!muxer_->BuildCaptionPacket(cc->data, cc->dataSize, settings.frameRate, &packet, &words)) return;
  CZKR4SMPTEAncData::InsertAncAtSmpteLine(packet, words, 9, 1, reinterpret_cast<uint32_t*>(frame),
                                          ZKR4VideoFormat(settings.videoFormat),
                                          format == kV210 ? ZKR4_FBF_10BIT_YCBCR : ZKR4_FBF_8BIT_YCBCR);
}

void VideoOutput::AddCCTrackDataToProRes(DecompressRecord* r) {
  QLW::Brisa::CCParams* cc = r->Captions();
  // The capacity of the buffer the compressed frame lies in.
  const bool own = r->frameBuffer != nullptr && r->frameBuffer == reinterpret_cast<uint8_t*>(proResFrame_);
  // Three cases: our own ProRes frame, the preprocess buffer, or a foreign buffer, for which only
  // its present size is known.
  const uint32_t capacity = own ? uint32_t(proResFrameSize_)
                                : (r->frameBuffer == preprocessBuffer_.buffer ? preprocessBuffer_.capacity
                                                                              : r->frameBufferSize);
  // Erased before the tests below, so a frame without usable captions does not go out with an old
  // packet in it.
  if (r->frameBuffer != nullptr) CZKR4_ProRes::EraseAncData(r->frameBuffer, capacity);
  if (!r->vancFrame || !cc->valid || cc->dataType != VyxFourCC("c708") || r->frameBuffer == nullptr) {
    Log(0, "VideoOutput::AddCCTrackDataToProRes - bad parameters!!\n");
    return;
  }
  uint16_t* packet = nullptr;
  uint32_t words = 0;
  if (!muxer_->BuildCaptionPacket(cc->data, cc->dataSize, settings.frameRate, &packet, &words)) return;
  // A compressed packet takes its data count plus 7 bytes, so up to 249 data bytes fit.
  uint8_t buffer[256];
  uint32_t length = 0;
  CZKR4SMPTEAncData::CompressAncPacket(packet, buffer, sizeof buffer, &length, ZKR4_SMPTEAncChannelSelect_Y, 9);
  const uint32_t size = CZKR4_ProRes::WriteAncData(r->frameBuffer, capacity, buffer, length);
  // A size equal to capacity already counts as full; the recorded sizes then stay as they were.
  if (size >= capacity) Log(0, "VideoOutput::AddCCTrackDataToProRes out of room!!\n");
  else r->frameBufferSize = r->vancFrameSize = size;
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
