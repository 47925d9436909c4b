/*
 * Drives the compression and decompression sequences and the format converter through their public
 * calls and checks status codes, chosen formats and the records they fill in. A sequence is begun
 * with its formats and size before it is given frames, and several tests check what a frame call
 * does after Begin has failed. The compressing tests look into the compressor object to see which
 * pixel format it was really begun for. The last test registers a fake scaler component that notes
 * its arguments in a global, which the test then reads back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixeltestutil.h"
#include "qtsequences.h"

namespace {

// The array reference of five takes four characters and the terminator, so a literal of another
// length does not compile.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// Rows are packed, two bytes a pixel, with no padding.
std::vector<uint8_t> Grey2vuy(uint32_t w, uint32_t h) { return Flat2vuy(w, h, w * 2, 128, 128); }

TEST(CompSequence, BeginsPrimedAndBeginsAgainOnlyForAnotherFormat) {
  const uint32_t w = 320, h = 180;
  const std::vector<uint8_t> src = Grey2vuy(w, h);
  CFormatCompression comp;
  ASSERT_EQ(comp.CompressFrameBegin(F("2vuy"), F("apcn"), w, h, false), 0);
  EXPECT_TRUE(comp.compressor.IsBegunFor(F("2vuy"), F("apcn")));
  const ComponentInstance first = comp.compressor.codec;
  // The size is read after CompressFrameBegin has succeeded, since the buffer must hold the
  // largest frame that compressor may produce.
  std::vector<uint8_t> out(size_t(comp.compressor.maxCompressedSize));
  ASSERT_EQ(comp.CompressFrame(src.data(), w, h, w * 2, out.data()), 0);
  // The same instance as before the frame: a frame in the format already begun must not open the
  // codec again.
  EXPECT_EQ(comp.compressor.codec, first);
  EXPECT_GT(comp.CompressedSize(), 0);

  // A 32-bit ARGB source begins through 2vuy, then again for ARGB itself.
  CFormatCompression argb;
  // The pixel format for ARGB is the plain number 32, not a four-character code.
  ASSERT_EQ(argb.CompressFrameBegin(32, F("apch"), w, h, false), 0);
  EXPECT_TRUE(argb.compressor.IsBegunFor(F("2vuy"), F("apch")));
  const std::vector<uint8_t> pixels(size_t(w) * 4 * h, 200);
  ASSERT_EQ(argb.CompressFrame(pixels.data(), w, h, w * 4, out.data()), 0);
  EXPECT_TRUE(argb.compressor.IsBegunFor(32, F("apch")));
}

// These sources are converted first, and the compressor is begun for the intermediate format,
// never for the source's own. The table pairs each source with the intermediate expected after one
// frame.
TEST(CompSequence, TenBitRGBAndSixteenBitSourcesGoThroughAnIntermediate) {
  const uint32_t w = 96, h = 64;
  struct Case {
    OSType source;
    uint32_t bytesPerPixel;
    OSType intermediate;
  } cases[] = {{F("R10k"), 4, F("v216")}, {F("n302"), 4, F("v216")}, {F("b64a"), 8, F("v210")},
               {F("RawA"), 4, F("2vuy")}};
  for (const Case& c : cases) {
    std::vector<uint8_t> src(size_t(w) * c.bytesPerPixel * h, 0x40);
    CFormatCompression comp;
    ASSERT_EQ(comp.CompressFrameBegin(c.source, F("apcs"), w, h, false), 0) << c.source;
    std::vector<uint8_t> out(size_t(comp.compressor.maxCompressedSize));
    ASSERT_EQ(comp.CompressFrame(src.data(), w, h, w * c.bytesPerPixel, out.data()), 0) << c.source;
    EXPECT_EQ(comp.intermediateType, c.intermediate);
    EXPECT_TRUE(comp.compressor.IsBegunFor(c.intermediate, F("apcs")));
    EXPECT_GT(comp.CompressedSize(), 0);
  }
}

// An unusable destination gives -902 from both calls. An unusable source gives -902 from the begin
// but -901 from the frame. The same object serves both halves, so the second begin must replace
// the formats left by the first.
TEST(CompSequence, DestinationsAndSourcesItCannotTake) {
  CFormatCompression comp;
  // Holds 32 rows of 128 bytes, and serves as source and destination at once because no frame is
  // expected to be made.
  std::vector<uint8_t> buf(4096);
  EXPECT_EQ(comp.CompressFrameBegin(F("2vuy"), F("v210"), 64, 32, false), -902);
  EXPECT_EQ(comp.CompressFrame(buf.data(), 64, 32, 128, buf.data()), -902);
  EXPECT_EQ(comp.CompressFrameBegin(F("yuvs"), F("apch"), 64, 32, false), -902);
  EXPECT_EQ(comp.CompressFrame(buf.data(), 64, 32, 128, buf.data()), -901);
}

TEST(CompSequence, ASequenceThatFailedToBeginMakesNoFrame) {
  QTCompSequence seq;
  // The 0xEE filler shows below that the refused frame left the first byte of the output alone.
  std::vector<uint8_t> src(64 * 4 * 32), dst(1 << 16, 0xEE);
  // No road from this pixel format into the compressor: priming fails.
  EXPECT_NE(seq.Begin(F("zzzz"), F("apcn"), 64, 32, false, true), 0);
  EXPECT_FALSE(seq.IsBegun());
  EXPECT_NE(seq.CompressFrame(src.data(), 256, dst.data(), nullptr), 0);
  EXPECT_EQ(seq.compressedSize, 0);
  EXPECT_EQ(dst[0], 0xEE);
  // End must be harmless on a sequence that never began, and a frame after it is still refused.
  seq.End();
  EXPECT_NE(seq.CompressFrame(src.data(), 256, dst.data(), nullptr), 0);
}

// An interlaced 720 x 486 frame is expected to give two fields with ordering 14, the other
// interlaced sizes ordering 9, and a progressive one a single field with ordering 0.
TEST(CompSequence, FieldInformationGivenToProResCompressors) {
  struct Case {
    uint32_t w, h;
    bool interlaced;
    uint8_t count, detail;
  } cases[] = {{720, 486, true, 2, 14}, {1920, 1080, true, 2, 9}, {720, 576, true, 2, 9}, {1280, 720, false, 1, 0}};
  for (const Case& c : cases) {
    QTCompSequence seq;
    ASSERT_EQ(seq.Begin(F("2vuy"), F("apco"), c.w, c.h, c.interlaced, false), 0);
    EXPECT_EQ(seq.fieldInfo.fieldCount, c.count) << c.w;
    EXPECT_EQ(seq.fieldInfo.fieldOrderings, c.detail) << c.w;
    // The value is kept for the life of the object.
    ASSERT_EQ(seq.Begin(F("2vuy"), F("apco"), c.w, c.h, !c.interlaced, false), 0);
    EXPECT_EQ(seq.fieldInfo.fieldCount, c.count) << c.w;
  }
}

// ColorDepth and the registered bits per pixel are separate figures: v210 has 24 and 20, r4fl 32
// and 128. A format without a depth of its own, such as v216, gives 0.
TEST(CompSequence, PixelFormatsAndDepths) {
  EXPECT_EQ(QTCompSequence::ColorDepth(F("2vuy")), 16);
  EXPECT_EQ(QTCompSequence::ColorDepth(F("v210")), 24);
  EXPECT_EQ(QTCompSequence::ColorDepth(F("r4fl")), 32);
  EXPECT_EQ(QTCompSequence::ColorDepth(F("v216")), 0);
  EXPECT_EQ(QTCompSequence::RegisterPixelFormat(F("r4fl")), 0);
  ICMPixelFormatInfo info{};
  ASSERT_EQ(ICMGetPixelFormatInfo(F("r4fl"), &info), noErr);
  EXPECT_EQ(info.bitsPerPixel[0], 128);
  // The level is a signed fixed-point number; the cast lets it be compared with a pattern of all
  // ones.
  EXPECT_EQ(uint32_t(info.defaultGammaLevel), 0xFFFFFFFFu);
  QTCompSequence::RegisterPixelFormat(F("v210"));
  ASSERT_EQ(ICMGetPixelFormatInfo(F("v210"), &info), noErr);
  EXPECT_EQ(info.bitsPerPixel[0], 20);
  // Relies on nothing in this process having registered 2vuy.
  EXPECT_NE(ICMGetPixelFormatInfo(F("2vuy"), &info), noErr);
}

TEST(DecompSequence, DescriptionsAndFailures) {
  // A quality of 0 is replaced by 512, as checked below, while the 256 given for the second
  // description is kept.
  ImageDescriptionHandle d = QTDecompSequence::CreateImageDescription(F("apcs"), 1920, 1080, 0);
  const ImageDescription* id = VyxImageDesc(d);
  EXPECT_EQ(id->idSize, 86);
  EXPECT_EQ(id->vendor, int32_t(F("appl")));
  EXPECT_EQ(id->version, 0);
  EXPECT_EQ(id->dataRefIndex, 1);
  EXPECT_EQ(id->spatialQuality, 512u);
  // The name is a Pascal string: its first byte is the length and the text starts at the second.
  // The zero length below means that yuvs gets no name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(id->name) + 1, id->name[0]), "Apple ProRes 422 (LT)");
  ImageDescriptionHandle y = QTDecompSequence::CreateImageDescription(F("yuvs"), 720, 486, 256);
  EXPECT_EQ(VyxImageDesc(y)->name[0], 0);
  EXPECT_EQ(VyxImageDesc(y)->vendor, int32_t(F("VyxV")));
  EXPECT_EQ(VyxImageDesc(y)->spatialQuality, 256u);
  // 72 dots an inch in 16.16 fixed point, 0x48 being 72.
  EXPECT_EQ(VyxImageDesc(y)->hRes, 0x480000);

  EXPECT_EQ(QTDecompSequence::GetComponentForSourceType(F("v210")), bestFidelityCodec);
  EXPECT_EQ(QTDecompSequence::GetComponentForSourceType(F("dvc ")), bestSpeedCodec);
  EXPECT_NE(QTDecompSequence::GetComponentForSourceType(F("apch")), bestSpeedCodec);

  std::vector<uint8_t> dst(3840 * 1080);
  QTDecompSequence dec;
  // A missing description and a missing destination buffer are both refused with -50, the system's
  // paramErr.
  EXPECT_EQ(dec.Begin(nullptr, nullptr, 0, F("2vuy"), dst.data(), 3840), -50);
  EXPECT_EQ(dec.Begin(d, nullptr, 0, F("2vuy"), nullptr, 3840), -50);
  ASSERT_EQ(dec.Begin(d, nullptr, 0, F("2vuy"), dst.data(), 3840), 0);
  // A frame without data fails with its own code, and no sequence may be left open after it.
  EXPECT_EQ(dec.DecompressFrame(nullptr, 10), -2008);
  EXPECT_EQ(dec.sequence, 0u);
  // The descriptions are handles owned by the caller, released once the sequence has finished with
  // them.
  DisposeHandle(d);
  DisposeHandle(y);
}

// The host editor's scaler, as a fake that records its call.
struct ScalerCall {
  int16_t selector = 0;
  uint8_t paramSize = 0;
  // Wide enough for a pointer, since two of the ten arguments are buffer addresses.
  intptr_t args[10] = {};
} g_call;

ComponentResult FakeScaler(ComponentParameters* p, Handle) {
  // Negative selectors are the Component Manager's own requests, such as open and close. They
  // succeed unrecorded, so g_call keeps the last real scaling call.
  if (p->what < 0) return noErr;
  g_call.selector = p->what;
  g_call.paramSize = p->paramSize;
  for (int k = 0; k < 10; ++k) g_call.args[k] = vyxqt::Arg<intptr_t>(p, k);
  return 0x00070000;  // only the low 16 bits are the error
}

// A 320 x 240 frame going to 720 x 486 is scaled to 480 rows placed from row 4, so rows 0 to 3 and
// 484 to 485 are left for the converter to fill with black.
TEST(StretchBlit, TheConverterHandsSmallFramesToTheScaler) {
  const Component c =
      VyxRegisterComponent({F("imdc"), F("2vuy"), F("KeyG"), 0, 0}, FakeScaler, "host scaler", "");
  ComponentInstance scaler = OpenComponent(c);
  ASSERT_NE(scaler, 0u);
  CFormatConverter conv;
  conv.SetSourceType(F("2vuy"));
  conv.SetDestinationType(F("2vuy"));
  conv.SetScalarComponent(scaler, F("2vuy"));
  conv.LoadTables();
  const std::vector<uint8_t> src = Grey2vuy(320, 240);
  std::vector<uint8_t> dst(1440 * 486, 0x33);
  // Zero although the fake returned 0x00070000: the converter must drop the high half.
  EXPECT_EQ(conv.CConvertFrame(src.data(), 320, 240, 640, dst.data(), 720, 486, 1440), 0);
  EXPECT_EQ(g_call.selector, 256);
  EXPECT_EQ(g_call.paramSize, 40);
  // Destination first, then source, each as address, format, height, width and stride.
  const intptr_t expected[10] = {intptr_t(dst.data() + 4 * 1440), intptr_t(F("2vuy")), 480, 720, 1440,
                                 intptr_t(src.data()),            intptr_t(F("2vuy")), 240, 320, 640};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(g_call.args[k], expected[k]) << k;
  // Black in 2vuy is chroma 0x80 and luma 0x10. Row 3 is the last above the picture and row 484,
  // which is 4 + 480, the first below it.
  EXPECT_EQ(dst[0], 0x80);
  EXPECT_EQ(dst[3 * 1440 + 1], 0x10);
  EXPECT_EQ(dst[484 * 1440 + 1], 0x10);
  EXPECT_EQ(dst[4 * 1440], 0x33);  // the scaler's rows are its own

  // Any other size goes to the scaler whole.
  EXPECT_EQ(conv.CConvertFrame(src.data(), 320, 240, 640, dst.data(), 700, 400, 1440), 0);
  EXPECT_EQ(g_call.args[2], 400);
  EXPECT_EQ(g_call.args[3], 700);
  CloseComponent(scaler);
}

}  // namespace
