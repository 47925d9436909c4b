/*
 * Encodes and decodes ProRes pictures with VideoToolbox and keeps the sessions in two queues for
 * reuse. A conversion finds its table row, takes a session out of the queue or creates one, runs a
 * single frame through it, reads the VtFrameResult its callback filled, and puts the session back.
 * While a session is out, no other call can find it, so conversions hold the locks only for queue
 * and generation work. The generation number separates current sessions from outdated ones.
 */
#include "streamscodecvt.h"

#include <algorithm>
#include <cstring>

#include "streamscodecutil.h"

using streamscodec::Fourcc;
using streamscodec::QueryU32;

namespace {

const char kProRes4444[] = "Apple ProRes 4444";
const char kProResHq[] = "Apple ProRes 422 (HQ)";
const char kProRes422[] = "Apple ProRes 422";
const char kProResLt[] = "Apple ProRes 422 (LT)";
const char kProResProxy[] = "Apple ProRes 422 (Proxy)";

// In a decode row platformFirst is the codec type and platformSecond the pixel format to deliver.
constexpr VtTableRow Dec(const char (&s)[5], const char (&t)[5], const char* name) {
  return VtTableRow{Fourcc(s), Fourcc(t), true, false, name, Fourcc(s), Fourcc(t)};
}
// Here the roles are swapped: platformFirst is the pixel format of the source and platformSecond
// the codec type.
constexpr VtTableRow Enc(const char (&s)[5], const char (&t)[5], const char* name) {
  return VtTableRow{Fourcc(s), Fourcc(t), false, true, name, Fourcc(s), Fourcc(t)};
}

// Order decides the default when decoding: a target without a code gets the first row of its
// source, which is 'R10k' for 'ap4h' and 'v210' for the other four codecs.
const VtTableRow kVtTable[StreamsCodecVt::kRowCount] = {
    Dec("ap4h", "R10k", kProRes4444), Dec("ap4h", "BGRA", kProRes4444), Dec("ap4h", "v210", kProRes4444),
    Dec("ap4h", "2vuy", kProRes4444), Dec("apch", "v210", kProResHq),   Dec("apch", "2vuy", kProResHq),
    Dec("apch", "BGRA", kProResHq),   Dec("apcn", "v210", kProRes422),  Dec("apcn", "2vuy", kProRes422),
    Dec("apcn", "BGRA", kProRes422),  Dec("apcs", "v210", kProResLt),   Dec("apcs", "2vuy", kProResLt),
    Dec("apcs", "BGRA", kProResLt),   Dec("apco", "v210", kProResProxy), Dec("apco", "2vuy", kProResProxy),
    Dec("apco", "BGRA", kProResProxy), Enc("R10k", "ap4h", kProRes4444), Enc("BGRA", "ap4h", kProRes4444),
    Enc("v210", "ap4h", kProRes4444), Enc("2vuy", "ap4h", kProRes4444), Enc("v210", "apch", kProResHq),
    Enc("2vuy", "apch", kProResHq),   Enc("v210", "apcn", kProRes422),  Enc("2vuy", "apcn", kProRes422),
    Enc("v210", "apcs", kProResLt),   Enc("2vuy", "apcs", kProResLt),   Enc("v210", "apco", kProResProxy),
    Enc("2vuy", "apco", kProResProxy),
};

// Sizes published with every row: any size, then 1920 x 1080.
const uint32_t kProResResolutionTable[StreamsCodecVt::kSizeCount][2] = {{0, 0}, {1920, 1080}};

const char kToolkit[] = "Apple Vt";

const VtTableRow* FindDecodeRow(uint32_t source, uint32_t target) {
  for (const VtTableRow& row : kVtTable)
    if (row.decode && row.source == source && (target == 0 || row.target == target)) return &row;
  return nullptr;
}

const VtTableRow* FindEncodeRow(uint32_t source, uint32_t target) {
  // There is no default here: '2vuy' alone leads to five codecs, so a target code of 0 finds no
  // row and Compress returns 3.
  for (const VtTableRow& row : kVtTable)
    if (row.encode && row.source == source && row.target == target) return &row;
  return nullptr;
}

void CopyConverted(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  streamscodec::CopyKeys(source, target, streamscodec::kConvertedKeys);
}

}  // namespace

const VtTableRow* StreamsCodecVt::Table() { return kVtTable; }

StreamsCodecVt::StreamsCodecVt() : m_decodeGeneration(1), m_encodeGeneration(1) {
  SetId("StreamsCodecVt");
  Reset();
}

StreamsCodecVt::~StreamsCodecVt() { StreamsCodecVt::Close(); }

void StreamsCodecVt::Reset() {
  // No session is ever created with generation 1: the first miss raises the counter before
  // creating, so its sessions carry 2. The value 0 is kept for decode sessions opened without a
  // session count.
  m_decodeGeneration = 1;
  m_encodeGeneration = 1;
}

StreamsErr StreamsCodecVt::Open() {
  StreamsErr result = StreamsCodec::Open();
  if (result != 0) return result;
  // Both locks are held at once here, decode before encode. Code that needs both must keep this
  // order, or two threads could block each other.
  VyxAutoLock decodeGuard(&m_decodeLock);
  VyxAutoLock encodeGuard(&m_encodeLock);
  unsigned int index = 0;
  for (const VtTableRow& row : kVtTable) {
    // Each row takes two indexes: row 0 gets 0 and 1, row 1 gets 2 and 3. The sizes are only
    // published, as conversions use the size the picture carries.
    for (const auto& size : kProResResolutionTable) {
      AddFeature(index++, row.source, row.target, size[0], size[1], size[0], size[1], -1, row.name,
                 row.encode ? 1 : 2, kToolkit);
    }
  }
  return result;
}

StreamsErr StreamsCodecVt::Close() {
  StreamsErr result = StreamsCodec::Close();
  {
    VyxAutoLock guard(&m_decodeLock);
    // The queue holds idle sessions only, so conversions must have finished before Close is
    // called.
    for (VtDecodeEntry& e : m_decodeQueue) ReleaseDecodeSession(e);
    m_decodeQueue.clear();
  }
  {
    VyxAutoLock guard(&m_encodeLock);
    for (VtEncodeEntry& e : m_encodeQueue) ReleaseEncodeSession(e);
    m_encodeQueue.clear();
  }
  // Must follow the clearing of the queues. With the counter back at 1, a leftover session of
  // generation 2 would escape the next sweep and then pass for current once the counter reached 2
  // again.
  Reset();
  return result;
}

void StreamsCodecVt::ReleaseDecodeSession(VtDecodeEntry& entry) {
  if (entry.session == nullptr) return;
  // Invalidating ends the session at once, while CFRelease only gives up this reference. Clearing
  // the pointer lets a second call on the same entry return at the top.
  VTDecompressionSessionInvalidate(entry.session);
  CFRelease(entry.session);
  entry.session = nullptr;
}

void StreamsCodecVt::ReleaseEncodeSession(VtEncodeEntry& entry) {
  if (entry.session == nullptr) return;
  VTCompressionSessionInvalidate(entry.session);
  CFRelease(entry.session);
  entry.session = nullptr;
}

StreamsErr StreamsCodecVt::Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  void* data = source->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  if (data == nullptr) return 3;
  const size_t size = static_cast<size_t>(source->QueryInt64(StreamsDataVideoImage::kBufferSize));
  const uint32_t width = QueryU32(source, 1);
  const uint32_t height = QueryU32(source, 2);
  const uint32_t fourcc = QueryU32(source, 4);
  VyxTimeBase timeBase;
  source->QueryType(StreamsDataVideoImage::kTimeBase, timeBase);
  const uint32_t sessions = QueryU32(source, 24);
  // Reads the code the target carries on entry. The callback later replaces it with the pixel
  // format that was delivered.
  const VtTableRow* row = FindDecodeRow(fourcc, QueryU32(target, 4));
  if (row == nullptr) return 3;

  CMVideoFormatDescriptionRef format = nullptr;
  if (CMVideoFormatDescriptionCreate(kCFAllocatorDefault, row->platformFirst, static_cast<int32_t>(width),
                                     static_cast<int32_t>(height), nullptr, &format) != 0)
    return 1;
  CMBlockBufferRef block = nullptr;
  // Wraps the source bytes without copying them. kCFAllocatorNull keeps the block buffer from
  // freeing them, so the source must stay alive until the sample is released.
  if (CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, data, size, kCFAllocatorNull, nullptr, 0, size, 0,
                                         &block) != 0) {
    CFRelease(format);
    return 1;
  }
  CMSampleTimingInfo timing;
  // A frame duration of 1001 with a time scale of 30000 gives 1001/30000 of a second. The picture
  // always starts at time 0, as each call decodes one picture on its own.
  timing.duration = CMTimeMake(timeBase.GetFrameDuration(), static_cast<int32_t>(timeBase.GetFrameTimeScale()));
  timing.presentationTimeStamp = CMTimeMake(0, static_cast<int32_t>(timeBase.GetFrameTimeScale()));
  timing.decodeTimeStamp = kCMTimeInvalid;
  CMSampleBufferRef sample = nullptr;
  if (CMSampleBufferCreate(kCFAllocatorDefault, block, true, nullptr, nullptr, format, 1, 1, &timing, 0, nullptr,
                           &sample) != 0) {
    CFRelease(format);
    CFRelease(block);
    return 1;
  }

  StreamsErr result = 0;
  // Lives on the stack and is read right after the decode call, so the callback must have run by
  // the time that call returns.
  VtFrameResult frame;
  frame.target = target;
  VtDecodeEntry entry =
      OpenDecodeSession(width, height, row->platformFirst, row->platformSecond, sessions, format, target);
  // The picture is decoded straight into the target when it has room for it.
  const size_t rowBytes = (StreamsFourcc(row->platformSecond).QueryBufferSize(width) + 15) / 16 * 16;
  // Stays null when the row size is 0 or the target cannot hold the picture. The callback then
  // copies the picture out of the buffer it is handed.
  CVPixelBufferRef into = nullptr;
  if (rowBytes > 0 && target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(rowBytes * height)) == 0 &&
      streamscodec::HoldsBytes(target, rowBytes * height))
    CVPixelBufferCreateWithBytes(kCFAllocatorDefault, width, height, row->platformSecond, target->QueryPointer(StreamsDataVideoImage::kPictureAddress),
                                 rowBytes, nullptr, nullptr, nullptr, &into);
  if (entry.session == nullptr ||
      VyxVTDecompressionSessionDecodeFrameInto(entry.session, sample, into, &frame) != 0)
    result = 1;
  CVPixelBufferRelease(into);
  // A frame the platform refused is a failure, not an unchanged picture.
  if (result == 0 && (frame.status != 0 || !frame.delivered)) result = 1;
  // The session goes back to the queue after a failed frame too, so one bad picture does not cost
  // the cached session.
  CloseDecodeSession(entry);
  CFRelease(format);
  CFRelease(sample);
  CFRelease(block);

  // Only a delivered picture takes over the source's keys. Key 4 is not among them, so the pixel
  // format set by the callback is kept.
  if (result == 0) {
    target->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
    CopyConverted(source, target);
  }
  return result;
}

// The first argument is the target of the call that created the session. A cached session outlives
// that call, so it is ignored and the current target travels with the frame instead.
void decompressedFrameCallback(void*, void* sourceFrameRef, OSStatus status, VTDecodeInfoFlags, CVImageBufferRef image,
                               CMTime, CMTime) {
  VtFrameResult* frame = static_cast<VtFrameResult*>(sourceFrameRef);
  if (frame == nullptr || frame->target == nullptr) return;
  // A missing image with status 0 is given an error code, so the frame does not end with a status
  // of success.
  if (status != 0 || image == nullptr) {
    frame->status = status != 0 ? status : kVyxVTVideoDecoderBadDataErr;
    return;
  }
  StreamsDataVideoImage* target = frame->target;
  const uint32_t pixelFormat = CVPixelBufferGetPixelFormatType(image);
  const size_t rowBytes = CVPixelBufferGetBytesPerRow(image);
  // The pixel memory may be read only between this lock and the unlock, which must pass the same
  // flag. The base address is therefore fetched after locking.
  CVPixelBufferLockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
  const size_t size = CVPixelBufferGetDataSize(image);
  const void* base = CVPixelBufferGetBaseAddress(image);
  // Equal addresses mean the decoder wrote into the target itself. Decompress has already set the
  // buffer size in that case, so only the format and row bytes remain.
  if (base != nullptr && base == target->QueryPointer(StreamsDataVideoImage::kPictureAddress)) {
    // Decoded in place.
    target->SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(pixelFormat));
    target->SetType(StreamsDataVideoImage::kRowBytes, static_cast<long long>(rowBytes));
    frame->delivered = true;
  } else if (base != nullptr && target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(size)) == 0 &&
             streamscodec::HoldsBytes(target, size)) {
    target->SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(pixelFormat));
    target->SetType(StreamsDataVideoImage::kRowBytes, static_cast<long long>(rowBytes));
    // Copies the whole buffer with its row padding, which is why the row bytes come from the
    // buffer and not from the width. The pointer is fetched after the resize.
    std::memcpy(target->QueryPointer(StreamsDataVideoImage::kPictureAddress), base, size);
    frame->delivered = true;
  } else {
    frame->status = kVyxVTAllocationFailedErr;
  }
  CVPixelBufferUnlockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
}

// The first argument is only tested for null. As in the decode callback, it belongs to the call
// that created the session, and the frame names the target to fill.
void compressedFrameCallback(void* outputRef, void* sourceFrameRef, OSStatus status, VTEncodeInfoFlags,
                             CMSampleBufferRef sample) {
  VtFrameResult* frame = static_cast<VtFrameResult*>(sourceFrameRef);
  if (frame == nullptr || frame->target == nullptr) return;
  if (status != 0) {
    frame->status = status;
    return;
  }
  if (!CMSampleBufferIsValid(sample) || outputRef == nullptr) {
    frame->status = kVyxVTVideoEncoderMalfunctionErr;
    return;
  }
  StreamsDataVideoImage* target = frame->target;
  const size_t size = CMSampleBufferGetTotalSampleSize(sample);
  // The target is sized before the copy. CMBlockBufferCopyDataBytes also gathers data that is
  // split over several blocks, so no single contiguous pointer is needed.
  if (target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(size)) == 0 && streamscodec::HoldsBytes(target, size) &&
      CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(sample), 0, size, target->QueryPointer(StreamsDataVideoImage::kPictureAddress)) == 0)
    frame->delivered = true;
  else
    frame->status = kVyxVTAllocationFailedErr;
}

// Nothing to free: the pixel buffer only borrows the memory of the source image.
void pixelBufferReleaseBytesCallback(void*, const void*) {}

StreamsErr StreamsCodecVt::Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  void* data = source->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  const uint32_t width = QueryU32(source, 1);
  const uint32_t height = QueryU32(source, 2);
  const uint32_t rowBytes = QueryU32(source, 5);
  const uint32_t fourcc = QueryU32(source, 4);
  const long long fieldOrder = source->QueryInt64(StreamsDataVideoImage::kFieldOrder);
  const uint32_t sessions = QueryU32(source, 24);
  const VtTableRow* row = FindEncodeRow(fourcc, QueryU32(target, 4));
  if (row == nullptr) return 3;
  // The pixel buffer borrows the source: it must hold every row it names.
  if (data == nullptr || !streamscodec::HoldsBytes(source, static_cast<uint64_t>(rowBytes) * height)) return 3;
  StreamsErr result = 0;
  target->SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(row->target));

  CVPixelBufferRef pixels = nullptr;
  if (CVPixelBufferCreateWithBytes(kCFAllocatorDefault, width, height, row->platformFirst, data, rowBytes,
                                   pixelBufferReleaseBytesCallback, nullptr, nullptr, &pixels) != 0)
    return 1;
  VtFrameResult frame;
  frame.target = target;
  VtEncodeEntry entry = OpenEncodeSession(width, height, row->platformSecond, sessions, target);
  if (entry.session == nullptr) {
    result = 1;
  } else {
    // Properties stay with a session and sessions are reused, so the field count is written for
    // every frame. Field order 2 means the first line comes early, and every other nonzero value
    // means late.
    if (fieldOrder != 0) {
      const int32_t two = 2;
      CFNumberRef count = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &two);
      VTSessionSetProperty(entry.session, kVTCompressionPropertyKey_FieldCount, count);
      CFRelease(count);
      VTSessionSetProperty(entry.session, kVTCompressionPropertyKey_FieldDetail,
                           fieldOrder == 2 ? kCVImageBufferFieldDetailSpatialFirstLineEarly
                                           : kCVImageBufferFieldDetailSpatialFirstLineLate);
    } else {
      // A cached session may have coded fields before.
      const int32_t one = 1;
      CFNumberRef count = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &one);
      VTSessionSetProperty(entry.session, kVTCompressionPropertyKey_FieldCount, count);
      CFRelease(count);
    }
    // The picture's time base gives the frame's duration, which names its rate in the frame.
    VyxTimeBase base;
    // The zeros remain if the query fails and lead to kCMTimeInvalid. A scale of 30000 with 1001
    // ticks gives 1001/30000 of a second, and a scale above INT32_MAX is refused because CMTime
    // stores it in 32 bits.
    int64_t scale = 0, ticks = 0;
    if (source->QueryType(StreamsDataVideoImage::kTimeBase, base) == 0) base.GetFrameRate(scale, ticks);
    const CMTime duration =
        scale > 0 && scale <= INT32_MAX && ticks > 0 ? CMTimeMake(ticks, static_cast<int32_t>(scale)) : kCMTimeInvalid;
    // The frame sits at time 0, so completing everything up to 1 second includes it and waits for
    // its callback. Without the wait, the encoder could still be using the frame result and pixels
    // when this method lets them go.
    if (VTCompressionSessionEncodeFrame(entry.session, pixels, kCMTimeZero, duration, nullptr, &frame, nullptr) != 0 ||
        VTCompressionSessionCompleteFrames(entry.session, CMTimeMake(1, 1)) != 0)
      result = 1;
  }
  CVPixelBufferRelease(pixels);
  if (entry.session != nullptr) CloseEncodeSession(entry);
  if (result == 0 && (frame.status != 0 || !frame.delivered)) result = 1;

  if (result == 0) {
    target->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
    target->SetType(StreamsDataVideoImage::kRowBytes, 0LL);
    CopyConverted(source, target);
    // Comes last, so a failure here returns 4 even though the coded frame is already in the
    // target.
    if (AttachAddlQuicktimeData(source, target, Fourcc("appl"), row->name, row->target, 1023) != 0) result = 4;
  }
  return result;
}

VtDecodeEntry StreamsCodecVt::OpenDecodeSession(uint32_t width, uint32_t height, uint32_t codecType,
                                                uint32_t pixelFormat, uint32_t sessionCount,
                                                CMVideoFormatDescriptionRef format, StreamsDataVideoImage* target) {
  VyxAutoLock guard(&m_decodeLock);
  // Without a session count the call works in generation 0, apart from the counted sessions, and
  // leaves the counter alone.
  uint32_t generation = sessionCount > 0 ? m_decodeGeneration : 0;
  for (auto it = m_decodeQueue.begin(); it != m_decodeQueue.end(); ++it) {
    if (it->width == width && it->height == height && it->codecType == codecType && it->pixelFormat == pixelFormat &&
        it->generation == generation) {
      // The entry is copied and erased under the lock, so two threads never run frames through one
      // session.
      VtDecodeEntry found = *it;
      m_decodeQueue.erase(it);
      return found;
    }
  }
  const uint32_t current = m_decodeGeneration;
  // A miss clears only its own kind: a counted request drops the counted sessions up to the
  // current generation, an uncounted one drops those of generation 0.
  auto stale = [&](const VtDecodeEntry& e) {
    return sessionCount > 0 ? (e.generation != 0 && e.generation <= current) : e.generation == 0;
  };
  for (auto it = m_decodeQueue.begin(); it != m_decodeQueue.end();) {
    if (stale(*it)) {
      ReleaseDecodeSession(*it);
      it = m_decodeQueue.erase(it);
    } else {
      ++it;
    }
  }
  // On a new module a count of 3 raises the counter from 1 to 2, returns one session and queues
  // two, all marked 2. A later counted request for another size releases the queued ones and moves
  // on to 3.
  if (sessionCount > 0) generation = ++m_decodeGeneration;

  VtDecodeEntry first;
  const uint32_t count = std::max(sessionCount, 1u);
  for (uint32_t i = 0; i < count; ++i) {
    VtDecodeEntry e;
    e.width = width;
    e.height = height;
    e.codecType = codecType;
    e.pixelFormat = pixelFormat;
    e.generation = generation;
    CFMutableDictionaryRef attributes = CFDictionaryCreateMutable(kCFAllocatorDefault, 1, nullptr, nullptr);
    const int32_t pf = static_cast<int32_t>(pixelFormat);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &pf);
    CFDictionarySetValue(attributes, kCVPixelBufferPixelFormatTypeKey, number);
    CFRelease(number);
    VTDecompressionOutputCallbackRecord callback{decompressedFrameCallback, target};
    if (VTDecompressionSessionCreate(kCFAllocatorDefault, format, nullptr, attributes, &callback, &e.session) != 0)
      e.session = nullptr;
    CFRelease(attributes);
    if (i == 0)
      first = e;
    else
      m_decodeQueue.push_back(e);
  }
  return first;
}

// Sweeps before it adds. Generation 0 is always below the counter, so at most one such session
// stays queued. The returned entry is not tested itself, so an outdated one waits for the next
// sweep.
void StreamsCodecVt::CloseDecodeSession(VtDecodeEntry entry) {
  VyxAutoLock guard(&m_decodeLock);
  for (auto it = m_decodeQueue.begin(); it != m_decodeQueue.end();) {
    if (it->generation < m_decodeGeneration) {
      ReleaseDecodeSession(*it);
      it = m_decodeQueue.erase(it);
    } else {
      ++it;
    }
  }
  // An entry without a session is dropped, so the next call tries again.
  if (entry.session != nullptr) m_decodeQueue.push_back(entry);
}

// Works like the decode side but has no generation 0: a count of 0 acts as 1 and uses the same
// pool. The source's pixel format is not part of the match, so 'v210' and '2vuy' pictures can
// share a session.
VtEncodeEntry StreamsCodecVt::OpenEncodeSession(uint32_t width, uint32_t height, uint32_t codecType,
                                                uint32_t sessionCount, StreamsDataVideoImage* target) {
  VyxAutoLock guard(&m_encodeLock);
  const uint32_t count = std::max(sessionCount, 1u);
  for (auto it = m_encodeQueue.begin(); it != m_encodeQueue.end(); ++it) {
    // The session count is not compared. Asking for 4 after 2 keeps using the existing sessions
    // until a request misses.
    if (it->width == width && it->height == height && it->codecType == codecType &&
        it->generation == m_encodeGeneration) {
      VtEncodeEntry found = *it;
      m_encodeQueue.erase(it);
      return found;
    }
  }
  for (auto it = m_encodeQueue.begin(); it != m_encodeQueue.end();) {
    if (it->generation != 0 && it->generation <= m_encodeGeneration) {
      ReleaseEncodeSession(*it);
      it = m_encodeQueue.erase(it);
    } else {
      ++it;
    }
  }
  const uint32_t generation = ++m_encodeGeneration;
  VtEncodeEntry first;
  for (uint32_t i = 0; i < count; ++i) {
    VtEncodeEntry e;
    e.width = width;
    e.height = height;
    e.codecType = codecType;
    e.generation = generation;
    if (VTCompressionSessionCreate(kCFAllocatorDefault, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                   codecType, nullptr, nullptr, nullptr, compressedFrameCallback, target,
                                   &e.session) != 0)
      e.session = nullptr;
    // A failed first session is returned with a null pointer, so that Compress can report it. A
    // failed spare is dropped and never reaches the queue.
    if (i == 0)
      first = e;
    else if (e.session != nullptr)
      m_encodeQueue.push_back(e);
  }
  return first;
}

void StreamsCodecVt::CloseEncodeSession(VtEncodeEntry entry) {
  VyxAutoLock guard(&m_encodeLock);
  for (auto it = m_encodeQueue.begin(); it != m_encodeQueue.end();) {
    // Removes sessions that were handed back after a newer generation had begun.
    if (it->generation < m_encodeGeneration) {
      ReleaseEncodeSession(*it);
      it = m_encodeQueue.erase(it);
    } else {
      ++it;
    }
  }
  if (entry.session != nullptr) m_encodeQueue.push_back(entry);
}

// Counts idle sessions only, as one in use by a running conversion is out of the queue.
size_t StreamsCodecVt::QueuedDecodeSessions() {
  VyxAutoLock guard(&m_decodeLock);
  return m_decodeQueue.size();
}

size_t StreamsCodecVt::QueuedEncodeSessions() {
  VyxAutoLock guard(&m_encodeLock);
  return m_encodeQueue.size();
}

// If the value is unchanged between two requests with a session count, the second was served from
// the queue.
uint32_t StreamsCodecVt::DecodeGeneration() {
  VyxAutoLock guard(&m_decodeLock);
  return m_decodeGeneration;
}

// Rises by one on every miss. It is 1 before the first encode and again after Close.
uint32_t StreamsCodecVt::EncodeGeneration() {
  VyxAutoLock guard(&m_encodeLock);
  return m_encodeGeneration;
}
