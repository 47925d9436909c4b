#include "vyxvideotoolbox.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "vyxavpixels.h"
#include "vyxcfobject.h"
#include "vyxproresenc.h"

namespace {

// The largest frame decoded (8K, 8192 x 4320): a frame header may claim up
// to 65535 x 65535, and the decoder sets aside the claimed picture before it
// reads a slice.
constexpr int64_t kLargestDecodedPixels = int64_t(8192) * 4320;

}  // namespace

struct __CMFormatDescription : VyxCFObject {
  CMVideoCodecType codec = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct __CMBlockBuffer : VyxCFObject {
  std::vector<uint8_t> own;
  uint8_t* data = nullptr;
  size_t length = 0;
};

struct __CMSampleBuffer : VyxCFObject {
  CMBlockBufferRef block = nullptr;
  CMFormatDescriptionRef format = nullptr;
  CMItemCount samples = 0;
  ~__CMSampleBuffer() override {
    CFRelease(block);
    CFRelease(format);
  }
};

struct __CVBuffer : VyxCFObject {
  size_t width = 0, height = 0, rowBytes = 0;
  OSType format = 0;
  uint8_t* base = nullptr;
  std::unique_ptr<uint8_t[]> own;  // decoded pictures: not cleared before they are written
  size_t ownSize = 0;
  CVPixelBufferReleaseBytesCallback release = nullptr;
  void* releaseRefCon = nullptr;
  std::atomic<int> locks{0};
  ~__CVBuffer() override {
    if (release) release(releaseRefCon, base);
  }
};

namespace {

constexpr uint32_t Code(const char (&s)[5]) {
  return static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16 | static_cast<uint32_t>(s[2]) << 8 |
         static_cast<uint32_t>(s[3]);
}

std::atomic<long> g_sessionsCreated{0};

// The ProRes profile of a codec type, or -1.
int ProfileOf(CMVideoCodecType codec) {
  switch (codec) {
    case Code("apco"): return 0;
    case Code("apcs"): return 1;
    case Code("apcn"): return 2;
    case Code("apch"): return 3;
    case Code("ap4h"): return 4;
    default: return -1;
  }
}

// The platform reports through status codes, not the library's log.
void QuietLibrary() { av_log_set_level(AV_LOG_FATAL); }

// The object as a number or a string, or null when it is something else.
const __CFNumber* AsNumber(CFTypeRef object) {
  return object ? dynamic_cast<const __CFNumber*>(static_cast<const VyxCFObject*>(object)) : nullptr;
}
const __CFString* AsString(CFTypeRef object) {
  return object ? dynamic_cast<const __CFString*>(static_cast<const VyxCFObject*>(object)) : nullptr;
}

bool PixelFormatSupported(OSType format) {
  return format == Code("R10k") || format == Code("BGRA") || format == Code("v210") || format == Code("2vuy");
}

// One worker thread that runs a session's frames in the order handed in.
class Worker {
public:
  Worker() : m_thread([this] { Run(); }) {}
  ~Worker() { Stop(); }

  void Post(std::function<void()> job) {
    std::lock_guard<std::mutex> g(m_lock);
    m_jobs.push_back(std::move(job));
    ++m_pending;
    m_wake.notify_all();
  }
  void Drain() {
    std::unique_lock<std::mutex> g(m_lock);
    m_done.wait(g, [this] { return m_pending == 0; });
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (m_stop) return;
      m_stop = true;
      m_wake.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
  }

private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> g(m_lock);
        m_wake.wait(g, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty()) return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      job();
      std::lock_guard<std::mutex> g(m_lock);
      --m_pending;
      m_done.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake, m_done;
  std::deque<std::function<void()>> m_jobs;
  int m_pending = 0;
  bool m_stop = false;
  std::thread m_thread;
};

// Processors this process may run on.
int VyxVTProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Threads shared by every session, one per processor of the machine less
// the caller, of which a batch uses as many as its caller may run on less
// one; a caller runs jobs of its own batch too while it waits for the batch.
// Batches are served in the order they came, so that the threads a batch's
// last jobs leave idle take the next session's batch. A batch wakes only as
// many sleeping threads as it has jobs for them.
class Pool {
public:
  static Pool& Shared() {
    // Lives as long as the process.
    static Pool* pool = new Pool(int(std::max(1u, std::thread::hardware_concurrency())) - 1);
    return *pool;
  }

  void Run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    const int helpers = std::min(m_threads, VyxVTProcessors() - 1);
    if (count == 1 || helpers <= 0) {
      for (int i = 0; i < count; ++i) job(i);
      return;
    }
    Batch batch(&job, count);
    std::unique_lock<std::mutex> g(m_lock);
    m_batches.push_back(&batch);
    const int wake = std::min({count - 1, helpers, m_idle - m_wakeups});
    if (wake > 0) {
      m_wakeups += wake;
      if (wake == m_idle)
        m_wake.notify_all();
      else
        for (int i = 0; i < wake; ++i) m_wake.notify_one();
    }
    while (batch.next < batch.count) RunOne(g, batch);
    batch.finished.wait(g, [&] { return batch.done == batch.count; });
  }

private:
  struct Batch {
    Batch(const std::function<void(int)>* j, int n) : job(j), count(n) {}
    const std::function<void(int)>* job;
    int count;
    int next = 0, done = 0;
    std::condition_variable finished;
  };

  explicit Pool(int threads) : m_threads(std::max(0, threads)) {
    for (int i = 0; i < m_threads; ++i) std::thread([this] { Work(); }).detach();
  }

  // Takes the next job of the batch and runs it unlocked.
  void RunOne(std::unique_lock<std::mutex>& g, Batch& batch) {
    const int i = batch.next++;
    if (batch.next == batch.count) m_batches.erase(std::find(m_batches.begin(), m_batches.end(), &batch));
    g.unlock();
    (*batch.job)(i);
    g.lock();
    if (++batch.done == batch.count) batch.finished.notify_one();
  }

  // Runs jobs while any batch has some left, then sleeps until a batch
  // hands this thread a wake-up.
  void Work() {
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
      while (!m_batches.empty()) RunOne(g, *m_batches.front());
      ++m_idle;
      m_wake.wait(g, [this] { return m_wakeups > 0; });
      --m_wakeups;
      --m_idle;
    }
  }

  const int m_threads;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Batch*> m_batches;
  int m_idle = 0;     // threads asleep in Work
  int m_wakeups = 0;  // wake-ups handed to them and not yet taken
};

void VyxVTPoolRun(int count, const std::function<void(int)>& job) { Pool::Shared().Run(count, job); }

}  // namespace

// What both kinds of session hold: the coder, its frame and packet, and the
// worker thread that codes.
struct VyxVTSession : VyxCFObject {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  vyxav::Converter convert;
  Worker* worker = new Worker;

  void Invalidate() {
    if (worker) worker->Stop();
    delete worker;
    worker = nullptr;
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  ~VyxVTSession() override { Invalidate(); }
};

namespace {

// One band of whole macroblock rows of a picture: the rows and their lines.
struct Stripe {
  int first = 0, end = 0;  // macroblock rows
  int top = 0, rows = 0;   // frame lines
};

// A band imported to 10-bit planes. Each thread keeps its own and reuses it
// from band to band, so that the lines it has just imported are still in
// its cache when the encoder reads them.
struct BandPlanes {
  AVFrame* frame = nullptr;
  vyxav::Converter convert;
  int pictureHeight = 0;
  uint64_t used = 0;
  ~BandPlanes() { av_frame_free(&frame); }
};

// The calling thread's planes for bands of the format, width and lines of a
// picture of the height; null when they cannot be allocated. A few kinds are
// kept, so that a picture whose last band is shorter (or two sessions of
// other sizes) reuse theirs too.
BandPlanes* PlanesFor(AVPixelFormat format, int width, int rows, int pictureHeight) {
  thread_local std::vector<std::unique_ptr<BandPlanes>> kept;
  thread_local uint64_t clock = 0;
  ++clock;
  for (auto& p : kept)
    if (p->frame->format == format && p->frame->width == width && p->frame->height == rows &&
        p->pictureHeight == pictureHeight) {
      p->used = clock;
      return p.get();
    }
  auto made = std::make_unique<BandPlanes>();
  made->frame = vyxav::NewFrame(format, width, rows);
  if (made->frame == nullptr) return nullptr;
  made->pictureHeight = pictureHeight;
  made->convert.SetPictureHeight(pictureHeight);
  made->used = clock;
  if (kept.size() >= 4) {
    auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto& x, const auto& y) { return x->used < y->used; });
    *oldest = std::move(made);
    return oldest->get();
  }
  kept.push_back(std::move(made));
  return kept.back().get();
}

}  // namespace

struct __VTCompressionSession : VyxVTSession {
  int32_t width = 0, height = 0;
  CMVideoCodecType codec = 0;
  VTCompressionOutputCallback callback = nullptr;
  void* refCon = nullptr;
  std::mutex props;
  int fieldCount = 1;
  bool firstLineEarly = true;
  // Coding state, touched only on the worker: the picture is imported and
  // coded a macroblock row a job on the shared pool.
  int openedFields = 0;
  bool openedEarly = true;
  std::unique_ptr<vyxprores::Encoder> encoder;
  std::vector<Stripe> stripes;
  AVPixelFormat planes = AV_PIX_FMT_NONE;
  // The memory of the last coded frame, back from its sample buffer once
  // nobody held that any more: the next frame is joined into it.
  std::vector<uint8_t> spare;

  ~__VTCompressionSession() override { Invalidate(); }

  OSStatus Open(int fields, bool early) {
    stripes.clear();
    encoder = std::make_unique<vyxprores::Encoder>(ProfileOf(codec), width, height, fields, early);
    planes = codec == Code("ap4h") ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
    // A row a band: many more bands than processors, so that busy and quiet
    // rows even out and the frame's last band is short, and a band's planes
    // stay in the cache of the thread that imports and transforms them.
    const int mbRows = encoder->MbRows();
    for (int r = 0; r < mbRows; ++r) {
      Stripe stripe;
      stripe.first = r;
      stripe.end = r + 1;
      encoder->LinesFor(stripe.first, stripe.end, stripe.top, stripe.rows);
      stripes.push_back(stripe);
    }
    openedFields = fields;
    openedEarly = early;
    return 0;
  }

  // Imports and codes one band of the picture.
  OSStatus EncodeStripe(const Stripe& s, CVPixelBufferRef image, vyxav::Layout layout) {
    BandPlanes* p = PlanesFor(planes, width, s.rows, height);
    if (p == nullptr) return kVyxVTAllocationFailedErr;
    if (!p->convert.Import(layout, image->base + size_t(s.top) * image->rowBytes, image->rowBytes,
                           static_cast<int>(image->width), s.rows, p->frame))
      return kVyxVTPixelTransferNotSupportedErr;
    vyxprores::Band band;
    for (int k = 0; k < 3; ++k) {
      band.plane[k] = reinterpret_cast<const uint16_t*>(p->frame->data[k]);
      band.stride[k] = p->frame->linesize[k] / 2;
    }
    band.top = s.top;
    band.rows = s.rows;
    encoder->CodeRows(band, s.first, s.end);
    return 0;
  }

  // Codes one picture; the sample buffer is the caller's on success.
  OSStatus Encode(CVPixelBufferRef image, CMTime duration, CMSampleBufferRef* out) {
    int fields;
    bool early;
    {
      std::lock_guard<std::mutex> g(props);
      fields = fieldCount;
      early = firstLineEarly;
    }
    if (stripes.empty() || fields != openedFields || early != openedEarly) {
      OSStatus s = Open(fields, early);
      if (s != 0) return s;
    }
    // A frame of known duration names its rate.
    const bool timed = (duration.flags & 1) != 0 && duration.value > 0 && duration.timescale > 0;
    encoder->SetFrameRate(timed ? duration.timescale : 0, timed ? duration.value : 0);
    const vyxav::Layout layout = vyxav::LayoutFromFourcc(image->format);
    // A band that fails fails the frame: the first failure is told.
    std::atomic<OSStatus> failed{0};
    VyxVTPoolRun(static_cast<int>(stripes.size()), [&](int k) {
      const OSStatus s = EncodeStripe(stripes[size_t(k)], image, layout);
      OSStatus none = 0;
      if (s != 0) failed.compare_exchange_strong(none, s);
    });
    if (failed.load() != 0) return failed.load();
    __CMBlockBuffer* block = new __CMBlockBuffer;
    block->own.swap(spare);
    if (!encoder->Join(block->own, VyxVTPoolRun)) {
      CFRelease(block);
      return kVyxVTVideoEncoderMalfunctionErr;
    }
    block->data = block->own.data();
    block->length = block->own.size();
    __CMFormatDescription* fd = new __CMFormatDescription;
    fd->codec = codec;
    fd->width = width;
    fd->height = height;
    __CMSampleBuffer* sample = new __CMSampleBuffer;
    sample->block = block;
    sample->format = fd;
    sample->samples = 1;
    *out = sample;
    return 0;
  }

  // Takes back the memory of a delivered frame's sample buffer when nobody
  // else holds the buffer or its block.
  void Reclaim(CMSampleBufferRef sample) {
    if (sample == nullptr || sample->refs.load() != 1 || sample->block == nullptr || sample->block->refs.load() != 1 ||
        sample->block->data != sample->block->own.data())
      return;
    spare.swap(sample->block->own);
    sample->block->data = nullptr;
    sample->block->length = 0;
  }
};

struct __VTDecompressionSession : VyxVTSession {
  CMVideoCodecType codec = 0;
  OSType pixelFormat = 0;
  VTDecompressionOutputCallbackRecord callback{};
  // The last picture delivered, kept for the next one when nobody else holds it.
  __CVBuffer* spare = nullptr;

  ~__VTDecompressionSession() override {
    Invalidate();
    CFRelease(spare);
  }

  // A pixel buffer of the session's format and the size, from the spare when it fits.
  __CVBuffer* Picture(size_t width, size_t height, CVPixelBufferRef into) {
    const vyxav::Layout layout = vyxav::LayoutFromFourcc(pixelFormat);
    if (into != nullptr && into->format == pixelFormat && into->width == width && into->height == height &&
        into->rowBytes >= vyxav::LineBytes(layout, static_cast<int>(width)))
      return static_cast<__CVBuffer*>(const_cast<void*>(CFRetain(into)));
    const size_t rowBytes = (vyxav::LineBytes(layout, static_cast<int>(width)) + 15) / 16 * 16;
    const size_t size = rowBytes * height;
    __CVBuffer* image = spare;
    spare = nullptr;
    if (image == nullptr || image->ownSize < size) {
      CFRelease(image);
      image = new __CVBuffer;
      image->own.reset(new uint8_t[size]);
      image->ownSize = size;
    }
    image->width = width;
    image->height = height;
    image->format = pixelFormat;
    image->rowBytes = rowBytes;
    image->base = image->own.get();
    return image;
  }

  // Keeps a delivered picture for the next frame unless the receiver retained it.
  void Recycle(CVPixelBufferRef image) {
    if (image == nullptr) return;
    if (image->refs.load() == 1 && spare == nullptr && image->locks.load() == 0 && image->own != nullptr)
      spare = image;
    else
      CFRelease(image);
  }

  // Decodes one sample into a pixel buffer of the session's format.
  OSStatus Decode(CMSampleBufferRef sample, CVPixelBufferRef* out, CVPixelBufferRef into = nullptr) {
    CMBlockBufferRef block = sample->block;
    if (block == nullptr || block->length == 0 || block->length > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
      return kVyxVTVideoDecoderBadDataErr;
    if (av_new_packet(packet, static_cast<int>(block->length)) < 0) return kVyxVTAllocationFailedErr;
    std::memcpy(packet->data, block->data, block->length);
    int r = avcodec_send_packet(ctx, packet);
    av_packet_unref(packet);
    if (r < 0 || avcodec_receive_frame(ctx, frame) < 0) {
      avcodec_flush_buffers(ctx);
      return kVyxVTVideoDecoderBadDataErr;
    }
    __CVBuffer* image = Picture(static_cast<size_t>(frame->width), static_cast<size_t>(frame->height), into);
    const vyxav::Layout layout = vyxav::LayoutFromFourcc(pixelFormat);
    const size_t line = vyxav::LineBytes(layout, frame->width);
    if (line < image->rowBytes)
      for (size_t y = 0; y < image->height; ++y) std::memset(image->base + y * image->rowBytes + line, 0, image->rowBytes - line);
    const bool ok = convert.Export(frame, layout, image->base, image->rowBytes, frame->width, frame->height);
    av_frame_unref(frame);
    if (!ok) {
      Recycle(image);
      return kVyxVTPixelTransferNotSupportedErr;
    }
    *out = image;
    return 0;
  }
};

extern "C" {

const CMTime kCMTimeInvalid = {0, 0, 0, 0};
const CMTime kCMTimeZero = {0, 1, 1, 0};
const CFAllocatorRef kCFAllocatorNull = reinterpret_cast<CFAllocatorRef>(static_cast<uintptr_t>(1));

const CFStringRef kCVPixelBufferPixelFormatTypeKey = CFSTR("PixelFormatType");
const CFStringRef kCVImageBufferFieldDetailSpatialFirstLineEarly = CFSTR("SpatialFirstLineEarly");
const CFStringRef kCVImageBufferFieldDetailSpatialFirstLineLate = CFSTR("SpatialFirstLineLate");
const CFStringRef kVTCompressionPropertyKey_FieldCount = CFSTR("FieldCount");
const CFStringRef kVTCompressionPropertyKey_FieldDetail = CFSTR("FieldDetail");

CMTime CMTimeMake(int64_t value, int32_t timescale) { return CMTime{value, timescale, 1, 0}; }

OSStatus CMVideoFormatDescriptionCreate(CFAllocatorRef, CMVideoCodecType codecType, int32_t width, int32_t height,
                                        CFDictionaryRef, CMVideoFormatDescriptionRef* formatOut) {
  if (formatOut == nullptr || width <= 0 || height <= 0) return kVyxVTParamErr;
  __CMFormatDescription* fd = new __CMFormatDescription;
  fd->codec = codecType;
  fd->width = width;
  fd->height = height;
  *formatOut = fd;
  return 0;
}

OSStatus CMBlockBufferCreateWithMemoryBlock(CFAllocatorRef, void* memoryBlock, size_t blockLength,
                                            CFAllocatorRef blockAllocator, const void*, size_t offsetToData,
                                            size_t dataLength, uint32_t, CMBlockBufferRef* blockBufferOut) {
  if (blockBufferOut == nullptr || offsetToData > blockLength || dataLength > blockLength - offsetToData)
    return kVyxVTParamErr;
  // A given block is only borrowed; without one the buffer owns new memory.
  if (memoryBlock != nullptr && blockAllocator != kCFAllocatorNull) return kVyxVTParamErr;
  __CMBlockBuffer* b = new __CMBlockBuffer;
  if (memoryBlock == nullptr) {
    b->own.assign(blockLength, 0);
    memoryBlock = b->own.data();
  }
  b->data = static_cast<uint8_t*>(memoryBlock) + offsetToData;
  b->length = dataLength;
  *blockBufferOut = b;
  return 0;
}

OSStatus CMBlockBufferCopyDataBytes(CMBlockBufferRef buffer, size_t offset, size_t length, void* destination) {
  if (buffer == nullptr || destination == nullptr) return kVyxVTParamErr;
  if (offset > buffer->length || length > buffer->length - offset) return kVyxCMBlockBufferBadLengthErr;
  std::memcpy(destination, buffer->data + offset, length);
  return 0;
}

size_t CMBlockBufferGetDataLength(CMBlockBufferRef buffer) { return buffer ? buffer->length : 0; }

OSStatus CMSampleBufferCreate(CFAllocatorRef, CMBlockBufferRef dataBuffer, Boolean, void*, void*,
                              CMFormatDescriptionRef formatDescription, CMItemCount numSamples, CMItemCount,
                              const CMSampleTimingInfo*, CMItemCount, const size_t*, CMSampleBufferRef* sampleBufferOut) {
  if (sampleBufferOut == nullptr || numSamples < 0) return kVyxVTParamErr;
  __CMSampleBuffer* s = new __CMSampleBuffer;
  s->block = static_cast<CMBlockBufferRef>(const_cast<void*>(CFRetain(dataBuffer)));
  s->format = static_cast<CMFormatDescriptionRef>(CFRetain(formatDescription));
  s->samples = numSamples;
  *sampleBufferOut = s;
  return 0;
}

Boolean CMSampleBufferIsValid(CMSampleBufferRef buffer) { return buffer != nullptr && buffer->block != nullptr; }
size_t CMSampleBufferGetTotalSampleSize(CMSampleBufferRef buffer) {
  return buffer && buffer->block ? buffer->block->length : 0;
}
CMBlockBufferRef CMSampleBufferGetDataBuffer(CMSampleBufferRef buffer) { return buffer ? buffer->block : nullptr; }

CVReturn CVPixelBufferCreateWithBytes(CFAllocatorRef, size_t width, size_t height, OSType pixelFormatType,
                                      void* baseAddress, size_t bytesPerRow,
                                      CVPixelBufferReleaseBytesCallback releaseCallback, void* releaseRefCon,
                                      CFDictionaryRef, CVPixelBufferRef* pixelBufferOut) {
  if (pixelBufferOut == nullptr || baseAddress == nullptr || width == 0 || height == 0 || width > 16384 ||
      height > 16384)
    return kVyxCVReturnInvalidArgument;
  const vyxav::Layout layout = vyxav::LayoutFromFourcc(pixelFormatType);
  if (layout == vyxav::Layout::kNone || bytesPerRow < vyxav::LineBytes(layout, static_cast<int>(width)))
    return kVyxCVReturnInvalidArgument;
  __CVBuffer* b = new __CVBuffer;
  b->width = width;
  b->height = height;
  b->format = pixelFormatType;
  b->base = static_cast<uint8_t*>(baseAddress);
  b->rowBytes = bytesPerRow;
  b->release = releaseCallback;
  b->releaseRefCon = releaseRefCon;
  *pixelBufferOut = b;
  return 0;
}

OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef buffer) { return buffer ? buffer->format : 0; }
size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer) { return buffer ? buffer->width : 0; }
size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer) { return buffer ? buffer->height : 0; }
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer) { return buffer ? buffer->rowBytes : 0; }
size_t CVPixelBufferGetDataSize(CVPixelBufferRef buffer) { return buffer ? buffer->rowBytes * buffer->height : 0; }

CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, CVOptionFlags) {
  if (buffer == nullptr) return kVyxCVReturnInvalidArgument;
  buffer->locks.fetch_add(1);
  return 0;
}

CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, CVOptionFlags) {
  if (buffer == nullptr || buffer->locks.load() == 0) return kVyxCVReturnInvalidArgument;
  buffer->locks.fetch_sub(1);
  return 0;
}

void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer) {
  return buffer && buffer->locks.load() > 0 ? buffer->base : nullptr;
}

void CVPixelBufferRelease(CVPixelBufferRef buffer) { CFRelease(buffer); }

OSStatus VTCompressionSessionCreate(CFAllocatorRef, int32_t width, int32_t height, CMVideoCodecType codecType,
                                    CFDictionaryRef, CFDictionaryRef, CFAllocatorRef,
                                    VTCompressionOutputCallback outputCallback, void* outputCallbackRefCon,
                                    VTCompressionSessionRef* compressionSessionOut) {
  if (compressionSessionOut == nullptr || outputCallback == nullptr || width <= 0 || height <= 0 || width > 16384 ||
      height > 16384)
    return kVyxVTParamErr;
  QuietLibrary();
  if (ProfileOf(codecType) < 0) return kVyxVTCouldNotFindVideoEncoderErr;
  __VTCompressionSession* s = new __VTCompressionSession;
  s->width = width;
  s->height = height;
  s->codec = codecType;
  s->callback = outputCallback;
  s->refCon = outputCallbackRefCon;
  g_sessionsCreated.fetch_add(1);
  *compressionSessionOut = s;
  return 0;
}

OSStatus VTCompressionSessionEncodeFrame(VTCompressionSessionRef session, CVImageBufferRef imageBuffer, CMTime,
                                         CMTime duration, CFDictionaryRef, void* sourceFrameRefcon,
                                         VTEncodeInfoFlags* infoFlagsOut) {
  if (session == nullptr || session->worker == nullptr) return kVyxVTInvalidSessionErr;
  if (imageBuffer == nullptr || !PixelFormatSupported(imageBuffer->format)) return kVyxVTParamErr;
  if (static_cast<int32_t>(imageBuffer->width) != session->width ||
      static_cast<int32_t>(imageBuffer->height) != session->height)
    return kVyxVTParamErr;
  if (infoFlagsOut) *infoFlagsOut = 0;
  CFRetain(imageBuffer);
  session->worker->Post([session, imageBuffer, sourceFrameRefcon, duration] {
    CMSampleBufferRef sample = nullptr;
    const OSStatus s = session->Encode(imageBuffer, duration, &sample);
    session->callback(session->refCon, sourceFrameRefcon, s, 0, sample);
    session->Reclaim(sample);
    CFRelease(sample);
    CFRelease(imageBuffer);
  });
  return 0;
}

OSStatus VTCompressionSessionCompleteFrames(VTCompressionSessionRef session, CMTime) {
  if (session == nullptr || session->worker == nullptr) return kVyxVTInvalidSessionErr;
  session->worker->Drain();
  return 0;
}

void VTCompressionSessionInvalidate(VTCompressionSessionRef session) {
  if (session) session->Invalidate();
}

OSStatus VTDecompressionSessionCreate(CFAllocatorRef, CMVideoFormatDescriptionRef videoFormatDescription,
                                      CFDictionaryRef, CFDictionaryRef destinationImageBufferAttributes,
                                      const VTDecompressionOutputCallbackRecord* outputCallback,
                                      VTDecompressionSessionRef* decompressionSessionOut) {
  if (decompressionSessionOut == nullptr || videoFormatDescription == nullptr || outputCallback == nullptr ||
      outputCallback->decompressionOutputCallback == nullptr)
    return kVyxVTParamErr;
  if (ProfileOf(videoFormatDescription->codec) < 0) return kVyxVTCouldNotFindVideoDecoderErr;
  int32_t format = 0;
  const __CFNumber* n = AsNumber(CFDictionaryGetValue(destinationImageBufferAttributes, kCVPixelBufferPixelFormatTypeKey));
  if (n == nullptr || !CFNumberGetValue(n, kCFNumberSInt32Type, &format) ||
      !PixelFormatSupported(static_cast<OSType>(format)))
    return kVyxVTPixelTransferNotSupportedErr;
  QuietLibrary();
  const AVCodec* c = avcodec_find_decoder(AV_CODEC_ID_PRORES);
  if (c == nullptr) return kVyxVTCouldNotFindVideoDecoderErr;
  __VTDecompressionSession* s = new __VTDecompressionSession;
  s->codec = videoFormatDescription->codec;
  s->pixelFormat = static_cast<OSType>(format);
  s->callback = *outputCallback;
  s->ctx = avcodec_alloc_context3(c);
  s->frame = av_frame_alloc();
  s->packet = av_packet_alloc();
  if (s->ctx) {
    s->ctx->thread_count = 0;
    s->ctx->thread_type = FF_THREAD_SLICE;
    s->ctx->max_pixels = kLargestDecodedPixels;
    // The decoder reads the profile from the container's tag.
    const uint32_t c4 = s->codec;
    s->ctx->codec_tag = (c4 >> 24) | ((c4 >> 8) & 0xFF00) | ((c4 << 8) & 0xFF0000) | (c4 << 24);
  }
  if (s->ctx == nullptr || s->frame == nullptr || s->packet == nullptr || avcodec_open2(s->ctx, c, nullptr) < 0) {
    CFRelease(s);
    return kVyxVTCouldNotFindVideoDecoderErr;
  }
  g_sessionsCreated.fetch_add(1);
  *decompressionSessionOut = s;
  return 0;
}

OSStatus VTDecompressionSessionDecodeFrame(VTDecompressionSessionRef session, CMSampleBufferRef sampleBuffer,
                                           VTDecodeFrameFlags decodeFlags, void* sourceFrameRefCon,
                                           VTDecodeInfoFlags* infoFlagsOut) {
  if (session == nullptr || session->worker == nullptr) return kVyxVTInvalidSessionErr;
  if (!CMSampleBufferIsValid(sampleBuffer)) return kVyxVTParamErr;
  if (infoFlagsOut) *infoFlagsOut = decodeFlags & kVTDecodeFrame_EnableAsynchronousDecompression;
  CFRetain(sampleBuffer);
  session->worker->Post([session, sampleBuffer, sourceFrameRefCon] {
    CVPixelBufferRef image = nullptr;
    const OSStatus s = session->Decode(sampleBuffer, &image);
    session->callback.decompressionOutputCallback(session->callback.decompressionOutputRefCon, sourceFrameRefCon, s,
                                                  0, image, kCMTimeZero, kCMTimeInvalid);
    session->Recycle(image);
    CFRelease(sampleBuffer);
  });
  if ((decodeFlags & kVTDecodeFrame_EnableAsynchronousDecompression) == 0) session->worker->Drain();
  return 0;
}

OSStatus VyxVTDecompressionSessionDecodeFrameInto(VTDecompressionSessionRef session, CMSampleBufferRef sampleBuffer,
                                                 CVPixelBufferRef destination, void* sourceFrameRefCon) {
  if (session == nullptr || session->worker == nullptr) return kVyxVTInvalidSessionErr;
  if (!CMSampleBufferIsValid(sampleBuffer)) return kVyxVTParamErr;
  session->worker->Post([session, sampleBuffer, destination, sourceFrameRefCon] {
    CVPixelBufferRef image = nullptr;
    const OSStatus s = session->Decode(sampleBuffer, &image, destination);
    session->callback.decompressionOutputCallback(session->callback.decompressionOutputRefCon, sourceFrameRefCon, s,
                                                  0, image, kCMTimeZero, kCMTimeInvalid);
    session->Recycle(image);
  });
  session->worker->Drain();
  return 0;
}

OSStatus VTDecompressionSessionWaitForAsynchronousFrames(VTDecompressionSessionRef session) {
  if (session == nullptr || session->worker == nullptr) return kVyxVTInvalidSessionErr;
  session->worker->Drain();
  return 0;
}

void VTDecompressionSessionInvalidate(VTDecompressionSessionRef session) {
  if (session) session->Invalidate();
}

OSStatus VTSessionSetProperty(VTSessionRef session, CFStringRef propertyKey, CFTypeRef propertyValue) {
  // Only compression sessions take properties, and only the two field ones.
  __VTCompressionSession* s =
      dynamic_cast<__VTCompressionSession*>(const_cast<VyxCFObject*>(static_cast<const VyxCFObject*>(session)));
  if (s == nullptr || propertyKey == nullptr || propertyValue == nullptr) return kVyxVTParamErr;
  std::lock_guard<std::mutex> g(s->props);
  if (std::strcmp(propertyKey->text.c_str(), "FieldCount") == 0) {
    int32_t v = 0;
    const __CFNumber* n = AsNumber(propertyValue);
    if (n == nullptr || !CFNumberGetValue(n, kCFNumberSInt32Type, &v) || (v != 1 && v != 2))
      return kVyxVTParamErr;
    s->fieldCount = v;
    return 0;
  }
  if (std::strcmp(propertyKey->text.c_str(), "FieldDetail") == 0) {
    const __CFString* text = AsString(propertyValue);
    if (text == nullptr) return kVyxVTParamErr;
    const std::string& detail = text->text;
    if (detail != "SpatialFirstLineEarly" && detail != "SpatialFirstLineLate") return kVyxVTParamErr;
    s->firstLineEarly = detail == "SpatialFirstLineEarly";
    return 0;
  }
  return -12900;  // property not supported
}

long VyxVTSessionsCreated(void) { return g_sessionsCreated.load(); }

}  // extern "C"
