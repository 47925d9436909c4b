// Preferences carried into modules: preferred toolkits, playback overrides,
// deck protocol settings and the codec keys.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "lmredittotape.h"
#include "lmrmodulesettings.h"
#include "lmrtestenv.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "streamsfourcc.h"
#include "streamslib.h"
#include "vyxvideoformat.h"

namespace {

// Holds one clip record; counts the records it is given.
class ClipHolder : public StreamsLib {
public:
  // Both calls go to the record, so what a function under test sets can be read back. The counter
  // shows whether Set was called at all, which the record alone can't tell.
  StreamsErr Query(StreamsData& data) override { return record.Query(data); }
  StreamsErr Set(StreamsData& data) override {
    ++sets;
    return record.Set(data);
  }
  StreamsDataClip record;
  int sets = 0;
};

// Reads one entry of a list in the record; key and index together pick it.
std::string Entry(StreamsDataClip& record, int key, unsigned int index) {
  StreamsPath path;
  record.QueryType(key, path, index);
  return path.QueryString();
}

class ModuleSettings : public ::testing::Test {
protected:
  void SetUp() override { lmrtest::ClearSettings(); }
  void TearDown() override { lmrtest::ClearSettings(); }
};

TEST_F(ModuleSettings, ToolkitsReplaceTheModulesList) {
  ClipHolder module;
  StreamsPath old("StreamsFileAvi"), ext("avi");
  // The module begins with one pair of its own: the toolkit's name under 6 and the extension it
  // serves under 7, at the same index.
  module.record.SetType(6, old, 0);
  module.record.SetType(7, ext, 0);
  LMR::setPreferredToolkitsOnLib(&module);
  EXPECT_EQ(module.sets, 1);
  // With no preference stored an empty list is still sent, and it removes the module's own pair:
  // the count under 8 is 0.
  EXPECT_EQ(module.record.QueryInt64(8), 0);

  EXPECT_EQ(LMR::settingsKeyForExt(QStringLiteral("mov")), QStringLiteral("prefs/preferred_toolkit_for_mov"));
  // The extension goes into the key as given; neither the dot nor the capitals are changed, so
  // callers must spell it the same way each time.
  EXPECT_EQ(LMR::settingsKeyForExt(QStringLiteral(".MOV")), QStringLiteral("prefs/preferred_toolkit_for_.MOV"));
  lmrtest::Store(QStringLiteral("prefs/preferred_toolkit_for_mov"), QStringLiteral("StreamsFileMov"));
  // A preference stored with an empty value still makes an entry, "wav" with no toolkit name;
  // prefs/other has a different prefix and is passed over.
  lmrtest::Store(QStringLiteral("prefs/preferred_toolkit_for_wav"), QString());
  lmrtest::Store(QStringLiteral("prefs/other"), QStringLiteral("x"));
  EXPECT_EQ(LMR::preferredToolkitForExt(QStringLiteral("mov")), QStringLiteral("StreamsFileMov"));
  EXPECT_EQ(LMR::preferredToolkitForExt(QStringLiteral("mxf")), QString());
  LMR::setPreferredToolkitsOnLib(&module);
  ASSERT_EQ(module.record.QueryInt64(8), 2);
  EXPECT_EQ(Entry(module.record, 6, 0), "StreamsFileMov");
  EXPECT_EQ(Entry(module.record, 7, 0), "mov");
  EXPECT_EQ(Entry(module.record, 6, 1), "");
  EXPECT_EQ(Entry(module.record, 7, 1), "wav");
  // Null targets are accepted and ignored, so callers need no check of their own.
  LMR::setPreferredToolkitsOnLib(nullptr);
  LMR::setPreferredToolkitsOnClip(nullptr);
  LMR::setPreferredToolkitsOnEdit(nullptr);

  // The edit-to-tape engine keeps the list in its clip record.
  EngineEdit edit;
  LMR::setPreferredToolkitsOnEdit(&edit);
  StreamsDataClip kept;
  edit.Query(kept);
  ASSERT_EQ(kept.QueryInt64(8), 2);
  EXPECT_EQ(Entry(kept, 6, 0), "StreamsFileMov");
  EXPECT_EQ(Entry(kept, 7, 1), "wav");

  // Callers on several threads at once each see the whole list.
  std::vector<std::thread> threads;
  // Each thread has its own holder, so the threads share just the stored settings and the code
  // that reads them. The vector has its full size before the first thread starts, which keeps the
  // captured references valid, and the joins come before the records are read.
  std::vector<ClipHolder> modules(4);
  for (ClipHolder& m : modules) threads.emplace_back([&m] { LMR::setPreferredToolkitsOnLib(&m); });
  for (std::thread& t : threads) t.join();
  for (ClipHolder& m : modules) EXPECT_EQ(m.record.QueryInt64(8), 2);
}

TEST_F(ModuleSettings, OverridesOnlyWhatIsSet) {
  ClipHolder module;
  module.record.SetType(10, 1LL);
  module.record.SetType(11, VyxTimeBase(25000, 1000));
  module.record.SetType(13, StreamsRect(0, 0, 4, 3));
  LMR::setOverridesOnLib(&module);
  EXPECT_EQ(module.sets, 0);  // nothing set: the module keeps its own

  lmrtest::Store(QStringLiteral("prefs/playback_override_interlace"), 5);
  LMR::setOverridesOnLib(&module);
  EXPECT_EQ(module.sets, 1);
  // Value 9 is a set of bits naming the overrides in force. Interlace alone is 4, and its stored 5
  // arrives as 3 under key 12.
  EXPECT_EQ(module.record.QueryInt64(9), 4);
  EXPECT_EQ(module.record.QueryInt64(12), 3);
  // The overrides not set keep the values the module began with.
  EXPECT_EQ(module.record.QueryInt64(10), 1);
  EXPECT_EQ(module.record.QueryTimeBase(11), VyxTimeBase(25000, 1000));
  EXPECT_EQ(module.record.QueryRect(13).QueryRight(), 4);

  // A stored 0 counts as set: it is the presence of the key that decides, and the module's 1 is
  // replaced.
  lmrtest::Store(QStringLiteral("prefs/playback_override_bottom_to_top"), 0);
  lmrtest::Store(QStringLiteral("prefs/playback_override_timebase"), QStringLiteral("30000/1001"));
  lmrtest::Store(QStringLiteral("prefs/playback_override_aspect"), QStringLiteral("16:9"));
  LMR::setOverridesOnClip(nullptr);
  LMR::setOverridesOnLib(&module);
  // The four overrides together give 15, the interlace bit 4 plus the other three.
  EXPECT_EQ(module.record.QueryInt64(9), 15);
  EXPECT_EQ(module.record.QueryInt64(10), 0);
  EXPECT_EQ(module.record.QueryTimeBase(11), VyxTimeBase(30000, 1001));
  // The text 16:9 becomes a rectangle from 0, 0 to 16, 9 and replaces the module's 4 by 3.
  StreamsRect aspect = module.record.QueryRect(13);
  EXPECT_EQ(aspect.QueryLeft(), 0);
  EXPECT_EQ(aspect.QueryTop(), 0);
  EXPECT_EQ(aspect.QueryRight(), 16);
  EXPECT_EQ(aspect.QueryBottom(), 9);
}

TEST_F(ModuleSettings, DeckProtocolSettings) {
  StreamsDataProtocolSetting setting;
  bool match = false;
  // With no preferences and no device the defaults are filled in, 30000/1001 among them, and
  // having nothing to compare with counts as a match.
  LMR::setProtocolSettingFromPrefs(&setting, nullptr, &match);
  EXPECT_TRUE(match);
  EXPECT_EQ(setting.QueryTimeBase(1), VyxTimeBase(30000, 1001));
  EXPECT_EQ(setting.QueryInt64(2), 0);
  EXPECT_EQ(setting.QueryInt64(3), 1);
  EXPECT_EQ(setting.QueryInt64(5), 0);
  EXPECT_EQ(setting.QueryInt64(6), 0);

  lmrtest::Store(QStringLiteral("prefs/deck_timebase"), 4);
  lmrtest::Store(QStringLiteral("prefs/deck_timecode_type"), 2);
  lmrtest::Store(QStringLiteral("prefs/deck_timecode_source"), 1);
  StreamsDataDevice device;
  // The device reports its video format as one packed number, here 1920x1080 at 25000/1000.
  device.SetType(7, (long long)VyxVideoFormat(1920, 1080, 25000, 1000, false, false).Query());
  StreamsDataProtocolSetting second;
  LMR::setProtocolSettingFromPrefs(&second, &device, &match);
  // The stored 4 selects 30000/1001 while the device runs at 25000/1000, so the flag turns false.
  EXPECT_FALSE(match);
  EXPECT_EQ(second.QueryTimeBase(1), VyxTimeBase(30000, 1001));
  EXPECT_EQ(second.QueryInt64(2), 1);
  EXPECT_EQ(second.QueryInt64(3), 0);
  EXPECT_EQ(second.QueryInt64(5), 2);
  EXPECT_EQ(second.QueryInt64(6), 1);
  // Key 4 carries the device's own rate next to the preferred one under key 1, so neither hides
  // the other.
  EXPECT_EQ(second.QueryTimeBase(4).GetFrameTimeScale(), 25000);
  EXPECT_EQ(second.QueryTimeBase(4).GetFrameDuration(), 1000);

  // Without a record only the flag is given.
  lmrtest::Store(QStringLiteral("prefs/deck_timebase"), 6);
  // Reset first, so that the true below can only come from the call. The stored 6 agrees with the
  // 25000/1000 device where 4 did not.
  match = false;
  LMR::setProtocolSettingFromPrefs(nullptr, &device, &match);
  EXPECT_TRUE(match);
}

TEST_F(ModuleSettings, CodecKeys) {
  EXPECT_EQ(LMR::settingsKeyForFourcc(StreamsFourccCode('a', 'p', 'c', 'h')),
            QStringLiteral("prefs/preferred_codec_for_apch"));
  // Codes that are not four printable characters, such as 0 and 24, are written into the key as
  // decimal numbers.
  EXPECT_EQ(LMR::settingsKeyForFourcc(0), QStringLiteral("prefs/preferred_codec_for_0"));
  EXPECT_EQ(LMR::settingsKeyForFourcc(24), QStringLiteral("prefs/preferred_codec_for_24"));
  lmrtest::Store(QStringLiteral("prefs/preferred_codec_for_apch"), QStringLiteral("StreamsCodecVt"));
  EXPECT_EQ(LMR::preferredCodecForFourcc(StreamsFourccCode('a', 'p', 'c', 'h')), QStringLiteral("StreamsCodecVt"));
  // The lookup wants the exact code: a preference for apch says nothing about apcn, which gets an
  // empty name.
  EXPECT_EQ(LMR::preferredCodecForFourcc(StreamsFourccCode('a', 'p', 'c', 'n')), QString());
}

}  // namespace
