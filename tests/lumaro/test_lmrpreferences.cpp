// The preference accessors over the settings store: defaults, check states,
// booleans, the playback overrides, the deck tables and the key builder.
#include <gtest/gtest.h>

#include "lmrpreferences.h"
#include "lmrtestenv.h"
#include "lmrutils.h"

namespace {

// The accessors are static and read one settings store shared by the whole process, so the fixture
// clears it on both sides of a test. A value read back is then either the accessor's own default
// or something the test put there with Store.
class Preferences : public ::testing::Test {
protected:
  void SetUp() override { lmrtest::ClearSettings(); }
  void TearDown() override { lmrtest::ClearSettings(); }
  static void Store(const char* key, const QVariant& value) { lmrtest::Store(QString::fromLatin1(key), value); }
};

TEST_F(Preferences, DefaultsOfAnEmptyStore) {
  EXPECT_FALSE(LmrPreferences::holdDeviceWhenInBackground());
  // A missing key is not the same as a stored 0: this accessor and enableCanvasDisplay answer true
  // when nothing is stored.
  EXPECT_TRUE(LmrPreferences::loadClipIntoBinAfterCapture());
  EXPECT_FALSE(LmrPreferences::loadClipIntoViewerAfterCapture());
  EXPECT_TRUE(LmrPreferences::enableCanvasDisplay());
  EXPECT_FALSE(LmrPreferences::scriptingEnabled());
  EXPECT_EQ(LmrPreferences::capturePreviewRate(), 0);
  EXPECT_EQ(LmrPreferences::scriptingPort(), 8080);
  EXPECT_EQ(LmrPreferences::deckPreRoll(), 3);
  EXPECT_TRUE(LmrPreferences::capturePath().isEmpty());
  EXPECT_TRUE(LmrPreferences::importPath().isEmpty());
  EXPECT_FALSE(LmrPreferences::deckTimecodeSource());
  EXPECT_EQ(LmrPreferences::deckTimecodeType(), 0);
  EXPECT_EQ(LmrPreferences::deckFrameRate(), 0);
  EXPECT_FALSE(LmrPreferences::isDeckDropframe());
  EXPECT_EQ(LmrPreferences::deckCaptureOffset(), 0.0);
  EXPECT_EQ(LmrPreferences::deckOutputOffset(), 0.0);
  // The out-parameters start with recognisable values, so the checks at the end can tell that an
  // override accessor returning false leaves them as they were.
  bool b = true;
  int x = 7, y = 8;
  StreamsInterlaceType field = StreamsInterlaceType(2);
  EXPECT_FALSE(LmrPreferences::overrideBottomToTop(b));
  EXPECT_FALSE(LmrPreferences::overrideTimebase(x, y));
  EXPECT_FALSE(LmrPreferences::overrideInterlace(field));
  EXPECT_FALSE(LmrPreferences::overrideAspect(x, y));
  EXPECT_TRUE(b);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(field, 2);
}

TEST_F(Preferences, CheckStatesCountOnlyWhenChecked) {
  Store("prefs/hold_device_in_background", 2);
  // In Qt's numbering 1 is partially checked and 2 is checked. This accessor defaults to true, so
  // the false expected below must come from the stored 1.
  Store("prefs/load_clip_into_bin_after_capture", 1);
  Store("prefs/load_clip_into_viewer_after_capture", 2);
  Store("prefs/capture_path", QStringLiteral("/media/captures/"));
  Store("prefs/deck_preroll_sec", 5);
  Store("prefs/deck_capture_offset", 1.5);
  EXPECT_TRUE(LmrPreferences::holdDeviceWhenInBackground());
  EXPECT_FALSE(LmrPreferences::loadClipIntoBinAfterCapture());
  EXPECT_TRUE(LmrPreferences::loadClipIntoViewerAfterCapture());
  EXPECT_EQ(LmrPreferences::capturePath(), QStringLiteral("/media/captures/"));
  EXPECT_EQ(LmrPreferences::deckPreRoll(), 5);
  EXPECT_EQ(LmrPreferences::deckCaptureOffset(), 1.5);
}

TEST_F(Preferences, BooleansReadBackAsBooleans) {
  // The store keeps what the dialog wrote as text in the next process.
  for (const char* stored : {"true", "false"}) {
    SCOPED_TRACE(stored);
    bool on = std::string(stored) == "true";
    Store("viewer/draw_desktop", QString::fromLatin1(stored));
    Store("prefs/scripting_enable_key", QString::fromLatin1(stored));
    EXPECT_EQ(LmrPreferences::enableCanvasDisplay(), on);
    EXPECT_EQ(LmrPreferences::scriptingEnabled(), on);
  }
  // Numbers are read as booleans as well, so 0 and 1 work next to the texts.
  Store("viewer/draw_desktop", 0);
  EXPECT_FALSE(LmrPreferences::enableCanvasDisplay());
  Store("viewer/draw_desktop", 1);
  EXPECT_TRUE(LmrPreferences::enableCanvasDisplay());
}

TEST_F(Preferences, PlaybackOverrides) {
  struct Text {
    const char* text;
    bool set;
    int first, second;
  };
  // An accepted text is two integers around one slash with a second number other than zero.
  // "0/1000" passes because a zero is refused only after the slash; "0/0" is what the playback
  // pane stores for "off".
  const Text timebases[] = {{"30000/1001", true, 30000, 1001}, {"30000", false, 0, 0}, {"30000/0", false, 0, 0},
                            {"a/b", false, 0, 0},               {"0/0", false, 0, 0},  {"1/2/3", false, 0, 0},
                            {"0/1000", true, 0, 1000},          {"", false, 0, 0}};
  for (const Text& t : timebases) {
    SCOPED_TRACE(t.text);
    Store("prefs/playback_override_timebase", QString::fromLatin1(t.text));
    // No row holds -5, so a refused text that still wrote one of its numbers would be noticed.
    int a = -5, b = -5;
    EXPECT_EQ(LmrPreferences::overrideTimebase(a, b), t.set);
    EXPECT_EQ(a, t.set ? t.first : -5);
    EXPECT_EQ(b, t.set ? t.second : -5);
  }
  // Aspects use a colon where time bases use a slash, so "16/9" is refused here.
  const Text aspects[] = {{"16:9", true, 16, 9}, {"16:0", false, 0, 0}, {"16/9", false, 0, 0}, {"4:3:1", false, 0, 0}};
  for (const Text& t : aspects) {
    SCOPED_TRACE(t.text);
    Store("prefs/playback_override_aspect", QString::fromLatin1(t.text));
    int a = -5, b = -5;
    EXPECT_EQ(LmrPreferences::overrideAspect(a, b), t.set);
    EXPECT_EQ(a, t.set ? t.first : -5);
  }

  struct Number {
    int stored;
    bool set;
    int value;
  };
  // Of these numbers only -1 means no override. The others set the flag by sign: 5 reads as true,
  // 0 and -3 as false.
  const Number rows[] = {{-1, false, 0}, {0, true, 0}, {1, true, 1}, {5, true, 1}, {-3, true, 0}};
  for (const Number& n : rows) {
    Store("prefs/playback_override_bottom_to_top", n.stored);
    bool flag = true;
    EXPECT_EQ(LmrPreferences::overrideBottomToTop(flag), n.set) << n.stored;
    // The value column means nothing for a row that is not set, so it is compared only for the
    // others.
    if (n.set) {
      EXPECT_EQ(flag, bool(n.value)) << n.stored;
    }
  }
  // 0 to 2 come back unchanged, while 5 and -2 are still overrides and both come back as 3. Again
  // -1 alone means no override.
  const Number fields[] = {{-1, false, 0}, {0, true, 0}, {1, true, 1}, {2, true, 2}, {5, true, 3}, {-2, true, 3}};
  for (const Number& n : fields) {
    Store("prefs/playback_override_interlace", n.stored);
    StreamsInterlaceType field = StreamsInterlaceType(0);
    EXPECT_EQ(LmrPreferences::overrideInterlace(field), n.set) << n.stored;
    if (n.set) {
      EXPECT_EQ(int(field), n.value) << n.stored;
    }
  }
}

TEST_F(Preferences, DeckRows) {
  struct Row {
    int stored;
    long long scale, duration;
    int rate;
    bool drop;
  };
  // The stored number is the row's index. Rows 3 and 4 share 30000/1001 and rate 10 and differ
  // only in drop frame; row 6 has the same time base but reports rate 0.
  const Row rows[] = {
      {0, 24000, 1001, 7, false},  {1, 24000, 1000, 8, false}, {2, 25000, 1000, 9, false},
      {3, 30000, 1001, 10, false}, {4, 30000, 1001, 10, true}, {5, 30000, 1000, 11, false},
      {6, 30000, 1001, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    Store("prefs/deck_timebase", r.stored);
    // No row yields 60000/1000, so a row that failed to set the time base would show up.
    VyxTimeBase tb(60000, 1000);
    EXPECT_EQ(LmrPreferences::deckTimebase(tb), r.rate);
    EXPECT_EQ(tb.GetFrameTimeScale(), r.scale);
    EXPECT_EQ(tb.GetFrameDuration(), r.duration);
    EXPECT_EQ(LmrPreferences::deckFrameRate(), r.rate);
    EXPECT_EQ(LmrPreferences::isDeckDropframe(), r.drop);
  }
  // Out of the table: the time base stays, the number comes back as is.
  Store("prefs/deck_timebase", 9);
  VyxTimeBase tb(60000, 1000);
  EXPECT_EQ(LmrPreferences::deckTimebase(tb), 9);
  EXPECT_EQ(tb.GetFrameTimeScale(), 60000);
  EXPECT_FALSE(LmrPreferences::isDeckDropframe());

  // A type outside 0 to 2 falls back to 0 and not to the nearest end: 3 gives 0, not 2.
  const int types[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
  for (const auto& t : types) {
    Store("prefs/deck_timecode_type", t[0]);
    EXPECT_EQ(LmrPreferences::deckTimecodeType(), t[1]) << t[0];
  }
  // Only a stored 1 reads as true; 2 is not clamped down to 1 but reads as false.
  const int sources[][2] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}};
  for (const auto& s : sources) {
    Store("prefs/deck_timecode_source", s[0]);
    EXPECT_EQ(LmrPreferences::deckTimecodeSource(), bool(s[1])) << s[0];
  }
  // The tables are indexed by the stored number, so reordering their rows would change what
  // existing stores mean.
  EXPECT_STREQ(DeckTimebaseTable[6].label, "Match Deck");
  EXPECT_STREQ(DeckTimecodeTypeTable[2].label, "LTC + VITC");
  EXPECT_STREQ(DeckTimecodeSourceTable[1].label, "Dialvo Setting");
}

TEST_F(Preferences, KeysAndClamps) {
  EXPECT_EQ(LmrPreferences::settingsString(QStringLiteral("capture"), QStringLiteral("file_ext")),
            QStringLiteral("capture/file_ext"));
  // Blanks are removed from inside the group name too, not just from its ends.
  EXPECT_EQ(LmrPreferences::settingsString(QStringLiteral(" vie wer "), QStringLiteral("k")),
            QStringLiteral("viewer/k"));
  // A group that is empty once its blanks are gone adds no slash, leaving the bare key.
  EXPECT_EQ(LmrPreferences::settingsString(QStringLiteral("   "), QStringLiteral("k")), QStringLiteral("k"));
  EXPECT_EQ(clampTimecodeSource(-4), 0);
  EXPECT_EQ(clampTimecodeSource(0), 0);
  EXPECT_EQ(clampTimecodeSource(1), 1);
  EXPECT_EQ(clampTimecodeSource(7), 1);

  // A missing terminology entry reads the default.
  QString saved = LMR::termDB.take(QStringLiteral("prefs_deck_preroll_sec"));
  // The store holds 9, yet the accessor answers 3: without its terminology entry it does not get
  // to the stored value.
  Store("prefs/deck_preroll_sec", 9);
  EXPECT_EQ(LmrPreferences::deckPreRoll(), 3);
  // termDB is shared by the process, so the entry has to go back or later tests would read the
  // default. The 9 stored above then becomes visible.
  LMR::termDB.insert(QStringLiteral("prefs_deck_preroll_sec"), saved);
  EXPECT_EQ(LmrPreferences::deckPreRoll(), 9);
}

TEST_F(Preferences, CachedSettingsReadTheStoreAtTheFirstCall) {
  Store("prefs/stop_on_capture_dropped_frame", 0);
  Store("prefs/stop_on_playback_dropped_frame", 2);
  Store("viewer/timecode_source", 5);
  // These accessors keep their value between calls, so the values must be stored before the first
  // call.
  EXPECT_FALSE(LmrPreferences::stopOnCaptureDroppedFrame());
  EXPECT_TRUE(LmrPreferences::stopOnPlaybackDroppedFrame());
  EXPECT_EQ(LmrPreferences::timecodeSource(), 5);  // not clamped

  // The routines refresh only when more than the interval has gone by.
  bool value = false;
  unsigned long long last = 0;
  // With last at 0 the interval of 333 has long gone by, so the store is read: 2 counts as
  // checked, and last takes the time of the reading.
  LmrPreferences::cacheBoolCheckSetting(value, QStringLiteral("prefs/stop_on_playback_dropped_frame"), last, 0, 333);
  EXPECT_TRUE(value);
  EXPECT_GT(last, 0u);
  Store("prefs/stop_on_playback_dropped_frame", 0);
  // The store now says 0, but far less than this huge interval has passed since last, so the
  // cached true stays.
  LmrPreferences::cacheBoolCheckSetting(value, QStringLiteral("prefs/stop_on_playback_dropped_frame"), last, 0,
                                        0xFFFFFFFFu);
  EXPECT_TRUE(value);
  int number = 0;
  unsigned long long lastInt = 0;
  // The key does not exist, so the number comes from the default passed in, 17. A separate time
  // variable keeps the earlier reading from suppressing this one.
  LmrPreferences::cacheIntSetting(number, QStringLiteral("absent/key"), lastInt, 17, 333);
  EXPECT_EQ(number, 17);
}

}  // namespace
