// One frame as one Targa (TGA 2.0) file: written uncompressed at 24 or 32
// bits with the extension area and footer, read uncompressed or run-length
// encoded at 8, 16, 24 or 32 bits.
#pragma once

#include <cstdint>

#include "streamsfileseq.h"

class StreamsFileTga : public StreamsFileSeq {
public:
  enum { kHeaderSize = 18, kExtensionSize = 495, kFooterSize = 26 };

  StreamsFileTga();
  ~StreamsFileTga() override;

  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr OpenRead() override;

  // Each turns the image data of the file, from source on, into length bytes
  // of the destination; bytesPerPixel is the file's.
  virtual StreamsErr ReadImageNone(uint8_t* destination, uint8_t* source, uint32_t length, uint32_t bytesPerPixel);
  virtual StreamsErr ReadImageColorMap(uint8_t* destination, uint8_t* source, uint32_t length, uint32_t bytesPerPixel);
  virtual StreamsErr ReadImageTrueColor(uint8_t* destination, uint8_t* source, uint32_t length, uint32_t bytesPerPixel);
  virtual StreamsErr ReadImageBlackAndWhite(uint8_t* destination, uint8_t* source, uint32_t length,
                                            uint32_t bytesPerPixel);
  virtual StreamsErr ReadImageRleColorMap(uint8_t* destination, uint8_t* source, uint32_t length,
                                          uint32_t bytesPerPixel);
  virtual StreamsErr ReadImageRleTrueColor(uint8_t* destination, uint8_t* source, uint32_t length,
                                           uint32_t bytesPerPixel);
  virtual StreamsErr ReadImageRleBlackAndWhite(uint8_t* destination, uint8_t* source, uint32_t length,
                                               uint32_t bytesPerPixel);

private:
  // Bytes of the loaded file from source to its end; 0 outside it.
  long long SourceLeft(const uint8_t* source) const;
};
