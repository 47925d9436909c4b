// One frame of 10-bit camera raw as one DNG file: a 4096-byte TIFF header
// block built from a fixed template, then the strip as the image holds it;
// reading takes size, depth, strip, time code and rate from the directory.
#pragma once

#include <cstdint>
#include <memory>

#include "streamsfile.h"

struct dng_urational {
  uint32_t n = 0, d = 0;
};
struct dng_srational {
  int32_t n = 0, d = 0;
};

// Typed reads out of a byte block; a read that would leave the block gives 0
// and marks the stream as overrun.
class vyx_buffer_stream {
public:
  vyx_buffer_stream(const uint8_t* data, long long size) : m_data(data), m_size(size) {}

  uint8_t Get_uint8();
  uint16_t Get_uint16();
  uint32_t Get_uint32();
  int32_t Get_int32();
  void SetLittleEndian() { m_bigEndian = false; }
  void SetBigEndian() { m_bigEndian = true; }
  void SetReadPosition(uint64_t position) { m_position = position; }
  static uint32_t TagTypeSize(uint32_t type);
  uint32_t TagValue_uint32(uint32_t type);
  dng_urational TagValue_urational();
  dng_srational TagValue_srational();
  bool QueryOverrun() const { return m_overrun; }

private:
  uint64_t Get(int width);

  const uint8_t* m_data;
  long long m_size;
  uint64_t m_position = 0;
  bool m_bigEndian = false;
  bool m_overrun = false;
};

class StreamsFileDng : public StreamsFile {
public:
  enum { kHeaderSize = 4096, kTemplateSize = 680 };

  StreamsFileDng();
  ~StreamsFileDng() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr CloseRead() override;
  StreamsErr CloseWrite() override;
  virtual StreamsErr WriteDng(const char* path, const uint8_t* data, uint32_t dataSize, uint32_t bitsPerSample,
                              uint32_t width, uint32_t height, const char* timeCode, int32_t rateNumerator,
                              int32_t rateDenominator);
  // Parses the TIFF directory; every argument after the stream is an output
  // (the time code text needs 12 bytes).
  virtual StreamsErr ReadDngHeader(vyx_buffer_stream& stream, uint64_t& dataSize, uint64_t& dataOffset,
                                   uint32_t& bitsPerSample, uint32_t& width, uint32_t& height, char* timeCode,
                                   int32_t& rateNumerator, int32_t& rateDenominator);

  // The 680 bytes every written header block starts from.
  static const uint8_t* QueryTemplate();

private:
  struct State {
    uint8_t* header = nullptr;
    long long headerBytes = 0;
    uint64_t dataSize = 0;
    uint64_t dataOffset = 0;
  };
  std::unique_ptr<State> m_state;
};
