// Sound recorded without its pictures ("No Video", as a recording or a batch
// row of audio tracks alone writes it) keeps the time code of the pictures
// it was logged with: the movie has the time-code track a movie with picture
// gets, at the input's rate and drop-frame form, spanning the sound. Read
// back with ffprobe.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "lmrcaptureengine.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "streamsclip.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "vyxtestenv.h"
#include "zkr4moduletest.h"

using namespace moduletest;

namespace {

std::string SoundProbe(const std::string& path, const char* stream, const char* entries) {
  return lmrtest::Run(std::string("ffprobe -v error -select_streams ") + stream + " -show_entries " + entries +
                      " -of default=nw=1:nk=1 '" + path + "'");
}

struct SoundCase {
  const char* name;
  ZKR4VideoFormat format;
  bool picture;          // v210 with picture, else "No Video"
  long long base;        // the first frame's time code as a frame count; -1 the input's own
  const char* timecode;  // as ffprobe reads it: exactly, or a pattern of its form
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SoundTimecode : public ModuleTest, public ::testing::WithParamInterface<SoundCase> {
protected:
  long long Status(EngineCapture& engine, int key) {
    StreamsDataFrameworkStatus status;
    engine.Query(status);
    return status.QueryInt64(key);
  }
};

TEST_P(SoundTimecode, TheMovieHasTheTimeCodeTrackOfThePictures) {
  const SoundCase& c = GetParam();
  Feed(DEVICE_ID_TULQ4K, c.format);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, c.format);
  record.SetType(6, 1LL);
  std::unique_ptr<StreamsDevice> device(StreamsDeviceFactory::CreateComponent(unsigned(IndexOf(DEVICE_ID_TULQ4K)), true));
  ASSERT_NE(device, nullptr);
  device->Set(record);
  ASSERT_EQ(device->Open(true), 0u);
  ASSERT_EQ(Command(*device, 34), 0u);
  VyxVideoFormat format(device->QueryVideoFormat());
  StreamsDataDeviceFeatures features;
  device->Query(features);
  VyxAudioBase audio = features.QueryAudioBase(7);
  ASSERT_GT(audio.GetChannelCount(), 0u);
  audio.SetSize(3);
  audio.SetInterleaved(1);

  const std::string dir = vyxtest::MakeTempFolder(c.name);
  const std::string path = dir + "/sound.mov";
  StreamsDataMedia media;
  media.SetType(2, (long long)(c.picture ? StreamsFourcc("v210").Query() : LMR::kNoVideoFcc));
  media.SetType(13, (long long)format.QueryWidth());
  media.SetType(14, (long long)format.QueryHeight());
  media.SetType(6, format.QueryTimebase());
  media.SetType(9, (long long)format.QueryInterlace());
  media.SetType(7, audio);

  LMR::registerStreamsModules();
  StreamsClip clip;
  StreamsDataFile file;
  StreamsPath target(path.c_str());
  file.SetType(1, target);
  file.SetType(2, 1LL);
  ASSERT_EQ(clip.Set(file), 0u);
  clip.Set(media);
  StreamsDataClip streams;
  clip.Query(streams);
  streams.SetType(2, c.picture ? 1LL : 0LL);  // as the transport and the batch rows set it
  clip.Set(streams);
  clip.Connect(*LmrDataSingleton::getPointerToPack(), 7);
  ASSERT_EQ(clip.Open(), 0u);

  std::unique_ptr<EngineCapture> engine(new EngineCapture);
  engine->Connect(*device, 1);
  engine->Connect(clip, 2);
  engine->Connect(*LmrDataSingleton::getPointerToPack(), 7);
  EXPECT_EQ(engine->Set(media), 0u);
  ASSERT_EQ(engine->Open(), 0u);
  const long long frames = 15;
  StreamsDataControl start(1, 13);
  start.SetType(3, frames);
  start.SetType(2, c.base);
  ASSERT_EQ(engine->Write(start), 0u);
  const uint64_t period = uint64_t(1e9 / format.QueryFrameRateFps());
  long long last = Status(*engine, 0);
  for (int step = 0; step < 4000 && Status(*engine, 8) < frames; ++step) {
    clock.Advance(period);
    for (int wait = 0; wait < 2000 && Status(*engine, 0) == last && Status(*engine, 8) < frames; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    last = Status(*engine, 0);
  }
  ASSERT_EQ(Status(*engine, 8), frames);
  StreamsDataControl stop(1, 12);
  EXPECT_EQ(engine->Write(stop), 0u);
  EXPECT_EQ(engine->Close(), 0u);
  engine.reset();
  ASSERT_EQ(clip.Close(), 0u);
  device->Close();

  EXPECT_EQ(SoundProbe(path, "v", "stream=index"), c.picture ? "0\n" : "") << "pictures only when asked for";
  EXPECT_EQ(SoundProbe(path, "d:0", "stream=codec_tag_string"), "tmcd\n");
  const std::string timecode = SoundProbe(path, "d:0", "stream_tags=timecode");
  if (c.base >= 0)
    EXPECT_EQ(timecode, std::string(c.timecode) + "\n");
  else
    EXPECT_TRUE(std::regex_match(timecode, std::regex(c.timecode))) << timecode;
  EXPECT_EQ(lmrtest::Run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + path +
                         "' | grep -c audio"),
            std::to_string(audio.GetChannelCount()) + "\n");
  if (!c.picture) {
    // The one time-code sample spans the sound.
    const double sound = std::atof(SoundProbe(path, "a:0", "stream=duration").c_str());
    const double timecode = std::atof(SoundProbe(path, "d:0", "stream=duration").c_str());
    EXPECT_GT(sound, 0.0);
    EXPECT_NEAR(timecode, sound, 1.0 / format.QueryFrameRateFps());
  }
}

// The simulated input counts non-drop: 01:00:00:00 is frame 108000 of its
// 29.97 count and frame 90000 at 25 fps; without a start the input's own
// time code is taken.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SoundTimecode,
    ::testing::Values(SoundCase{"ntsc_picture", ZKR4_FORMAT_1080i_5994, true, 108000, "01:00:00:00"},
                      SoundCase{"ntsc_sound", ZKR4_FORMAT_1080i_5994, false, 108000, "01:00:00:00"},
                      SoundCase{"ntsc_sound_input", ZKR4_FORMAT_1080i_5994, false, -1, "[0-9]{2}:[0-9]{2}:[0-9]{2}[:;][0-9]{2}\n"},
                      SoundCase{"pal_picture", ZKR4_FORMAT_1080i_5000, true, 90000, "01:00:00:00"},
                      SoundCase{"pal_sound", ZKR4_FORMAT_1080i_5000, false, 90000, "01:00:00:00"}),
    [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// A frame whose rate is not known gives no time-code track (the clip's log
// says why).
class SoundTimecodeWithoutRate : public ModuleTest {};

TEST_F(SoundTimecodeWithoutRate, NoTrackIsWritten) {
  LMR::registerStreamsModules();
  const std::string path = vyxtest::MakeTempFolder("norate") + "/sound.mov";
  StreamsClip clip;
  StreamsDataFile file;
  StreamsPath target(path.c_str());
  file.SetType(1, target);
  file.SetType(2, 1LL);
  clip.Set(file);
  StreamsDataMedia media;
  media.SetType(2, (long long)LMR::kNoVideoFcc);
  clip.Set(media);
  StreamsDataClip streams;
  clip.Query(streams);
  streams.SetType(2, 0LL);
  clip.Set(streams);
  ASSERT_EQ(clip.Open(), 0u);
  StreamsDataVideoImage image;
  image.SetType(6, 0LL);
  image.SetType(9, VyxTimeBase(0, 0));  // no rate
  image.SetType(12, 90000LL);
  EXPECT_EQ(clip.Write(image), 0u);
  EXPECT_EQ(clip.Close(), 0u);
  EXPECT_EQ(SoundProbe(path, "d", "stream=index"), "");
}

}  // namespace
