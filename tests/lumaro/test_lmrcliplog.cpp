// The bin's clip record from capture settings and the capture mode's marks,
// and the checks before a clip is logged (folder, existing file, no media).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "lmrcliplog.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrviewerstate.h"
#include "streamsdatadevice.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "vyxtestenv.h"
#include "vyxvideoformat.h"

namespace {

uint32_t F(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

class NullScreen : public StreamsIo {
public:
  StreamsErr Open() override { return 0; }
  StreamsErr Close() override { return 0; }
};

// A viewer state whose device record holds a chosen video format and which
// keeps the device record it is given.
class DeviceState : public LmrViewerState {
public:
  explicit DeviceState(StreamsIo* screen) : LmrViewerState(screen) {}
  // Fills field 7 of a device record with the chosen format. Any other record, or a format still
  // at 0, gives 3, so a test that leaves format alone runs without a video format from the device.
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataDevice") || format == 0) return 3;
    data.SetType(7, format);
    return 0;
  }
  // Counts the device records sent and keeps field 18, the scale type. scaleType starts at -1
  // because 0 is itself a value that can be sent, the one for no scaling.
  StreamsErr Set(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataDevice")) return 3;
    ++sets;
    scaleType = data.QueryInt64(18);
    return 0;
  }
  long long format = 0;
  int sets = 0;
  long long scaleType = -1;
};

// Answers the next message box with the given button and keeps its texts.
struct BoxAnswer {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool seen = false;
};
// A message box blocks its caller in a modal event loop, so the click has to come from a timer
// started before the call under test. Keep the returned timer until that call is over, since
// destroying it ends the polling. The lambda holds answer by reference, so answer must outlive the
// timer and is declared before it. The box must have the given button, as button() returns null
// for one it lacks.
std::unique_ptr<QTimer> AnswerNextBox(BoxAnswer& answer, QMessageBox::StandardButton button) {
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [&answer, button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer repeats, so a tick that finds no message box simply leaves the work to the next
    // one. Once seen is set, later ticks click nothing.
    if (box == nullptr || answer.seen) return;
    answer.seen = true;
    answer.title = box->windowTitle();
    answer.text = box->text();
    answer.icon = box->icon();
    box->button(button)->click();
  });
  timer->start(5);
  return timer;
}

class ClipLog : public ::testing::Test {
protected:
  void SetUp() override {
    lmrtest::ClearSettings();
    LmrDataSingleton::instance();
    state = std::make_unique<DeviceState>(&screen);
    // The trailing slash is needed because the expected paths are made by plain joining, as in
    // folder + "b.mov".
    folder = QString::fromStdString(vyxtest::MakeTempFolder("clips")) + QLatin1Char('/');
  }
  LMR::CaptureSettings Settings(uint32_t video, uint32_t audio, int channels) {
    LMR::CaptureSettings s;
    s.fullClipName = QStringLiteral("reel1_take01.mov");
    s.capturePath = folder;
    s.fileType = QStringLiteral("MOV File");
    s.reelName = QStringLiteral("reel1");
    s.videoFormatFcc = video;
    s.audioFormatFcc = audio;
    s.audioChannels = channels;
    return s;
  }
  // Sets guiStates[0], which is the capture mode's state. Both marks belong to the clip, so 0 to
  // 24 is 25 frames, one second at 25 frames a second.
  void CaptureMode(VyxTimeBase timeBase, bool dropFrame, long long in, long long out) {
    state->guiStates[0].timeBase = timeBase;
    state->guiStates[0].dropFrame = dropFrame;
    state->guiStates[0].markIn = in;
    state->guiStates[0].markOut = out;
  }
  // Declared before state, which is given a pointer to it, so that it is destroyed after state.
  NullScreen screen;
  std::unique_ptr<DeviceState> state;
  QString folder;
};

// A missing key and an empty value both come back as an empty string, so tests that care about the
// difference also ask map.contains.
QString At(const QVariantMap& map, const char* key) { return map.value(QString::fromLatin1(key)).toString(); }

TEST_F(ClipLog, AVideoAndSixteenChannelClip) {
  state->format = VyxVideoFormat(1920, 1080, 30000, 1001, true, false).Query();
  // With 30 counted frames a second, out mark 299 is 9 * 30 + 29, or 00:00:09:29. The duration
  // counts both marks: 299 - 0 + 1 = 300 frames, or 00:00:10:00.
  CaptureMode(VyxTimeBase(30000, 1001), false, 0, 299);
  // The viewer's current mode does not matter: the capture mode's marks count.
  state->mode = 1;
  state->guiStates[1].markIn = 50;
  state->guiStates[1].markOut = 60;
  QVariantMap map;
  // The map goes in with two entries. The key the record does not use has to survive, while the
  // old "online" value has to be replaced by "No".
  map[QStringLiteral("keep")] = QStringLiteral("kept");
  map[QStringLiteral("online")] = QStringLiteral("Yes");
  LMR::buildClipRecord(state.get(), Settings(F("2vuy"), F("in24"), 16), map);
  EXPECT_EQ(At(map, "keep"), "kept");
  EXPECT_EQ(At(map, "type"), "MOV File");
  EXPECT_EQ(At(map, "tape"), "reel1");
  EXPECT_EQ(At(map, "name"), "reel1_take01.mov");
  EXPECT_EQ(At(map, "file_path"), folder + "reel1_take01.mov");
  EXPECT_EQ(At(map, "video_fourcc"), "'2vuy'");
  EXPECT_EQ(At(map, "audio_fourcc"), "'in24'");
  EXPECT_TRUE(At(map, "audio_format_name").endsWith(", 48kHz"));
  EXPECT_EQ(At(map, "sequence"), "No");
  EXPECT_EQ(At(map, "tracks"), "1V, 16A");
  EXPECT_EQ(At(map, "rate"), "29.97");
  EXPECT_EQ(At(map, "drop_frame"), "No");
  EXPECT_EQ(At(map, "media_in"), "00:00:00:00");
  EXPECT_EQ(At(map, "media_out"), "00:00:09:29");
  // Left, as both marks are, to the recorded file.
  EXPECT_TRUE(map.contains(QStringLiteral("mark_duration")));
  EXPECT_TRUE(At(map, "mark_duration").isEmpty());
  EXPECT_EQ(At(map, "media_duration"), "00:00:10:00");
  EXPECT_EQ(At(map, "genre"), "Audio-Video");
  EXPECT_EQ(At(map, "online"), "No");
  EXPECT_TRUE(map.contains(QStringLiteral("mark_in")));
  EXPECT_TRUE(At(map, "mark_in").isEmpty());
  EXPECT_TRUE(At(map, "mark_out").isEmpty());
  EXPECT_EQ(At(map, "size"), "1920x1080i");
  for (const char* key : {"meta_author", "meta_copyright", "modified_time"}) {
    EXPECT_TRUE(map.contains(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(At(map, key).isEmpty()) << key;
  }
  // Every value is a text.
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    EXPECT_EQ(it.value().typeId(), QMetaType::QString) << it.key().toStdString();
  QVariantMap again;
  LMR::buildClipRecord(state.get(), Settings(F("2vuy"), F("in24"), 16), again);
  EXPECT_NE(At(map, "id"), At(again, "id"));
  EXPECT_FALSE(At(map, "id").isEmpty());
}

TEST_F(ClipLog, TracksAndGenreByMedia) {
  // The device runs at 59.94 while the capture mode counts 25 frames a second. The rate expected
  // below is 25.00, so it has to come from the capture mode, and the size from the device.
  state->format = VyxVideoFormat(1280, 720, 60000, 1001, false, false).Query();
  CaptureMode(VyxTimeBase(25, 1), false, 0, 24);
  struct Case {
    uint32_t video, audio;
    int channels;
    const char* tracks;
    const char* genre;
    bool hasSize;
  };
  const uint32_t none = 0x20202020;
  // Audio needs both a code and channels to count. The second row has a code with 0 channels, the
  // third has 2 channels with a blank code, and both must come out as "1V" and "Video".
  const Case cases[] = {
      {none, F("in24"), 8, "8A", "Audio", false},
      {F("v210"), F("in24"), 0, "1V", "Video", true},
      {F("v210"), none, 2, "1V", "Video", true},
      {F("v210"), F("in24"), 2, "1V, 2A", "Audio-Video", true},
  };
  for (const Case& c : cases) {
    QVariantMap map;
    LMR::buildClipRecord(state.get(), Settings(c.video, c.audio, c.channels), map);
    EXPECT_EQ(At(map, "tracks"), c.tracks);
    EXPECT_EQ(At(map, "genre"), c.genre);
    EXPECT_EQ(At(map, "rate"), "25.00");
    EXPECT_EQ(At(map, "media_duration"), "00:00:01:00");
    EXPECT_EQ(map.contains(QStringLiteral("size")), c.hasSize) << c.tracks;
    if (c.hasSize) {
      EXPECT_EQ(At(map, "size"), "1280x720p");
    }
    EXPECT_EQ(map.contains(QStringLiteral("audio_fourcc")), c.audio != none && c.channels > 0) << c.tracks;
    if (c.video == none) {
      EXPECT_TRUE(map.contains(QStringLiteral("video_fourcc")));
      EXPECT_TRUE(At(map, "video_fourcc").isEmpty());
      EXPECT_TRUE(At(map, "video_format_name").isEmpty());
      EXPECT_TRUE(At(map, "sequence").isEmpty());
    }
  }
  // Neither: only the keys every record has.
  QVariantMap map;
  LMR::buildClipRecord(state.get(), Settings(none, none, 0), map);
  // QVariantMap sorts its keys, so the expected list is alphabetical. Comparing the whole list
  // also catches an extra key, such as "tracks" or "size".
  EXPECT_EQ(QStringList(map.keys()),
            QStringList({"file_path", "id", "meta_author", "meta_copyright", "modified_time", "name", "sequence",
                         "tape", "type", "video_format_name", "video_fourcc"}));
}

TEST_F(ClipLog, RateTexts) {
  struct Case {
    VyxTimeBase timeBase;
    const char* text;
  };
  // 24000 / 1001 is 23.976 and gives "23.98", as ordinary rounding would. 15000 / 1001 is
  // 14.98501, which ordinary rounding would turn into 14.99, but the expected text is "14.98".
  // Replacing the rate text with plain two-place formatting would fail that row.
  const Case cases[] = {
      {{30000, 1001}, "29.97"}, {{25, 1}, "25.00"},      {{24000, 1001}, "23.98"},  {{60000, 1001}, "59.94"},
      {{50, 1}, "50.00"},       {{48000, 1001}, "47.95"}, {{120000, 1001}, "119.88"}, {{15000, 1001}, "14.98"},
      {{15, 1}, "15.00"},
  };
  for (const Case& c : cases) {
    CaptureMode(c.timeBase, false, 0, 9);
    QVariantMap map;
    LMR::buildClipRecord(state.get(), Settings(F("v210"), F("in24"), 2), map);
    EXPECT_EQ(At(map, "rate"), c.text) << c.text;
    // The bin reads the text back as the same time base.
    VyxTimeBase back = LMR::timebaseForRate(At(map, "rate").toDouble());
    // Cross multiplication compares the two rates exactly and accepts different terms for one
    // rate: 25000/1000 equals 25/1 because 25000 * 1 = 25 * 1000.
    EXPECT_EQ(back.GetFrameTimeScale() * c.timeBase.GetFrameDuration(),
              c.timeBase.GetFrameTimeScale() * back.GetFrameDuration())
        << c.text;
  }
}

// A clip just recorded takes its rate from the time base the recording gave
// its media: at 50 and 59.94p the time code counts frame pairs, and its
// texts stay in those.
TEST_F(ClipLog, ARecordedClipTakesTheRateOfItsRecording) {
  struct Case {
    VyxTimeBase recorded, timecode;
    const char* rate;
  };
  const Case cases[] = {
      {{60000, 1001}, {30000, 1001}, "59.94"},
      {{50, 1}, {25, 1}, "50.00"},
      {{60, 1}, {30, 1}, "60.00"},
      {{30000, 1001}, {30000, 1001}, "29.97"},
  };
  for (const Case& c : cases) {
    CaptureMode(c.timecode, false, 0, 15);
    // Field 6 of the media record is the recording's time base. In the first three rows it is
    // twice the time code's, and the rate must follow it.
    state->media.SetType(6, c.recorded);
    QVariantMap map;
    LMR::buildClipRecord(state.get(), map);
    EXPECT_EQ(At(map, "rate"), c.rate) << c.rate;
    // Frame 15 falls in the first second at both 25 and 30 frames. If the mark were doubled to the
    // recorded rate, the text would become 00:00:01:05 or 00:00:01:00.
    EXPECT_EQ(At(map, "media_out"), "00:00:00:15") << c.rate;
  }
}

TEST_F(ClipLog, DropFrameTimecodes) {
  CaptureMode(VyxTimeBase(30000, 1001), true, 1800, 3599);
  QVariantMap map;
  LMR::buildClipRecord(state.get(), Settings(F("v210"), F("in24"), 2), map);
  EXPECT_EQ(At(map, "drop_frame"), "Yes");
  // 1800 frames of drop-frame 29.97: 00:01:00;02.
  EXPECT_EQ(At(map, "media_in").left(8), "00:01:00");
  // Drop-frame counting skips the numbers 00 and 01 at this minute, hence 02. Taking the left and
  // right ends leaves the separator before the frames unchecked.
  EXPECT_EQ(At(map, "media_in").right(2), "02");
  EXPECT_EQ(At(map, "media_duration").left(8), "00:01:00");
}

TEST_F(ClipLog, SequencesGetNumberedNames) {
  CaptureMode(VyxTimeBase(25, 1), false, 0, 9);
  LMR::CaptureSettings s = Settings(F("v210"), 0x20202020, 0);
  s.fullClipName = QStringLiteral("shot.dpx");
  // The sequence has a folder of its own, so file_path must start from captureSeqPath instead of
  // capturePath. An eight-digit number goes in before the extension.
  s.captureSeqPath = folder + QStringLiteral("shot/");
  QVariantMap map;
  LMR::buildClipRecord(state.get(), s, map);
  EXPECT_EQ(At(map, "sequence"), "Yes");
  EXPECT_EQ(At(map, "name"), "shot00000000.dpx");
  EXPECT_EQ(At(map, "file_path"), folder + "shot/shot00000000.dpx");
}

TEST_F(ClipLog, UnknownCodesAndScaledPictures) {
  state->format = VyxVideoFormat(1920, 1080, 25, 1, true, false).Query();
  CaptureMode(VyxTimeBase(25, 1), false, 0, 9);
  // A code neither the format table nor any decompressor knows.
  LMR::CaptureSettings s = Settings(F("Zq9x"), 0x20202020, 0);
  // x and y give the coded size, xprime and yprime the size to show. Here the width goes from 1280
  // to 1920 and the height stays, which selects VyxScaleType1280To1920.
  s.videoFormatCodecFlag = QStringLiteral("x=1280;y=1080;xprime=1920;yprime=1080");
  QVariantMap map;
  LMR::buildClipRecord(state.get(), s, map);
  EXPECT_EQ(At(map, "video_format_name"), "????");
  EXPECT_EQ(At(map, "video_fourcc"), "'Zq9x'");
  // The codec's own size, and the device told how to scale it.
  EXPECT_EQ(At(map, "size"), "1280x1080i");
  EXPECT_EQ(state->sets, 1);
  EXPECT_EQ(state->scaleType, (long long)VyxScaleType1280To1920);
  // Without flags the format's size, no scaling.
  s.videoFormatCodecFlag.clear();
  // The same map goes in again, so the size must be overwritten. The scale type must also be sent
  // as 0, or the device would keep the scaling of the build before.
  LMR::buildClipRecord(state.get(), s, map);
  EXPECT_EQ(At(map, "size"), "1920x1080i");
  EXPECT_EQ(state->scaleType, 0);
}

TEST_F(ClipLog, LoggingChecksFolderFileAndMedia) {
  CaptureMode(VyxTimeBase(25, 1), false, 0, 9);
  QVariantMap map;
  // No capture folder: nothing, silently.
  lmrtest::Store(QStringLiteral("prefs/capture_path"), QString());
  lmrtest::Store(QStringLiteral("capture/full_clip_name"), QStringLiteral("a.mov"));
  // No timer is waiting to answer a box here, so a message box would hang the test in its modal
  // loop.
  EXPECT_FALSE(LMR::makeLoggedClip(nullptr, state.get(), map));

  // A folder that does not exist.
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QStringLiteral("gone"));
  {
    BoxAnswer answer;
    auto timer = AnswerNextBox(answer, QMessageBox::Ok);
    EXPECT_FALSE(LMR::makeLoggedClip(nullptr, state.get(), map));
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "Capture error");
    EXPECT_EQ(answer.text, "The output path does not exist please check the capture settings and try again.");
    EXPECT_EQ(answer.icon, QMessageBox::Critical);
  }

  // A file of the clip's name: Cancel logs nothing, OK logs without touching it.
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder);
  QFile existing(folder + QStringLiteral("a.mov"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("old");
  existing.close();
  // Cancel comes before Ok so that the map left after the loop holds the logged record, which the
  // name and tracks checks then read.
  for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::Ok}) {
    BoxAnswer answer;
    auto timer = AnswerNextBox(answer, button);
    map.clear();
    EXPECT_EQ(LMR::makeLoggedClip(nullptr, state.get(), map), button == QMessageBox::Ok);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "file already exists");
    EXPECT_EQ(answer.text,
              "A file with selected name already exists.\n\nClick the \"Ok\" button to over-write existing "
              "workspace.");
    EXPECT_EQ(map.isEmpty(), button != QMessageBox::Ok);
  }
  EXPECT_EQ(At(map, "name"), "a.mov");
  EXPECT_EQ(At(map, "tracks"), "1V, 16A");
  // The box speaks of over-writing, but logging just makes a record, so the file must still hold
  // its old bytes.
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), QByteArray("old"));
  existing.close();

  // A new name logs without a question.
  lmrtest::Store(QStringLiteral("capture/full_clip_name"), QStringLiteral("b.mov"));
  map.clear();
  EXPECT_TRUE(LMR::makeLoggedClip(nullptr, state.get(), map));
  EXPECT_EQ(At(map, "file_path"), folder + "b.mov");

  // No video (audio always comes with the stored settings, so the video code
  // is four spaces and the check runs on a record without audio).
  lmrtest::Store(QStringLiteral("capture/video_format_fcc"), 0x20202020u);
  map.clear();
  EXPECT_TRUE(LMR::makeLoggedClip(nullptr, state.get(), map));
  EXPECT_EQ(At(map, "genre"), "Audio");

  // Neither video nor audio.
  BoxAnswer answer;
  auto timer = AnswerNextBox(answer, QMessageBox::Ok);
  map.clear();
  // The folder exists and holds no reel1_take01.mov, so the earlier checks pass and the box must
  // come from the media check. Handing the settings in directly is what allows zero audio
  // channels.
  EXPECT_FALSE(LMR::makeLoggedClip(nullptr, state.get(), Settings(0x20202020, F("in24"), 0), map));
  EXPECT_TRUE(answer.seen);
  EXPECT_EQ(answer.title, QApplication::applicationName());
  EXPECT_EQ(answer.text,
            "Logged clips must contain either video, audio, or both.\n\nTry changing your capture settings.");
  EXPECT_TRUE(map.isEmpty());
}

}  // namespace
