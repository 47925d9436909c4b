// Line-21 captions, two bytes a frame, as a Scenarist SCC text file: read
// whole into runs at open and answered frame by frame, or collected into
// runs while recording and written one caption line a run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "streamsfile.h"

class StreamsFileScc;

struct SccListEntry {
  uint32_t startFrame = 0;
  uint32_t endFrame = 0;  // the first frame after the run
  uint32_t wordCount = 0;
  std::vector<uint32_t> words;
};

class SccList {
public:
  SccList() = default;
  virtual ~SccList() = default;
  void Add(const SccListEntry& entry) { m_entries.push_back(entry); }
  const std::vector<SccListEntry>& GetList() const { return m_entries; }
  void Reset();

private:
  std::vector<SccListEntry> m_entries;
};

class SccChunk {
public:
  explicit SccChunk(StreamsFileScc* owner);
  virtual ~SccChunk() = default;
  void Reset();
  // Collects one frame's caption value; a run is written when it holds 64
  // values or ends in 8 without captions.
  StreamsErr Add(long long value, long long frame);
  // Writes the run as one caption line, without its trailing empty values.
  StreamsErr FlushChunk();
  bool QueryStarted() const { return m_started; }

private:
  StreamsFileScc* m_owner;
  std::vector<long long> m_words;
  bool m_started;
  long long m_startFrame;
  int32_t m_trailingEmpty;
  long long m_lastFrame;
};

class StreamsFileScc : public StreamsFile {
public:
  static constexpr uint32_t kNoCaption = 0x80808080u;

  StreamsFileScc();
  ~StreamsFileScc() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr CloseRead() override;
  // Writes the run still held when recording stops.
  StreamsErr CloseWrite() override;
  StreamsErr ParseContents();

  const SccList& QueryList() const { return *m_list; }
  VyxTimeBase QueryTimeBase() { return m_media.QueryTimeBase(StreamsDataMedia::kFrameRate); }

private:
  std::unique_ptr<SccList> m_list;
  std::unique_ptr<SccChunk> m_chunk;
  std::unique_ptr<uint8_t[]> m_text;
  uint32_t m_textSize;
};
