// Four-character codes of the framework's pixel and audio sample layouts,
// with line sizes, depths, byte order, component positions and names from
// one fixed table, line fills with one colour and runs of silence.
#pragma once

#include <cstdint>

#include "streamscolor.h"
#include "streamsvyx.h"

typedef enum {
  StreamsFourccFamily_None = 0,
  StreamsFourccFamily_Video = 1,
  StreamsFourccFamily_Audio = 2,
} StreamsFourccFamily;

struct StreamsFourccEntry {
  uint32_t code;
  uint32_t primary;
  char name[256];
  uint32_t family;
  uint32_t bytesPerGroup;
  uint32_t pixelsPerGroup;
  uint32_t bitsPerSample;
  uint32_t bitsPerComponent;
  uint8_t bigEndian;
  uint8_t isFloat;
  uint32_t pixelFormat;
  uint32_t colorSpace;  // 0 none, 1 RGB, 2 YCbCr
  uint32_t offset[4];   // red, green, blue, alpha
  uint32_t extensions;  // 1 AVI, 2 movie, 4 WAV
};

enum { kStreamsFourccRows = 70 };
extern const StreamsFourccEntry fourccList[kStreamsFourccRows];

struct StreamsFourccUsage {
  const char* extension;
  uint32_t mask;
};
extern const StreamsFourccUsage fourccUsageMapTable[6];

constexpr uint32_t StreamsFourccCode(char a, char b, char c, char d) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

float StreamsFuncBigEndianFloat(float v);
float StreamsFuncLittleEndianFloat(float v);

class StreamsFourcc {
public:
  static constexpr uint32_t kBad = 0x20202020u;

  StreamsFourcc();
  StreamsFourcc(unsigned int code);
  StreamsFourcc(Vyx_PixelFormat format);
  // Up to the first four characters; a shorter text is padded with spaces.
  StreamsFourcc(const char* text);
  StreamsFourcc(const StreamsFourcc& other);
  virtual ~StreamsFourcc();
  StreamsFourcc& operator=(unsigned int code);
  StreamsFourcc& operator=(const StreamsFourcc& other);
  bool operator==(const StreamsFourcc& other) const;
  bool operator!=(const StreamsFourcc& other) const;

  unsigned int Set(unsigned int code);
  static unsigned int QueryTableOffset(unsigned int code);

  virtual Vyx_PixelFormat SetVyxPixelFormat(Vyx_PixelFormat format);
  virtual unsigned int SetViaAudioSettings(int bytes, bool bigEndian, bool isFloat);
  virtual unsigned int Query();
  virtual unsigned int QueryPrimary();
  virtual unsigned int QueryBad();
  virtual Vyx_PixelFormat QueryVyxPixelFormat();
  virtual bool QueryIsRecognized();
  // Bytes of one line; saturates at 0xFFFFFFFF instead of wrapping.
  virtual unsigned int QueryBufferSize(unsigned int width);
  virtual unsigned int QueryMinSamples();
  virtual bool QueryBigEndian();
  virtual bool QueryLittleEndian();
  virtual bool QueryFloat();
  virtual unsigned int QueryBitsPerSample();
  virtual unsigned int QueryBitsPerComponent();
  virtual bool QueryAudio();
  virtual bool QueryVideo();
  virtual void QueryName(char* name);
  virtual unsigned int QueryRedOffset();
  virtual unsigned int QueryGreenOffset();
  virtual unsigned int QueryBlueOffset();
  virtual void QueryRGBOffset(unsigned int& r, unsigned int& g, unsigned int& b, unsigned int& a);
  // Fills whole pixel groups of the line; ScanBytes(width) is how many bytes
  // that writes.
  virtual void* BuildScan(void* line, int width, StreamsColor& color);
  virtual void* BuildSilence(void* samples, int count);
  virtual StreamsFourccFamily QueryFamily();
  virtual unsigned int QueryColorSpace();

  // Bytes BuildScan writes for a line of the given width.
  uint64_t ScanBytes(int width);
  // Byte offset of the group that holds pixel x (x rounded down to a whole
  // group, a pair for 8-bit 4:2:2).
  uint64_t QueryLineOffset(unsigned int x);
  // Pixels in the smallest run that BuildScan and QueryLineOffset keep whole.
  unsigned int QueryPixelGroup();

  static unsigned int ConvertVyxPixelFormatToFourcc(Vyx_PixelFormat format);
  static Vyx_PixelFormat ConvertFourccToVyxPixelFormat(unsigned int code);
  static unsigned int QueryMaxBufferSize(unsigned int width);
  static unsigned int QueryFourccCount(StreamsFourccFamily family);
  static unsigned int QueryFourccFromOffset(StreamsFourccFamily family, unsigned int n);
  static void QueryFourccDescription(StreamsFourccFamily family, unsigned int n, char* text, int size);
  static unsigned int QueryFourccStringByExtensionCount(StreamsFourccFamily family, const char* extension);
  static unsigned int QueryFourccStringByExtension(StreamsFourccFamily family, const char* extension, unsigned int n);
  static void QueryFourccString(unsigned int code, char* text, int size);

private:
  const StreamsFourccEntry& Row() const { return fourccList[m_row < kStreamsFourccRows ? m_row : 0]; }
  uint32_t m_code;
  uint32_t m_row;
};
