/*
 * Checks the StreamsLib base class: its table of connected modules, its default answers, the way
 * it hands records and frames to virtual methods, and its log output. Recorder overrides Write,
 * Set and Open to note what the base passes on, and its answers depend on the record id so that
 * result codes can be traced. Log text goes to the TestSink connected at slot 0, which keeps each
 * piece as a string. The log clock is static, so the test that sets it also resets it.
 */
#include "streamsdataframe.h"
#include "streamslib.h"
#include "streamstestsink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A record with nothing but an id, enough for code that decides by IsSameId.
class Named : public StreamsData {
public:
  explicit Named(const char* id) { SetId(id); }
};

// Records the ids of the single records it is handed; answers per id.
class Recorder : public StreamsLib {
public:
  Recorder() { SetId("Recorder"); }
  using StreamsLib::Open;
  using StreamsLib::Write;
  StreamsErr Write(StreamsData& data) override {
    // The base takes a frame apart and calls this override again for each child, so only frames
    // may be passed up.
    if (data.IsSameId("StreamsDataFrame")) return StreamsLib::Write(data);
    written.push_back(data.Id());
    // B answers 7 so that a test can tell whose result a frame write returns.
    return data.IsSameId("B") ? 7 : 0;
  }
  StreamsErr Set(StreamsData& data) override {
    sets.push_back(data.Id());
    return data.IsSameId("Refused") ? 3 : 0;
  }
  // Overriding this form would hide the base's Open overloads that take records, hence the using
  // line above. Those forms end up here once their records have been accepted by Set.
  StreamsErr Open() override {
    ++opens;
    return 0;
  }
  std::vector<std::string> written;
  std::vector<std::string> sets;
  int opens = 0;
};

// A fixed time makes the stamp predictable, [ms:1234].
int64_t Clock1234() { return 1234; }

TEST(StreamsLib, ConnectionTableGrowsAndAnswersBySlot) {
  StreamsLib lib, a, b;
  EXPECT_EQ(lib.QueryConnect(0), nullptr);
  EXPECT_EQ(lib.Disconnect(0), 3u);  // empty table
  EXPECT_EQ(lib.Connect(a, 5), 0u);
  // Connecting at slot 5 made the empty table six entries long; slots 0 to 4 exist but hold null.
  for (unsigned int s = 0; s < 5; ++s) EXPECT_EQ(lib.QueryConnect(s), nullptr) << s;
  EXPECT_EQ(lib.QueryConnect(5), &a);
  EXPECT_EQ(lib.QueryConnect(6), nullptr);
  // Slot 6 is outside the table and answers 3, while slot 3 is inside but empty and answers 0. The
  // later checks use this difference to see that the table has kept its length.
  EXPECT_EQ(lib.Disconnect(6), 3u);
  EXPECT_EQ(lib.Disconnect(3), 0u);
  EXPECT_EQ(lib.QueryConnect(5), &a);

  // A second module replaces the first; emptying a slot keeps the table.
  EXPECT_EQ(lib.Connect(b, 5), 0u);
  EXPECT_EQ(lib.QueryConnect(5), &b);
  EXPECT_EQ(lib.Disconnect(5), 0u);
  EXPECT_EQ(lib.QueryConnect(5), nullptr);
  EXPECT_EQ(lib.Disconnect(5), 0u);
  EXPECT_EQ(lib.Connect(a, 2), 0u);  // a shorter slot does not shrink it
  EXPECT_EQ(lib.Disconnect(5), 0u);
}

TEST(StreamsLib, ConnectedModulesAreBorrowed) {
  // Connected twice to one owner: if StreamsLib deleted its partners, the sink would be deleted
  // twice and the Log call below would use freed memory.
  auto* inner = new TestSink;
  {
    StreamsLib owner;
    owner.Connect(*inner, 0);
    owner.Connect(*inner, 3);
  }
  // Still alive after its partner has gone.
  StreamsLib other;
  other.Connect(*inner, 0);
  other.Log("still here");
  ASSERT_EQ(inner->lines.size(), 1u);
  delete inner;
}

TEST(StreamsLib, QueryConnectedIoSkipsLogSink) {
  StreamsLib lib;
  TestSink sinkNamedIo;
  // The sink bears a matching name on purpose, to show that slot 0 is left out of the search
  // whatever its id is.
  sinkNamedIo.SetId("StreamsIoFile");
  StreamsLib serial, file;
  serial.SetId("StreamsIoZkrSerial");
  file.SetId("StreamsIoFile");
  lib.Connect(sinkNamedIo, 0);
  EXPECT_EQ(lib.QueryConnectedIo("StreamsIoFile"), nullptr);
  lib.Connect(serial, 2);
  lib.Connect(file, 4);
  // Ids match by substring: StreamsIo fits slots 2 and 4 and the lower one wins, while File fits
  // only slot 4.
  EXPECT_EQ(lib.QueryConnectedIo("StreamsIo"), &serial);  // first match upwards
  EXPECT_EQ(lib.QueryConnectedIo("File"), &file);
  EXPECT_EQ(lib.QueryConnectedIo("Device"), nullptr);
  EXPECT_EQ(lib.QueryConnectedIo(nullptr), nullptr);
}

TEST(StreamsLib, DefaultAnswers) {
  StreamsLib lib;
  Named rec("Anything");
  StreamsDataFrame frame;
  EXPECT_STREQ(lib.Id(), "StreamsLib");
  EXPECT_EQ(lib.Set(rec), 3u);
  EXPECT_EQ(lib.Query(rec), 3u);
  EXPECT_EQ(lib.Read(rec), 3u);
  EXPECT_EQ(lib.Write(rec), 3u);
  EXPECT_EQ(lib.Write(frame), 3u);  // frame without children
  EXPECT_EQ(lib.Do(rec, rec), 3u);
  EXPECT_EQ(lib.Open(), 0u);
  EXPECT_EQ(lib.Close(), 0u);
  // The forms with records answer 3 because the base's Set refuses the record, although the plain
  // Open answers 0.
  EXPECT_EQ(lib.Open(rec), 3u);
  EXPECT_EQ(lib.Open(rec, rec), 3u);
  EXPECT_EQ(lib.Initialize(), 0u);
}

TEST(StreamsLib, OpenWithRecordsStopsAtFirstFailure) {
  // The sets field lists the ids Set must have seen, in order, and opens tells whether the plain
  // Open was reached. For Good then Refused both ids are seen, the result is 3 and opens stays 0.
  struct Case {
    const char* first;
    const char* second;  // null: the one-record form
    StreamsErr result;
    std::vector<std::string> sets;
    int opens;
  };
  const Case cases[] = {
      {"Refused", nullptr, 3, {"Refused"}, 0},
      {"Good", nullptr, 0, {"Good"}, 1},
      {"Refused", "Good", 3, {"Refused"}, 0},
      {"Good", "Refused", 3, {"Good", "Refused"}, 0},
      {"Good", "Other", 0, {"Good", "Other"}, 1},
  };
  for (const Case& c : cases) {
    Recorder r;
    Named first(c.first);
    StreamsErr err;
    if (c.second) {
      Named second(c.second);
      err = r.Open(first, second);
    } else {
      err = r.Open(first);
    }
    EXPECT_EQ(err, c.result) << c.first;
    EXPECT_EQ(r.sets, c.sets) << c.first;
    EXPECT_EQ(r.opens, c.opens) << c.first;
  }
}

TEST(StreamsLib, WriteOfFrameFansOutToChildren) {
  Recorder r;
  StreamsDataFrame frame;
  Named a("A"), b("B"), c("C");
  frame.AddData(&a, true);
  frame.AddData(&b, true);
  EXPECT_EQ(r.Write(frame), 7u);  // result of writing B
  EXPECT_EQ(r.written, (std::vector<std::string>{"A", "B"}));

  frame.AddData(&c, true);
  r.written.clear();
  // B still answers 7 on the way, but that neither stops the loop nor survives it: the result is
  // that of the last child.
  EXPECT_EQ(r.WriteSEH(frame), 0u);  // C answers 0 and comes last
  EXPECT_EQ(r.written, (std::vector<std::string>{"A", "B", "C"}));

  // A removed child leaves a gap that is skipped.
  frame.RemoveData("A");
  r.written.clear();
  r.Write(frame);
  EXPECT_EQ(r.written, (std::vector<std::string>{"B", "C"}));
}

TEST(StreamsLib, SehFormsForwardUnchanged) {
  Recorder r;
  Named refused("Refused"), b("B"), plain("X");
  // The 3 for Refused and the 7 for B come from Recorder's overrides; the other three answers are
  // the base's defaults.
  EXPECT_EQ(r.SetSEH(refused), 3u);
  EXPECT_EQ(r.WriteSEH(b), 7u);
  EXPECT_EQ(r.QuerySEH(plain), 3u);
  EXPECT_EQ(r.ReadSEH(plain), 3u);
  EXPECT_EQ(r.DoSEH(plain, plain), 3u);
}

TEST(StreamsLib, OpenAndCloseLogTheirId) {
  StreamsLib lib;
  TestSink sink;
  lib.SetId("StreamsClip");
  lib.Connect(sink, 0);
  lib.Open();
  lib.Close();
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"Open: StreamsClip\n", "Close: StreamsClip\n"}));
}

TEST(StreamsLib, LogFormatsIntoOneBufferRecord) {
  StreamsLib lib;
  TestSink sink;
  lib.Log("nobody listens %d", 1);  // no sink: nothing, no fault
  lib.Connect(sink, 0);
  lib.Log("%s=%d;", "n", 42);
  // A null format sends nothing, so the count below stays at one.
  lib.Log(nullptr);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], "n=42;");

  // A message beyond the buffer is cut, never written past its end.
  std::string big(10000, 'q');
  lib.Log("%s", big.c_str());
  ASSERT_EQ(sink.lines.size(), 2u);
  // The text is cut to kLogSize - 1 characters, which leaves room for the terminating zero.
  EXPECT_EQ(sink.lines[1], std::string(StreamsLib::kLogSize - 1, 'q'));
}

TEST(StreamsLib, StampedLinesCountOnlyWhenSent) {
  StreamsLib::SetLogClock(Clock1234);
  StreamsLib lib;
  lib.SetId("StreamsClip");
  TestSink sink;
  lib.LogWithStamp("lost");  // no sink: the counter stays
  lib.Connect(sink, 0);
  // These four lines use the numbers 0 to 3, so x is stamped 4. The line logged while disconnected
  // takes no number, and y gets 5.
  for (int i = 0; i < 4; ++i) lib.LogWithStamp("m%d", i);
  sink.lines.clear();
  lib.LogWithStamp("x");
  lib.Disconnect(0);
  lib.LogWithStamp("lost");
  lib.Connect(sink, 0);
  lib.LogWithStamp("y");
  StreamsLib::SetLogClock(nullptr);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"[4] [StreamsClip] [ms:1234] x\n",
                                                  "[5] [StreamsClip] [ms:1234] y\n"}));

  // An overlong message still gives one line that fits the buffer.
  std::string big(5000, 'z');
  lib.LogWithStamp("%s", big.c_str());
  // The stamp counts towards the limit, and the cut falls at the end of the message, so the number
  // 6 at the front stays readable.
  EXPECT_EQ(sink.lines.back().size(), static_cast<size_t>(StreamsLib::kLogSize - 1));
  EXPECT_EQ(sink.lines.back().compare(0, 4, "[6] "), 0);
}

TEST(StreamsLib, DumpSixteenBytesToALine) {
  StreamsLib lib;
  TestSink sink;
  lib.Connect(sink, 0);
  unsigned char bytes[18];
  for (int i = 0; i < 18; ++i) bytes[i] = static_cast<unsigned char>(i);
  bytes[15] = 0xAB;
  lib.Dump(bytes, 18);
  // Eighteen bytes give 19 pieces: sixteen bytes, a line break, then two bytes. No break follows
  // the short last line.
  ASSERT_EQ(sink.lines.size(), 19u);
  // Each byte takes two places in lower-case hex, padded with a blank: 0 gives " 0", 0xAB gives
  // "ab" and 16 gives "10".
  EXPECT_EQ(sink.lines[0], " 0");
  EXPECT_EQ(sink.lines[15], "ab");
  EXPECT_EQ(sink.lines[16], "\n");
  EXPECT_EQ(sink.lines[17], "10");
  EXPECT_EQ(sink.lines[18], "11");
  sink.lines.clear();
  lib.Dump(bytes, 0);
  lib.Dump(bytes, -5);
  EXPECT_TRUE(sink.lines.empty());
}

TEST(StreamsLib, ConnectionsFromManyThreads) {
  StreamsLib lib;
  StreamsLib partners[8];
  // Mismatches are counted in the threads and checked once after the join.
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (unsigned int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Each thread keeps to its own slot, so it must get its own partner back even while the
        // others make the shared table grow.
        lib.Connect(partners[t], t);
        StreamsLib* got = lib.QueryConnect(t);
        if (got != &partners[t]) ++bad;
        // The result depends on what the other threads have connected at that moment, so it is
        // ignored; the call is there to search the table while it changes.
        lib.QueryConnectedIo("StreamsLib");
        lib.Disconnect(t);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
