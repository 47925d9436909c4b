// The session stand-in's buffers and ProRes sessions, and their frames as FFmpeg reads them.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "codectestsupport.h"
#include "vyxavpixels.h"
#include "vyxproresenc.h"
#include "vyxtestenv.h"
#include "vyxvideotoolbox.h"

namespace {

using vyxcodectest::FfmpegDecode;
using vyxcodectest::FfmpegProRes;
using vyxcodectest::Psnr;
using vyxcodectest::WholeBand;

// The buffer covers bytes 10 to 89 of the 100-byte block, so offsets passed to the copy count from
// byte 10 and the limit is 80, not 100. A copy of 81 from 0, or of 2 from 79, runs one byte over
// and must fail although the block itself still has bytes there; 10 from 70 ends exactly at 80 and
// must work.
TEST(VideoToolboxStandIn, BlockBuffersKeepToTheirLength) {
  std::vector<uint8_t> block(100, 7), out(200, 0);
  CMBlockBufferRef buffer = nullptr;
  ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, block.data(), block.size(), kCFAllocatorNull,
                                               nullptr, 10, 80, 0, &buffer),
            0);
  EXPECT_EQ(CMBlockBufferGetDataLength(buffer), 80u);
  EXPECT_NE(CMBlockBufferCopyDataBytes(buffer, 0, 81, out.data()), 0);
  EXPECT_NE(CMBlockBufferCopyDataBytes(buffer, 79, 2, out.data()), 0);
  EXPECT_EQ(CMBlockBufferCopyDataBytes(buffer, 70, 10, out.data()), 0);
  // kCFAllocatorNull as the block's allocator means that releasing the buffer leaves the memory
  // alone; the vector still owns it.
  CFRelease(buffer);
  // Offset 50 plus length 60 is 110, past the 100 bytes of the block, so creation itself has to
  // fail. There is then nothing to release.
  EXPECT_NE(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, block.data(), block.size(), kCFAllocatorNull,
                                               nullptr, 50, 60, 0, &buffer),
            0);
  // A pixel buffer cannot claim rows shorter than its format needs.
  CVPixelBufferRef pixels = nullptr;
  // The call is given a row length but no total size for the memory, so the row length, 100 bytes
  // for 64 pixels, is what it can check and refuse.
  EXPECT_NE(CVPixelBufferCreateWithBytes(kCFAllocatorDefault, 64, 4, 0x32767579, block.data(), 100, nullptr, nullptr,
                                         nullptr, &pixels),
            0);
}

// What OnDecoded gathers for one decompression session. It is passed by address as the callback's
// refCon, so it has to outlive the session.
struct Decoded {
  std::vector<std::vector<uint8_t>> seen;  // the bytes of each picture as delivered
  // Each entry carries a reference taken with CFRetain, which the test must release.
  std::vector<CVPixelBufferRef> kept;      // pictures the receiver holds on to
  bool keep = false;
};

// A failed or missing picture leaves no entry, so a test sees a refused frame as a count in seen
// that did not grow.
void OnDecoded(void* refCon, void*, OSStatus status, VTDecodeInfoFlags, CVImageBufferRef image, CMTime, CMTime) {
  auto* d = static_cast<Decoded*>(refCon);
  if (status != 0 || image == nullptr) return;
  // The base address may be read just between the lock and the unlock, so the bytes are copied out
  // inside the pair.
  CVPixelBufferLockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
  const auto* base = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(image));
  // This copies the whole data size, row padding included. Pictures of the same dimensions but
  // different row lengths therefore give vectors of different sizes.
  d->seen.emplace_back(base, base + CVPixelBufferGetDataSize(image));
  CVPixelBufferUnlockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
  // The session's own hold on the picture is not promised past the callback; the extra reference
  // is what obliges it not to decode the next frame into the same memory.
  if (d->keep) d->kept.push_back(static_cast<CVPixelBufferRef>(const_cast<void*>(CFRetain(image))));
}

// Unlike OnDecoded, this adds an entry for a failure too, an empty one, so entry n stays the n-th
// delivery. A test that counts entries learns how many callbacks came, not how many succeeded.
void OnEncoded(void* refCon, void*, OSStatus status, VTEncodeInfoFlags, CMSampleBufferRef sample) {
  auto* out = static_cast<std::vector<std::vector<uint8_t>>*>(refCon);
  std::vector<uint8_t> bytes;
  if (status == 0 && sample != nullptr) {
    bytes.resize(CMSampleBufferGetTotalSampleSize(sample));
    CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(sample), 0, bytes.size(), bytes.data());
  }
  out->push_back(bytes);
}

// A session decoding the format's frames to v210 pictures for d.
VTDecompressionSessionRef V210Decoder(CMVideoFormatDescriptionRef format, Decoded& d) {
  // The standard type callbacks make the dictionary retain what is put into it, which is why the
  // number can be released straight after it is set.
  CFMutableDictionaryRef attrs =
      CFDictionaryCreateMutable(nullptr, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const int32_t v210Code = 0x76323130;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v210Code);
  CFDictionarySetValue(attrs, kCVPixelBufferPixelFormatTypeKey, number);
  CFRelease(number);
  // The session hands &d back to OnDecoded for each picture, so the caller must keep d in place
  // until the session is gone.
  const VTDecompressionOutputCallbackRecord callback{OnDecoded, &d};
  VTDecompressionSessionRef dec = nullptr;
  // EXPECT lets the function go on and return whatever dec holds, null after a failed creation;
  // callers check for null before they decode.
  EXPECT_EQ(VTDecompressionSessionCreate(nullptr, format, nullptr, attrs, &callback, &dec), 0);
  CFRelease(attrs);
  return dec;
}

// Decodes one frame of the format, waiting for it.
void DecodeOne(VTDecompressionSessionRef dec, CMVideoFormatDescriptionRef format, std::vector<uint8_t>& frame) {
  // The block buffer refers to the frame's bytes without owning them, so the frame must stay
  // unchanged until the decode call has returned. An ASSERT that fails here leaves just this
  // helper; the calling test goes on and notices by the number of pictures seen.
  CMBlockBufferRef block = nullptr;
  CMSampleBufferRef sample = nullptr;
  ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(nullptr, frame.data(), frame.size(), kCFAllocatorNull, nullptr, 0,
                                               frame.size(), 0, &block),
            0);
  // One sample with no timing and no size entries: the sample is the whole block.
  ASSERT_EQ(CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, format, 1, 0, nullptr, 0, nullptr, &sample), 0);
  // Flags of 0 ask for no asynchronous decoding, so the callback has run by the time this returns.
  // The result is expected to be 0 even for a frame the decoder refuses, as the test of oversized
  // frames relies on; the refusal reaches OnDecoded as its status.
  EXPECT_EQ(VTDecompressionSessionDecodeFrame(dec, sample, 0, nullptr, nullptr), 0);
  CFRelease(sample);
  CFRelease(block);
}

// A picture the receiver retains keeps its bytes while the session decodes
// the next frames; pictures nobody holds may be reused.
TEST(VideoToolboxStandIn, RetainedPicturesSurviveTheNextDecode) {
  const int width = 96, height = 32;
  // 96 pixels are two of v210's 48-pixel groups of 128 bytes, so a row is 256 bytes with no
  // padding and a picture 8192 bytes.
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<std::vector<uint8_t>> coded;
  VTCompressionSessionRef enc = nullptr;
  ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, 0x61706368, nullptr, nullptr, nullptr, OnEncoded, &coded,
                                       &enc),
            0);
  std::vector<std::vector<uint8_t>> pictures;
  for (int n = 0; n < 3; ++n) {
    std::vector<uint8_t> v210(row * height);
    // The step and the start both depend on n, and the values wrap at 256: picture 0 begins 0, 3,
    // 6, picture 1 begins 41, 45, 49 and picture 2 begins 82, 87, 92. The checks further down need
    // pictures that differ.
    for (size_t i = 0; i < v210.size(); ++i) v210[i] = uint8_t(i * (n + 3) + n * 41);
    pictures.push_back(v210);
  }
  // The loop goes by reference because the pixel buffer wraps the vector's memory: coding may
  // still be reading it after the iteration ends, until the frames are completed.
  for (auto& v210 : pictures) {
    CVPixelBufferRef pixels = nullptr;
    ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, width, height, 0x76323130, v210.data(), row, nullptr, nullptr,
                                           nullptr, &pixels),
              0);
    EXPECT_EQ(VTCompressionSessionEncodeFrame(enc, pixels, kCMTimeZero, kCMTimeInvalid, nullptr, nullptr, nullptr), 0);
    CVPixelBufferRelease(pixels);
  }
  // Completing waits for the callbacks of all frames handed in; coded must not be read before
  // that.
  EXPECT_EQ(VTCompressionSessionCompleteFrames(enc, kCMTimeInvalid), 0);
  VTCompressionSessionInvalidate(enc);
  CFRelease(enc);
  ASSERT_EQ(coded.size(), 3u);

  // The same three coded frames are decoded by a fresh session in each pass, first with every
  // picture retained, then with none, when the session is free to reuse its buffers.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "let go");
    Decoded d;
    d.keep = keep;
    CMVideoFormatDescriptionRef format = nullptr;
    ASSERT_EQ(CMVideoFormatDescriptionCreate(nullptr, 0x61706368, width, height, nullptr, &format), 0);
    const int32_t v210Code = 0x76323130;
    VTDecompressionSessionRef dec = V210Decoder(format, d);
    ASSERT_NE(dec, nullptr);
    for (auto& frame : coded) DecodeOne(dec, format, frame);
    if (!keep) {
      // Into the caller's buffer when it fits; a buffer of another size
      // is left alone and the session's own buffer is delivered.
      const size_t fitRow = row + 32;
      // With rows of 256 + 32 = 288 bytes the fitting buffer has 9216 bytes, and its odd row
      // length tells it from a buffer of the session's own. The small one has half the height,
      // 4096 bytes. The 0xEE fill shows any byte written where none should be.
      std::vector<uint8_t> fits(fitRow * height, 0xEE), small(row * (height / 2), 0xEE);
      CVPixelBufferRef fitting = nullptr, other = nullptr;
      ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, width, height, v210Code, fits.data(), fitRow, nullptr, nullptr,
                                             nullptr, &fitting),
                0);
      ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, width, height / 2, v210Code, small.data(), row, nullptr, nullptr,
                                             nullptr, &other),
                0);
      // Both decodes use coded frame 0, so their pictures are comparable with seen[0]. They arrive
      // as seen[3] for the fitting buffer and seen[4] for the other.
      for (CVPixelBufferRef into : {fitting, other}) {
        CMBlockBufferRef block = nullptr;
        CMSampleBufferRef sample = nullptr;
        ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(nullptr, coded[0].data(), coded[0].size(), kCFAllocatorNull,
                                                     nullptr, 0, coded[0].size(), 0, &block),
                  0);
        ASSERT_EQ(
            CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, format, 1, 0, nullptr, 0, nullptr, &sample), 0);
        EXPECT_EQ(VyxVTDecompressionSessionDecodeFrameInto(dec, sample, into, nullptr), 0);
        CFRelease(sample);
        CFRelease(block);
      }
      ASSERT_EQ(d.seen.size(), 5u);
      const std::vector<uint8_t>& normal = d.seen[0];
      // The session chooses its own row length, so it is worked out from the size delivered. Rows
      // are then compared one at a time over the 256 bytes that hold pixels, leaving the padding
      // out.
      const size_t normalRow = normal.size() / height;
      for (int y = 0; y < height; ++y) {
        EXPECT_EQ(std::memcmp(fits.data() + y * fitRow, normal.data() + y * normalRow, row), 0) << "row " << y;
        // The picture delivered has the caller's 9216 bytes, so the callback was given the
        // caller's buffer rather than a copy with the session's row length.
        EXPECT_EQ(d.seen[3].size(), fits.size());
      }
      // Every byte still has the fill value, so nothing was written to the buffer of the wrong
      // height before it was passed over.
      EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0xEE));
      EXPECT_EQ(d.seen[4], normal);
      CVPixelBufferRelease(fitting);
      CVPixelBufferRelease(other);
      // Drops the two extra pictures, so that the checks below hold for both passes.
      d.seen.resize(3);
    }
    ASSERT_EQ(d.seen.size(), 3u);
    // The frames differ, so a reused buffer under a kept picture would show.
    EXPECT_NE(d.seen[0], d.seen[1]);
    EXPECT_NE(d.seen[1], d.seen[2]);
    ASSERT_EQ(d.kept.size(), keep ? 3u : 0u);
    for (size_t i = 0; i < d.kept.size(); ++i) {
      CVPixelBufferLockBaseAddress(d.kept[i], kCVPixelBufferLock_ReadOnly);
      const auto* base = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(d.kept[i]));
      // seen was copied in the callback and the kept buffer is read now, after all later decodes.
      // A mismatch means that the session wrote into a picture still held.
      EXPECT_EQ(std::vector<uint8_t>(base, base + CVPixelBufferGetDataSize(d.kept[i])), d.seen[i]) << "picture " << i;
      CVPixelBufferUnlockBaseAddress(d.kept[i], kCVPixelBufferLock_ReadOnly);
      CVPixelBufferRelease(d.kept[i]);
    }
    VTDecompressionSessionInvalidate(dec);
    CFRelease(dec);
    CFRelease(format);
  }
}

// Keeps the calling thread, and the threads it starts, to the first n
// processors it may use while in scope.
class Processors {
public:
  // Picks from the processors the thread was already allowed, in rising order: from {2, 3, 5}, n =
  // 2 gives {2, 3}. If fewer than n are allowed, all of them are taken, so asking for 16 works on
  // a smaller machine.
  explicit Processors(int n) {
    pthread_getaffinity_np(pthread_self(), sizeof m_saved, &m_saved);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
      if (CPU_ISSET(cpu, &m_saved)) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    // On Linux a new thread inherits the mask of the one that creates it, while threads already
    // running keep theirs. Code to be confined therefore has to start its threads after this
    // point.
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
  }
  // The mask goes back on the thread that runs the destructor, so the object has to end on the
  // thread that made it.
  ~Processors() { pthread_setaffinity_np(pthread_self(), sizeof m_saved, &m_saved); }

private:
  // The mask found at construction, which is both the set to choose from and the one to restore;
  // nested objects therefore unwind correctly.
  cpu_set_t m_saved;
};

// What ScenePicture draws. Black and white ignore the seed, so two such pictures are identical;
// the ramp is shifted by it, and noise and texture draw their random part from it.
enum class Scene { kBlack, kWhite, kRamp, kNoise, kTexture };

// A 4:2:2 picture of the scene in v210 with rows padded to 48 pixels.
std::vector<uint8_t> ScenePicture(int width, int height, Scene scene, int seed) {
  AVFrame* planes = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
  // A fixed seed gives the same picture on every run. The values are drawn in plane, row and
  // column order, so changing the loops changes the noise.
  std::mt19937 random(seed);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < height; ++y) {
      // linesize counts bytes, so the row offset is added before the cast to 16-bit samples.
      auto* row = reinterpret_cast<uint16_t*>(planes->data[p] + y * planes->linesize[p]);
      // Chroma planes have all the rows but half the columns, rounded up: 101 pixels would have 51
      // chroma samples.
      for (int x = 0; x < (p ? (width + 1) / 2 : width); ++x) {
        int v = 512;
        switch (scene) {
          case Scene::kBlack: v = p ? 512 : 64; break;
          case Scene::kWhite: v = p ? 512 : 940; break;
          // The remainders keep the ramp within range: luma runs from 64 to 939 and chroma from
          // 448 to 575, then both start over.
          case Scene::kRamp: v = p ? 448 + (x + 2 * y + seed) % 128 : 64 + (3 * x + y + seed) % 876; break;
          // 877 values from 64 give 64 to 940, for chroma as well as luma.
          case Scene::kNoise: v = 64 + int(random() % 877); break;
          // The step of 60 shows in luma alone, since a chroma x does not get beyond width / 2.
          // The largest luma is 100 + 699 + 60 + 23 = 882 and the largest chroma 400 + 219 + 23 =
          // 642, so nothing needs clipping to 10 bits.
          case Scene::kTexture:
            // Smooth gradients, an edge and fine grain.
            v = (p ? 400 + (x * 7 + y * 3) % 220 : 100 + (x + y) % 700) + (x > width / 2 ? 60 : 0) + int(random() % 24);
            break;
        }
        row[x] = uint16_t(v);
      }
    }
  const size_t line = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<uint8_t> v210(line * height);
  vyxav::Converter convert;
  // The planes are needed just to draw in; the packed copy is what the sessions are given, and the
  // tests import it again when they need planes.
  convert.Export(planes, vyxav::Layout::kV210, v210.data(), line, width, height);
  av_frame_free(&planes);
  return v210;
}

// Three parallel lists in order of delivery: index i in each belongs to the same callback. A
// failed frame has an entry too, with empty bytes and its status.
struct Coded {
  std::vector<std::vector<uint8_t>> frames;
  // The per-frame values given to the encode call, which identify the picture each delivery
  // belongs to.
  std::vector<intptr_t> refCons;
  std::vector<OSStatus> statuses;
};

// frameRefCon is a number carried in a pointer and is not dereferenced. No lock guards the lists:
// this relies on a session making its callbacks one at a time, and on readers waiting until the
// frames are completed.
void OnCoded(void* refCon, void* frameRefCon, OSStatus status, VTEncodeInfoFlags, CMSampleBufferRef sample) {
  auto* out = static_cast<Coded*>(refCon);
  std::vector<uint8_t> bytes;
  if (status == 0 && sample != nullptr) {
    bytes.resize(CMSampleBufferGetTotalSampleSize(sample));
    CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(sample), 0, bytes.size(), bytes.data());
  }
  out->frames.push_back(bytes);
  out->refCons.push_back(reinterpret_cast<intptr_t>(frameRefCon));
  out->statuses.push_back(status);
}

// Hands every picture in without waiting, then completes the frames.
void EncodeAll(VTCompressionSessionRef session, std::vector<std::vector<uint8_t>>& pictures, int width, int height,
               intptr_t firstRefCon) {
  // The pixel buffers made below wrap the memory of pictures without copying it, so the pictures
  // must stay unchanged until the completing call at the end returns.
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  for (size_t i = 0; i < pictures.size(); ++i) {
    CVPixelBufferRef pixels = nullptr;
    ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, size_t(width), size_t(height), 0x76323130, pictures[i].data(), row,
                                           nullptr, nullptr, nullptr, &pixels),
              0);
    // Picture i carries firstRefCon + i: with 1000, the third picture comes back as 1002. A
    // different base for each batch tells the batches apart.
    EXPECT_EQ(VTCompressionSessionEncodeFrame(session, pixels, kCMTimeZero, kCMTimeInvalid, nullptr,
                                              reinterpret_cast<void*>(firstRefCon + intptr_t(i)), nullptr),
              0);
    // This gives up the caller's reference while the frame may still be coding; whoever still
    // needs the pixel buffer has to hold its own.
    CVPixelBufferRelease(pixels);
  }
  // When this returns, every callback has been made, so the caller may read the results and let
  // the pictures go.
  EXPECT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), 0);
}

// Must run before the first frame is encoded, so that the whole sequence has one layout. For a
// progressive session early has no effect, as the field detail is set just for two fields; early
// puts the top line's field first.
void SetFields(VTCompressionSessionRef session, int fields, bool early) {
  const int32_t count = fields;
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &count);
  EXPECT_EQ(VTSessionSetProperty(session, kVTCompressionPropertyKey_FieldCount, n), 0);
  CFRelease(n);
  if (fields == 2) {
    EXPECT_EQ(VTSessionSetProperty(session, kVTCompressionPropertyKey_FieldDetail,
                                   early ? kCVImageBufferFieldDetailSpatialFirstLineEarly
                                         : kCVImageBufferFieldDetailSpatialFirstLineLate),
              0);
  }
}

// Codes the pictures in one session of the codec and field layout.
void CodeInSession(uint32_t codec, int width, int height, int fields, bool early,
                   std::vector<std::vector<uint8_t>>& pictures, Coded& coded) {
  // If creation fails, the helper returns with coded empty, and the callers' checks on the number
  // of frames catch it.
  VTCompressionSessionRef session = nullptr;
  ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, codec, nullptr, nullptr, nullptr, OnCoded, &coded,
                                       &session),
            0);
  SetFields(session, fields, early);
  EncodeAll(session, pictures, width, height, 0);
  // EncodeAll has already completed the frames, so invalidating the session cuts none of them off.
  VTCompressionSessionInvalidate(session);
  CFRelease(session);
}

// A case of the ProRes stand-in against FFmpeg: its own test, for the time
// each takes.
struct ProResCase {
  // codec selects the session's format and profile the matching one of FFmpeg's encoder, so the
  // two must be changed together; a mismatched pair would compare size and quality across
  // different data rates. fields is 1 for progressive and 2 for interlaced.
  const char* name;
  int width, height;
  uint32_t codec;
  int profile, fields;
  bool early;
  Scene scene;
};

// Several sizes are not whole numbers of 16-pixel macroblocks, so blocks at the right and bottom
// edges are part filled: 202 pixels need 13 macroblocks, the last with 10 pixels in use. An odd
// height with two fields, 75, also gives fields of 38 and 37 lines.
const ProResCase kProResCases[] = {
    {"1080p HQ texture", 1920, 1080, 0x61706368, 3, 1, true, Scene::kTexture},
    {"486i HQ upper first noise", 720, 486, 0x61706368, 3, 2, true, Scene::kNoise},
    {"1080i 422 lower first ramp", 1920, 1080, 0x6170636E, 2, 2, false, Scene::kRamp},
    {"486i LT lower first texture", 720, 486, 0x61706373, 1, 2, false, Scene::kTexture},
    {"486i LT upper first noise", 720, 486, 0x61706373, 1, 2, true, Scene::kNoise},
    {"720p proxy texture", 1280, 720, 0x6170636F, 0, 1, true, Scene::kTexture},
    {"proxy noise", 640, 368, 0x6170636F, 0, 1, true, Scene::kNoise},
    {"576p 422 noise", 720, 576, 0x6170636E, 2, 1, true, Scene::kNoise},
    {"486p 4444 texture", 720, 486, 0x61703468, 4, 1, true, Scene::kTexture},
    {"486i 4444 noise", 720, 486, 0x61703468, 4, 2, true, Scene::kNoise},
    {"odd size HQ texture", 200, 70, 0x61706368, 3, 1, true, Scene::kTexture},
    {"odd size LT interlaced", 202, 75, 0x61706373, 1, 2, false, Scene::kTexture},
    {"odd size 4444 ramp", 100, 33, 0x61703468, 4, 1, true, Scene::kRamp},
    {"black HQ", 640, 368, 0x61706368, 3, 1, true, Scene::kBlack},
    {"white proxy", 640, 368, 0x6170636F, 0, 2, true, Scene::kWhite},
    {"ramp LT", 640, 368, 0x61706373, 1, 1, true, Scene::kRamp},
};

// Each case is named in the test's name.
void PrintTo(const ProResCase& c, std::ostream* out) { *out << c.name; }

class ProResStandIn : public ::testing::TestWithParam<ProResCase> {};

// Frames decode with FFmpeg's decoder to the source within the quality of
// FFmpeg's own encoder at the profile, at about its size, with the size,
// field order and chroma of the session; the frame is byte for byte the
// same however many processors code it. Noise, which fills each profile's
// rate, takes the most coding: its pictures are small ones.
TEST_P(ProResStandIn, FramesDecodeAsCloseAsFfmpegsOwn) {
  const ProResCase& c = GetParam();
  const bool full = c.codec == 0x61703468;
  // Two pictures with different seeds show that the second frame of a session is as good as the
  // first.
  std::vector<std::vector<uint8_t>> pictures{ScenePicture(c.width, c.height, c.scene, 1),
                                             ScenePicture(c.width, c.height, c.scene, 2)};
  std::vector<uint8_t> first;
  // One processor has to come first: its frames become the reference for the later counts, and it
  // is the pass that goes on to the comparison with FFmpeg.
  for (int processors : {1, 2, 3, 16}) {
    SCOPED_TRACE("processors " + std::to_string(processors));
    Coded coded;
    {
      // Only the coding is kept to the processors; FFmpeg's reference
      // work below runs wherever the machine has room.
      Processors only(processors);
      CodeInSession(c.codec, c.width, c.height, c.fields, c.early, pictures, coded);
    }
    ASSERT_EQ(coded.frames.size(), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(coded.statuses[i], 0);
    std::vector<uint8_t> all = coded.frames[0];
    all.insert(all.end(), coded.frames[1].begin(), coded.frames[1].end());
    if (first.empty()) {
      first = all;
    } else {
      // Once the bytes are equal, decoding and measuring them again would give the same results,
      // so the later passes stop here.
      EXPECT_TRUE(all == first) << "frames differ from those coded on one processor";
      continue;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      // The session is given v210, which is 4:2:2, whatever the codec. For 4444 the picture is
      // imported to 4:4:4, so that source and decoded frame have the same format when Psnr
      // compares them.
      AVFrame* source = vyxav::NewFrame(full ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE, c.width, c.height);
      vyxav::Converter convert;
      ASSERT_TRUE(convert.Import(vyxav::Layout::kV210, pictures[i].data(),
                                 vyxav::LineBytes(vyxav::Layout::kV210, c.width), c.width, c.height, source));
      int64_t bitsPerMb = 0;
      // FFmpeg codes the same planes at the same profile and field layout, and the call also
      // reports in bitsPerMb the rate it aims at, from which the size limit below is worked out.
      const std::vector<uint8_t> theirs = FfmpegProRes("prores_ks", source, c.profile, c.fields, c.early, &bitsPerMb);
      ASSERT_FALSE(theirs.empty());
      ASSERT_GT(bitsPerMb, 0);
      AVFrame* ours = FfmpegDecode(coded.frames[i]);
      AVFrame* reference = FfmpegDecode(theirs);
      ASSERT_NE(ours, nullptr);
      ASSERT_NE(reference, nullptr);
      EXPECT_EQ(ours->width, c.width);
      EXPECT_EQ(ours->height, c.height);
      EXPECT_EQ(ours->format, full ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE);
      EXPECT_EQ(ours->interlaced_frame, c.fields == 2 ? 1 : 0);
      if (c.fields == 2) {
        EXPECT_EQ(ours->top_field_first, c.early ? 1 : 0);
      }
      // The frame's share of the data rate FFmpeg's encoder aims at, with
      // room for the headers.
      const int mbs = (c.width + 15) / 16 * (c.fields == 2 ? 2 * ((c.height + 31) / 32) : (c.height + 15) / 16);
      // Each field is rounded up to whole macroblocks by itself, so 720x486 has 45 x 31 = 1395
      // macroblocks as a progressive frame but 45 x 2 x 16 = 1440 as an interlaced one. Dividing
      // by 8 turns bits into bytes. The allowance for headers at 1920x1080, with 8160 macroblocks,
      // is 1024 + 16320 = 17344 bytes.
      const double rate = double(bitsPerMb) * mbs / 8, headers = 1024 + 2.0 * mbs;
      const double size = double(coded.frames[i].size()), theirSize = double(theirs.size());
      EXPECT_LE(size, rate + headers) << "ours " << size << " bytes for " << rate;
      // Noise has more detail than any of these rates can carry, so a frame well under the rate
      // would be giving away quality. Simpler scenes may need far less and have no lower limit.
      if (c.scene == Scene::kNoise) {
        EXPECT_GE(size, 0.95 * rate) << "ours " << size << " bytes for " << rate;
      }
      // Where FFmpeg's encoder keeps to that rate too, quality as good.
      const double psnr = Psnr(source, ours), theirPsnr = Psnr(source, reference);
      // When FFmpeg's frame is larger than the limit, its quality was bought with bytes ours may
      // not spend, so the two are not compared.
      if (theirSize <= rate + headers) {
        // Half a decibel of slack, and no demand beyond 60 dB: against 45.0 dB ours needs 44.5,
        // and against 72 dB it needs 59.5.
        EXPECT_GE(psnr, std::min(theirPsnr, 60.0) - 0.5) << "ours " << psnr << " dB, FFmpeg's " << theirPsnr << " dB";
      }
      std::printf("%s frame %zu: %.2f dB %zu bytes, FFmpeg's %.2f dB %zu bytes, rate %.0f bytes\n", c.name, i,
                  psnr, coded.frames[i].size(), theirPsnr, theirs.size(), rate);
      av_frame_free(&ours);
      av_frame_free(&reference);
      av_frame_free(&source);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(VideoToolboxStandIn, ProResStandIn, ::testing::ValuesIn(kProResCases));

// A frame whose header claims a picture larger than 8K is refused before the
// decoder sets the picture aside; a frame that keeps its own size decodes.
TEST(VideoToolboxStandIn, AFrameClaimingMoreThan8KIsRefusedUnallocated) {
  const int width = 96, height = 32;
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<std::vector<uint8_t>> pictures(1, std::vector<uint8_t>(row * height, 0x40));
  Coded coded;
  CodeInSession(0x61706368, width, height, 1, true, pictures, coded);
  ASSERT_EQ(coded.frames.size(), 1u);
  // Bytes up to index 19 are read and overwritten below, so the frame has to be longer than that.
  ASSERT_GT(coded.frames[0].size(), 20u);
  std::vector<uint8_t> claims = coded.frames[0];
  // Confirms the layout before the bytes are patched. The frame header starts at byte 8, after the
  // size and this identifier; its width and height are big-endian 16-bit values at bytes 16 and
  // 18, so 0x40 0x00 reads as 16384 and 0x20 0x00 as 8192.
  ASSERT_EQ(std::memcmp(claims.data() + 4, "icpf", 4), 0);
  // 16384 x 8192: 537 MB of 10-bit 4:2:2 planes.
  claims[16] = 0x40, claims[17] = 0x00, claims[18] = 0x20, claims[19] = 0x00;

  Decoded d;
  CMVideoFormatDescriptionRef format = nullptr;
  ASSERT_EQ(CMVideoFormatDescriptionCreate(nullptr, 0x61706368, width, height, nullptr, &format), 0);
  VTDecompressionSessionRef dec = V210Decoder(format, d);
  ASSERT_NE(dec, nullptr);
  // Taken once the session exists, so that its own set-up is not counted. A peak does not fall
  // again, so even memory that was allocated and freed at once would show in the difference.
  const long long before = vyxtest::PeakAddressSpace();
  ASSERT_GT(before, 0);
  // The bad frame goes first, so the second call also shows that the session still decodes after
  // refusing one.
  DecodeOne(dec, format, claims);
  DecodeOne(dec, format, coded.frames[0]);
  // 64 MiB leaves room for decoding the 96x32 frame and is far below the 537 MB the claimed
  // picture would take.
  EXPECT_LT(vyxtest::PeakAddressSpace() - before, 64LL << 20);
  ASSERT_EQ(d.seen.size(), 1u);  // the frame of its own size
  // At least, not exactly, because the session may pad its rows.
  EXPECT_GE(d.seen[0].size(), row * height);
  VTDecompressionSessionInvalidate(dec);
  CFRelease(dec);
  CFRelease(format);
}

// Frames in a QuickTime movie, muxed by FFmpeg's library.
bool WriteMovie(const std::string& path, const std::vector<std::vector<uint8_t>>& frames, uint32_t codec, int width,
                int height) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mov", path.c_str()) < 0) return false;
  AVStream* stream = avformat_new_stream(out, nullptr);
  bool ok = stream != nullptr;
  if (ok) {
    // This is a request: writing the header may settle on another time base, so the packets below
    // are timed from stream->time_base as it stands afterwards.
    stream->time_base = AVRational{1001, 30000};
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_PRORES;
    // The code has its first character in the high byte, while MKTAG puts it in the low one:
    // 0x61706368 becomes 0x68637061. All profiles share one codec id, so the tag is what tells
    // them apart in the movie.
    stream->codecpar->codec_tag = MKTAG(codec >> 24, (codec >> 16) & 0xFF, (codec >> 8) & 0xFF, codec & 0xFF);
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    // The header is written just when the file has opened, and a failure of either skips the
    // packets and the trailer.
    ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  }
  AVPacket* packet = av_packet_alloc();
  for (size_t i = 0; ok && i < frames.size(); ++i) {
    ok = av_new_packet(packet, int(frames[i].size())) == 0;
    if (!ok) break;
    std::memcpy(packet->data, frames[i].data(), frames[i].size());
    // Frame i lasts 1001/30000 of a second. Decoding and presentation times are equal because
    // ProRes frames do not refer to one another, which also makes each a key frame.
    packet->pts = packet->dts = av_rescale_q(int64_t(i), AVRational{1001, 30000}, stream->time_base);
    packet->duration = av_rescale_q(1, AVRational{1001, 30000}, stream->time_base);
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->stream_index = 0;
    // The muxer takes over the packet's data and leaves the packet blank, so the same one can be
    // filled again for the next frame.
    ok = av_interleaved_write_frame(out, packet) == 0;
  }
  av_packet_free(&packet);
  // The trailer completes the movie's index, without which the tools could not find the frames. It
  // may be written only after a header that succeeded.
  if (ok) ok = av_write_trailer(out) == 0;
  // Runs after failures too: freeing the context does not close the file, and closing is what
  // writes out the last buffered bytes.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

// Returns the command's standard output. What it writes to standard error is included only if the
// command redirects it, as the decoding check does with 2>&1. If the pipe cannot be opened, the
// text is empty.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  // fread gives 0 at the end of the output and on an error, and either ends the loop. The length
  // is passed on because the buffer has no terminating zero.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

// Movies of the session's frames read with the ffprobe and ffmpeg tools: the
// profile, size, pixel format, colours and field order of every frame, and
// each frame decodes.
TEST(VideoToolboxStandIn, ProResMoviesReadWithFfmpegsTools) {
  // The shell returns a non-zero status when a program is not found, so the test is skipped if
  // either tool is missing, before any frame is coded.
  if (std::system("ffprobe -hide_banner -version >/dev/null 2>&1") != 0 ||
      std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    uint32_t codec;
    const char* profile;
    const char* format;
    int width, height, fields;
    bool early;
    const char* colours;  // ffprobe's names of the primaries, transfer and matrix
  };
  // These strings are compared whole with ffprobe's output, so the order of their lines matters as
  // well as the values.
  const char* ntsc = "color_space=smpte170m\ncolor_transfer=unknown\ncolor_primaries=smpte170m\n";
  const char* pal = "color_space=smpte170m\ncolor_transfer=unknown\ncolor_primaries=bt470bg\n";
  const char* hd = "color_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\n";
  // The session is told codec, size and field layout but no colours, so the expected colours
  // follow from the picture size: one set for 486 lines, one for 576 and the HD set for the rest,
  // 1000x562 included.
  const Case cases[] = {
      {0x6170636F, "Proxy", "yuv422p10le", 720, 486, 2, false, ntsc},
      {0x61706373, "LT", "yuv422p10le", 1280, 720, 1, true, hd},
      {0x6170636E, "Standard", "yuv422p10le", 1920, 1080, 2, true, hd},
      {0x61706368, "HQ", "yuv422p10le", 1000, 562, 1, true, hd},
      // FFmpeg's decoder gives 4444 frames 12 bits.
      {0x61703468, "4444", "yuv444p12le", 720, 576, 2, true, pal},
  };
  const std::string dir = vyxtest::MakeTempFolder("proresmovies");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    const int count = 3;
    std::vector<std::vector<uint8_t>> pictures;
    for (int n = 0; n < count; ++n) pictures.push_back(ScenePicture(c.width, c.height, Scene::kTexture, n));
    Coded coded;
    CodeInSession(c.codec, c.width, c.height, c.fields, c.early, pictures, coded);
    ASSERT_EQ(coded.frames.size(), size_t(count));
    const std::string path = dir + "/" + c.profile + ".mov";
    ASSERT_TRUE(WriteMovie(path, coded.frames, c.codec, c.width, c.height));
    // -count_frames makes ffprobe decode the stream, so nb_read_frames counts frames that were
    // read rather than a number stored in the movie. The quotes keep the path one word for the
    // shell.
    const std::string stream =
        Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,profile,width,height,pix_fmt,nb_read_frames -of default=noprint_wrappers=1 '" +
            path + "'");
    EXPECT_NE(stream.find("codec_name=prores\n"), std::string::npos) << stream;
    // The newline at the end pins the whole value, so a longer name that merely begins the same
    // way does not match.
    EXPECT_NE(stream.find(std::string("profile=") + c.profile + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("width=" + std::to_string(c.width) + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("height=" + std::to_string(c.height) + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find(std::string("pix_fmt=") + c.format + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("nb_read_frames=" + std::to_string(count) + "\n"), std::string::npos) << stream;
    const std::string frames = Output("ffprobe -v error -select_streams v:0 -show_entries frame=interlaced_frame,top_field_first "
                                   "-of csv=p=0 '" + path + "'");
    // One line of ffprobe's output for a frame: "0,0" for progressive, "1,0" for lower field
    // first, "1,1" for upper field first. Repeated for each frame and compared whole, it also
    // checks the number of frames.
    const std::string line = std::string(c.fields == 2 ? "1," : "0,") + (c.fields == 2 && !c.early ? "0" : c.fields == 2 ? "1" : "0") + "\n";
    std::string expected;
    for (int n = 0; n < count; ++n) expected += line;
    EXPECT_EQ(frames, expected);
    // The frame header's colour description.
    const std::string colours = Output("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=color_space,color_transfer,color_primaries -of default=noprint_wrappers=1 '" +
                                       path + "'");
    EXPECT_EQ(colours, c.colours);
    // The command-line decoder reads every frame without complaint.
    EXPECT_EQ(Output("ffmpeg -v error -i '" + path + "' -f null - 2>&1"), "");
  }
  vyxtest::RemoveTree(dir);
}

// The frame header names the display aspect ratio of the picture's format
// and the rate of a frame whose duration the session is given (4:3 is 2,
// 16:9 3; 24000/1001 fps is 1, 25 fps 3, 30000/1001 4, 60000/1001 7,
// unknown 0), and the syntax version 1 for 4:4:4.
TEST(VideoToolboxStandIn, ProResFrameHeadersSayAspectRateAndVersion) {
  struct Case {
    uint32_t codec;
    int width, height;
    CMTime duration;
    int aspect, rate, version;
  };
  // The last two rows give the unknown codes: an invalid duration has rate 0, and 7/100 of a
  // second is no listed rate, as 200x70 is no listed aspect. The 720-pixel formats count as 4:3
  // although 720/486 is about 1.48, because their pixels are not square.
  const Case cases[] = {
      {0x61706368, 1920, 1080, CMTimeMake(1001, 30000), 3, 4, 0},
      {0x61706368, 3840, 2160, CMTimeMake(1001, 60000), 3, 7, 0},
      {0x6170636E, 720, 486, CMTimeMake(1001, 24000), 2, 1, 0},
      {0x61703468, 720, 576, CMTimeMake(1, 25), 2, 3, 1},
      {0x61706373, 1280, 720, kCMTimeInvalid, 3, 0, 0},
      {0x61706373, 200, 70, CMTimeMake(7, 100), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint8_t> picture = ScenePicture(c.width, c.height, Scene::kRamp, 1);
    Coded coded;
    VTCompressionSessionRef session = nullptr;
    ASSERT_EQ(VTCompressionSessionCreate(nullptr, c.width, c.height, c.codec, nullptr, nullptr, nullptr, OnCoded,
                                         &coded, &session),
              0);
    CVPixelBufferRef pixels = nullptr;
    ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, size_t(c.width), size_t(c.height), 0x76323130, picture.data(),
                                           vyxav::LineBytes(vyxav::Layout::kV210, c.width), nullptr, nullptr, nullptr,
                                           &pixels),
              0);
    // The frame's duration is the input under test. EncodeAll passes an invalid one, so this test
    // encodes its frame itself.
    EXPECT_EQ(VTCompressionSessionEncodeFrame(session, pixels, kCMTimeZero, c.duration, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), 0);
    CVPixelBufferRelease(pixels);
    VTCompressionSessionInvalidate(session);
    CFRelease(session);
    ASSERT_EQ(coded.frames.size(), 1u);
    const std::vector<uint8_t>& frame = coded.frames[0];
    ASSERT_GT(frame.size(), 28u);
    // Offsets count from the frame header at byte 8. The version is a big-endian 16-bit value in
    // the header's bytes 2 and 3.
    EXPECT_EQ(frame[8 + 2] << 8 | frame[8 + 3], c.version);
    // Aspect and rate share one byte, aspect in the high four bits: 1920x1080 at 30000/1001 gives
    // 0x34.
    EXPECT_EQ(frame[8 + 13] >> 4, c.aspect);
    EXPECT_EQ(frame[8 + 13] & 15, c.rate);
  }
}

// The luma of a ProRes frame's first sample as FFmpeg's decoder reads it.
int FirstLuma(const std::vector<uint8_t>& frame) {
  // Any step that fails leaves the result at -1, far from the lumas the caller expects, so a frame
  // that does not decode fails its comparison.
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PRORES);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  int luma = -1;
  if (avcodec_open2(ctx, codec, nullptr) == 0 && av_new_packet(packet, int(frame.size())) == 0) {
    // av_new_packet adds the padding FFmpeg's decoders need behind the data, so the frame is
    // copied into the packet rather than passed in place.
    std::memcpy(packet->data, frame.data(), frame.size());
    // The decoder is not drained: the picture has to come out for the one packet just sent.
    if (avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, picture) == 0)
      luma = reinterpret_cast<const uint16_t*>(picture->data[0])[0];
  }
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return luma;
}

// Frames handed in without waiting come out once each, in the order given,
// with their own pictures, and completing delivers the last of them; the
// session goes on coding after that.
TEST(VideoToolboxStandIn, FramesInFlightComeOutInOrder) {
  const int width = 640, height = 368;
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  for (int processors : {1, 2, 4}) {
    for (int count : {1, 4, 7}) {
      SCOPED_TRACE("processors " + std::to_string(processors) + ", frames " + std::to_string(count));
      // Declared before the session is created, so that threads the session starts get the same
      // limit.
      Processors only(processors);
      // Flat pictures, frame n at luma 100 + 20 n.
      std::vector<std::vector<uint8_t>> pictures;
      for (int n = 0; n < count; ++n) {
        // v210 packs three 10-bit samples into a word, here chroma, luma, chroma and then luma,
        // chroma, luma. With both chromas at 512 the four-word group of six pixels is these two
        // words twice, so 8 bytes can be repeated over the picture. Frame 1 has luma 120.
        const uint32_t y = uint32_t(100 + 20 * n), word0 = 512 | y << 10 | 512u << 20, word1 = y | 512 << 10 | y << 20;
        std::vector<uint8_t> v210(row * height);
        for (size_t i = 0; i < v210.size() / 8; ++i) {
          std::memcpy(v210.data() + 8 * i, &word0, 4);
          std::memcpy(v210.data() + 8 * i + 4, &word1, 4);
        }
        pictures.push_back(v210);
      }
      Coded coded;
      VTCompressionSessionRef session = nullptr;
      ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, 0x61706368, nullptr, nullptr, nullptr, OnCoded,
                                           &coded, &session),
                0);
      EncodeAll(session, pictures, width, height, 1000);
      // The second batch goes into the same session after a completing call, with its own numbers,
      // to show that completing does not end the session.
      EncodeAll(session, pictures, width, height, 2000);
      ASSERT_EQ(coded.frames.size(), size_t(2 * count));
      for (int i = 0; i < 2 * count; ++i) {
        // With count 4, delivery 5 is picture 1 of the second batch: number 2001 and luma 120.
        const int n = i % count;
        EXPECT_EQ(coded.refCons[size_t(i)], (i < count ? 1000 : 2000) + n) << "delivery " << i;
        EXPECT_EQ(coded.statuses[size_t(i)], 0);
        // Coding may shift the luma slightly, but frames lie 20 apart, so a tolerance of 2 cannot
        // take one picture for another.
        EXPECT_NEAR(FirstLuma(coded.frames[size_t(i)]), 100 + 20 * n, 2) << "delivery " << i;
      }
      VTCompressionSessionInvalidate(session);
      CFRelease(session);
    }
  }
}

// Noisy v210 pictures of the size, each its own: luma and chroma anywhere in
// the video range, so that every row of every frame codes differently.
std::vector<std::vector<uint8_t>> NoisyPictures(int width, int height, int count, unsigned seed) {
  // One generator runs on through all the pictures, so they differ from each other yet repeat for
  // the same seed.
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> level(64, 940);
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<std::vector<uint8_t>> pictures;
  for (int n = 0; n < count; ++n) {
    std::vector<uint8_t> v210(row * size_t(height));
    for (size_t i = 0; i + 4 <= v210.size(); i += 4) {
      // Three levels of up to 940 fit in 10 bits each, at bits 0, 10 and 20; the top two bits stay
      // zero. Any padding at the end of a row is filled as well.
      const uint32_t word = level(random) | level(random) << 10 | level(random) << 20;
      std::memcpy(v210.data() + i, &word, 4);
    }
    pictures.push_back(std::move(v210));
  }
  return pictures;
}

// The frames our encoder gives a sequence of v210 pictures at HQ, each
// imported whole and coded on the calling thread.
std::vector<std::vector<uint8_t>> CodedOnOneThread(const std::vector<std::vector<uint8_t>>& pictures, int width,
                                                   int height) {
  // Profile 3, one field: this has to match the codec and the progressive default of the sessions
  // it is compared with, or the bytes would differ for that reason alone.
  vyxprores::Encoder encoder(3, width, height, 1, true);
  vyxav::Converter convert;
  AVFrame* planes = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
  std::vector<std::vector<uint8_t>> frames;
  for (const auto& picture : pictures) {
    // Stopping early returns fewer frames than pictures, which the caller checks before it
    // compares anything.
    if (planes == nullptr || !convert.Import(vyxav::Layout::kV210, picture.data(),
                                             vyxav::LineBytes(vyxav::Layout::kV210, width), width, height, planes))
      break;
    // All macroblock rows are coded in one call, from 0 to MbRows(), and must be done before Join
    // puts them together into the frame.
    encoder.CodeRows(WholeBand(planes, height), 0, encoder.MbRows());
    frames.emplace_back();
    encoder.Join(frames.back());
  }
  av_frame_free(&planes);
  return frames;
}

// Two sessions coding at once share the coding threads, their rows taken
// in turn: each still delivers its own frames in order, each the bytes the
// encoder gives its pictures on one thread, for sessions of the same size
// and of two sizes.
TEST(VideoToolboxStandIn, SessionsCodingAtOnceDeliverWhatEachCodesAlone) {
  struct Size {
    int width, height;
  };
  const std::vector<std::pair<Size, Size>> cases = {{{1280, 720}, {1280, 720}}, {{1280, 720}, {720, 480}}};
  for (const auto& c : cases) {
    const Size sizes[2] = {c.first, c.second};
    SCOPED_TRACE(std::to_string(sizes[1].width) + "x" + std::to_string(sizes[1].height) + " beside 1280x720");
    std::vector<std::vector<uint8_t>> pictures[2];
    std::vector<std::vector<uint8_t>> alone[2];
    // Each session writes to its own entry, so callbacks of the two sessions running at once do
    // not touch the same lists.
    Coded together[2];
    for (int k = 0; k < 2; ++k) {
      // The seeds 7 and 8 give the sessions different pictures even at the same size, so a row or
      // frame that ended up in the wrong session changes the bytes.
      pictures[k] = NoisyPictures(sizes[k].width, sizes[k].height, 5, 7u + unsigned(k));
      alone[k] = CodedOnOneThread(pictures[k], sizes[k].width, sizes[k].height);
      ASSERT_EQ(alone[k].size(), pictures[k].size());
    }
    VTCompressionSessionRef sessions[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(VTCompressionSessionCreate(nullptr, sizes[k].width, sizes[k].height, 0x61706368, nullptr, nullptr,
                                           nullptr, OnCoded, &together[k], &sessions[k]),
                0);
    // k is captured by value because the loop changes it while the threads run. Everything else is
    // captured by reference and outlives them, as they are joined before the results are read.
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
      threads.emplace_back([&, k] { EncodeAll(sessions[k], pictures[k], sizes[k].width, sizes[k].height, 100); });
    for (auto& t : threads) t.join();
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(together[k].frames.size(), pictures[k].size()) << "session " << k;
      for (size_t i = 0; i < pictures[k].size(); ++i) {
        // Both sessions number their frames from 100, so this checks the order within a session;
        // the comparison of bytes below is what tells the sessions apart.
        EXPECT_EQ(together[k].refCons[i], 100 + intptr_t(i)) << "session " << k << ", delivery " << i;
        EXPECT_EQ(together[k].statuses[i], 0);
        EXPECT_FALSE(together[k].frames[i].empty());
        EXPECT_TRUE(together[k].frames[i] == alone[k][i]) << "session " << k << ", frame " << i;
      }
      VTCompressionSessionInvalidate(sessions[k]);
      CFRelease(sessions[k]);
    }
  }
}

// Sample buffers a receiver keeps past its callback keep their bytes while
// the session codes further frames.
TEST(VideoToolboxStandIn, KeptSampleBuffersKeepTheirBytes) {
  const int width = 640, height = 368;
  // bytes has a copy of every frame made in its callback, samples the retained buffers of frames
  // 0, 2 and 4. Sample i therefore belongs to bytes[2 * i].
  struct Kept {
    std::vector<CMSampleBufferRef> samples;
    std::vector<std::vector<uint8_t>> bytes;
  } kept;
  // A lambda without captures converts to the plain function pointer the session takes; its state
  // comes in through refCon.
  auto onCoded = [](void* refCon, void*, OSStatus status, VTEncodeInfoFlags, CMSampleBufferRef sample) {
    auto* k = static_cast<Kept*>(refCon);
    if (status != 0 || sample == nullptr) return;
    // Every other frame is kept; the others go back to the session.
    std::vector<uint8_t> bytes(CMSampleBufferGetTotalSampleSize(sample));
    CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(sample), 0, bytes.size(), bytes.data());
    // The size is read before this frame's bytes are added, so it is the frame's own index, and
    // even ones are kept. Moving the push_back above this line would keep the odd ones. Each
    // retain is matched by a release after the comparison.
    if (k->bytes.size() % 2 == 0) k->samples.push_back(static_cast<CMSampleBufferRef>(const_cast<void*>(CFRetain(sample))));
    k->bytes.push_back(std::move(bytes));
  };
  std::vector<std::vector<uint8_t>> pictures = NoisyPictures(width, height, 6, 11u);
  VTCompressionSessionRef session = nullptr;
  ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, 0x61706368, nullptr, nullptr, nullptr, onCoded, &kept,
                                       &session),
            0);
  EncodeAll(session, pictures, width, height, 0);
  ASSERT_EQ(kept.bytes.size(), pictures.size());
  ASSERT_EQ(kept.samples.size(), pictures.size() / 2);
  for (size_t i = 0; i < kept.samples.size(); ++i) {
    std::vector<uint8_t> now(CMSampleBufferGetTotalSampleSize(kept.samples[i]));
    ASSERT_EQ(CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(kept.samples[i]), 0, now.size(), now.data()), 0);
    // The buffer is read again after all six frames are coded. Had the session reused a kept
    // buffer for a later frame, the noise in it would differ from the copy made at delivery.
    EXPECT_TRUE(now == kept.bytes[2 * i]) << "kept frame " << 2 * i;
    CFRelease(kept.samples[i]);
  }
  VTCompressionSessionInvalidate(session);
  CFRelease(session);
}

}  // namespace
