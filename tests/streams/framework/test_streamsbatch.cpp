/*
 * Drives StreamsBatch with fake readers and a fake file endpoint, registered under the names it
 * looks up, so no real list is parsed. Open collects format rows from the readers; Read then picks
 * a reader by the file's extension, connects it to the endpoint, and the reader stores a value
 * that tells its kind. The fakes share g_lastKind and their static answers across tests, so a test
 * that changes an answer has to put it back.
 */
#include "streamsbatch.h"
#include "streamsdatacontrol.h"
#include "streamsregistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A file endpoint that only checks the file can be opened for reading.
class FakeIoFile : public StreamsLib {
public:
  FakeIoFile() { SetId("StreamsIoFile"); }
  using StreamsLib::Open;
  StreamsErr Set(StreamsData& data) override { return m_file.Set(data); }
  StreamsErr Query(StreamsData& data) override { return m_file.Query(data); }
  StreamsErr Open() override {
    // Key 1 of the file record is the path. The 5 for a file that cannot be opened is what the
    // batch is expected to pass on.
    std::FILE* f = std::fopen(m_file.QueryPath(1).QueryString().c_str(), "rb");
    if (!f) return 5;
    std::fclose(f);
    return 0;
  }
  StreamsDataFile m_file;
};

// -1 stands for no reader having run.
int g_lastKind = -1;

// An edit-list reader: registers its rows, needs its endpoint to open, and
// stores its kind as the list value.
template <int Kind>
class FakeReader : public StreamsLib {
public:
  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataEdlFeatures")) return 3;
    // Both tables are indexed by Kind, so their order must match the numbers used in
    // SetUpTestSuite.
    static const char* const ext[] = {"ale", "edl", "flx", "fcp"};
    static const char* const text[] = {"Avid Log Exchange", "GVG EDL", "Film Log EDL Exchange", "FCP Batch Capture"};
    // Kind 1 serves one extension with two descriptions, so four readers give five rows.
    unsigned int rows = Kind == 1 ? 2 : 1;
    for (unsigned int i = 0; i < rows; ++i) {
      StreamsPath e, d;
      e.Set(ext[Kind]);
      d.Set(Kind == 1 && i == 1 ? "CMX3600 EDL" : text[Kind]);
      data.SetType(1, e, i);
      data.SetType(2, d, i);
      data.SetType(3, static_cast<long long>(i), i);
    }
    return 0;
  }
  // Without a connected endpoint the answer is 5, so a batch that skipped the connection would
  // fail the read tests.
  StreamsErr Open() override { return QueryConnect(1) ? opens : 5; }
  StreamsErr Read(StreamsData& data) override {
    g_lastKind = Kind;
    // Stored even when the answer is an error, which lets a test see whether a failed read reaches
    // the caller's list.
    data.SetType(1, 100LL + Kind);
    return reads;
  }
  // One pair for each Kind. Being static, they can be set by a test although the batch creates the
  // reader itself.
  static StreamsErr opens, reads;
};
template <int Kind> StreamsErr FakeReader<Kind>::opens = 0;
template <int Kind> StreamsErr FakeReader<Kind>::reads = 0;

template <class T>
StreamsLib* Make() {
  return new T;
}

class StreamsBatchTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    StreamsRegisterModule("StreamsEdlAle", Make<FakeReader<0>>);
    StreamsRegisterModule("StreamsEdlGvg", Make<FakeReader<1>>);
    StreamsRegisterModule("StreamsEdlFlex", Make<FakeReader<2>>);
    StreamsRegisterModule("StreamsEdlFcp", Make<FakeReader<3>>);
    StreamsRegisterModule("StreamsIoFile", Make<FakeIoFile>);
  }
  std::string File(const char* name) {
    // HOME must be set, as a std::string cannot be built from null.
    std::string p = std::string(std::getenv("HOME")) + "/" + name;
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is used.
    std::ofstream(p) << "TITLE: x\n";
    return p;
  }
  StreamsErr ReadFile(StreamsBatch& batch, const std::string& path, StreamsDataEdl& edl, bool read = true) {
    StreamsDataFile file;
    StreamsPath p;
    p.Set(path.c_str());
    file.SetType(1, p);
    file.SetType(3, read ? 1LL : 0LL);
    EXPECT_EQ(batch.Set(file), 0u);
    return batch.Read(edl);
  }
};

TEST_F(StreamsBatchTest, RegistryRowsByKind) {
  StreamsBatch batch;
  EXPECT_STREQ(batch.Id(), "StreamsBatch");
  StreamsDataEdlFeatures rows;
  ASSERT_EQ(batch.Query(rows), 0u);
  // Rows come from Open; until then the count in key 5 is 0.
  EXPECT_EQ(rows.QueryInt64(5), 0);
  ASSERT_EQ(batch.Open(), 0u);
  ASSERT_EQ(batch.Query(rows), 0u);
  ASSERT_EQ(rows.QueryInt64(5), 5);
  const long long kinds[] = {0, 1, 1, 2, 3};
  const char* const descriptions[] = {"Avid Log Exchange", "GVG EDL", "CMX3600 EDL", "Film Log EDL Exchange",
                                      "FCP Batch Capture"};
  for (unsigned int i = 0; i < 5; ++i) {
    EXPECT_EQ(rows.QueryInt64(4, i), kinds[i]) << i;
    StreamsPath d;
    rows.QueryType(2, d, i);
    EXPECT_EQ(d.QueryString(), descriptions[i]);
  }
  ASSERT_EQ(batch.Open(), 0u);
  ASSERT_EQ(batch.Query(rows), 0u);
  EXPECT_EQ(rows.QueryInt64(5), 10);  // a second Open appends again

  // Kinds run from 0 to 3, so 4 and -1 are the nearest values outside.
  EXPECT_EQ(batch.Factory(4), nullptr);
  EXPECT_EQ(batch.Factory(-1), nullptr);
  StreamsDataControl control;
  EXPECT_EQ(batch.Set(control), 3u);
  EXPECT_EQ(batch.Query(control), 3u);
  EXPECT_EQ(batch.Close(), 0u);
}

TEST_F(StreamsBatchTest, ReadsWithTheReaderOfTheExtension) {
  StreamsBatch batch;
  batch.Open();
  struct Case {
    const char* name;
    int kind;
  };
  // The mixed case shows that the extension is matched without regard to case. One opened batch
  // serves all four reads.
  for (Case c : {Case{"list.ALE", 0}, Case{"cut.EDL", 1}, Case{"roll.flx", 2}, Case{"batch.Fcp", 3}}) {
    StreamsDataEdl edl;
    // Reset each round, so a kind left by the previous read cannot pass the check.
    g_lastKind = -1;
    ASSERT_EQ(ReadFile(batch, File(c.name), edl), 0u) << c.name;
    EXPECT_EQ(g_lastKind, c.kind) << c.name;
    EXPECT_EQ(edl.QueryInt64(1), 100 + c.kind);
  }
}

TEST_F(StreamsBatchTest, FailuresLeaveTheListAlone) {
  StreamsBatch batch;
  batch.Open();
  StreamsDataEdl edl;
  // 7 is a marker no reader stores, since they write 100 to 103.
  edl.SetType(1, 7LL);
  // Not marked for reading.
  EXPECT_EQ(ReadFile(batch, File("cut.edl"), edl, false), 3u);
  EXPECT_EQ(edl.QueryInt64(1), 7);
  // An extension no reader serves is an error.
  EXPECT_EQ(ReadFile(batch, File("notes.txt"), edl), 3u);
  EXPECT_EQ(edl.QueryInt64(1), 7);
  // A file that cannot be opened: the endpoint's answer.
  EXPECT_EQ(ReadFile(batch, std::string(std::getenv("HOME")) + "/missing.edl", edl), 5u);
  // A reader that fails to parse: its answer.
  FakeReader<1>::reads = 20;
  EXPECT_EQ(ReadFile(batch, File("cut.edl"), edl), 20u);
  // Restored for the other tests; the check above is EXPECT, so this line runs even if it fails.
  FakeReader<1>::reads = 0;
  // The failing reader did store 101, so the batch must keep that from the caller's list.
  EXPECT_EQ(edl.QueryInt64(1), 7);
  // Empty registry: nothing can be read.
  StreamsBatch unopened;
  // The readers are registered, but without Open this batch has no rows to match the extension
  // against.
  EXPECT_EQ(ReadFile(unopened, File("cut.edl"), edl), 3u);
  EXPECT_EQ(unopened.Write(edl), 3u);
}

}  // namespace
