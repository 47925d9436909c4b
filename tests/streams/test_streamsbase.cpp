/*
 * Pins down how StreamsBase stores, copies out and compares its id, together with the verbose flag
 * and the platform answers. Named only sets an id at construction; the tests then probe that id
 * through QueryId, IsSameId and IsCompatibleType.
 */
#include "streamsbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Named : public StreamsBase {
public:
  explicit Named(const char* id) { SetId(id); }
};

TEST(StreamsBase, QueryIdCutsAndTerminates) {
  Named obj("StreamsDataControl");
  // The length counts the terminator: 8 leaves room for the seven letters of Streams, and 19 just
  // fits the 18 of StreamsDataControl.
  struct Case {
    int length;
    const char* expect;  // nullptr: buffer untouched
  } cases[] = {{0, nullptr}, {-3, nullptr}, {1, ""}, {8, "Streams"}, {19, "StreamsDataControl"}, {200, "StreamsDataControl"}};
  for (const Case& c : cases) {
    char buf[256];
    std::memset(buf, 'x', sizeof(buf));
    obj.QueryId(buf, c.length);
    if (c.expect == nullptr) {
      EXPECT_EQ(buf[0], 'x') << c.length;
    } else {
      EXPECT_STREQ(buf, c.expect) << c.length;
    }
    EXPECT_EQ(buf[255], 'x');
  }
}

TEST(StreamsBase, SameIdAndCompatibleType) {
  Named frame("StreamsDataFrame");
  EXPECT_FALSE(frame.IsSameId("StreamsData"));
  EXPECT_TRUE(frame.IsSameId("StreamsDataFrame"));
  EXPECT_FALSE(frame.IsSameId("streamsdataframe"));
  // IsCompatibleType accepts a piece of the id, even one from its end or an empty one, while
  // IsSameId wants the whole id in the same case.
  EXPECT_TRUE(frame.IsCompatibleType("StreamsData"));
  EXPECT_TRUE(frame.IsCompatibleType("Frame"));
  EXPECT_TRUE(frame.IsCompatibleType(""));
  EXPECT_FALSE(frame.IsCompatibleType("Media"));
  EXPECT_FALSE(frame.IsSameId(static_cast<StreamsBase*>(nullptr)));
  EXPECT_TRUE(frame.IsSameId(&frame));
  Named other("StreamsDataFrame");
  EXPECT_TRUE(frame.IsSameId(other));
  StreamsBase fresh;
  EXPECT_TRUE(fresh.IsSameId(""));
  EXPECT_TRUE(fresh.CheckApply(nullptr));
  EXPECT_FALSE(fresh.QueryVerbose());
  EXPECT_TRUE(fresh.Is64BitProgram());
  EXPECT_TRUE(fresh.IsLittleEndianProgram());
  EXPECT_FALSE(fresh.IsBigEndianProgram());
}

TEST(StreamsBase, AssignmentCopiesIdAndFlags) {
  Named a("StreamsLib");
  a.SetVerbose(true);
  StreamsBase b;
  b = a;
  EXPECT_TRUE(b.IsSameId("StreamsLib"));
  EXPECT_TRUE(b.QueryVerbose());
  EXPECT_TRUE(b.CheckApply(nullptr));
}

TEST(StreamsBase, OverlongIdIsCutNotOverrun) {
  std::string longId(1000, 'q');
  Named obj(longId.c_str());
  char buf[400];
  obj.QueryId(buf, sizeof(buf));
  // The 400-byte buffer could hold more, so the cut to 259 characters is made when the id is
  // stored.
  EXPECT_EQ(std::strlen(buf), 259u);
  EXPECT_TRUE(obj.IsSameId(std::string(259, 'q').c_str()));
}

}  // namespace
