/*
 * Feeds hand-made device and clip descriptions to the settings chooser and checks which video and
 * pixel format come out. The selection tests find format codes by raster, rate and field order
 * instead of naming them, fill a Case and pass it to Choose, which builds a fresh chooser and
 * fresh records, so nothing carries over between choices. The order in which formats are listed is
 * part of the input, and some tests swap it to show what decides. The last test drives the module
 * directly, for refused records and for Close.
 */
#include "streamsautosettings.h"
#include "streamsfourcc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The format codes with the given raster, rate and kind, in code order.
std::vector<Vyx_VideoFormat> Formats(int w, int h, VyxTimeBase rate, int order, int psf) {
  std::vector<Vyx_VideoFormat> out;
  for (int c = 1; c <= Vyx_VideoFormat_Last; ++c) {
    VyxVideoFormat f(static_cast<Vyx_VideoFormat>(c));
    VyxTimeBase r = f.QueryTimebase();
    if (f.QueryWidth() != w || f.QueryHeight() != h || !r.IsCloseTo(rate)) continue;
    // A negative order or psf means any. Otherwise psf 1 asks for PsF formats and 0 for those that
    // are not.
    if (order >= 0 && f.QueryInterlace() != order) continue;
    if (psf >= 0 && f.QueryIsPSF() != (psf == 1)) continue;
    out.push_back(static_cast<Vyx_VideoFormat>(c));
  }
  return out;
}

// Takes the lowest matching code. The check is EXPECT because gtest's fatal assertions need a
// function returning void; with no match the failure is recorded and the test goes on with None.
Vyx_VideoFormat One(int w, int h, VyxTimeBase rate, int order, int psf) {
  std::vector<Vyx_VideoFormat> f = Formats(w, h, rate, order, psf);
  EXPECT_FALSE(f.empty()) << w << "x" << h << " order " << order << " psf " << psf;
  return f.empty() ? Vyx_VideoFormat_None : f[0];
}

// Filled by position in the tests, so the order of the members matters. The last two have defaults
// and can be left off.
struct Case {
  std::vector<Vyx_VideoFormat> formats;
  std::vector<long long> pixelFormats;
  int w, h;
  VyxTimeBase rate;
  long long order;
  long long hint;
  long long fourcc = 0;
  StreamsRect aspect = StreamsRect(0, 0, 0, 0);
};

// Runs one choice; answers the result and fills the chosen formats.
StreamsErr Choose(const Case& s, long long& video, long long& pixel, long long presetVideo = 0) {
  StreamsAutoSettings auto_;
  StreamsDataDeviceFeatures features;
  // The count goes in key 4 and the formats in key 5 by index; keys 2 and 3 do the same for pixel
  // formats. An empty list is thus a count of 0.
  features.SetType(4, static_cast<long long>(s.formats.size()));
  for (unsigned int i = 0; i < s.formats.size(); ++i) features.SetType(5, static_cast<long long>(s.formats[i]), i);
  features.SetType(2, static_cast<long long>(s.pixelFormats.size()));
  for (unsigned int i = 0; i < s.pixelFormats.size(); ++i) features.SetType(3, s.pixelFormats[i], i);
  StreamsDataMedia media;
  media.SetType(1, StreamsRect(0, 0, s.w, s.h));
  media.SetType(6, s.rate);
  media.SetType(9, s.order);
  media.SetType(2, s.fourcc);
  media.SetType(8, s.aspect);
  // Features and clip must be set before Do, which is handed nothing but the device records.
  EXPECT_EQ(auto_.Set(features), 0u);
  EXPECT_EQ(auto_.Set(media), 0u);
  StreamsDataDevice in, out;
  // 0 in key 7 leaves the video format to the chooser. The hint in key 12 prefers PsF at 1 and
  // progressive at 0; -1 states no preference.
  in.SetType(7, presetVideo);
  in.SetType(6, 0LL);
  in.SetType(12, s.hint);
  StreamsErr r = auto_.Do(in, out);
  // Read whatever the result, so that tests can check what a failed choice leaves in the output.
  video = out.QueryInt64(7);
  pixel = out.QueryInt64(6);
  return r;
}

TEST(StreamsAutoSettings, SpecialCaseRowWinsOverAnEarlierOrdinaryMatch) {
  Vyx_VideoFormat p720_25 = One(1280, 720, VyxTimeBase(25, 1), 0, -1);
  Vyx_VideoFormat p720_50 = One(1280, 720, VyxTimeBase(50, 1), 0, -1);
  long long video = 0, pixel = 0;
  // 720p25 matches the clip's raster and rate exactly and is listed first, yet 720p50 must win;
  // trying the ordinary rules first would fail here.
  ASSERT_EQ(Choose({{p720_25, p720_50}, {}, 1280, 720, VyxTimeBase(25, 1), 0, -1}, video, pixel), 0u);
  EXPECT_EQ(video, p720_50);
  EXPECT_EQ(pixel, 2);  // fallback pixel format
}

TEST(StreamsAutoSettings, FourKRowsHonourThePsfPreference) {
  Vyx_VideoFormat p4k = One(4096, 2160, VyxTimeBase(24000, 1001), 0, 0);
  Vyx_VideoFormat sf4k = One(4096, 2160, VyxTimeBase(24000, 1001), 0, 1);
  long long video = 0, pixel = 0;
  // Hint 1, only a true progressive format: the row is skipped and the
  // ordinary rule wants PsF, so nothing fits.
  EXPECT_EQ(Choose({{p4k}, {}, 4096, 2304, VyxTimeBase(24000, 1001), 0, 1}, video, pixel), 3u);
  // The PsF format is listed second, so the hint and not the position picks it.
  ASSERT_EQ(Choose({{p4k, sf4k}, {}, 4096, 2304, VyxTimeBase(24000, 1001), 0, 1}, video, pixel), 0u);
  EXPECT_EQ(video, sf4k);
  // Without a preference, the lone progressive format refused above is accepted.
  ASSERT_EQ(Choose({{p4k}, {}, 4096, 2304, VyxTimeBase(24000, 1001), 0, -1}, video, pixel), 0u);
  EXPECT_EQ(video, p4k);
}

TEST(StreamsAutoSettings, InterlacedClipAndFieldOrderFallback) {
  Vyx_VideoFormat i1080 = One(1920, 1080, VyxTimeBase(30000, 1001), 2, -1);
  std::vector<Vyx_VideoFormat> psf = Formats(1920, 1080, VyxTimeBase(30000, 1001), 0, 1);
  std::vector<Vyx_VideoFormat> prog = Formats(1920, 1080, VyxTimeBase(30000, 1001), 0, 0);
  long long video = 0, pixel = 0;
  ASSERT_EQ(Choose({{i1080}, {}, 1920, 1080, VyxTimeBase(30000, 1001), 2, -1}, video, pixel), 0u);
  EXPECT_EQ(video, i1080);
  // Skips this part when the format table lacks either kind, where One would record a failure.
  if (!psf.empty() && !prog.empty()) {
    // No interlaced 29.97 format: the second search picks by the PsF hint.
    ASSERT_EQ(Choose({{prog[0], psf[0]}, {}, 1920, 1080, VyxTimeBase(30000, 1001), 2, 1}, video, pixel), 0u);
    EXPECT_EQ(video, psf[0]);
    // The list is swapped together with the hint, so the wanted format is second both times and
    // taking the first would fail.
    ASSERT_EQ(Choose({{psf[0], prog[0]}, {}, 1920, 1080, VyxTimeBase(30000, 1001), 2, 0}, video, pixel), 0u);
    EXPECT_EQ(video, prog[0]);
  }
}

TEST(StreamsAutoSettings, UnknownRateFallsBackToNtscSmallestHolder) {
  Vyx_VideoFormat sd = One(720, 486, VyxTimeBase(30000, 1001), 1, -1);
  Vyx_VideoFormat hd = One(1920, 1080, VyxTimeBase(30000, 1001), 2, -1);
  long long video = 0, pixel = 0;
  // No format offered runs at 12 fps, so 29.97 is assumed. Both rasters hold 720 x 486; the
  // smaller wins although it is listed last.
  ASSERT_EQ(Choose({{hd, sd}, {}, 720, 486, VyxTimeBase(12, 1), 1, -1}, video, pixel), 0u);
  EXPECT_EQ(video, sd);
}

TEST(StreamsAutoSettings, NothingFitsAnswersThree) {
  Vyx_VideoFormat p720_50 = One(1280, 720, VyxTimeBase(50, 1), 0, -1);
  // Starts at 1 so that the 0 expected below must come from the output record.
  long long video = 1, pixel = 0;
  // 25 fps 1080 clip on a device with only 720p50: no search finds a format.
  EXPECT_EQ(Choose({{p720_50}, {}, 1920, 1080, VyxTimeBase(25, 1), 0, -1}, video, pixel), 3u);
  EXPECT_EQ(video, 0);
  EXPECT_EQ(pixel, 2);
  EXPECT_EQ(Choose({{}, {}, 1920, 1080, VyxTimeBase(25, 1), 0, -1}, video, pixel), 3u);
}

TEST(StreamsAutoSettings, PixelFormatChoice) {
  Vyx_VideoFormat i1080 = One(1920, 1080, VyxTimeBase(30000, 1001), 2, -1);
  long long video = 0, pixel = 0;
  // The aspect widens the clip to the device raster: 1280 x 3/2 = 1920 here, and 1440 x 4/3 = 1920
  // in the next case.
  Case dvc{{i1080}, {}, 1280, 1080, VyxTimeBase(30000, 1001), 2, -1};
  dvc.aspect = StreamsRect(0, 0, 3, 2);
  ASSERT_EQ(Choose(dvc, video, pixel), 0u);
  EXPECT_EQ(pixel, 10);
  Case hdv{{i1080}, {}, 1440, 1080, VyxTimeBase(30000, 1001), 2, -1};
  hdv.aspect = StreamsRect(0, 0, 4, 3);
  ASSERT_EQ(Choose(hdv, video, pixel), 0u);
  EXPECT_EQ(pixel, 12);

  // A FourCC whose pixel format the device lists keeps it; else 2.
  const unsigned int v210 = StreamsFourccCode('v', '2', '1', '0');
  long long listed = StreamsFourcc::ConvertFourccToVyxPixelFormat(v210);
  // A FourCC without a pixel format would make the checks below meaningless, so the test stops
  // here.
  ASSERT_NE(listed, 0);
  // The matching pixel format is listed after 5, so taking the first one listed would fail.
  Case own{{i1080}, {5, listed}, 1920, 1080, VyxTimeBase(30000, 1001), 2, -1, v210};
  ASSERT_EQ(Choose(own, video, pixel), 0u);
  EXPECT_EQ(pixel, listed);
  own.pixelFormats = {5};
  ASSERT_EQ(Choose(own, video, pixel), 0u);
  EXPECT_EQ(pixel, 2);
}

TEST(StreamsAutoSettings, GivenVideoFormatIsKept) {
  Vyx_VideoFormat i1080 = One(1920, 1080, VyxTimeBase(30000, 1001), 2, -1);
  Vyx_VideoFormat p720_50 = One(1280, 720, VyxTimeBase(50, 1), 0, -1);
  long long video = 0, pixel = 0;
  // The preset is neither in the device's list nor close to the clip, and still comes back
  // unchanged.
  ASSERT_EQ(Choose({{i1080}, {}, 1920, 1080, VyxTimeBase(30000, 1001), 2, -1}, video, pixel, p720_50), 0u);
  EXPECT_EQ(video, p720_50);
  EXPECT_EQ(pixel, 2);
}

TEST(StreamsAutoSettings, EqualDistancesTieBreaks) {
  long long video = 0, pixel = 0;
  // PsF candidates with equal distances and hint 1: the later one wins. A
  // 1984 x 1100 clip fits neither, so the third search (raster need not
  // hold it) sees both 64 pixels wider or narrower and 20 lines short.
  Vyx_VideoFormat sf1920 = One(1920, 1080, VyxTimeBase(24000, 1001), 0, 1);
  Vyx_VideoFormat sf2048 = One(2048, 1080, VyxTimeBase(24000, 1001), 0, 1);
  ASSERT_EQ(Choose({{sf1920, sf2048}, {}, 1984, 1100, VyxTimeBase(24000, 1001), 0, 1}, video, pixel), 0u);
  EXPECT_EQ(video, sf2048);
  // The same two formats swapped: the answer swaps too, so position decides and not width or code.
  ASSERT_EQ(Choose({{sf2048, sf1920}, {}, 1984, 1100, VyxTimeBase(24000, 1001), 0, 1}, video, pixel), 0u);
  EXPECT_EQ(video, sf1920);
}

TEST(StreamsAutoSettings, OtherRecordsAndClose) {
  StreamsAutoSettings a;
  EXPECT_STREQ(a.Id(), "StreamsAutoSettings");
  StreamsDataMedia m;
  m.SetType(13, 640LL);
  ASSERT_EQ(a.Set(m), 0u);
  StreamsDataMedia back;
  ASSERT_EQ(a.Query(back), 0u);
  EXPECT_EQ(back.QueryInt64(13), 640);
  StreamsDataDevice d;
  // Do wants a device record on both sides; each mixed pair is refused.
  EXPECT_EQ(a.Do(d, m), 3u);
  EXPECT_EQ(a.Do(m, d), 3u);
  EXPECT_EQ(a.Set(d), 3u);
  EXPECT_EQ(a.Open(), 0u);
  EXPECT_EQ(a.Close(), 0u);
  // Both records have the right type here, so the 3 comes from the closed state and not from the
  // type check.
  EXPECT_EQ(a.Do(d, d), 3u);  // no state after Close
  EXPECT_EQ(a.Close(), 0u);
}

}  // namespace
