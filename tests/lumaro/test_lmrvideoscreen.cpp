/*
 * Paints the video screen widget into an image and compares exact pixels, while signal spies catch
 * the positions and audio levels it reports. Tests hand it records through Write() and Query(),
 * then look at the painted result with Box(), which gives the extent of a colour, and Stray(),
 * which counts wrong pixels. The capturing flag and the stored settings are shared by the whole
 * process, so the fixture resets them before each test. The menu tests also follow a choice into
 * the settings and the preferences dialog.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <functional>

#include "lmrdatasingleton.h"
#include "lmrpreferences.h"
#include "lmrterminology.h"
#include "lmrtestenv.h"
#include "lmrvideoscreen.h"
#include "lmrwidgettest.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "streamsdatablip.h"
#include "streamsdataframe.h"
#include "streamsdatapattern.h"
#include "streamsfourcc.h"
#include "vyxtestenv.h"

namespace {

const long long kBGRA = 0x42475241;
// Differs from black, white and the red of the capture outline, because the helpers match colours
// exactly.
const QColor kPicture(20, 200, 40);

// A BGRA picture of one colour.
void Fill(StreamsDataVideoImage& image, int w, int h, QColor colour, long long timecode = 0) {
  // Numbered fields carry the record: 4 the pixel format, 1 and 2 the size, 5 the bytes per row,
  // 10 the bytes in total and 12 the timecode.
  image.SetType(4, kBGRA);
  image.SetType(1, w);
  image.SetType(2, h);
  image.SetType(5, w * 4);
  // The cast comes first so that the product is formed in 64 bits.
  image.SetType(10, (long long)w * h * 4);
  image.SetType(12, timecode);
  // One 32-bit word per pixel with alpha on top; kPicture becomes 0xff14c828. On a little-endian
  // machine the bytes then lie in memory as blue, green, red, alpha.
  uint32_t pixel = 0xff000000u | (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | colour.blue();
  uint32_t* p = static_cast<uint32_t*>(image.QueryPointer(8));
  // Rows are exactly w x 4 bytes with no padding, so the picture can be filled as one run.
  for (long long i = 0; i < (long long)w * h; ++i) p[i] = pixel;
}

// The screen painted over white, so what it leaves unpainted shows.
QImage Paint(LmrVideoScreen& screen, const QString& name) {
  QImage image(screen.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  screen.render(&image);
  // QImage::save() does not create folders. Its result is not checked, as the saved picture is for
  // looking at and the tests use the returned image.
  QDir().mkpath(QStringLiteral(VYX_ARTIFACTS_DIR));
  image.save(QStringLiteral(VYX_ARTIFACTS_DIR "/") + name + QStringLiteral(".png"));
  return image;
}

// The pixels outside the rectangle that are not black, and those inside it
// that are not the picture's colour.
int Stray(const QImage& image, const QRect& picture, QColor colour) {
  // Both kinds of error go into one count, so 0 means that every pixel of the image is accounted
  // for.
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += QColor(image.pixel(x, y)) != (picture.contains(x, y) ? colour : QColor(Qt::black));
  return n;
}

// Bounding box of the pixels of that colour.
QRect Box(const QImage& image, QColor colour) {
  // Starts as a null rectangle: uniting it with the first match gives that pixel, and with no
  // match it stays equal to QRect(). The box alone does not show holes inside it, which is why
  // tests pair it with Stray().
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

class Screen : public ::testing::Test {
protected:
  // The capturing flag is static and settings persist, so either could carry over from an earlier
  // test and change what is painted.
  void SetUp() override {
    lmrtest::ClearSettings();
    LmrDataSingleton::setCapturing(false);
  }
  // Runs even when a failed ASSERT leaves the test early with capturing still on.
  void TearDown() override { LmrDataSingleton::setCapturing(false); }
};

TEST_F(Screen, Fitting) {
  struct Case {
    int w, h, W, H;
    QRect shown;
  };
  // Second row: 720 x 1080 / 1920 = 405 high, and half of the remaining 75 is cut to 37. Third
  // row: 500 x 720 / 576 = 625 wide, and half of 375 is cut to 187.
  const Case cases[] = {
      {320, 240, 320, 240, QRect(0, 0, 320, 240)},    // unscaled
      {1920, 1080, 720, 480, QRect(0, 37, 720, 405)},  // wider than the widget
      {720, 576, 1000, 500, QRect(187, 0, 625, 500)},  // narrower
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.W << "x" << c.H);
    LmrVideoScreen screen;
    screen.resize(c.W, c.H);
    StreamsDataVideoImage image;
    Fill(image, c.w, c.h, kPicture);
    EXPECT_EQ(screen.Write(image), 0u);
    QImage shot = Paint(screen, QStringLiteral("videoscreen-fit-%1x%2").arg(c.w).arg(c.h));
    EXPECT_EQ(Box(shot, kPicture), c.shown);
    EXPECT_EQ(Stray(shot, c.shown, kPicture), 0) << "black round the picture";
  }
}

TEST_F(Screen, TheSidesOfANarrowPictureStayBlackAsTheWindowGrowsAndFramesCome) {
  // A 4:3 picture in a wider screen: trunc(640 x H / 480) wide, centred.
  LmrVideoScreen screen;
  screen.resize(800, 400);
  StreamsDataVideoImage image;
  Fill(image, 640, 480, kPicture);
  ASSERT_EQ(screen.Write(image), 0u);
  QImage shot = Paint(screen, QStringLiteral("videoscreen-narrow"));
  // 640 x 400 / 480 is 533.3, cut to 533; the remaining 267 pixels put the left edge at 133.
  EXPECT_EQ(Box(shot, kPicture), QRect(133, 0, 533, 400));
  EXPECT_EQ(Stray(shot, QRect(133, 0, 533, 400), kPicture), 0);

  // At height 450 the picture is 600 wide, leaving 300 on each side.
  const QRect grown(300, 0, 600, 450);
  // No new picture is written here, so the screen has to fit the one it already holds to the new
  // size.
  screen.resize(1200, 450);
  shot = Paint(screen, QStringLiteral("videoscreen-narrow-grown"));
  EXPECT_EQ(Box(shot, kPicture), grown);
  EXPECT_EQ(Stray(shot, grown, kPicture), 0);

  const QColor next(200, 30, 90);
  Fill(image, 640, 480, next);
  ASSERT_EQ(screen.Write(image), 0u);
  shot = Paint(screen, QStringLiteral("videoscreen-narrow-next"));
  // Counts leftovers of the earlier colour too, since anything inside the rectangle other than the
  // new colour is stray.
  EXPECT_EQ(Stray(shot, grown, next), 0);

  // While capturing, the red outline lies on the picture's own edges.
  LmrDataSingleton::setCapturing(true);
  shot = Paint(screen, QStringLiteral("videoscreen-narrow-recording"));
  EXPECT_EQ(Box(shot, QColor(255, 0, 0)), grown);
  // The inner rectangle is 598 by 448. Outside it, the red pixels are not black: two rows of 600
  // and two columns of 448 between them. A thicker outline would raise the count.
  EXPECT_EQ(Stray(shot, grown.adjusted(1, 1, -1, -1), next), 2 * 600 + 2 * 448) << "the outline's pixels only";

  // Without pixels: the black of a 16:9 rectangle, and black round it.
  LmrDataSingleton::setCapturing(false);
  screen.setCanvasDisplay(false);
  shot = Paint(screen, QStringLiteral("videoscreen-narrow-off"));
  EXPECT_EQ(Box(shot, Qt::black), QRect(0, 0, 1200, 450));
}

TEST_F(Screen, EmptyScreenIsBlack) {
  LmrVideoScreen screen;
  screen.resize(640, 480);
  QImage shot = Paint(screen, QStringLiteral("videoscreen-empty"));
  // With no picture the rectangle is 16:9: 640 wide gives 360 high, with 60 rows above and below.
  // It cannot be told from its black surroundings until the outline is drawn.
  EXPECT_EQ(Box(shot, Qt::black), QRect(0, 0, 640, 480)) << "all of it, round the picture rectangle too";
  EXPECT_EQ(Box(shot, Qt::white), QRect());

  // While capturing, a red outline on the edges of the picture rectangle.
  LmrDataSingleton::setCapturing(true);
  shot = Paint(screen, QStringLiteral("videoscreen-recording"));
  // The four corners and the middle of the bottom edge; rows 60 and 419 are the first and last of
  // the rectangle.
  for (QPoint p : {QPoint(0, 60), QPoint(639, 60), QPoint(0, 419), QPoint(639, 419), QPoint(320, 419)})
    EXPECT_EQ(QColor(shot.pixel(p)), QColor(255, 0, 0)) << p.x() << "," << p.y();
  // One pixel further in is black again, so the outline is one pixel thick.
  EXPECT_EQ(QColor(shot.pixel(1, 61)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(638, 418)), QColor(0, 0, 0));
  EXPECT_EQ(Box(shot, QColor(255, 0, 0)), QRect(0, 60, 640, 360));
  // The rows just beyond the rectangle, showing that the outline does not spill out.
  EXPECT_EQ(QColor(shot.pixel(320, 59)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(320, 420)), QColor(0, 0, 0));
  EXPECT_EQ(Box(shot, Qt::white), QRect());
}

TEST_F(Screen, WindowRecord) {
  LmrVideoScreen screen;
  screen.resize(720, 405);
  StreamsDataWindow window;
  // A value other than the expected 0, so the check on field 4 proves that Query() writes it.
  window.SetType(4, 9LL);
  ASSERT_EQ(screen.Query(window), 0u);
  // The widget's own address travels in the record as a 64-bit integer.
  EXPECT_EQ(window.QueryInt64(1), (long long)(intptr_t)&screen);
  EXPECT_EQ(window.QueryInt64(2), 720);
  EXPECT_EQ(window.QueryInt64(3), 405);
  EXPECT_EQ(window.QueryInt64(4), 0);
  EXPECT_EQ(window.QueryInt64(6), 0);  // no format before Open
  EXPECT_EQ(window.QueryInt64(7), 1);
  ASSERT_EQ(screen.Open(), 0u);
  screen.Query(window);
  EXPECT_EQ(window.QueryInt64(6), kBGRA);
  // Field 7 reports the display switch, and a later query picks up the change.
  screen.setCanvasDisplay(false);
  screen.Query(window);
  EXPECT_EQ(window.QueryInt64(7), 0);
  // Through the endpoint side as the engines call it.
  StreamsIo* io = &screen;
  StreamsDataWindow second;
  io->Query(second);
  EXPECT_EQ(second.QueryInt64(2), 720);
  StreamsDataPattern other;
  // A record type the screen does not answer gets code 3, the same code Write() returns for a
  // pixel format it refuses.
  EXPECT_EQ(io->Query(other), 3u);
}

TEST_F(Screen, Pictures) {
  LmrVideoScreen screen;
  screen.resize(160, 90);
  QSignalSpy positions(&screen, &LmrVideoScreen::setEditInfo);

  StreamsDataVideoImage picture;
  Fill(picture, 160, 90, kPicture, 1234);
  // Field 20 becomes the drop-frame flag and field 9 the time base of the position sent out below.
  picture.SetType(20, 1LL);
  picture.SetType(9, VyxTimeBase(60000, 1001));
  ASSERT_EQ(screen.Write(picture), 0u);
  ASSERT_EQ(positions.count(), 1);
  // Takes the entry out of the spy, so the later counts start from zero again.
  LmrEditInfo info = positions.takeFirst().at(0).value<LmrEditInfo>();
  EXPECT_EQ(info.source(), EditInfoSourceScreen);
  EXPECT_EQ(info.changed(), EditInfoChangedCurrent);
  EXPECT_EQ(info.current(), 1234);
  EXPECT_TRUE(info.dropFrame());
  EXPECT_EQ(info.timeBase(), VyxTimeBase(60000, 1001));

  // Another pixel format with pixels is refused and changes nothing.
  StreamsDataVideoImage yuv;
  Fill(yuv, 160, 90, Qt::blue, 5);
  // The buffer is filled first and relabelled afterwards, so the format alone is the reason for
  // the refusal.
  yuv.SetType(4, (long long)StreamsFourccCode('2', 'v', 'u', 'y'));
  EXPECT_EQ(screen.Write(yuv), 3u);
  EXPECT_EQ(positions.count(), 0);
  EXPECT_EQ(Box(Paint(screen, QStringLiteral("videoscreen-picture")), kPicture), QRect(0, 0, 160, 90));

  // A frame hands its records to the screen one by one.
  StreamsDataFrame frame;
  StreamsDataVideoImage* second = new StreamsDataVideoImage;
  Fill(*second, 160, 90, Qt::yellow, 77);
  frame.AddData(second, false);
  EXPECT_EQ(screen.Write(frame), 0u);
  ASSERT_EQ(positions.count(), 1);
  // The 77 set on the inner record shows that its own timecode was used.
  EXPECT_EQ(positions.takeFirst().at(0).value<LmrEditInfo>().current(), 77);

  // An image without pixels: accepted, no position, black 16:9 fitted.
  StreamsDataVideoImage empty;
  // The same format that was refused above passes here, because no pixels were supplied with it.
  empty.SetType(4, (long long)StreamsFourccCode('2', 'v', 'u', 'y'));
  empty.SetType(1, 640LL);
  empty.SetType(2, 480LL);
  EXPECT_EQ(screen.Write(empty), 0u);
  EXPECT_EQ(positions.count(), 0);
  screen.resize(160, 120);
  EXPECT_EQ(Box(Paint(screen, QStringLiteral("videoscreen-nopixels")), Qt::black), QRect(0, 0, 160, 120));
  LmrDataSingleton::setCapturing(true);
  // The image claims 640 by 480, yet the outline is 16:9: 160 wide gives 90 high, and (120 - 90) /
  // 2 = 15 rows above.
  EXPECT_EQ(Box(Paint(screen, QStringLiteral("videoscreen-nopixels-recording")), QColor(255, 0, 0)),
            QRect(0, 15, 160, 90));
  LmrDataSingleton::setCapturing(false);
}

TEST_F(Screen, DisplayOff) {
  LmrVideoScreen screen;
  screen.resize(160, 90);
  screen.setCanvasDisplay(false);
  QSignalSpy positions(&screen, &LmrVideoScreen::setEditInfo);
  StreamsDataVideoImage picture;
  Fill(picture, 160, 90, kPicture, 9);
  screen.Write(picture);
  EXPECT_EQ(positions.count(), 1);  // the position still counts
  QImage shot = Paint(screen, QStringLiteral("videoscreen-off"));
  EXPECT_EQ(Box(shot, kPicture), QRect());
  EXPECT_EQ(Box(shot, Qt::black), QRect(0, 0, 160, 90));
  EXPECT_EQ(Box(shot, Qt::white), QRect());
  // Pixels taken while off were never copied.
  screen.setCanvasDisplay(true);
  // Switching the display on does not bring back the picture written meanwhile; a new one has to
  // be written first.
  QImage after = Paint(screen, QStringLiteral("videoscreen-on"));
  EXPECT_EQ(Box(after, kPicture), QRect());
}

TEST_F(Screen, Clear) {
  LmrVideoScreen screen;
  screen.resize(320, 180);
  QSignalSpy positions(&screen, &LmrVideoScreen::setEditInfo);
  // Before any query the window size is 0 by 0: no pixels, no position.
  screen.clear();
  EXPECT_EQ(positions.count(), 0);

  StreamsDataVideoImage picture;
  Fill(picture, 320, 180, kPicture, 55);
  screen.Write(picture);
  // Drops the position that Write() sent, so the next count belongs to clear() alone.
  positions.clear();
  StreamsDataWindow window;
  // The query is what tells the screen its window size; without it clear() would work with 0 by 0,
  // as above.
  screen.Query(window);
  screen.clear();
  ASSERT_EQ(positions.count(), 1);
  // Clearing reports position 0, not the 55 of the picture it replaces.
  EXPECT_EQ(positions.at(0).at(0).value<LmrEditInfo>().current(), 0);
  QImage shot = Paint(screen, QStringLiteral("videoscreen-clear"));
  EXPECT_EQ(Box(shot, kPicture), QRect());
  EXPECT_EQ(QColor(shot.pixel(160, 90)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(319, 179)), QColor(0, 0, 0));
}

// A block of interleaved 32-bit float samples: channel c holds value(c, i).
void Block(StreamsDataBlip& blip, int channels, int samples, const std::function<float(int, int)>& value) {
  blip.SetType(4, VyxAudioBase(48000, 4, uint32_t(channels), 0, 1, 1));
  // The size in bytes, 4 for each float.
  blip.SetType(2, (long long)channels * samples * 4);
  float* p = static_cast<float*>(blip.QueryPointer(1));
  // Samples of one instant lie side by side: with 3 channels, sample 2 of channel 1 is at index 2
  // x 3 + 1 = 7.
  for (int i = 0; i < samples; ++i)
    for (int c = 0; c < channels; ++c) p[i * channels + c] = value(c, i);
}

TEST_F(Screen, AudioLevels) {
  // AudioMeterData travels through the signal as a variant, so the type is registered before the
  // spy records it.
  qRegisterMetaType<AudioMeterData>("AudioMeterData");
  LmrVideoScreen screen;
  QSignalSpy meters(&screen, &LmrVideoScreen::updateVuMeters);
  StreamsDataBlip silent;
  EXPECT_EQ(screen.Write(silent), 0u);  // no channels: nothing sent
  EXPECT_EQ(meters.count(), 0);

  // Channel 0 a constant 0.5: RMS 0.5, 20 log10(0.5) + 3 dB.
  StreamsDataBlip blip;
  // The expected levels are about -3.02 for 0.5 and -9.04 for 0.25. Silence has no finite
  // logarithm, so channel 2 is merely checked to lie below -59.
  Block(blip, 3, 800, [](int c, int) { return c == 0 ? 0.5f : (c == 1 ? 0.25f : 0.0f); });
  EXPECT_EQ(screen.Write(blip), 0u);
  ASSERT_EQ(meters.count(), 1);
  AudioMeterData data = meters.at(0).at(0).value<AudioMeterData>();
  EXPECT_EQ(data.count, 3);
  EXPECT_NEAR(data.level[0], 20 * std::log10(0.5) + 3, 0.01);
  EXPECT_NEAR(data.level[1], 20 * std::log10(0.25) + 3, 0.01);
  EXPECT_LT(data.level[2], -59.0f);
}

// Chooses the menu entry with this text once the context menu is open.
void ChooseFromMenu(LmrVideoScreen& screen, const QString& text, QStringList* seen = nullptr) {
  // Must be queued before the event is sent: the menu runs its own event loop inside sendEvent(),
  // and this timer fires there. Queued afterwards, it would come after the menu had closed.
  QTimer::singleShot(0, [text, seen] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Leaves just the lambda on failure, not the calling test.
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (seen)
        *seen << QStringLiteral("%1|%2|%3|%4")
                     .arg(action->text())
                     .arg(action->data().toInt())
                     .arg(action->isEnabled() ? 1 : 0)
                     .arg(action->isChecked() ? 1 : 0);
      if (action->text() == text) menu->setActiveAction(action);
    }
    // Return triggers the active entry and closes the menu, which lets sendEvent() return. After
    // that the list behind seen is complete.
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), QPoint(150, 150));
  QApplication::sendEvent(&screen, &event);
}

TEST_F(Screen, ContextMenu) {
  LmrVideoScreen screen;
  screen.resize(200, 100);
  screen.show();
  // Mode 2 makes "1 frame per sec" the checked entry, as the rate entries carry 2000 plus the
  // mode.
  lmrtest::Store(QStringLiteral("viewer/canvas_rate_mode"), 2);
  QSignalSpy display(&screen, &LmrVideoScreen::canvasDisplayChanged);
  QSignalSpy rates(&screen, &LmrVideoScreen::canvasRateChanged);

  QStringList seen;
  ChooseFromMenu(screen, QStringLiteral("Enable Display"), &seen);
  // Each entry reads text, code, enabled, checked. The two headings are disabled and share the
  // code 100.
  EXPECT_EQ(seen, QStringList({"- Canvas Options -|100|0|0", "Enable Display|1000|1|1",
                               "- Capture Update Rate -|100|0|0", "Full frame rate|2000|1|0",
                               "2 frames per sec|2001|1|0", "1 frame per sec|2002|1|1",
                               "0 frames per sec|2003|1|0"}));
  ASSERT_EQ(display.count(), 1);
  // Display was on by default, so choosing the entry switches it off; the signal, the setting and
  // the window record must all agree.
  EXPECT_FALSE(display.at(0).at(0).toBool());
  EXPECT_EQ(QSettings().value(QStringLiteral("viewer/draw_desktop")).toInt(), 0);
  StreamsDataWindow window;
  screen.Query(window);
  EXPECT_EQ(window.QueryInt64(7), 0);

  // An open preferences dialog follows the menu.
  const LmrPreferencesPrivate* dialog = LmrPreferences::instance(nullptr)->widgets();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->displayToDesktop->isChecked());
  ChooseFromMenu(screen, QStringLiteral("Enable Display"));
  EXPECT_TRUE(dialog->displayToDesktop->isChecked());
  ASSERT_EQ(display.count(), 2);
  EXPECT_TRUE(display.at(1).at(0).toBool());
  EXPECT_EQ(QSettings().value(QStringLiteral("viewer/draw_desktop")).toInt(), 1);

  // The entry already checked still stores its code and reports it.
  ChooseFromMenu(screen, QStringLiteral("1 frame per sec"));
  ChooseFromMenu(screen, QStringLiteral("0 frames per sec"));
  // Two signals for two choices, though the first picked the mode already in force.
  ASSERT_EQ(rates.count(), 2);
  EXPECT_EQ(rates.at(0).at(0).toInt(), 2);
  EXPECT_EQ(rates.at(1).at(0).toInt(), 3);
  EXPECT_EQ(QSettings().value(QStringLiteral("viewer/canvas_rate_mode")).toInt(), 3);
  // The combo box index is the stored code itself, so the order of its items must match the modes.
  EXPECT_EQ(dialog->previewRate->currentIndex(), 3);
}

TEST_F(Screen, DisplayFlagStoredByAnotherProcess) {
  struct Case {
    QVariant stored;
    bool shown;
  };
  // The flag may have been stored as a bool or as an integer, and both have to be understood. The
  // invalid variant stands for nothing stored, where the display defaults to on.
  const Case cases[] = {{true, true}, {false, false}, {1, true}, {0, false}, {QVariant(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toString().toStdString());
    lmrtest::ClearSettings();
    // The preferences dialog of an earlier run stored the flag.
    int rc = vyxtest::RunInChild([&] {
      if (c.stored.isValid()) {
        QSettings settings;
        settings.setValue(QStringLiteral("viewer/draw_desktop"), c.stored);
        // Writes the value out before the child ends, so that the parent can read it.
        settings.sync();
      }
      return 0;
    });
    ASSERT_EQ(rc, 0);
    LmrVideoScreen screen;
    // Set to the opposite of the expected state, so the row passes just if Open() reads the stored
    // flag and applies it.
    screen.setCanvasDisplay(!c.shown);
    screen.Open();
    StreamsDataWindow window;
    screen.Query(window);
    EXPECT_EQ(window.QueryInt64(7), c.shown ? 1 : 0);
  }
}

}  // namespace
