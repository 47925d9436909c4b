// How the playback engine puts a clip on the wire: the device format that
// fits, the device pixel format for a codec, three decoders for 4K ProRes,
// and the decoder output that needs no further conversion.
#include <gtest/gtest.h>

#include "lmrplaybackengine.h"
#include "streamsdataframework.h"
#include "streamsfourcc.h"

namespace {

// Turns the four characters into the number the engine's tables are keyed by.
uint32_t Code(const char* text) { return StreamsFourcc(text).Query(); }

}  // namespace

// Camera raw is halved in size, and its rate only when it is high: 120000/1001, about 119.88,
// becomes 59.94, while 50 stays 50. The v210 rows show that a large picture or a 59.94 rate alone
// changes nothing.
TEST(PlaybackFormat, BestFitHalvesCameraRawAndItsHighRates) {
  struct Case {
    const char* fourcc;
    int width, height;
    VyxTimeBase rate;
    int wantW, wantH;
    double wantFps;
  } cases[] = {
      {"C10h", 4096, 2160, VyxTimeBase(120000, 1001), 2048, 1080, 59.94},
      {"C10h", 4096, 2160, VyxTimeBase(50, 1), 2048, 1080, 50},
      {"v210", 1920, 1080, VyxTimeBase(30000, 1001), 1920, 1080, 29.97},
      {"v210", 3840, 2160, VyxTimeBase(60000, 1001), 3840, 2160, 59.94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fourcc) + " " + std::to_string(c.width));
    Vyx_VideoFormat f = EnginePlayback::GetBestFitVideoFormat(c.width, c.height, c.rate, false, false, Code(c.fourcc));
    // Stops before an empty format is queried for its size and rate.
    ASSERT_NE(f, Vyx_VideoFormat_None);
    VyxVideoFormat format(f);
    EXPECT_EQ(format.QueryWidth(), c.wantW);
    EXPECT_EQ(format.QueryHeight(), c.wantH);
    // The tolerance is tight enough to tell 59.94 from 60 and 29.97 from 30.
    EXPECT_NEAR(format.QueryFrameRateFps(), c.wantFps, 0.01);
  }
}

// Some codecs fix the format whatever the default is, as v210 gives 1 with a default of 2. Others
// follow the default, as AVdh does in all three of its rows. With ap4h the default selects between
// two others: 2 gives 4 and 1 gives 8.
TEST(PlaybackFormat, PreferredPixelFormatByCodecAndDefault) {
  EnginePlayback engine;
  struct Case {
    const char* fourcc;
    int defaultFormat;
    int want;
  } cases[] = {
      {"v210", 2, 1},  {"2vuy", 1, 2}, {"dvh5", 1, 2}, {"dv25", 4, 2}, {"BGRA", 1, 4}, {"24BG", 1, 4},
      {"C10h", 2, 8},  {"R10k", 2, 8}, {"R10g", 1, 8}, {"ap4h", 2, 4}, {"ap4h", 1, 8}, {"apch", 2, 2},
      {"apch", 1, 1},  {"apcs", 2, 2}, {"AVdh", 1, 1}, {"AVdh", 2, 2}, {"AVdh", 8, 8}, {"AVdn", 4, 4},
      {"mjpg", 8, 8},  {"mjpg", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fourcc) + " default " + std::to_string(c.defaultFormat));
    EXPECT_EQ(int(engine.GetPreferredHwPixelFormat(Code(c.fourcc), Vyx_PixelFormat(c.defaultFormat))), c.want);
  }
}

TEST(PlaybackFormat, MultithreadOnlyForFourKProRes) {
  // The formats are looked up under v210 because its size is kept. The result stands for the
  // raster alone; the codec is passed separately below.
  Vyx_VideoFormat uhd = EnginePlayback::GetBestFitVideoFormat(3840, 2160, VyxTimeBase(60000, 1001), false, false,
                                                             Code("v210"));
  Vyx_VideoFormat hd = EnginePlayback::GetBestFitVideoFormat(1920, 1080, VyxTimeBase(30000, 1001), false, false,
                                                            Code("v210"));
  EXPECT_FALSE(EnginePlayback::IsMultithreadFormat(Code("apch"), hd));
  EXPECT_TRUE(EnginePlayback::IsMultithreadFormat(Code("ap4h"), uhd));
  EXPECT_TRUE(EnginePlayback::IsMultithreadFormat(Code("apcn"), uhd));
  EXPECT_FALSE(EnginePlayback::IsMultithreadFormat(Code("AVdh"), uhd));
  EXPECT_FALSE(EnginePlayback::IsMultithreadFormat(Code("v210"), uhd));
}

// A null want stands for the answer 0, no suitable decoder output. The answer may differ from the
// device's format: apch for an R10k device gives BGRA, while ap4h gives R10k itself.
TEST(PlaybackFormat, DecoderOutputThatNeedsNoConversion) {
  struct Case {
    const char *codec, *device, *want;
  } cases[] = {
      {"AVdn", "BGRA", nullptr}, {"AVdn", "v210", "v210"}, {"AVdh", "ARGB", "ARGB"}, {"apcn", "BGRA", "BGRA"},
      {"apch", "R10k", "BGRA"},  {"apch", "ARGB", "BGRA"}, {"apco", "v210", "v210"}, {"apch", "R10g", nullptr},
      {"ap4h", "R10k", "R10k"},  {"ap4h", "ARGB", "BGRA"}, {"ap4h", "2vuy", "2vuy"}, {"ap4h", "yuv2", nullptr},
      {"v210", "v210", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " to " + c.device);
    // The codec comes first and the device format second; both are plain numbers, so swapping them
    // would still compile.
    EXPECT_EQ(EnginePlayback::GetOptimizedDecompressFourcc(Code(c.codec), Code(c.device)),
              c.want ? Code(c.want) : 0u);
  }
}

TEST(PlaybackFormat, AvidCodecsLookAtTheBestFitFormat) {
  // The best fit comes from the clip at Open; without a device the engine
  // keeps none and the tables fall to their depth rule.
  EnginePlayback engine;
  // With no best fit known, the default passed in comes back unchanged, 1 as 1 and 8 as 8.
  EXPECT_EQ(int(engine.GetPreferredHwPixelFormat(Code("AVdn"), Vyx_PixelFormat(1))), 1);
  EXPECT_EQ(int(engine.GetPreferredHwPixelFormat(Code("AVdn"), Vyx_PixelFormat(8))), 8) << "the default rule is last";
}
