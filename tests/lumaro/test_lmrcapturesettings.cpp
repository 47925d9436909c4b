// The capture settings record: folders, names, the overwrite check, the
// codec's sizes and pixel aspect, the panel's stored values, and the device
// formats a capture codec asks for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "lmrcapturesettings.h"
#include "lmrcapturesetup.h"
#include "lmrtestenv.h"
#include "streamsfourcc.h"
#include "vyxtestenv.h"

namespace {

// Checks how capture settings turn into file names, folders, picture sizes and device formats. The
// CaptureSettings tests fill a record by hand and look at what is derived from it, using a
// temporary folder where real files matter. The CaptureSetup tests go through LmrCaptureSetup,
// first reading a record from stored keys and then mapping four-char codes to formats. The store
// outlives a single read, so the test that writes to it clears it before and after.
unsigned int F(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

TEST(CaptureSettings, FoldersAndNames) {
  LMR::CaptureSettings single;
  // The folder ends in a slash because the full path is expected to be folder and name put
  // directly together.
  single.capturePath = QStringLiteral("/Volumes/Media/");
  single.fullClipName = QStringLiteral("clip.mov");
  EXPECT_FALSE(single.isSequence());
  EXPECT_EQ(single.getCaptureDir(), QStringLiteral("/Volumes/Media/"));
  EXPECT_EQ(single.getItemCaptureDir(), QStringLiteral("/Volumes/Media/"));
  EXPECT_EQ(single.getFullClipName(), QStringLiteral("clip.mov"));
  EXPECT_EQ(single.getFullClipPath(), QStringLiteral("/Volumes/Media/clip.mov"));

  LMR::CaptureSettings sequence;
  sequence.capturePath = QStringLiteral("/Volumes/Media/");
  sequence.captureSeqPath = QStringLiteral("/Volumes/Media/shot/");
  sequence.fullClipName = QStringLiteral("shot.dpx");
  EXPECT_TRUE(sequence.isSequence());
  // A sequence reports the name of its first frame: eight zeros go between the base name and the
  // extension.
  EXPECT_EQ(sequence.getFullClipName(), QStringLiteral("shot00000000.dpx"));
  EXPECT_EQ(sequence.getFullClipPath(), QStringLiteral("/Volumes/Media/shot/shot00000000.dpx"));
}

TEST(CaptureSettings, SequenceFolderAndOverwriteCheck) {
  // The temporary folder name gets a slash here because the paths below are built by plain
  // appending.
  QString root = QString::fromStdString(vyxtest::MakeTempFolder("capture")) + QLatin1Char('/');
  LMR::CaptureSettings s;
  s.capturePath = root + QStringLiteral("missing/");
  s.captureSeqPath = root + QStringLiteral("missing/shot/");
  s.fullClipName = QStringLiteral("shot.dpx");
  // With the parent folder missing, the path is still returned but nothing is created, so the
  // return value alone does not tell that the folder exists.
  EXPECT_EQ(s.makeItemCaptureDir(), s.captureSeqPath);
  EXPECT_FALSE(QDir(s.captureSeqPath).exists());

  // Now the parent exists and just the last level is missing, the case in which makeItemCaptureDir
  // does create the folder.
  s.capturePath = root;
  s.captureSeqPath = root + QStringLiteral("shot/");
  EXPECT_FALSE(s.doesCaptureFileExist());  // missing folder
  EXPECT_EQ(s.makeItemCaptureDir(), s.captureSeqPath);
  ASSERT_TRUE(QDir(s.captureSeqPath).exists());
  // A file of the clip's name in the capture folder does not count.
  QFile beside(root + QStringLiteral("shot.dpx"));
  ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
  beside.close();
  EXPECT_FALSE(s.doesCaptureFileExist());  // empty folder
  // Frame zero is the file the check is expected to find, under the name getFullClipName gives for
  // a sequence.
  QFile frame(s.captureSeqPath + QStringLiteral("shot00000000.dpx"));
  ASSERT_TRUE(frame.open(QIODevice::WriteOnly));
  frame.close();
  EXPECT_TRUE(s.doesCaptureFileExist());

  // A single file does not look into the sequence folder.
  EXPECT_TRUE(LMR::CaptureSettings::doesCaptureFileExist(root, QString(), QStringLiteral("shot.dpx")));
  // This frame exists in the shot folder but not in root, so an empty sequence path must yield
  // false.
  EXPECT_FALSE(LMR::CaptureSettings::doesCaptureFileExist(root, QString(), QStringLiteral("shot00000000.dpx")));
  // No name is no file, though the folder exists.
  EXPECT_FALSE(LMR::CaptureSettings::doesCaptureFileExist(root, QString(), QString()));
}

TEST(CaptureSettings, CodecSizesAndAspect) {
  struct Case {
    const char* flag;
    long long x, y, xp, yp;
    int aw, ah;
  };
  // The aspect is the primed size over the stored one: 1920 to 1440 reduces to 4:3. Without a
  // primed size 720x486 gives 10:11, and an empty flag gives 1:1. A repeated key takes its last
  // value and text that is no number reads as 0, which also drops the fourth row to 1:1. Key
  // order, empty parts and unknown words make no difference.
  const Case cases[] = {
      {"x=1440;y=1080;xprime=1920;yprime=1080", 1440, 1080, 1920, 1080, 4, 3},
      {"", 0, 0, 0, 0, 1, 1},
      {"x=720;y=486", 720, 486, 0, 0, 10, 11},
      {"x=720;y=486;x=abc", 0, 486, 0, 0, 1, 1},
      {"fast;;y=720;x=960;yprime=720;xprime=1280", 960, 720, 1280, 720, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    LMR::CaptureSettings s;
    s.videoFormatCodecFlag = QString::fromLatin1(c.flag);
    // Odd starting values here and -1 below expose any output the function fails to write, zeros
    // included.
    StreamsRect aspect(9, 9, 99, 99);
    long long x = -1, y = -1, xp = -1, yp = -1;
    LMR::getAspectRatioAndRealRes(s, aspect, x, y, xp, yp);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(xp, c.xp);
    EXPECT_EQ(yp, c.yp);
    // The ratio travels in a rectangle: left and top are zero, right is the horizontal part and
    // bottom the vertical part.
    EXPECT_EQ(aspect.QueryLeft(), 0);
    EXPECT_EQ(aspect.QueryTop(), 0);
    EXPECT_EQ(aspect.QueryRight(), c.aw);
    EXPECT_EQ(aspect.QueryBottom(), c.ah);
  }
}

TEST(CaptureSetup, SettingsFromTheStore) {
  // Starts from an empty store, so the first group of checks sees the defaults and not values left
  // by an earlier run.
  lmrtest::ClearSettings();
  LMR::CaptureSettings s;
  LmrCaptureSetup::getCaptureSettings(&s);
  EXPECT_TRUE(s.fullClipName.isEmpty());
  EXPECT_EQ(s.useFileName, 2);
  EXPECT_EQ(s.useReelInClipName, 2);
  EXPECT_EQ(s.useSceneInClipName, 0);
  EXPECT_EQ(s.takeName, QStringLiteral("01"));
  EXPECT_EQ(s.useTakeInClipName, 2);
  // An unset path stays empty and gains no slash, unlike the stored paths further down.
  EXPECT_TRUE(s.capturePath.isEmpty());
  EXPECT_TRUE(s.captureSeqPath.isEmpty());
  EXPECT_EQ(s.fileExt, QStringLiteral("mov"));
  EXPECT_EQ(s.fileType, QStringLiteral("MOV File"));
  EXPECT_EQ(s.typeIndex, -1);
  EXPECT_EQ(s.captureAnc, 0);
  EXPECT_EQ(s.videoFormatIndex, 0);
  EXPECT_EQ(s.videoFormatFcc, 846624121u);
  EXPECT_EQ(s.videoFormatCodecNum, -1);
  EXPECT_EQ(s.audioFormatIndex, 1);
  EXPECT_EQ(s.audioFormatFcc, 0x34326E69u);
  EXPECT_EQ(s.audioFormatCodecNum, -1);
  EXPECT_EQ(s.audioChannels, 16);
  // With nothing stored, all 16 channels are neither enabled nor paired.
  for (unsigned int c = 0; c < 16; ++c) {
    EXPECT_FALSE(s.audioBase.IsChannelEnabled(c));
    EXPECT_FALSE(s.audioBase.IsChannelPaired(c));
  }

  // Stored with backslashes and no final separator, yet expected back as C:/media/captures/, the
  // form the path joining relies on.
  lmrtest::Store(QStringLiteral("prefs/capture_path"), QStringLiteral("C:\\media\\captures"));
  lmrtest::Store(QStringLiteral("capture/capture_path_seq"), QStringLiteral("/m/shot"));
  lmrtest::Store(QStringLiteral("capture/full_clip_name"), QStringLiteral("reel_01.mov"));
  lmrtest::Store(QStringLiteral("capture/video_format_fcc"), F("apch"));
  lmrtest::Store(QStringLiteral("capture/use_scene_in_clip_name"), 2);
  lmrtest::Store(QStringLiteral("capture/video_format_codec_flag"), QStringLiteral("x=1920;y=1080"));
  // The key carries the mode and then the channel number. Values 1 and 2 both count as on, as
  // channels 0 and 3 show.
  lmrtest::Store(QStringLiteral("viewer/mode_0_audio_meter_on_0"), 1);
  lmrtest::Store(QStringLiteral("viewer/mode_0_audio_meter_on_3"), 2);
  lmrtest::Store(QStringLiteral("viewer/mode_0_audio_meter_paired_2"), 1);
  lmrtest::Store(QStringLiteral("viewer/mode_1_audio_meter_on_5"), 1);  // not the capture mode
  // Fills the same record again, so stored values must replace the defaults left by the first
  // call.
  LmrCaptureSetup::getCaptureSettings(&s);
  EXPECT_EQ(s.capturePath, QStringLiteral("C:/media/captures/"));
  EXPECT_EQ(s.captureSeqPath, QStringLiteral("/m/shot/"));
  EXPECT_EQ(s.fullClipName, QStringLiteral("reel_01.mov"));
  EXPECT_EQ(s.videoFormatFcc, F("apch"));
  EXPECT_EQ(s.useSceneInClipName, 2);
  EXPECT_EQ(s.videoFormatCodecFlag, QStringLiteral("x=1920;y=1080"));
  EXPECT_TRUE(s.audioBase.IsChannelEnabled(0));
  EXPECT_FALSE(s.audioBase.IsChannelEnabled(1));
  EXPECT_TRUE(s.audioBase.IsChannelEnabled(3));
  // Channel 5 was switched on for mode 1, so it must stay off here.
  EXPECT_FALSE(s.audioBase.IsChannelEnabled(5));
  EXPECT_TRUE(s.audioBase.IsChannelPaired(2));
  EXPECT_FALSE(s.audioBase.IsChannelPaired(0));
  // Keeps the stored values from reaching tests that run later in the same process.
  lmrtest::ClearSettings();
}

TEST(CaptureSetup, DeviceFormatsOfACodec) {
  struct Video {
    const char* code;
    int format;
    int perVertical;
  };
  // Letter case matters: C023 gives 37 but c023 gives 24. Codes such as C025 and C050 share format
  // 39 and differ just in frames per vertical, 1 against 2. The last two rows are codes with no
  // preferred format, which give 0 and 1.
  const Video videos[] = {
      {"C023", 37, 1}, {"C024", 38, 1}, {"C025", 39, 1}, {"C050", 39, 2}, {"C029", 40, 1}, {"C059", 40, 2},
      {"C030", 41, 1}, {"C060", 41, 2}, {"C119", 43, 2}, {"C120", 44, 2}, {"c023", 24, 1}, {"c024", 25, 1},
      {"c025", 26, 1}, {"c050", 26, 2}, {"c029", 27, 1}, {"c059", 27, 2}, {"c030", 28, 1}, {"c060", 28, 2},
      {"c119", 30, 2}, {"c120", 31, 2}, {"v210", 0, 1}, {"apch", 0, 1},
  };
  for (const Video& v : videos) {
    EXPECT_EQ(int(LmrCaptureSetup::getPreferredHwVideoFormat(F(v.code))), v.format) << v.code;
    EXPECT_EQ(LmrCaptureSetup::getFramePerVertical(F(v.code)), v.perVertical) << v.code;
  }
  // A zero code, as from an unset codec, must give 0 as well.
  EXPECT_EQ(int(LmrCaptureSetup::getPreferredHwVideoFormat(0)), 0);

  struct Pixel {
    const char* code;
    int eightBit, tenBit;
  };
  // Some codes follow the requested depth and others fix the format. For apch a request of 2 gives
  // 2 and a request of 1 gives 1, while v210 answers 1 and dv25 answers 2 to both. ap4h also
  // follows the request, but with 4 and 8. mp4v has no entry to prefer and gives 0.
  const Pixel pixels[] = {
      {"v210", 1, 1}, {"2vuy", 2, 2}, {"24BG", 4, 4}, {"BGRA", 4, 4}, {"R10g", 8, 8}, {"R10k", 8, 8},
      {"AVdn", 2, 1}, {"apch", 2, 1}, {"apcn", 2, 1}, {"apco", 2, 1}, {"apcs", 2, 1}, {"ap4h", 4, 8},
      {"dv25", 2, 2}, {"dv5n", 2, 2}, {"dvh5", 2, 2}, {"dvh6", 2, 2}, {"C023", 31, 31}, {"c060", 31, 31},
      {"C119", 32, 32}, {"c120", 32, 32}, {"mp4v", 0, 0},
  };
  for (const Pixel& p : pixels) {
    // The casts to int let a failure print plain numbers, with the code appended to name the row.
    EXPECT_EQ(int(LmrCaptureSetup::getPreferredHwPixelFormat(F(p.code), Vyx_PixelFormat(2))), p.eightBit) << p.code;
    EXPECT_EQ(int(LmrCaptureSetup::getPreferredHwPixelFormat(F(p.code), Vyx_PixelFormat(1))), p.tenBit) << p.code;
  }
}

}  // namespace
