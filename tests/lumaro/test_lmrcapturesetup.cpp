// The capture set-up panel without a device: clip names, counters, the
// file-type and codec menus from the media framework's capabilities, and
// the settings the panel writes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSettings>
#include <QVariantMap>

#include "lmrcapturesetup.h"
#include "lmrpreferences.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "streamsfourcc.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"

namespace {

// Builds the panel with no viewer state, works it through its fields, boxes and menus, and
// compares the widgets with the values that land in QSettings under capture/. The fixture clears
// that shared store around each test, and anything a panel should find there has to be stored
// before the panel is built. Widget changes make the panel save and rebuild the clip name at once,
// so the checks follow directly without an event loop. The name, counter and allow-table helpers
// are also called directly.
class CaptureSetup : public ::testing::Test {
protected:
  void SetUp() override {
    lmrtest::ClearSettings();
    // The folder is only joined into expected paths here, so it ends in a slash: "/tmp/none/" plus
    // "clip_A001_01.mov".
    lmrtest::Store(LMR::termDB.value(QStringLiteral("prefs_capture_path_key")), QStringLiteral("/tmp/none/"));
  }
  void TearDown() override { lmrtest::ClearSettings(); }

  static QVariant Stored(const char* key) { return QSettings().value(QStringLiteral("capture/") + key); }

  // Finds a row by the toolkit class in its item data, because the row number depends on which
  // types are offered. A result of -1 means the type is not in the menu.
  static int IndexOfType(LmrCaptureSetup& panel, const char* className) {
    VyxMenu* menu = panel.fileTypeMenu();
    for (int i = 0; i < menu->count(); ++i)
      if (menu->itemData(i).toMap().value("toolkit_name").toString() == QLatin1String(className)) return i;
    return -1;
  }

  // Disabled header rows are included, so positions in the list match menu indexes.
  static QStringList Texts(VyxMenu* menu) {
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i) texts << menu->itemText(i);
    return texts;
  }

  // Box states are Qt::CheckState numbers, 0 for unchecked and 2 for checked, the same numbers the
  // panel stores. Each setter may save an intermediate name; the name is complete after the last
  // one.
  static void Name(LmrCaptureSetup& p, const char* file, int useFile, const char* reel, int useReel,
                   const char* scene, int useScene, const char* take, int useTake) {
    p.fileNameField()->setText(QString::fromLatin1(file));
    p.useFileNameBox()->setCheckState(Qt::CheckState(useFile));
    p.reelField()->setText(QString::fromLatin1(reel));
    p.useReelBox()->setCheckState(Qt::CheckState(useReel));
    p.sceneField()->setText(QString::fromLatin1(scene));
    p.useSceneBox()->setCheckState(Qt::CheckState(useScene));
    p.takeField()->setText(QString::fromLatin1(take));
    p.useTakeBox()->setCheckState(Qt::CheckState(useTake));
  }
};

TEST_F(CaptureSetup, FileTypesOfferedWithoutADevice) {
  LmrCaptureSetup panel;
  QStringList texts = Texts(panel.fileTypeMenu());
  EXPECT_EQ(texts, (QStringList{"BMP File", "DPX File", "MOV File", "Targa File"}));
  // The allow table accepts the DNG type, yet the menu lacks it here: being allowed is not enough
  // to be offered.
  EXPECT_EQ(IndexOfType(panel, "StreamsFileDng"), -1);
  EXPECT_EQ(IndexOfType(panel, "StreamsFileAvi"), -1);
  // A fresh store selects the movie type and saves that correction at once.
  EXPECT_EQ(panel.fileTypeMenu()->currentIndex(), IndexOfType(panel, "StreamsFileMov"));
  // The stored index is a menu row, 2 for MOV in this list, so it has a meaning only together with
  // the types offered.
  EXPECT_EQ(Stored("type_index").toInt(), IndexOfType(panel, "StreamsFileMov"));
  EXPECT_EQ(Stored("file_ext").toString(), "mov");
  EXPECT_EQ(Stored("file_type").toString(), "MOV File");
  QVariantMap dpx = panel.fileTypeMenu()->itemData(IndexOfType(panel, "StreamsFileDpx")).toMap();
  EXPECT_TRUE(dpx.value("is_seq").toBool());
  EXPECT_EQ(dpx.value("ext").toString(), "dpx");
}

TEST_F(CaptureSetup, StoredIndexBeyondTheMenuSelectsTheFirst) {
  // The menu has four rows, so 99 falls back to row 0 and not to the movie type a fresh store
  // gets. The corrected index is written back.
  lmrtest::Store("capture/type_index", 99);
  LmrCaptureSetup panel;
  EXPECT_EQ(panel.fileTypeMenu()->currentIndex(), 0);
  EXPECT_EQ(Stored("type_index").toInt(), 0);
}

TEST_F(CaptureSetup, MovieCodecMenuEndsWithBuiltInAndNoVideo) {
  LmrCaptureSetup panel;
  QStringList texts = Texts(panel.codecMenu());
  // Encoders may come ahead of the fixed tail, so just the last seven rows are compared. The size
  // check stops the test before the start position could go negative.
  ASSERT_GE(texts.size(), 7);
  QStringList tail = texts.mid(texts.size() - 7);
  EXPECT_EQ(tail, (QStringList{"- Built In -", "10 bit BE Log RGB", "10 bit BE RGB", "10 bit YCbCr", "8 bit BGRA",
                               "8 bit YCbCr", "No Video"}));
  int header = texts.indexOf("- Built In -");
  EXPECT_FALSE(panel.codecMenu()->itemEnabled(header));
  // Without a device or a stored choice the 8-bit format is chosen, and saved.
  EXPECT_EQ(panel.codecMenu()->currentIndexText(), "8 bit YCbCr");
  EXPECT_EQ(Stored("video_codec_MOV File").toString(), "8 bit YCbCr");
  EXPECT_EQ(Stored("video_format_fcc").toUInt(), 0x32767579u);
  // A plain format has no encoder number, which is stored as -1.
  EXPECT_EQ(Stored("video_format_codec_num").toInt(), -1);
  // Every offered codec is an encoder of an allowed toolkit, or a plain format.
  for (int i = 0; i < panel.codecMenu()->count(); ++i) {
    QVariantMap data = panel.codecMenu()->itemData(i).toMap();
    // A row without data has no codec to save, so it has to be disabled to keep the user from
    // choosing it.
    if (data.isEmpty()) {
      EXPECT_FALSE(panel.codecMenu()->itemEnabled(i)) << texts[i].toStdString();
    }
  }
}

TEST_F(CaptureSetup, SequenceTypeCodecsAndStoredChoice) {
  LmrCaptureSetup panel;
  // Changing the file type refills the codec menu, so indexes taken from the old list no longer
  // apply.
  panel.fileTypeMenu()->setCurrentIndex(IndexOfType(panel, "StreamsFileDpx"));
  EXPECT_EQ(Texts(panel.codecMenu()), (QStringList{"10 bit BE RGB", "No Video"}));
  EXPECT_EQ(panel.codecMenu()->currentIndexText(), "10 bit BE RGB");
  EXPECT_EQ(panel.fileExtension(), "dpx");
  // Back to the movie type: its own stored choice comes back.
  panel.codecMenu()->setCurrentIndex(panel.codecMenu()->indexOfItemMatchingText("10 bit YCbCr"));
  panel.fileTypeMenu()->setCurrentIndex(IndexOfType(panel, "StreamsFileDpx"));
  panel.fileTypeMenu()->setCurrentIndex(IndexOfType(panel, "StreamsFileMov"));
  // The codec is stored under a key ending in the file type's name. The movie choice saved when
  // the panel was built therefore outlasts the visits to DPX.
  EXPECT_EQ(panel.codecMenu()->currentIndexText(), "8 bit YCbCr");
}

// A part joins the name when its box is checked and its text is not blank, in the order file,
// reel, scene, take. A dropped part takes its underscore with it: "", "b", "", "d" gives "b_d".
// With no part left the name is "untitled".
TEST_F(CaptureSetup, ClipNames) {
  LmrCaptureSetup panel;
  struct Case {
    const char *file, *reel, *scene, *take;
    int useFile, useReel, useScene, useTake;
    const char* name;
  } cases[] = {
      {"clip", "A001", "", "01", 2, 2, 2, 2, "clip_A001_01"},
      {"clip", "A001", "", "01", 0, 0, 0, 0, "untitled"},
      {"clip", "R1", "s", "01", 0, 2, 0, 0, "R1"},
      {"clip", "   ", "", "01", 2, 2, 0, 0, "clip"},
      {"   ", "R", "", "01", 2, 0, 0, 0, "untitled   "},
      {"a", "b", "c", "d", 2, 2, 2, 2, "a_b_c_d"},
      {"", "b", "", "d", 2, 2, 2, 2, "b_d"},
  };
  for (const Case& c : cases) {
    Name(panel, c.file, c.useFile, c.reel, c.useReel, c.scene, c.useScene, c.take, c.useTake);
    EXPECT_EQ(panel.generateClipName(false, false, nullptr), QString::fromLatin1(c.name)) << c.name;
    // The displayed name was already rebuilt by the setters, and it carries the extension that the
    // plain call leaves out.
    EXPECT_EQ(panel.clipNameField()->text(), QString::fromLatin1(c.name) + ".mov") << c.name;
  }
  Name(panel, "clip", 2, "A001", 2, "", 0, "01", 2);
  EXPECT_EQ(Stored("full_clip_name").toString(), "clip_A001_01.mov");
  // With both flags set, the capture folder goes in front and the extension behind.
  EXPECT_EQ(panel.generateClipName(true, true, nullptr), "/tmp/none/clip_A001_01.mov");
  QString given = QStringLiteral("other");
  // A given name replaces just the file-name part; reel and take are still appended from the
  // panel.
  EXPECT_EQ(panel.generateClipName(false, false, &given), "other_A001_01");
  // The movie type writes one file, so there is no sequence folder.
  EXPECT_TRUE(panel.sequenceFolder().isEmpty());
}

TEST_F(CaptureSetup, SequenceNameGetsASeparatorAfterDigits) {
  LmrCaptureSetup panel;
  panel.fileTypeMenu()->setCurrentIndex(IndexOfType(panel, "StreamsFileDpx"));
  // The name ends in a digit, so a number put after it would run into the 12. The underscore
  // prevents that; a movie name such as clip_A001_01 gets none.
  Name(panel, "shot_12", 2, "", 0, "", 0, "", 0);
  EXPECT_EQ(panel.generateClipName(false, false, nullptr), "shot_12_");
  EXPECT_EQ(panel.sequenceFolder(), "/tmp/none/shot_12_");
  EXPECT_EQ(Stored("capture_path_seq").toString(), "/tmp/none/shot_12_");
  EXPECT_EQ(panel.clipNameField()->text(), "shot_12_.dpx");
}

// Trailing digits count up and keep their zero padding: "007" gives "008". A letter right after
// digits counts as a suffix and carries, "12z" to "13a", while a lone letter wraps, "z" to "a".
// Other endings get a "1" appended.
TEST_F(CaptureSetup, Counters) {
  LmrCaptureSetup panel;
  struct Case {
    const char *before, *after;
  } cases[] = {
      {"", "1"},       {"  ", "1"},       {"Take", "Take1"}, {"take 09", "take 10"}, {"99", "100"},
      {"007", "008"},  {"12a", "12b"},    {"12z", "13a"},    {"9Z", "10A"},          {"a", "b"},
      {"z", "a"},      {"Z", "A"},        {"5 ", "5 1"},     {"A-", "A-1"},          {"99999999999", "99999999999"},
      {"0099", "0100"}, {"\xc3\xa9", "\xc3\xa9" "1"},
  };
  for (const Case& c : cases) {
    // The last case is one accented letter in two UTF-8 bytes; read as Latin-1 it would become two
    // characters.
    panel.takeField()->setText(QString::fromUtf8(c.before));
    panel.genericBumpCount(panel.takeField());
    EXPECT_EQ(panel.takeField()->text(), QString::fromUtf8(c.after)) << c.before;
  }
  QString out = QStringLiteral("keep");
  // Eleven nines do not fit a 32-bit count, so the call fails and leaves the output as it was,
  // which is why the field keeps its text.
  EXPECT_FALSE(incrementNumberInString(QStringLiteral("99999999999"), out));
  EXPECT_EQ(out, "keep");
  char next = 'x';
  EXPECT_FALSE(incrementAsciiCharacter(char(0xC3), &next, true));
  EXPECT_EQ(next, 'x');
  // Unlike the refused non-ASCII byte, a failing 'z' does write the output, so callers must go by
  // the return value.
  EXPECT_FALSE(incrementAsciiCharacter('z', &next, false));
  EXPECT_EQ(next, 'z');
}

TEST_F(CaptureSetup, PlusButtonsResetTheTake) {
  LmrCaptureSetup panel;
  Name(panel, "clip", 2, "A001", 2, "7", 2, "05", 2);
  panel.bumpReelCount();
  EXPECT_EQ(panel.reelField()->text(), "A002");
  // A new reel or scene restarts the take at "01"; bumping the take itself leaves the other parts
  // alone.
  EXPECT_EQ(panel.takeField()->text(), "01");
  panel.bumpTakeCount();
  EXPECT_EQ(panel.takeField()->text(), "02");
  EXPECT_EQ(Stored("take_name").toString(), "02");
  panel.bumpSceneCount();
  EXPECT_EQ(panel.sceneField()->text(), "8");
  EXPECT_EQ(panel.takeField()->text(), "01");
  panel.bumpFileNameCount();
  EXPECT_EQ(panel.fileNameField()->text(), "clip1");
  EXPECT_EQ(Stored("full_clip_name").toString(), "clip1_A002_8_01.mov");
}

TEST_F(CaptureSetup, SavedStateReloadsAndBoxesSaveThemselves) {
  {
    LmrCaptureSetup panel;
    Name(panel, "clip", 0, "R9", 2, "S", 2, "03", 2);
    panel.fileTypeMenu()->setCurrentIndex(IndexOfType(panel, "StreamsFileTga"));
  }
  EXPECT_EQ(Stored("use_file_name").toInt(), 0);
  EXPECT_EQ(Stored("use_scene_in_clip_name").toInt(), 2);
  LMR::CaptureSettings settings;
  // Reads the store without a panel, so the settings are available after the first panel is gone.
  LmrCaptureSetup::getCaptureSettings(&settings);
  EXPECT_EQ(settings.reelName, "R9");
  EXPECT_EQ(settings.fileExt, "tga");
  EXPECT_EQ(settings.fileType, "Targa File");
  LmrCaptureSetup again;
  EXPECT_EQ(again.reelField()->text(), "R9");
  EXPECT_EQ(again.useFileNameBox()->checkState(), Qt::Unchecked);
  EXPECT_EQ(again.fileTypeMenu()->currentIndexText(), "Targa File");
  // Targa writes image sequences: the digits get a separator.
  EXPECT_EQ(again.clipNameField()->text(), "R9_S_03_.tga");
}

TEST(CaptureSetupNames, ShortNamesAndAllowTables) {
  EXPECT_EQ(LmrCaptureSetup::generateShortFileTypeName("MOV File"), "MOV");
  EXPECT_EQ(LmrCaptureSetup::generateShortFileTypeName("Xeldo DNG File"), "DNG");
  EXPECT_EQ(LmrCaptureSetup::generateShortVideoFormatName("Apple ProRes 422 Encoder"), "ProRes 422");
  EXPECT_EQ(LmrCaptureSetup::generateShortVideoFormatName("8 bit Uncompressed"), "8b YCbCr");
  // The trailing space of the input survives the shortening.
  EXPECT_EQ(LmrCaptureSetup::generateShortVideoFormatName("AVID DNxHD 1080i60 "), "DNxHD ");
  EXPECT_EQ(LmrCaptureSetup::generateShortAudioFormatName("32 bit float PCM"), "32b fPCM");
  EXPECT_TRUE(showFileTypeForCapture("StreamsFileDng"));
  EXPECT_FALSE(showFileTypeForCapture("StreamsFileAvi"));
  EXPECT_FALSE(showFileTypeForCapture("StreamsFileWav"));
  // Some codes are allowed just for a named toolkit: 'apcn' passes with "Apple Vt" and fails with
  // "other", while 'v210' passes with either.
  EXPECT_TRUE(showFourccForCapture(StreamsFourccCode('a', 'p', 'c', 'n'), "Apple Vt"));
  EXPECT_TRUE(showFourccForCapture(StreamsFourccCode('v', '2', '1', '0'), "other"));
  EXPECT_FALSE(showFourccForCapture(StreamsFourccCode('a', 'p', 'c', 'n'), "other"));
  EXPECT_FALSE(showFourccForCapture(StreamsFourccCode('y', 'u', 'v', '2'), "*"));
}

}  // namespace
