// The per-frame steps around the hand-over: timecode words (digits checked
// against libavutil's timecode functions), the host's timecode definition,
// component properties, the frame-time record of selector 537, the
// pre-processing decision and placement, and ProRes frames that fail.
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/timecode.h>
}

#include "votestutil.h"

using namespace votest;
using QLW::Mux::Brisa::FrameOut;

namespace {

// Reads the timecode back out of the second and third words: frames and seconds sit in the low
// word, minutes and hours in the high one, a decimal digit per field. The tens are masked to two
// or three bits, which drops neighbouring flag bits, and bit 10 of the low word picks ';' for
// drop-frame. Low word 1 with high word 1 reads 00:01:00:01.
std::string Digits(const uint32_t* rp188) {
  const uint32_t lo = rp188[1], hi = rp188[2];
  char text[16];
  std::snprintf(text, sizeof text, "%u%u:%u%u:%u%u%c%u%u", (hi >> 24) & 3, (hi >> 16) & 15, (hi >> 8) & 7, hi & 15,
                (lo >> 24) & 7, (lo >> 16) & 15, (lo >> 10) & 1 ? ';' : ':', (lo >> 8) & 3, lo & 15);
  return text;
}

// The completion callback is a plain function, so what it saw is kept here. These outlive a test,
// so a test that counts sets gCompletions to 0 first.
int gCompletions = 0;
int16_t gLastResult = 0;
void Count(DecompressRecord* r) {
  ++gCompletions;
  gLastResult = r->result;
}

class Parts : public VideoOutputTest {
protected:
  // Opens the output and picks the mode by its exact name, spaces included. An unknown name
  // selects nothing in the loop, and the final comparison then reports it. A failed ASSERT leaves
  // only this helper; the calling test runs on.
  void Start(const char* mode, OSType host = VyxFourCC("TVOD")) {
    TestMuxer& m = MakeMuxer();
    // Without this TestMuxer answers SetSettings with 0 and passes nothing on to Muxer.
    m.applySettings = true;
    ASSERT_EQ(Open(host), 0);
    for (const auto& e : Object().outputInfoList)
      if (std::string(e.second.name) == mode) {
        ASSERT_EQ(QTVideoOutputSetDisplayMode(vo, e.first), 0);
      }
    ASSERT_EQ(std::string(Object().outputInfoList[Object().displayMode].name), mode);
  }
  // Zeroed as raw bytes, so each field a test does not set is 0 or null. One frame lasts 1001
  // units of a 30000 scale, which is 29.97 frames a second.
  DecompressRecord Record() {
    DecompressRecord r;
    std::memset(&r, 0, sizeof r);
    r.frameTime.scale = 30000;
    r.frameTime.duration = 1001;
    r.frameTime.rate = 65536;
    return r;
  }
};

TEST_F(Parts, TimecodeDigitsFollowLibavutil) {
  Start("525i29.97   8 Bit");
  struct Case {
    uint32_t format;
    AVRational rate;
    int flags;
  };
  const Case cases[] = {{4, {30000, 1001}, AV_TIMECODE_FLAG_DROPFRAME}, {3, {30, 1}, 0}, {2, {25, 1}, 0},
                        {1, {24, 1}, 0}};
  // The edges of drop-frame counting: 1800 is the first frame after a minute and reads
  // 00:01:00;02, 17982 is exactly ten minutes, 107892 one hour, and 2589407 the last frame of a
  // day, 23:59:59;29.
  const uint32_t frames[] = {0, 1, 29, 1799, 1800, 17982, 17983, 107892, 2589407};
  for (const Case& c : cases) {
    muxer->SetLatestTimecode(0, c.format, false);
    AVTimecode tc;
    ASSERT_EQ(av_timecode_init(&tc, c.rate, c.flags, 0, nullptr), 0);
    for (uint32_t n : frames) {
      // 2589407 lies past 24 hours at 24 and 25 frames a second, where libavutil, without its
      // 24-hour flag, counts on beyond hour 23. The limit of 2073600 is one day at 24 and serves
      // all three non-drop formats.
      if (c.format != 4 && n > 24 * 3600 * 24) continue;
      DecompressRecord r = Record();
      Object().SetRP188TimeCode(&r, n, 0, true, true);
      char expected[AV_TIMECODE_STR_SIZE];
      av_timecode_make_string(&tc, expected, int(n));
      EXPECT_EQ(Digits(r.rp188), std::string(expected)) << "format " << c.format << " frame " << n;
      EXPECT_EQ(r.timecodeValid, 1);
    }
  }
}

TEST_F(Parts, TimecodeStartAndTheMoviesOwnValues) {
  Start("525i29.97   8 Bit");
  // The muxer's start when it does not prefer the movie's timecode.
  muxer->SetLatestTimecode(30 * 60, 3, false);
  DecompressRecord r = Record();
  r.timecodeValid = 1;
  r.timecodeStartFrames = 5;
  r.timecodeFormat = 2;
  // The record brings a valid start of its own, which has to lose here: 1800 + 1 frames at format
  // 3, 30 a second, is one minute and one frame.
  Object().SetRP188TimeCode(&r, 1, 0, true, true);
  EXPECT_EQ(Digits(r.rp188), "00:01:00:01");
  // Preferring the movie's: the record's own start and format.
  muxer->SetLatestTimecode(30 * 60, 3, true);
  r.timecodeStartFrames = 25;
  r.timecodeFormat = 2;
  // Now 25 + 1 frames at 25 a second give one second and one frame.
  Object().SetRP188TimeCode(&r, 1, 0, true, true);
  EXPECT_EQ(Digits(r.rp188), "00:00:01:01");
  // ... unless the record has none: the muxer's values, still not valid.
  DecompressRecord bare = Record();
  Object().SetRP188TimeCode(&bare, 1, 0, true, true);
  EXPECT_EQ(Digits(bare.rp188), "00:01:00:01");
  EXPECT_EQ(bare.timecodeValid, 0);
}

TEST_F(Parts, Varicam720pCountsFramePairs) {
  Start("720p59.94   8 Bit");
  muxer->SetLatestTimecode(0, 3, false);
  DecompressRecord a = Record(), b = Record();
  // Format 3 counts 30 a second while the mode runs at twice that, so two frames share a number:
  // 10 / 2 and 11 / 2 are both 5.
  Object().SetRP188TimeCode(&a, 10, 0, true, false);
  Object().SetRP188TimeCode(&b, 11, 1, false, true);
  EXPECT_EQ(Digits(a.rp188), "00:00:00:05");
  EXPECT_EQ(Digits(b.rp188), "00:00:00:05");
  EXPECT_NE(std::memcmp(a.rp188, b.rp188, 12), 0);  // field ID differs
}

TEST_F(Parts, HostTimecodeDefinition) {
  Start("525i29.97   8 Bit");
  TimeCodeDef def{1, 30000, 1001, 30, 0};
  TimeCodeRecord rec{1, 2, 3, 4};
  EXPECT_EQ(VideoOutSetTimeCode(vo, &def, &rec), 0);
  TimeCodeDef outDef{};
  TimeCodeRecord outRec{};
  EXPECT_TRUE(Object().GetTimeCode(&outDef, &outRec));
  EXPECT_EQ(outDef.frameDuration, 1001);
  EXPECT_EQ(outRec.frames, 4);
  ASSERT_EQ(QTVideoOutputBegin(vo), 0);
  ASSERT_EQ(QTVideoOutputEnd(vo), 0);
  EXPECT_FALSE(Object().GetTimeCode(nullptr, nullptr));  // End clears it
  // A definition without a record is accepted, yet GetTimeCode still has nothing to give.
  EXPECT_EQ(VideoOutSetTimeCode(vo, &def, nullptr), 0);
  EXPECT_FALSE(Object().GetTimeCode(nullptr, nullptr));
}

void CaptionCallback(DecompressRecord*, QLW::Brisa::CCParams*, void*) {}

TEST_F(Parts, CaptionAndVancProperties) {
  Start("525i29.97   8 Bit");
  const OSType keyg = VyxFourCC("KEYG"), cccs = VyxFourCC("CCCS"), vcon = VyxFourCC("VcOn");
  size_t size = 0;
  EXPECT_EQ(QTGetComponentPropertyInfo(vo, keyg, cccs, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 16u);  // two pointers
  EXPECT_EQ(QTGetComponentPropertyInfo(vo, keyg, vcon, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 4u);
  void* value[2] = {reinterpret_cast<void*>(&CaptionCallback), reinterpret_cast<void*>(0x1234)};
  // The size has to be the full 16 bytes; half a pair is refused, and so is the 4-byte read
  // further down.
  EXPECT_EQ(QTSetComponentProperty(vo, keyg, cccs, 8, value), -50);
  EXPECT_EQ(QTSetComponentProperty(vo, keyg, cccs, 16, value), 0);
  void* back[2] = {};
  EXPECT_EQ(QTGetComponentProperty(vo, keyg, cccs, 4, back, &size), -50);
  EXPECT_EQ(QTGetComponentProperty(vo, keyg, cccs, 16, back, &size), 0);
  EXPECT_EQ(back[0], value[0]);
  EXPECT_EQ(back[1], value[1]);
  // Starts at 7 so that the 0 read back must have been written by the getter. It is 0 because
  // MakeMuxer switched off every capability but four, and kCapVanc is not among them.
  uint32_t on = 7;
  EXPECT_EQ(QTGetComponentProperty(vo, keyg, vcon, 4, &on, &size), 0);
  EXPECT_EQ(on, 0u);
  muxer->SetCapability(QLW::Mux::Brisa::kCapVanc, true);
  EXPECT_EQ(QTGetComponentProperty(vo, keyg, vcon, 4, &on, &size), 0);
  EXPECT_EQ(on, 1u);
  muxer->TakeLog();
  EXPECT_EQ(QTSetComponentProperty(vo, keyg, vcon, 4, &on), -50);
  // The pattern stops before the pointer, whose value can change from run to run.
  EXPECT_TRUE(Logged("-- SetComponentProperty(KEYG, VcOn) Unsupported, size = 4, ptr = "));
  EXPECT_EQ(QTGetComponentProperty(vo, VyxFourCC("abcd"), cccs, 16, back, &size), -50);
}

TEST_F(Parts, FrameTimeRecordOfSelector537) {
  Start("525i29.97   8 Bit");
  // Time, scale and sync start with values other than those expected below, so one left unwritten
  // shows up. Scale 2997 is the mode's 29.97 times 100.
  unsigned long time = 9, scale = 0, us = 5, sync = 0;
  EXPECT_EQ(VideoOutGetCurrentFrameTime(vo, &time, &scale, &us, &sync), 0);
  EXPECT_EQ(scale, 2997u);
  EXPECT_EQ(sync, 1u);
  EXPECT_EQ(time, 0u);
  // Passed through the time pointer with the other three null, a buffer starting with this tag is
  // treated as a record. The second word is a version: 1 goes in, 2 comes back, and the filler 77
  // must survive.
  uint32_t record[4] = {0x5A5A5A5A, 1, 77, 88};
  EXPECT_EQ(VideoOutGetCurrentFrameTime(vo, reinterpret_cast<unsigned long*>(record), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(record[1], 2u);
  EXPECT_EQ(record[2], 77u);  // no times with version 1
  Object().lastFrameTime_ = 3003;
  Object().frameLatency_ = 12;
  // record[1] still holds the 2 written by the call before, so this call asks with version 2 and
  // both times are filled in.
  EXPECT_EQ(VideoOutGetCurrentFrameTime(vo, reinterpret_cast<unsigned long*>(record), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(record[2], 3003u);
  EXPECT_EQ(record[3], 12u);
}

TEST_F(Parts, WhichFramesArePreprocessed) {
  Start("525i29.97   8 Bit");
  // 1440 * 486 is already a multiple of 64, as aligned_alloc wants; the extra 64 bytes keep it one
  // and leave room for the picture shifted by 4 bytes.
  void* memory = std::aligned_alloc(64, 1440 * 486 + 64);
  auto* pixels = static_cast<uint8_t*>(memory);
  DecompressRecord r = Record();
  r.sourceData = pixels;
  r.sourceWidth = 720;
  r.sourceHeight = 486;
  r.sourceRowBytes = 1440;
  r.sourceFormat = VyxFourCC("2vuy");
  r.frameBufferWidth = 720;
  r.frameBufferHeight = 486;
  r.frameBufferFormat = VyxFourCC("2vuy");
  r.isAsync = 1;
  // Same size and format as the device frame, rows of 720 * 2 = 1440 bytes without padding, an
  // aligned start and an asynchronous call: nothing calls for a copy. The next three cases each
  // spoil one of these.
  EXPECT_FALSE(Object().VideoOutNeedsPreprocessing(&r));
  r.isAsync = 0;
  EXPECT_TRUE(Object().VideoOutNeedsPreprocessing(&r));  // its memory is not kept
  r.isAsync = 1;
  r.sourceRowBytes = 1472;
  EXPECT_TRUE(Object().VideoOutNeedsPreprocessing(&r));
  r.sourceRowBytes = 1440;
  r.sourceData = pixels + 4;
  muxer->TakeLog();
  EXPECT_TRUE(Object().VideoOutNeedsPreprocessing(&r));
  EXPECT_TRUE(Logged("not on 8-byte boundary!"));
  r.sourceData = pixels;
  // ProRes output: burn-in alone does not copy, VANC does.
  r.proResOutput = 1;
  r.burnInMode = 1;
  muxer->SetCapability(QLW::Mux::Brisa::kCapBurnIn, true);
  EXPECT_FALSE(Object().VideoOutNeedsPreprocessing(&r));
  r.vancFrame = 1;
  EXPECT_TRUE(Object().VideoOutNeedsPreprocessing(&r));
  std::free(memory);
}

TEST_F(Parts, A640x480V210SourceIsCentredOnA486LineFrame) {
  Start("525i29.97 10 Bit");
  const uint32_t srcRow = (640 + 47) / 48 * 128;  // 1792: whole 48-pixel groups
  std::vector<uint8_t> source(srcRow * 480, 0);
  // A mid-grey picture: every v210 word Cb/Y/Cr 512/940/512.
  for (size_t i = 0; i + 4 <= source.size(); i += 4) {
    const uint32_t w = 512u | (940u << 10) | (512u << 20);
    std::memcpy(&source[i], &w, 4);
  }
  DecompressRecord r = Record();
  r.sourceData = source.data();
  r.sourceWidth = 640;
  r.sourceHeight = 480;
  r.sourceRowBytes = srcRow;
  r.sourceFormat = VyxFourCC("v210");
  r.frameBufferWidth = 720;
  r.frameBufferHeight = 486;
  r.frameBufferRowBytes = 1920;
  r.frameBufferFormat = VyxFourCC("v210");
  r.frameBufferSize = r.vancFrameSize = 1920 * 486;
  r.vancFrameHeight = 486;
  r.ioChannelCount = 1;
  r.isAsync = 1;
  ASSERT_TRUE(Object().VideoOutNeedsPreprocessing(&r));
  Object().PreprocessFrame(&r);
  ASSERT_NE(r.frameBuffer, nullptr);
  // The byte offsets used are multiples of 16, the size of a six-pixel v210 block. The first word
  // of a block is Cb, Y', Cr, so bits 10 to 19 are a luma sample: 940 in the picture, 64 in black.
  auto word = [&](uint32_t line, uint32_t byte) {
    uint32_t w;
    std::memcpy(&w, r.frameBuffer + line * 1920 + byte, 4);
    return w;
  };
  // Black before the picture, the picture from byte 112 of line 4.
  EXPECT_EQ((word(4, 96) >> 10) & 0x3FF, 64u);  // the group before: black
  EXPECT_EQ((word(4, 112) >> 10) & 0x3FF, 940u);
  EXPECT_EQ((word(3, 112) >> 10) & 0x3FF, 64u);
  EXPECT_EQ((word(483, 112) >> 10) & 0x3FF, 940u);
  EXPECT_EQ((word(484, 112) >> 10) & 0x3FF, 64u);
}

// Without the device's Qrez expansion the quarter picture goes top left and
// the rest of the frame is black, whatever the buffer held before.
TEST_F(Parts, AQrezFrameLeavesBlackBesideAndBelowItsQuarter) {
  Start("525i29.97   8 Bit");
  muxer->SetCapability(QLW::Mux::Brisa::kCapQrezExpansion, false);
  // 0x55 is neither the white nor the black counted below, so a pixel left over from the first
  // frame falls into other.
  std::vector<uint8_t> full(1440 * 486, 0x55), quarter(1440 * 486, 0);
  for (size_t i = 0; i < quarter.size(); i += 2) quarter[i] = 0x80, quarter[i + 1] = 0xEB;  // white
  DecompressRecord r = Record();
  r.sourceWidth = r.frameBufferWidth = 720;
  r.sourceHeight = r.frameBufferHeight = 486;
  r.sourceRowBytes = r.frameBufferRowBytes = 1440;
  r.frameBufferFormat = VyxFourCC("2vuy");
  r.frameBufferSize = r.vancFrameSize = 1440 * 486;
  r.vancFrameHeight = 486;
  r.ioChannelCount = 1;
  r.isAsync = 1;
  // A whole frame of something else first, then the Qrez frame into the same buffer.
  for (const auto& [data, format] : {std::pair{full.data(), VyxFourCC("2vuy")}, std::pair{quarter.data(), VyxFourCC("Qrez")}}) {
    r.sourceData = data;
    r.sourceFormat = format;
    Object().PreprocessFrame(&r);
    ASSERT_NE(r.frameBuffer, nullptr) << format;
  }
  int white = 0, black = 0, other = 0;
  for (uint32_t line = 0; line < 486; ++line)
    for (uint32_t x = 0; x < 720; ++x) {
      const uint8_t y = r.frameBuffer[line * 1440 + 2 * x + 1], c = r.frameBuffer[line * 1440 + 2 * x];
      const bool inQuarter = line < 243 && x < 360;
      if (inQuarter && y == 0xEB && c == 0x80) ++white;
      else if (!inQuarter && y == 0x10 && c == 0x80) ++black;
      else ++other;
    }
  EXPECT_EQ(white, 360 * 243);
  EXPECT_EQ(black, 720 * 486 - 360 * 243);
  EXPECT_EQ(other, 0);
}

// A 4K-wide frame goes into a v210 device frame as v210 whatever its source
// layout: a v210 source is cut as it is, a 2vuy one converted (grey 2vuy
// Cb/Y'/Cr 128/235/128 is 512/940/512 in 10 bits).
TEST_F(Parts, A4KFrameReachesAV210DeviceFrameAsV210) {
  Start("525i29.97 10 Bit");
  const uint32_t width = 3840, height = 8, v210Row = width / 48 * 128;
  std::vector<uint8_t> grey2vuy(size_t(width) * 2 * height), greyV210(size_t(v210Row) * height);
  for (size_t i = 0; i < grey2vuy.size(); i += 2) grey2vuy[i] = 0x80, grey2vuy[i + 1] = 0xEB;
  // v210 words alternate between chroma-luma-chroma and luma-chroma-luma, so these two repeated
  // fill a grey row.
  const uint32_t words[2] = {512u | 940u << 10 | 512u << 20, 940u | 512u << 10 | 940u << 20};
  for (size_t i = 0; i < greyV210.size(); i += 4) {
    const uint32_t w = words[i / 4 % 2];
    std::memcpy(&greyV210[i], &w, 4);
  }
  struct Case {
    OSType format;
    const std::vector<uint8_t>* source;
    uint32_t rowBytes;
  } cases[] = {{VyxFourCC("2vuy"), &grey2vuy, width * 2}, {VyxFourCC("v210"), &greyV210, v210Row}};
  for (const Case& c : cases) {
    DecompressRecord r = Record();
    r.sourceData = c.source->data();
    r.sourceSize = uint32_t(c.source->size());
    r.sourceWidth = r.frameBufferWidth = width;
    r.sourceHeight = r.frameBufferHeight = r.vancFrameHeight = height;
    r.sourceRowBytes = c.rowBytes;
    r.sourceFormat = c.format;
    r.sourceGamma = 0x23333;
    r.frameBufferFormat = VyxFourCC("v210");
    r.frameBufferRowBytes = v210Row;
    r.frameBufferSize = r.vancFrameSize = v210Row * height;
    r.ioChannelCount = 1;
    r.isAsync = 1;
    r.geometry4K = 1;
    ASSERT_TRUE(Object().VideoOutNeedsPreprocessing(&r)) << c.format;
    Object().PreprocessFrame(&r);
    ASSERT_NE(r.frameBuffer, nullptr) << c.format;
    int wrong = 0;
    for (uint32_t line = 0; line < height; ++line)
      for (uint32_t n = 0; n < width * 2; ++n) {
        uint32_t w;
        std::memcpy(&w, r.frameBuffer + line * v210Row + n / 3 * 4, 4);
        // Samples run Cb, Y', Cr, Y', two per pixel and three to a word. Sample 4 is in the word
        // at byte 4, shifted by 10, and being even it is chroma, 512.
        const uint32_t sample = (w >> (10 * (n % 3))) & 0x3FF;
        wrong += sample != (n % 2 ? 940u : 512u);
      }
    EXPECT_EQ(wrong, 0) << c.format;
  }
}

TEST_F(Parts, AProResFrameLargerThanTheBufferFailsAlone) {
  Start("525i29.97   8 Bit");
  ASSERT_EQ(QTVideoOutputBegin(vo), 0);
  gCompletions = 0;
  const uint32_t room = 1105920;
  std::vector<uint8_t> big(room + 4096, 0x5A);
  DecompressRecord r = Record();
  r.completionCallback = Count;
  r.sourceData = big.data();
  r.sourceSize = uint32_t(big.size());
  r.sourceFormat = VyxFourCC("apch");
  r.proResOutput = 1;
  r.frameBufferSize = r.vancFrameSize = room;
  r.ioChannelCount = 1;
  r.isAsync = 1;
  r.firstCopy = 1;
  // Queued as a scheduled copy, it goes back empty and completes once, failed.
  VideoOutput& o = Object();
  // Queues the frame by hand: a slot leaves the free queue, is overwritten with the record and
  // joins the pending queue, where FrameNew finds it.
  DecompressRecord* slot = o.freeQ_.front();
  o.freeQ_.pop_front();
  std::memcpy(slot, &r, sizeof r);
  slot->sourceRowBytes = 1;  // any source layout forces the copy path
  o.pendingQ_.push_back(slot);
  FrameOut frame;
  // FrameNew meets a source 4096 bytes too large for the buffer and completes the record there and
  // then, leaving the frame in state 0.
  o.FrameNew(&frame);
  EXPECT_EQ(frame.state, 0u);
  EXPECT_EQ(gCompletions, 1);
  EXPECT_EQ(gLastResult, codecSizeErr);
  // Returning the empty frame must not complete the record a second time, so the count stays at 1.
  o.FrameComplete(&frame);
  EXPECT_EQ(gCompletions, 1);
  EXPECT_EQ(muxer->FramesLogged(), 0u);
  // A frame that fits goes through.
  big.resize(room);
  // Shrinking a vector does not move its storage, so r.sourceData stays valid.
  r.sourceSize = room;
  slot = o.freeQ_.front();
  o.freeQ_.pop_front();
  std::memcpy(slot, &r, sizeof r);
  o.pendingQ_.push_back(slot);
  FrameOut good;
  o.FrameNew(&good);
  EXPECT_EQ(good.state, 3u);
  o.FrameComplete(&good);
  EXPECT_EQ(gCompletions, 2);
  EXPECT_EQ(gLastResult, 0);
}

TEST_F(Parts, TimecodeBurnIn) {
  Start("525i29.97   8 Bit");
  muxer->SetLatestTimecode(0, 3, false);
  // Burns into a fresh black picture each time and returns it, so whole pictures can be compared.
  // The timecode words are filled in before the burn and get the same frame, 45, in each call;
  // only mode, time scale and pixel format differ.
  auto burnt = [&](uint32_t mode, int32_t scale, uint32_t format) {
    std::vector<uint8_t> pixels(1440 * 486);
    for (size_t i = 0; i < pixels.size(); i += 2) {
      pixels[i] = 128;
      pixels[i + 1] = 16;
    }
    DecompressRecord r = Record();
    r.frameTime.scale = scale;
    r.frameTime.value = 1001 * 45;
    Object().SetRP188TimeCode(&r, 45, 0, true, true);
    r.burnInMode = mode;
    r.frameBuffer = pixels.data();
    r.frameBufferWidth = 720;
    r.frameBufferHeight = 486;
    r.frameBufferRowBytes = 1440;
    r.frameBufferFormat = format;
    Object().AddTimeCodeBurn(&r);
    return pixels;
  };
  const std::vector<uint8_t> untouched = burnt(0, 30000, VyxFourCC("2vuy"));
  const std::vector<uint8_t> digits = burnt(1, 30000, VyxFourCC("2vuy"));
  const std::vector<uint8_t> blank = burnt(1, 0, VyxFourCC("2vuy"));  // no time scale: placeholders
  EXPECT_NE(digits, untouched);
  EXPECT_NE(blank, untouched);
  EXPECT_NE(blank, digits);
  EXPECT_EQ(burnt(1, 30000, VyxFourCC("2vuy")), digits);
  muxer->TakeLog();
  // The bytes are still laid out as 2vuy; only the label differs. An unsupported format has to
  // leave the picture as mode 0 does and say so in the log.
  EXPECT_EQ(burnt(1, 30000, VyxFourCC("b64a")), untouched);
  EXPECT_TRUE(Logged("WARNING: cannot do timecode burn with pixel format 'b64a'!"));
}

}  // namespace
