// The software codec through the image compression services: compression,
// decompression through the base decompressor, settings, panel and
// properties; its frames checked with ffmpeg.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../support/movietestutil.h"
#include "frameutils.h"
#include "swcodec.h"

namespace {

using gribo::CodecSettings;

// The parameter is a reference to an array of five chars, so only a literal of four characters
// plus its terminator compiles; a tag of another length is caught at build time.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }
const OSType kR10k = F("R10k"), kR10g = F("R10g"), kVyxV = F("VyxV");

// Registered components get their storage as a Handle, while the dispatcher takes its own globals
// type. The cast only changes the pointer's type; nothing is allocated or looked up here.
ComponentResult Entry(ComponentParameters* params, Handle storage) {
  return gribo::SWCodecComponentDispatch(params, reinterpret_cast<gribo::CodecGlobals*>(storage));
}

// Shared steps for driving the codec through the public calls. The usual path is Open, Settle for
// the options, Compress to get a frame and a filled description, CloseComponent, then Decompress
// with just that frame and description. Open's caller owns the instance and must close it. Whoever
// made the description handle disposes of it.
class SoftwareCodec : public ::testing::Test {
protected:
  // Runs once per suite, before Open is first used. SoftwareCodecPeers inherits it, so the
  // registration is made for that suite as well.
  static void SetUpTestSuite() {
    VyxSetProcessIdentity(F("APPL"), F("TVOD"), "codec test");
    for (OSType t : {kR10k, kR10g, F("Qrez"), F("v210"), F("2vuy")})
      for (OSType type : {decompressorComponentType, compressorComponentType})
        VyxRegisterComponent({type, t, kVyxV, 0, 0}, Entry, "software codec", "");
  }

  // The manufacturer in the search keeps other vendors' components for the same subtype out. That
  // matters in the registration test, which installs a second 'v210' decompressor under another
  // manufacturer.
  static ComponentInstance Open(OSType type, OSType subtype) {
    const ComponentDescription cd{type, subtype, kVyxV, 0, 0};
    return OpenComponent(FindNextComponent(0, &cd));
  }

  // Two routes are needed because the settings call ignores the byte order in its record. ASSERT
  // needs a function returning void, and a failure here leaves only Settle, not the calling test.
  static void Settle(ComponentInstance ci, uint32_t range, uint32_t order) {
    // The byte order comes from the panel; the range from the settings.
    Handle h = NewHandleClear(16);
    // Manufacturer, version, range, byte order. The version must not be 0, or the codec would skip
    // the record and the range would stay as it was.
    const CodecSettings s{kVyxV, 1, range, order};
    std::memcpy(h->data, &s, 16);
    ASSERT_EQ(VyxCallComponent(ci, kImageCodecSetSettingsSelect, h), noErr);
    DisposeHandle(h);
    // Answers for the byte order item alone, at offset 5 plus that item's number, and gives 0 for
    // others. The codec reads its choice back through ItemValue, so no window is needed.
    struct Panel : DialogRecord {
      int16_t order;
      int16_t ItemValue(int16_t item) const override { return item == 5 + gribo::kByteOrderItem ? order : 0; }
      void SetItemValue(int16_t, int16_t) override {}
    } panel;
    // Popup values count from 1 while options count from 0: order 0 is menu item 1 and order 1 is
    // menu item 2.
    panel.order = int16_t(order + 1);
    ASSERT_EQ(VyxCallComponent(ci, kImageCodecDITLItemSelect, static_cast<DialogRef>(&panel), int16_t(5),
                               int16_t(5 + gribo::kByteOrderItem)),
              noErr);
  }

  // Compresses one ARGB frame; the description comes back with its extensions.
  static std::vector<uint8_t> Compress(ComponentInstance codec, OSType subtype, const std::vector<uint8_t>& argb,
                                       int16_t w, int16_t h, ImageDescriptionHandle desc, OSType srcFormat = 32,
                                       long srcRowBytes = 0) {
    // Rect runs top, left, bottom, right, so the height comes before the width: a 64 by 4 frame is
    // {0, 0, 4, 64}.
    const Rect r{0, 0, h, w};
    GWorldPtr world = nullptr;
    // The world wraps the caller's pixels, so argb must outlive it; the const_cast is there only
    // because the call takes a plain pointer. A srcRowBytes of 0 means packed 32-bit rows, so
    // 'b64a' callers pass 8 * w. EXPECT is used since ASSERT can't be placed in a function that
    // returns a value.
    EXPECT_EQ(QTNewGWorldFromPtr(&world, srcFormat, &r, nullptr, nullptr, 0, const_cast<uint8_t*>(argb.data()),
                                 srcRowBytes ? srcRowBytes : 4 * w),
              noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    // The compressor checks this field and refuses a 32-bit source that claims another size, so
    // it's set to match the format.
    pm->pixelSize = srcFormat == F("b64a") ? 64 : 32;
    ImageSequence seq = 0;
    // Passing the open instance, not just the subtype, is what makes the options set by Settle
    // count. The call also fills desc, which may start as an empty handle.
    EXPECT_EQ(CompressSequenceBegin(&seq, pm, nullptr, &r, nullptr, 32, subtype, codec, codecLosslessQuality, 0, 0,
                                    nullptr, 0, desc),
              noErr);
    long max = 0;
    // Asked of the same instance, so the buffer fits the worst case for its settings. The frame
    // call then reports the real size and the vector is cut down to it.
    EXPECT_EQ(GetMaxCompressionSize(pm, &r, 32, codecLosslessQuality, subtype, codec, &max), noErr);
    std::vector<uint8_t> out(static_cast<size_t>(max));
    long size = 0;
    EXPECT_EQ(CompressSequenceFrame(seq, pm, &r, 0, reinterpret_cast<Ptr>(out.data()), &size, nullptr, nullptr),
              noErr);
    out.resize(size_t(size));
    // The sequence goes first, since it was begun on the pixel map owned by the world disposed
    // next.
    CDSequenceEnd(seq);
    DisposeGWorld(world);
    return out;
  }

  // Hands back the error instead of failing, so tests can expect codecBadDataErr. The frame is
  // taken by value because the decompress call wants a non-const pointer. Pixels land directly in
  // out, which the caller must size to rowBytes times the description's height.
  static OSErr Decompress(ImageDescriptionHandle desc, std::vector<uint8_t> frame, OSType dstFormat,
                          std::vector<uint8_t>& out, long rowBytes) {
    const ImageDescription* id = VyxImageDesc(desc);
    const Rect r{0, 0, id->height, id->width};
    GWorldPtr world = nullptr;
    EXPECT_EQ(QTNewGWorldFromPtr(&world, dstFormat, &r, nullptr, nullptr, 0, out.data(), rowBytes), noErr);
    ImageSequence seq = 0;
    OSErr e = DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                      codecNormalQuality, 0);
    // A failed begin leaves no sequence to feed, so its error is kept as the result and the frame
    // call is skipped.
    if (e == noErr)
      e = DecompressSequenceFrameNow(seq, reinterpret_cast<Ptr>(frame.data()), long(frame.size()), 0, nullptr,
                                     nullptr);
    CDSequenceEnd(seq);
    DisposeGWorld(world);
    return e;
  }

  // Every 8-bit code in each channel, alpha opaque.
  static std::vector<uint8_t> AllCodes(int w, int h) {
    std::vector<uint8_t> argb(size_t(4 * w * h));
    for (int i = 0; i < w * h; ++i) {
      argb[size_t(4 * i)] = 255;
      // Over 256 pixels each colour channel takes each code exactly once: red counts up, blue
      // counts down, and green steps by 7, which is odd and so repeats only after 256 steps. Pixel
      // 100 is R 100, G 191 (703 mod 256), B 155. Larger frames repeat the pattern and smaller
      // ones hold only its start.
      argb[size_t(4 * i + 1)] = uint8_t(i);
      argb[size_t(4 * i + 2)] = uint8_t(i * 7 + 3);
      argb[size_t(4 * i + 3)] = uint8_t(255 - i);
    }
    return argb;
  }

  // i counts pixels, not bytes: one 10-bit RGB pixel is one 32-bit word. bigEndian has to match
  // the byte order option used when compressing, where 1 is big-endian.
  static uint32_t Word(const std::vector<uint8_t>& f, size_t i, bool bigEndian) {
    const uint8_t* p = f.data() + 4 * i;
    return bigEndian ? LoadBE32(p) : LoadLE32(p);
  }
};

// Reads an extension of the description as big-endian words.
std::vector<uint8_t> Extension(ImageDescriptionHandle desc, OSType type) {
  Handle h = nullptr;
  // Index 1 asks for the first extension of the type. A missing one comes back as an empty vector,
  // which is how the tests check that a label is absent. The handle made by the call is disposed
  // of once its bytes are copied.
  if (GetImageDescriptionExtension(desc, &h, long(type), 1) != noErr) return {};
  std::vector<uint8_t> v(h->data, h->data + h->size);
  DisposeHandle(h);
  return v;
}

// Exactness is possible because both ranges have more than one 10-bit level for each 8-bit step:
// 1023 / 255 is about 4.0 and (940 - 64) / 255 about 3.4. Rounding to the nearest level can
// therefore be undone.
TEST_F(SoftwareCodec, EightBitARGBComesBackExactThroughTenBitRGB) {
  struct Case {
    OSType subtype;
    uint32_t range, order;
  };
  // Columns are subtype, range and byte order. The narrow range is tried with 'R10k' only, as
  // 'R10g' has no range option.
  const Case cases[] = {{kR10k, 0, 1}, {kR10k, 1, 1}, {kR10k, 0, 0}, {kR10k, 1, 0}, {kR10g, 0, 1}, {kR10g, 0, 0}};
  const int w = 64, h = 4;
  const std::vector<uint8_t> argb = AllCodes(w, h);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.subtype == kR10k ? "R10k" : "R10g") << " range " << c.range << " order "
                                      << c.order);
    ComponentInstance codec = Open(compressorComponentType, c.subtype);
    Settle(codec, c.range, c.order);
    ImageDescriptionHandle desc = NewHandleClear(0);
    const std::vector<uint8_t> frame = Compress(codec, c.subtype, argb, w, h, desc);
    // From here on only the frame and its description are passed along, so the decompressor has to
    // learn range and byte order from the extensions.
    CloseComponent(codec);
    ASSERT_EQ(frame.size(), size_t(4 * w * h));
    // White and black land on the levels of the range.
    const uint32_t white = Word(frame, 255, c.order == 1) >> 22, black = Word(frame, 0, c.order == 1) >> 22;
    const bool smpte = c.subtype == kR10k && c.range == 1;
    EXPECT_EQ(white, smpte ? 940u : 1023u);
    EXPECT_EQ(black, smpte ? 64u : 0u);
    // Starts at zero so that the opaque alpha of 255 must really be written by the decompressor;
    // the comparison covers alpha too.
    std::vector<uint8_t> back(argb.size(), 0);
    ASSERT_EQ(Decompress(desc, frame, 32, back, 4 * w), noErr);
    // Mismatches are counted and checked once; an EXPECT per byte could print up to 1024 failures
    // for one case.
    int wrong = 0;
    for (size_t i = 0; i < argb.size(); ++i) wrong += back[i] != argb[i];
    EXPECT_EQ(wrong, 0);
    DisposeHandle(desc);
  }
}

TEST_F(SoftwareCodec, ATenBitFrameWithoutARangeLabelIsReadAtTheSubtypesOwnLevels) {
  // A full-range frame written by hand: R = 1023, G = 64, B = 0.
  const int w = 4, h = 2;
  std::vector<uint8_t> frame(size_t(4 * w * h));
  // Red sits at bit 22, green at bit 12, blue at bit 2, so each word is 0xFFC40000. It's stored
  // big-endian, which also checks the byte order assumed when the description carries no label for
  // it.
  for (int i = 0; i < w * h; ++i) StoreBE32(frame.data() + 4 * i, (1023u << 22) | (64u << 12) | (0u << 2));
  for (OSType subtype : {kR10k, kR10g}) {
    // Just the bare structure with no extensions after it. Compress would have added labels, so
    // the fields are filled in by hand.
    ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
    ImageDescription* id = VyxImageDesc(desc);
    id->idSize = sizeof(ImageDescription);
    id->cType = subtype;
    id->width = w;
    id->height = h;
    id->depth = 24;
    std::vector<uint8_t> back(size_t(4 * w * h), 0);
    ASSERT_EQ(Decompress(desc, frame, 32, back, 4 * w), noErr);
    // 'R10k' is SMPTE range unless labelled: 64 is black and above 940 white.
    EXPECT_EQ(back[1], 255);
    if (subtype == kR10k) {
      EXPECT_EQ(back[2], 0);
    } else {
      // At full range 64 * 255 / 1023 is about 15.95, so 16; the tolerance leaves room for either
      // rounding.
      EXPECT_NEAR(back[2], 16, 1);
    }
    DisposeHandle(desc);
  }
}

// The frame has 8 * 4 = 32 bytes a row and 128 in all. With rows of 4096 bytes, four rows would
// need 16384, so the length must be checked before any row is read.
TEST_F(SoftwareCodec, ASampleShorterThanItsRowsFailsTheFrameWithoutReadingPastIt) {
  const int w = 8, h = 4;
  ImageDescriptionHandle desc = NewHandleClear(0);
  ComponentInstance codec = Open(compressorComponentType, kR10g);
  std::vector<uint8_t> frame = Compress(codec, kR10g, AllCodes(w, h), w, h, desc);
  CloseComponent(codec);
  uint8_t rowb[4];
  StoreBE32(rowb, 4096);  // claims rows far longer than the sample holds
  ASSERT_EQ(AddImageDescExtension(desc, F("rowb"), 4, rowb), noErr);
  // The fill value shows that a refused frame leaves the destination untouched, rather than partly
  // decoded up to the end of the data.
  std::vector<uint8_t> back(size_t(4 * w * h), 0xAB);
  EXPECT_EQ(Decompress(desc, frame, 32, back, 4 * w), codecBadDataErr);
  for (uint8_t b : back) ASSERT_EQ(b, 0xAB);
  frame.pop_back();  // and a sample one byte short of natural rows
  // Without the extension the row length falls back to 32 bytes, so 128 are needed and 127 are
  // there. Were the extension left in, the second failure would still come from the long rows and
  // prove nothing new.
  RemoveImageDescExtension(desc, F("rowb"), 0);
  EXPECT_EQ(Decompress(desc, frame, 32, back, 4 * w), codecBadDataErr);
  DisposeHandle(desc);
}

// The range option applies to 8-bit sources. For 'b64a' white is written as 1023, not 940, even
// though Settle chose range 1.
TEST_F(SoftwareCodec, SMPTERangeFromSixteenBitSourcesStillUsesFullRange) {
  const int w = 2, h = 2;
  std::vector<uint8_t> b64a(size_t(8 * w * h), 0xFF);  // white, opaque
  ComponentInstance codec = Open(compressorComponentType, kR10k);
  Settle(codec, 1, 1);
  ImageDescriptionHandle desc = NewHandleClear(0);
  // 'b64a' has four 16-bit channels, so a row is 8 * w bytes and the default of 4 * w would be
  // wrong.
  const std::vector<uint8_t> frame = Compress(codec, kR10k, b64a, w, h, desc, F("b64a"), 8 * w);
  CloseComponent(codec);
  ASSERT_EQ(frame.size(), size_t(4 * w * h));
  EXPECT_EQ(LoadBE32(frame.data()) >> 22, 1023u);
  DisposeHandle(desc);
}

TEST_F(SoftwareCodec, DescriptionsAreLabelledByHeightClassAndSettings) {
  struct Case {
    int16_t height;
    std::vector<uint8_t> colr;
    bool gama;
  };
  // After the 'nclc' tag come three big-endian 16-bit codes: primaries, transfer, matrix. The two
  // SD heights leave the transfer at 2, unspecified, and get a 'gama' extension to supply it; 1080
  // uses 1, 1, 1 and has none.
  const Case cases[] = {
      {486, {'n', 'c', 'l', 'c', 0, 6, 0, 2, 0, 6}, true},
      {576, {'n', 'c', 'l', 'c', 0, 5, 0, 2, 0, 6}, true},
      {1080, {'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1}, false},
  };
  for (const Case& c : cases) {
    ComponentInstance codec = Open(compressorComponentType, kR10k);
    // Range 1 and order 0 differ from the defaults of 0 and 1, so the 'Rnge' and 'DpxE' checks
    // can't pass on untouched settings.
    Settle(codec, 1, 0);
    ImageDescriptionHandle desc = NewHandleClear(0);
    Compress(codec, kR10k, AllCodes(8, c.height), 8, c.height, desc);
    CloseComponent(codec);
    EXPECT_EQ(Extension(desc, F("colr")), c.colr) << c.height;
    // A 16.16 fixed-point number: 0x00023333 is 2 + 13107 / 65536, about 2.2.
    const std::vector<uint8_t> gama = c.gama ? std::vector<uint8_t>{0, 2, 0x33, 0x33} : std::vector<uint8_t>{};
    EXPECT_EQ(Extension(desc, F("gama")), gama);
    EXPECT_EQ(Extension(desc, F("Rnge")), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(Extension(desc, F("DpxE")), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(VyxImageDesc(desc)->depth, 24);
    DisposeHandle(desc);
  }
  // A host's colour record is kept; its transfer 2 is written as 1 at HD.
  ComponentInstance codec = Open(compressorComponentType, kR10g);
  const NCLCColorInfoImageDescriptionExtension nclc{F("nclc"), 9, 2, 9};  // in host order
  // The property class is case-sensitive and the size must be exactly 10 bytes, a four-byte tag
  // and three 16-bit codes. Both refusals come before the accepted call, so nothing is stored yet.
  EXPECT_EQ(QTSetComponentProperty(codec, F("KEYG"), F("nclc"), 10, &nclc), paramErr);
  EXPECT_EQ(QTSetComponentProperty(codec, F("KeyG"), F("nclc"), 9, &nclc), paramErr);
  ASSERT_EQ(QTSetComponentProperty(codec, F("KeyG"), F("nclc"), 10, &nclc), noErr);
  ImageDescriptionHandle desc = NewHandleClear(0);
  Compress(codec, kR10g, AllCodes(8, 720), 8, 720, desc);
  CloseComponent(codec);
  // Primaries and matrix 9 survive from the host's record and come out big-endian. The 2 became 1
  // because 720 lines already count as HD.
  EXPECT_EQ(Extension(desc, F("colr")), (std::vector<uint8_t>{'n', 'c', 'l', 'c', 0, 9, 0, 1, 0, 9}));
  // 'R10g' has no range option and so gets no 'Rnge' label, while the byte order is still labelled
  // with its default of 1.
  EXPECT_TRUE(Extension(desc, F("Rnge")).empty());
  EXPECT_EQ(Extension(desc, F("DpxE")), (std::vector<uint8_t>{0, 0, 0, 1}));
  DisposeHandle(desc);
}

// Each refusal changes one field of otherwise valid parameters and the field is then put right, so
// an error can have only one cause. The last call, with everything restored, must succeed.
TEST_F(SoftwareCodec, CompressionRefusesWhatItCannotMake) {
  ComponentInstance codec = Open(compressorComponentType, F("v210"));
  CodecCapabilities caps{};
  CodecCompressParams p{};
  ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
  ImageDescription* id = VyxImageDesc(desc);
  id->idSize = sizeof(ImageDescription);
  id->width = 1920;
  id->height = 4;
  id->depth = 16;
  p.imageDescription = desc;
  p.capabilities = &caps;
  p.srcPixMap.pixelFormat = 32;
  // Depth 16 is the only thing wrong here: the same call passes once the depth is 32.
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecPreCompressSelect, &p), codecConditionErr);
  id->depth = 32;
  ASSERT_EQ(VyxCallComponent(codec, kImageCodecPreCompressSelect, &p), noErr);
  EXPECT_EQ(caps.extendWidth, 12);
  EXPECT_EQ(caps.wantedPixelSize, 32);
  // The smallest band is the full height of 4, so the compressor asks for the picture in one
  // piece; the band call below relies on that.
  EXPECT_EQ(caps.bandMin, 4);
  p.srcPixMap.pixelFormat = F("b64a");
  ASSERT_EQ(VyxCallComponent(codec, kImageCodecPreCompressSelect, &p), noErr);
  // A 'b64a' source is accepted too, but then no wanted pixel size is given, where the 32-bit
  // source got 32.
  EXPECT_EQ(caps.wantedPixelSize, 0);

  // dst is exactly one 'v210' frame long, so taking a single byte off bufferSize is enough to
  // bring on codecSizeErr.
  std::vector<uint8_t> src(size_t(4 * 1920 * 4)), dst(GetFileFrameSizeForFormat(F("v210"), 1920, 4));
  p.srcPixMap.pixelFormat = 32;
  p.srcPixMap.pixelSize = 32;
  p.srcPixMap.baseAddr = src.data();
  p.srcPixMap.rowBytes = 4 * 1920;
  p.srcPixMap.bounds = Rect{0, 0, 4, 1920};
  p.data = reinterpret_cast<Ptr>(dst.data());
  p.bufferSize = long(dst.size());
  // A first band that isn't also the last means the picture arrives in pieces, which is refused
  // with codecSpoolErr. Both flags together mark a whole frame.
  p.conditionFlags = codecConditionFirstBand;
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecBandCompressSelect, &p), codecSpoolErr);
  p.conditionFlags = codecConditionFirstBand | codecConditionLastBand;
  p.srcPixMap.pixelSize = 24;
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecBandCompressSelect, &p), codecErr);
  p.srcPixMap.pixelSize = 32;
  p.bufferSize = long(dst.size()) - 1;
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecBandCompressSelect, &p), codecSizeErr);
  p.bufferSize = long(dst.size());
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecBandCompressSelect, &p), noErr);
  EXPECT_EQ(p.dataSize, long(dst.size()));
  CloseComponent(codec);
  DisposeHandle(desc);
}

// The preflight answers with a list of pixel formats it can write, best read together with the
// capability flags. A destination it can't serve is no error: the call still returns noErr.
TEST_F(SoftwareCodec, PreflightOffersTheSubtypesDestinations) {
  struct Case {
    OSType subtype, destination;
    CodecQ accuracy;
    std::vector<OSType> wanted;
    bool specialScaling, canScale;
  };
  // Accuracy matters only in the 'Qrez' rows: 767 gives a half-size '2vuy' decode with special
  // scaling, while 768 switches to full size and adds 32-bit output. 'PlmX' isn't supported, so
  // its list is empty.
  const Case cases[] = {
      {kR10k, 32, codecNormalQuality, {32, F("b64a"), F("r4fl")}, false, true},
      {kR10g, F("b64a"), codecNormalQuality, {32, F("b64a"), F("r4fl")}, false, false},
      {F("v210"), F("2vuy"), codecNormalQuality, {32, F("2vuy"), F("b64a")}, false, false},
      {F("2vuy"), F("PlmX"), codecNormalQuality, {}, false, false},
      {F("Qrez"), F("2vuy"), 767, {F("2vuy")}, true, false},
      {F("Qrez"), F("2vuy"), 768, {32, F("2vuy")}, false, false},
  };
  for (const Case& c : cases) {
    ComponentInstance codec = Open(decompressorComponentType, c.subtype);
    ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
    ImageDescription* id = VyxImageDesc(desc);
    id->idSize = sizeof(ImageDescription);
    id->cType = c.subtype;
    id->width = 1920;
    id->height = 1080;
    CodecCapabilities caps{};
    CodecDecompressParams p{};
    p.imageDescription = desc;
    p.capabilities = &caps;
    p.dstPixMap.pixelFormat = c.destination;
    p.accuracy = c.accuracy;
    ASSERT_EQ(VyxCallComponent(codec, kImageCodecPreDecompressSelect, &p), noErr);
    // Even an empty list has a handle, holding just the terminator.
    ASSERT_NE(p.wantedDestinationPixelTypes, nullptr);
    std::vector<OSType> wanted;
    // The list ends with a zero entry and carries no count, so the loop stops there.
    for (auto* t = reinterpret_cast<const OSType*>(p.wantedDestinationPixelTypes->data); *t; ++t) wanted.push_back(*t);
    EXPECT_EQ(wanted, c.wanted) << c.subtype << " to " << c.destination;
    EXPECT_EQ((caps.flags & codecWantsSpecialScaling) != 0, c.specialScaling);
    EXPECT_EQ((caps.flags & codecCanScale) != 0, c.canScale);
    if (c.specialScaling) {
      // Half of 1920 by 1080 in each direction.
      EXPECT_EQ(p.requestedBufferWidth, 960);
      EXPECT_EQ(p.requestedBufferHeight, 540);
    }
    EXPECT_EQ(caps.bandMin, 1080);
    CloseComponent(codec);
    DisposeHandle(desc);
  }
}

TEST_F(SoftwareCodec, SettingsLiveInTheRecordAndTheirText) {
  ComponentInstance codec = Open(compressorComponentType, kR10k);
  // Starts with an empty handle, which the codec grows to the 16 bytes of the record. The fields
  // are returned as a vector so that one EXPECT_EQ compares and prints all four.
  auto settings = [&] {
    Handle h = NewHandle(0);
    EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetSettingsSelect, h), noErr);
    CodecSettings s{};
    EXPECT_EQ(GetHandleSize(h), 16);
    std::memcpy(&s, h->data, 16);
    DisposeHandle(h);
    return std::vector<uint32_t>{s.manufacturer, s.version, s.rangeOption, s.byteOrderOption};
  };
  // Here the codec makes the handle itself, so its address is passed and the caller disposes of
  // it. Building the string from the bare pointer relies on a terminating zero in the data.
  auto text = [&] {
    Handle h = nullptr;
    EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetSettingsAsTextSelect, &h), noErr);
    std::string s(h->data);
    DisposeHandle(h);
    return s;
  };
  // size is the length of the record handed over and may be shorter than the full 16 bytes, to try
  // truncated records. The std::min keeps the copy within both the handle and the words.
  auto set = [&](std::vector<uint32_t> words, Size size) {
    Handle h = NewHandleClear(size);
    std::memcpy(h->data, words.data(), size_t(std::min<Size>(size, Size(4 * words.size()))));
    EXPECT_EQ(VyxCallComponent(codec, kImageCodecSetSettingsSelect, h), noErr);
    DisposeHandle(h);
  };
  // The defaults: version 1, full range, big-endian.
  EXPECT_EQ(settings(), (std::vector<uint32_t>{kVyxV, 1, 0, 1}));
  EXPECT_EQ(text(), "Range: 0 - 1023");
  set({kVyxV, 2, 1, 0}, 16);
  EXPECT_EQ(settings(), (std::vector<uint32_t>{kVyxV, 2, 1, 1}));  // byte order is not taken
  EXPECT_EQ(text(), "Range: 16 - 940");
  set({F("xxxx"), 0, 0, 0}, 16);  // version 0 changes nothing
  // Neither the foreign manufacturer nor the zero range was taken: the record still holds the
  // values set before.
  EXPECT_EQ(settings(), (std::vector<uint32_t>{kVyxV, 2, 1, 1}));
  set({kVyxV, 3, 7}, 12);  // a range that is neither 0 nor 1
  EXPECT_EQ(settings(), (std::vector<uint32_t>{kVyxV, 3, 0, 1}));
  set({kVyxV, 4, 1}, 12);
  set({kVyxV, 4}, 8);  // no third field
  // The 12-byte record just before set the range to 1, so the 0 here shows that a record without
  // the field resets the range instead of keeping the old one.
  EXPECT_EQ(settings(), (std::vector<uint32_t>{kVyxV, 4, 0, 1}));
  set({F("abcd")}, 4);  // too short: defaults
  // Four bytes don't reach the version field, so the whole record goes back to its defaults,
  // version included: 4 becomes 1.
  EXPECT_EQ(settings(), (std::vector<uint32_t>{kVyxV, 1, 0, 1}));
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecRequestSettingsSelect, static_cast<void*>(nullptr)),
            codecParameterDialogConfirm);
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetSettingsSelect, static_cast<Handle>(nullptr)), paramErr);
  CloseComponent(codec);
}

TEST_F(SoftwareCodec, TheSettingsSelectorsBelongToTheTenBitRGBSubtypesOnly) {
  struct Case {
    OSType subtype;
    int16_t selector;
    bool can;
  };
  // The panel and settings selectors are answered by subtype, whereas preflight, band decompress
  // and flush are there for the subtypes tried. The selector -7 stands for one that isn't known at
  // all.
  const Case cases[] = {
      {kR10k, kImageCodecGetDITLForSizeSelect, true},   {F("2vuy"), kImageCodecGetDITLForSizeSelect, false},
      {F("v210"), kImageCodecGetSettingsSelect, false}, {F("Qrez"), kImageCodecPreflightSelect, true},
      {F("2vuy"), kImageCodecBandDecompressSelect, true},  // the base decompressor's
      {kR10g, kImageCodecFlushSelect, true},            {kR10g, -7, false},
  };
  for (const Case& c : cases) {
    ComponentInstance codec = Open(decompressorComponentType, c.subtype);
    EXPECT_EQ(CallComponentCanDo(codec, c.selector) != 0, c.can) << c.subtype << " " << c.selector;
    CloseComponent(codec);
  }
  EXPECT_EQ(gribo::SWCodecCanDo(nullptr, 0, 1), 0);
  // Unknown selectors are shown as four hex digits: 42 is 0x2A.
  EXPECT_STREQ(gribo::GetCodecSelectorString(42), "??? 0x002A ???");
  EXPECT_STREQ(gribo::GetCodecSelectorString(0x203), "kImageCodecDrawBandSelect");
  ComponentInstance codec = Open(decompressorComponentType, kR10g);
  EXPECT_EQ(GetComponentVersion(codec), 0x10100);
  EXPECT_EQ(VyxCallComponent(codec, -9), badComponentSelector);
  CloseComponent(codec);
}

TEST_F(SoftwareCodec, ThePanelListsItsPopupsAndKeepsTheirOptions) {
  for (OSType subtype : {kR10k, kR10g, F("2vuy")}) {
    ComponentInstance codec = Open(compressorComponentType, subtype);
    Handle ditl = nullptr;
    // {-1, -1} asks for the smallest panel, the only size of the two that yields a list. For {200,
    // 300} the codec answers codecParameterDialogConfirm.
    Point smallest{-1, -1}, other{200, 300};
    if (subtype == F("2vuy")) {
      EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetDITLForSizeSelect, &ditl, &smallest), codecParameterDialogConfirm);
      CloseComponent(codec);
      continue;
    }
    EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetDITLForSizeSelect, &ditl, &other), codecParameterDialogConfirm);
    ASSERT_EQ(VyxCallComponent(codec, kImageCodecGetDITLForSizeSelect, &ditl, &smallest), noErr);
    // The handle holds a plain array of items with no count in front, so the number comes from its
    // size.
    const size_t items = size_t(GetHandleSize(ditl)) / sizeof(VyxDialogItem);
    EXPECT_EQ(items, subtype == kR10k ? 2u : 1u);
    const auto* list = reinterpret_cast<const VyxDialogItem*>(ditl->data);
    EXPECT_STREQ(list[0].label, "Byte Order:");
    EXPECT_EQ(list[0].menuCount, 2);
    if (items == 2) {
      EXPECT_STREQ(list[1].label, "Range:");
    }
    DisposeHandle(ditl);

    struct Panel : DialogRecord {
      // Slots are indexed by dialog item number. With an offset of 3 the codec's items are 4 and
      // 5, so eight slots are enough.
      int16_t values[8] = {};
      int16_t ItemValue(int16_t item) const override { return values[item]; }
      void SetItemValue(int16_t item, int16_t value) override { values[item] = value; }
    } panel;
    const int16_t offset = 3;
    ASSERT_EQ(VyxCallComponent(codec, kImageCodecDITLInstallSelect, static_cast<DialogRef>(&panel), offset), noErr);
    EXPECT_EQ(panel.values[offset + 1], 2);                       // byte order 1
    // 'R10g' has no range popup, so its slot is never written and keeps the initial 0.
    EXPECT_EQ(panel.values[offset + 2], subtype == kR10k ? 1 : 0);  // range 0
    // The opposite of what install wrote: menu item 1 is byte order 0, and menu item 2 is range 1.
    panel.values[offset + 1] = 1;
    panel.values[offset + 2] = 2;
    // Only the byte order item is reported as hit. The range choice must still have reached the
    // settings by the time the panel has been removed.
    ASSERT_EQ(VyxCallComponent(codec, kImageCodecDITLItemSelect, static_cast<DialogRef>(&panel), offset,
                               int16_t(offset + 1)),
              noErr);
    ASSERT_EQ(VyxCallComponent(codec, kImageCodecDITLRemoveSelect, static_cast<DialogRef>(&panel), offset), noErr);
    Handle h = NewHandle(0);
    VyxCallComponent(codec, kImageCodecGetSettingsSelect, h);
    CodecSettings s{};
    std::memcpy(&s, h->data, 16);
    DisposeHandle(h);
    EXPECT_EQ(s.byteOrderOption, 0u);
    // For 'R10g' the slot also held 2, but the range stays 0 because that subtype has no such
    // item.
    EXPECT_EQ(s.rangeOption, subtype == kR10k ? 1u : 0u);
    // Both flags start opposite to the expected answers, so a call that returned noErr without
    // setting them would be noticed.
    bool ok = false, handled = true;
    int16_t hit = 0;
    EXPECT_EQ(VyxCallComponent(codec, kImageCodecDITLValidateInputSelect, &ok), noErr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(VyxCallComponent(codec, kImageCodecDITLEventSelect, static_cast<DialogRef>(&panel), offset,
                               static_cast<void*>(nullptr), &hit, &handled),
              noErr);
    EXPECT_FALSE(handled);
    CloseComponent(codec);
  }
  // An option or menu item outside the table answers 0.
  EXPECT_EQ(gribo::getTableIndex(gribo::kRangeTable, sizeof gribo::kRangeTable, 5), 0);
  // The table has two entries and menu items count from 1, so 3 is past its end. The 0 it answers
  // is also the option for full range.
  EXPECT_EQ(gribo::getTableValue(gribo::kRangeTable, sizeof gribo::kRangeTable, 3), 0);
  EXPECT_EQ(gribo::getTableValue(gribo::kRangeTable, sizeof gribo::kRangeTable, 2), 1);
}

// A register call that returns 0 accepts the component; another result refuses it. The answer
// depends on the process identity and the subtype together.
TEST_F(SoftwareCodec, RegistrationDependsOnTheHost) {
  struct Case {
    const char* host;
    OSType subtype;
    bool made;
  };
  const Case cases[] = {
      {"KeyG", kR10k, true},       {"KeyG", F("Qrez"), true},  {"KeyG", F("2vuy"), false}, {"KeyG", F("v210"), false},
      {"ATve", F("2vuy"), true},   {"toae", F("v210"), true},  {"TVOD", F("v210"), true},  {"TVOD", F("2vuy"), false},
      {"????", F("v210"), true},   {"VxTV", F("2vuy"), false}, {"zzzz", F("v210"), false},
  };
  for (const Case& c : cases) {
    // Packs the four characters with the first in the top byte, as F would; F itself needs a
    // literal's array type and the table holds pointers. The uint8_t casts keep a signed char from
    // spreading its sign bit into the higher bytes.
    const OSType host = OSType(uint8_t(c.host[0])) << 24 | OSType(uint8_t(c.host[1])) << 16 |
                        OSType(uint8_t(c.host[2])) << 8 | uint8_t(c.host[3]);
    VyxSetProcessIdentity(F("APPL"), host, "codec test");
    ComponentInstance codec = Open(decompressorComponentType, c.subtype);
    EXPECT_EQ(VyxCallComponent(codec, kComponentRegisterSelect) == 0, c.made) << c.host << " " << c.subtype;
    CloseComponent(codec);
  }
  // With the host editor's own v210 decompressor installed, the listed hosts refuse 'v210'.
  VyxSetProcessIdentity(F("APPL"), F("TVOD"), "codec test");
  // Its entry only returns 0, since being found in the registry is all that's needed. The
  // manufacturer differs from kVyxV, so Open below still gets this codec.
  const Component editor = VyxRegisterComponent({decompressorComponentType, F("v210"), F("KeyG"), 0, 0},
                                                [](ComponentParameters*, Handle) -> ComponentResult { return 0; },
                                                "editor v210", "");
  ComponentInstance codec = Open(decompressorComponentType, F("v210"));
  // 'TVOD' accepted 'v210' in the table above, so the installed editor component is the only thing
  // that changed the answer.
  EXPECT_EQ(VyxCallComponent(codec, kComponentRegisterSelect), codecOpenErr);
  CloseComponent(codec);
  // The registry is shared by the whole process; left in place, the component would be seen by
  // later tests.
  UnregisterComponent(editor);
}

// ffmpeg's reader against our frames.
class SoftwareCodecPeers : public SoftwareCodec {
protected:
  // A skip in SetUp keeps the test body from running, so machines without the tools report these
  // tests as skipped, not failed.
  void SetUp() override {
    if (!movtest::HaveTool("ffmpeg") || !movtest::HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg not installed";
  }
};

TEST_F(SoftwareCodecPeers, FfmpegReadsTheTenBitValuesWritten) {
  struct Case {
    OSType subtype;
    uint32_t order;
  };
  // ffmpeg honours a little-endian label only under the 'R10k' tag.
  const Case cases[] = {{kR10k, 1}, {kR10k, 0}, {kR10g, 1}};
  const int w = 64, h = 4;
  movtest::Folder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.subtype << " order " << c.order);
    ComponentInstance codec = Open(compressorComponentType, c.subtype);
    Settle(codec, 0, c.order);
    ImageDescriptionHandle desc = NewHandleClear(0);
    const std::vector<uint8_t> frame = Compress(codec, c.subtype, AllCodes(w, h), w, h, desc);
    CloseComponent(codec);
    const std::string mov = dir.File("r10.mov"), raw = dir.File("r10.raw");
    ASSERT_TRUE(movtest::WriteMovie(mov, desc, {frame}));
    // gbrp10le is planar RGB with ten bits a sample, so the stored codes can be compared directly,
    // with no YUV or 8-bit conversion between. -y lets each case overwrite the file of the one
    // before.
    movtest::Run("ffmpeg -nostdin -loglevel error -y -i " + mov + " -f rawvideo -pix_fmt gbrp10le " + raw);
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> planes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three planes of 256 samples at two bytes each, 1536 in all. An unreadable file gives an
    // empty vector and stops here, before sample indexes into it.
    ASSERT_EQ(planes.size(), size_t(w * h * 3 * 2));
    // Samples are little-endian 16-bit values, plane after plane. Sample 0 of plane 1 starts at
    // byte 2 * 256 = 512.
    auto sample = [&](int plane, int i) { return uint32_t(planes[size_t(2 * (plane * w * h + i))]) |
                                                 uint32_t(planes[size_t(2 * (plane * w * h + i) + 1)]) << 8; };
    int wrong = 0;
    for (int i = 0; i < w * h; ++i) {
      const uint32_t word = Word(frame, size_t(i), c.order == 1);
      // The shift binds tighter than the mask, so each field is moved down first and then cut to
      // ten bits.
      const uint32_t r = word >> 22 & 1023, g = word >> 12 & 1023, b = word >> 2 & 1023;
      // gbrp planes: G, B, R.
      wrong += sample(0, i) != g || sample(1, i) != b || sample(2, i) != r;
    }
    EXPECT_EQ(wrong, 0);
    DisposeHandle(desc);
  }
}

TEST_F(SoftwareCodecPeers, FfprobeShowsThePrimariesOfEachHeightClass) {
  // These names are ffprobe's for primaries codes 6, 5 and 1, the values the 'colr' extension
  // carries at these heights.
  const std::pair<int16_t, const char*> cases[] = {{486, "smpte170m"}, {576, "bt470bg"}, {1080, "bt709"}};
  movtest::Folder dir;
  for (const auto& c : cases) {
    ComponentInstance codec = Open(compressorComponentType, kR10g);
    ImageDescriptionHandle desc = NewHandleClear(0);
    const std::vector<uint8_t> frame = Compress(codec, kR10g, AllCodes(16, c.first), 16, c.first, desc);
    CloseComponent(codec);
    const std::string mov = dir.File("colr.mov");
    ASSERT_TRUE(movtest::WriteMovie(mov, desc, {frame}));
    const std::string out =
        movtest::Run("ffprobe -v error -select_streams v:0 -show_entries stream=codec_tag_string,color_primaries "
                     "-of default=nw=1 " + mov);
    // The output is searched as text, so the order in which ffprobe prints the two entries doesn't
    // matter.
    EXPECT_NE(out.find(std::string("color_primaries=") + c.second), std::string::npos) << out;
    EXPECT_NE(out.find("codec_tag_string=R10g"), std::string::npos) << out;
    DisposeHandle(desc);
  }
}

}  // namespace
