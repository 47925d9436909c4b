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
