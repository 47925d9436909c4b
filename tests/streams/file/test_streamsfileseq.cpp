/*
 * Checks in which order the sequence file module opens and closes its two directions, and how
 * opening for reading loads a file into memory. CountingSeq notes the virtual calls in a log owned
 * by SeqRig, passes OpenRead on to the real loader and gives a chosen result for OpenWrite. The
 * tests set the flags of the file record, open, and compare the log and the results with them. The
 * last test looks up the registered image and caption types through a clip instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imagerig.h"
#include "streamsclip.h"
#include "streamsfileseq.h"

using namespace imagetest;

namespace {

// Counts the calls the open and close sequence makes.
class CountingSeq : public StreamsFileSeq {
public:
  explicit CountingSeq(std::vector<std::string>* log) : m_log(log) {}
  // Closes while the overrides of this class are still in force. From the destructor of the base
  // class the virtual calls would no longer reach them, and the log would miss the closing calls.
  ~CountingSeq() override { CountingSeq::Close(); }
  StreamsErr OpenWrite() override {
    m_log->push_back("OpenWrite");
    return writeResult;
  }
  // Goes on to the base class, so the loaded data and the errors for bad sizes are the real ones.
  StreamsErr OpenRead() override {
    m_log->push_back("OpenRead");
    return StreamsFileSeq::OpenRead();
  }
  StreamsErr CloseWrite() override {
    m_log->push_back("CloseWrite");
    return 0;
  }
  StreamsErr CloseRead() override {
    m_log->push_back("CloseRead");
    return 0;
  }
  bool Ready() const { return m_ready; }
  StreamsErr writeResult = 0;

private:
  // Not owned. It must outlive this object, whose destructor may still add to it.
  std::vector<std::string>* m_log;
};

// log and io come before seq, so they still exist when seq is destroyed and logs its closing
// calls.
struct SeqRig {
  std::vector<std::string> log;
  MemoryEndpoint io;
  std::unique_ptr<CountingSeq> seq{new CountingSeq(&log)};
  // Both flags are written each time, so opening again with another direction clears the old one.
  StreamsErr Open(bool write, bool read, bool connect = true) {
    StreamsDataFile file;
    file.SetType(2, write ? 1LL : 0LL);
    file.SetType(3, read ? 1LL : 0LL);
    seq->Set(file);
    if (connect) seq->Connect(io, 1);
    return seq->Open();
  }
};

}  // namespace

TEST(StreamsFileSeq, OpenRunsTheDirectionsOfTheFileRecord) {
  struct Case {
    bool write, read;
    StreamsErr writeResult;
    std::vector<std::string> calls;
    StreamsErr result;
  };
  // With both flags set both run and the read's result decides.
  for (const Case& c : {Case{true, false, 0, {"OpenWrite"}, 0}, Case{false, true, 0, {"OpenRead"}, 0},
                        Case{true, true, 7, {"OpenWrite", "OpenRead"}, 0}, Case{false, false, 0, {}, 0},
                        Case{true, false, 7, {"OpenWrite"}, 7}}) {
    SeqRig rig;
    rig.io.bytes = {1, 2, 3};
    // A write result of 7 is lost when a read follows, and the open gives 0. With the write alone
    // the 7 comes back and the module stays closed.
    rig.seq->writeResult = c.writeResult;
    EXPECT_EQ(rig.Open(c.write, c.read), c.result);
    EXPECT_EQ(rig.log, c.calls);
    EXPECT_EQ(rig.seq->QueryIsOpen(), c.result == 0);
    EXPECT_EQ(rig.seq->Ready(), c.result == 0);
  }
}

TEST(StreamsFileSeq, ReadLoadsTheWholeFile) {
  SeqRig rig;
  for (int i = 0; i < 5000; ++i) rig.io.bytes.push_back(static_cast<uint8_t>(i * 7));
  ASSERT_EQ(rig.Open(false, true), 0);
  ASSERT_EQ(rig.seq->QueryFileDataSize(), 5000u);
  EXPECT_EQ(std::vector<uint8_t>(rig.seq->QueryFileData(), rig.seq->QueryFileData() + 5000), rig.io.bytes);
  StreamsDataVideoImage image;
  // CountingSeq does not override Read or Write, so the refusal with 3 comes from the base class.
  EXPECT_EQ(rig.seq->Read(image), 3);
  EXPECT_EQ(rig.seq->Write(image), 3);
  EXPECT_EQ(rig.seq->Close(), 0);
  // A pointer taken from QueryFileData must not be used after Close, which gives up the loaded
  // bytes.
  EXPECT_EQ(rig.seq->QueryFileData(), nullptr);
  EXPECT_EQ(rig.seq->QueryFileDataSize(), 0u);
}

TEST(StreamsFileSeq, EmptyShortAndUnreadableFiles) {
  {
    SeqRig rig;
    // An empty file is no error: it opens with a size of 0.
    ASSERT_EQ(rig.Open(false, true), 0);
    EXPECT_EQ(rig.seq->QueryFileDataSize(), 0u);
  }
  {
    // The size promises more than the endpoint delivers.
    SeqRig rig;
    rig.io.bytes = {1, 2, 3};
    rig.io.reportedSize = 10;
    // Three of the ten promised bytes arrive, so the load fails with 5 and the module is not open.
    EXPECT_EQ(rig.Open(false, true), 5);
    EXPECT_FALSE(rig.seq->QueryIsOpen());
  }
  {
    // No endpoint: no size and no data, so nothing promised is missing.
    SeqRig rig;
    EXPECT_EQ(rig.Open(false, true, false), 0);
  }
  {
    SeqRig rig;
    // This is 2 to the power of 32, which would become 0 if cut to 32 bits; it has to be refused
    // instead.
    rig.io.reportedSize = 0x100000000LL;
    EXPECT_EQ(rig.Open(false, true), 4);
  }
}

TEST(StreamsFileSeq, CloseStates) {
  SeqRig rig;
  rig.io.bytes = {9};
  EXPECT_EQ(rig.seq->Close(), 1);
  ASSERT_EQ(rig.Open(true, true), 0);
  EXPECT_EQ(rig.seq->Open(), 2);
  // Drops the calls of the open, so that the next comparison sees the closing calls alone.
  rig.log.clear();
  EXPECT_EQ(rig.seq->Close(), 0);
  EXPECT_EQ(rig.log, (std::vector<std::string>{"CloseWrite", "CloseRead"}));
  EXPECT_EQ(rig.seq->Close(), 1);
  // Deleting an open module closes it.
  ASSERT_EQ(rig.Open(false, true), 0);
  rig.log.clear();
  // This open asked for reading only, so the destructor must not log CloseWrite.
  rig.seq.reset();
  EXPECT_EQ(rig.log, std::vector<std::string>{"CloseRead"});
}

TEST(StreamsFileSeq, ImageAndCaptionClassesInTheMergedRegistry) {
  // The types have to be registered before the clip is asked for its rows.
  StreamsFileRegisterModules();
  StreamsClip clip;
  StreamsDataMediaFeatures caps;
  ASSERT_EQ(clip.Query(caps), 0);
  std::vector<std::string> rows;
  // Field 6 holds the number of rows, and fields 1 to 4 hold the class, extension, description and
  // flags of row i. The flags are sums: 131 is 128 + 3, 23 is 16 + 4 + 3 and 35 is 32 + 3.
  for (long long i = 0; i < caps.QueryInt64(6); ++i) {
    StreamsPath cls, ext, description;
    caps.QueryType(1, cls, static_cast<unsigned int>(i));
    caps.QueryType(2, ext, static_cast<unsigned int>(i));
    caps.QueryType(3, description, static_cast<unsigned int>(i));
    rows.push_back(cls.QueryString() + ":" + ext.QueryString() + ":" + description.QueryString() + ":" +
                   std::to_string(caps.QueryInt64(4, static_cast<unsigned int>(i))));
  }
  // One image a file (128) for the frame formats, many frames with a raw
  // audio file beside (4, 16) for raw video, caption data (32) for SCC.
  for (const char* row : {"StreamsFileDpx:dpx:DPX File:131", "StreamsFileCin:cin:CIN File:131",
                          "StreamsFileRawV:vyxv:Raw Video File:23", "StreamsFileTga:tga:Targa File:131",
                          "StreamsFileTga:targa:Targa File:131", "StreamsFileBmp:bmp:BMP File:131",
                          "StreamsFileDng:dng:Xeldo DNG File:131", "StreamsFileScc:scc:Closed Caption File:35"})
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
}
