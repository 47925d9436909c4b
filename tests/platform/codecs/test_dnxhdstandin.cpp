// The DNxHD stand-in, looked up by name: it keeps to its buffers and decodes to legal v210.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codectestsupport.h"
#include "vyxdnxhd.h"
#include "vyxtestenv.h"

namespace {

using vyxcodectest::Library;

// The calls of the DNxHD stand-in, looked up by name as its users do.
struct DnxLibrary {
  // Declared first because members are initialised in order of declaration, and each pointer below
  // is looked up through it.
  Library lib{VYX_DNXHD_PATH};
  // The type comes from the header while the name is a plain string, so the compiler cannot notice
  // when the two name different functions; keep them the same on each line.
  decltype(DNX_Initialize)* init = lib.Get<decltype(DNX_Initialize)>("DNX_Initialize");
  decltype(DNX_GetCompressedBufferSize)* size = lib.Get<decltype(DNX_GetCompressedBufferSize)>("DNX_GetCompressedBufferSize");
  decltype(DNX_CreateEncoder)* makeEnc = lib.Get<decltype(DNX_CreateEncoder)>("DNX_CreateEncoder");
  decltype(DNX_CreateDecoder)* makeDec = lib.Get<decltype(DNX_CreateDecoder)>("DNX_CreateDecoder");
  decltype(DNX_EncodeFrame)* encode = lib.Get<decltype(DNX_EncodeFrame)>("DNX_EncodeFrame");
  decltype(DNX_DecodeFrame)* decode = lib.Get<decltype(DNX_DecodeFrame)>("DNX_DecodeFrame");
  decltype(DNX_GetInfoFromCompressedFrame)* info = lib.Get<decltype(DNX_GetInfoFromCompressedFrame)>("DNX_GetInfoFromCompressedFrame");
  decltype(DNX_DeleteEncoder)* delEnc = lib.Get<decltype(DNX_DeleteEncoder)>("DNX_DeleteEncoder");
  decltype(DNX_DeleteDecoder)* delDec = lib.Get<decltype(DNX_DeleteDecoder)>("DNX_DeleteDecoder");
  decltype(DNX_Finalize)* finish = lib.Get<decltype(DNX_Finalize)>("DNX_Finalize");
  // Both tests assert this before they call through a pointer, so a name that was not found ends
  // the test instead of becoming a call through null.
  bool Complete() const {
    return lib.Loaded() && init && size && makeEnc && makeDec && encode && decode && info && delEnc && delDec && finish;
  }
};

TEST(DnxHdStandIn, EncodeAndDecodeKeepToTheirCapacity) {
  DnxLibrary dnx;
  ASSERT_TRUE(dnx.Complete());
  auto* init = dnx.init;
  auto* size = dnx.size;
  auto* makeEnc = dnx.makeEnc;
  auto* makeDec = dnx.makeDec;
  auto* encode = dnx.encode;
  auto* decode = dnx.decode;
  auto* info = dnx.info;
  auto* delEnc = dnx.delEnc;
  auto* delDec = dnx.delDec;
  auto* finish = dnx.finish;
  DNX_Handle enc = nullptr;
  // This has to run before init, since it is the missing initialisation that must be reported
  // here; the same arguments succeed further down.
  EXPECT_EQ(makeEnc(1251, 1, 1, 2, 1, 64, 0, 0, 2, 1280, 720, &enc), DNX_ERR_NOT_INITIALIZED);
  ASSERT_EQ(init(), 0);
  // DNxHD 220 at 720p: the fixed frame size of the format.
  const int capacity = size(1251, 1280, 720);
  EXPECT_EQ(capacity, 458752);
  ASSERT_EQ(makeEnc(1251, 1, 1, 2, 1, 64, 0, 0, 2, 1280, 720, &enc), 0);
  // Two bytes per pixel, 1280 * 2 * 720 = 1843200 bytes, all the same value.
  std::vector<uint8_t> picture(1280 * 2 * 720, 0x80);
  // The 16 bytes past the capacity are a guard: whatever the encoder writes beyond its room
  // replaces the 0xAB checked at frame[capacity].
  std::vector<uint8_t> frame(capacity + 16, 0xAB);
  uint32_t written = 0;
  // Room one byte short must be refused outright, and the untouched first byte shows that no
  // partial frame was begun.
  EXPECT_EQ(encode(enc, picture.data(), frame.data(), static_cast<uint32_t>(picture.size()), capacity - 1, &written),
            DNX_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(frame[0], 0xAB);
  // Here the room is enough and the source is one byte short, which must give a different error
  // from the one for a small output buffer.
  EXPECT_EQ(encode(enc, picture.data(), frame.data(), static_cast<uint32_t>(picture.size() - 1), capacity, &written),
            DNX_ERR_ARGUMENT);
  ASSERT_EQ(encode(enc, picture.data(), frame.data(), static_cast<uint32_t>(picture.size()), capacity, &written), 0);
  EXPECT_EQ(written, static_cast<uint32_t>(capacity));
  EXPECT_EQ(frame[capacity], 0xAB);
  DNX_CompressionID_t id = 0;
  // is444 starts at 1, unlike the others, so that the 0 expected below can only come from the call
  // having written it.
  int width = 0, lines = 0, fields = 0, depth = 0, is444 = 1;
  ASSERT_EQ(info(frame.data(), written, &id, &width, &lines, &fields, &depth, &is444), 0);
  EXPECT_EQ(id, 1251);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(lines, 720);
  EXPECT_EQ(fields, 1);
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(is444, 0);
  // The same frame was accepted at its full length, so the stated length of 44 bytes is the only
  // reason to refuse it.
  EXPECT_EQ(info(frame.data(), 0x2C, &id, &width, &lines, &fields, &depth, &is444), DNX_ERR_BAD_FRAME);

  DNX_Handle dec = nullptr;
  ASSERT_EQ(makeDec(1251, 1, 1, 2, 1, 1, 64, 0, 0, 2, 1280, 720, &dec), 0);
  // The same guard as for the encoder, with another fill value: out[picture.size()] is the first
  // byte the decoder may not touch.
  std::vector<uint8_t> out(picture.size() + 16, 0xCD);
  EXPECT_EQ(decode(dec, frame.data(), out.data(), written, static_cast<uint32_t>(picture.size() - 1)),
            DNX_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(out[0], 0xCD);
  ASSERT_EQ(decode(dec, frame.data(), out.data(), written, static_cast<uint32_t>(picture.size())), 0);
  EXPECT_EQ(out[picture.size()], 0xCD);
  EXPECT_EQ(delEnc(enc), 0);
  EXPECT_EQ(delDec(dec), 0);
  finish();
}

// A file that cannot be opened gives an empty vector and no error, so callers have to check what
// they get, as the size check on the reference does.
std::vector<uint8_t> LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A frame that decodes to codes 0 and 1023 comes out in v210 inside the
// legal codes 4 to 1019, as ffmpeg's own v210 of that frame.
TEST(DnxHdStandIn, DecodesToLegalV210) {
  if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("dnxv210");
  const std::string frame = dir + "/f.dnxhd", reference = dir + "/f.v210";
  const std::string make = "ffmpeg -v error -y -f lavfi -i \"nullsrc=size=384x128,format=yuv422p10le,"
                           "geq=lum='if(lt(X,192),0,1023)':cb='if(lt(Y,64),0,1023)':cr='if(lt(Y,64),1023,0)'\" -frames:v 1 "
                           "-c:v dnxhd -profile:v dnxhr_hqx -f dnxhd '" + frame + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  const std::string decode = "ffmpeg -v error -y -i '" + frame + "' -c:v v210 -f rawvideo '" + reference + "'";
  ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
  const std::vector<uint8_t> source = LoadFile(frame), want = LoadFile(reference);
  // v210 pads each line to a multiple of 48 pixels, stored in 128 bytes: 384 / 48 * 128 = 1024
  // bytes a line, and 128 lines make 131072.
  ASSERT_EQ(want.size(), 384u / 48 * 128 * 128);

  DnxLibrary dnx;
  ASSERT_TRUE(dnx.Complete());
  ASSERT_EQ(dnx.init(), 0);
  DNX_CompressionID_t id = 0;
  int width = 0, lines = 0, fields = 0, depth = 0, is444 = 0;
  // The identifier and size read here are passed on to makeDec, so the decoder is set up from the
  // frame itself.
  ASSERT_EQ(dnx.info(source.data(), static_cast<uint32_t>(source.size()), &id, &width, &lines, &fields, &depth, &is444), 0);
  EXPECT_EQ(depth, 10);
  DNX_Handle dec = nullptr;
  ASSERT_EQ(dnx.makeDec(id, 1024, 1, 2, 1, 1, 64, 0, 0, 1, width, lines, &dec), 0);
  std::vector<uint8_t> got(want.size(), 0xCD);
  ASSERT_EQ(dnx.decode(dec, source.data(), got.data(), static_cast<uint32_t>(source.size()), static_cast<uint32_t>(got.size())), 0);
  // Each starts at the opposite end of the range, so the first sample replaces both.
  uint32_t low = 1023, high = 0;
  for (size_t i = 0; i + 4 <= got.size(); i += 4) {
    // A little-endian word holds three 10-bit samples from bit 0 up, its top two bits unused:
    // 0x3FB01004 gives 4, 4 and 1019. The last byte is widened before its shift, as a value of 128
    // or more would not fit a signed int.
    const uint32_t word = got[i] | got[i + 1] << 8 | got[i + 2] << 16 | static_cast<uint32_t>(got[i + 3]) << 24;
    for (int k = 0; k < 3; ++k) {
      low = std::min(low, word >> (10 * k) & 0x3FF);
      high = std::max(high, word >> (10 * k) & 0x3FF);
    }
  }
  // Equality, not a bound: the output must reach both limits, so a decoder that flattened the
  // picture would fail too.
  EXPECT_EQ(low, 4u);
  EXPECT_EQ(high, 1019u);
  EXPECT_TRUE(got == want);
  EXPECT_EQ(dnx.delDec(dec), 0);
  dnx.finish();
}

}  // namespace
