// Captions and ancillary data in the frames handed to the device: line-21
// pairs in 486-line frames, CEA-708 packets in VANC line 9 and in a ProRes
// frame's ancillary block (the frame still decodes in ffmpeg as without
// it), and ProRes compression and its failures.
#include <cstring>
#include <string>

#include "votestutil.h"
// After gtest, which it uses.
#include "../support/movietestutil.h"
#include "vyxtestenv.h"
#include "zkr4line21captioner.h"
#include "zkr4prores.h"
#include "zkr4smpteancdata.h"

using namespace votest;
using QLW::Mux::Brisa::FrameOut;

namespace {

// Opens the component in a named display mode, builds frame records by hand and calls the
// captioning methods directly. A record only points at its pixels, so the vector given to Frame
// must outlive the record and keep its size.
class Captions : public VideoOutputTest {
protected:
  void Start(const char* mode, bool proRes = false) {
    TestMuxer& m = MakeMuxer();
    m.applySettings = !proRes;
    m.SetCapability(QLW::Mux::Brisa::kCapProRes, proRes);
    m.SetCapability(QLW::Mux::Brisa::kCapProResModes, proRes);
    ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
    // 0 stands for no mode of that name, which the check after the loop turns into a failure.
    int id = 0;
    for (const auto& e : Object().outputInfoList)
      if (std::string(e.second.name) == mode) id = e.first;
    ASSERT_NE(id, 0);
    ASSERT_EQ(QTVideoOutputSetDisplayMode(vo, id), 0);
  }
  DecompressRecord Frame(uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t format,
                         std::vector<uint8_t>& pixels) {
    DecompressRecord r;
    std::memset(&r, 0, sizeof r);
    // The even fill of 0x10 lets a test see whether anything was drawn, by comparing bytes
    // afterwards.
    pixels.assign(size_t(rowBytes) * height, 0x10);
    r.frameBuffer = pixels.data();
    r.frameBufferWidth = width;
    r.frameBufferHeight = height;
    r.frameBufferRowBytes = rowBytes;
    r.frameBufferFormat = format;
    // The whole buffer counts as the picture, including VANC lines when the height has them. A
    // test that wants VANC treatment sets the flags itself, since they are zero here.
    r.frameBufferSize = r.vancFrameSize = uint32_t(pixels.size());
    r.vancFrameHeight = height;
    return r;
  }
  void Caption(DecompressRecord& r, uint32_t type, std::vector<uint8_t> data) {
    QLW::Brisa::CCParams* cc = r.Captions();
    cc->valid = 1;
    cc->dataType = type;
    cc->dataSize = int32_t(data.size());
    // An empty vector may have a null data pointer, so the copy is left out for it. The size is
    // not checked against the room in the record; callers pass short packets.
    if (!data.empty()) std::memcpy(cc->data, data.data(), data.size());
  }
  // The pair a picture line carries (0xFF 0xFF when none is found).
  std::pair<int, int> PairOf(const std::vector<uint8_t>& pixels, uint32_t line, uint32_t rowBytes) {
    CZKR4Line21Captioner reader;
    unsigned char c1 = 0xFF, c2 = 0xFF;
    reader.DecodeLine(pixels.data() + line * rowBytes, c1, c2);
    return {c1, c2};
  }
};

TEST_F(Captions, Line21PairsIn486LineFrames) {
  Start("525i29.97   8 Bit");
  struct Case {
    std::vector<uint8_t> data;
    std::pair<int, int> field1, field2;
  };
  // The first two bytes go to field 1 and the next two to field 2. A missing pair is filled with
  // 0x80 0x80, the line-21 null character with its odd parity bit, so both lines carry a signal
  // even when there is no data.
  const Case cases[] = {
      {{0x94, 0x2C, 0x15, 0x2F}, {0x94, 0x2C}, {0x15, 0x2F}},
      {{0x94, 0x2C}, {0x94, 0x2C}, {0x80, 0x80}},
      {{}, {0x80, 0x80}, {0x80, 0x80}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels;
    DecompressRecord r = Frame(720, 486, 1440, VyxFourCC("2vuy"), pixels);
    Caption(r, VyxFourCC("c608"), c.data);
    Object().Add608ClosedCaptioning(&r);
    EXPECT_EQ(PairOf(pixels, 1, 1440), c.field1);
    EXPECT_EQ(PairOf(pixels, 2, 1440), c.field2);
    EXPECT_EQ(pixels[3 * 1440 + 600], 0x10);  // other lines untouched
  }
  // Not a 486-line frame: nothing drawn.
  std::vector<uint8_t> hd;
  DecompressRecord big = Frame(1920, 1080, 3840, VyxFourCC("2vuy"), hd);
  Caption(big, VyxFourCC("c608"), {0x94, 0x2C});
  Object().Add608ClosedCaptioning(&big);
  EXPECT_EQ(hd, std::vector<uint8_t>(hd.size(), 0x10));
  // The captioner is made once.
  CZKR4Line21Captioner* first = Object().GetCaptioner();
  EXPECT_EQ(Object().GetCaptioner(), first);
}

TEST_F(Captions, Cea708PacketsGoIntoVancLine9) {
  Start("1080i29.97 10 Bit");
  muxer->SetCapability(QLW::Mux::Brisa::kCapVanc, true);
  // v210 packs six pixels into 16 bytes, so a line is 320 * 16 = 5120 bytes.
  const uint32_t rowBytes = 1920 / 6 * 16;
  std::vector<uint8_t> pixels;
  // 1112 lines are the 1080 picture lines and 32 VANC lines above them in the same buffer.
  DecompressRecord r = Frame(1920, 1112, rowBytes, VyxFourCC("v210"), pixels);
  r.vancFrame = r.vancInFrameBuffer = 1;
  const std::vector<uint8_t> cdp = {0x96, 0x69, 0x10, 0x4F, 0x43, 0x00, 0x00, 0x72, 0xF4, 0xFC, 0x94, 0x2C};
  Caption(r, VyxFourCC("c708"), cdp);
  Object().Add708ClosedCaptioning(&r);
  uint16_t packet[CZKR4SMPTEAncData::kMaxPacketWords] = {};
  uint32_t length = 0;
  // DID and SDID are given as plain bytes here, while FindAncInLine takes them with parity bits.
  ASSERT_TRUE(CZKR4SMPTEAncData::FindAnc(0x61, 0x01, reinterpret_cast<const uint32_t*>(pixels.data()),
                                         ZKR4_SMPTEAncChannelSelect_Y, ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR,
                                         packet, length, CZKR4SMPTEAncData::kMaxPacketWords));
  // Three start words, DID, SDID, count and checksum make seven words around the 12 data bytes, 19
  // in all.
  EXPECT_EQ(length, cdp.size() + 7);
  // The mask drops the parity bits, leaving the caption byte.
  for (size_t i = 0; i < cdp.size(); ++i) EXPECT_EQ(packet[6 + i] & 0xFF, cdp[i]);
  // Without the VANC-data flag nothing is written.
  std::vector<uint8_t> plain;
  // The record is zeroed, so both VANC flags are off, although the buffer has the same height as
  // before.
  DecompressRecord none = Frame(1920, 1112, rowBytes, VyxFourCC("v210"), plain);
  Caption(none, VyxFourCC("c708"), cdp);
  Object().Add708ClosedCaptioning(&none);
  EXPECT_EQ(plain, std::vector<uint8_t>(plain.size(), 0x10));
}

TEST_F(Captions, ProResFramesCarryTheirCaptionsAndStillDecode) {
  Start("1080i29.97 ProRes 422", true);
  VideoOutput& o = Object();
  ASSERT_EQ(o.BeginCompressProRes(VyxFourCC("2vuy"), 1920, 1080), 0);
  ASSERT_TRUE(o.IsBegunCompressProRes());
  std::vector<uint8_t> source(3840 * 1080);
  // Even bytes are neutral chroma. Odd bytes are luma that depends on the row, 16 to 215: row 250
  // gives 16 + 50 = 66. The picture therefore has content for the decoded frames to differ in.
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i % 2 ? 16 + (i / 3840) % 200 : 128);
  DecompressRecord r;
  std::memset(&r, 0, sizeof r);
  r.sourceData = source.data();
  r.sourceWidth = 1920;
  r.sourceHeight = 1080;
  r.sourceRowBytes = 3840;
  r.sourceFormat = VyxFourCC("2vuy");
  r.sourceGamma = 0x23333;
  r.frameBufferGamma = 0x23333;
  r.proResOutput = 1;
  o.CompressToProRes(&r);
  ASSERT_EQ(r.result, 0);
  ASSERT_NE(r.frameBuffer, nullptr);
  EXPECT_EQ(r.frameBufferSize, uint32_t(o.proResCompressor_.CompressedSize()));
  EXPECT_EQ(r.vancFrameSize, r.frameBufferSize);
  // The compressed-frame buffer has the room the sequence reports.
  EXPECT_EQ(o.ProResFrameCapacity(), (unsigned long)o.proResCompressor_.compressor.maxCompressedSize);
  // Copied now, because the captions are added in place to the same frame buffer.
  const std::vector<uint8_t> plain(r.frameBuffer, r.frameBuffer + r.frameBufferSize);

  r.vancFrame = 1;
  Caption(r, VyxFourCC("c708"), {0x96, 0x69, 0x0A, 0x4F, 0x43, 0x00, 0x00, 0x72, 0xE1});
  o.AddCCTrackDataToProRes(&r);
  const uint32_t capacity = uint32_t(o.ProResFrameCapacity());
  EXPECT_GT(CZKR4_ProRes::GetAncSize(r.frameBuffer, capacity), 0u);
  // Adding captions must also move the record's size to the new end of the data; the old size
  // would cut the frame short.
  EXPECT_EQ(r.frameBufferSize, CZKR4_ProRes::GetEndOfDataOffset(r.frameBuffer, capacity));
  const std::vector<uint8_t> captioned(r.frameBuffer, r.frameBuffer + r.frameBufferSize);
  EXPECT_GT(captioned.size(), plain.size());

  // The size and ancillary checks above have already run by now, so a machine without ffmpeg skips
  // only the decoding.
  if (!movtest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("proresanc");
  ImageDescriptionHandle desc = o.proResCompressor_.compressor.description;
  ASSERT_TRUE(movtest::WriteMovie(dir + "/plain.mov", desc, {plain}));
  ASSERT_TRUE(movtest::WriteMovie(dir + "/captioned.mov", desc, {captioned}));
  for (const char* name : {"plain", "captioned"})
    movtest::Run("ffmpeg -v error -y -i " + dir + "/" + name + ".mov -f rawvideo -pix_fmt yuv422p10le " + dir + "/" +
                 name + ".yuv");
  const std::vector<uint8_t> a = movtest::ReadFile(dir + "/plain.yuv"), b = movtest::ReadFile(dir + "/captioned.yuv");
  // 4:2:2 has two samples per pixel and each takes two bytes, so one frame is 1920 * 1080 * 4 =
  // 8294400 bytes. Without this check two empty outputs from a failed ffmpeg run would compare
  // equal.
  ASSERT_EQ(a.size(), size_t(1920) * 1080 * 2 * 2);
  EXPECT_TRUE(a == b);
}

TEST_F(Captions, ProResWithoutACompressedFrameIsBadParameters) {
  Start("1080i29.97 ProRes 422", true);
  DecompressRecord r;
  // Zeroing leaves the frame buffer null, as nothing has been compressed into this record.
  std::memset(&r, 0, sizeof r);
  r.vancFrame = 1;
  r.proResOutput = 1;
  Caption(r, VyxFourCC("c708"), {1, 2, 3});
  // Empties the log, so the message found below must come from the call under test.
  muxer->TakeLog();
  Object().AddCCTrackDataToProRes(&r);
  EXPECT_TRUE(Logged("VideoOutput::AddCCTrackDataToProRes - bad parameters!!"));
}

// The completion callback is a plain function pointer, so it reports through globals. A test has
// to reset the count before it uses it.
int gCompleted = 0;
int16_t gResult = 0;
void Count(DecompressRecord* r) {
  ++gCompleted;
  gResult = r->result;
}

TEST_F(Captions, AFailedCompressionGoesBackEmptyAndCompletesOnce) {
  Start("1080i29.97 ProRes 422", true);
  VideoOutput& o = Object();
  // Begin has to come first: it fills the free queue from which a record is taken below.
  ASSERT_EQ(QTVideoOutputBegin(vo), 0);
  ASSERT_EQ(o.BeginCompressProRes(VyxFourCC("2vuy"), 1920, 1080), 0);
  gCompleted = 0;
  DecompressRecord r;
  std::memset(&r, 0, sizeof r);
  r.completionCallback = Count;
  r.sourceData = nullptr;  // nothing to compress
  r.sourceWidth = 1920;
  r.sourceHeight = 1080;
  r.sourceRowBytes = 3840;
  r.sourceFormat = VyxFourCC("2vuy");
  r.proResOutput = 1;
  r.isAsync = 1;
  r.firstCopy = 1;
  r.frameTime.scale = 30000;
  r.frameTime.duration = 1001;
  // Moves a pool record from the free queue to the pending queue by hand, so that FrameNew meets
  // it without a decompress call. The contents are copied into the pool's own record because the
  // queues hold pointers, and r is a local.
  DecompressRecord* slot = o.freeQ_.front();
  o.freeQ_.pop_front();
  std::memcpy(slot, &r, sizeof r);
  o.pendingQ_.push_back(slot);
  FrameOut frame;
  o.FrameNew(&frame);
  // The failed record leads to an empty frame, and its callback has already run with an error by
  // the time FrameNew returns.
  EXPECT_EQ(frame.state, 0u);
  EXPECT_EQ(gCompleted, 1);
  EXPECT_NE(gResult, 0);
  // The device still hands the empty frame back. That must not complete the record a second time.
  o.FrameComplete(&frame);
  EXPECT_EQ(gCompleted, 1);
  EXPECT_EQ(muxer->FramesLogged(), 0u);
}

}  // namespace
