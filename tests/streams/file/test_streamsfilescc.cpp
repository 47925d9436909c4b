/*
 * Runs the caption file module against endpoints in memory, for reading and for writing. SccRig
 * sets the file record and, if given, the frame rate, connects the log and file endpoints and then
 * opens; after that ValueAt reads the caption of a frame and Put writes one. Written words are
 * held back until their run ends, so several checks compare the text before and after a certain
 * Put or Close. The peer test passes files to ffmpeg and back and is skipped where ffmpeg is not
 * installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filepeer.h"
#include "imagerig.h"
#include "streamsdataancillary.h"
#include "streamsfilescc.h"
#include "vyxtestenv.h"

using namespace filetest;
using namespace imagetest;

namespace {

// Stands for a frame without a caption, as the result of a read and as the input of a write. It is
// wider than a caption value, so the word 8080, which gives 0x8080, still counts as a caption and
// stays in its run.
constexpr long long kNone = 0x80808080LL;

// The rate is a fraction: Rate(30000, 1001) is about 29.97 frames a second and Rate(25, 1) is 25.
VyxTimeBase Rate(long long scale, long long duration) {
  VyxTimeBase tb;
  tb.SetFrameRate(scale, duration);
  return tb;
}

// The endpoints are declared before scc, so they outlive the module connected to them: members are
// destroyed in reverse order.
struct SccRig {
  MemoryEndpoint io, log;
  StreamsFileScc scc;
  // The records and both connections must be in place before scc.Open, because opening already
  // uses them: a read parses the text there and a write puts out the header. Field 2 of the file
  // record asks for writing, field 3 for reading. Without a rate no media record is set, and the
  // tests then count 30 frames to a second.
  StreamsErr Open(bool write, const std::string& text = "", const VyxTimeBase* rate = nullptr) {
    io.bytes.assign(text.begin(), text.end());
    StreamsDataFile file;
    file.SetType(write ? 2 : 3, 1LL);
    scc.Set(file);
    if (rate) {
      StreamsDataMedia media;
      media.SetType(6, *rate);
      scc.Set(media);
    }
    scc.Connect(log, 0);
    scc.Connect(io, 1);
    return scc.Open();
  }
  // EXPECT is used because an ASSERT needs a function that returns void. After a failed read the
  // caller still gets whatever field 8 holds.
  long long ValueAt(long long frame) {
    StreamsDataAncillary a;
    a.SetType(2, frame);
    EXPECT_EQ(scc.Read(a), 0);
    return a.QueryInt64(8);
  }
  // The module adds the offset in field 6 to the frame in field 2, so Put(10, v, 5) counts as
  // frame 15.
  StreamsErr Put(long long frame, long long value, long long offset = 0) {
    StreamsDataAncillary a;
    a.SetType(2, frame);
    a.SetType(6, offset);
    a.SetType(8, value);
    return scc.Write(a);
  }
  std::string Text() const { return std::string(io.bytes.begin(), io.bytes.end()); }
  std::string Log() const { return std::string(log.bytes.begin(), log.bytes.end()); }
};

// The header line and the empty line after it, 20 bytes. A file opened for writing holds just this
// until its first run is written.
const std::string kHead = "Scenarist_SCC V1.0\n\n";

// The caption value of a word: its first byte in the low bits.
long long Value(uint32_t word) { return static_cast<long long>((word >> 8) | (word & 0xFF) << 8); }

}  // namespace

TEST(StreamsFileScc, ReadsRunsFrameByFrame) {
  SccRig rig;
  // CR LF line ends must parse as well as the bare LF of the other cases.
  ASSERT_EQ(rig.Open(false, "Scenarist_SCC V1.0\r\n\r\n00:00:01:00\t9420 9420\r\n\r\n"), 0);
  ASSERT_EQ(rig.scc.QueryList().GetList().size(), 1u);
  const SccListEntry& e = rig.scc.QueryList().GetList()[0];
  EXPECT_EQ(e.startFrame, 30u);
  // endFrame is one past the last caption: two words from frame 30 fill 30 and 31, and 32 reads as
  // kNone.
  EXPECT_EQ(e.endFrame, 32u);
  EXPECT_EQ(e.wordCount, 2u);
  EXPECT_EQ(rig.ValueAt(29), kNone);
  EXPECT_EQ(rig.ValueAt(30), 0x2094);
  EXPECT_EQ(rig.ValueAt(31), 0x2094);
  EXPECT_EQ(rig.ValueAt(32), kNone);
  // Read answers a record of another type with 0, while Write refuses it with 3.
  StreamsDataMedia other;
  EXPECT_EQ(rig.scc.Read(other), 0);
}

TEST(StreamsFileScc, ParsingCases) {
  struct Case {
    const char* what;
    std::string text;
    StreamsErr result;
    std::vector<uint32_t> starts;
  };
  // The sign before the frame field picks the count: 00:01:00;02 skips two numbers at the minute,
  // so it is 60 * 30 + 2 - 2 = 1800, while 00:01:00:02 is 1802. Up to two blanks between words are
  // accepted, a third gives 21. The last line may stop after one line end, but between two lines
  // the empty line is required.
  const std::vector<Case> cases = {
      {"drop-frame time code", kHead + "00:01:00;02\t9420\n\n", 0, {1800}},
      {"non-drop time code", kHead + "00:01:00:02\t9420\n\n", 0, {1802}},
      {"two lines", kHead + "00:00:00:10\t9420\n\n00:00:00:20\t942c 942c\n\n", 0, {10, 20}},
      {"two empty lines end the text", kHead + "00:00:00:10\t9420\n\n\n00:00:00:20\t942c\n\n", 0, {10}},
      {"a last line with one line end", kHead + "00:00:00:10\t9420\n\n00:00:00:20\t942c\n", 0, {10, 20}},
      {"header alone", kHead, 0, {}},
      {"upper-case words", kHead + "00:00:00:01\t94AE 94Ae\n\n", 0, {1}},
      {"two spaces between words", kHead + "00:00:00:01\t9420  9420\n\n", 0, {1}},
      {"a blank before the line end", kHead + "00:00:00:01\t9420 \n\n", 0, {1}},
      {"three spaces between words", kHead + "00:00:00:01\t9420   9420\n\n", 21, {}},
      {"a word of three digits", kHead + "00:00:00:01\t942 9420\n\n", 21, {}},
      {"a word that is not hexadecimal", kHead + "00:00:00:01\t94g0\n\n", 21, {}},
      {"a space for the tab", kHead + "00:00:00:01 9420\n\n", 21, {}},
      {"a letter in the time code", kHead + "00:0a:00:01\t9420\n\n", 21, {}},
      {"no empty line between lines", kHead + "00:00:00:01\t9420\n00:00:00:05\t9420\n\n", 21, {}},
      {"text ends inside a word", kHead + "00:00:00:01\t94", 21, {}},
      {"text ends inside a time code", kHead + "00:00:0", 21, {}},
      {"text ends after a word", kHead + "00:00:00:01\t9420", 21, {}},
      {"wrong header", "Scenarist_SCC V2.0\n\n", 21, {}},
      {"shorter than the header line", "Scenarist_SCC V1.", 21, {}},
      {"empty file", "", 21, {}},
  };
  for (const Case& c : cases) {
    SccRig rig;
    EXPECT_EQ(rig.Open(false, c.text), c.result) << c.what;
    // A text that fails to parse must leave the module closed, not open with a partial list.
    EXPECT_EQ(rig.scc.QueryIsOpen(), c.result == 0) << c.what;
    std::vector<uint32_t> starts;
    for (const SccListEntry& e : rig.scc.QueryList().GetList()) starts.push_back(e.startFrame);
    if (c.result == 0) {
      EXPECT_EQ(starts, c.starts) << c.what;
    }
  }
}

TEST(StreamsFileScc, TimeCodesAtTheClipRate) {
  const VyxTimeBase pal = Rate(25, 1);
  SccRig rig;
  ASSERT_EQ(rig.Open(false, kHead + "00:00:01:00\t9420\n\n", &pal), 0);
  // At 25 frames a second 00:00:01:00 is frame 25; without the media record it would be 30.
  EXPECT_EQ(rig.scc.QueryList().GetList()[0].startFrame, 25u);
  EXPECT_EQ(rig.ValueAt(25), 0x2094);

  SccRig writer;
  ASSERT_EQ(writer.Open(true, "", &pal), 0);
  // Frame 50 is two seconds at this rate. The time code gets a colon before its frames, where the
  // 30000/1001 rate gets a semicolon.
  ASSERT_EQ(writer.Put(50, Value(0x9420)), 0);
  EXPECT_EQ(writer.scc.Close(), 0);
  EXPECT_EQ(writer.Text(), kHead + "00:00:02:00\t9420\n\n");
}

TEST(StreamsFileScc, WritesRunsOfCaptions) {
  const VyxTimeBase ntsc = Rate(30000, 1001);
  SccRig rig;
  ASSERT_EQ(rig.Open(true, "", &ntsc), 0);
  EXPECT_EQ(rig.Text(), kHead);
  // Values without captions before a run start nothing.
  long long frame = 1;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(rig.Put(frame++, kNone), 0);
  for (uint32_t w : {0x9420u, 0x91aeu, 0x9452u}) ASSERT_EQ(rig.Put(frame++, Value(w)), 0);
  // Seven empty frames may follow a word while the run stays open in memory, so the endpoint still
  // holds the header alone.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(rig.Put(frame++, kNone), 0);
  EXPECT_EQ(rig.Text(), kHead);
  ASSERT_EQ(rig.Put(frame++, kNone), 0);  // the eighth ends the run
  // The run starts at frame 4, behind the empty frames 1 to 3, and the eight empty frames that
  // ended it leave nothing in the line.
  EXPECT_EQ(rig.Text(), kHead + "00:00:00;04\t9420 91ae 9452\n\n");
  // 64 captions write a line at the 64th.
  const size_t before = rig.io.bytes.size();
  // 3 empty frames, 3 words and 8 empty frames are used up, so the next frame is 15.
  const long long start = frame;
  for (int i = 0; i < 63; ++i) ASSERT_EQ(rig.Put(frame++, Value(0x2020)), 0);
  EXPECT_EQ(rig.io.bytes.size(), before);
  // The full line goes out at once, with no empty frame needed to end it.
  ASSERT_EQ(rig.Put(frame++, Value(0x2020)), 0);
  const std::string line = rig.Text().substr(before);
  EXPECT_EQ(start, 15);
  std::string expect = "00:00:00;15\t2020";
  for (int i = 1; i < 64; ++i) expect += " 2020";
  EXPECT_EQ(line, expect + "\n\n");
  // The run still open when recording stops is written at close.
  ASSERT_EQ(rig.Put(frame++, Value(0x9429)), 0);
  ASSERT_EQ(rig.Put(frame++, kNone), 0);
  const size_t held = rig.io.bytes.size();
  EXPECT_EQ(rig.scc.Close(), 0);
  // Dropping 11 characters removes the time code and leaves the tab and the word. The empty frame
  // put after 9429 does not show.
  EXPECT_EQ(rig.Text().substr(held).substr(11), "\t9429\n\n");
}

TEST(StreamsFileScc, FrameNumbersAndTheDebugLog) {
  SccRig rig;
  ASSERT_EQ(rig.Open(true), 0);
  ASSERT_EQ(rig.Put(10, Value(0x9420), 5), 0);  // frame 15: the last frame starts at 0
  ASSERT_EQ(rig.Put(16, Value(0x9420)), 0);
  ASSERT_EQ(rig.Put(20, Value(0x9420)), 0);  // a jump only notes the gap
  // A gap is logged when a frame does not follow the last one: 15 after 0 gives delta 15, 16 after
  // 15 gives no line, and 20 after 16 gives delta 4.
  EXPECT_NE(rig.Log().find("old fn 0, new 15, delta 15\n"), std::string::npos) << rig.Log();
  EXPECT_EQ(rig.Log().find("new 16"), std::string::npos);
  EXPECT_NE(rig.Log().find("old fn 16, new 20, delta 4\n"), std::string::npos);
  // Frames 15, 16 and 20 were put, yet the line has no gap: read back, its third word would belong
  // to frame 17.
  EXPECT_EQ(rig.scc.Close(), 0);
  // The words belong to consecutive frames from the run's start.
  EXPECT_EQ(rig.Text(), kHead + "00:00:00;15\t9420 9420 9420\n\n");
  StreamsDataMedia notAncillary;
  SccRig other;
  ASSERT_EQ(other.Open(true), 0);
  EXPECT_EQ(other.scc.Write(notAncillary), 3);
}

TEST(StreamsFileScc, WordsKeepTheirBytesThroughReadAndWrite) {
  // The runs cover frames 10 to 14 and 30 to 32. The 15 empty frames between them exceed the eight
  // that end a run, so the writer splits the text at the same place, and 8080 at frame 31 must not
  // break the second run.
  const std::string text = kHead + "00:00:00;10\t9420 94ae 9452 97a1 c1c2\n\n00:00:01;00\t942c 8080 942f\n\n";
  SccRig reader;
  ASSERT_EQ(reader.Open(false, text), 0);
  SccRig writer;
  ASSERT_EQ(writer.Open(true), 0);
  // Going on past frame 40 gives the second run its eight empty frames, so it is written before
  // Close.
  for (long long f = 1; f < 60; ++f) ASSERT_EQ(writer.Put(f, reader.ValueAt(f)), 0);
  EXPECT_EQ(writer.scc.Close(), 0);
  EXPECT_EQ(writer.Text(), text);
  EXPECT_EQ(reader.ValueAt(10), 0x2094);
  EXPECT_EQ(reader.ValueAt(14), 0xC2C1);
}

TEST(StreamsFileScc, FailuresAndStates) {
  {
    SccRig rig;
    // Opening for writing puts out the header, so an endpoint that takes no writes already fails
    // the open.
    rig.io.failWritesAfter = 0;
    EXPECT_EQ(rig.Open(true), 5);
  }
  {
    SccRig rig;
    ASSERT_EQ(rig.Open(true), 0);
    ASSERT_EQ(rig.Put(1, Value(0x9420)), 0);
    rig.io.failWritesAfter = 0;
    // These seven frames keep the run in memory, so the broken endpoint goes unnoticed until the
    // eighth, at frame 9.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(rig.Put(2 + i, kNone), 0);
    EXPECT_EQ(rig.Put(9, kNone), 5);
    // The run stays and is written when the connection comes back.
    rig.io.failWritesAfter = -1;
    // Close writes the run that the failed Put kept, still with its start at frame 1.
    EXPECT_EQ(rig.scc.Close(), 0);
    EXPECT_EQ(rig.Text(), kHead + "00:00:00;01\t9420\n\n");
    EXPECT_EQ(rig.scc.Close(), 1);
  }
  {
    SccRig rig;
    ASSERT_EQ(rig.Open(true), 0);
    ASSERT_EQ(rig.Put(1, Value(0x9420)), 0);
    rig.io.failWritesAfter = 0;
    EXPECT_EQ(rig.scc.Close(), 5);  // the last run could not be written
  }
  SccRig rig;
  ASSERT_EQ(rig.Open(false, kHead), 0);
  EXPECT_EQ(rig.scc.Open(), 2);
  rig.io.reportedSize = 100;  // more than the endpoint holds
  // rig.scc is still open and would answer 2, so the size that cannot be met is tried with a
  // second module on the same endpoint.
  StreamsFileScc second;
  StreamsDataFile file;
  file.SetType(3, 1LL);
  second.Set(file);
  second.Connect(rig.io, 1);
  EXPECT_EQ(second.Open(), 5);
}

class StreamsFileSccPeer : public ::testing::Test {
protected:
  // Skipping in SetUp also keeps the test body from running, so dir is not used while it is still
  // empty.
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    dir = vyxtest::MakeTempFolder("sccpeer");
  }
  std::string dir;
};

namespace {

// The caption bytes of every packet ffmpeg reads from a file, in order.
std::vector<uint8_t> FfmpegCaptionBytes(const std::string& path) {
  const std::string hex = Shell("ffprobe -v error -show_packets -show_data '" + path + "' 2>/dev/null");
  // Hex dump lines "00000000: fc94 20fc ...  ascii"; packets hold whole triplets.
  std::string digits;
  size_t at = 0;
  // The newline and four zeros match the start of the offset column, which holds while a packet's
  // dump stays below 0x10000 bytes.
  while ((at = hex.find("\n0000", at)) != std::string::npos) {
    const size_t colon = hex.find(':', at);
    // Starting two past the colon steps over the blank behind it; the next double blank ends the
    // hex column, so the ASCII text stays out.
    const size_t end = hex.find("  ", colon + 2);
    for (size_t i = colon + 1; i < end; ++i)
      if (hex[i] != ' ') digits += hex[i];
    at = end;
  }
  std::vector<uint8_t> out;
  // From the digits fc9420 the marker fc is dropped and 0x94 and 0x20 are kept. An incomplete
  // triplet at the end is left out.
  for (size_t i = 0; i + 6 <= digits.size(); i += 6) {  // cc_data triplets: marker, two bytes
    out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i + 2, 2), nullptr, 16)));
    out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i + 4, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace

TEST_F(StreamsFileSccPeer, FfmpegReadsOursAndWeReadFfmpegs) {
  const std::vector<uint32_t> words = {0x9420, 0x9420, 0x94ae, 0x94ae, 0x9452, 0x9452, 0x97a1, 0x97a1, 0xc8e5, 0xecec,
                                       0xef80, 0x942c, 0x942c, 0x942f, 0x942f};
  SccRig writer;
  const VyxTimeBase ntsc = Rate(30000, 1001);
  ASSERT_EQ(writer.Open(true, "", &ntsc), 0);
  long long frame = 1;
  // The words land on frames 31 to 38 and 79 to 85. The 40 empty frames between them end the first
  // run, so the file has two lines.
  for (int i = 0; i < 30; ++i) writer.Put(frame++, kNone);
  for (size_t i = 0; i < 8; ++i) writer.Put(frame++, Value(words[i]));
  for (int i = 0; i < 40; ++i) writer.Put(frame++, kNone);
  for (size_t i = 8; i < words.size(); ++i) writer.Put(frame++, Value(words[i]));
  ASSERT_EQ(writer.scc.Close(), 0);
  const std::string ours = dir + "/ours.scc";
  ASSERT_TRUE(Save(ours, writer.io.bytes));
  std::vector<uint8_t> expect;
  for (uint32_t w : words) {
    expect.push_back(static_cast<uint8_t>(w >> 8));
    expect.push_back(static_cast<uint8_t>(w));
  }
  EXPECT_EQ(FfmpegCaptionBytes(ours), expect) << writer.Text();

  const std::string theirs = dir + "/theirs.scc";
  bool ok = false;
  // The captions are copied and not encoded again, so their bytes must come back unchanged.
  Shell("ffmpeg -v error -y -i '" + ours + "' -map 0 -c:s copy -f scc '" + theirs + "' 2>&1", &ok);
  ASSERT_TRUE(ok);
  const std::vector<uint8_t> text = Load(theirs);
  ASSERT_FALSE(text.empty());
  // The parser refuses a text that stops right after a word with 21, so a final line end matters.
  EXPECT_EQ(text.back(), '\n');
  SccRig reader;
  ASSERT_EQ(reader.Open(false, std::string(text.begin(), text.end()), &ntsc), 0);
  ASSERT_EQ(reader.scc.QueryList().GetList().size(), 2u);
  std::vector<uint8_t> read;
  // 120 frames reach past the last word at frame 85. The first byte of a word sits in the low
  // bits, so the low byte is pushed first to match expect.
  for (long long f = 0; f < 120; ++f) {
    const long long v = reader.ValueAt(f);
    if (v == kNone) continue;
    read.push_back(static_cast<uint8_t>(v));
    read.push_back(static_cast<uint8_t>(v >> 8));
  }
  EXPECT_EQ(read, expect);
  // The runs start where ours did.
  EXPECT_EQ(reader.ValueAt(31), Value(0x9420));
  EXPECT_EQ(reader.ValueAt(30), kNone);
}
