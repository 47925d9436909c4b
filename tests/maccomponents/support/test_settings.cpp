/*
 * Checks the output settings record: its byte layout, the frame buffer sizes, rates, field
 * structure and audio cadences worked out from its codes, and its passage through a map of text
 * preferences. The tests set plain fields on a Settings object and call its getters, which derive
 * their results from the current values, so no setup call is needed between them. The bool given
 * to many getters picks the direction: true for input, false for output.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "brisasettings.h"

using QLW::Brisa::Settings;

namespace {

// The offsets are fixed because the record is shared in binary form; a field added or moved ahead
// of these would shift them.
TEST(Settings, LayoutIsTheMuxersRecord) {
  EXPECT_EQ(offsetof(Settings, fourCC), 24u);
  EXPECT_EQ(offsetof(Settings, videoAuxFlag), 32u);
  EXPECT_EQ(offsetof(Settings, audioInSource), 36u);
  EXPECT_EQ(offsetof(Settings, audioOutMute), 64u);
  Settings s;
  // The bytes 32 76 75 79 are the characters 2vuy.
  EXPECT_EQ(s.fourCC, 0x32767579u);
  EXPECT_EQ(s.audioInSource, 0x69736469u);
}

TEST(Settings, DefaultRecordDescribes525LineOutput) {
  Settings s;
  EXPECT_EQ(s.GetFBWidth(false), 720u);
  EXPECT_EQ(s.GetFBHeight(false), 486u);
  EXPECT_EQ(s.GetFBRowBytes(false), 1440u);
  EXPECT_EQ(s.GetFBFrameSize(false), 486u * 1440u);
  EXPECT_EQ(s.GetExtFBHeight(false), 508u);
  // The active picture starts after the extra lines: (508 - 486) * 1440 = 31680.
  EXPECT_EQ(s.GetActiveVideoOffset(false), 31680u);
  EXPECT_TRUE(s.IsInterlace());
  EXPECT_EQ(s.DominantField(), 1);
  const FieldInfoImageDescriptionExtension f = s.GetFieldInfoDescription();
  EXPECT_EQ(f.fieldCount, 2);
  // Ordering 14 goes with dominant field 1; the table of field cases further down pairs 9 with
  // dominant field 0.
  EXPECT_EQ(f.fieldOrderings, 14);
  EXPECT_EQ(s.GetFourCC(false), VyxFourCC("2vuy"));
  const Rect b = s.GetBounds(false);
  EXPECT_EQ(b.bottom, 486);
  EXPECT_EQ(b.right, 720);
}

// Width 1280 in 10-bit rows takes 27 blocks of 128 bytes, 3456. The quarter-resolution case halves
// both sides of 1920 x 1080. For the ProRes formats the frame size is a constant and not rows
// times row bytes: 486 * 1920 would be 933120, not 1105920.
TEST(Settings, FrameBufferSizesFollowFormatAndGeometry) {
  struct Case {
    int format, geometry;
    uint32_t width, height, rowBytes, frameSize;
  } cases[] = {
      {0, 1, 1280, 720, 3456, 3456 * 720},          // 10-bit rows round up to 48 pixels
      {0, 2, 720, 486, 1920, 1920 * 486},
      {0, 0, 1920, 1080, 5120, 5120 * 1080},
      {10, 0, 960, 540, 1920, 1036800},              // quarter resolution
      {9, 0, 1280, 1080, 2560, 2560 * 1080},         // DVCPRO
      {9, 1, 960, 720, 1920, 1920 * 720},
      {9, 2, 720, 486, 1440, 1440 * 486},
      {11, 0, 1440, 1080, 2880, 2880 * 1080},        // HDV
      {12, 2, 720, 486, 2160, 2160 * 486},
      {16, 2, 720, 486, 4320, 4320 * 486},
      {17, 0, 1920, 1080, 5120, 1105920},            // ProRes: fixed frame size
      {18, 2, 720, 486, 1920, 1105920},
      {21, 2, 720, 486, 2880, 2880 * 486},           // unknown: 4 bytes a pixel
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so no field carries over from the one before.
    Settings s;
    s.videoOutFormat = c.format;
    s.frameGeometry = c.geometry;
    EXPECT_EQ(s.GetFBWidth(false), c.width) << c.format;
    EXPECT_EQ(s.GetFBHeight(false), c.height) << c.format;
    EXPECT_EQ(s.GetFBRowBytes(false), c.rowBytes) << c.format;
    EXPECT_EQ(s.GetFBFrameSize(false), c.frameSize) << c.format;
  }
  Settings q;
  q.videoInFormat = 10;
  q.frameGeometry = 0;
  EXPECT_EQ(q.GetExtFBHeight(true), 1112u);
  // Here the extra lines number 1112 - 540 = 572, because the active height is that of the
  // quarter-size picture.
  EXPECT_EQ(q.GetActiveVideoOffset(true), 1920u * (1112 - 540));
  EXPECT_EQ(q.GetFBWidth(false), 1920u);  // the other direction keeps its own format
}

// The fixed value is the rate in 16.16, so 0x3C0000 is 60, and the scale is about a hundred times
// the rate: 59.94 gives 5994. Code 9 stands for no rate and must give what FixRatio(0, 0) gives
// for both.
TEST(Settings, RatesAndFieldStructure) {
  struct Rate {
    int code;
    Fixed fixed;
    int32_t scale;
  } rates[] = {{1, 0x3C0000, 6000}, {2, 3928227, 5994}, {4, 1964113, 2997}, {7, 1571291, 2398},
               {14, 982057, 1498},  {9, FixRatio(0, 0), FixRatio(0, 0)}};
  for (const Rate& r : rates) {
    Settings s;
    s.frameRate = r.code;
    EXPECT_EQ(s.GetFrameRateAsFixed(), r.fixed) << r.code;
    EXPECT_EQ(s.GetScale(), r.scale) << r.code;
  }
  Settings s;
  s.frameRate = 2;
  // 3928227 / 65536, slightly under 59.94 because of the fixed-point step.
  EXPECT_FLOAT_EQ(s.GetFrameRateAsFloat(), 59.939987f);
  struct Field {
    int videoFormat, standard;
    bool interlace;
    int dominant;
    uint8_t count, detail;
  } fields[] = {{1, 0, false, 0, 2, 9}, {2, 0, true, 0, 2, 9}, {33, 3, true, 0, 2, 9},
                {35, 2, true, 1, 2, 14}, {4, 1, false, 0, 1, 0}, {21, 5, true, 0, 1, 0}, {66, 5, false, 0, 1, 0}};
  // IsInterlace and the field count are independent answers: format 1 is not interlaced yet has
  // two fields, while format 21 is interlaced with one.
  for (const Field& f : fields) {
    Settings t;
    t.videoFormat = f.videoFormat;
    t.standard = f.standard;
    EXPECT_EQ(t.IsInterlace(), f.interlace) << f.videoFormat;
    EXPECT_EQ(t.DominantField(), f.dominant) << f.videoFormat;
    EXPECT_EQ(t.GetFieldInfoDescription().fieldCount, f.count) << f.videoFormat;
    EXPECT_EQ(t.GetFieldInfoDescription().fieldOrderings, f.detail) << f.videoFormat;
  }
}

TEST(Settings, AudioCadences) {
  Settings s;
  s.audioOutSampleRate = 48000;
  // At 29.97 frames a second five frames hold exactly 8008 samples, so the counts alternate and
  // start again at the sixth frame.
  const uint32_t ntsc48[] = {1602, 1601, 1602, 1601, 1602, 1602};
  for (uint32_t n = 0; n < 6; ++n) EXPECT_EQ(s.GetSampleCountForSequence(false, n), ntsc48[n]) << n;
  // The cadence count is the place within the cycle, counted from 1: frame 7 is 7 % 5 + 1 = 3, and
  // frame 122 of the hundred-frame cycle below is 23.
  EXPECT_EQ(s.GetFrameCadenceCountForSequence(false, 7), 3u);

  s.audioOutSampleRate = 44100;
  uint32_t full = 0, total = 0;
  // 44100 Hz needs 1471.47 samples a frame, so 47 of 100 frames carry one more, 147147 in total.
  for (uint32_t n = 0; n < 100; ++n) {
    const uint32_t c = s.GetSampleCountForSequence(false, n);
    full += c == 1472;
    total += c;
  }
  EXPECT_EQ(full, 47u);
  EXPECT_EQ(total, 47u * 1472 + 53u * 1471);
  EXPECT_EQ(s.GetSampleCountForSequence(false, 22), 1471u);
  EXPECT_EQ(s.GetFrameCadenceCountForSequence(false, 122), 23u);

  s.frameRate = 2;
  s.audioOutSampleRate = 48000;
  // Five frames at 59.94 hold 800 + 4 * 801 = 4004 samples.
  const uint32_t p60[] = {800, 801, 801, 801, 801};
  for (uint32_t n = 0; n < 5; ++n) EXPECT_EQ(s.GetSampleCountForSequence(false, n), p60[n]);
  s.audioOutSampleRate = 44100;
  // No cadence exists for 44100 Hz at this rate, so the count is 0 although the sample rate itself
  // is still reported; 32000 Hz is not reported at all.
  EXPECT_EQ(s.GetSampleCountForSequence(false, 0), 0u);
  EXPECT_EQ(s.GetSampleRate(false), 44100);
  s.audioOutSampleRate = 32000;
  EXPECT_EQ(s.GetSampleRate(false), 0);
  s.frameRate = 13;
  EXPECT_EQ(s.GetSampleCountForSequence(false, 0), 0u);
  EXPECT_EQ(s.GetFrameCadenceCountForSequence(false, 0), 1u);
  s.frameRate = 3;
  EXPECT_EQ(s.GetFrameCadenceCountForSequence(false, 0), 0u);
  s.audioInSampleRate = 48000;
  s.frameRate = 5;
  // 48000 Hz at 25 frames a second divides evenly, so any frame number gives 1920.
  EXPECT_EQ(s.GetSampleCountForSequence(true, 9), 1920u);
  s.audioOutWordSize = 16;
  EXPECT_EQ(s.GetWordSizeAsBytes(false), 2);
  EXPECT_EQ(s.GetWordSizeAsBytes(true), 3);
}

TEST(Settings, PreferencesRoundTripWithTheInputMuteQuirk) {
  Settings s;
  s.frameRate = 6;
  s.audioInMute = 1;
  s.audioOutMute = 1;
  s.fourCC = VyxFourCC("apch");
  QLW::Brisa::PrefsMap prefs;
  s.GetPrefs(prefs);
  EXPECT_EQ(prefs.size(), 11u);
  EXPECT_EQ(prefs["framerate"], "6");
  EXPECT_EQ(prefs["audioinmute"], "1");

  Settings t;
  t.SetFromPrefs(prefs);
  EXPECT_EQ(t.frameRate, 6);
  EXPECT_EQ(t.audioOutMute, 1);
  // GetPrefs writes this flag under "audioinmute", a key that SetFromPrefs does not use for it, so
  // the value stays at its default.
  EXPECT_EQ(t.audioInMute, 0);  // read from "audioinsynchronous" only
  // The code is not among the preferences, so t keeps the default and not the one set in s.
  EXPECT_EQ(t.fourCC, VyxFourCC("2vuy"));
  prefs["audioinsynchronous"] = "1";
  // A missing key leaves the default, 4. Text is read as a leading number: "x9" has none and gives
  // 0, "-3abc" gives -3.
  prefs.erase("framerate");
  prefs["standard"] = "x9";
  prefs["framegeometry"] = "-3abc";
  Settings u;
  u.SetFromPrefs(prefs);
  EXPECT_EQ(u.audioInMute, 1);
  EXPECT_EQ(u.frameRate, 4);
  EXPECT_EQ(u.standard, 0);
  EXPECT_EQ(u.frameGeometry, -3);
}

}  // namespace
