/*
 * Runs the edit list readers for ALE, GVG/CMX3600, Flex and FCP batch lists on real files, and
 * checks the record each one fills. Most tests write bytes to a temporary file and hand it to
 * Reading, which connects a log and a file endpoint, opens the reader and reads at once. Results
 * are then looked up by numeric key: key 2 counts events and key 20 titles, while the other event
 * and title keys take an index from 0. The last tests go through the batch module instead, which
 * needs the endpoint and reader modules registered first and picks a reader by file extension.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "streamsbatch.h"
#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "streamsedl.h"
#include "streamsio.h"
#include "vyxaudiobase.h"
#include "vyxtestenv.h"
#include "vyxtimebase.h"

namespace {

// Binary mode keeps the line endings as stored, which the ALE test relies on when it rewrites
// them. A file that can't be opened gives an empty string, so a wrong fixture path shows up as
// failed expectations in the test that used it.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(VYX_EDL_LISTS) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name matters, since the batch module chooses its reader by extension.
std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = vyxtest::MakeTempFolder("edl") + "/" + name;
  // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
  // and the file is closed before a reader opens the path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The search resumes after the inserted text, not inside it. With "\n" to "\r\n", "a\nb" matches
// at 1, becomes "a\r\nb" and goes on at 3; resuming at 1 would find the same newline forever. An
// empty search string would never end, so callers must pass at least one character.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// The module log at slot 0, kept as text.
class LogSink : public StreamsLib {
public:
  // The record carries the text as an address in key 2 and a byte count in key 3, not as a string.
  // The bytes are copied during the call, and messages are joined with nothing added between them,
  // so tests search the text and don't compare it whole.
  StreamsErr Write(StreamsData& data) override {
    const char* at = reinterpret_cast<const char*>(static_cast<intptr_t>(data.QueryInt64(2)));
    if (at != nullptr) text.append(at, static_cast<size_t>(data.QueryInt64(3)));
    return 0;
  }
  std::string text;
};

// A reader driven as the batch module drives it: file endpoint at slot 1,
// file record, Open, Read.
struct Reading {
  LogSink log;  // outlives the module, which logs its close
  std::unique_ptr<StreamsEdl> module;
  StreamsIoFile io;
  StreamsDataEdl list;
  // 99 marks a step that never ran: if Open fails, read stays 99 and can't be mistaken for success
  // or for a reader's own code.
  StreamsErr open = 99, read = 99;

  // Takes ownership of the reader. The same file record configures the endpoint and the reader,
  // and both slots are connected before the reader's Open, which fails with 5 when nothing is
  // connected.
  Reading(StreamsEdl* m, const std::string& path, bool write = false) : module(m) {
    StreamsDataFile file;
    StreamsPath p(path.c_str());
    file.SetType(1, p);
    file.SetType(2, write ? 1LL : 0LL);
    file.SetType(3, 1LL);
    io.Set(file);
    io.Open();
    module->Connect(log, 0);
    module->Connect(io, 1);
    module->Set(file);
    open = module->Open();
    if (open == 0) read = module->Read(list);
  }
  // Closes the reader while its endpoint is still open. Members are destroyed in reverse order, so
  // io goes before module, and a close left to the destructors would come too late.
  ~Reading() {
    module->Close();
    io.Close();
  }

  long long Events() {
    long long n = 0;
    list.QueryType(2, n);
    return n;
  }
  std::string Text(int key, unsigned int i) {
    StreamsPath p;
    if (list.QueryType(key, p, i) != 0) return "<none>";
    return p.QueryString();
  }
  // Starts at -1 so that a lookup that writes nothing isn't read as 0, which is a valid mask, rate
  // and flag in these tests.
  long long Int(int key, unsigned int i) {
    long long v = -1;
    list.QueryType(key, v, i);
    return v;
  }
  std::string Title(unsigned int i) { return Text(21, i) + "=" + Text(22, i); }
  long long Titles() {
    long long n = 0;
    list.QueryType(20, n);
    return n;
  }
};

}  // namespace

// The delimiters are a set of characters, not one string, so "\r\n" splits twice and leaves an
// empty field between. Empty fields are kept, also after a trailing delimiter, because columns are
// found by position; only empty text gives no field at all.
TEST(StreamsEdlText, Tokenize) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> fields;
  } cases[] = {
      {"", "\t", {}},
      {"a\t\tb", "\t", {"a", "", "b"}},
      {"a\t", "\t", {"a", ""}},
      {"one\r\ntwo", "\r\n", {"one", "", "two"}},
      {"plain", ",", {"plain"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fields, StreamsEdlTokenize(c.text, c.delimiters)) << c.text;
}

// These parsers read the leading number and ignore what follows: "  2.5e1x" is 25 and gives the
// same code, 9, as "25". Rates needn't match exactly, so 30.05 still gives 10 while 30.08 gives
// 11, but 31 is too far from a known rate and gives 0, as text without a number does.
TEST(StreamsEdlText, ValueParsers) {
  StreamsEdlAle ale;
  const struct {
    const char* text;
    int rate;
  } rates[] = {{"30", 10},  {"30.05", 10}, {"29.97", 10}, {"30.08", 11}, {"120", 19}, {"31", 0}, {"7", 0},
               {"24", 7},   {"25", 9},     {"23.976", 7}, {"50", 14},    {"60", 15},  {"abc", 0}, {"  2.5e1x", 9}};
  for (const auto& r : rates) EXPECT_EQ(r.rate, ale.StringToFrameRate(r.text)) << r.text;
  EXPECT_EQ(0, ale.StringToFrameRate(nullptr));

  // The number is taken as kHz whatever the suffix or its case, so 44.1 becomes 44100. 22 is the
  // exception: it stands for 22050, not 22000.
  const struct {
    const char* text;
    uint32_t hz;
  } audio[] = {{"48kHz", 48000}, {"48KHZ", 48000}, {"kHz", 0}, {"44.1", 44100}, {"22kHz", 22050}, {"32", 32000}};
  for (const auto& a : audio) {
    VyxAudioBase base;
    ale.StringToAudioBase(a.text, base);
    EXPECT_EQ(a.hz, base.GetRate()) << a.text;
  }

  // 29.97 becomes the exact ratio 30000/1001, but 23.976 keeps its written decimals as 23976/1000.
  // Code comparing time bases can't expect 24000/1001 here.
  const struct {
    const char* text;
    long long scale, duration;
  } times[] = {{"24", 24, 1}, {"25", 25, 1}, {"29.97", 30000, 1001}, {"23.976", 23976, 1000}};
  for (const auto& t : times) {
    VyxTimeBase base;
    ale.StringToTimeBase(t.text, base);
    EXPECT_EQ(t.scale, base.GetFrameTimeScale()) << t.text;
    EXPECT_EQ(t.duration, base.GetFrameDuration()) << t.text;
  }
}

// Features can be queried although Open has just failed for want of a connection, so a caller can
// list formats before it has a file. Key 5 holds the number of rows, and key 3 repeats each row's
// own index.
TEST(StreamsEdl, CapabilityRows) {
  const struct {
    StreamsEdl* module;
    std::vector<std::pair<std::string, std::string>> rows;
  } cases[] = {
      {new StreamsEdlAle, {{"ale", "Avid Log Exchange"}}},
      {new StreamsEdlGvg, {{"edl", "GVG EDL"}, {"edl", "CMX3600 EDL"}}},
      {new StreamsEdlFlex, {{"flx", "Film Log EDL Exchange"}}},
      {new StreamsEdlFcp, {{"fcp", "FCP Batch Capture"}}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<StreamsEdl> m(c.module);
    EXPECT_EQ(5u, m->Open()) << "nothing connected";
    StreamsDataEdlFeatures caps;
    ASSERT_EQ(0u, m->Query(caps));
    long long rows = 0;
    caps.QueryType(5, rows);
    ASSERT_EQ(static_cast<long long>(c.rows.size()), rows);
    for (unsigned int i = 0; i < c.rows.size(); ++i) {
      StreamsPath ext, desc;
      long long row = -1;
      caps.QueryType(1, ext, i);
      caps.QueryType(2, desc, i);
      caps.QueryType(3, row, i);
      EXPECT_EQ(c.rows[i].first, ext.QueryString());
      EXPECT_EQ(c.rows[i].second, desc.QueryString());
      EXPECT_EQ(i, row);
    }
  }
}

TEST(StreamsEdlAle, ReadsSectionsColumnsAndTitles) {
  const std::string lf = Fixture("sample.ale");
  // The same list with LF, CRLF and lone CR endings must give identical results, so a CRLF must
  // not produce an extra event or title.
  for (const std::string& text : {lf, ReplaceAll(lf, "\n", "\r\n"), ReplaceAll(lf, "\n", "\r")}) {
    Reading r(new StreamsEdlAle, WriteTemp("list.ale", text));
    ASSERT_EQ(0u, r.open);
    ASSERT_EQ(0u, r.read);
    ASSERT_EQ(3, r.Titles()) << "FIELD_DELIM adds nothing, an all-space value is dropped";
    EXPECT_EQ("VIDEO_FORMAT=1080", r.Title(0));
    EXPECT_EQ("AUDIO_FORMAT=48khz", r.Title(1));
    EXPECT_EQ("FPS=29.97", r.Title(2));
    ASSERT_EQ(3, r.Events());
    // Key 13 is a bit mask of tracks: video is 1, the first audio track 2, the second 4. An event
    // with all three therefore holds 1 + 2 + 4 = 7.
    EXPECT_EQ(7, r.Int(13, 0));
    EXPECT_EQ("01:00:00;00", r.Text(14, 0));
    EXPECT_EQ("01:00:10;00", r.Text(15, 0));
    EXPECT_EQ("001", r.Text(9, 0));
    // Key 16 holds a frame rate code like those from StringToFrameRate, where 10 covers 29.97 and
    // 30, and 9 is 25. An event without a rate holds 0.
    EXPECT_EQ(10, r.Int(16, 0));
    EXPECT_EQ("Wide shot", r.Text(5, 0));
    EXPECT_EQ("12_3", r.Text(4, 0)) << "named from scene and take; the Name column is not stored";
    // Key 19 flags an incomplete event. It is 0 once there is an in point with either an out point
    // or a duration.
    EXPECT_EQ(0, r.Int(19, 0));

    EXPECT_EQ(1, r.Int(13, 1));
    EXPECT_EQ(9, r.Int(16, 1));
    EXPECT_EQ(" ", r.Text(5, 1)) << "cells are stored untrimmed";
    // The name joins scene "12 A" and take "4" with an underscore and turns the space inside the
    // scene into one too. Only the name is rewritten.
    EXPECT_EQ("12_A_4", r.Text(4, 1));
    EXPECT_EQ("12 A", r.Text(8, 1)) << "the scene itself is left as it was";
    EXPECT_EQ(1, r.Int(19, 1)) << "no out point and no duration";

    EXPECT_EQ(2, r.Int(13, 2)) << "A12 holds A1 but not A2";
    EXPECT_EQ("2", r.Text(4, 2)) << "no scene, take or number: named by its index";
    EXPECT_EQ(0, r.Int(16, 2));
  }
}

TEST(StreamsEdlAle, KeywordsAreExactAndDataRestarts) {
  // Each Data section has one line, and the result is one event, not two. The second line holds
  // only a start, so it replaces event 0's in point while the out point and scene from the first
  // section stay.
  const std::string text =
      "Heading\nFPS\t25\ndata\nColumn\nStart\tEnd\tTracks \tScene\nData\n01:00:00:00\t01:00:01:00\tV\tone\n"
      "Data\n02:00:00:00\n";
  Reading r(new StreamsEdlAle, WriteTemp("k.ale", text));
  ASSERT_EQ(0u, r.read);
  ASSERT_EQ(1, r.Events());
  EXPECT_EQ("02:00:00:00", r.Text(14, 0)) << "a second Data section overwrites from event 0";
  EXPECT_EQ("01:00:01:00", r.Text(15, 0)) << "fields the later line does not write stay";
  EXPECT_EQ(0, r.Int(13, 0)) << "\"Tracks \" is not a known column";
  EXPECT_EQ(0, r.Int(16, 0)) << "the heading FPS does not set event rates";
  EXPECT_EQ("one", r.Text(8, 0));
}

TEST(StreamsEdlGvg, ReadsCmx3600List) {
  Reading r(new StreamsEdlGvg, WriteTemp("list.edl", Fixture("sample.edl")));
  ASSERT_EQ(0u, r.read);
  long long dialect = -1;
  r.list.QueryType(1, dialect);
  EXPECT_EQ(1, dialect);
  ASSERT_EQ(1, r.Titles());
  // The title's name is the fixed word "Title" and its value is the whole header line, keyword
  // included.
  EXPECT_EQ("Title=TITLE: SHOW 12", r.Title(0));
  ASSERT_EQ(4, r.Events());
  // Two events share the number 002, so events are told apart by index, never by number. The name
  // is the clip name where a note gives one, otherwise the event number, as for the first 002.
  // Timecodes keep their ";" or ":" as written.
  const struct {
    const char *number, *tape;
    long long mask;
    const char *in, *out, *recIn, *recOut, *name;
  } events[] = {
      {"001", "AX", 7, "00:00:10:00", "00:00:20:00", "01:00:00:00", "01:00:10:00", "INTERVIEW.MOV"},
      {"002", "TAPE02", 1, "01:02:03:04", "01:02:08:04", "01:00:10:00", "01:00:15:00", "002"},
      {"002", "TAPE03", 1, "02:00:00:00", "02:00:05:00", "01:00:15:00", "01:00:20:00", "ROLL.MOV"},
      {"003", "TAPE04", 2, "00:59:59;28", "01:00:05;02", "01:00:20;00", "01:00:25;04", "003"},
  };
  for (unsigned int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].number, r.Text(3, i));
    EXPECT_EQ(events[i].tape, r.Text(9, i));
    EXPECT_EQ(events[i].mask, r.Int(13, i));
    EXPECT_EQ(events[i].in, r.Text(14, i));
    EXPECT_EQ(events[i].out, r.Text(15, i));
    EXPECT_EQ(events[i].recIn, r.Text(10, i));
    EXPECT_EQ(events[i].recOut, r.Text(11, i));
    EXPECT_EQ(events[i].name, r.Text(4, i));
  }
}

// The same channel text means different tracks depending on the header lines before it. Without a
// header "VA2" is 1 + 4 = 5, while after the FCM line "A2" alone gives 2 and "AA" gives both audio
// tracks, 6. A later DROP FRAME CODE line ends that reading, and "AA" falls back to 0.
TEST(StreamsEdlGvg, ChannelDialectsAndLineKinds) {
  const struct {
    const char* header;
    const char* channel;
    long long mask;
  } cases[] = {
      {"", "AA/V", 1},           {"", "A12", 6},  {"", "VA2", 5},  {"", "B", 0},
      {"FCM: DROP FRAME", "AA", 6}, {"FCM: DROP FRAME", "AA/V", 7}, {"FCM: DROP FRAME", "A2", 2},
      {"FCM: DROP FRAME\nDROP FRAME CODE", "AA", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " / " + c.channel);
    // With an empty header the text starts with a blank line, which must not count as an event.
    std::string text = std::string(c.header) + "\n001 R1 " + c.channel + " C 00:00:00:00 00:00:01:00\n";
    Reading r(new StreamsEdlGvg, WriteTemp("d.edl", text));
    ASSERT_EQ(1, r.Events());
    EXPECT_EQ(c.mask, r.Int(13, 0));
  }
  // Lines starting with a space, tab or letter are headers; a reel that starts
  // with punctuation is not counted; a note before any event is ignored.
  Reading r(new StreamsEdlGvg, WriteTemp("k.edl",
                                         "* FROM CLIP NAME: EARLY\n 002 R V C\n\t003 R V C\nX004\n"
                                         "005 -REEL V C 00:00:00:00\n"));
  // Only the 005 line counts. Its reel is skipped, so the fields after it move up by one: "V"
  // lands in the tape and "C" in the channel, which names no track. The early note leaves no clip
  // name behind, so the event is named by its number.
  ASSERT_EQ(1, r.Events());
  EXPECT_EQ("005", r.Text(3, 0));
  EXPECT_EQ("V", r.Text(9, 0));
  EXPECT_EQ(0, r.Int(13, 0)) << "C taken as the channel field";
  EXPECT_EQ("005", r.Text(4, 0));
}

namespace {

// A Flex line: the record type, then fields placed at their columns.
std::string FlexLine(const char* type, std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::string line(type);
  for (const auto& f : fields) {
    // Grows the line with spaces just far enough for the field, so {9, "7"} after "100" gives
    // "100", six spaces and "7". Offsets count from 0, and a later field overwrites an earlier one
    // where they overlap. Nothing is padded after the last field, so the reader also meets lines
    // that end early.
    if (line.size() < f.first + f.second.size()) line.resize(f.first + f.second.size(), ' ');
    line.replace(f.first, f.second.size(), f.second);
  }
  return line + "\n";
}

}  // namespace

TEST(StreamsEdlFlex, ReadsFixedColumnRecords) {
  // Records 000 and 012 give titles, 100 starts an event, and 110 and 300 add to the event started
  // last. The 101 record and the cut-off "10" must change nothing: four 100 records give four
  // events.
  std::string text;
  text += FlexLine("000", {{4, "Project     "}, {17, "FILMX    "}, {28, "Lab"}, {32, "KOD"}});
  text += FlexLine("012", {{4, "Shoot Date"}, {15, "19991231"}, {25, "Transfer Date"}, {39, "20000102"}});
  text += FlexLine("012", {{4, "Roll      "}, {13, "A12       "}});
  text += FlexLine("100", {{9, "0042"}, {17, "V A1 A2"}, {38, "NTSC"}});
  text += FlexLine("110", {{10, "12      "}, {24, "3       "}, {42, "TAPE01  "}});
  text += FlexLine("300", {{32, "01:00:00:00"}, {50, "00:00:10:00"}});
  text += FlexLine("100", {{9, "7"}, {17, "12"}, {38, "PALx"}});
  text += FlexLine("101", {{9, "ignored"}});
  text += "10\n";
  text += FlexLine("100", {{9, "8"}, {38, "HD24"}});
  text += FlexLine("100", {{9, "9"}, {38, "pal "}});
  Reading r(new StreamsEdlFlex, WriteTemp("log.flx", text));
  ASSERT_EQ(0u, r.read);
  ASSERT_EQ(5, r.Titles());
  EXPECT_EQ("Project     =FILMX    ", r.Title(0));
  EXPECT_EQ("Lab=KOD", r.Title(1));
  EXPECT_EQ("Shoot Date=19991231", r.Title(2)) << "value from offset 15 after \"Shoot Date\"";
  EXPECT_EQ("Transfer Date=20000102", r.Title(3));
  // The name is read as ten characters from offset 4, so its last one, at offset 13, is already
  // the "A" of the value.
  EXPECT_EQ("Roll     A=A12       ", r.Title(4)) << "value from offset 13 after another name, overlapping it";
  ASSERT_EQ(4, r.Events());
  // The number loses its leading zeros, while text fields such as scene and tape keep their
  // padding.
  EXPECT_EQ("42", r.Text(3, 0));
  EXPECT_EQ(7, r.Int(13, 0));
  EXPECT_EQ(10, r.Int(16, 0));
  EXPECT_EQ("12      ", r.Text(8, 0));
  EXPECT_EQ("3       ", r.Text(7, 0));
  EXPECT_EQ("TAPE01  ", r.Text(9, 0));
  EXPECT_EQ("01:00:00:00", r.Text(14, 0));
  EXPECT_EQ("00:00:10:00", r.Text(12, 0));
  EXPECT_EQ("12_3", r.Text(4, 0)) << "trimmed before joining";
  EXPECT_EQ(0, r.Int(19, 0)) << "in point and duration make it complete";
  // Digits without a letter name audio tracks, so "12" is the first and second: 2 + 4 = 6.
  EXPECT_EQ(6, r.Int(13, 1));
  EXPECT_EQ(0, r.Int(16, 1)) << "PALx is no standard";
  EXPECT_EQ(1, r.Int(19, 1));
  EXPECT_EQ(8, r.Int(16, 2));
  EXPECT_EQ(0, r.Int(16, 3)) << "standards compare exactly";
}

// Arguments are a start offset and a length. A length past the end is cut to what is there and a
// start at the end gives an empty string, so short lines need no check before each field is read.
TEST(StreamsEdlFlex, Grab) {
  EXPECT_EQ("", StreamsEdlFlexGrab("abc", 3, 2));
  EXPECT_EQ("c", StreamsEdlFlexGrab("abc", 2, 5));
  EXPECT_EQ("bc", StreamsEdlFlexGrab("abcd", 1, 2));
}

TEST(StreamsEdlFcp, ReadsHeaderAndClips) {
  Reading r(new StreamsEdlFcp, WriteTemp("batch.fcp", Fixture("sample.fcp")));
  ASSERT_EQ(0u, r.read);
  ASSERT_EQ(3, r.Events());
  EXPECT_EQ("Clip 1", r.Text(5, 0));
  EXPECT_EQ("01:00:00:00", r.Text(14, 0));
  EXPECT_EQ("01:00:05:00", r.Text(15, 0));
  EXPECT_EQ("001", r.Text(9, 0));
  EXPECT_EQ(7, r.Int(13, 0));
  EXPECT_EQ("first take", r.Text(6, 0));
  EXPECT_EQ("12", r.Text(8, 0));
  EXPECT_EQ("0", r.Text(4, 0));
  // The number before A is a count of tracks, not a track number: bits 1 to 12 are set and bit 0,
  // video, stays clear, which is 0x1FFE.
  EXPECT_EQ(0x1FFE, r.Int(13, 1)) << "12A is twelve audio tracks";
  EXPECT_EQ("unknown", r.Text(5, 2));
  // A missing cell means a default of video and eight audio tracks, 1 + 2 + 4 and so on up to 256
  // = 511. A cell that is present but can't be read gives 0 instead, as the "VA" list at the end
  // shows.
  EXPECT_EQ(511, r.Int(13, 2)) << "no Tracks cell";
  EXPECT_EQ(1, r.Int(19, 2));

  // Rows count only after a header line whose column names match exactly, case included. Without
  // one the read still succeeds and gives an empty list, so callers must look at the event count
  // as well as the result. A row whose first cell is empty still counts.
  const struct {
    const char* text;
    long long events;
  } cases[] = {
      {"Name\tMedia Start\nA\t01:00:00:00\n", 1},
      {"name\tMedia start\nA\t01:00:00:00\n", 0},
      {"Clip 1\t01:00:00:00\nClip 2\t01:00:01:00\n", 0},
      {"Name\n", 0},
      {"Tape\tTracks\n\tx\nB\t1V\n", 2},
  };
  for (const auto& c : cases) {
    Reading s(new StreamsEdlFcp, WriteTemp("c.fcp", c.text));
    EXPECT_EQ(0u, s.read) << c.text;
    EXPECT_EQ(c.events, s.Events()) << c.text;
  }
  Reading tracks(new StreamsEdlFcp, WriteTemp("t.fcp", "Tape\tTracks\nT\tVA\n"));
  EXPECT_EQ(0, tracks.Int(13, 0)) << "no count before V or A";
}

// The editor's XML interchange files are refused, not read as empty lists.
TEST(StreamsEdlFcp, RefusesXmlInterchangeFiles) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n<clip id=\"c1\">"
      "<name>Clip 1</name><duration>150</duration></clip>\n</xmeml>\n";
  // Three ways such a file can start: with an XML declaration, with a UTF-8 byte order mark before
  // it, and with spaces before a bare element. Opening succeeds in each case; the refusal comes
  // from Read, with the reason in the log.
  for (const std::string& text : {xml, "\xEF\xBB\xBF" + xml, std::string("  <xmeml version=\"4\"><sequence/></xmeml>")}) {
    Reading r(new StreamsEdlFcp, WriteTemp("list.xml", text));
    EXPECT_EQ(0, r.open);
    EXPECT_EQ(3, r.read);
    EXPECT_EQ(0, r.Events());
    EXPECT_NE(r.log.text.find("FCP XML (xmeml) lists are not supported"), std::string::npos) << r.log.text;
  }
  // A batch list that mentions the element in a note is still a batch list.
  Reading notes(new StreamsEdlFcp, WriteTemp("n.fcp", "Name\tLog Note\nA\t<xmeml> export failed\n"));
  EXPECT_EQ(0, notes.read);
  EXPECT_EQ(1, notes.Events());
}

TEST(StreamsEdl, OpenRefusals) {
  const std::string path = WriteTemp("list.ale", Fixture("sample.ale"));
  {
    Reading r(new StreamsEdlAle, path);
    ASSERT_EQ(0u, r.open);
    EXPECT_EQ(2u, r.module->Open()) << "opened once only";
  }
  {
    // An empty file gives the same code, 5, as a reader with nothing connected, so the code alone
    // doesn't tell the two apart.
    Reading empty(new StreamsEdlGvg, WriteTemp("empty.edl", ""));
    EXPECT_EQ(5u, empty.open);
  }
  {
    StreamsEdlFlex lone;
    EXPECT_EQ(5u, lone.Open());
    EXPECT_EQ(5u, lone.Close());
  }
  // A list is never written back: a file record asking for writing is
  // refused and the file keeps its bytes.
  const std::string before = Fixture("sample.ale");
  {
    // Built by hand and not through Reading, because this case also has to check the endpoint's
    // own Open and call Write on the reader.
    StreamsDataFile file;
    StreamsPath p(path.c_str());
    file.SetType(1, p);
    file.SetType(2, 1LL);
    StreamsIoFile io;
    file.SetType(3, 1LL);
    io.Set(file);
    ASSERT_EQ(0u, io.Open());
    StreamsEdlAle ale;
    ale.Connect(io, 1);
    ale.Set(file);
    EXPECT_NE(0u, ale.Open());
    StreamsDataEdl list;
    EXPECT_EQ(3u, ale.Write(list));
    ale.Close();
    io.Close();
  }
  // Compared only after reader and endpoint are closed, so that a write held back until the close
  // would show as well.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(before, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// The second read goes into a fresh record from the same open reader. It has to start over:
// carrying on from the first pass would give double counts or none.
TEST(StreamsEdl, ReadingTwiceGivesTheSameList) {
  Reading r(new StreamsEdlAle, WriteTemp("list.ale", Fixture("sample.ale")));
  ASSERT_EQ(0u, r.read);
  StreamsDataEdl again;
  ASSERT_EQ(0u, r.module->Read(again));
  long long titles = 0, events = 0;
  again.QueryType(20, titles);
  again.QueryType(2, events);
  EXPECT_EQ(r.Titles(), titles);
  EXPECT_EQ(r.Events(), events);
}

TEST(StreamsEdl, ListsLongerThanTheRecordAreRefused) {
  const unsigned int kEvents = StreamsEdl::kMaxEvents;
  // Captureless lambdas convert to these function pointers only if the return type matches
  // exactly, hence the casts to the base class. A factory is needed, not one object, because each
  // Reading takes ownership of its reader and every format runs twice.
  struct Case {
    const char* name;
    StreamsEdl* (*make)();
    std::string (*line)(unsigned int);
    std::string header;
  } cases[] = {
      {"a.ale", [] { return static_cast<StreamsEdl*>(new StreamsEdlAle); },
       [](unsigned int) { return std::string("01:00:00:00\t01:00:01:00\n"); }, "Column\nStart\tEnd\nData\n"},
      {"a.edl", [] { return static_cast<StreamsEdl*>(new StreamsEdlGvg); },
       [](unsigned int) { return std::string("001 R V C 00:00:00:00 00:00:01:00\n"); }, ""},
      {"a.flx", [] { return static_cast<StreamsEdl*>(new StreamsEdlFlex); },
       [](unsigned int) { return FlexLine("100", {{9, "1"}}); }, ""},
      {"a.fcp", [] { return static_cast<StreamsEdl*>(new StreamsEdlFcp); },
       [](unsigned int) { return std::string("clip\t01:00:00:00\n"); }, "Name\tMedia Start\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tests both sides of the limit. A full list reads with 0; one event more gives 8, yet the
    // record still holds the first kMaxEvents events, so a caller must check the result and not
    // only the count.
    for (unsigned int count : {kEvents, kEvents + 1}) {
      std::string text = c.header;
      for (unsigned int i = 0; i < count; ++i) text += c.line(i);
      Reading r(c.make(), WriteTemp(c.name, text));
      ASSERT_EQ(0u, r.open);
      EXPECT_EQ(count == kEvents ? 0u : 8u, r.read) << count << " events";
      EXPECT_EQ(kEvents, r.Events());
    }
  }
}

// Both calls answer 3, but the record still passes through: Write keeps the list, and Read hands
// it back even with no text to parse. On the way the unnamed event is given its index, "0", as
// name.
TEST(StreamsEdl, WriteStoresTheListAndRendersNothing) {
  StreamsEdlGvg gvg;
  StreamsDataEdl list;
  StreamsPath tape("REEL");
  list.SetType(9, tape, 0);
  EXPECT_EQ(3u, gvg.Write(list));
  StreamsDataEdl out;
  EXPECT_EQ(3u, gvg.Read(out)) << "no text loaded";
  StreamsPath back;
  out.QueryType(9, back, 0);
  EXPECT_EQ("REEL", back.QueryString());
  StreamsPath name;
  out.QueryType(4, name, 0);
  EXPECT_EQ("0", name.QueryString()) << "tidied on the way out";
}

TEST(StreamsEdl, BatchModuleReadsListsByExtension) {
  // Registration comes before the first batch is opened, since these modules supply the file
  // endpoint and the readers it uses. "log.ALE" checks that the extension is matched without
  // regard to case.
  StreamsIoRegisterModules();
  StreamsEdlRegisterModules();
  const struct {
    const char *fixture, *name;
    long long events;
  } cases[] = {{"sample.ale", "log.ALE", 3}, {"sample.edl", "cut.edl", 4}, {"sample.fcp", "batch.fcp", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamsBatch batch;
    ASSERT_EQ(0u, batch.Open());
    StreamsDataFile file;
    StreamsPath p(WriteTemp(c.name, Fixture(c.fixture)).c_str());
    file.SetType(1, p);
    file.SetType(3, 1LL);
    ASSERT_EQ(0u, batch.Set(file));
    StreamsDataEdl list;
    EXPECT_EQ(0u, batch.Read(list));
    long long events = 0;
    list.QueryType(2, events);
    EXPECT_EQ(c.events, events);
    batch.Close();
  }
  StreamsBatch batch;
  batch.Open();
  StreamsDataEdlFeatures formats;
  ASSERT_EQ(0u, batch.Query(formats));
  long long rows = 0;
  formats.QueryType(5, rows);
  EXPECT_EQ(5, rows) << "one row for ALE, Flex and FCP, two for GVG and CMX3600";
}

// A file the batch module's reader refuses gives no list, and the reader's
// reason is answered to whoever shows it; a list read after it has none.
TEST(StreamsEdl, BatchModuleTellsWhyAListIsRefused) {
  StreamsIoRegisterModules();
  StreamsEdlRegisterModules();
  std::string long_list = "Name\tMedia Start\n";
  // The loop includes its limit, so it writes kMaxEvents + 1 clips, one too many. That is the 1025
  // in the expected message.
  for (unsigned int i = 0; i <= StreamsEdl::kMaxEvents; ++i) long_list += "clip\t01:00:00:00\n";
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"x.fcp", "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence/></xmeml>\n",
       "FCP XML (xmeml) lists are not supported: export a batch list"},
      {"long.fcp", long_list, "Edit list holds 1025 events; at most 1024 can be read"},
      {"good.ale", Fixture("sample.ale"), nullptr},
  };
  // One batch serves all three files, each set without closing in between. The good list comes
  // last, so a reason left over from the refusals before it would be caught.
  StreamsBatch batch;
  ASSERT_EQ(0u, batch.Open());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamsDataFile file;
    StreamsPath p(WriteTemp(c.name, c.text).c_str());
    file.SetType(1, p);
    file.SetType(3, 1LL);
    ASSERT_EQ(0u, batch.Set(file));
    StreamsDataEdl list;
    const StreamsErr read = batch.Read(list);
    StreamsDataEditStatus why;
    const StreamsErr told = batch.Query(why);
    StreamsPath text;
    why.QueryType(0, text);
    if (c.reason == nullptr) {
      EXPECT_EQ(0u, read);
      // 3 means there is no reason to tell, so a caller can query after any read and show text
      // only when the answer is 0.
      EXPECT_EQ(3u, told) << text.QueryString();
    } else {
      EXPECT_NE(0u, read);
      // Unlike a reader used directly, which leaves the first 1024 events in the record, the batch
      // module hands back no events when the list is refused.
      EXPECT_EQ(0, list.QueryInt64(2));
      EXPECT_EQ(0u, told);
      EXPECT_EQ(c.reason, text.QueryString());
    }
  }
  batch.Close();
}
