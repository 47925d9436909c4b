// The base of every codec module: routes a Do call to Compress or Decompress
// by the source's pixel code, copies the frame's bookkeeping afterwards,
// answers for its media and capability records and builds the sample
// description fragment that compressed images carry to the movie writer.
#pragma once

#include "streamsdatacodec.h"
#include "streamsdatamedia.h"
#include "streamsdatavideoimage.h"
#include "streamslib.h"

class StreamsCodec : public StreamsLib {
public:
  enum { kCommandConfigure = 26, kCommandAbout = 27 };
  enum { kFragmentBytes = 112, kTerminatorBytes = 4 };

  StreamsCodec();
  ~StreamsCodec() override;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  using StreamsLib::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  // Control commands 26 and 27 become Configure and About.
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  virtual StreamsErr Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target);
  virtual StreamsErr Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target);
  virtual StreamsErr Configure(long long a, long long b);
  virtual StreamsErr About(long long a, long long b);
  virtual StreamsErr ConfigureAbout(long long a, long long b, bool configure);
  // Length of the fragment: 112, or 116 with the terminator.
  virtual unsigned int BuildAddlQuicktimeData(bool terminator);
  // Writes the fragment when the buffer is not null (it must hold the length
  // the short form gives) and returns its length in any case.
  virtual unsigned int BuildAddlQuicktimeData(char* buffer, unsigned int entrySize, unsigned int vendor, char* name,
                                              unsigned int codecType, unsigned int width, unsigned int height,
                                              unsigned int hSpacing, unsigned int vSpacing,
                                              StreamsInterlaceType interlace, unsigned int temporalQuality,
                                              unsigned int spatialQuality, unsigned int depth, bool terminator);

protected:
  // Attaches the fragment with its terminator to the target's second buffer
  // (entry size 116), taking size, spacing and field order from the source.
  // 4 when the buffer cannot be sized.
  StreamsErr AttachAddlQuicktimeData(StreamsDataVideoImage* source, StreamsDataVideoImage* target, unsigned int vendor,
                                     const char* name, unsigned int codecType, unsigned int spatialQuality);
  // Appends one capability entry.
  void AddFeature(unsigned int index, unsigned int source, unsigned int target, unsigned int width,
                  unsigned int height, unsigned int rasterWidth, unsigned int rasterHeight, int fieldOrder,
                  const char* name, unsigned int direction, const char* toolkit);
  void SetFamilyName(const char* text);

  StreamsDataMedia* m_media;
  StreamsDataCodecFeatures* m_features;
};

// Makes every codec class known to the module registry, by the names the
// codec pack creates.
void StreamsCodecRegisterModules();
