// The software codec keeps its two options in the muxer.
#include <gtest/gtest.h>

#include <cstring>

#include "swcodec.h"
#include "votestutil.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

ComponentResult Entry(ComponentParameters* params, Handle storage) {
  return gribo::SWCodecComponentDispatch(params, reinterpret_cast<gribo::CodecGlobals*>(storage));
}

class CodecOptions : public votest::VideoOutputTest {};

// Range is kept as option A and byte order as option B. The muxer is made before the codec is
// opened, and its options are then changed directly to show which side wins on a get and on a set.
TEST_F(CodecOptions, SettingsAreWrittenToTheMuxerAndReadBackFromIt) {
  votest::TestMuxer& m = MakeMuxer();
  // 1 and 0 are the reverse of the codec's defaults, so the first two checks fail if it answers
  // from its own record.
  m.SetCodecOptionA(1);
  m.SetCodecOptionB(0);
  VyxRegisterComponent({compressorComponentType, F("R10k"), F("VyxV"), 0, 0}, Entry, "software codec", "");
  const ComponentDescription cd{compressorComponentType, F("R10k"), F("VyxV"), 0, 0};
  ComponentInstance codec = OpenComponent(FindNextComponent(0, &cd));
  ASSERT_NE(codec, 0u);
  auto settings = [&] {
    Handle h = NewHandle(0);
    EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetSettingsSelect, h), noErr);
    gribo::CodecSettings s{};
    std::memcpy(&s, h->data, sizeof s);
    DisposeHandle(h);
    return s;
  };
  // Another instance (or the device) set them: every get reads them again.
  EXPECT_EQ(settings().rangeOption, 1u);
  EXPECT_EQ(settings().byteOrderOption, 0u);
  m.SetCodecOptionA(0);
  EXPECT_EQ(settings().rangeOption, 0u);
  // Version 0 changes nothing but still writes the options.
  m.SetCodecOptionA(1);
  // This get loads 1 and 0 into the codec's record. The muxer is then switched to 0 and 1, and the
  // set must write the codec's own values back over them.
  settings();
  m.SetCodecOptionA(0);
  m.SetCodecOptionB(1);
  // Sixteen zero bytes, so the version field is 0 and the record itself is ignored.
  Handle h = NewHandleClear(16);
  ASSERT_EQ(VyxCallComponent(codec, kImageCodecSetSettingsSelect, h), noErr);
  DisposeHandle(h);
  EXPECT_EQ(m.GetCodecOptionA(), 1u);
  EXPECT_EQ(m.GetCodecOptionB(), 0u);
  CloseComponent(codec);
}

}  // namespace
