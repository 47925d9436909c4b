// Compression and decompression sequences over the image compression
// services, and the frame compressor that turns frames of any supported
// source type into ProRes.
#pragma once

#include <cstdint>

#include "formatconverter.h"
#include "framebuffer.h"
#include "qtutilities.h"

// These share the int16_t return value with the system's OSErr codes, so callers test for nonzero
// and not for these values alone.
enum : int16_t {
  kCompressSourceNotSupported = -901,
  kCompressPairNotSupported = -902,
  kCompressNoMemory = -8969,
  kDecompressNoFrame = -2008,
};

// Owns the sequence, the description handle and the codec instance. Copying is disabled because
// two objects would release the same ones.
class QTCompSequence {
public:
  QTCompSequence() {}
  virtual ~QTCompSequence();
  QTCompSequence(const QTCompSequence&) = delete;
  QTCompSequence& operator=(const QTCompSequence&) = delete;

  virtual int16_t Begin(OSType pixelFormat, OSType codecType, uint32_t width, uint32_t height, bool interlaced,
                        bool prime);
  // Writes at most the sequence's maximum compressed size into destination.
  virtual int16_t CompressFrame(const void* source, uint32_t rowBytes, void* destination, void* unused);
  virtual void End();
  // A sequence with a recorded error does not count as begun.
  virtual bool IsBegun() const { return sequence != 0 && lastError == 0; }
  virtual bool IsBegunFor(OSType pixelFormat, OSType codecType) const;

  static int16_t RegisterPixelFormat(OSType type);
  static int16_t ColorDepth(OSType type);

  ImageSequence sequence = 0;
  ImageDescriptionHandle description = nullptr;
  OSType pixelFormat = 0;
  // Known once Begin has succeeded and 0 again after End; allocate the destination from it.
  int32_t maxCompressedSize = 0;
  int32_t compressedSize = 0;
  int16_t lastError = 0;
  bool interlaced = false;
  ComponentInstance codec = 0;
  // Used for ProRes codec types. Setting it before Begin overrides the choice made from frame size
  // and interlacing.
  FieldInfoImageDescriptionExtension fieldInfo = {0, 0};
};

// Holds its own copy of the description, so the caller may dispose of the one passed to Begin.
class QTDecompSequence {
public:
  QTDecompSequence() {}
  virtual ~QTDecompSequence();
  QTDecompSequence(const QTDecompSequence&) = delete;
  QTDecompSequence& operator=(const QTDecompSequence&) = delete;

  int16_t Begin(ImageDescriptionHandle desc, const void* data, long size, OSType pixelFormat, void* destination,
                uint32_t rowBytes);
  int16_t Begin(ImageDescriptionHandle desc, GWorldPtr port, const void* data, long size, bool owns);
  int16_t DecompressFrame(const void* data, long size);
  void End();
  static Component GetComponentForSourceType(OSType codecType);
  static ImageDescriptionHandle CreateImageDescription(OSType codecType, uint32_t width, uint32_t height,
                                                       CodecQ spatialQuality);

  ImageSequence sequence = 0;
  ImageDescriptionHandle description = nullptr;
  GWorldPtr port = nullptr;
  OSType codecType = 0;
  OSType destinationFormat = 0;
  int16_t lastError = 0;
  // Tells End whether to dispose of port or merely drop it.
  bool ownsPort = false;
};

// Takes the conversion settings from its base class and adds the compressor and the buffer for
// translated frames.
class CFormatCompression : public CFormatConverter {
public:
  ~CFormatCompression() override;
  int16_t CompressFrameBegin(OSType sourceType, OSType codecType, uint32_t width, uint32_t height, bool interlaced);
  int16_t CompressFrame(const uint8_t* source, uint32_t width, uint32_t height, uint32_t rowBytes,
                        uint8_t* destination);
  // Valid only after CompressFrame returned 0, since a failed translation leaves the previous
  // frame's size here.
  int32_t CompressedSize() const { return compressor.compressedSize; }

  QTCompSequence compressor;
  OSType intermediateType = 0;
  MacFrameBuffer intermediate;
};
