// The codec's settings panel shown in the host's dialog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <cstring>

#include "codecsettingspanel.h"
#include "swcodec.h"
#include "vyxtestenv.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

ComponentResult Entry(ComponentParameters* params, Handle storage) {
  return gribo::SWCodecComponentDispatch(params, reinterpret_cast<gribo::CodecGlobals*>(storage));
}

// QApplication keeps a reference to argc and the argv pointer, so both must live as long as it
// does and are static. The platform is chosen before the constructor runs, because that's when it
// is read; offscreen needs no display. The object is made once and never deleted.
QApplication* App() {
  static int argc = 1;
  static char name[] = "test_swcodec_panel";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return app;
}

// Asks the codec afresh each time, so the checks see what the panel has stored and not a copy held
// by the test.
gribo::CodecSettings Settings(ComponentInstance codec) {
  Handle h = NewHandle(0);
  VyxCallComponent(codec, kImageCodecGetSettingsSelect, h);
  gribo::CodecSettings s{};
  std::memcpy(&s, h->data, sizeof s);
  DisposeHandle(h);
  return s;
}

TEST(CodecPanel, TheTwoPopupsFollowTheOptionsAndWriteThemBack) {
  // Must come first: Qt widgets can't be created before the application object exists.
  App();
  VyxRegisterComponent({compressorComponentType, F("R10k"), F("VyxV"), 0, 0}, Entry, "software codec", "");
  const ComponentDescription cd{compressorComponentType, F("R10k"), F("VyxV"), 0, 0};
  ComponentInstance codec = OpenComponent(FindNextComponent(0, &cd));
  ASSERT_NE(codec, 0u);
  Handle items = nullptr;
  Point smallest{-1, -1};
  ASSERT_EQ(VyxCallComponent(codec, kImageCodecGetDITLForSizeSelect, &items, &smallest), noErr);
  const int16_t offset = 4;
  // The item list is disposed of right after this, so the panel must not look at the handle again
  // once it's built.
  CodecSettingsPanel panel(items, offset);
  DisposeHandle(items);
  // Closes the loop between the two: a popup choice calls the codec, which reads the new value
  // back from the panel. It captures the panel and codec by reference, so both must outlive its
  // use.
  panel.SetItemHandler([&](int16_t item) {
    VyxCallComponent(codec, kImageCodecDITLItemSelect, static_cast<DialogRef>(&panel), offset, item);
  });
  ASSERT_EQ(VyxCallComponent(codec, kImageCodecDITLInstallSelect, static_cast<DialogRef>(&panel), offset), noErr);

  QComboBox* order = panel.Popup(offset + gribo::kByteOrderItem);
  QComboBox* range = panel.Popup(offset + gribo::kRangeItem);
  ASSERT_NE(order, nullptr);
  ASSERT_NE(range, nullptr);
  // The codec has two items, 1 and 2 above the offset; a third number has no popup and gives null.
  EXPECT_EQ(panel.Popup(offset + 3), nullptr);
  ASSERT_EQ(order->count(), 2);
  ASSERT_EQ(range->count(), 2);
  EXPECT_EQ(order->itemText(0), "Little Endian");
  EXPECT_EQ(order->itemText(1), "Big Endian");
  EXPECT_EQ(range->itemText(0), "0 - 1023");
  EXPECT_EQ(range->itemText(1), "16 - 940");
  // Defaults: big-endian, full range.
  EXPECT_EQ(order->currentIndex(), 1);
  EXPECT_EQ(range->currentIndex(), 0);

  range->setCurrentIndex(1);
  // setCurrentIndex doesn't emit activated, which Qt sends only for a user's choice, so the test
  // emits it to act as one.
  emit range->activated(1);
  EXPECT_EQ(Settings(codec).rangeOption, 1u);
  order->setCurrentIndex(0);
  emit order->activated(0);
  EXPECT_EQ(Settings(codec).byteOrderOption, 0u);

  panel.show();
  const QImage shot = panel.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromStdString(vyxtest::MakeTempFolder("panel") + "/codec_settings_panel.png")));
  ASSERT_EQ(VyxCallComponent(codec, kImageCodecDITLRemoveSelect, static_cast<DialogRef>(&panel), offset), noErr);
  // Removing the panel must not lose or reset the choice made in it.
  EXPECT_EQ(Settings(codec).rangeOption, 1u);
  CloseComponent(codec);
}

}  // namespace
