// ProRes output: compression of frames for devices that take ProRes, the
// decompression sequence the transfer codec may begin, and the embedding of
// a frame's compressed ancillary block into its VANC lines.
#include <cstring>
#include <new>

#include "videooutput.h"
#include "zkr4smpteancdata.h"

namespace QLW {
namespace VO {
namespace Brisa {

using QLW::Brisa::DecompressRecord;

// A sequence with a recorded error counts as not begun, so CompressToProRes then leaves frames
// untouched.
bool VideoOutput::IsBegunCompressProRes() {
  return proResCompressor_.compressor.sequence != 0 && proResCompressor_.compressor.lastError == 0;
}

// The output codec and the interlace flag come from settings, which must be filled in before this
// call.
int16_t VideoOutput::BeginCompressProRes(unsigned long sourceType, unsigned long width, unsigned long height) {
  return proResCompressor_.CompressFrameBegin(OSType(sourceType), settings.fourCC, uint32_t(width), uint32_t(height),
                                              settings.IsInterlace());
}

bool VideoOutput::IsBegunDecompressProRes() { return proResDecompressBegun_; }

// Prepares the sequence and the one frame buffer that DecompressProRes later hands out. The buffer
// is given to the sequence here, which is why the per-frame call passes no destination. A missing
// description returns paramErr before any state changes.
int16_t VideoOutput::BeginDecompressProRes(ImageDescriptionHandle desc, char* data, unsigned long size,
                                           unsigned long pixelFormat) {
  ImageDescription* d = VyxImageDesc(desc);
  if (d == nullptr) return paramErr;
  const uint32_t rowBytes = MacFrameBuffer::GetRowBytes(uint32_t(pixelFormat), uint32_t(d->width));
  char* buffer = GetFrameBuffer(&proResDecompressFrame_, &proResDecompressFrameSize_,
                                (unsigned long)(rowBytes) * (unsigned long)(d->height));
  if (proResDecompressBegun_) proResDecompress_.End();
  proResDecompressBegun_ = false;
  const int16_t result =
      proResDecompress_.Begin(desc, data, long(size), OSType(pixelFormat), buffer, rowBytes);
  // Follows the sequence number rather than the result code, as the caller gets the result
  // separately.
  proResDecompressBegun_ = proResDecompress_.sequence != 0;
  return result;
}

// Returns a block of at least the needed size, kept through the caller's pointer and size pair.
// With 1000000 bytes held, a request for 800000 returns the same block, while one for 1200000
// replaces it. Old contents are not carried over, and pointers to the old block become invalid.
// The block comes from new[], so its owner must release it with delete[].
char* VideoOutput::GetFrameBuffer(char** buffer, unsigned long* size, unsigned long needed) {
  if (buffer == nullptr || size == nullptr) return nullptr;
  if (*buffer != nullptr && *size >= needed) return *buffer;
  // Freed before the new allocation, so the two blocks never exist together. If that allocation
  // fails, the pair stays at null and 0.
  delete[] *buffer;
  *buffer = nullptr;
  *size = 0;
  // A request for 0 still yields a valid pointer, so null always means failure.
  char* block = new (std::nothrow) char[needed ? needed : 1];
  if (block == nullptr) {
    Log(4, "ERROR allocating %d byte frame buffer!!\n", int(needed));
    return nullptr;
  }
  *buffer = block;
  *size = needed;
  return block;
}

// Compresses into proResFrame_, which all frames share: the next call overwrites the data this
// record points to. Without a begun sequence the record is left as it was, with no error stored in
// it.
void VideoOutput::CompressToProRes(DecompressRecord* r) {
  if (!IsBegunCompressProRes()) {
    Log(0, "VideoOutput::proResCompress_ not initialized!!\n");
    return;
  }
  // The room the sequence reports, which is more than a 1080 4:2:2 frame's
  // for larger frames and 4:4:4 profiles.
  const unsigned long room = (unsigned long)proResCompressor_.compressor.maxCompressedSize;
  char* buffer = GetFrameBuffer(&proResFrame_, &proResFrameSize_, room);
  // Stands as the error if no buffer could be obtained, because CompressFrame is then skipped.
  int16_t result = codecSizeErr;
  if (buffer != nullptr) {
    proResCompressor_.SetSourceGamma(r->sourceGamma);
    proResCompressor_.SetMatrixType(r->sourceMatrix);
    proResCompressor_.SetDestinationGamma(r->frameBufferGamma);
    proResCompressor_.SetRGB10Endian(int32_t(r->rgbEndian));
    result = proResCompressor_.CompressFrame(r->sourceData, r->sourceWidth, r->sourceHeight, r->sourceRowBytes,
                                             reinterpret_cast<uint8_t*>(buffer));
  }
  if (result != 0) {
    // Not handed over as an uncompressed frame to a device that takes ProRes.
    r->frameBuffer = nullptr;
    r->result = result ? result : int16_t(codecErr);
    return;
  }
  r->frameBuffer = reinterpret_cast<uint8_t*>(buffer);
  // Both sizes become the compressed byte count, known only after CompressFrame, so later steps no
  // longer see a size based on rows.
  r->frameBufferSize = r->vancFrameSize = uint32_t(proResCompressor_.CompressedSize());
}

// On success the record points to the shared buffer set up by BeginDecompressProRes, valid until
// the next frame is decompressed. On failure its frameBuffer and sizes stay unchanged and only the
// missing sequence is logged.
void VideoOutput::DecompressProRes(DecompressRecord* r) {
  if (!IsBegunDecompressProRes()) {
    Log(0, "VideoOutput::proResDecompress_ not initialized!!\n");
    return;
  }
  if (r->sourceData == nullptr || proResDecompressFrame_ == nullptr) return;
  if (proResDecompress_.DecompressFrame(r->sourceData, long(r->sourceSize)) != 0) return;
  r->frameBuffer = reinterpret_cast<uint8_t*>(proResDecompressFrame_);
  r->frameBufferSize = r->vancFrameSize = uint32_t(proResDecompressFrameSize_);
}

// Writes into frameBuffer, so that must already be set. Without it or without ancillary data
// nothing happens.
void VideoOutput::EmbedCompressedAncData(DecompressRecord* r) {
  if (r->ancData == nullptr || r->frameBuffer == nullptr) return;
  // The block opens with a big-endian 16-bit count: bytes 0x01 0x20 give 288. The data proper
  // follows at offset 2.
  const uint32_t count = (uint32_t(r->ancData[0]) << 8) | r->ancData[1];
  CZKR4SMPTEAncData::EmbedCompressedAnc(r->ancData + 2, reinterpret_cast<uint32_t*>(r->frameBuffer), count,
                                        ZKR4VideoFormat(settings.videoFormat),
                                        MacFrameBuffer::GetFrameBufferFormat(r->frameBufferFormat, false));
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
