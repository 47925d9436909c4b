// Preferred codecs with a codec pack that holds a second decoder for some
// codes: the Under the hood rows, the pack's preferred list rebuilt from the
// store, and the capture panel's About and Configure commands reaching the
// selected codec.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSettings>

#include <algorithm>
#include <utility>
#include <vector>

#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmrmodulesettings.h"
#include "lmrpreferences.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "streamscodec.h"
#include "streamsdatacodec.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "streamsregistry.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"

namespace {

// Taking a reference to five characters, four plus the terminator, makes a code of any other
// length a compile error.
constexpr unsigned int F(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// Global because the pack gets its codec from a factory and the tests hold no pointer to it. They
// last for the whole process, so a test clears them before it counts calls.
std::vector<std::pair<long long, long long>> gAbout, gConfigure;

// Decodes 'apch' beside the ProRes stand-in and 'AVdn' under two names, and
// offers one encoder with both dialogs.
class SecondCodec : public StreamsCodec {
public:
  StreamsErr Open() override {
    // The base class opens first, and its error is passed on before any feature is added.
    StreamsErr result = StreamsCodec::Open();
    if (result != 0) return result;
    // The first code is what goes in and the second what comes out, so rows 0 to 3 decode to
    // '2vuy' and row 4 encodes from it. Rows 2 and 3 share both code and toolkit name, which lets
    // a test check that the name is offered once. All five rows belong to one module and so share
    // its position in the pack.
    AddFeature(0, F("apch"), F("2vuy"), 0, 0, 0, 0, -1, "Second ProRes", 2, "Second Pro");
    AddFeature(1, F("AVdn"), F("2vuy"), 0, 0, 0, 0, -1, "Second DNx", 2, "Second Pro");
    AddFeature(2, F("AVdn"), F("2vuy"), 0, 0, 0, 0, -1, "Third DNx", 2, "Third Pro");
    AddFeature(3, F("AVdn"), F("2vuy"), 0, 0, 0, 0, -1, "Third DNx again", 2, "Third Pro");
    AddFeature(4, F("2vuy"), F("AVdn"), 0, 0, 0, 0, -1, "Second DNx Encoder", 1, "mainconcept");
    m_features->SetType(10, 1LL, 4);  // configure available
    m_features->SetType(11, 1LL, 4);  // about available
    m_features->SetType(12, 7LL, 4);  // configure pass-back number
    m_features->SetType(13, 5LL, 4);  // about pass-back number
    return 0;
  }
  StreamsErr About(long long a, long long b) override {
    gAbout.emplace_back(a, b);
    return 0;
  }
  StreamsErr Configure(long long a, long long b) override {
    gConfigure.emplace_back(a, b);
    return 0;
  }
};

class CodecPreferences : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The pack is made once per process: put the second codec in before.
    static const bool ready = [] {
      // The static initializer keeps this to one run even if the suite is set up again, as with
      // repeated test runs. The singleton comes last because it must find the second codec already
      // registered.
      LMR::registerStreamsModules();
      StreamsRegisterModule("StreamsCodecMainConcept", []() -> StreamsLib* { return new SecondCodec; });
      LmrDataSingleton::instance();
      return true;
    }();
    (void)ready;
  }
  void SetUp() override { lmrtest::ClearSettings(); }
  void TearDown() override { lmrtest::ClearSettings(); }

  // The pack's position of the codec module that names its entries so.
  static long long PositionOf(const char* toolkit) {
    // Searches the pack's features, with the count in field 16 and the toolkit names in field 15.
    // The result is field 14 of the first match, the module's position, and not the loop index,
    // since one module can own several features. An unknown name gives -1.
    StreamsDataCodecFeatures caps;
    LmrDataSingleton::getPackCodecCaps(caps);
    long long count = 0;
    caps.QueryType(16, count);
    for (long long i = 0; i < count; ++i) {
      StreamsPath name;
      long long position = -1;
      caps.QueryType(15, name, (unsigned int)i);
      caps.QueryType(14, position, (unsigned int)i);
      if (LMR::streamsPathToQString(name) == QLatin1String(toolkit)) return position;
    }
    return -1;
  }

  // Reads the pack's list back in its own order as pairs of module position and code, so that
  // tests can compare order as well as content.
  static std::vector<std::pair<long long, unsigned int>> Preferred() {
    StreamsDataPack pack;
    LmrDataSingleton::getPointerToPack()->Query(pack);
    std::vector<std::pair<long long, unsigned int>> entries;
    long long count = 0;
    pack.QueryType(3, count);
    for (long long i = 0; i < count; ++i) {
      long long codec = -1, fourcc = 0;
      pack.QueryType(1, codec, (unsigned int)i);
      pack.QueryType(2, fourcc, (unsigned int)i);
      entries.emplace_back(codec, (unsigned int)fourcc);
    }
    return entries;
  }
};

using Entries = std::vector<std::pair<long long, unsigned int>>;

TEST_F(CodecPreferences, ThePreferredListIsRebuiltFromTheStore) {
  long long second = PositionOf("Second Pro");
  long long vt = PositionOf("Apple Vt");
  ASSERT_GE(second, 0);
  ASSERT_GE(vt, 0);
  // If the two positions were equal, the later change of the 'apch' preference could not be seen
  // in the list.
  ASSERT_NE(second, vt);

  LmrPreferences::updatePreferredCodecsForFourccFromSettings();
  EXPECT_TRUE(Preferred().empty());

  lmrtest::Store("prefs/preferred_codec_for_apch", "Second Pro");
  lmrtest::Store("prefs/preferred_codec_for_AVdn", "Third Pro");
  // This entry and the next two must be dropped: no module has that toolkit name, an empty name
  // means no preference, and "0" is not a four-character code. "Third Pro" above is kept and
  // resolves to the same position as "Second Pro", because one module offers both.
  lmrtest::Store("prefs/preferred_codec_for_apcn", "Missing Pro");
  lmrtest::Store("prefs/preferred_codec_for_ap4h", "");
  lmrtest::Store("prefs/preferred_codec_for_0", "Apple Vt");
  LmrPreferences::updatePreferredCodecsForFourccFromSettings();
  // In the store's key order: "AVdn" sorts before "apch".
  EXPECT_EQ(Preferred(), (Entries{{second, F("AVdn")}, {second, F("apch")}}));

  // The store is not cleared first, so this shows that a rebuild replaces the old 'apch' entry
  // instead of adding a second one.
  lmrtest::Store("prefs/preferred_codec_for_apch", "Apple Vt");
  LmrPreferences::updatePreferredCodecsForFourccFromSettings();
  EXPECT_EQ(Preferred(), (Entries{{second, F("AVdn")}, {vt, F("apch")}}));
  lmrtest::ClearSettings();
  LmrPreferences::updatePreferredCodecsForFourccFromSettings();
  EXPECT_TRUE(Preferred().empty());
}

TEST_F(CodecPreferences, UnderTheHoodOffersEveryCodeWithTwoDecoders) {
  lmrtest::Store("prefs/preferred_codec_for_AVdn", "Third Pro");
  QWidget owner;
  LmrPreferences dialog(&owner);
  dialog.initUnderTheHoodPaneInterface();
  QWidget* page = dialog.widgets()->underTheHoodPage;
  QStringList labels;
  for (QLabel* l : page->findChildren<QLabel*>()) labels << l->text();
  // No extension has two toolkits: only the codec section.
  EXPECT_EQ(labels, (QStringList{"Codec name", "Preferred Codec", "AVdn", "apch"}));
  QList<VyxComboBox*> boxes = page->findChildren<VyxComboBox*>();
  ASSERT_EQ(boxes.size(), 2);
  VyxComboBox* avdn = boxes[0];
  VyxComboBox* apch = boxes[1];
  auto texts = [](QComboBox* box) {
    QStringList t;
    for (int i = 0; i < box->count(); ++i) t << box->itemText(i);
    return t;
  };
  // "Third Pro" has two 'AVdn' decoders but must be listed once.
  EXPECT_EQ(texts(avdn), (QStringList{"Program Default", "Second Pro", "Third Pro"}));
  EXPECT_EQ(texts(apch), (QStringList{"Program Default", "Second Pro", "Apple Vt"}));
  EXPECT_EQ(avdn->currentText(), "Third Pro");
  EXPECT_EQ(apch->currentText(), "Program Default");
  EXPECT_EQ(avdn->itemData(2).toUInt(), F("AVdn"));
  EXPECT_EQ(avdn->width(), 150);

  // Changing the box has to do two things at once: store the toolkit name and rebuild the pack's
  // list. The stored 'AVdn' preference may be in that list too, so the check below searches for
  // the pair.
  apch->setCurrentIndex(apch->findText("Second Pro"));
  EXPECT_EQ(LMR::preferredCodecForFourcc(F("apch")), "Second Pro");
  long long second = PositionOf("Second Pro");
  Entries afterChoice = Preferred();
  EXPECT_NE(std::find(afterChoice.begin(), afterChoice.end(), std::make_pair(second, F("apch"))), afterChoice.end());
  // Going back to "Program Default" keeps the key and stores an empty name, which the rebuild then
  // treats as no preference.
  apch->setCurrentIndex(0);
  EXPECT_TRUE(QSettings().contains("prefs/preferred_codec_for_apch"));
  EXPECT_EQ(LMR::preferredCodecForFourcc(F("apch")), "");
  for (const auto& entry : Preferred()) EXPECT_NE(entry.second, F("apch"));

  // Without a sending box the slots do nothing.
  dialog.preferredCodecChanged(1);
  dialog.preferredToolkitChanged(1);
  // Item 1 of the 'apch' box is "Second Pro", so a slot that acted without its sender could have
  // changed this.
  EXPECT_EQ(LMR::preferredCodecForFourcc(F("apch")), "");
}

TEST_F(CodecPreferences, AboutAndConfigureReachTheSelectedCodec) {
  gAbout.clear();
  gConfigure.clear();
  LmrCaptureSetup panel;
  VyxMenu* codecs = panel.codecMenu();
  int index = codecs->indexOfItemMatchingText("Second DNx Encoder");
  ASSERT_GE(index, 0);
  EXPECT_GE(codecs->indexOfItemMatchingText("- Mainconcept -"), 0);
  codecs->setCurrentIndex(index);
  EXPECT_EQ(panel.codecNumber(), PositionOf("Second Pro"));
  EXPECT_TRUE(panel.aboutButton()->isEnabled());
  EXPECT_TRUE(panel.configureButton()->isEnabled());
  panel.aboutButton()->click();
  panel.configureButton()->click();
  // One click makes one call, and its first argument is the pass-back number the codec published:
  // 5 for About and 7 for Configure.
  EXPECT_EQ(gAbout, (std::vector<std::pair<long long, long long>>{{5, 0}}));
  EXPECT_EQ(gConfigure, (std::vector<std::pair<long long, long long>>{{7, 0}}));

  codecs->setCurrentIndex(codecs->indexOfItemMatchingText("8 bit YCbCr"));
  EXPECT_FALSE(panel.aboutButton()->isEnabled());
}

}  // namespace
