// RIFF/WAVE audio files with little-endian integer PCM, and the RF64 variant
// for reading. Audio travels as one block per video frame, placed by its
// frame number when reading and appended in arrival order when writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "streamsfile.h"
#include "streamsfilebytes.h"

class StreamsFileWav : public StreamsFile {
public:
  // Deepest nesting of RIFF and LIST chunks the reader walks.
  enum { kMaxDepth = 16 };
  // What this writer puts before the samples.
  enum { kHeaderBytes = 46 };

  enum FinishResult { kFinished, kAlreadyWhole, kNotUnfinished, kFinishFailed };
  // The header of a file this writer began and never finished (its sizes
  // still 0), finished from the whole sample blocks behind it: the first
  // bytes of the file and the file's size in, the header to write and the
  // sample bytes it counts out. kAlreadyWhole when there are no samples or
  // the writer's close has given the header its sizes.
  static FinishResult FinishedHeader(const uint8_t* head, size_t count, long long fileSize,
                                     uint8_t header[kHeaderBytes], long long& dataBytes);
  // The same on the file at path, opened without following a link; only the
  // two sizes are written. The sample bytes a second in bytesPerSecond, the
  // failure's reason in error.
  static FinishResult FinishFile(const std::string& path, long long& dataBytes, long long& bytesPerSecond,
                                 std::string& error);

  StreamsFileWav();
  ~StreamsFileWav() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr CloseRead() override;
  StreamsErr CloseWrite() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  // Reads one chunk at the current position with its children.
  virtual bool ParseChunk(unsigned int parentType, unsigned int depth);
  // Writes one chunk with its children at the current position.
  virtual bool AntiParseChunk(unsigned int identifier, unsigned int formType);

private:
  bool ParseFormat();
  bool WriteFormat();

  long long m_dataPosition;  // reading: offset of the first sample; writing: sample bytes written
  long long m_dataSize;      // reading: bytes of audio data
  long long m_ds64DataSize;  // data length from an RF64 "ds64" chunk, -1 when none
  bool m_badFormat;          // a "fmt " chunk described a layout that cannot be held
  streamsfile::ChunkBudget m_chunks;  // the reading walk's work so far
};
