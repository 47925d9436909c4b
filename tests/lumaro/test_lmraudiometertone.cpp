// A tone movie made by ffmpeg, played into the video screen frame by frame:
// the levels the screen sends to the meters against python3's reading of the
// same decoded samples.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <fstream>
#include <sstream>

#include "lmraudiochannelgroup.h"
#include "lmraudiometer.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "lmrvideoscreen.h"
#include "streamsclip.h"
#include "streamsdatablip.h"
#include "streamsdataframe.h"
#include "streamsdatamedia.h"
#include "vyxtestenv.h"

namespace {

// The level of each block: the loudest 64-sample RMS window, +3 dB.
const char* const kLevels = R"(
import math, sys
raw = open(sys.argv[1], 'rb').read()
samples = [int.from_bytes(raw[i:i + 3], 'little', signed=True) / 8388608.0 for i in range(0, len(raw) - 2, 3)]
pos, out = 0, []
for size in map(int, sys.argv[2].split(',')):
    block, pos = samples[pos:pos + size], pos + size
    loudest, remaining, k = 0.0, len(block), 0
    while remaining > 64:
        loudest = max(loudest, sum(v * v for v in block[64 * k:64 * k + 64]))
        remaining, k = remaining - 64, k + 1
    out.append('%.5f' % (20 * math.log10(math.sqrt(loudest / 64)) + 3) if loudest > 0 else '-inf')
print(' '.join(out))
)";

// Reads the movie block by block, writes each block to the screen as a frame and collects the
// meter signals. The same sound, decoded by ffmpeg, is then measured by the script and compared
// block by block.
TEST(MeterTone, LevelOfAToneMovie) {
  const std::string dir = vyxtest::MakeTempFolder("tone");
  const std::string movie = dir + "/tone.mov";
  ASSERT_TRUE(lmrtest::MakeToneMovie(movie, "-t 0.5")) << "ffmpeg could not make the movie";

  LMR::registerStreamsModules();
  StreamsClip clip;
  StreamsDataFile file;
  StreamsPath path = LMR::qstringToStreamsPath(QString::fromStdString(movie));
  file.SetType(1, path);
  file.SetType(3, 1LL);
  clip.Set(file);
  ASSERT_EQ(clip.Open(), 0u);
  StreamsDataMedia media;
  clip.Query(media);
  const long long frames = media.QueryInt64(5);
  // Guards against a movie so short that the loops below would prove little.
  ASSERT_GE(frames, 10);

  LmrVideoScreen screen;
  QSignalSpy meters(&screen, &LmrVideoScreen::updateVuMeters);
  std::string sizes;
  for (long long n = 0; n < frames; ++n) {
    StreamsDataBlip* block = new StreamsDataBlip;
    block->SetType(3, n);
    ASSERT_EQ(clip.Read(*block), 0u) << n;
    VyxAudioBase format = block->QueryAudioBase(4);
    ASSERT_EQ(format.GetChannelCount(), 1u);
    // Bytes divided by the size of one sample; the track is mono, so this counts samples. The
    // script needs the counts to cut the raw stream at the same places.
    long long samples = block->QueryInt64(2) / format.GetSize();
    sizes += (n ? "," : "") + std::to_string(samples);
    StreamsDataFrame frame;  // as an engine writes it
    frame.AddData(block, false);
    EXPECT_EQ(screen.Write(frame), 0u);
  }
  clip.Close();
  // One signal for each written frame, so the index n below names the same block in both lists.
  ASSERT_EQ(meters.count(), frames);

  std::ofstream(dir + "/levels.py") << kLevels;
  int status = -1;
  // Headerless 24 bit little endian samples, the three bytes per value the script unpacks.
  lmrtest::Run("ffmpeg -v error -i '" + movie + "' -map 0:a -f s24le '" + dir + "/tone.raw'", &status);
  ASSERT_EQ(status, 0);
  std::istringstream expected(lmrtest::Run("python3 '" + dir + "/levels.py' '" + dir + "/tone.raw' " + sizes));

  LmrAudioChannelGroup group(nullptr, 8);
  for (long long n = 0; n < frames; ++n) {
    SCOPED_TRACE(n);
    AudioMeterData data = meters.at(int(n)).at(0).value<AudioMeterData>();
    double level = 0;
    // Fails as well when the script gave fewer levels than there are frames.
    ASSERT_TRUE(expected >> level);
    EXPECT_EQ(data.count, 1);  // nothing for the other channels
    EXPECT_NEAR(data.level[0], level, 0.01);
    // Pins the script's own result, so two readings that agree on a wrong level do not pass.
    EXPECT_NEAR(level, -19.6, 0.3);
    for (int c = 0; c < data.count; ++c) group.setValue(c, data.level[c]);
  }
  // -19.6 dB reads as the -20 dB entry: 55 units.
  EXPECT_EQ(group.meter(0)->output(), 55);
  // The data held one channel, so no level reached the other seven meters.
  for (int c = 1; c < 8; ++c) EXPECT_EQ(group.meter(c)->output(), 0) << c;
}

}  // namespace
