// The engine command record: its three keys, copies, comparison and what
// the base record's operations make of it.
#include <gtest/gtest.h>

#include "lmrenginedata.h"
#include "streamsdatacontrol.h"

namespace {

// Sets keys on an EngineDataLumaro record and reads them back by return code, by value and through
// whole-record operations. Calls that succeed return 0 and refused ones return 3. This helper
// reads the path under key 2 and drops the return code, so callers judge the string alone. Two
// ways of copying are kept apart: Set and Query carry the stamp under key 0, while the copy
// constructor and assignment leave it behind.
std::string Path(EngineDataLumaro& record) {
  StreamsPath path;
  record.QueryType(2, path);
  return path.QueryString();
}

TEST(EngineDataLumaro, NewRecordHoldsNoModeNoPathNoDeck) {
  EngineDataLumaro record;
  EXPECT_TRUE(record.IsSameId("EngineDataLumaro"));
  // Starts at -1, so the 0 expected below shows that the query wrote the value.
  long long value = -1;
  EXPECT_EQ(record.QueryType(1, value), 0u);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(record.QueryType(3, value), 0u);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Path(record), "");
}

TEST(EngineDataLumaro, KeysOneTwoThreeAndTheBaseForOthers) {
  EngineDataLumaro record;
  EXPECT_EQ(record.SetType(1, 3LL), 0u);
  EXPECT_EQ(record.QueryInt(1), 3);
  EXPECT_EQ(record.QueryLastResult(), 0u);
  EXPECT_EQ(record.SetType(3, 1LL), 0u);
  EXPECT_EQ(record.QueryInt64(3), 1);
  EXPECT_EQ(record.SetType(2, StreamsPath("/media/clip.mov")), 0u);
  EXPECT_EQ(Path(record), "/media/clip.mov");
  EXPECT_EQ(record.QueryPath(2).QueryString(), "/media/clip.mov");

  // Keys the record does not hold answer as the base record does.
  StreamsData base;
  EXPECT_EQ(record.SetType(5, 7LL), base.SetType(5, 7LL));
  EXPECT_EQ(record.SetType(5, 7LL), 3u);
  long long value = 0;
  EXPECT_EQ(record.QueryType(5, value), 3u);
  StreamsPath path;
  EXPECT_EQ(record.QueryType(4, path), 3u);
  EXPECT_EQ(record.SetType(4, StreamsPath("x")), 3u);
  // Key 0 is the stamp.
  EXPECT_EQ(record.SetType(0, 1234LL), 0u);
  EXPECT_EQ(record.QueryInt64(0), 1234);
}

TEST(EngineDataLumaro, SetTakesOnlyItsOwnKind) {
  EngineDataLumaro record;
  record.SetType(1, 2LL);
  StreamsDataControl control(1, 13);
  // A refused Set must leave the record untouched: key 1 still reads 2 afterwards.
  EXPECT_EQ(record.Set(control), 3u);
  EXPECT_EQ(record.QueryInt(1), 2);

  EngineDataLumaro other;
  other.SetType(1, 1LL);
  other.SetType(3, 1LL);
  other.SetType(2, StreamsPath("/a/b.mov"));
  other.SetType(0, 99LL);
  EXPECT_EQ(record.Set(other), 0u);
  EXPECT_EQ(record.QueryInt(1), 1);
  EXPECT_EQ(record.QueryInt(3), 1);
  EXPECT_EQ(Path(record), "/a/b.mov");
  EXPECT_EQ(record.QueryInt64(0), 99);  // Copy takes the stamp

  // Query hands out all three keys and the stamp.
  EngineDataLumaro out;
  EXPECT_EQ(record.Query(out), 0u);
  EXPECT_EQ(out.QueryInt(1), 1);
  EXPECT_EQ(Path(out), "/a/b.mov");
  EXPECT_EQ(out.QueryInt64(0), 99);
  // A record of another kind is refused by Copy too.
  EXPECT_EQ(record.Copy(control, out), 3u);
}

TEST(EngineDataLumaro, CopiesKeepTheirOwnStampAndCompareWithoutThePath) {
  EngineDataLumaro a;
  a.SetType(1, 2LL);
  a.SetType(3, 1LL);
  a.SetType(2, StreamsPath("/one.mov"));
  a.SetType(0, 5LL);

  EngineDataLumaro copy(a);
  EXPECT_EQ(copy.QueryInt(1), 2);
  EXPECT_EQ(copy.QueryInt(3), 1);
  EXPECT_EQ(Path(copy), "/one.mov");
  EXPECT_NE(copy.QueryInt64(0), 5);

  EngineDataLumaro assigned;
  assigned.SetType(0, 77LL);
  assigned = a;
  EXPECT_EQ(Path(assigned), "/one.mov");
  // Assignment brings over the path but keeps the target's own stamp, 77, not the 5 held by a.
  EXPECT_EQ(assigned.QueryInt64(0), 77);
  assigned = assigned;
  EXPECT_EQ(assigned.QueryInt(1), 2);

  EngineDataLumaro b;
  b.SetType(1, 2LL);
  b.SetType(3, 1LL);
  b.SetType(2, StreamsPath("/two.mov"));
  // Keys 1 and 3 decide equality. Both records hold 2 and 1 there, so the differing paths do not
  // count; changing either key alone makes the records unequal.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  b.SetType(3, 0LL);
  EXPECT_TRUE(a != b);
  b.SetType(3, 1LL);
  b.SetType(1, 1LL);
  EXPECT_FALSE(a == b);
}

}  // namespace
