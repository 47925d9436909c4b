// The codec library loaded by the registry registers what the host allows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "vyximagecodec.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// Identity and folder are both set before the first lookup: the folder tells the registry what to
// load, and the host identity decides which subtypes agree to register.
TEST(CodecModule, TheRegistryLoadsTheCodecsThePlayerMayUse) {
  VyxSetProcessIdentity(F("APPL"), F("TVOD"), "QuickTime Player");
  setenv("VYX_QUICKTIME_COMPONENTS", VYX_SOFTWARE_CODEC_DIR, 1);
  // The number is the count for each component type. A 1 also shows that nothing was registered
  // twice; '2vuy' is 0 because the codec refuses it for this host.
  const std::pair<OSType, long> expected[] = {
      {F("R10k"), 1}, {F("R10g"), 1}, {F("Qrez"), 1}, {F("v210"), 1}, {F("2vuy"), 0}};
  for (const auto& e : expected) {
    for (OSType type : {decompressorComponentType, compressorComponentType}) {
      const ComponentDescription cd{type, e.first, F("VyxV"), 0, 0};
      EXPECT_EQ(CountComponents(&cd), e.second) << e.first;
    }
  }
  const ComponentDescription cd{decompressorComponentType, F("R10k"), F("VyxV"), 0, 0};
  ComponentInstance codec = OpenComponent(FindNextComponent(0, &cd));
  ASSERT_NE(codec, 0u);
  CodecInfo info{};
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetCodecInfoSelect, &info), noErr);
  // The vendor field is signed, so the tag is cast to match.
  EXPECT_EQ(info.vendor, int32_t(F("VyxV")));
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecGetCodecInfoSelect, static_cast<CodecInfo*>(nullptr)), paramErr);
  CloseComponent(codec);
}

}  // namespace
