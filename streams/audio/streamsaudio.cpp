/*
 * Converts blocks of audio between sample sizes, byte orders, integer and float samples, channel
 * counts, and interleaved or planar layouts. Do checks two blips, sizes the output and hands both
 * buffers to Convert, which compares the formats and picks the cheapest route: a straight run over
 * the samples, a change of channel count or layout alone, or a pass in small blocks that does
 * several changes together. The inner loops are called through a table of function pointers chosen
 * for the processor at first use and shared by the whole process; the portable version of that
 * table is defined here.
 */
#include "streamsaudio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "streamsaudio_paths.h"
#include "streamsdatablip.h"

namespace {

// Source size, source big-endian, target size, target big-endian, then the
// source byte of each target byte (-1: the target has no such byte).
const int32_t AudioSwizzleTable[43][8] = {
    {1, 0, 1, 0, 0, -1, -1, -1}, {1, 0, 2, 0, 0, 0, -1, -1}, {1, 0, 2, 1, 0, 0, -1, -1},
    {1, 0, 3, 0, 0, 0, 0, -1},   {1, 0, 3, 1, 0, 0, 0, -1},  {1, 0, 4, 0, 0, 0, 0, 0},
    {1, 0, 4, 1, 0, 0, 0, 0},    {2, 0, 1, 0, 1, -1, -1, -1}, {2, 1, 1, 0, 0, -1, -1, -1},
    {2, 0, 2, 1, 1, 0, -1, -1},  {2, 1, 2, 0, 1, 0, -1, -1}, {2, 0, 3, 0, 0, 0, 1, -1},
    {2, 1, 3, 0, 1, 1, 0, -1},   {2, 0, 3, 1, 1, 0, 0, -1},  {2, 1, 3, 1, 0, 1, 1, -1},
    {2, 0, 4, 0, 0, 0, 0, 1},    {2, 0, 4, 1, 1, 0, 0, 0},   {2, 1, 4, 0, 1, 1, 1, 0},
    {2, 1, 4, 1, 0, 1, 1, 1},    {3, 0, 1, 0, 2, -1, -1, -1}, {3, 1, 1, 0, 0, -1, -1, -1},
    {3, 0, 2, 0, 1, 2, -1, -1},  {3, 1, 2, 0, 1, 0, -1, -1}, {3, 0, 2, 1, 2, 1, -1, -1},
    {3, 1, 2, 1, 0, 1, -1, -1},  {3, 0, 3, 1, 2, 1, 0, -1},  {3, 1, 3, 0, 2, 1, 0, -1},
    {3, 0, 4, 0, 0, 0, 1, 2},    {3, 1, 4, 0, 2, 2, 1, 0},   {3, 0, 4, 1, 2, 1, 0, 0},
    {3, 1, 4, 1, 0, 1, 2, 2},    {4, 0, 1, 0, 3, -1, -1, -1}, {4, 1, 1, 0, 0, -1, -1, -1},
    {4, 0, 2, 0, 2, 3, -1, -1},  {4, 1, 2, 0, 1, 0, -1, -1}, {4, 0, 2, 1, 3, 2, -1, -1},
    {4, 1, 2, 1, 0, 1, -1, -1},  {4, 0, 3, 0, 1, 2, 3, -1},  {4, 0, 3, 1, 3, 2, 1, -1},
    {4, 1, 3, 0, 2, 1, 0, -1},   {4, 1, 3, 1, 0, 1, 2, -1},  {4, 0, 4, 1, 3, 2, 1, 0},
    {4, 1, 4, 0, 3, 2, 1, 0},
};

// Looks up the byte places for one integer form to another. Widening repeats the lowest byte:
// 16-bit 0x1234, stored 34 12, goes to 32-bit little-endian through places 0 0 0 1 as 34 34 34 12,
// which is 0x12343434. Narrowing keeps the top bytes without rounding. Identical forms above one
// byte have no row and give nullptr, so callers must treat them as a copy beforehand.
const int32_t* FindSwizzle(uint32_t srcSize, uint32_t srcBig, uint32_t dstSize, uint32_t dstBig) {
  // A single byte has no byte order and the table lists such sizes with order 0, so a big-endian
  // flag on them must not spoil the match.
  if (srcSize == 1) srcBig = 0;
  if (dstSize == 1) dstBig = 0;
  for (const auto& row : AudioSwizzleTable) {
    if (row[0] == static_cast<int32_t>(srcSize) && row[1] == static_cast<int32_t>(srcBig) &&
        row[2] == static_cast<int32_t>(dstSize) && row[3] == static_cast<int32_t>(dstBig))
      return row;
  }
  return nullptr;
}

// Float samples are always handled as 32-bit words, so a float format whose
// size says otherwise cannot be converted without writing past its buffer.
bool Convertible(const VyxAudioBase& f) { return !f.GetFloat() || f.GetSize() == 4; }

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// The host is taken to be little-endian: only big-endian samples are swapped. memcpy is used
// because a sample may start at any address.
uint32_t LoadWord(const unsigned char* p, bool big) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return big ? Swap32(v) : v;
}

void StoreWord(unsigned char* p, uint32_t v, bool big) {
  if (big) v = Swap32(v);
  std::memcpy(p, &v, 4);
}

// Frames per block of the interleaving loops: 16 channels of 4-byte samples
// in 16 KiB.
constexpr unsigned int kInterleaveBlock = 256;

// Calls body with the sample size as a compile-time constant for the common
// sizes, so the per-sample copies become plain moves; other sizes run as given.
template <class Body>
void WithSampleSize(size_t size, Body body) {
  // The body is a generic lambda: for sizes 1 to 4 its n is an integral_constant that converts to
  // size_t at compile time, and otherwise a plain size_t. Inside the body n must therefore be used
  // only as a number.
  switch (size) {
    case 1: body(std::integral_constant<size_t, 1>()); break;
    case 2: body(std::integral_constant<size_t, 2>()); break;
    case 3: body(std::integral_constant<size_t, 3>()); break;
    case 4: body(std::integral_constant<size_t, 4>()); break;
    default: body(size); break;
  }
}

}  // namespace

namespace streams_audio_paths {

// Float to signed 32-bit: scaled in single precision, clipped, truncated.
int32_t FloatToInt32(float f) {
  // 0.5 becomes 1073741824. 1.0 scales to 2147483648, one more than an int32_t holds, and is
  // clipped to 2147483647. The tests must come before the cast, since casting NaN or an
  // out-of-range float to an integer is undefined.
  float scaled = f * 2147483648.0f;
  if (!(scaled == scaled)) return 0;  // NaN
  // The constant itself rounds to 2147483648.0f, the first float that does not fit; the next lower
  // float is 2147483520 and passes to the cast.
  if (scaled >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (scaled <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(scaled);
}

float Int32ToFloat(int32_t v) {
  // A float has 24 significant bits, so large values are rounded first: 2147483647 gives exactly
  // 1.0, and a trip through float and back does not keep the low bits of a 32-bit sample.
  float f = static_cast<float>(v) / 2147483648.0f;
  if (f > 1.0f) return 1.0f;
  if (f < -1.0f) return -1.0f;
  return f;
}

namespace plain {
namespace {

// The first n target bytes of every sample, with n known to the compiler.
template <int N>
void SwizzleBytes(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep, const int* p,
                  size_t count) {
  // Source and target must not overlap. Swapping two bytes in place would overwrite the first byte
  // before it is read for the second.
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < N; ++k) dst[k] = src[p[k]];
    src += srcStep;
    dst += dstStep;
  }
}

void Swizzle(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep, const int p[4],
             size_t count) {
  // n counts the leading valid places: a row 0 0 1 -1 gives 3 and runs SwizzleBytes<3>.
  int n = 0;
  while (n < 4 && p[n] >= 0) ++n;
  // Places given through StreamsAudioConv::Swizzle may have gaps. With -1 0 1 -1, n is 0 but later
  // places are valid, so the general loop at the end has to take it.
  bool contiguous = true;  // the table's rows fill target bytes 0 .. n-1
  for (int k = n; k < 4; ++k) contiguous = contiguous && p[k] < 0;
  if (contiguous) {
    switch (n) {
      case 1: return SwizzleBytes<1>(src, srcStep, dst, dstStep, p, count);
      case 2: return SwizzleBytes<2>(src, srcStep, dst, dstStep, p, count);
      case 3: return SwizzleBytes<3>(src, srcStep, dst, dstStep, p, count);
      case 4: return SwizzleBytes<4>(src, srcStep, dst, dstStep, p, count);
      default: return;
    }
  }
  // Target bytes whose place is negative keep what they held before.
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < 4; ++k)
      if (p[k] >= 0) dst[k] = src[p[k]];
    src += srcStep;
    dst += dstStep;
  }
}

// Reads four places for each sample, so none may be negative; rows with a 4-byte target fulfil
// this. A 16-bit little-endian 0x4000, stored 00 40, is placed as 00 00 00 40, read as 0x40000000
// and becomes 0.5.
void ToFloat(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, bool dstBig, size_t count) {
  for (size_t i = 0; i < count; ++i, src += srcStep, dst += 4) {
    const uint8_t b[4] = {src[p[0]], src[p[1]], src[p[2]], src[p[3]]};
    const float f = Int32ToFloat(static_cast<int32_t>(LoadWord(b, false)));
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    StoreWord(dst, bits, dstBig);
  }
}

void FromFloat(const uint8_t* src, bool srcBig, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count) {
  for (size_t i = 0; i < count; ++i, src += 4, dst += dstStep) {
    const uint32_t bits = LoadWord(src, srcBig);
    float f;
    std::memcpy(&f, &bits, 4);
    uint8_t b[4];
    StoreWord(b, static_cast<uint32_t>(FloatToInt32(f)), false);
    // dstStep serves as the sample size here, so it must be 1 to 4 with as many valid places. For
    // 0.5 to 16-bit big-endian, b holds 00 00 00 40 and places 3 2 write 40 00.
    for (unsigned int k = 0; k < dstStep; ++k) dst[k] = b[p[k]];
  }
}

// planeBytes is the distance between planes and is separate from frames * size, so a block can be
// written into the middle of longer planes.
void Deinterleave(const uint8_t* src, unsigned int frames, unsigned int channels, size_t size, uint8_t* planes,
                  size_t planeBytes) {
  WithSampleSize(size, [&](auto n) {
    const size_t step = static_cast<size_t>(channels) * n;
    for (unsigned int c = 0; c < channels; ++c) {
      const unsigned char* from = src + static_cast<size_t>(c) * n;
      unsigned char* to = planes + c * planeBytes;
      for (unsigned int i = 0; i < frames; ++i, from += step, to += n) std::memcpy(to, from, n);
    }
  });
}

// Takes one pointer per plane instead of a distance, so planes may lie anywhere and several
// channels may read the same memory, as ConvertInBlocks does for added channels.
void Interleave(const uint8_t* const* planes, unsigned int frames, unsigned int channels, size_t size, uint8_t* dst) {
  WithSampleSize(size, [&](auto n) {
    const size_t step = static_cast<size_t>(channels) * n;
    for (unsigned int c = 0; c < channels; ++c) {
      const unsigned char* from = planes[c];
      unsigned char* to = dst + static_cast<size_t>(c) * n;
      for (unsigned int i = 0; i < frames; ++i, from += n, to += step) std::memcpy(to, from, n);
    }
  });
}

}  // namespace

// The entries are matched to the members of Kernels by position, so the order here must follow
// that of the struct.
const Kernels kKernels = {Swizzle, ToFloat, FromFloat, Deinterleave, Interleave};

}  // namespace plain

namespace {

// Plain is accepted on any processor, so KernelsFor(Path::Plain) never gives nullptr. Avx2 also
// asks for the Sse41 set of features.
bool Runs(Path path) {
  const sse_detail::CpuFeatures& f = sse_detail::Cpu();
  const bool sse41 = f.sse3 && f.ssse3 && f.sse41;
  return path == Path::Plain || (path == Path::Sse41 && sse41) || (path == Path::Avx2 && sse41 && f.avx2);
}

// The static is built at the first call, once even when several threads arrive together. From then
// on the pointer changes only through UsePath.
std::atomic<const Kernels*>& Slot() {
  static std::atomic<const Kernels*> slot{KernelsFor(sse_detail::BestPath())};
  return slot;
}

}  // namespace

const Kernels* KernelsFor(Path path) {
  if (!Runs(path)) return nullptr;
  switch (path) {
    case Path::Sse41: return &sse41::kKernels;
    case Path::Avx2: return &avx2::kKernels;
    default: return &plain::kKernels;
  }
}

// Relaxed order is enough because the pointer leads to constant tables that are not built at run
// time. StreamsInterleave and Deinterleave load it again on their calls, so a UsePath during a
// conversion can take effect between two blocks.
const Kernels& Active() { return *Slot().load(std::memory_order_relaxed); }

Path ActivePath() {
  const Kernels* k = &Active();
  return k == &plain::kKernels ? Path::Plain : k == &sse41::kKernels ? Path::Sse41 : Path::Avx2;
}

// For a path the processor cannot run, the active table stays as it was and the result is false.
bool UsePath(Path path) {
  const Kernels* k = KernelsFor(path);
  if (k) Slot().store(k, std::memory_order_relaxed);
  return k != nullptr;
}

}  // namespace streams_audio_paths


// count is in 32-bit words, not bytes. The target needs no alignment.
unsigned int StreamsMemset32(void* target, unsigned int value, unsigned int count) {
  unsigned char* p = static_cast<unsigned char*>(target);
  for (unsigned int i = 0; i < count; ++i) std::memcpy(p + static_cast<size_t>(i) * 4, &value, 4);
  return count;
}

unsigned int StreamsInterleave(unsigned char* target, unsigned char** planes, unsigned int samples,
                               unsigned int channels, unsigned int size) {
  const streams_audio_paths::Kernels& k = streams_audio_paths::Active();
  const size_t step = static_cast<size_t>(channels) * size;
  // A block of frames at a time, so the interleaved block stays in the
  // cache while every plane adds its samples to it.
  const uint8_t* from[VyxAudioBase::kMaxChannels];
  // The local pointer array has no room for so many planes, so the caller's own array goes to the
  // plain kernel in one run, without blocks.
  if (channels > VyxAudioBase::kMaxChannels) {
    streams_audio_paths::plain::kKernels.interleave(planes, samples, channels, size, target);
    return channels;
  }
  // 600 samples run as blocks of 256, 256 and 88. The plane pointers advance by first * size and
  // the target by whole frames, first * channels * size.
  for (unsigned int first = 0; first < samples; first += kInterleaveBlock) {
    const unsigned int count = std::min(kInterleaveBlock, samples - first);
    for (unsigned int i = 0; i < channels; ++i) from[i] = planes[i] + static_cast<size_t>(first) * size;
    k.interleave(from, count, channels, size, target + static_cast<size_t>(first) * step);
  }
  return channels;
}

// ---------------------------------------------------------------------------

StreamsAudio::StreamsAudio() {}
StreamsAudio::~StreamsAudio() {}
StreamsErr StreamsAudio::Query(StreamsData& data) { return StreamsLib::Query(data); }
StreamsErr StreamsAudio::Set(StreamsData& data) { return StreamsLib::Set(data); }
StreamsErr StreamsAudio::Open() { return 0; }
StreamsErr StreamsAudio::Close() { return 0; }
StreamsErr StreamsAudio::Read(StreamsData& data) { return StreamsLib::Read(data); }
StreamsErr StreamsAudio::Write(StreamsData& data) { return StreamsLib::Write(data); }
StreamsErr StreamsAudio::Do(StreamsData& in, StreamsData& out) { return StreamsLib::Do(in, out); }

// ---------------------------------------------------------------------------

StreamsAudioConv::StreamsAudioConv() { SetId("StreamsAudioConv"); }
StreamsAudioConv::~StreamsAudioConv() {}
StreamsErr StreamsAudioConv::Open() {
  StreamsAudio::Open();
  return 0;
}
StreamsErr StreamsAudioConv::Close() {
  StreamsAudio::Close();
  return 0;
}

StreamsErr StreamsAudioConv::Do(StreamsData& in, StreamsData& out) {
  // Pairs that are not both blips are left to the base class.
  if (!in.IsSameId("StreamsDataBlip") || !out.IsSameId("StreamsDataBlip")) return StreamsAudio::Do(in, out);
  VyxAudioBase inFormat = in.QueryAudioBase(StreamsDataBlip::kAudioFormat);
  VyxAudioBase outFormat = out.QueryAudioBase(StreamsDataBlip::kAudioFormat);
  // Nothing here resamples, so the two rates must be equal.
  if (inFormat.GetRate() != outFormat.GetRate()) return 3;
  unsigned char* src = static_cast<unsigned char*>(in.QueryPointer(StreamsDataBlip::kSampleAddress));
  uint64_t inBytes = static_cast<uint64_t>(in.QueryInt64(StreamsDataBlip::kDataSize));
  uint64_t frame = static_cast<uint64_t>(inFormat.GetSize()) * inFormat.GetChannelCount();
  // The division drops an incomplete frame at the end: 1003 bytes of 16-bit stereo are 250 frames,
  // and the last 3 bytes are not converted. An empty frame size gives 0 samples instead of a
  // division by zero.
  uint64_t samples = frame ? inBytes / frame : 0;
  uint64_t outBytes = samples * outFormat.GetSize() * outFormat.GetChannelCount();
  // Samples of at least one byte per output frame are by this limit also within the unsigned int
  // that Convert takes.
  if (outBytes > std::numeric_limits<uint32_t>::max()) return 8;
  // The size is set before the address is fetched, so an address that changes with the size is not
  // used stale. The size is then read back, and a blip that offers fewer bytes than needed is
  // refused before anything is written.
  out.SetType(StreamsDataBlip::kDataSize, static_cast<long long>(outBytes));
  unsigned char* dst = static_cast<unsigned char*>(out.QueryPointer(StreamsDataBlip::kSampleAddress));
  if (src == nullptr || dst == nullptr) return 3;
  if (static_cast<uint64_t>(out.QueryInt64(StreamsDataBlip::kDataSize)) < outBytes) return 3;
  Convert(src, inFormat, dst, outFormat, static_cast<unsigned int>(samples));
  out.SetType(StreamsDataBlip::kFrameNumber, static_cast<long long>(static_cast<uint32_t>(in.QueryInt64(StreamsDataBlip::kFrameNumber))));
  out.SetType(StreamsDataBlip::kTimeBase, in.QueryTimeBase(StreamsDataBlip::kTimeBase));
  return 0;
}

namespace {

// The per-sample part of a conversion, between blocks of one channel count
// and layout: a byte copy, a table step or a step through integers to or
// from float.
struct SampleStep {
  enum Kind { kCopy, kSwizzle, kToFloat, kFromFloat } kind = kCopy;
  // The default places suit an integer side that is already 32-bit little-endian.
  int place[4] = {0, 1, 2, 3};
  unsigned int srcSize = 0, dstSize = 0;
  bool srcBig = false, dstBig = false;

  // words counts samples over all channels, not frames. The float side is read or written as 4
  // bytes whatever its size field says, which holds because Convert refuses float formats of
  // another size.
  void Run(const streams_audio_paths::Kernels& k, const unsigned char* src, unsigned char* dst, size_t words) const {
    switch (kind) {
      case kCopy: std::memcpy(dst, src, words * dstSize); break;
      case kSwizzle: k.swizzle(src, srcSize, dst, dstSize, place, words); break;
      case kToFloat: k.toFloat(src, srcSize, place, dst, dstBig, words); break;
      case kFromFloat: k.fromFloat(src, srcBig, dst, dstSize, place, words); break;
    }
  }
};

void Place(const int32_t* row, int place[4]) {
  // The first four entries of a row are its lookup key, so the places start at index 4. A null row
  // stands for bytes that are already in order.
  for (int k = 0; k < 4; ++k) place[k] = row ? row[4 + k] : k;
}

// The step from cur to df, which agree in channel count and layout; false
// when the table has no row for it.
bool SampleStepFor(const VyxAudioBase& cur, const VyxAudioBase& df, SampleStep* step) {
  step->srcSize = cur.GetSize();
  step->dstSize = df.GetSize();
  step->srcBig = cur.GetBigEndian() != 0;
  step->dstBig = df.GetBigEndian() != 0;
  // A float and an integer format meet in the 32-bit little-endian integer form, mid. For float to
  // 24-bit big-endian the row from mid has places 3 2 1, so 0.5, or 0x40000000, is written as 40
  // 00 00.
  if (cur.GetFloat() != df.GetFloat()) {
    // Through 32-bit little-endian integers, in one pass: the integer side's
    // bytes are placed as its swizzle row to or from that form places them.
    VyxAudioBase mid = cur;
    mid.SetSize(4);
    mid.SetBigEndian(0);
    mid.SetFloat(0);
    if (cur.GetFloat()) {
      // The table has no row from mid to itself, so equality is tested first; otherwise a null row
      // would be mistaken for a conversion that cannot be done.
      const int32_t* row = mid == df ? nullptr : FindSwizzle(4, 0, df.GetSize(), df.GetBigEndian());
      if (mid != df && row == nullptr) return false;
      step->kind = SampleStep::kFromFloat;
      Place(row, step->place);
      return true;
    }
    const int32_t* row = cur == mid ? nullptr : FindSwizzle(cur.GetSize(), cur.GetBigEndian(), 4, 0);
    if (cur != mid && row == nullptr) return false;
    step->kind = SampleStep::kToFloat;
    Place(row, step->place);
    return true;
  }
  if (cur == df) {
    step->kind = SampleStep::kCopy;
    return true;
  }
  // Two float formats of different byte order also come this way: their four bytes are reversed by
  // the 32-bit rows with no arithmetic on the value.
  const int32_t* row = FindSwizzle(cur.GetSize(), cur.GetBigEndian(), df.GetSize(), df.GetBigEndian());
  if (row == nullptr) return false;
  step->kind = SampleStep::kSwizzle;
  Place(row, step->place);
  return true;
}

// Frames of `from` channels to `to` channels, extra ones zero.
void ChangeChannels(const unsigned char* src, unsigned int from, unsigned char* dst, unsigned int to, size_t size,
                    unsigned int frames) {
  // Channels are neither mixed nor moved. From 2 to 6 the first two are copied and four are zeroed
  // in each frame; from 6 to 2 the last four are dropped.
  const unsigned int kept = from < to ? from : to;
  WithSampleSize(size, [&](auto n) {
    for (unsigned int j = 0; j < frames; ++j) {
      const unsigned char* a = src + static_cast<size_t>(j) * from * n;
      unsigned char* b = dst + static_cast<size_t>(j) * to * n;
      std::memcpy(b, a, kept * n);
      if (to > kept) std::memset(b + kept * n, 0, (to - kept) * n);
    }
  });
}

// Interleaved frames to planes `planeBytes` apart.
void Deinterleave(const unsigned char* src, unsigned int frames, unsigned int channels, size_t size,
                  unsigned char* planes, size_t planeBytes) {
  streams_audio_paths::Active().deinterleave(src, frames, channels, size, planes, planeBytes);
}

// A conversion that changes the channel count or layout and the samples,
// a block of frames at a time through buffers that stay in the cache: the
// same steps on every sample as one after another over whole blocks.
void ConvertInBlocks(const unsigned char* src, const VyxAudioBase& sf, unsigned char* dst, const VyxAudioBase& df,
                     unsigned int samples, const SampleStep& step) {
  // Both buffers hold one block of kMaxChannels channels at 4 bytes a sample, which bounds the
  // target's channel count and both sample sizes.
  constexpr unsigned int kFrames = kInterleaveBlock;
  constexpr size_t kBytes = static_cast<size_t>(kFrames) * VyxAudioBase::kMaxChannels * 4;
  alignas(32) unsigned char frames[kBytes];
  alignas(32) unsigned char converted[kBytes];
  // One block of zeros stands in for each added channel. It is read-only, so concurrent
  // conversions can share it.
  alignas(32) static const unsigned char zeros[kFrames * 4] = {};
  const streams_audio_paths::Kernels& k = streams_audio_paths::Active();
  const unsigned int from = sf.GetChannelCount(), to = df.GetChannelCount();
  const unsigned int kept = from < to ? from : to;
  const size_t ss = sf.GetSize(), ds = df.GetSize();
  // Planes are as long as the whole conversion, not a block; block offsets are added to these
  // distances.
  const size_t srcPlane = static_cast<size_t>(samples) * ss, dstPlane = static_cast<size_t>(samples) * ds;

  if (!sf.GetInterleaved() && !df.GetInterleaved()) {
    // Plane by plane; an added plane is zero samples converted.
    for (unsigned int c = 0; c < to; ++c) {
      unsigned char* plane = dst + c * dstPlane;
      if (c < kept) {
        // An existing plane is contiguous on both sides and needs no buffer, so it is converted in
        // one run. An added plane goes block by block because zeros holds only kFrames samples.
        step.Run(k, src + c * srcPlane, plane, samples);
        continue;
      }
      for (unsigned int first = 0; first < samples; first += kFrames)
        step.Run(k, zeros, plane + first * ds, std::min(kFrames, samples - first));
    }
    return;
  }
  for (unsigned int first = 0; first < samples; first += kFrames) {
    const unsigned int count = std::min(kFrames, samples - first);
    // The block's frames, interleaved, in the target's channel count.
    const unsigned char* in = frames;
    // The planes are interleaved straight into the target's channel count: dropped planes are left
    // out and added ones read zeros. That pointer is not advanced, which works because count never
    // exceeds kFrames.
    if (!sf.GetInterleaved()) {
      unsigned char* planes[VyxAudioBase::kMaxChannels];
      for (unsigned int c = 0; c < to; ++c)
        planes[c] = c < kept ? const_cast<unsigned char*>(src + c * srcPlane + first * ss)
                             : const_cast<unsigned char*>(zeros);
      StreamsInterleave(frames, planes, count, to, static_cast<unsigned int>(ss));
    } else if (from != to) {
      ChangeChannels(src + static_cast<size_t>(first) * from * ss, from, frames, to, ss, count);
    } else {
      in = src + static_cast<size_t>(first) * from * ss;
    }
    // The step runs on whole interleaved frames, so added channels are converted along with the
    // rest. An interleaved target is written directly; a planar one goes through converted and is
    // then spread over its planes at this block's offset.
    if (df.GetInterleaved()) {
      step.Run(k, in, dst + static_cast<size_t>(first) * to * ds, static_cast<size_t>(count) * to);
    } else {
      step.Run(k, in, converted, static_cast<size_t>(count) * to);
      Deinterleave(converted, count, to, ds, dst + first * ds, dstPlane);
    }
  }
}

}  // namespace

// Returns false before touching dst when a format cannot be converted. Example: 16-bit interleaved
// stereo to planar stereo float sets layout but not last, gets a kToFloat step and runs in
// ConvertInBlocks.
bool StreamsAudioConv::Convert(unsigned char* src, VyxAudioBase& sf, unsigned char* dst, VyxAudioBase& df,
                               unsigned int samples) {
  if (!Convertible(sf) || !Convertible(df)) return false;
  // The properties change in a fixed order (channel count, layout, number
  // kind and bytes); a step whose result is already the target is the last.
  VyxAudioBase cur = sf;
  // cur starts as the source format and takes on the target's properties one by one. If it equals
  // df after a change of channels or layout, the samples themselves need no conversion.
  bool channels = false, layout = false, last = false;
  if (cur.GetChannelCount() != df.GetChannelCount()) {
    channels = true;
    cur.SetChannelCount(df.GetChannelCount());
    last = cur == df;
  }
  if (!last && cur.GetInterleaved() != df.GetInterleaved()) {
    layout = true;
    cur.SetInterleaved(df.GetInterleaved());
    last = cur == df;
  }
  SampleStep step;
  if (last) {
    // The kind stays kCopy. When both channel count and layout differ, neither single-purpose
    // routine fits, and control goes on to ConvertInBlocks with this copy step.
    step.srcSize = step.dstSize = df.GetSize();
    if (channels != layout) {
      if (channels)
        ConvertChannelCount(src, sf, dst, df, samples);
      else
        ConvertInterleave(src, sf, dst, df, samples);
      return true;
    }
  } else if (!SampleStepFor(cur, df, &step)) {
    return false;
  }
  // With count and layout unchanged, samples keep their order whether planar or interleaved, so
  // the buffer is one run of samples * channels words. Equal formats end here too, as a copy.
  if (!channels && !layout) {
    step.Run(streams_audio_paths::Active(), src, dst, static_cast<size_t>(samples) * sf.GetChannelCount());
    return true;
  }
  ConvertInBlocks(src, sf, dst, df, samples, step);
  return true;
}

void StreamsAudioConv::ConvertChannelCount(unsigned char* src, VyxAudioBase& sf, unsigned char* dst,
                                           VyxAudioBase& df, unsigned int samples) {
  const size_t size = sf.GetSize();
  const unsigned int srcCount = sf.GetChannelCount();
  const unsigned int dstCount = df.GetChannelCount();
  const unsigned int kept = srcCount < dstCount ? srcCount : dstCount;
  // Planes have the same length on both sides, so the kept ones lie together at the start of both
  // buffers and move in one copy.
  if (!sf.GetInterleaved()) {
    const size_t plane = static_cast<size_t>(samples) * size;
    std::memcpy(dst, src, plane * kept);
    if (dstCount > kept) {
      // The two calls count differently: StreamsMemset32 takes 4-byte words, memset takes bytes.
      // For 480 float samples and two added channels that is 960 words.
      if (sf.GetFloat())
        StreamsMemset32(dst + plane * kept, 0, samples * (dstCount - kept));
      else
        std::memset(dst + plane * kept, 0, plane * (dstCount - kept));
    }
    return;
  }
  // Float zero is the all-zero word, so both kinds clear extra channels alike.
  ChangeChannels(src, srcCount, dst, dstCount, size, samples);
}

// Size and channel count are the same on both sides, so the source format alone describes the
// work.
void StreamsAudioConv::ConvertInterleave(unsigned char* src, VyxAudioBase& sf, unsigned char* dst, VyxAudioBase&,
                                         unsigned int samples) {
  const size_t size = sf.GetSize();
  const unsigned int channels = sf.GetChannelCount();
  if (sf.GetInterleaved()) {
    // A block of frames at a time, read from the cache by every plane.
    for (unsigned int first = 0; first < samples; first += kInterleaveBlock)
      Deinterleave(src + static_cast<size_t>(first) * channels * size, std::min(kInterleaveBlock, samples - first),
                   channels, size, dst + first * size, static_cast<size_t>(samples) * size);
    return;
  }
  // StreamsInterleave splits its work into blocks itself, so no loop is needed for this direction.
  unsigned char* planes[VyxAudioBase::kMaxChannels];
  for (unsigned int i = 0; i < channels; ++i) planes[i] = src + static_cast<size_t>(i) * samples * size;
  StreamsInterleave(dst, planes, samples, channels, static_cast<unsigned int>(size));
}

void StreamsAudioConv::Swizzle(unsigned char* src, unsigned int srcStep, unsigned char* dst, unsigned int dstStep,
                               int p0, int p1, int p2, int p3, unsigned int count) {
  // A place of -1 leaves that target byte as it was.
  const int p[4] = {p0, p1, p2, p3};
  streams_audio_paths::Active().swizzle(src, srcStep, dst, dstStep, p, count);
}
