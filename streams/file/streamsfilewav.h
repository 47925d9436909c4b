// RIFF/WAVE audio files with little-endian integer PCM, and the RF64 variant
// for reading. Audio travels as one block per video frame, placed by its
// frame number when reading and appended in arrival order when writing.
#pragma once

#include "streamsfile.h"

class StreamsFileWav : public StreamsFile {
public:
  // Deepest nesting of RIFF and LIST chunks the reader walks.
  enum { kMaxDepth = 16 };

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
};
