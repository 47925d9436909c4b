// Pixel and video formats between the framework and the device SDK.
#include <gtest/gtest.h>

#include "vyxformatzkr4.h"

namespace {

// A row belongs here only if each side gives back the other, since the test runs the table in both
// directions. A value that comes back as something else has to go into the tests for unpaired
// values instead.
struct PixelCase {
  int framework;
  ZKR4FrameBufferFormat device;
};

// Rows that map one to one, both ways.
const PixelCase kPixelPairs[] = {
    {1, ZKR4_FBF_10BIT_YCBCR},        {2, ZKR4_FBF_8BIT_YCBCR},
    {3, ZKR4_FBF_ARGB},               {7, ZKR4_FBF_ABGR},
    {9, ZKR4_FBF_10BIT_YCBCR_DPX},    {16, ZKR4_FBF_10BIT_DPX_LITTLEENDIAN},
    {21, ZKR4_FBF_10BIT_RGB_PACKED},  {24, ZKR4_FBF_16BIT_ARGB},
    {31, ZKR4_FBF_10BIT_RAW_RGB},     {32, ZKR4_FBF_10BIT_RAW_YCBCR},
};

TEST(PixelFormatZkr4, MapsPairedRowsBothWays) {
  for (const PixelCase& c : kPixelPairs) {
    // The checks sit on the same two source lines for each row, so the trace is what names the
    // failing one.
    SCOPED_TRACE(c.framework);
    EXPECT_EQ(VyxPixelFormatZkr4(c.device).Query(), c.framework);
    EXPECT_EQ(VyxPixelFormatZkr4(Vyx_PixelFormat(c.framework)).QueryZkr4(), c.device);
  }
}

TEST(PixelFormatZkr4, UnpairedValuesFallToNoFormat) {
  // Framework 0 takes the first row holding 0; those device values come back as 0.
  EXPECT_EQ(VyxPixelFormatZkr4().QueryZkr4(), ZKR4_FBF_10BIT_ARGB);
  EXPECT_EQ(VyxPixelFormatZkr4(ZKR4_FBF_10BIT_ARGB).Query(), 0);
  EXPECT_EQ(VyxPixelFormatZkr4(ZKR4FrameBufferFormat(23)).Query(), 0);
  EXPECT_EQ(VyxPixelFormatZkr4(ZKR4_FBF_NUMFRAMEBUFFERFORMATS).Query(), 0);
  // These framework formats give the enum's count value, not framework 0's device format. That
  // count value queries back as 0, so a round trip from 22 ends at 0 and the original number is
  // lost.
  for (int framework : {22, 23, 25, 26, 27, 28, 29, 30}) {
    SCOPED_TRACE(framework);
    EXPECT_EQ(VyxPixelFormatZkr4(Vyx_PixelFormat(framework)).QueryZkr4(), ZKR4_FBF_NUMFRAMEBUFFERFORMATS);
  }
}

TEST(PixelFormatZkr4, SetZkr4ReplacesTheHeldValue) {
  // Starts from a different format, 5, so the 17 below can only come from SetZkr4. The unlisted
  // 999 then has to reset the object to 0; keeping 17 would pass off a stale format as the
  // device's.
  VyxPixelFormatZkr4 format(Vyx_PixelFormat(5));
  format.SetZkr4(ZKR4_FBF_48BIT_RGB);
  EXPECT_EQ(format.Query(), 17);
  EXPECT_STREQ(format.QueryDisplayName(), "RGB12");
  format.SetZkr4(ZKR4FrameBufferFormat(999));
  EXPECT_EQ(format.Query(), 0);
}

struct VideoCase {
  int framework;
  ZKR4VideoFormat device;
};

// For 1080p50, 59.94 and 60 only the _A device formats can stand here. The _B ones also come back
// as 29, 30 and 31, so a _B row would fail the check from framework to device.
const VideoCase kVideoPairs[] = {
    {2, ZKR4_FORMAT_525_5994},          {7, ZKR4_FORMAT_625_5000},
    {10, ZKR4_FORMAT_720p_2500},        {14, ZKR4_FORMAT_720p_5994},
    {17, ZKR4_FORMAT_1080i_5994},       {21, ZKR4_FORMAT_1080psf_2500_2},
    {24, ZKR4_FORMAT_1080p_2398},       {29, ZKR4_FORMAT_1080p_5000_A},
    {30, ZKR4_FORMAT_1080p_5994_A},     {31, ZKR4_FORMAT_1080p_6000_A},
    {40, ZKR4_FORMAT_1080p_2K_2997},    {44, ZKR4_FORMAT_1080p_2K_6000},
    {45, ZKR4_FORMAT_2K_1498},          {55, ZKR4_FORMAT_4x1920x1080psf_2997},
    {63, ZKR4_FORMAT_4x1920x1080p_5994}, {65, ZKR4_FORMAT_4x2048x1080psf_2398},
    {70, ZKR4_FORMAT_4x2048x1080p_2398}, {77, ZKR4_FORMAT_4x2048x1080p_6000},
};

TEST(VideoFormatZkr4, MapsPairedRowsBothWays) {
  for (const VideoCase& c : kVideoPairs) {
    SCOPED_TRACE(c.framework);
    EXPECT_EQ(VyxVideoFormatZkr4(c.device).Query(), c.framework);
    EXPECT_EQ(VyxVideoFormatZkr4(Vyx_VideoFormat(c.framework)).QueryZkr4(), c.device);
  }
}

TEST(VideoFormatZkr4, SharedDeviceFormatsComeBackAsTheFirstRow) {
  // Both link levels of 1080p50/59.94/60 come back as the same format.
  EXPECT_EQ(VyxVideoFormatZkr4(ZKR4_FORMAT_1080p_5000_B).Query(), 29);
  EXPECT_EQ(VyxVideoFormatZkr4(ZKR4_FORMAT_1080p_5994_B).Query(), 30);
  EXPECT_EQ(VyxVideoFormatZkr4(ZKR4_FORMAT_1080p_6000_B).Query(), 31);
  // 525p59.94 goes to the 525i device format, which comes back as 525i29.97.
  EXPECT_EQ(VyxVideoFormatZkr4(Vyx_VideoFormat(3)).QueryZkr4(), ZKR4_FORMAT_525_5994);
  EXPECT_EQ(VyxVideoFormatZkr4(ZKR4_FORMAT_525_5994).Query(), 2);
  EXPECT_STREQ(VyxVideoFormatZkr4(ZKR4_FORMAT_525_5994).QueryDisplayName(), "525i29.97");
}

TEST(VideoFormatZkr4, FormatsWithoutADeviceFormatGiveNone) {
  for (int framework : {0, 9, 11, 12, 35, 36, 50, 51, 68, 69}) {
    SCOPED_TRACE(framework);
    EXPECT_EQ(VyxVideoFormatZkr4(Vyx_VideoFormat(framework)).QueryZkr4(), ZKR4_FORMAT_UNKNOWN);
  }
  EXPECT_EQ(VyxVideoFormatZkr4(ZKR4VideoFormat(999)).Query(), 0);
  EXPECT_EQ(VyxVideoFormatZkr4(ZKR4_FORMAT_UNKNOWN).Query(), 0);
}

// The device format names four 1920x1080 pictures, and the framework sizes the whole: 2 x 1920 =
// 3840 wide, 2 x 1080 = 2160 high. The second half reuses the object, so number and name must both
// follow the new value. The device name counts 50 fields where the framework name counts 25
// frames.
TEST(VideoFormatZkr4, FrameworkQueriesWorkOnTheTranslatedValue) {
  VyxVideoFormatZkr4 format(ZKR4_FORMAT_4x1920x1080p_5994);
  EXPECT_EQ(format.QueryWidth(), 3840);
  EXPECT_EQ(format.QueryHeight(), 2160);
  EXPECT_STREQ(format.QueryDisplayName(), "UHDp59.94");
  format.SetZkr4(ZKR4_FORMAT_1080i_5000);
  EXPECT_EQ(format.Query(), 16);
  EXPECT_STREQ(format.QueryDisplayName(), "1080i25");
}

}  // namespace
