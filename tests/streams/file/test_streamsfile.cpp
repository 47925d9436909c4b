/*
 * Tests the StreamsFile base class through ProbeFile, a subclass whose open and close halves only
 * count their calls and return preset results. The registry tests read capability rows back, the
 * record tests check what Query and Set accept, and the lifecycle tests check which halves run and
 * which result comes out. The connection tests attach a MemoryEndpoint and compare its bytes,
 * write lengths and command log. Expected values in memory assume a little-endian host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>
#include <string>

#include "memoryendpoint.h"
#include "streamsdatacontrol.h"
#include "streamsfile.h"
#include "streamsfourcc.h"

namespace {

// A file class that registers one type and records which halves ran.
class ProbeFile : public StreamsFile {
public:
  // Each ProbeFile starts with one extension row and one toolkit row, which is why the counts in
  // the tests begin at 1.
  ProbeFile() {
    SetId("ProbeFile");
    AddExtension("prb", "Probe File", 0x0B, nullptr);
    AddToolkit("Probe Parser");
  }
  // Closes while this class's overrides and counters still exist; by the time the base destructor
  // runs they are gone.
  ~ProbeFile() override { ProbeFile::Close(); }
  StreamsErr Open() override { return OpenAsConfigured(); }
  StreamsErr Close() override { return CloseAsConfigured(); }
  // The count goes up before the preset result is returned, so a half that fails is still counted
  // as run.
  StreamsErr OpenRead() override { ++readOpens; return readResult; }
  StreamsErr OpenWrite() override { ++writeOpens; return writeResult; }
  StreamsErr CloseWrite() override { ++writeCloses; return closeWriteResult; }
  StreamsErr CloseRead() override { ++readCloses; return 0; }

  using StreamsFile::m_caps;
  int readOpens = 0, writeOpens = 0, writeCloses = 0, readCloses = 0;
  StreamsErr readResult = 0, writeResult = 0, closeWriteResult = 0;
};

// A failed query is reported with its key and row but does not stop the test, and the text of the
// path is returned either way.
std::string Text(StreamsDataMediaFeatures& caps, int key, unsigned int row) {
  StreamsPath p;
  EXPECT_EQ(caps.QueryType(key, p, row), 0) << "key " << key << " row " << row;
  return p.QueryString();
}

// Key 2 asks for writing and key 3 for reading. The halves of ProbeFile touch no disk, so the path
// is just a value to find again later.
StreamsDataFile FileFor(bool write, bool read) {
  StreamsDataFile f;
  StreamsPath path("/tmp/probe.prb");
  f.SetType(1, path);
  f.SetType(2, write ? 1LL : 0LL);
  f.SetType(3, read ? 1LL : 0LL);
  return f;
}

}  // namespace

TEST(StreamsFileRegistry, RowsCarryTheClassIdAndTheCodeNames) {
  ProbeFile file;
  const unsigned int video[] = {StreamsFourccCode('B', 'G', 'R', 'A'), StreamsFourccCode('2', '4', 'B', 'G')};
  EXPECT_EQ(file.AddCaptureList(true, "prb", video, 2), 0);
  // False sends the code to the audio list, which is counted by key 19, while the two video codes
  // are counted by key 14.
  EXPECT_EQ(file.AddCapture(false, "prb", StreamsFourccCode('s', 'o', 'w', 't')), 0);

  StreamsDataMediaFeatures caps;
  ASSERT_EQ(file.Query(caps), 0);
  EXPECT_EQ(caps.QueryInt64(6), 1);
  EXPECT_EQ(Text(caps, 1, 0), "ProbeFile");
  EXPECT_EQ(Text(caps, 2, 0), "prb");
  EXPECT_EQ(Text(caps, 3, 0), "Probe File");
  EXPECT_EQ(caps.QueryInt64(4, 0), 0x0B);
  EXPECT_EQ(caps.QueryInt64(9), 1);
  EXPECT_EQ(Text(caps, 7, 0), "ProbeFile");
  EXPECT_EQ(Text(caps, 8, 0), "Probe Parser");
  ASSERT_EQ(caps.QueryInt64(14), 2);
  // The first character sits in the highest byte: 'B' is 0x42, 'G' 0x47, 'R' 0x52 and 'A' 0x41.
  EXPECT_EQ(caps.QueryInt64(12, 0), 0x42475241);
  EXPECT_EQ(Text(caps, 13, 0), "8 bit BGRA");
  // Looks at row 1 to show that later entries of a list carry the class id and extension too, not
  // just the first.
  EXPECT_EQ(Text(caps, 10, 1), "ProbeFile");
  EXPECT_EQ(Text(caps, 11, 1), "prb");
  ASSERT_EQ(caps.QueryInt64(19), 1);
  EXPECT_EQ(caps.QueryInt64(17, 0), 0x736F7774);
  EXPECT_EQ(Text(caps, 15, 0), "ProbeFile");
}

TEST(StreamsFileRegistry, EmptyListsNullNamesAndFullLists) {
  ProbeFile file;
  // With a count of 0 the null pointer is accepted and no row is added.
  EXPECT_EQ(file.AddCaptureList(true, "prb", nullptr, 0), 0);
  const unsigned int none[] = {0};
  EXPECT_EQ(file.AddCaptureList(false, "prb", none, 0), 0);
  EXPECT_EQ(file.AddToolkit(nullptr), 3);
  EXPECT_EQ(file.m_caps.QueryInt64(14), 0);
  EXPECT_EQ(file.m_caps.QueryInt64(19), 0);
  EXPECT_EQ(file.m_caps.QueryInt64(9), 1);

  // Starts at 1 because the constructor already added a row: 1 + 1023 fills the list to 1024, and
  // the next call answers 8.
  for (int i = 1; i < 1024; ++i) ASSERT_EQ(file.AddExtension("x", "X", 1, nullptr), 0) << i;
  EXPECT_EQ(file.AddExtension("y", "Y", 1, nullptr), 8);
  EXPECT_EQ(file.m_caps.QueryInt64(6), 1024);

  std::vector<unsigned int> codes(1030, StreamsFourccCode('B', 'G', 'R', 'A'));
  // An overlong list is not refused as a whole: of 1030 codes the first 1024 are kept, and 8
  // reports that the rest did not fit.
  EXPECT_EQ(file.AddCaptureList(true, "prb", codes.data(), static_cast<unsigned int>(codes.size())), 8);
  EXPECT_EQ(file.m_caps.QueryInt64(14), 1024);
}

TEST(StreamsFileRegistry, SetupCapsReplacesOnlyTheFirstRows) {
  ProbeFile file;
  file.AddExtension("two", "Second", 3, "wav");
  file.AddToolkit("Second Parser");
  // Rewrites row 0 of both lists in place. The counts do not grow, and the rows added just before
  // must come through unchanged.
  file.SetupCaps("new", "New File", 0x23, "New Parser");
  StreamsDataMediaFeatures& caps = file.m_caps;
  EXPECT_EQ(caps.QueryInt64(6), 2);
  EXPECT_EQ(Text(caps, 2, 0), "new");
  EXPECT_EQ(Text(caps, 3, 0), "New File");
  EXPECT_EQ(caps.QueryInt64(4, 0), 0x23);
  EXPECT_EQ(Text(caps, 8, 0), "New Parser");
  EXPECT_EQ(Text(caps, 2, 1), "two");
  EXPECT_EQ(Text(caps, 5, 1), "wav");
  EXPECT_EQ(Text(caps, 8, 1), "Second Parser");
}

TEST(StreamsFileRegistry, AudioCodesFilteredByOrderAndFloat) {
  ProbeFile file;
  file.SetupAudioFourccCaps("prb", false, true, false);
  StreamsDataMediaFeatures& caps = file.m_caps;
  std::vector<long long> codes;
  for (long long i = 0; i < caps.QueryInt64(19); ++i) codes.push_back(caps.QueryInt64(17, static_cast<unsigned int>(i)));
  auto has = [&](const char* c) {
    return std::find(codes.begin(), codes.end(), StreamsFourccCode(c[0], c[1], c[2], c[3])) != codes.end();
  };
  // "42ni" and "23lf" are "in24" and "fl32" spelled backwards. With these flags one byte order of
  // the integer codes stays, and the float codes are missing in both spellings.
  EXPECT_TRUE(has("sowt"));
  EXPECT_TRUE(has("42ni"));
  EXPECT_FALSE(has("twos"));
  EXPECT_FALSE(has("in24"));
  EXPECT_FALSE(has("23lf"));
  EXPECT_FALSE(has("fl32"));
  // Row 0 can be queried only if something was registered, so an empty list ends the test here.
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(Text(caps, 15, 0), "ProbeFile");
}

TEST(StreamsFileRecords, QueryAndSetByRecordType) {
  ProbeFile file;
  StreamsDataControl control;
  EXPECT_EQ(file.Query(control), 3);
  StreamsDataMediaFeatures other;
  StreamsPath ext("zzz");
  other.SetType(2, ext, 0);
  // A features record can be queried but not set. Reading row 0 again shows that "zzz" did not
  // replace "prb".
  EXPECT_EQ(file.Set(other), 3);
  StreamsDataMediaFeatures caps;
  file.Query(caps);
  EXPECT_EQ(caps.QueryInt64(6), 1);
  EXPECT_EQ(Text(caps, 2, 0), "prb");

  StreamsDataMedia media;
  media.SetType(5, 77LL);
  EXPECT_EQ(file.Set(media), 0);
  StreamsDataFile record = FileFor(true, false);
  EXPECT_EQ(file.Set(record), 0);
  // Fresh records are used, so the values found in them can only have come from the file.
  StreamsDataMedia mediaOut;
  StreamsDataFile fileOut;
  EXPECT_EQ(file.Query(mediaOut), 0);
  EXPECT_EQ(file.Query(fileOut), 0);
  EXPECT_EQ(mediaOut.QueryInt64(5), 77);
  EXPECT_EQ(fileOut.QueryInt64(2), 1);
  EXPECT_EQ(fileOut.QueryPath(1).QueryString(), "/tmp/probe.prb");
}

TEST(StreamsFileLifecycle, OpenRunsTheHalvesTheFileRecordAsksFor) {
  struct Case {
    bool write, read;
    StreamsErr writeResult, readResult, expect;
    int writeOpens, readOpens;
  } const cases[] = {
      {false, false, 0, 0, 0, 0, 0},
      {true, false, 0, 0, 0, 1, 0},
      {false, true, 0, 4, 4, 0, 1},
      {true, true, 4, 0, 0, 1, 1},  // the later result replaces the earlier
      {true, true, 0, 5, 5, 1, 1},
  };
  for (const Case& c : cases) {
    // A new object for each row, so the counters start at 0 and no earlier open carries over.
    ProbeFile file;
    file.writeResult = c.writeResult;
    file.readResult = c.readResult;
    StreamsDataFile record = FileFor(c.write, c.read);
    file.Set(record);
    EXPECT_EQ(file.Open(), c.expect);
    EXPECT_EQ(file.writeOpens, c.writeOpens);
    EXPECT_EQ(file.readOpens, c.readOpens);
    // The open state follows the result returned. In the fourth row the write half gives 4 and the
    // read half 0, so Open returns 0 and the file counts as open.
    EXPECT_EQ(file.QueryIsOpen(), c.expect == 0);
  }
}

TEST(StreamsFileLifecycle, SecondOpenRestampsAndIsRefused) {
  ProbeFile file;
  StreamsDataFile record = FileFor(true, false);
  file.Set(record);
  // Taken before Open as a lower bound; the comparison allows equality because both may fall in
  // the same second.
  const long long before = static_cast<long long>(std::time(nullptr));
  ASSERT_EQ(file.Open(), 0);
  StreamsDataMedia media;
  file.Query(media);
  EXPECT_GE(media.QueryInt64(12), before);
  EXPECT_EQ(file.QueryCreationTime(), media.QueryInt64(12));
  // The constant is the number of seconds from 1904 to 1970: 24107 days of 86400 seconds.
  EXPECT_EQ(file.QueryCreationTime1904(), file.QueryCreationTime() + 2082844800LL);

  // Plants a time of 5 so that a new stamp is visible. The second Open answers 2 and runs no half,
  // yet the time is current again.
  media.SetType(12, 5LL);
  file.Set(media);
  EXPECT_EQ(file.Open(), 2);
  file.Query(media);
  EXPECT_GE(media.QueryInt64(12), before);
  EXPECT_EQ(file.writeOpens, 1);
}

TEST(StreamsFileLifecycle, CloseReportsAFileThatCouldNotBeFinished) {
  ProbeFile idle;
  // Closing a file that was never opened answers 1 and runs neither half.
  EXPECT_EQ(idle.Close(), 1);
  EXPECT_EQ(idle.writeCloses, 0);

  ProbeFile file;
  StreamsDataFile record = FileFor(true, true);
  file.Set(record);
  ASSERT_EQ(file.Open(), 0);
  // Set only after the open has succeeded, so the failure belongs to the close alone.
  file.closeWriteResult = 5;
  // The error of the write half is returned, but the read half still runs and the file ends up
  // closed, so the next Close answers 1.
  EXPECT_EQ(file.Close(), 5);
  EXPECT_EQ(file.writeCloses, 1);
  EXPECT_EQ(file.readCloses, 1);
  EXPECT_FALSE(file.QueryIsOpen());
  EXPECT_EQ(file.Close(), 1);
  StreamsDataFile kept;
  file.Query(kept);
  // The file record outlives the close, path included.
  EXPECT_EQ(kept.QueryPath(1).QueryString(), "/tmp/probe.prb");
}

TEST(StreamsFileConnection, ReadConvertsByOrder) {
  ProbeFile file;
  MemoryEndpoint io;
  // Two four-byte codes and two spare bytes, so the third four-byte read has to cross the end.
  io.bytes = {'R', 'I', 'F', 'F', 'R', 'I', 'F', 'F', 1, 2};
  file.Connect(io, 1);
  uint32_t code = 0;
  ASSERT_TRUE(file.ConnectionRead(&code, 4, StreamsByteOrder_Big32));
  EXPECT_EQ(code, StreamsFourccCode('R', 'I', 'F', 'F'));
  ASSERT_TRUE(file.ConnectionRead(&code, 4, StreamsByteOrder_Little32));
  // Read as little-endian, the last of the four bytes lands on top, so the high byte is 'F' and
  // not 'R'.
  EXPECT_EQ(code >> 24, static_cast<uint32_t>('F'));
  EXPECT_EQ(file.ConnectionTell(), 8);

  // A read across the end moves nothing and converts nothing.
  uint32_t untouched = 0x11223344;
  EXPECT_FALSE(file.ConnectionRead(&untouched, 4, StreamsByteOrder_Big32));
  // The endpoint refuses the whole span, and an unchanged value shows that no swap ran on the
  // failed read either.
  EXPECT_EQ(untouched, 0x11223344u);
}

TEST(StreamsFileConnection, WriteKeepsOrConvertsTheCallersValues) {
  ProbeFile file;
  MemoryEndpoint io;
  file.Connect(io, 1);
  uint32_t values[2] = {0x01020304, 0x05060708};
  // With false the caller's array must read as before, although the bytes that went out were
  // swapped.
  ASSERT_TRUE(file.ConnectionWrite(values, 8, StreamsByteOrder_Big32, false));
  EXPECT_EQ(values[0], 0x01020304u);
  ASSERT_TRUE(file.ConnectionWrite(values, 8, StreamsByteOrder_Big32, true));
  // With true the array is left in its swapped form, 0x01020304 having become 0x04030201. Both
  // calls store the same bytes.
  EXPECT_EQ(values[0], 0x04030201u);
  const std::vector<uint8_t> expect = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(io.bytes, expect);
  EXPECT_EQ(io.writes, (std::vector<long long>{8, 8}));
}

TEST(StreamsFileConnection, CopyWritesGoOutInPiecesAndStopAtAFailure) {
  ProbeFile file;
  MemoryEndpoint io;
  file.Connect(io, 1);
  std::vector<uint16_t> samples(10000);
  std::iota(samples.begin(), samples.end(), 0);
  ASSERT_TRUE(file.ConnectionWrite(samples.data(), 20000, StreamsByteOrder_Big16, false));
  // 10000 samples of two bytes are 20000 bytes, which go out as 8192 + 8192 + 3616.
  EXPECT_EQ(io.writes, (std::vector<long long>{8192, 8192, 3616}));
  EXPECT_EQ(samples[9999], 9999);
  ASSERT_EQ(io.bytes.size(), 20000u);
  // The last sample, 9999, is 0x270F, so 0x27 must come first at offset 19998 and 0x0F after it.
  EXPECT_EQ(io.bytes[2 * 9999], 9999 >> 8);
  EXPECT_EQ(io.bytes[2 * 9999 + 1], 9999 & 0xFF);

  // Raw bytes go out in one call whatever their length.
  MemoryEndpoint io2;
  ProbeFile file2;
  file2.Connect(io2, 1);
  ASSERT_TRUE(file2.ConnectionWrite(samples.data(), 20000, StreamsByteOrder_Bytes, false));
  EXPECT_EQ(io2.writes, (std::vector<long long>{20000}));

  MemoryEndpoint failing;
  // One write succeeds and later ones fail. The endpoint logs a length only when it accepts the
  // write, so the log holds just the first piece.
  failing.failWritesAfter = 1;
  ProbeFile file3;
  file3.Connect(failing, 1);
  EXPECT_FALSE(file3.ConnectionWrite(samples.data(), 20000, StreamsByteOrder_Big16, false));
  EXPECT_EQ(failing.writes, (std::vector<long long>{8192}));
}

TEST(StreamsFileConnection, SwapReversesWholeElementsOnly) {
  ProbeFile file;
  uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
  file.ConnectionSwap(seven, 7, StreamsByteOrder_Big32);
  // Seven bytes hold one whole four-byte element, which is reversed; the three left over stay as
  // they are.
  const uint8_t expect[7] = {4, 3, 2, 1, 5, 6, 7};
  EXPECT_EQ(std::memcmp(seven, expect, 7), 0);

  std::vector<uint8_t> big(200000);
  // Fills the buffer with pairs of 0, 1. After the swap each of the 100000 pairs must read 1, 0,
  // which would show a large buffer being left half done.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i & 1);
  file.ConnectionSwap(big.data(), static_cast<long long>(big.size()), StreamsByteOrder_Big16);
  size_t swapped = 0;
  for (size_t i = 0; i < big.size(); i += 2) swapped += big[i] == 1 && big[i + 1] == 0;
  EXPECT_EQ(swapped, 100000u);

  uint64_t v = 0x0102030405060708ULL;
  file.ConnectionSwap(&v, 8, StreamsByteOrder_Big64);
  EXPECT_EQ(v, 0x0807060504030201ULL);
  // Little-endian orders and the value 9 must change nothing, so v keeps the reversed value from
  // the swap above.
  for (StreamsByteOrder keep : {StreamsByteOrder_Little16, StreamsByteOrder_Little64, static_cast<StreamsByteOrder>(9)}) {
    file.ConnectionSwap(&v, 8, keep);
    EXPECT_EQ(v, 0x0807060504030201ULL);
  }
}

TEST(StreamsFileConnection, PositionSizeAndCommands) {
  ProbeFile file;
  MemoryEndpoint io;
  io.bytes.resize(100);
  file.Connect(io, 1);
  EXPECT_EQ(file.ConnectionSeek(true, 40), 0);
  EXPECT_EQ(file.ConnectionSeek(false, 0), 0);
  EXPECT_EQ(file.ConnectionTell(), 40);
  EXPECT_EQ(file.ConnectionSeek(false, -10), 0);
  EXPECT_EQ(file.ConnectionTell(), 30);
  // From 30 this would land on -70. The endpoint refuses, the call gives -1, and the position
  // stays at 30.
  EXPECT_EQ(file.ConnectionSeek(false, -100), -1);
  EXPECT_EQ(file.ConnectionTell(), 30);
  io.reportedSize = 0;  // a file being written answers the size it had when opened
  EXPECT_EQ(file.ConnectionSize(), 0);
  EXPECT_EQ(file.ConnectionSetSize(10), 5);
  // Starts at 99 so that the 0 afterwards proves a failed query clears the value.
  long long value = 99;
  EXPECT_EQ(file.ConnectionQuery(40, value), 5);
  EXPECT_EQ(value, 0);
  // Each call sent exactly one command, in call order, the refused ones included. The 38 comes
  // from ConnectionSetSize.
  EXPECT_EQ(io.commands, (std::vector<long long>{1, 2, 4, 2, 4, 2, 4, 5, 38, 40}));
}

TEST(StreamsFileConnection, NoEndpointTouchesNothing) {
  ProbeFile file;
  uint32_t v = 0x01020304;
  EXPECT_FALSE(file.ConnectionRead(&v, 4, StreamsByteOrder_Big32));
  // Even when asked to leave the data converted, a write with no endpoint must not swap it, so v
  // still has its first value.
  EXPECT_FALSE(file.ConnectionWrite(&v, 4, StreamsByteOrder_Big32, true));
  EXPECT_EQ(v, 0x01020304u);
  EXPECT_EQ(file.ConnectionSeek(true, 0), -1);
  // Position and size are both 0 without an endpoint, the same as for an empty file, so these two
  // results alone don't reveal a missing connection.
  EXPECT_EQ(file.ConnectionTell(), 0);
  EXPECT_EQ(file.ConnectionSize(), 0);
  long long value = 5;
  // The result is 1 here, not the 5 of a refused command, and the value is cleared in both cases.
  EXPECT_EQ(file.ConnectionQuery(5, value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(file.ConnectionSetSize(1), 3);
}
