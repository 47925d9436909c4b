// The codec module over the system's video toolbox: ProRes compression from
// 'R10k', 'BGRA', 'v210' and '2vuy' and decompression back to them. Sessions
// are cached per geometry, codec and pixel format, created in batches of one
// per conversion thread and released when the parameters change or the
// module closes.
#pragma once

#include <deque>

#include "streamscodec.h"
#include "vyxlock.h"
#include "vyxvideotoolbox.h"

struct VtTableRow {
  uint32_t source;
  uint32_t target;
  bool decode;
  bool encode;
  const char* name;
  uint32_t platformFirst;   // decode: codec type; encode: pixel format
  uint32_t platformSecond;  // decode: pixel format; encode: codec type
};

struct VtDecodeEntry {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t codecType = 0;
  uint32_t pixelFormat = 0;
  uint32_t generation = 0;  // 0: made for a single caller
  VTDecompressionSessionRef session = nullptr;
};

struct VtEncodeEntry {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t codecType = 0;
  uint32_t generation = 0;
  VTCompressionSessionRef session = nullptr;
};

class StreamsCodecVt : public StreamsCodec {
public:
  enum { kRowCount = 28, kSizeCount = 2 };
  static const VtTableRow* Table();

  StreamsCodecVt();
  ~StreamsCodecVt() override;

  void Reset();
  using StreamsCodec::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;
  StreamsErr Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;

  VtDecodeEntry OpenDecodeSession(uint32_t width, uint32_t height, uint32_t codecType, uint32_t pixelFormat,
                                  uint32_t sessionCount, CMVideoFormatDescriptionRef format,
                                  StreamsDataVideoImage* target);
  void CloseDecodeSession(VtDecodeEntry entry);
  VtEncodeEntry OpenEncodeSession(uint32_t width, uint32_t height, uint32_t codecType, uint32_t sessionCount,
                                  StreamsDataVideoImage* target);
  void CloseEncodeSession(VtEncodeEntry entry);
  static void ReleaseDecodeSession(VtDecodeEntry& entry);
  static void ReleaseEncodeSession(VtEncodeEntry& entry);

  // Idle sessions and generations, for tests of the caches.
  size_t QueuedDecodeSessions();
  size_t QueuedEncodeSessions();
  uint32_t DecodeGeneration();
  uint32_t EncodeGeneration();

private:
  VyxLock m_decodeLock;
  std::deque<VtDecodeEntry> m_decodeQueue;
  uint32_t m_decodeGeneration;
  VyxLock m_encodeLock;
  std::deque<VtEncodeEntry> m_encodeQueue;
  uint32_t m_encodeGeneration;
};

// What one frame handed to a session came back with.
struct VtFrameResult {
  StreamsDataVideoImage* target = nullptr;
  OSStatus status = 0;
  bool delivered = false;
};

void decompressedFrameCallback(void* outputRef, void* sourceFrameRef, OSStatus status, VTDecodeInfoFlags flags,
                               CVImageBufferRef image, CMTime presentation, CMTime duration);
void compressedFrameCallback(void* outputRef, void* sourceFrameRef, OSStatus status, VTEncodeInfoFlags flags,
                             CMSampleBufferRef sample);
void pixelBufferReleaseBytesCallback(void* refCon, const void* base);
