/*
 * Runs the system ProRes module in both directions and checks its table of conversions, its error
 * codes, the headers of its frames and the sessions it makes. The fixture opens a codec before a
 * test and closes it afterwards; a test then fills a source image, may name the wanted layout in
 * field 4 of the target, and lets Do find the conversion from the two. Picture quality is judged
 * by signal-to-noise ratio, with ffmpeg on the other side as decoder, encoder or reference. The
 * session tests read a counter that outlives a codec, so they compare it with a value taken at
 * their start.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "codecpeer.h"
#include "streamscodecvt.h"
#include "vyxtestenv.h"

using namespace codectest;

namespace {

class CodecVtTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed Open ends SetUp and the test body does not run, but googletest still calls
    // TearDown, so Close must cope with a codec that did not open.
    ASSERT_EQ(codec.Open(), 0);
    dir = vyxtest::MakeTempFolder("vt");
  }
  void TearDown() override { codec.Close(); }

  // Compresses a packed picture; the coded bytes, or empty on failure.
  StreamsErr Encode(const Bytes& picture, const char* from, const char* to, int w, int h, Bytes* coded,
                    long long fieldOrder = 0, StreamsDataVideoImage* out = nullptr) {
    StreamsDataVideoImage source, target;
    Fill(source, picture, Code(from), w, h, PackedLineBytes(from, w));
    // The field order is set even when the caller leaves it out; it is then 0, which the header
    // test below expects as mode 0.
    source.SetType(11, fieldOrder);
    target.SetType(4, static_cast<long long>(Code(to)));
    StreamsErr r = codec.Do(source, target);
    // The coded bytes are handed over only on success. On failure *coded keeps what the caller had
    // in it, so the return value has to be checked first.
    if (r == 0) *coded = Contents(target);
    // The target is copied out whatever the result, which lets a caller look at its fields after a
    // failure too.
    if (out) *out = target;
    return r;
  }

  StreamsCodecVt codec;
  std::string dir;
};

TEST_F(CodecVtTest, PublishesEveryRowAtAnySizeAndAt1080) {
  StreamsDataCodecFeatures caps;
  ASSERT_EQ(codec.Query(caps), 0);
  // The rows run from 0 to 55. The samples below take both ends of the table and both sides of the
  // change from decoding (direction 2, up to row 31) to encoding (direction 1, from row 32).
  EXPECT_EQ(caps.QueryInt64(16), 56);
  const Entry entries[] = {
      {0, "ap4h", "R10k", "Apple ProRes 4444", 0, 0, -1, 2},
      {1, "ap4h", "R10k", "Apple ProRes 4444", 1920, 1080, -1, 2},
      {9, "apch", "v210", "Apple ProRes 422 (HQ)", 1920, 1080, -1, 2},
      {31, "apco", "BGRA", "Apple ProRes 422 (Proxy)", 1920, 1080, -1, 2},
      {32, "R10k", "ap4h", "Apple ProRes 4444", 0, 0, -1, 1},
      {44, "v210", "apcn", "Apple ProRes 422", 0, 0, -1, 1},
      {55, "2vuy", "apco", "Apple ProRes 422 (Proxy)", 1920, 1080, -1, 1},
  };
  for (const Entry& e : entries) ExpectEntry(caps, e, "Apple Vt");
}

// Our frames decode in ffmpeg close to the picture they were made from.
TEST_F(CodecVtTest, FramesWeEncodeDecodeInFfmpeg) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const char *from, *to;
    double floor;
  } cases[] = {
      {"v210", "apch", 40}, {"2vuy", "apcn", 38}, {"v210", "apcs", 35}, {"2vuy", "apco", 30},
      {"BGRA", "ap4h", 36}, {"R10k", "ap4h", 40}, {"v210", "ap4h", 40},
  };
  const int w = 1280, h = 720;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const Bytes picture = MakePicture(c.from, w, h, dir);
    ASSERT_FALSE(picture.empty());
    Bytes coded;
    StreamsDataVideoImage target;
    ASSERT_EQ(Encode(picture, c.from, c.to, w, h, &coded, 0, &target), 0);
    EXPECT_EQ(target.QueryInt64(4), Code(c.to));
    // Field 5 holds the bytes of a row, and a coded frame has no rows, so it must be 0 here.
    EXPECT_EQ(target.QueryInt64(5), 0);
    EXPECT_EQ(target.QueryInt64(15), 116);
    // A ProRes frame: its size, then 'icpf'.
    ASSERT_GT(coded.size(), 8u);
    EXPECT_EQ(std::string(coded.begin() + 4, coded.begin() + 8), "icpf");
    std::string log;
    // The frame is decoded back into the layout it was made from, so that the ratio compares like
    // with like and the loss measured is that of the coding.
    const Bytes back = FfmpegDecode(coded, "prores", c.from, w, h, dir, &log);
    ASSERT_FALSE(back.empty()) << log;
    EXPECT_GT(Psnr(c.from, w, h, picture, 0, back, 0), c.floor);
  }
}

// ffmpeg's frames decode in ours as ffmpeg itself decodes them.
TEST_F(CodecVtTest, FramesFfmpegEncodesDecodeInOurs) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const char* codec;
    const char* encoder;
    const char* target;    // "" asks for the first row of the codec
    const char* expected;  // the layout that comes back
  } cases[] = {
      {"apch", "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le", "v210", "v210"},
      {"apcn", "-c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le", "2vuy", "2vuy"},
      {"apco", "-c:v prores_ks -profile:v 0 -pix_fmt yuv422p10le", "BGRA", "BGRA"},
      {"ap4h", "-c:v prores_ks -profile:v 4 -pix_fmt yuv444p10le", "R10k", "R10k"},
      {"ap4h", "-c:v prores_ks -profile:v 4 -pix_fmt yuv444p10le", "", "R10k"},
      {"apcs", "-c:v prores_ks -profile:v 1 -pix_fmt yuv422p10le", "", "v210"},
  };
  const int w = 1280, h = 720;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " -> " + c.target);
    std::string log;
    const Bytes picture = MakePicture("v210", w, h, dir);
    const Bytes coded = FfmpegEncode(picture, "v210", w, h, c.encoder, dir, &log);
    ASSERT_FALSE(coded.empty()) << log;
    // ffmpeg decodes the same coded frame into the layout expected of us. Both sides start from
    // identical bytes, so the loss made by the encoder drops out of the comparison, and the limit
    // of 45 can be higher than the floors of the encoding test.
    const Bytes reference = FfmpegDecode(coded, "prores", c.expected, w, h, dir, &log);
    ASSERT_FALSE(reference.empty()) << log;

    StreamsDataVideoImage source, target;
    Fill(source, coded, Code(c.codec), w, h, 0);
    // When the case names no target, field 4 stays unset and the codec chooses the layout itself;
    // the case's expected layout then says which one it has to be.
    if (*c.target) target.SetType(4, static_cast<long long>(Code(c.target)));
    ASSERT_EQ(codec.Do(source, target), 0);
    EXPECT_EQ(target.QueryInt64(4), Code(c.expected));
    EXPECT_EQ(target.QueryInt64(1), w);
    // The codec may pad its rows, so their length is read from the target and passed on to the
    // comparison. It may be longer than a packed row but not shorter.
    const size_t rowBytes = static_cast<size_t>(target.QueryInt64(5));
    EXPECT_GE(rowBytes, PackedLineBytes(c.expected, w));
    EXPECT_GT(Psnr(c.expected, w, h, reference, 0, Contents(target), rowBytes), 45);
  }
}

TEST_F(CodecVtTest, ConversionsOutsideTheTableAreNotHandled) {
  // 4096 bytes are exactly the 32 rows of 128 bytes that the sources below declare, so the size of
  // the buffer gives no reason for a refusal.
  Bytes frame(4096, 0x11);
  struct Case {
    const char *from, *to;
  } cases[] = {{"apch", "R10k"}, {"apcn", "ARGB"}, {"BGRA", "apcn"}, {"R10k", "apch"}, {"2vuy", "AVdn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    StreamsDataVideoImage source, target;
    Fill(source, frame, Code(c.from), 32, 32, 128);
    target.SetType(4, static_cast<long long>(Code(c.to)));
    // The copy shows that a refused conversion leaves the target as it was, with the requested
    // layout still in it.
    StreamsDataVideoImage before = target;
    EXPECT_EQ(codec.Do(source, target), 3);
    EXPECT_TRUE(target == before);
  }
  // Decompress is also called directly, with a source that names a codec but has been given no
  // frame; it has to answer 3 as well.
  StreamsDataVideoImage empty, target;
  empty.SetType(4, static_cast<long long>(Code("apch")));
  EXPECT_EQ(codec.Decompress(&empty, &target), 3);
}

// A source whose buffer is smaller than its rows say is refused, not read past.
TEST_F(CodecVtTest, ShortSourceIsRefused) {
  StreamsDataVideoImage source, target;
  // The buffer holds 100 rows, 256000 bytes, while 720 rows of 2560 bytes would take 1843200. The
  // conversion itself is one the module offers, so the size is what gets it refused.
  Fill(source, Bytes(1280 * 2 * 100, 0x80), Code("2vuy"), 1280, 720, 2560);
  target.SetType(4, static_cast<long long>(Code("apch")));
  EXPECT_EQ(codec.Do(source, target), 3);
}

// A frame the decoder rejects reports failure instead of an untouched target.
TEST_F(CodecVtTest, UndecodableFrameFails) {
  StreamsDataVideoImage source, target;
  Bytes junk(5000);
  // The pattern is the same in every run, and its bytes 4 to 7 are 28, 35, 42 and 49, which is not
  // the 'icpf' tag of a ProRes frame.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 7);
  Fill(source, junk, Code("apch"), 64, 64, 0);
  // The result is 1 and not 3: the conversion is accepted, and it is the decoding that fails.
  EXPECT_EQ(codec.Do(source, target), 1);
}

// Field order reaches the frame header's interlace mode (1 top field first, 2 bottom first).
TEST_F(CodecVtTest, FieldOrderSetsTheFrameInterlaceMode) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const Bytes picture = MakePicture("2vuy", 1920, 1080, dir);
  struct Case {
    long long fieldOrder;
    int mode;
  } cases[] = {{2, 1}, {1, 2}, {0, 0}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldOrder);
    Bytes coded;
    ASSERT_EQ(Encode(picture, "2vuy", "apcn", 1920, 1080, &coded, c.fieldOrder), 0);
    ASSERT_GT(coded.size(), 20u);
    // Byte 20 is the thirteenth of the frame header, after the 8 bytes of size and tag, and its
    // bits 2 and 3 hold the mode. For example 0x84 shifted right by 2 is 0x21, whose low two bits
    // give 1.
    EXPECT_EQ((coded[20] >> 2) & 3, c.mode);
  }
}

// The picture's time base names the frame rate in the frame header (24000/1001
// fps is code 1, 25 fps 3, 50 fps 6, 60000/1001 7).
TEST_F(CodecVtTest, TheTimeBaseNamesTheFrameRate) {
  // A flat picture is enough, as nothing but the frame header is looked at.
  const Bytes picture(size_t(1280) * 2 * 720, 0x80);
  struct Case {
    int64_t scale, duration;
    int code;
  } cases[] = {{24000, 1001, 1}, {25, 1, 3}, {50, 1, 6}, {60000, 1001, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StreamsDataVideoImage source, target;
    Fill(source, picture, Code("2vuy"), 1280, 720, PackedLineBytes("2vuy", 1280));
    source.SetType(9, VyxTimeBase(c.scale, c.duration));
    target.SetType(4, static_cast<long long>(Code("apch")));
    ASSERT_EQ(codec.Do(source, target), 0);
    const Bytes coded = Contents(target);
    ASSERT_GT(coded.size(), 21u);
    // The frame rate code is the low half of byte 21; the mask drops the aspect ratio kept in the
    // high half.
    EXPECT_EQ(coded[21] & 15, c.code);
  }
}

TEST_F(CodecVtTest, TwoThreadsShareTwoSessionsWithoutMakingMore) {
  const Bytes picture(640 * 2 * 360, 0x80);
  const long before = VyxVTSessionsCreated();
  // Both threads add to this count, so it is atomic, and it is checked after they have ended
  // instead of inside them.
  std::atomic<int> failures{0};
  auto work = [&] {
    for (int i = 0; i < 4; ++i) {
      StreamsDataVideoImage source, target;
      Fill(source, picture, Code("2vuy"), 640, 360, 1280);
      // Field 24 asks for two sessions. Eight frames in all then go through them, and the counter
      // may rise by 2 only.
      source.SetType(24, 2LL);
      target.SetType(4, static_cast<long long>(Code("apco")));
      if (codec.Do(source, target) != 0) ++failures;
    }
  };
  std::thread a(work), b(work);
  // Both threads must be done before the queue is counted, since a session still coding a frame
  // would not be lying idle in it.
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(VyxVTSessionsCreated() - before, 2);
  EXPECT_EQ(codec.QueuedEncodeSessions(), 2u);
}

TEST_F(CodecVtTest, DecodeSessionsFollowTheFrameSize) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  std::string log;
  const Bytes small = FfmpegEncode(MakePicture("2vuy", 320, 240, dir), "2vuy", 320, 240,
                                   "-c:v prores_ks -profile:v 0", dir, &log);
  const Bytes large = FfmpegEncode(MakePicture("2vuy", 640, 480, dir), "2vuy", 640, 480,
                                   "-c:v prores_ks -profile:v 0", dir, &log);
  ASSERT_FALSE(small.empty() || large.empty()) << log;
  auto decode = [&](const Bytes& frame, int w, int h, long long sessions) {
    StreamsDataVideoImage source, target;
    Fill(source, frame, Code("apco"), w, h, 0);
    source.SetType(24, sessions);
    target.SetType(4, static_cast<long long>(Code("2vuy")));
    return codec.Do(source, target);
  };
  // A batch of two: one in use and one idle, then both idle.
  long start = VyxVTSessionsCreated();
  ASSERT_EQ(decode(small, 320, 240, 2), 0);
  EXPECT_EQ(VyxVTSessionsCreated() - start, 2);
  EXPECT_EQ(codec.QueuedDecodeSessions(), 2u);
  // An opened codec starts at generation 1, so making the first batch has moved it to 2.
  EXPECT_EQ(codec.DecodeGeneration(), 2u);
  ASSERT_EQ(decode(small, 320, 240, 2), 0);
  EXPECT_EQ(VyxVTSessionsCreated() - start, 2);
  // A new size starts the next generation and lets the old batch go.
  ASSERT_EQ(decode(large, 640, 480, 2), 0);
  // Two sessions for the small size and two for the large make 4 in total, yet just two are
  // queued: the small ones have left the queue.
  EXPECT_EQ(VyxVTSessionsCreated() - start, 4);
  EXPECT_EQ(codec.DecodeGeneration(), 3u);
  EXPECT_EQ(codec.QueuedDecodeSessions(), 2u);

  // One caller keeps one session and replaces it when the size changes.
  codec.Close();
  ASSERT_EQ(codec.Open(), 0);
  EXPECT_EQ(codec.DecodeGeneration(), 1u);
  // The counter goes on across Close and Open, so a new starting value is needed, while the
  // generation is back at 1.
  start = VyxVTSessionsCreated();
  ASSERT_EQ(decode(small, 320, 240, 0), 0);
  ASSERT_EQ(decode(small, 320, 240, 0), 0);
  EXPECT_EQ(VyxVTSessionsCreated() - start, 1);
  ASSERT_EQ(decode(large, 640, 480, 0), 0);
  EXPECT_EQ(VyxVTSessionsCreated() - start, 2);
  // Two sessions have been made by now but one is queued, and the generation has not moved: this
  // path swaps its session without starting a new batch.
  EXPECT_EQ(codec.QueuedDecodeSessions(), 1u);
  EXPECT_EQ(codec.DecodeGeneration(), 1u);
}

}  // namespace
