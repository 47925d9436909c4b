// The base of the modules whose file holds one frame: the open and close
// sequence by the file record's write and read flags, and a whole-file load
// for reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "streamsfile.h"

class StreamsFileSeq : public StreamsFile {
public:
  StreamsFileSeq();
  ~StreamsFileSeq() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr CloseRead() override;
  StreamsErr CloseWrite() override;

  const uint8_t* QueryFileData() const { return m_fileData.get(); }
  uint32_t QueryFileDataSize() const { return m_fileDataSize; }

protected:
  std::unique_ptr<uint8_t[]> m_fileData;
  uint32_t m_fileDataSize;
};

// The mark a sequence being written keeps beside its frames, from its first
// frame until it is finished: it names the first frame and the sound file, so
// that a start after a crash finds the sequence and what belongs to it. The
// writer holds it locked while the recording runs.
class StreamsSeqMark {
public:
  static constexpr const char* kSuffix = ".recording";
  static constexpr size_t kMaxSize = 4096;

  // What a mark names: file names in the mark's own folder.
  struct Contents {
    std::string frame;  // the first frame, its number before the extension
    std::string audio;  // the sound file, empty when none
  };

  StreamsSeqMark();
  // A mark still held stays on the disk: the sequence was not finished.
  ~StreamsSeqMark();
  StreamsSeqMark(const StreamsSeqMark&) = delete;
  StreamsSeqMark& operator=(const StreamsSeqMark&) = delete;

  // Makes the mark of the sequence whose first frame is at firstFrame, the
  // sound file (empty for none) beside it. 0, or the errno of the failure:
  // EEXIST when a file or link of the mark's name is there already.
  int Create(const std::string& firstFrame, const std::string& audio);
  // The sequence is finished: the mark goes. 0, or the errno of the failure.
  int Finish();
  bool QueryHeld() const { return m_fd >= 0; }
  const std::string& QueryPath() const { return m_path; }

  static std::string Text(const Contents& contents);
  // False, with the reason, for anything the writer does not write.
  static bool Parse(const uint8_t* data, size_t size, Contents& contents, std::string* error);

private:
  int m_fd;
  std::string m_path;
};
