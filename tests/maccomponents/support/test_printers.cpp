// The debug printers of the codec records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qtprinters.h"

namespace {

// The reference to an array of five chars takes four characters and the closing NUL, so a literal
// of any other length does not compile.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// Runs fn with stdout redirected and returns what it printed. Googletest allows one stdout capture
// at a time, so fn must not start a capture or call Printed itself.
template <typename Fn>
std::string Printed(Fn fn) {
  testing::internal::CaptureStdout();
  fn();
  // Text may still sit in the stdio buffer; it has to reach the redirected stream before the
  // capture is read back.
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The three source formats cover three ways of showing a format: by constant name (32), as a plain
// number (24) and as a quoted four character code ('2vuy'). A quality is printed raw and as a
// share of 0x400, so 0x200 / 0x400 gives 0.50.
TEST(Printers, CompressionParametersNameTheirFormatsAndQualities) {
  ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
  ImageDescription* id = VyxImageDesc(desc);
  id->width = 720;
  id->height = 486;
  id->depth = 24;
  CodecCompressParams p{};
  p.imageDescription = desc;
  p.spatialQuality = codecLosslessQuality;
  p.temporalQuality = codecNormalQuality;
  p.bufferSize = 1000;
  p.dataSize = 900;
  struct Case {
    OSType format;
    const char* first;
  };
  const Case cases[] = {
      {32, "   Compress k32ARGBPixelFormat to 'R10k'\n"},
      {24, "   Compress format 24 to 'R10k'\n"},
      {F("2vuy"), "   Compress '2vuy' to 'R10k'\n"},
  };
  for (const Case& c : cases) {
    p.srcPixMap.pixelFormat = c.format;
    const std::string out = Printed([&] { printCompInfo(&p, F("R10k")); });
    // Cutting the output to the length of the expected text ties this line to the very start; the
    // later pieces are searched for and may stand anywhere.
    EXPECT_EQ(out.substr(0, std::strlen(c.first)), c.first);
    EXPECT_NE(out.find("   Spatial Q = 0x400 (1.00)   Temporal Q = 0x200 (0.50)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(", 720 x 486, depth = 24\n"), std::string::npos) << out;
    EXPECT_NE(out.find(", bufferSize = 1000 bytes, compressedDataSize = 900 bytes\n"), std::string::npos) << out;
  }
  // Without an image description the size part is left out, while the source format is still
  // '2vuy' from the last turn of the loop. Code 7 has no printable characters and comes out as two
  // blanks and 07, so it keeps its width of four.
  p.imageDescription = nullptr;
  const std::string out = Printed([&] { printCompInfo(&p, 7); });
  // The 33 characters are the first line with its newline (29), three blanks and the S that opens
  // the quality line, so nothing may be printed between those two lines.
  EXPECT_EQ(out.substr(0, 33), "   Compress '2vuy' to '  07'\n   S");
  EXPECT_EQ(out.find(" x "), std::string::npos) << out;
  DisposeHandle(desc);
}

// Seven flags are set, so six names fill the first line and the seventh wraps to a second. The
// printer sees just the combined bits, so the order in which the flags are joined here cannot
// affect the text.
TEST(Printers, CapabilitiesAndTheResponseListTheirFlagsSixToALine) {
  CodecCapabilities caps{};
  caps.flags = codecCanScale | codecCanAsync | codecCanAsyncWhen | codecCanShieldCursor | codecWantsSpecialScaling |
               codecCanMask | codecCanMatte;
  caps.wantedPixelSize = 32;
  caps.extendWidth = 12;
  caps.bandMin = caps.bandInc = 1080;
  caps.flags2 = codecUsesOverlaySurface;
  const std::string out = Printed([&] { printCodecCapabilities(&caps); });
  EXPECT_EQ(out,
            "   Codec Capabilities:\n"
            "      flags: 0x00832007\n"
            "         codecCanScale, codecCanMask, codecCanMatte, codecCanAsync, codecCanAsyncWhen, "
            "codecCanShieldCursor\n"
            "         codecWantsSpecialScaling\n"
            "      wantedPixelSize: 32         extendWidth/Height: 12 x 0\n"
            "      bandMin/Inc: 1080 / 1080       time: 0\n"
            "      flags2: 0x00000040\n"
            "         codecUsesOverlaySurface\n");

  // Sixteen zeroed bytes hold four OSType values. Three are copied in, and the zero in third place
  // ends the list: the expected line breaks right after k32ARGBPixelFormat.
  Handle wanted = NewHandleClear(16);
  const OSType types[3] = {F("PlmX"), 32, 0};
  std::memcpy(wanted->data, types, sizeof types);
  CodecDecompressParams p{};
  p.wantedDestinationPixelTypes = wanted;
  p.capabilities = &caps;
  p.destinationBufferMemoryPreference = 2;
  p.codecBufferMemoryPreference = 7;
  const std::string response = Printed([&] { printDecompResponse(&p); });
  EXPECT_EQ(response.rfind("Response:\n", 0), 0u);
  EXPECT_NE(response.find("'PlmX' k32ARGBPixelFormat\n"), std::string::npos) << response;
  EXPECT_NE(response.find("   QT6: destBuffMemPref: VideoMem(2)    codecBuffMemPref: ?" "?*?" "?(7)\n"), std::string::npos)
      << response;
  EXPECT_NE(response.find("   Codec Capabilities:\n"), std::string::npos);
  DisposeHandle(wanted);
}

TEST(Printers, CodecInformationHasALinePerField) {
  CodecInfo info{};
  const char name[] = "10-bit RGB";
  // typeName is a Pascal string: the length byte comes first, here 11 - 1 = 10 without the NUL,
  // and the characters follow from index 1.
  info.typeName[0] = sizeof name - 1;
  std::memcpy(info.typeName + 1, name, sizeof name - 1);
  info.version = 1;
  info.vendor = int32_t(F("VyxV"));
  info.compressionSpeed = 5;
  info.decompressFlags = codecInfoDoes32 | codecInfoDoesStretch;
  info.formatFlags = codecInfoDepth24;
  const std::string out = Printed([&] { printCodecInfo(&info, F("R10g")); });
  // The pieces are looked up one by one, so this fixes their text but not their order.
  for (const char* line : {"'R10g' CodecInfo struct:\n", "   typeName: 10-bit RGB\n", "   vendor: 'VyxV'\n",
                           "   compressionSpeed: 5 msec\n", "   decompressFlags: 0x000000a0\n",
                           "         codecInfoDoes32, codecInfoDoesStretch\n", "   formatFlags: 0x00000040\n",
                           "         codecInfoDepth24\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// The first two columns are 16.16 fixed point: 0x20000 / 65536 = 2.00 and 0x8000 / 65536 = 0.50.
// The last column is 2.30, so 1 << 30 prints as 1.00; taken as 16.16 it would be 16384.
TEST(Printers, TheMatrixPrintsThreeRows) {
  MatrixRecord m{};
  m.matrix[0][0] = 0x20000;
  m.matrix[1][1] = 0x8000;
  m.matrix[2][0] = 10 << 16;
  m.matrix[2][2] = 1 << 30;
  EXPECT_EQ(Printed([&] { printMatrix(&m); }),
            "   Matrix: 2.00  0.00  0.00\n"
            "           0.00  0.50  0.00\n"
            "           10.00  0.00  1.00\n");
}

}  // namespace

#include "codecselectors.h"

namespace {

// Unnamed numbers sit beside named ones to catch a table that is off by one, such as 526 and 527
// or 60 and 61. Fallback text keeps the low 12 bits as three hex digits, which turns -16 into
// 0xFF0.
TEST(SelectorNames, NamesTheSelectorsAndSpellsOutTheRest) {
  const std::pair<int, const char*> cases[] = {
      {-15, "kQTRemoveComponentPropertyListenerSelect"},
      {-1, "kComponentOpenSelect"},
      {0, "kImageCodecGetCodecInfoSelect"},
      {6, "kImageCodecBandDecompressSelect"},
      {17, "kImageCodecNewMemorySelect"},
      {42, "??? 0x02A ???"},
      {53, "??? 0x035 ???"},
      {60, "kImageCodecProcessBetweenPassesSelect"},
      {522, "??? 0x20A ???"},
      {526, "??? 0x20E ???"},
      {527, "kImageCodecDecodeBandSelect"},
      {773, "kImageCodecEffectGetSpeedSelect"},
      {999, "??? 0x3E7 ???"},
      {-16, "??? 0xFF0 ???"},
      {61, "??? 0x03D ???"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ImageCodecSelectorName(c.first), c.second) << c.first;
  EXPECT_STREQ(ImageCodecSelectorName(42, true), "??? 0x002A ???");
  // The text of an unnamed selector stays where it was.
  const char* first = ImageCodecSelectorName(1000);
  // If both calls shared one buffer, first would now read 0x3E9 instead of 0x3E8.
  ImageCodecSelectorName(1001);
  EXPECT_STREQ(first, "??? 0x3E8 ???");
}

}  // namespace

namespace {

TEST(Printers, DecompressionRequestsShowTheirPortsTimingAndConditions) {
  ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
  ImageDescription* id = VyxImageDesc(desc);
  id->idSize = sizeof(ImageDescription);
  id->cType = F("R10k");
  const Rect r{0, 0, 2, 2};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
  VyxSetPortOnScreen(world, true);
  CodecDecompressParams p{};
  p.imageDescription = desc;
  p.dstPixMap = *GetGWorldPixMap(world);
  p.accuracy = codecNormalQuality;
  p.port = world;
  // With a sync time and no frame time the request is shown as a scrub, and its first value, 42,
  // is the frame printed.
  ICMFrameTimeInfo sync{42, 600, 20};
  p.syncFrameTime = &sync;
  std::string out = Printed([&] { printDecompInfo(0x3, &p, nullptr); });
  EXPECT_EQ(out.rfind("   Decompress 'R10k' to k32ARGBPixelFormat   accuracy = 0x0200  All fields\n", 0), 0u) << out;
  EXPECT_NE(out.find(",  ONSCREEN, pixmap base = 0x"), std::string::npos) << out;
  EXPECT_NE(out.find("pixel format =   32, gamma = 1.80\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   Scrub: frame 42\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   Codec Condition Flags: 0x00000003\n         LastBand, FirstBand\n"), std::string::npos) << out;

  TimeBase tb = NewTimeBase();
  SetTimeBaseValue(tb, 0, 600);
  ICMFrameTimeRecord when{};
  when.value = 1200;
  when.scale = 600;
  when.duration = 20;
  // Once a frame time is set the request is shown as scheduled, although syncFrameTime still
  // points to sync. The time is printed in its own units, 1200 at scale 600, and not as two
  // seconds.
  p.frameTime = &when;
  p.sequence = 0x1234;
  out = Printed([&] { printDecompInfo(0, &p, tb); });
  EXPECT_NE(out.find("   Sched: time = 1200, frame duration = 20    SequenceID: 0x00001234\n"), std::string::npos) << out;
  // The time base was set to 0 and never started, so its time and both rates are still zero when
  // printed.
  EXPECT_NE(out.find("   Current QT Time = 0,  Timebase scale = 600,  rate = 0.000, effective rate = 0.000\n"),
            std::string::npos)
      << out;
  out = Printed([&] { PrintTimeBaseInfo(tb); });
  EXPECT_NE(out.find(" Info:\n"), std::string::npos);
  EXPECT_NE(out.find("   No Master Clock\n"), std::string::npos) << out;
  DisposeTimeBase(tb);
  DisposeGWorld(world);
  DisposeHandle(desc);
}

}  // namespace
