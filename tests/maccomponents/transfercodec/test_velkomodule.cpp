// The decompressor library loaded by the registry registers every subtype
// with its codec information.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "vyximagecodec.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

TEST(TransferCodecModule, TheRegistryLoadsOneDecompressorPerSubtype) {
  setenv("VYX_QUICKTIME_COMPONENTS", VYX_TRANSFER_CODEC_DIR, 1);
  const ComponentDescription all{decompressorComponentType, 0, F("VyxV"), 0, 0};
  EXPECT_EQ(CountComponents(&all), 49);
  const struct {
    OSType type;
    int16_t id;
  } some[] = {{F("v210"), 128}, {F("raw "), 130}, {F("Qrez"), 132}, {F("rle "), 146}, {F("apch"), 155},
              {F("ai5q"), 173}, {F("mx3p"), 177}};
  for (const auto& e : some) {
    const ComponentDescription cd{decompressorComponentType, e.type, F("VyxV"), 0, 0};
    const Component c = FindNextComponent(0, &cd);
    ASSERT_NE(c, 0u) << e.id;
    Handle h = nullptr;
    EXPECT_EQ(GetComponentResource(c, F("cdci"), e.id, &h), noErr) << e.id;
    EXPECT_EQ(GetHandleSize(h), 72) << e.id;
    DisposeHandle(h);
  }
  // Without a video output there is nothing to hand frames to.
  const ComponentDescription cd{decompressorComponentType, F("2vuy"), F("VyxV"), 0, 0};
  ComponentInstance ci = 0;
  EXPECT_EQ(OpenAComponent(FindNextComponent(0, &cd), &ci), noCodecErr);
}

}  // namespace
