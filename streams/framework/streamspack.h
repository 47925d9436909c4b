// The codec pack: owns one module of every codec class, merges what they can
// do into one table, and hands each image conversion to the codec that
// serves it, honouring the user's preferred codec per compressed FourCC.
#pragma once

#include <shared_mutex>
#include <vector>

#include "streamsdatacodec.h"
#include "streamslib.h"

class StreamsPackState : public StreamsDataCodecFeatures {
public:
  std::vector<StreamsLib*> codecs;  // owned; the index is the codec position
};

class StreamsPack : public StreamsLib {
public:
  enum { kKinds = 5 };

  StreamsPack();
  ~StreamsPack() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  // Opens every codec that can open and merges their tables.
  StreamsErr Open() override;
  StreamsErr Close() override;
  // A control record goes to the codec whose position its key 2 names; 3
  // when no entry of the table carries that position.
  StreamsErr Write(StreamsData& data) override;
  // Two images: converts through the chosen codec. An image and a codec
  // table: the first entry that produces the image's FourCC.
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  // Kinds 0 to 4 in the order the pack tries them; none for other kinds or
  // classes not registered.
  static StreamsLib* Factory(unsigned int kind);
  static const char* const kCodecClasses[kKinds];

private:
  StreamsErr Convert(StreamsData& in, StreamsData& out);
  StreamsErr Lookup(StreamsData& in, StreamsData& out);
  StreamsLib* Codec(long long position) const;

  StreamsDataPack m_preferred;
  std::shared_mutex m_preferredLock;
  StreamsPackState* m_state;
};
