// The mark a sequence being written keeps beside its frames, from its first
// frame until it is finished: it names the first frame and the sound file, so
// that a start after a crash finds the sequence and what belongs to it, and
// once the first frame is written, that frame's size. The writer holds it
// locked while the recording runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class StreamsSeqMark {
public:
  static constexpr const char* kSuffix = ".recording";
  static constexpr size_t kMaxSize = 4096;

  // What a mark names: file names in the mark's own folder.
  struct Contents {
    std::string frame;       // the first frame, its number before the extension
    std::string audio;       // the sound file, empty when none
    uint64_t frameSize = 0;  // the first frame's size once written; 0 when not noted
  };

  StreamsSeqMark();
  // A mark still held stays on the disk: the sequence was not finished.
  ~StreamsSeqMark();
  StreamsSeqMark(const StreamsSeqMark&) = delete;
  StreamsSeqMark& operator=(const StreamsSeqMark&) = delete;

  // Makes the mark of the sequence whose first frame is at firstFrame, the
  // sound file (empty for none) beside it. It never appears unlocked. 0, or
  // the errno of the failure: EEXIST when a file or link of the mark's name
  // is there already.
  int Create(const std::string& firstFrame, const std::string& audio);
  // After a frame was written: the first time the first frame is there,
  // its size is added to the mark. 0, or the errno of the failure.
  int NoteFirstFrame();
  // The sequence is finished: the mark goes. 0, or the errno of the failure.
  int Finish();
  bool QueryHeld() const { return m_fd >= 0; }
  const std::string& QueryPath() const { return m_path; }

  static std::string Text(const Contents& contents);
  // False, with the reason, for anything the writer does not write. A size
  // line cut short (the writer ended while adding it) is taken as none.
  static bool Parse(const uint8_t* data, size_t size, Contents& contents, std::string* error);

private:
  int m_fd;
  std::string m_path;
  size_t m_length = 0;  // the mark's bytes
  bool m_sized = false;
};
