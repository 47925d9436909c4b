/*
 * Tests the CineForm codec, which loads separate encoder and decoder libraries from a machine-wide
 * folder. The fixture copies both libraries there before opening the codec, since Open looks for
 * them in that place. Frames then cross between this codec and ffmpeg in both directions, and
 * damaged or unsupported input must be refused. The last tests cover the library binders: modules
 * share them until the last one closes, and each serves one direction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codecpeer.h"
#include "dynlibcineform.h"
#include "streamscodeccineform.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"

using namespace codectest;

namespace {

// The libraries where the module looks for them: the machine-wide CineForm folder.
void InstallLibraries() {
  const std::string folder = vyxplatform::MapFolder("/Library/Application Support/CineForm/Libs");
  ASSERT_TRUE(vyxplatform::MakeFolders(folder, 0755));
  ASSERT_TRUE(WriteFile(folder + "/libCFHDEncoder.so", ReadFile(VYX_CFHD_ENCODER_PATH)));
  ASSERT_TRUE(WriteFile(folder + "/libCFHDDecoder.so", ReadFile(VYX_CFHD_DECODER_PATH)));
}

class CodecCineformTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallLibraries();
    ASSERT_EQ(codec.Open(), 0);
    dir = vyxtest::MakeTempFolder("cfhd");
  }
  void TearDown() override { codec.Close(); }
  StreamsCodecCineform codec;
  std::string dir;
};

TEST_F(CodecCineformTest, OffersTheDecoderThenTheEncoder) {
  StreamsDataCodecFeatures caps;
  codec.Query(caps);
  ASSERT_EQ(caps.QueryInt64(16), 2);
  // Size 0 x 0 and field order -1 leave the rows open to any format, so one encoder row serves the
  // three sizes and field orders encoded in the next test.
  const Entry entries[] = {{0, "CFHD", "2vuy", "Cineform Decoder", 0, 0, -1, 2},
                           {1, "2vuy", "CFHD", "Cineform Encoder", 0, 0, -1, 1}};
  for (const Entry& e : entries) ExpectEntry(caps, e, "cineform");
}

TEST_F(CodecCineformTest, FramesWeEncodeDecodeInFfmpeg) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    int w, h;
    long long field;
  } cases[] = {{1920, 1080, 2}, {720, 576, 0}, {720, 480, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Bytes picture = MakePicture("2vuy", c.w, c.h, dir);
    // The target has no code; 2vuy leads to a single encoder row, so the module chooses CFHD
    // itself.
    StreamsDataVideoImage source, target;
    Fill(source, picture, Code("2vuy"), c.w, c.h, PackedLineBytes("2vuy", c.w));
    source.SetType(11, c.field);
    ASSERT_EQ(codec.Do(source, target), 0);
    EXPECT_EQ(target.QueryInt64(5), 0);
    ASSERT_EQ(target.QueryInt64(15), 116);
    const uint8_t* extra = static_cast<const uint8_t*>(target.QueryPointer(16));
    uint32_t vendor;
    std::memcpy(&vendor, extra + 20, 4);
    EXPECT_EQ(vendor, Code("cine"));
    // The byte at 50 is the name's length, here 20, and the text follows without a terminator. The
    // last four of the 116 bytes, from 112, are zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(extra) + 51, extra[50]), "GoPro-CineForm Codec");
    EXPECT_EQ(std::memcmp(extra + 112, "\0\0\0\0", 4), 0);
    std::string log;
    const Bytes back = FfmpegDecode(Contents(target), "cfhd", "2vuy", c.w, c.h, dir, &log);
    ASSERT_FALSE(back.empty()) << log;
    EXPECT_GT(Psnr("2vuy", c.w, c.h, picture, 0, back, 0), 35);
  }
}

TEST_F(CodecCineformTest, FramesFfmpegEncodesDecodeInOurs) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  std::string log;
  const int w = 1920, h = 1080;
  const Bytes coded = FfmpegEncode(MakePicture("2vuy", w, h, dir), "2vuy", w, h, "-c:v cfhd", dir, &log);
  ASSERT_FALSE(coded.empty()) << log;
  const Bytes reference = FfmpegDecode(coded, "cfhd", "2vuy", w, h, dir, &log);
  StreamsDataVideoImage source, target;
  Fill(source, coded, Code("CFHD"), w, h, 0);
  // An arbitrary value that decoding must carry from source to target.
  source.SetType(6, 42LL);
  ASSERT_EQ(codec.Do(source, target), 0);
  EXPECT_EQ(target.QueryInt64(4), Code("2vuy"));
  EXPECT_EQ(target.QueryInt64(5), 3840);
  // Row bytes times height: 1920 * 2 = 3840, and 3840 * 1080 = 4147200.
  EXPECT_EQ(target.QueryInt64(10), 4147200);
  EXPECT_EQ(target.QueryInt64(7), 0);
  EXPECT_EQ(target.QueryInt64(6), 42);
  EXPECT_GT(Psnr("2vuy", w, h, reference, 0, Contents(target), 3840), 45);
}

TEST_F(CodecCineformTest, RefusedInputs) {
  StreamsDataVideoImage v210, target;
  // This buffer is complete (1920 pixels of v210 take 5120 bytes), so the layout alone causes the
  // refusal. The next two sources use 2vuy and fail for other reasons: row bytes of 0, then 8 rows
  // of data where 16 are claimed.
  Fill(v210, Bytes(5120 * 16, 0), Code("v210"), 1920, 16, 5120);
  EXPECT_EQ(codec.Compress(&v210, &target), 3);
  StreamsDataVideoImage noRows;
  Fill(noRows, Bytes(3840 * 16, 0), Code("2vuy"), 1920, 16, 0);
  EXPECT_EQ(codec.Compress(&noRows, &target), 3);
  StreamsDataVideoImage shortSource;
  Fill(shortSource, Bytes(3840 * 8, 0), Code("2vuy"), 1920, 16, 3840);
  EXPECT_EQ(codec.Compress(&shortSource, &target), 3);
  StreamsDataVideoImage junk, out;
  Fill(junk, Bytes(4000, 0x33), Code("CFHD"), 1920, 1080, 0);
  // Bytes the decoder rejects give 12, not the 3 of the refusals above.
  EXPECT_EQ(codec.Do(junk, out), 12);
}

TEST_F(CodecCineformTest, BindersStayUntilTheLastModuleCloses) {
  StreamsCodecCineform second;
  ASSERT_EQ(second.Open(), 0);
  DynlibCineform* decoder = StreamsCodecCineform::DecoderBinder();
  ASSERT_NE(decoder, nullptr);
  // The second module still holds the binders, so the same pointer must remain. TearDown closes
  // this codec once more after both are gone, so Close has to accept a repeated call.
  codec.Close();
  EXPECT_EQ(StreamsCodecCineform::DecoderBinder(), decoder);
  EXPECT_NE(StreamsCodecCineform::EncoderBinder(), nullptr);
  second.Close();
  EXPECT_EQ(StreamsCodecCineform::DecoderBinder(), nullptr);
  EXPECT_EQ(StreamsCodecCineform::EncoderBinder(), nullptr);
}

TEST(CineformBinder, CallsOfTheOtherDirectionAnswerFalse) {
  InstallLibraries();
  DynlibCineform encoder, decoder;
  ASSERT_TRUE(encoder.Open(kCineformEncoder64));
  ASSERT_TRUE(decoder.Open(kCineformDecoder64));
  // Far too small for a real frame: each call must answer false before it touches the buffer.
  char sample[16] = {};
  int w = 0, h = 0;
  CFHD_PixelFormat f = 0;
  EXPECT_FALSE(encoder.PrepareToDecode(16, 16, Code("2vuy"), 1, 0, sample, sizeof sample, &w, &h, &f));
  EXPECT_FALSE(encoder.DecodeSample(sample, sizeof sample, sample, 32));
  EXPECT_FALSE(decoder.PrepareToEncode(16, 16, Code("2vuy"), 0, 0, 3));
  EXPECT_FALSE(decoder.EncodeSample(sample, 32));
  EXPECT_FALSE(encoder.QueryIsStereo3D());
  // 4 is a type Open does not know; it answers false even though this binder already has a library
  // open.
  EXPECT_FALSE(encoder.Open(static_cast<CineformPluginType>(4)));
}

}  // namespace
