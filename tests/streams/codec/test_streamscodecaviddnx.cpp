/*
 * Exercises the DNxHD and DNxHR codec at two levels. The codec tests fill a source image, usually
 * name a target code, and let the module pick the row that fixes the compression ID and extra
 * data; ffmpeg, byte offsets or a status of 3 for refusal and failure then judge the result. The
 * binder tests go one level lower and hand a compression ID straight to the library wrapper. Image
 * properties go by number: 4 is the pixel code, 5 the row bytes, 11 the field order, 15 and 16 the
 * size and address of the extra data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codecpeer.h"
#include "dynlibdnxhd.h"
#include "streamscodecaviddnx.h"
#include "vyxtestenv.h"

using namespace codectest;

namespace {

// Reads four bytes, highest first: 00 00 04 DA gives 1242. The top byte is widened before its
// shift because a promoted int would overflow from 0x80 up. There is no bounds check, so callers
// assert the size first.
uint32_t Be32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | static_cast<uint32_t>(b[at + 3]);
}

// Copies the extra data out, so the result outlives the image. An image without any gives an empty
// vector, which the size assertion in the caller then reports.
Bytes Extra(StreamsDataVideoImage& image) {
  const uint8_t* p = static_cast<const uint8_t*>(image.QueryPointer(16));
  return p ? Bytes(p, p + image.QueryInt64(15)) : Bytes();
}

class CodecDnxTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(codec.Open(), 0) << "the DNxHD library was not found beside the test";
    dir = vyxtest::MakeTempFolder("dnx");
  }
  void TearDown() override { codec.Close(); }

  // The target gets its code before Do runs, because that code selects the flavour. It is passed
  // by reference so that a test can also inspect what a failed call left in it.
  StreamsErr Encode(const Bytes& picture, const char* from, int w, int h, long long field, const char* to,
                    StreamsDataVideoImage& target, StreamsRect aspect = StreamsRect(0, 0, 1, 1)) {
    StreamsDataVideoImage source;
    Fill(source, picture, Code(from), w, h, PackedLineBytes(from, w));
    source.SetType(11, field);
    source.SetType(17, aspect);
    target.SetType(4, static_cast<long long>(Code(to)));
    return codec.Do(source, target);
  }

  StreamsCodecAvidDnx codec;
  std::string dir;
};

TEST_F(CodecDnxTest, FakeAndRealCodes) {
  // The two functions differ at the edges. "FKN0" and "FKH:" (':' follows '9' in ASCII) are not
  // fake codes, and like "v210" they still map to AVdn, the answer for anything not recognised as
  // DNxHR.
  struct Case {
    const char* code;
    bool fake;
    const char* real;
  } cases[] = {{"FKN1", true, "AVdn"}, {"FKN9", true, "AVdn"}, {"FKN0", false, "AVdn"}, {"FKH:", false, "AVdn"},
               {"FKH1", true, "AVdh"}, {"FKH4", true, "AVdh"}, {"FKN6", true, "AVdn"}, {"AVdh", false, "AVdh"},
               {"AVdn", false, "AVdn"}, {"v210", false, "AVdn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(StreamsCodecAvidDnx::IsFakeFourccUsedForDNX(Code(c.code)), c.fake);
    EXPECT_EQ(GetRealFourccFromFake(Code(c.code)), Code(c.real));
  }
}

TEST_F(CodecDnxTest, PublishesEveryRow) {
  StreamsDataCodecFeatures caps;
  ASSERT_EQ(codec.Query(caps), 0);
  // 61 rows means indexes 0 to 60. The samples below include both sides of the change from
  // decoding at row 16 to encoding at row 17, so an inserted or moved row shifts them and fails
  // the test.
  EXPECT_EQ(caps.QueryInt64(16), 61);
  StreamsPath family;
  caps.QueryType(17, family, 0);
  EXPECT_EQ(family, StreamsPath("AVID DNX Codec found"));
  const Entry entries[] = {
      {0, "AVdn", "v210", "AVID DNxHD", 1920, 1080, 2, 2},
      {16, "AVdh", "ARGB", "AVID DNxHR", 4096, 2160, 0, 2},
      {17, "v210", "AVdn", "AVID DNxHD 220X", 1920, 1080, 2, 1},
      {32, "v210", "FKN3", "AVID DNxHD  36", 1920, 1080, 0, 1},
      {60, "ARGB", "FKH4", "AVID DNxHR 444", 4096, 2160, 0, 1},
  };
  for (const Entry& e : entries) ExpectEntry(caps, e, "Avid DNX");
}

// Each flavour codes with the compression ID of its row, which the frame
// header and the 'ARES' atom both carry, and decodes in ffmpeg.
TEST_F(CodecDnxTest, EncodesTheRowsCompressionId) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const char* from;
    int w, h;
    long long field;
    const char* to;
    uint32_t id;
    const char* real;
    // Lines are counted per field: 1080 interlaced lines are stored as 540 with fields 2,
    // progressive ones as 1080 with fields 1. The last value, floor, is the PSNR the round trip
    // through ffmpeg must exceed.
    uint32_t lines, fields, format, aprg;
    double floor;
  } cases[] = {
      {"v210", 1920, 1080, 2, "FKN2", 1242, "AVdn", 540, 2, 4, 2, 34},
      {"v210", 1920, 1080, 0, "AVdn", 1235, "AVdn", 1080, 1, 5, 1, 40},
      {"2vuy", 1280, 720, 0, "FKN1", 1251, "AVdn", 720, 1, 6, 1, 36},
      {"2vuy", 1920, 1080, 0, "FKN3", 1253, "AVdn", 1080, 1, 5, 1, 24},
      {"2vuy", 1920, 1080, 2, "AVdn", 1241, "AVdn", 540, 2, 4, 2, 34},
      {"ARGB", 1280, 720, 0, "FKN5", 1270, "AVdn", 720, 1, 6, 1, 30},
      {"v210", 3840, 2160, 0, "FKH3", 1274, "AVdh", 2160, 1, 0, 1, 24},
      {"2vuy", 2048, 1080, 0, "FKH2", 1273, "AVdh", 1080, 1, 5, 1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.w) + " -> " + c.to);
    const Bytes picture = MakePicture(c.from, c.w, c.h, dir);
    ASSERT_FALSE(picture.empty());
    StreamsDataVideoImage target;
    ASSERT_EQ(Encode(picture, c.from, c.w, c.h, c.field, c.to, target), 0);
    // A fake code such as FKN2 only selects the row; the finished image must carry the real one,
    // AVdn or AVdh.
    EXPECT_EQ(target.QueryInt64(4), Code(c.real));
    EXPECT_EQ(target.QueryInt64(5), 0);
    const Bytes frame = Contents(target);
    // The ID occupies bytes 0x28 to 0x2B, so the size has to be asserted before Be32 reads it.
    ASSERT_GT(frame.size(), 0x2Cu);
    EXPECT_EQ(Be32(frame, 0x28), c.id);
    const Bytes extra = Extra(target);
    ASSERT_EQ(extra.size(), 278u);
    uint32_t codecType;
    // Copied in host byte order to match Code, unlike the numbers inside the atoms, which are
    // big-endian and go through Be32.
    std::memcpy(&codecType, extra.data() + 4, 4);
    EXPECT_EQ(codecType, Code(c.real));
    // Byte 50 holds the length of the name and the text starts at 51, with no terminator to rely
    // on.
    const std::string name(extra.begin() + 51, extra.begin() + 51 + extra[50]);
    EXPECT_EQ(name, std::string(c.real) == "AVdh" ? "DNxHR" : "DNxHD  709 Codec");
    // The atom's size field sits at 160 and its name at 164. With a size of 114 it ends at 274,
    // where four zero bytes close the 278.
    EXPECT_EQ(std::string(extra.begin() + 164, extra.begin() + 168), "ARES");
    EXPECT_EQ(Be32(extra, 176), c.id);
    EXPECT_EQ(Be32(extra, 180), static_cast<uint32_t>(c.w));
    EXPECT_EQ(Be32(extra, 184), c.lines);
    EXPECT_EQ(Be32(extra, 188), c.fields);
    EXPECT_EQ(Be32(extra, 196), c.format);
    EXPECT_EQ(Be32(extra, 152), c.aprg);
    EXPECT_EQ(Be32(extra, 274), 0u);
    std::string log;
    const Bytes back = FfmpegDecode(frame, "dnxhd", c.from, c.w, c.h, dir, &log);
    ASSERT_FALSE(back.empty()) << log;
    EXPECT_GT(Psnr(c.from, c.w, c.h, picture, 0, back, 0), c.floor);
  }
}

TEST_F(CodecDnxTest, FormatsWithoutARowAreNotHandled) {
  // Large enough for the biggest case (1920 * 2 * 1080 = 4147200 bytes; BGRA at 1280 x 720 needs
  // 3686400), so a short buffer cannot be what causes the 3.
  const Bytes picture(1920 * 2 * 1080, 0x80);
  struct Case {
    const char* from;
    int w, h;
    long long field;
    const char* to;
    StreamsRect aspect;
  } cases[] = {
      {"2vuy", 1920, 1080, 0, "AVdn", StreamsRect(0, 0, 4, 3)},  // shown 2560 wide
      {"2vuy", 1920, 1080, 1, "AVdn", StreamsRect(0, 0, 1, 1)},  // no row has field order 1
      {"2vuy", 1280, 720, 0, "FKN3", StreamsRect(0, 0, 1, 1)},
      {"BGRA", 1280, 720, 0, "FKN5", StreamsRect(0, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    StreamsDataVideoImage target;
    EXPECT_EQ(Encode(picture, c.from, c.w, c.h, c.field, c.to, target, c.aspect), 3);
  }
}

// The library cannot code DNxHD 444: the row fails, and says why.
TEST_F(CodecDnxTest, RowTheLibraryCannotEncodeFails) {
  const Bytes picture(1920 * 4 * 1080, 0x40);
  StreamsDataVideoImage target;
  // ARGB to FKN5 does encode at 1280 x 720 with ID 1270, so the failure belongs to the 1920 x 1080
  // row. The status is the same 3 as for a missing row; the binder's error text tells the two
  // apart.
  EXPECT_EQ(Encode(picture, "ARGB", 1920, 1080, 0, "FKN5", target), 3);
  EXPECT_NE(codec.Binder()->QueryLastError().find("cannot encode"), std::string::npos)
      << codec.Binder()->QueryLastError();
  // The real code is already in the target although encoding failed, so a caller must go by the
  // status and not by the target.
  EXPECT_EQ(target.QueryInt64(4), Code("AVdn"));
}

// ffmpeg's frames decode in ours as ffmpeg itself decodes them.
TEST_F(CodecDnxTest, FramesFfmpegEncodesDecodeInOurs) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const char* encoder;
    const char* source;  // the image's code
    int w, h;
    long long field;
    // With no target code the picture's size decides, not its bit depth: the 8-bit 1920 x 1080
    // stream comes back as v210 and the 10-bit 1280 x 720 one as 2vuy.
    const char* target;    // "" for the first matching row
    const char* expected;  // the layout that comes back
  } cases[] = {
      {"-c:v dnxhd -b:v 220M -pix_fmt yuv422p", "AVdn", 1920, 1080, 0, "", "v210"},
      {"-c:v dnxhd -b:v 145M -pix_fmt yuv422p -flags +ildct", "AVdn", 1920, 1080, 2, "2vuy", "2vuy"},
      {"-c:v dnxhd -b:v 90M -pix_fmt yuv422p10le", "AVdn", 1280, 720, 0, "", "2vuy"},
      {"-c:v dnxhd -profile:v dnxhr_444 -pix_fmt gbrp10le", "AVdn", 1280, 720, 0, "ARGB", "ARGB"},
      {"-c:v dnxhd -profile:v dnxhr_444 -pix_fmt gbrp10le", "AVdn", 1920, 1080, 0, "R10k", "R10k"},
      {"-c:v dnxhd -profile:v dnxhr_hq -pix_fmt yuv422p", "AVdh", 2048, 1556, 0, "", "2vuy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoder) + " -> " + c.expected);
    std::string log;
    const Bytes coded = FfmpegEncode(MakePicture("2vuy", c.w, c.h, dir), "2vuy", c.w, c.h, c.encoder, dir, &log);
    ASSERT_FALSE(coded.empty()) << log;
    // The reference is ffmpeg's decode of the same coded bytes, so encoding loss cancels out and
    // the limit of 45 measures the decoders' difference alone.
    const Bytes reference = FfmpegDecode(coded, "dnxhd", c.expected, c.w, c.h, dir, &log);
    ASSERT_FALSE(reference.empty()) << log;
    StreamsDataVideoImage source, target;
    Fill(source, coded, Code(c.source), c.w, c.h, 0);
    source.SetType(11, c.field);
    if (*c.target) target.SetType(4, static_cast<long long>(Code(c.target)));
    ASSERT_EQ(codec.Do(source, target), 0);
    EXPECT_EQ(target.QueryInt64(4), Code(c.expected));
    EXPECT_EQ(target.QueryInt64(11), c.field);
    EXPECT_GT(Psnr(c.expected, c.w, c.h, reference, 0, Contents(target), static_cast<size_t>(target.QueryInt64(5))),
              45);
  }
}

// Extra data as the module writes it reads back; later atoms override the header.
TEST_F(CodecDnxTest, ParsesTheSampleDescription) {
  char data[278];
  // Row 0: 1920 x 1080 interlaced, ID 1243.
  ASSERT_EQ(codec.BuildAddlQuicktimeData(data, sizeof data, 0u), 278u);
  // Each output starts at a value the parser must replace, so one left unwritten fails its check.
  int w = 1, h = 1;
  unsigned int field = 0, id = 0;
  bool full = true;
  codec.ParseAddlQuicktimeData(data, sizeof data, w, h, field, id, full);
  EXPECT_EQ(w, 1920);
  // Interlaced material is described as 540 lines per field, but the height handed back is the
  // full 1080.
  EXPECT_EQ(h, 1080);
  EXPECT_EQ(field, 2u);
  EXPECT_EQ(id, 1243u);
  EXPECT_FALSE(full);

  // Under 86 bytes nothing is read.
  w = h = 7;
  // New marker values: 85 is one byte below the limit, and the outputs checked must keep exactly
  // what they held before the call.
  field = 9;
  id = 1238;
  codec.ParseAddlQuicktimeData(data, 85, w, h, field, id, full);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(id, 1238u);
  EXPECT_EQ(field, 9u);
}

// Atoms too short for the values read from them, or running past the data,
// are not read.
TEST_F(CodecDnxTest, ShortOrOverlongAtomsAreNotRead) {
  struct Case {
    const char* what;
    // The atom starts at 160. Size 20 ends it at 180, which still covers the ID at 176 but not the
    // width at 180, and the whole atom is dropped. With 200 bytes of data, 160 + 114 = 274 runs
    // past the end and it is dropped too.
    uint32_t aresSize;  // size written into the 'ARES' atom
    unsigned int length;
    bool aresRead;
  } cases[] = {
      {"whole", 114, 278, true},
      {"atom shorter than its values", 20, 278, false},
      {"atom of size 4", 4, 278, false},
      {"atom past the end", 114, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char data[278];
    codec.BuildAddlQuicktimeData(data, sizeof data, 8u);  // 3840 x 2160, ID 1271
    data[160] = 0;
    data[161] = 0;
    data[162] = static_cast<char>(c.aresSize >> 8);
    data[163] = static_cast<char>(c.aresSize);
    // An allocation of exactly the stated length lets a memory checker notice a read beyond it;
    // the 278-byte array would hide one.
    std::vector<char> copy(data, data + c.length);
    int w = 0, h = 0;
    unsigned int field = 0, id = 5;
    bool full = false;
    codec.ParseAddlQuicktimeData(copy.data(), c.length, w, h, field, id, full);
    EXPECT_EQ(id, c.aresRead ? 1271u : 5u);
  }
}

TEST_F(CodecDnxTest, DecodeIntoTheFirstRowOrNotAtAll) {
  StreamsDataVideoImage source, target;
  Fill(source, Bytes(64, 0), Code("AVdn"), 1920, 1080, 0);
  target.SetType(4, static_cast<long long>(Code("BGRA")));
  EXPECT_EQ(codec.Do(source, target), 3);
  StreamsDataVideoImage empty;
  empty.SetType(1, 1920LL);
  empty.SetType(2, 1080LL);
  EXPECT_EQ(codec.Decompress(&empty, &target), 3);
  // Bytes that are no DNxHD frame are a failure.
  StreamsDataVideoImage junk, out;
  Fill(junk, Bytes(5000, 0x5A), Code("AVdn"), 1280, 720, 0);
  EXPECT_EQ(codec.Do(junk, out), 3);
}

// Several IDs share a flavour, such as 1235 and 1271, and an ID without a name gives "unknown"
// rather than null, so the result can be printed directly.
TEST(DnxHdBinder, FlavourNames) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {{1235, "HQX"}, {1271, "HQX"}, {1242, "SQ"}, {1251, "HQ"}, {1244, "HQTR"}, {1253, "LB"},
               {1270, "444"}, {1259, "SQTR"}, {1236, "unknown"}, {0, "unknown"}};
  for (const Case& c : cases) EXPECT_STREQ(GetDnxFlavorStringFromID(c.id), c.text) << c.id;
}

// Each 16-bit channel keeps its top ten bits, placed at bits 22, 12 and 2 of a big-endian word.
// For the first case 0xFFC0 and 0xFFFF both shift down to 0x3FF, giving 0xFFC00FFC. Low bits are
// cut, not rounded, so 0xFFFF cannot overflow.
TEST(DnxHdBinder, PacksRgb48IntoR10k) {
  struct Case {
    uint16_t r, g, b;
    uint8_t bytes[4];
  } cases[] = {
      {0xFFC0, 0x0000, 0xFFFF, {0xFF, 0xC0, 0x0F, 0xFC}},
      {0x0040, 0x0000, 0x0000, {0x00, 0x40, 0x00, 0x00}},
      {0x8000, 0x8000, 0x8000, {0x80, 0x20, 0x08, 0x00}},
  };
  for (const Case& c : cases) {
    uint8_t in[6] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.r >> 8), static_cast<uint8_t>(c.g),
                     static_cast<uint8_t>(c.g >> 8), static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.b >> 8)};
    uint8_t out[4] = {};
    EXPECT_EQ(NONSSE_RGB48_LE_To_DPX_BE(out, in, 1), 1);
    EXPECT_EQ(std::memcmp(out, c.bytes, 4), 0) << std::hex << c.r << " " << c.g << " " << c.b;
  }
}

class DnxHdBinderTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(binder.Open(kDnxHdPlugin64)); }
  // Goes straight to the binder with an ID, without the module's row lookup. The source is a flat
  // picture and the target is discarded, since these tests look at the status and the encoders
  // kept.
  int Encode(const char* code, int w, int h, long long field, unsigned int id, unsigned int threads) {
    StreamsDataVideoImage source, target;
    Fill(source, Bytes(PackedLineBytes(code, w) * h, 0x40), Code(code), w, h, PackedLineBytes(code, w));
    source.SetType(11, field);
    return binder.EncodeFrame(&source, &target, id, threads);
  }
  DynlibDnxHd binder;
};

TEST_F(DnxHdBinderTest, OneEncoderPerSettings) {
  ASSERT_EQ(Encode("2vuy", 1280, 720, 0, 1251, 2), 0);
  ASSERT_EQ(Encode("2vuy", 1280, 720, 0, 1251, 2), 0);
  EXPECT_EQ(binder.EncoderCount(), 1u);
  // The thread count is part of the settings, so changing it alone adds an encoder, while the
  // repeated call above reused the first.
  ASSERT_EQ(Encode("2vuy", 1280, 720, 0, 1251, 3), 0);
  EXPECT_EQ(binder.EncoderCount(), 2u);
  binder.Close();
  EXPECT_EQ(binder.EncoderCount(), 0u);
}

TEST_F(DnxHdBinderTest, LayoutValuesFollowThePixelFormat) {
  struct Case {
    const char* code;
    int w, h;
    long long field;
    unsigned int id;
    int l1, l2, l3, frameLayout;
  } cases[] = {
      {"v210", 1280, 720, 0, 1250, 1024, 1, 2, 64}, {"ARGB", 1280, 720, 0, 1270, 1, 2, 4, 64},
      {"b48r", 1280, 720, 0, 1270, 16, 2, 64, 64},  {"2vuy", 1280, 720, 0, 1251, 1, 1, 2, 64},
      {"2vuy", 1920, 1080, 2, 1243, 1, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(Encode(c.code, c.w, c.h, c.field, c.id, 2), 0);
    // The newest encoder is last. This holds because each case has settings not used before; a
    // repeated one would reuse an earlier encoder and leave another case's at the end.
    const DnxSettingsState* s = binder.Encoder(binder.EncoderCount() - 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->layout1, c.l1);
    EXPECT_EQ(s->layout2, c.l2);
    EXPECT_EQ(s->layout3, c.l3);
    EXPECT_EQ(s->frameLayout, c.frameLayout);
    EXPECT_EQ(s->compressionId, static_cast<int>(c.id));
  }
}

// A source whose buffer is smaller than its rows say is refused, padded rows are read row by row.
TEST_F(DnxHdBinderTest, HonoursTheSourceRows) {
  const int w = 1280, h = 720;
  const Bytes packed = [&] {
    Bytes b(static_cast<size_t>(w) * 2 * h);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(16 + (i / 7) % 200);
    return b;
  }();
  // Each row is 2560 picture bytes plus 64 of 0xEE (238), a value outside the picture's range of
  // 16 to 215. Padding read as picture would therefore change the coded frame.
  Bytes padded(static_cast<size_t>(w * 2 + 64) * h, 0xEE);
  for (int y = 0; y < h; ++y) std::memcpy(&padded[static_cast<size_t>(y) * (w * 2 + 64)], &packed[y * w * 2], w * 2);
  StreamsDataVideoImage a, b, ta, tb;
  Fill(a, packed, Code("2vuy"), w, h, w * 2);
  Fill(b, padded, Code("2vuy"), w, h, w * 2 + 64);
  ASSERT_EQ(binder.EncodeFrame(&a, &ta, 1251, 2), 0);
  ASSERT_EQ(binder.EncodeFrame(&b, &tb, 1251, 2), 0);
  EXPECT_EQ(Contents(ta), Contents(tb));
  StreamsDataVideoImage shortSource, t;
  // Half the bytes cover 360 of the 720 rows claimed, and the binder must notice before reading
  // past them.
  Fill(shortSource, Bytes(packed.begin(), packed.begin() + packed.size() / 2), Code("2vuy"), w, h, w * 2);
  EXPECT_EQ(binder.EncodeFrame(&shortSource, &t, 1251, 2), DynlibDnxHd::kMissing);
}

}  // namespace
