// The capture set-up panel on a simulated device: the refresh ticks only
// while the device captures, the chosen codec sets the device's pixel
// format, and a fresh panel picks the codec of the device's pixel format.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMetaObject>

#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrviewerstate.h"
#include "streamsdatadevice.h"
#include "streamsdevice.h"
#include "streamsio.h"
#include "vyxmenu.h"
#include "vyxtestenv.h"
#include "zkr4moduletest.h"

namespace {

// Connects the panel to a viewer state whose device is simulated and whose screen accepts writes
// without doing anything. The mode is set before the device is chosen, and the panel is built
// last, so it finds the device already acquired. From there control runs both ways: codec choices
// reach the device's pixel format, and that format guides a panel with nothing stored.
class Screen : public StreamsIo {
public:
  StreamsErr Open() override { return 0; }
  StreamsErr Close() override { return 0; }
  StreamsErr Write(StreamsData&) override { return 0; }
};

class CaptureSetupDevice : public moduletest::ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    lmrtest::ClearSettings();
    // A real folder is needed here, because the free-space text is about the capture path.
    lmrtest::Store(QStringLiteral("prefs/capture_path"),
                   QString::fromStdString(vyxtest::MakeTempFolder("capture")) + "/");
    LmrDataSingleton::instance();
  }
  void TearDown() override {
    lmrtest::ClearSettings();
    ModuleTest::TearDown();
  }
  // Calls the slot by name through the meta-object, so no test waits for the timer.
  static void Tick(LmrCaptureSetup& panel) { QMetaObject::invokeMethod(&panel, "updateTimer"); }
  Screen screen;
};

TEST_F(CaptureSetupDevice, TicksRefreshOnlyWhileTheDeviceCaptures) {
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeCapture);
  state.setDevice(0);
  ASSERT_NE(state.device(), nullptr);
  ASSERT_EQ(int(state.device()->QueryDirection()), 2);
  LmrCaptureSetup panel(nullptr, &state);
  panel.show();
  // Emptying the label first makes any text found after the tick proof of a refresh.
  panel.freeSpaceLabel()->clear();
  Tick(panel);
  EXPECT_TRUE(panel.freeSpaceLabel()->text().endsWith("GB free at capture path"));

  state.setMode(LMR::ViewerModePlayback);
  ASSERT_NE(state.device(), nullptr);
  ASSERT_NE(int(state.device()->QueryDirection()), 2);
  panel.freeSpaceLabel()->clear();
  Tick(panel);
  EXPECT_TRUE(panel.freeSpaceLabel()->text().isEmpty());
}

TEST_F(CaptureSetupDevice, TheCodecChoosesTheDevicePixelFormat) {
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeCapture);
  state.setDevice(0);
  ASSERT_NE(state.deviceIfAcquired(), nullptr);
  {
    LmrCaptureSetup panel(nullptr, &state);
    VyxMenu* codecs = panel.codecMenu();
    const struct {
      const char* codec;
      // The number the device reports for its pixel format.
      int pixelFormat;
    } cases[] = {{"10 bit YCbCr", 1}, {"8 bit YCbCr", 2}, {"10 bit BE RGB", 8}, {"10 bit YCbCr", 1}};
    // The first codec comes again at the end, so format 1 is also reached by a change from 8.
    for (const auto& c : cases) {
      int index = codecs->indexOfItemMatchingText(c.codec);
      ASSERT_GE(index, 0) << c.codec;
      codecs->setCurrentIndex(index);
      EXPECT_EQ(int(state.deviceIfAcquired()->QueryPixelFormat()), c.pixelFormat) << c.codec;
    }
  }
  // No stored choice: the device's 10-bit format picks its codec.
  lmrtest::ClearSettings();
  // The last case left the device at format 1, so the choice comes from the device and not from
  // the 8-bit default.
  LmrCaptureSetup fresh(nullptr, &state);
  EXPECT_EQ(fresh.codecMenu()->currentIndexText(), "10 bit YCbCr");
}

}  // namespace
