// The protocol base keeps the edit and protocol settings and handles nothing else.
#include <gtest/gtest.h>

#include "streamsdatacontrol.h"
#include "streamsprotocol.h"

TEST(StreamsProtocol, KeepsBothSettingsRecords) {
  StreamsProtocol protocol;
  StreamsDataEdit edit;
  edit.SetType(1, 7LL);
  edit.SetType(3, 2LL);
  edit.SetType(15, 1000LL);
  edit.SetType(16, 2000LL);
  edit.SetType(18, 0x1FFLL);
  ASSERT_EQ(protocol.Set(edit), 0u);
  StreamsDataProtocolSetting setting;
  setting.SetType(1, VyxTimeBase(30000, 1001));
  setting.SetType(2, 1LL);
  setting.SetType(6, 1LL);
  ASSERT_EQ(protocol.Set(setting), 0u);

  StreamsDataEdit editBack;
  ASSERT_EQ(protocol.Query(editBack), 0u);
  // The values are read from a fresh record, so they must come from the protocol. Key 1 shows it
  // plainly: 7 was set, while a new record holds 5.
  for (int key : {1, 3, 15, 16, 18}) EXPECT_EQ(editBack.QueryInt64(key), edit.QueryInt64(key)) << key;
  StreamsDataProtocolSetting settingBack;
  ASSERT_EQ(protocol.Query(settingBack), 0u);
  EXPECT_EQ(settingBack.QueryTimeBase(1), VyxTimeBase(30000, 1001));
  EXPECT_EQ(settingBack.QueryInt64(2), 1);
  EXPECT_EQ(settingBack.QueryInt64(6), 1);
}

// A control record is neither of the two kinds the base stores, so each call answers 3, the code
// for a record that is not handled.
TEST(StreamsProtocol, OtherRecordsAreNotHandled) {
  StreamsProtocol protocol;
  StreamsDataControl control(1, 7LL);
  EXPECT_EQ(protocol.Set(control), 3u);
  EXPECT_EQ(protocol.Query(control), 3u);
  EXPECT_EQ(protocol.Write(control), 3u);
  EXPECT_EQ(protocol.Read(control), 3u);
  EXPECT_EQ(protocol.Do(control, control), 3u);
  StreamsDataEdit edit;
  // No edit has been set on this protocol, so the query has nothing of a caller's to hand back.
  protocol.Query(edit);
  EXPECT_EQ(edit.QueryInt64(1), 5) << "the record's default preroll, untouched";
  // Open and Close succeed although no endpoint was ever connected.
  EXPECT_EQ(protocol.Open(), 0u);
  EXPECT_EQ(protocol.Close(), 0u);
}
