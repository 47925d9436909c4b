/*
 * Tests the DV codec, which converts 2vuy pictures to and from the DV25, DVCPRO50 and DVCPRO HD
 * formats. The target code together with the picture size selects an encode row, and each row
 * yields frames of one fixed size. Coded frames are checked with ffmpeg in both directions, and
 * requests without a matching row, short sources and broken frames must answer 3. ffmpeg
 * comparisons are skipped where it is not installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codecpeer.h"
#include "streamscodecmainconcept.h"
#include "vyxtestenv.h"

using namespace codectest;

namespace {

class CodecDvTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(codec.Open(), 0) << "the DV frameworks were not found beside the test";
    dir = vyxtest::MakeTempFolder("dv");
  }
  void TearDown() override { codec.Close(); }
  StreamsCodecMainConcept codec;
  std::string dir;
};

TEST_F(CodecDvTest, PublishesDecodeRowsThenEncodeRows) {
  StreamsDataCodecFeatures caps;
  codec.Query(caps);
  // 15 decode rows, 0 to 14, come before 8 encode rows, 15 to 22. The NTSC rows list 486 lines,
  // yet the tests below encode 480-line pictures through them.
  ASSERT_EQ(caps.QueryInt64(16), 23);
  const Entry entries[] = {
      {0, "dvc ", "2vuy", "MC DV25 NTSC", 720, 486, 1, 2},
      {8, "dvh5", "2vuy", "MC DVCPRO HD 1080i50", 1440, 1080, 2, 2},
      {14, "dvhp", "2vuy", "MC DVCPRO HD 720p60", 960, 720, 2, 2},
      {15, "2vuy", "dvc ", "MC DV25 NTSC", 720, 486, 1, 1},
      {22, "2vuy", "dvhp", "MC DVCPRO HD 720p60", 960, 720, 2, 1},
  };
  for (const Entry& e : entries) ExpectEntry(caps, e, "mainconcept");
}

// Each DV flavour codes to the frame size of its profile, which ffmpeg
// reads back as a DV stream.
TEST_F(CodecDvTest, FramesWeEncodeOpenInFfmpeg) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const char* target;
    int w, h;
    // DV frames have a constant size whatever the picture holds, so equality can be tested. NTSC
    // DV25 has 10 sequences of 150 blocks of 80 bytes, 120000 in all; PAL has 12, which gives
    // 144000.
    size_t frameBytes;  // the DV frame size of the profile
    const char* name;
    // DV25 keeps less colour detail than the 4:2:2 source, so its limit is 24 where the other
    // formats must exceed 30.
    double floor;
  } cases[] = {
      {"dvc ", 720, 480, 120000, "MC DV25 NTSC", 24},
      {"dvcp", 720, 576, 144000, "MC DV25 PAL", 24},
      {"dv5n", 720, 480, 240000, "MC DVCPRO50 NTSC", 30},
      {"dvh5", 1440, 1080, 576000, "MC DVCPRO HD 1080i50", 30},
      {"dvh6", 1280, 1080, 480000, "MC DVCPRO HD 1080i60", 30},
      {"dvhq", 960, 720, 288000, "MC DVCPRO HD 720p50", 30},
      {"dvhp", 960, 720, 240000, "MC DVCPRO HD 720p60", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes picture = MakePicture("2vuy", c.w, c.h, dir);
    StreamsDataVideoImage source, target;
    Fill(source, picture, Code("2vuy"), c.w, c.h, PackedLineBytes("2vuy", c.w));
    // The code has to be set before Do, as several rows start from 2vuy and differ in their
    // target.
    target.SetType(4, static_cast<long long>(Code(c.target)));
    ASSERT_EQ(codec.Do(source, target), 0);
    EXPECT_EQ(target.QueryInt64(5), 0);
    const Bytes frame = Contents(target);
    EXPECT_EQ(frame.size(), c.frameBytes);
    ASSERT_EQ(target.QueryInt64(15), 116);
    const uint8_t* extra = static_cast<const uint8_t*>(target.QueryPointer(16));
    uint32_t vendor;
    std::memcpy(&vendor, extra + 20, 4);
    EXPECT_EQ(vendor, Code("appl"));
    // The name in the extra data is the row's own, with its length at 50 and its text from 51, so
    // it also shows which row was chosen.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(extra) + 51, extra[50]), c.name);
    const std::string path = dir + "/frame.dv";
    ASSERT_TRUE(WriteFile(path, frame));
    EXPECT_EQ(ProbeCodec(path), "dvvideo");
    std::string log;
    const Bytes back = FfmpegDecode(frame, "dvvideo", "2vuy", c.w, c.h, dir, &log);
    ASSERT_FALSE(back.empty()) << log;
    EXPECT_GT(Psnr("2vuy", c.w, c.h, picture, 0, back, 0), c.floor);
  }
}

TEST_F(CodecDvTest, FramesFfmpegEncodesDecodeInOurs) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const char* code;
    int w, h;
    // Frame rate and pixel format are forced because ffmpeg's DV encoder chooses its profile from
    // them and the picture size.
    const char* encoder;
  } cases[] = {
      {"dvc ", 720, 480, "-r 30000/1001 -pix_fmt yuv411p -c:v dvvideo"},
      {"dv5p", 720, 576, "-r 25 -pix_fmt yuv422p -c:v dvvideo"},
      {"dvh6", 1280, 1080, "-r 30000/1001 -pix_fmt yuv422p -c:v dvvideo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::string log;
    const Bytes coded = FfmpegEncode(MakePicture("2vuy", c.w, c.h, dir), "2vuy", c.w, c.h, c.encoder, dir, &log);
    ASSERT_FALSE(coded.empty()) << log;
    const Bytes reference = FfmpegDecode(coded, "dvvideo", "2vuy", c.w, c.h, dir, &log);
    StreamsDataVideoImage source, target;
    Fill(source, coded, Code(c.code), c.w, c.h, 0);
    ASSERT_EQ(codec.Decompress(&source, &target), 0);
    EXPECT_EQ(target.QueryInt64(5), c.w * 2);
    EXPECT_EQ(target.QueryInt64(10), c.w * 2 * c.h);
    // The source is given no field order, and the decoded picture still reports 1, for the HD case
    // as well.
    EXPECT_EQ(target.QueryInt64(11), 1);
    EXPECT_GT(Psnr("2vuy", c.w, c.h, reference, 0, Contents(target), c.w * 2), 45);
  }
}

TEST_F(CodecDvTest, EncodeNeedsItsRow) {
  // Sized for the largest case; each source below is cut to exactly its own width and height, so a
  // 3 comes from the lookup and not from missing bytes.
  const Bytes picture(1440 * 2 * 1080, 0x80);
  struct Case {
    const char* target;
    int w, h;
    StreamsErr result;
  } cases[] = {{"dvh5", 1440, 1080, 0}, {"dvh6", 1440, 1080, 3}, {"dvc ", 720, 576, 3}, {"dvsd", 720, 480, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    StreamsDataVideoImage source, target;
    Fill(source, Bytes(picture.begin(), picture.begin() + c.w * 2 * c.h), Code("2vuy"), c.w, c.h, c.w * 2);
    target.SetType(4, static_cast<long long>(Code(c.target)));
    EXPECT_EQ(codec.Do(source, target), c.result);
  }
  StreamsDataVideoImage shortSource, target;
  // Ten rows of data for a claimed 1080. The same code and size succeeded above, so the missing
  // bytes alone cause the refusal.
  Fill(shortSource, Bytes(1440 * 2 * 10, 0x80), Code("2vuy"), 1440, 1080, 2880);
  target.SetType(4, static_cast<long long>(Code("dvh5")));
  EXPECT_EQ(codec.Do(shortSource, target), 3);
}

TEST_F(CodecDvTest, UndecodableFrameFails) {
  StreamsDataVideoImage source, target;
  // 120000 bytes is the right size for this format, so the content is what fails.
  Fill(source, Bytes(120000, 0xFF), Code("dvc "), 720, 480, 0);
  EXPECT_EQ(codec.Decompress(&source, &target), 3);
  // The target was set up before the frameworks refused.
  EXPECT_EQ(target.QueryInt64(10), 691200);
  // 720 * 2 = 1440 bytes per row, times 480 rows makes the 691200 above. A target that looks
  // complete is thus no sign of success; the status decides.
  EXPECT_EQ(target.QueryInt64(5), 1440);
}

}  // namespace
